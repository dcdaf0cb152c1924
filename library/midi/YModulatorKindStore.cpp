// The four kind blocks of a modulator's stored settings: the follower (with its detector core), the
// triggered envelope, the randomizer and the pitch follower. Each writes its keys only for a
// modulator of its kind; reading either takes its keys or resets its kind's settings.
#include "midi/YModulatorStore.h"

#include "core/YKeywordTableT.h"
#include "dsp/YDynamicsCore.h"
#include "dsp/YLevelDetector.h"
#include "dsp/YSideChainFilter.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "midi/YFollowerCore.h"
#include "midi/YLFO.h"
#include "parameters/YStoreAttributes.h"

#include <algorithm>

using namespace YStoreAttributes;

namespace
{
const char* const kReleaseTimeModes[] = {"Manual", "Automatic", "Automatic fast", "Linear 1", "Linear 2", "Opto"};
const char* const kFollowerModes[] = {"Linear", "Squared", "Logarithmic", "Direct"};
const char* const kTransientModes[] = {"Enhanced", "Basic", "Enhanced (attack only)", "Basic (attack only)"};
const char* const kEnvelopeActions[] = {"Start single", "Start", "Start forced", "Start legato",
                                        "Stop single",  "Stop",  "Ignore"};
const char* const kTriggerSources[] = {"MIDI", "Audio"};
const char* const kRandomModes[] = {"Smooth", "Steps", "Change on MIDI note"};

YKeywordTableT<6> s_ReleaseTimeModes(kReleaseTimeModes);
YKeywordTableT<4> s_FollowerModes(kFollowerModes);
YKeywordTableT<4> s_TransientModes(kTransientModes);
YKeywordTableT<7> s_EnvelopeActions(kEnvelopeActions);
YKeywordTableT<2> s_TriggerSources(kTriggerSources);
YKeywordTableT<3> s_RandomModes(kRandomModes);

using namespace YModulatorValues;
constexpr double kStoredWindowPhase = 0.75;
constexpr double kStoredWindowSize = 0.5;
// Level-detector shapes from this one on are the custom shapes.
constexpr int32_t kFirstCustomShape = YLevelDetectorModes::kCustom;

// A flag whose stored default is on: written only as 0.
void FlagOn(const YStoreContext& context, const char* key, bool& value) { Bool(context, key, value, true, !value); }
// A flag whose stored default is off: written only as 1.
void FlagOff(const YStoreContext& context, const char* key, bool& value) { Bool(context, key, value, false, value); }

// A continuous parameter under its stored key with the format's default.
void Continuous(const YStoreContext& context, const char* key, YParameterDouble& p, double storedDefault)
{
    p.StoreAttribute(context, YString::FromCString(key), storedDefault);
}
// The same with the default the parameter registered with.
void Continuous(const YStoreContext& context, const char* key, YParameterDouble& p)
{
    Continuous(context, key, p, p.Value().GetDefault());
}
// An integer parameter, limited to its range when read.
void Integer(const YStoreContext& context, const char* key, YParameterInt& p, int32_t storedDefault)
{
    p.StoreAttribute(context, YString::FromCString(key), storedDefault);
    if (!context.IsStoring()) p.Value().Clamp();
}

// The resets: a parameter's registered default within its range, value and target set, changed
// flags raised.
void ResetToDefault(YParameterDouble& p)
{
    YValueDouble& v = p.Value();
    const double d = std::clamp(v.GetDefault(), v.GetMin(), v.GetMax());
    v.Set(d);
    p.SetTarget(d);
}
void ResetToDefault(YParameterInt& p)
{
    p.Value().Set(p.Value().m_Default);
    p.Value().Clamp();
}
void ResetToDefault(YParameterMenu& p)
{
    p.Value().Set(p.Value().GetDefault());
    p.Value().Clamp();
}
void ResetToDefault(YParameterSwitch& p) { p.Set(p.GetDefault()); }
void ResetToDefault(YModulatorWindow& window)
{
    ResetToDefault(window.m_Phase);
    ResetToDefault(window.m_IntervalSize);
}
void ResetToDefault(YModulatorBandpass& bandpass)
{
    ResetToDefault(bandpass.m_Min);
    ResetToDefault(bandpass.m_Max);
    ResetToDefault(bandpass.m_Q);
}

template <class... P>
void ResetToDefaults(P&... p)
{
    (ResetToDefault(p), ...);
}

void StoreWindow(const YStoreContext& context, YModulatorWindow& window)
{
    Continuous(context, "PhaseShift", window.m_Phase, kStoredWindowPhase);
    Continuous(context, "IntervalSize", window.m_IntervalSize, kStoredWindowSize);
}

// The band-pass corners are frequencies stored as their decimal logarithm (the parameters' storage
// form); a stored corner within 0.0001 Hz of a limit reads as that limit.
void StoreBandpass(const YStoreContext& context, YModulatorBandpass& bandpass)
{
    Continuous(context, "BandPassMin", bandpass.m_Min);
    Continuous(context, "BandPassMax", bandpass.m_Max);
    Continuous(context, "BandPassQ", bandpass.m_Q, kSqrtHalf);
}

// The follower core's settings to their defaults; with the equaliser's response after a read.
void ResetCore(YFollowerCore& core, bool updateEqualiser)
{
    core.LevelDetector().SetDefaults();
    core.Dynamics().ResetShapes();
    core.SideChainFilter().SetDefaults();
    if (updateEqualiser) core.SideChainFilter().UpdateEq();
}
}  // namespace

