// The modulator's settings reset: every parameter's id, help text, range and default, and the options back
// to their reset values. Parameters are registered without owner and with the key "~", so the
// instance's generic parameter store leaves them to the modulator's own store.
#include "midi/YLFO.h"

#include "runtime/YFrameworkGlobals.h"

#include <cmath>

namespace
{
using namespace YModulatorValues;
constexpr double kLog10Of1000 = 3.0;
constexpr int32_t kFollowerModeLogarithmic = 2;

const char* const kDetectionModes[] = {"Robust", "Spectrum", "Loudest frequency"};

const char* const kWindowPhaseHelp =
    "<name>Phase</name> defines the start of the window on the shape. By default it is 75%, because when you "
    "look at common oscillator shapes, such as a sine or triangle, at position 75% its value is minimal.";
const char* const kWindowSizeHelp =
    "<name>Interval size</name> defines the size of the window on the shape. Default value is 50% as for example "
    "sine grows from minimum to maximum in 50% of the period.";
const char* const kQHelp = "<name>Q</name> defines the bandwidth for the high-pass and low-pass filters.";

YString LFOText(const char* text) { return YString::FromCString(text); }

// Range, steps, default (the value moved to it when it differs), then registration without owner
// under the id alone; the short id when given. A zero origin stays.
void SetupContinuous(YParameterDouble& p, const char* id, double min, double max, double def, const YString& help,
                     const char* shortId = nullptr)
{
    YValueDouble& v = p.Value();
    v.SetRange(min, max);
    v.SetDefault(def);
    if (v.Get() != def) v.Set(def);
    p.Register(nullptr, LFOText(id), YString("~"), help);
    if (shortId) p.SetShortName(LFOText(shortId));
}

void SetupWindow(YModulatorWindow& window)
{
    SetupContinuous(window.m_Phase, "Phase", 0.0, 1.0, 0.75, LFOText(kWindowPhaseHelp));
    SetupContinuous(window.m_IntervalSize, "Interval size", 0.0, 2.0, 0.5, LFOText(kWindowSizeHelp));
}

void SetupBandpass(YModulatorBandpass& bandpass, const char* disabledSentence)
{
    YString minHelp = LFOText("<name>Bandpass min</name> sets the high-pass cut-off of the analysed signal. ");
    minHelp.Append(LFOText(disabledSentence));
    YString maxHelp = LFOText("<name>Bandpass max</name> sets the low-pass cut-off of the analysed signal. ");
    maxHelp.Append(LFOText(disabledSentence));
    SetupContinuous(bandpass.m_Min, "Bandpass min", 20.0, 20000.0, 20.0, minHelp, "Min");
    SetupContinuous(bandpass.m_Max, "Bandpass max", 20.0, 20000.0, 20000.0, maxHelp, "Max");
    SetupContinuous(bandpass.m_Q, "Bandpass Q", 0.05, 10.0, kSqrtHalf, LFOText(kQHelp), "Q");
    bandpass.m_Max.Value().m_Origin = 20000.0;
}

void RegisterSwitch(YParameterSwitch& s, const char* id, const YString& help, int32_t intOption = 0)
{
    s.Register(nullptr, LFOText(id), YString("~"), help, false, intOption, false);
}
}  // namespace

void YLFO::ResetSettings()
{
    const int32_t inputKind = m_ModulatorOwner.GetInputKind();
    // 1.
    ClearTargets();
    // 2.
    RegisterSwitch(m_Enabled, "Enabled", YString());
    m_PreviousEnabled = false;
    m_Enabled.m_ValueChangedEvent.ConnectUnique(this, &YLFO::OnEnabledChanged);
    // 3.
    m_RestoreWhenDisabled = false;
    m_PhaseSyncGroup = 0;
    SetupContinuous(m_Frequency, "Frequency", 0.001, 100.0, 1.0,
                    LFOText("<name>Frequency</name> defines the modulation speed."));
    m_Phase = 1.0;
    m_FollowerLevel = 0.0;
    // 4.
    RegisterSwitch(m_SideChain, "Side-chain",
                   LFOText("<name>Side-chain input</name> makes the modulator analyze the side-chain input instead of "
                        "the regular input."),
                   1);
    m_FeedbackChannel = 0;
    RegisterSwitch(m_MIDIReset, "MIDI reset parameter", YString());
    m_MIDIReset.SetOption(YParameterBase::kOptionAutomatable, false);
    m_PreviousMIDIReset = false;
    m_ArpReset = false;
    m_Mode = YLFOMode::Shape;
    m_TransientMode = 0;
    // 5, 6.
    if (inputKind != 0) ResetFollower(inputKind);
    // 7 to 9.
    ResetEnvelope(inputKind);
    // 10.
    ResetRandomizer();
    // 11.
    if (inputKind != 0) ResetPitch();
    // 12.
    m_FollowerDirty = false;
    m_EnvelopeDirty = false;
}

