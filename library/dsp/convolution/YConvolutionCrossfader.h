// A multichannel convolution whose kernels can be exchanged while audio plays. It keeps two
// complete sets of engines and channel states: the current set plays; when the owner asks for
// new kernels, the other set is rebuilt by a task on the worker pool, and once that is done the
// output crossfades from the old set to the new one over 50 ms, after which the sets swap roles.
//
// An abstract base: the owner derives from it and supplies the kernels (BuildKernels). A derived
// class must call StopRebuild in its own destructor, before the members BuildKernels reads go.
#pragma once

#include "core/YWorkerPool.h"
#include "dsp/convolution/YConvolution.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// One engine and one running state per channel.
class YConvolutionSet
{
public:
    YConvolutionSet() = default;
    ~YConvolutionSet();
    YConvolutionSet(const YConvolutionSet&) = delete;
    YConvolutionSet& operator=(const YConvolutionSet&) = delete;

    // n engines (empty, tierCount tiers, running on pool) and n states (empty); surplus ones are
    // destroyed from the end, states first. Set-up thread or the rebuild task.
    void SetChannelCount(int32_t n, int32_t tierCount, YWorkerPool* pool);
    // Destroys every state (stopping its jobs), then every engine.
    void Clear();

    int32_t GetChannelCount() const { return int32_t(engines.size()); }
    YConvolution& GetEngine(int32_t i) { return *engines[size_t(i)]; }
    YConvolution::State& GetState(int32_t i) { return *states[size_t(i)]; }

private:
    std::vector<std::unique_ptr<YConvolution>> engines;
    std::vector<std::unique_ptr<YConvolution::State>> states;
};

class YConvolutionCrossfader : public YTask
{
public:
    static constexpr double kFadeSeconds = 0.05;
    static constexpr int32_t kRebuildQueue = 2;
    // Up to this many samples per channel the fade's temporaries live on the stack.
    static constexpr int32_t kStackFadeSamples = 1024;
    static constexpr int32_t kStackFadeChannels = 2;

    // pool: where the rebuild and the engines' larger tiers run (gets its threads when it has
    // none). Set-up thread.
    explicit YConvolutionCrossfader(YWorkerPool* pool);
    ~YConvolutionCrossfader() override;

    // Owner's thread, never while Process runs: stores the channel count and sample rate (at
    // least 20 Hz), cancels the rebuild (waiting for a running one) and returns to idle; with
    // rebuildNow it builds a set on the calling thread and switches to it without a fade.
    virtual void Reset(int32_t channels, double sampleRate, bool rebuildNow);
    // Audio thread: runs the current set, starts a requested rebuild and crossfades to a
    // finished one. Allocates nothing (a block of more than 1024 samples borrows scratch memory).
    virtual void Process(const float* const* ins, float* const* outs, int32_t count);
    // Runs every channel of a set.
    virtual void ProcessSet(YConvolutionSet& set, const float* const* ins, float* const* outs, int32_t count,
                            int32_t channelCount);
    // Sizes the set, has the kernels built and the states made (the rebuild task's work).
    virtual void PrepareSet(YConvolutionSet& set);
    // Supplied by the owner: Initialize every engine of the set (directHead true).
    virtual void BuildKernels(YConvolutionSet& set) = 0;

    // Any thread: asks for new kernels; the next Process queues the rebuild once no fade and
    // no earlier rebuild is under way.
    void RequestRebuild() { m_RebuildRequested.store(true); }
    // Cancels the rebuild task and waits until it is idle. Derived destructors call it.
    void StopRebuild();

    void Run(YWorkerPool* pool, YWorkerThread* worker) override;

    bool IsFading() const { return m_Fading; }
    bool IsRebuildPending() const { return m_RebuildPending.load(); }
    bool IsNextReady() const { return m_NextReady.load(); }
    int32_t GetFadeRemaining() const { return m_FadeRemaining; }
    float GetFadeGain() const { return m_FadeGain; }
    float GetFadeStep() const { return m_FadeStep; }
    int32_t GetChannelCount() const { return m_Channels; }
    double GetSampleRate() const { return m_SampleRate; }
    YConvolutionSet& GetCurrentSet() { return *m_Current; }
    YConvolutionSet& GetNextSet() { return *m_Next; }
    YWorkerPool* GetPool() const { return m_Pool; }

private:
    void StartFade();
    void Crossfade(const float* const* ins, float* const* outs, int32_t count, float* temporaries);

    YWorkerPool* m_Pool;
    YConvolutionSet m_SetA;
    YConvolutionSet m_SetB;
    YConvolutionSet* m_Current = &m_SetA;
    YConvolutionSet* m_Next = &m_SetB;
    float m_FadeGain = 0.0f;
    float m_FadeStep = 0.0f;
    int32_t m_FadeRemaining = 0;
    std::atomic<bool> m_RebuildRequested{false};
    bool m_Fading = false;
    int32_t m_Channels = 0;
    double m_SampleRate = 0.0;
    std::atomic<bool> m_RebuildPending{false};
    std::atomic<bool> m_NextReady{false};
    std::vector<float*> m_Temporaries;  // one pointer per channel, sized by Reset
};