// ---- follower ------------------------------------------------------------------------------------

void YModulatorStore::EnsureCore()
{
    // The modulator's own hand-over: built outside the block lock, put in place under it.
    if (!m_LFO.GetFollowerCore()) m_LFO.SetMode(m_LFO.m_Mode);
}

void YModulatorStore::StoreFollower()
{
    if (!HasAudioInput()) return;
    YLFO& lfo = m_LFO;
    // 1.
    YDataTreeNode* envelope = m_Node.GetOrAddSubItem(YString("Envelope"));
    const YStoreContext context = On(envelope);
    // 2. The older form switched the follower on and off by itself.
    if (!m_Storing && envelope->HasAttribute(Key("Enabled")))
        lfo.m_Mode = envelope->GetCachedAttribute().AsBool() ? YLFOMode::Follower : YLFOMode::Shape;
    // 3.
    YLFOFollowerParameters& f = lfo.m_Follower;
    if (lfo.m_Mode == YLFOMode::Follower)
    {
        Continuous(context, "LFOModulation", f.m_LFOModulation, 0.0);
        Continuous(context, "Attack", f.m_Attack, 0.01);
        Continuous(context, "Release", f.m_Release, 0.1);
        Item(context, "ReleaseTimeMode", f.m_ReleaseTimeMode, s_ReleaseTimeModes, 0, true);
        Continuous(context, "Hold", f.m_Hold, 0.0);
        Continuous(context, "RMSLength", f.m_RMSLength, 0.01);
        Continuous(context, "Delay", f.m_Delay, 0.0);
        FlagOn(context, "Project", f.m_Project);
        StoreWindow(context, f.m_Window);
        FlagOff(context, "Maximize", f.m_Maximize);
        Item(context, "FollowerMode", f.m_FollowerMode, s_FollowerModes, 0, true);
        Continuous(context, "LevelMin", f.m_LevelMin, -50.0);
        Continuous(context, "LevelMax", f.m_LevelMax, 0.0);
        Continuous(context, "Threshold", f.m_Threshold, 0.025);
        StoreBandpass(context, f.m_Bandpass);
    }
    else if (!m_Storing)
        ResetFollowerBlock();
    // 4.
    if (lfo.m_Mode == YLFOMode::Follower || lfo.m_Mode == YLFOMode::Envelope)
    {
        EnsureCore();
        Continuous(m_Context, "PitchModulation", lfo.m_PitchModulation, 0.0);
        Continuous(m_Context, "TransientModulation", lfo.m_TransientModulation, 0.0);
        Item(m_Context, "TransientMode", lfo.m_TransientMode, s_TransientModes, 0, true);
        StoreFollowerCore(*envelope);
    }
    else if (!m_Storing)
        ResetAnalysisBlock();
    // 5.
    StoreFeedbackChannel(*envelope);
}

void YModulatorStore::StoreFollowerCore(YDataTreeNode& envelope)
{
    YFollowerCore* core = m_LFO.GetFollowerCore();
    if (!core) return;
    // 4.3. A node without the detector's settings gives the defaults.
    if (!m_Storing && !envelope.HasSubItem(YString("Advanced"))) ResetCore(*core, true);
    // 4.4 to 4.8. The custom shapes follow the modes just read, so a node decides for itself.
    YDataTreeNode* advanced = envelope.GetOrAddSubItem(YString("Advanced"));
    const YStoreContext context = On(advanced);
    YLevelDetector& detector = core->LevelDetector();
    detector.Store(context);
    if (detector.AttackMode >= kFirstCustomShape)
        core->Dynamics().CustomAttackShape().Store(On(advanced->GetOrAddSubItem(YString("CustomAttackShape"))), true);
    if (detector.ReleaseMode >= kFirstCustomShape)
        core->Dynamics().CustomReleaseShape().Store(On(advanced->GetOrAddSubItem(YString("CustomReleaseShape"))),
                                                    true);
    core->SideChainFilter().Store(context, true);
    if (!m_Storing) core->SideChainFilter().UpdateEq();
}