void YLFO::ResetFollower(int32_t)
{
    YLFOFollowerParameters& f = m_Follower;
    const YString attackHelp = GetResourceText(YString("D_Attack"));
    const YString releaseHelp = GetResourceText(YString("D_Release"));
    const YString holdHelp = GetResourceText(YString("D_PeakHold"));
    f.m_Maximize = false;
    f.m_FollowerMode = kFollowerModeLogarithmic;
    SetupContinuous(f.m_LFOModulation, "LFO modulation", 0.0, 1.0, 0.0,
                    LFOText("<name>LFO modulation</name> blends the LFO into the follower: 0% follower only, 100% the "
                         "same as \"Normal\" mode."));
    const YString levelHelp = LFOText(
        "<name>Level min</name> and <name>Level max</name> map the input level to the modulation range: for "
        "example an input level of -50dB or lower results in a value of 0% and an input level at -20dB or above "
        "results in 100%.");
    SetupContinuous(f.m_LevelMin, "Level min", -120.0, 0.0, -50.0, levelHelp);
    SetupContinuous(f.m_LevelMax, "Level max", -120.0, 0.0, 0.0, levelHelp);
    f.m_LevelMax.Value().m_Origin = 0.0;
    SetupContinuous(f.m_Attack, "Attack", 0.0, 1.0, 0.01, attackHelp);
    SetupContinuous(f.m_Release, "Release", 0.0, 10.0, 0.1, releaseHelp);
    f.m_ReleaseTimeMode = 0;
    SetupContinuous(f.m_Hold, "Hold", 0.0, 10.0, 0.0, holdHelp);
    SetupContinuous(f.m_RMSLength, "RMS length", 0.0, 1.0, 0.01, GetResourceText(YString("D_RMSLength")));
    SetupContinuous(f.m_Delay, "Delay", 0.0, 10.0, 0.0,
                    LFOText("<name>Delay</name> defines how much the follower output should be delayed. It is a "
                         "powerful way to keep attacks intact for example."));
    f.m_Delay.SetOption(YParameterBase::kOptionAppliedAtOnce, true);
    f.m_Project = false;
    SetupWindow(f.m_Window);
    SetupContinuous(f.m_Threshold, "Threshold", 0.0, 1.0, 0.025,
                    LFOText("<name>Threshold</name> applies with Maximize: each input sample is treated as 0 or 1, "
                         "depending on whether it is below or above the threshold."));
    SetupBandpass(f.m_Bandpass,
                  "The band-pass is disabled if both the minimum and maximum frequencies are set to their limits, "
                  "thus from 20Hz to 20kHz.");
    SetupContinuous(m_PitchModulation, "Pitch modulation", 0.0, 1.0, 0.0,
                    LFOText("<name>Pitch modulation</name> replaces the analysed level by the detected pitch, "
                         "transformed to mimic the level axis; halfway it reacts to both."));
    SetupContinuous(m_TransientModulation, "Transient modulation", 0.0, 1.0, 0.0,
                    LFOText("<name>Transient modulation</name> blends detected transients of level or pitch into the "
                         "control signal."));
}

