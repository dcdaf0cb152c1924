// The parameters and options of each kind of a modulator (YLFO.h), one record per kind: the level
// follower, the triggered envelope, the randomizer and the pitch follower. Construction gives every
// member its class and construction values (ranges 0..1, value and default 0, steps 0.00025 and
// 0.0025, unless stated); the modulator's ResetSettings gives ids, help texts, final ranges and defaults.
//
// The editor-side members of the follower and envelope records (their meter display, its level
// feeds and the graph objects that show the levels and thresholds) come with the editor; their
// place is marked in each record.
//
// Threads: built and reset on the host main thread with the modulator; their values are read by
// the modulator's per-block run on the host audio thread.
#pragma once

#include "dsp/generator/YADSR.h"
#include "dsp/generator/YADSRVoice.h"
#include "parameters/YADSRParameters.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterMenu.h"
#include "parameters/YParameterPhase.h"
#include "parameters/YParameterSwitch.h"

#include <cstdint>
#include <memory>

// Values the modulator's reset and its stored form share.
namespace YModulatorValues
{
constexpr double kLog10Of20 = 1.3010299956639813;
constexpr double kLog10Of20000 = 4.301029995663981;
constexpr double kLog10Of50 = 1.6989700043360187;
constexpr double kSqrtHalf = 0.7071067811865476;
// The pitch detector's frame length is 2 to this power.
constexpr int32_t kFFTSizeMinIndex = 8, kFFTSizeMaxIndex = 14, kFFTSizeDefaultIndex = 12;
// Item indices of the envelope's trigger source and actions.
constexpr int32_t kTriggerSourceMIDI = 0, kTriggerSourceAudio = 1;
constexpr int32_t kActionStartSingle = 0, kActionStopSingle = 4;
}  // namespace YModulatorValues

// A band-pass of two log-scale frequencies showing "Off" at their limits, and its quality factor.
struct YModulatorBandpass
{
    YModulatorBandpass();
    YParameterFrequencyMinTextLog m_Min;
    YParameterFrequencyMaxTextLog m_Max;
    YParameterDouble m_Q;
};

// The window on the oscillator shape that a follower or envelope level is projected through.
struct YModulatorWindow
{
    YParameterPhase m_Phase;
    YParameterPhase m_IntervalSize;
};

struct YLFOFollowerParameters
{
    YLFOFollowerParameters();

    YParameterPercent m_LFOModulation;
    YParameterTime m_Attack, m_Release, m_Hold, m_RMSLength, m_Delay;
    int32_t m_ReleaseTimeMode = 0;
    bool m_Project = false;
    YModulatorWindow m_Window;
    bool m_Maximize = false;
    int32_t m_FollowerMode = 0;
    YParameterDoubleRamped m_LevelMin, m_LevelMax;
    YParameterLinearGainRamped m_Threshold;
    YModulatorBandpass m_Bandpass;
    // Editor side: the meter display with its three feeds and the "Level Min" / "Level Max" graph
    // objects.
};

struct YLFOEnvelopeParameters
{
    YLFOEnvelopeParameters();

    YParameterPercent m_LFOModulation;
    YADSR m_ADSR;
    YADSRParameters m_ADSRParameters;
    bool m_Project = false;
    YModulatorWindow m_Window;
    int32_t m_TriggerSource = 0;
    int32_t m_ActionOn = 0;
    int32_t m_ActionOff = 0;
    YParameterSwitch m_Trigger;
    int32_t m_MIDIChannel = 0;
    int32_t m_MIDINoteMin = 0;
    int32_t m_MIDINoteMax = 127;
    YParameterDoubleRamped m_ThresholdOn, m_ThresholdOff;
    YParameterTime m_DetectorAttack, m_DetectorRelease, m_DetectorHold, m_RMSLength;
    int32_t m_DetectorReleaseMode = 0;
    YModulatorBandpass m_Bandpass;
    // Editor side: the meter display with its feeds and the "On" / "Off" graph objects.
};

struct YLFORandomParameters
{
    YParameterPercent m_LFOModulation;
    YParameterPercent m_Speed;
    YParameterPercent m_Smoothness;
    int32_t m_Mode = 0;
    bool m_EachTargetDifferent = false;
    bool m_SyncToLFO = false;
    bool m_Project = false;
    YModulatorWindow m_Window;
    bool m_TrueRandom = false;
};

struct YLFOPitchParameters
{
    YLFOPitchParameters();
    ~YLFOPitchParameters();

    YParameterPercent m_LFOModulation;
    YParameterLogFrequency m_MinFrequency, m_MaxFrequency, m_MinRecognized, m_MaxRecognized;
    YParameterMenu m_DetectionMode;
    YParameterTime m_Stabilization;
    YParameterPercent m_Speed;
    YParameterLinearGainRamped m_Threshold;
    YParameterPercent m_DetectionAccuracy;
    YParameterPowerOfTwo m_FFTSize;
    bool m_AutoTuneEnable = false;
    YParameterPercent m_AutoTuneSpeed, m_AutoTuneDepth;
    YSignedTripleParameters m_Shift;  // octaves, semitones, cents
};