void YModulatorStore::StoreFeedbackChannel(YDataTreeNode& envelope)
{
    YModulatorOwner& owner = m_LFO.GetModulatorOwner();
    if (!owner.HasFeedbackOption()) return;
    int32_t& channel = m_LFO.m_FeedbackChannel;
    Int(On(&envelope), "FeedbackChannel", channel, 0, channel != 0);
    // A channel the instance does not provide would index past its list: none is taken.
    if (!m_Storing && channel != 0 && (channel < 0 || !owner.GetFeedbackChannel(channel - 1))) channel = 0;
}

void YModulatorStore::ResetFollowerBlock()
{
    YLFOFollowerParameters& f = m_LFO.m_Follower;
    ResetToDefaults(f.m_LFOModulation, f.m_Attack, f.m_Release, f.m_Hold, f.m_RMSLength, f.m_Delay, f.m_LevelMin, f.m_LevelMax, f.m_Threshold);
    ResetToDefault(f.m_Window);
    ResetToDefault(f.m_Bandpass);
    f.m_ReleaseTimeMode = 0;
    f.m_FollowerMode = 0;
    f.m_Project = true;
    f.m_Maximize = false;
}

void YModulatorStore::ResetAnalysisBlock()
{
    YLFO& lfo = m_LFO;
    ResetToDefault(lfo.m_PitchModulation);
    ResetToDefault(lfo.m_TransientModulation);
    lfo.m_TransientMode = 0;
    if (lfo.m_Mode == YLFOMode::Pitch) lfo.m_FeedbackChannel = 0;
    // The core stays; only its settings go back.
    if (YFollowerCore* core = lfo.GetFollowerCore()) ResetCore(*core, false);
}

// ---- envelope ------------------------------------------------------------------------------------

void YModulatorStore::StoreEnvelope()
{
    YLFOEnvelopeParameters& e = m_LFO.m_Envelope;
    if (m_LFO.m_Mode != YLFOMode::Envelope)
    {
        if (!m_Storing) ResetEnvelopeBlock();
        return;
    }
    // 1.1, 1.2.
    YDataTreeNode* midi = m_Node.GetOrAddSubItem(YString("MIDIEnvelope"));
    const YStoreContext midiContext = On(midi);
    e.m_ADSR.Store(midiContext);
    Item(midiContext, "ActionOn", e.m_ActionOn, s_EnvelopeActions, 0, true);
    Item(midiContext, "ActionOff", e.m_ActionOff, s_EnvelopeActions, kActionStopSingle, true);
    Int(midiContext, "MIDIChannel", e.m_MIDIChannel, 0, e.m_MIDIChannel != 0);
    Int(midiContext, "MIDINoteMin", e.m_MIDINoteMin, 0, e.m_MIDINoteMin != 0);
    Int(midiContext, "MIDINoteMax", e.m_MIDINoteMax, 127, e.m_MIDINoteMax != 127);
    // 1.3.
    const YStoreContext audio = On(m_Node.GetOrAddSubItem(YString("AudioEnvelope")));
    Continuous(audio, "LFOModulation", e.m_LFOModulation, 0.0);
    e.m_Trigger.StoreAttribute(audio, YString("Trigger"), false);
    if (HasAudioInput())
    {
        Item(audio, "Threshold", e.m_TriggerSource, s_TriggerSources, kTriggerSourceAudio, true);
        Continuous(audio, "ThresholdOn", e.m_ThresholdOn);
        Continuous(audio, "ThresholdOff", e.m_ThresholdOff);
        Continuous(audio, "Attack", e.m_DetectorAttack);
        Continuous(audio, "Release", e.m_DetectorRelease);
        Item(audio, "ReleaseTimeMode", e.m_DetectorReleaseMode, s_ReleaseTimeModes, 0, true);
        Continuous(audio, "Hold", e.m_DetectorHold);
        Continuous(audio, "RMSLength", e.m_RMSLength);
        StoreBandpass(audio, e.m_Bandpass);
    }
    FlagOn(audio, "Project", e.m_Project);
    StoreWindow(audio, e.m_Window);
}

void YModulatorStore::ResetEnvelopeBlock()
{
    // MIDIChannel, the note range, the ADSR and the meter graph keep their values.
    YLFOEnvelopeParameters& e = m_LFO.m_Envelope;
    e.m_ActionOn = 0;
    e.m_ActionOff = kActionStopSingle;
    ResetToDefault(e.m_LFOModulation);
    ResetToDefault(e.m_Trigger);
    if (HasAudioInput())
    {
        e.m_TriggerSource = kTriggerSourceAudio;
        ResetToDefaults(e.m_ThresholdOn, e.m_ThresholdOff, e.m_DetectorAttack, e.m_DetectorRelease, e.m_DetectorHold, e.m_RMSLength);
        ResetToDefault(e.m_Bandpass);
        e.m_DetectorReleaseMode = 0;
    }
    e.m_Project = true;
    ResetToDefault(e.m_Window);
}