void YLFO::ResetEnvelope(int32_t inputKind)
{
    YLFOEnvelopeParameters& e = m_Envelope;
    SetupContinuous(e.m_LFOModulation, "LFO modulation", 0.0, 1.0, 0.0,
                    LFOText("<name>LFO modulation</name> blends the LFO into the envelope."));
    e.m_TriggerSource = kTriggerSourceMIDI;
    e.m_ActionOn = kActionStartSingle;
    e.m_ActionOff = kActionStopSingle;
    RegisterSwitch(e.m_Trigger, "Trigger",
                   LFOText("<name>Trigger</name> starts the envelope by hand; other modulators may drive it too."));
    // The modulator's envelope starts faster and releases slower than the generator's own
    // defaults, and waits for the sustain stage before it releases.
    YADSR& adsr = e.m_ADSR;
    adsr.PendingSettings.Attack = 0.02;
    adsr.PendingSettings.Release = 0.2;
    adsr.PendingSettings.Sustain = 1.0;
    adsr.ActiveSettings = adsr.PendingSettings;
    adsr.ImmediateRelease = false;
    if (inputKind != 0)
    {
        e.m_TriggerSource = kTriggerSourceAudio;
        const YString onHelp = LFOText(
            "<name>Threshold on</name>: when the input level rises above it the envelope is started. Then it stays "
            "into the sustain stage until the level falls below <reference>Threshold Off</reference> and the "
            "release stage is initiated.");
        SetupContinuous(e.m_ThresholdOn, "Threshold on", -80.0, 0.0, -40.0, onHelp);
        SetupContinuous(e.m_ThresholdOff, "Threshold off", -80.0, 0.0, -60.0,
                        LFOText("<name>Threshold off</name>: when the input level falls below it the release stage "
                             "is initiated."));
        SetupContinuous(e.m_DetectorAttack, "Detector Attack", 0.0, 1.0, 0.01, GetResourceText(YString("D_Attack")),
                        "Attack");
        SetupContinuous(e.m_DetectorRelease, "Detector Release", 0.0, 10.0, 0.01,
                        GetResourceText(YString("D_Release")), "Release");
        e.m_DetectorReleaseMode = 0;
        SetupContinuous(e.m_DetectorHold, "Detector Hold", 0.0, 10.0, 0.02, GetResourceText(YString("D_PeakHold")));
        SetupContinuous(e.m_RMSLength, "RMS length", 0.0, 1.0, 0.02,
                        LFOText("<name>RMS length</name> is the smoothing window of the input; too short a window gives "
                             "unpredictable note-on and note-off events."));
        SetupBandpass(e.m_Bandpass,
                      "The bandpass is disabled if both frequencies are set to their limits, thus from 20Hz to "
                      "20kHz.");
    }
    e.m_Project = false;
    SetupWindow(e.m_Window);
}

void YLFO::ResetRandomizer()
{
    YLFORandomParameters& r = m_Random;
    SetupContinuous(r.m_LFOModulation, "LFO modulation", 0.0, 1.0, 0.0,
                    LFOText("<name>LFO modulation</name> blends the LFO into the random generator."));
    SetupContinuous(r.m_Speed, "Speed", -10.0, 10.0, 0.0,
                    LFOText("<name>Speed</name> defines the speed of the random changes proportional to the current "
                         "tempo. 0% means that the speed is the same as your song's tempo."));
    r.m_Speed.Value().m_Origin = 0.0;
    SetupContinuous(r.m_Smoothness, "Smoothness", 0.0, 1.0, 1.0,
                    LFOText("<name>Smoothness</name> defines the amount of smoothing of the randomizer curve in order "
                         "to minimize abrupt edges."));
    SetupWindow(r.m_Window);
    r.m_Mode = 0;
    r.m_EachTargetDifferent = false;
    r.m_SyncToLFO = false;
    r.m_Project = false;
    r.m_TrueRandom = false;
}

