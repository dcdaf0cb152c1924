// The editor's side of a modulator's time graphs (the follower's and the envelope's), as the run
// sees it: a graph with three feeds (detector level, output, analysed audio). The editor makes the
// graphs and attaches them to the modulator (YLFO::AttachGraphs); the modulator never owns them.
//
// A value feed forwards when it is enabled and its channel is shown, or failing that when the
// graph processes; the audio feed when it is enabled and the graph processes. Constants go out
// in pieces of at most kConstantPiece samples from a buffer on the stack.
//
// Threads: Prepare on the set-up thread with the instance's locks held; the feeds on the host
// audio thread inside the block lock (the graph guards its history with the lock Prepare gives
// it, and must neither allocate nor wait there); UpdateActiveState on the editor thread.
#pragma once

#include <cstdint>

class YLockable;

class YModulatorGraph
{
public:
    enum Feed : int32_t
    {
        kLevelFeed = 0,
        kOutputFeed = 1,
        kAudioFeed = 2,
        kFeedCount = 3,
    };
    static constexpr int32_t kConstantPiece = 64;

    virtual ~YModulatorGraph() = default;

    // ---- set-up thread ------------------------------------------------------------------------------
    // One shown channel at the rate; the history cleared; the lock that guards it.
    virtual void Prepare(YLockable* lock, double rate) = 0;

    // ---- host audio thread ------------------------------------------------------------------------------
    virtual bool IsFeedEnabled(int32_t feed) const = 0;
    virtual bool ShouldProcess() const = 0;
    virtual bool ShouldProcessChannel(int32_t feed) const = 0;
    virtual int32_t GetChannelCount() const { return 1; }
    virtual void AddValues(int32_t feed, const float* values, int32_t n) = 0;
    virtual void AddAudio(float* const* channels, int32_t n, int32_t channelCount) = 0;

    // ---- editor thread --------------------------------------------------------------------------------
    virtual void UpdateActiveState() = 0;

    // Whether a value feed forwards now.
    bool ForwardsValues(int32_t feed) const;
    // The helpers the run feeds through (nothing when the feed does not forward).
    void FeedValues(int32_t feed, const float* values, int32_t n);
    void FeedConstant(int32_t feed, double value, int32_t n);
    // At most one channel of the analysed audio.
    void FeedAudio(float* const* channels, int32_t n);
};