// ---- randomizer ----------------------------------------------------------------------------------

void YModulatorStore::StoreRandomizer()
{
    YLFORandomParameters& r = m_LFO.m_Random;
    if (m_LFO.m_Mode != YLFOMode::Randomizer)
    {
        if (!m_Storing) ResetRandomizerBlock();
        return;
    }
    const YStoreContext context = On(m_Node.GetOrAddSubItem(YString("Random")));
    Continuous(context, "LFOModulation", r.m_LFOModulation, 0.0);
    Continuous(context, "Speed", r.m_Speed, 0.0);
    Continuous(context, "Smoothness", r.m_Smoothness, 1.0);
    Item(context, "Mode", r.m_Mode, s_RandomModes, 0, true);
    FlagOff(context, "SyncToLFO", r.m_SyncToLFO);
    FlagOff(context, "EachTargetDifferent", r.m_EachTargetDifferent);
    FlagOn(context, "Project", r.m_Project);
    StoreWindow(context, r.m_Window);
    FlagOff(context, "TrueRandom", r.m_TrueRandom);
}

void YModulatorStore::ResetRandomizerBlock()
{
    YLFORandomParameters& r = m_LFO.m_Random;
    ResetToDefault(r.m_LFOModulation);
    ResetToDefault(r.m_Speed);
    ResetToDefault(r.m_Smoothness);
    r.m_Mode = 0;
    r.m_SyncToLFO = false;
    r.m_EachTargetDifferent = false;
    r.m_Project = true;
    ResetToDefault(r.m_Window);
    r.m_TrueRandom = false;
}

// ---- pitch ---------------------------------------------------------------------------------------

void YModulatorStore::StorePitch()
{
    if (!HasAudioInput()) return;
    YLFOPitchParameters& p = m_LFO.m_Pitch;
    if (m_LFO.m_Mode != YLFOMode::Pitch)
    {
        if (!m_Storing) ResetPitchBlock();
        return;
    }
    const YStoreContext context = On(m_Node.GetOrAddSubItem(YString("Pitch")));
    Continuous(context, "LFOModulation", p.m_LFOModulation, 0.0);
    Integer(context, "ShiftOctaves", p.m_Shift.m_First, 0);
    Integer(context, "ShiftSemitones", p.m_Shift.m_Second, 0);
    Continuous(context, "ShiftCents", p.m_Shift.m_Third, 0.0);
    // Values that already are decimal logarithms of frequencies, stored as they are.
    Continuous(context, "MinFrequency", p.m_MinFrequency, kLog10Of20);
    Continuous(context, "MaxFrequency", p.m_MaxFrequency, kLog10Of20000);
    Continuous(context, "MinFrequencyRec", p.m_MinRecognized, kLog10Of50);
    Continuous(context, "MaxFrequencyRec", p.m_MaxRecognized, kLog10Of20000);
    p.m_DetectionMode.StoreAttribute(context, YString("PitchDetectionMode"));
    Continuous(context, "Stabilization", p.m_Stabilization, 0.0);
    Continuous(context, "Speed", p.m_Speed, 1.0);
    Continuous(context, "Threshold", p.m_Threshold, 0.0);
    Continuous(context, "Accuracy", p.m_DetectionAccuracy, 0.8);
    // The exponent of the detector's frame: outside 8..14 it would size a frame the detector has
    // no room for.
    Integer(context, "FFTSize", p.m_FFTSize, kFFTSizeDefaultIndex);
    if (!m_Storing)
        p.m_FFTSize.Value().Set(std::clamp(p.m_FFTSize.Value().Get(), kFFTSizeMinIndex, kFFTSizeMaxIndex));
    FlagOff(context, "AutoTuneEnable", p.m_AutoTuneEnable);
    Continuous(context, "AutoTuneSpeed", p.m_AutoTuneSpeed, 0.5);
    Continuous(context, "AutoTuneDepth", p.m_AutoTuneDepth, 0.5);
}

void YModulatorStore::ResetPitchBlock()
{
    // FFTSize keeps its value.
    YLFOPitchParameters& p = m_LFO.m_Pitch;
    ResetToDefaults(p.m_LFOModulation, p.m_Shift.m_Third, p.m_MinFrequency, p.m_MaxFrequency, p.m_MinRecognized, p.m_MaxRecognized, p.m_Stabilization, p.m_Speed, p.m_Threshold, p.m_DetectionAccuracy, p.m_AutoTuneSpeed, p.m_AutoTuneDepth);
    ResetToDefault(p.m_Shift.m_First);
    ResetToDefault(p.m_Shift.m_Second);
    ResetToDefault(p.m_DetectionMode);
    p.m_AutoTuneEnable = false;
}