void YLFO::ResetPitch()
{
    YLFOPitchParameters& p = m_Pitch;
    SetupContinuous(p.m_LFOModulation, "LFO modulation", 0.0, 1.0, 0.0,
                    LFOText("<name>LFO modulation</name> blends the LFO into the pitch detector."));
    YParameterInt& octaves = p.m_Shift.m_First;
    octaves.Value().SetRange(-10, 10);
    octaves.Register(nullptr, LFOText("Shift octaves"), YString("~"),
                     LFOText("<name>Octaves</name> shifts the detected pitch by the specified number of octaves."), 0);
    YParameterInt& semitones = p.m_Shift.m_Second;
    semitones.Value().SetRange(-24, 24);
    semitones.Register(nullptr, LFOText("Shift semitones"), YString("~"),
                       LFOText("<name>Semitones</name> shifts the detected pitch by the specified number of semitones."),
                       0);
    p.m_Shift.m_Third.Value().SetFormat(YString4("{+0.1}"));
    SetupContinuous(p.m_Shift.m_Third, "Shift cents", -100.0, 100.0, 0.0,
                    LFOText("<name>Cents</name>: the actual pitch change is the sum of these 3 control values."));
    SetupContinuous(p.m_MinFrequency, "Min frequency", kLog10Of20, kLog10Of20000, kLog10Of20,
                    LFOText("<name>Min frequency</name> is the frequency that gives the modulated parameters their "
                         "minimum values."));
    SetupContinuous(p.m_MaxFrequency, "Max frequency", kLog10Of20, kLog10Of20000, kLog10Of20000,
                    LFOText("<name>Max frequency</name> is the frequency that gives them their maximum values."));
    p.m_MaxFrequency.Value().m_Origin = kLog10Of20000;
    SetupContinuous(p.m_MinRecognized, "Min recognized frequency", kLog10Of20, kLog10Of20000, kLog10Of50,
                    LFOText("<name>Min recognized frequency</name> is the lower limit of the detector; the fundamental "
                         "frequency of female vocals rarely goes below 100 Hz."),
                    "Min recognized");
    SetupContinuous(p.m_MaxRecognized, "Max recognized frequency", kLog10Of20, kLog10Of20000, kLog10Of1000,
                    LFOText("<name>Max recognized frequency</name> is the upper limit of the detector; if you set this "
                         "value higher than 2200Hz, it's technically impossible to avoid picking harmonics, so this "
                         "smart search is disabled."),
                    "Max recognized");
    p.m_MaxRecognized.Value().m_Origin = kLog10Of20000;
    p.m_DetectionMode.Value().SetItems(kDetectionModes, 3);
    p.m_DetectionMode.Register(nullptr, LFOText("PitchDetectionMode"), LFOText("Pitch detection mode"),
                               LFOText("<name>Pitch detection mode</name> selects the detection algorithm; \"Robust\" "
                                    "uses spectrum and time properties."),
                               0);
    p.m_DetectionMode.SetTag(kPitchDetectionModeTag);
    SetupContinuous(p.m_Stabilization, "Stabilization", 0.0, 1.0, 0.01,
                    LFOText("<name>Stabilization</name> defines how quickly the pitch can make bigger changes."));
    SetupContinuous(p.m_Speed, "Speed", 0.0, 1.0, 0.75,
                    LFOText("<name>Speed</name> defines how quickly the pitch can change."));
    SetupContinuous(p.m_Threshold, "Threshold", 0.0, 1.0, 0.1,
                    LFOText("<name>Threshold</name> is the minimum input level for the pitch to change."));
    SetupContinuous(p.m_DetectionAccuracy, "Detection accuracy", 0.0, 1.0, 0.8,
                    LFOText("<name>Detection accuracy</name> trades the speed and accuracy of the detector against CPU "
                         "use."));
    p.m_FFTSize.Value().SetRange(kFFTSizeMinIndex, kFFTSizeMaxIndex);
    p.m_FFTSize.Register(nullptr, LFOText("FFT size"), YString("~"),
                         LFOText("<name>FFT size</name> for 44/48kHz sampling rates, automatically converted when "
                              "needed."),
                         kFFTSizeDefaultIndex);
    p.m_FFTSize.SetOption(YParameterBase::kOptionAppliedAtOnce, true);
    p.m_AutoTuneEnable = false;
    SetupContinuous(p.m_AutoTuneSpeed, "Auto-tune speed", 0.0, 1.0, 0.5,
                    LFOText("<name>Auto-tune speed</name> defines how quickly the output adjusts after a note change."));
    SetupContinuous(p.m_AutoTuneDepth, "Auto-tune depth", 0.0, 1.0, 0.5,
                    LFOText("<name>Auto-tune depth</name>: with 100% depth the output of the detector shall be exactly "
                         "in tune."));
}
