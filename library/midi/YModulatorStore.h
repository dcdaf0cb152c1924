// The stored form of one modulator (YLFO): the settings node "LFO<k>" under the instance's "LFOs",
// walked in one key order for both directions, and the second pass over the same node that keeps
// the "Enabled" switch and the target list.
//
// Every key follows one rule: written only away from its stored default (which is the format's own,
// not always the default a parameter registers with), read back through the value's conversions
// with a missing key giving that default; kinds and modes are stored as item texts, an unknown text
// reading as the list's first item. The blocks of the kinds the modulator is not set to are not
// written, and reading resets them, so that a later change of the kind brings back nothing from
// before the load. Sub-items are taken with get-or-add in both directions; only an empty
// "MIDIReset" is removed again.
//
// Values that index the instance's tables are checked when read: a "PhaseSyncGroup" outside 0..4 and
// a "FeedbackChannel" the instance does not have join and take nothing (0); "FFTSize" is limited to
// the frame exponents 8..14; a "Frequency" that is no number reads as the default, one beyond the
// parameter's range is taken as it is up to 10^6 Hz either way.
//
// Threads: the thread that stores or restores the instance (host main thread). A restore holds the
// instance's block lock for the whole load; a follower core the walk makes is built outside the
// lock and handed over under it, as the modulator's SetMode does.
#pragma once

#include <cstdint>

class YDataTreeNode;
class YLFO;
struct YStoreContext;

class YModulatorStore
{
public:
    // The texts "Mode" holds, in YLFOMode order.
    static constexpr int32_t kModeCount = 5;
    static const char* const kModeTexts[kModeCount];
    // What the "Frequency" key is written against: a node without it reads this.
    static constexpr double kStoredFrequencyDefault = 0.1;
    // The largest frequency a node may give, either sign (the parameter's range ends at 100 Hz, but
    // a stored value is taken beyond it): far above any audio rate, and far enough below the
    // largest double that the phase never runs to infinity.
    static constexpr double kMaxStoredFrequency = 1e6;

    YModulatorStore(YLFO& lfo, const YStoreContext& context);

    // The settings walk over the node of the context.
    void Run();
    // "Enabled" (written only when on, off when missing), then the target list as "Parameter"
    // sub-items.
    void RunParameters();

private:
    void StoreFrequency();
    void StoreMode();
    void StoreMIDIReset();
    void StoreParameterRanges();
    // The kind blocks, in walk order.
    void StoreFollower();
    void StoreFollowerCore(YDataTreeNode& envelope);
    void StoreFeedbackChannel(YDataTreeNode& envelope);
    void StoreEnvelope();
    void StoreRandomizer();
    void StorePitch();
    // Reading a modulator of another kind: the block's settings back to their defaults.
    void ResetFollowerBlock();
    void ResetAnalysisBlock();
    void ResetEnvelopeBlock();
    void ResetRandomizerBlock();
    void ResetPitchBlock();
    // The follower core of a modulator that analyses (made when missing); null without audio input.
    void EnsureCore();

    bool HasAudioInput() const { return m_InputKind == 1 || m_InputKind == 2; }
    YStoreContext On(YDataTreeNode* node) const;

    YLFO& m_LFO;
    const YStoreContext& m_Context;
    YDataTreeNode& m_Node;
    const bool m_Storing;
    const int32_t m_InputKind;
};
