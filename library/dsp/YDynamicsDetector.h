// The detector tier of the dynamics core: turns a channel's squared detection signal into a
// smoothed level, sample by sample. A peak or RMS measure (boxcar or one-pole) with optional
// decaying peak hold, a square root back to amplitude, an optional sliding maximum (true hold),
// then attack and release smoothing whose shape and release time follow the settings' modes.
// Coefficients and the three rule choices are derived once per settings change.
//
// Threads: ApplyDetectorSettings, PrepareChannel and the channel state's Reserve run where the
// owner applies its parameters, serialised with processing. DetectLevel runs on the audio thread;
// it allocates nothing, and neither does PrepareChannel for lengths within what Reserve set up.
#pragma once

#include "envelope/YEnvelope.h"
#include "envelope/YEnvelopeEvaluator.h"

#include <cstdint>
#include <vector>

class YLevelDetector;
class YDynamicsDetector;

// The longest RMS window and peak hold the detector accepts (longer settings are limited).
constexpr double kMaxDetectorWindowSeconds = 10.0;
// Blocks are worked through in runs of at most this many samples (stack scratch).
constexpr int32_t kDynamicsChunk = 1024;

// One channel's detector memory.
class YLevelDetectorState
{
public:
    YLevelDetectorState();
    virtual ~YLevelDetectorState() = default;
    YLevelDetectorState(const YLevelDetectorState&) = delete;
    YLevelDetectorState& operator=(const YLevelDetectorState&) = delete;

    // Set-up: room for an RMS window and a hold window of these many samples and for traces of a
    // block, so that later preparations within them allocate nothing.
    void Reserve(int32_t rmsSamples, int32_t holdSamples);
    // Levels, coefficients, windows and counters to rest; prepare again before the next block.
    void Reset();
    // Reset, then gives back the windows' and traces' storage.
    void Free();

    // Set-up: window lengths (an unchanged length keeps its running contents).
    void SetRMSLength(int32_t n);
    void SetHoldLength(int32_t n);
    int32_t GetRMSLength() const { return m_RmsLength; }
    int32_t GetHoldLength() const { return m_HoldLength; }

    double Measured = 0.0;
    double Level = 0.0;
    double LowestLevel = -1.0;
    double BlockMaximum = 0.0;
    double AttackCoefficient = 0.0;
    double ReleaseCoefficient = 0.0;
    double ReleaseTime = 0.0;  // samples, for the automatic rules
    uint8_t RuleCounter = 0;
    YDynamicsDetector* Owner = nullptr;
    std::vector<float> LevelTrace;  // the last block's levels, when the owner keeps them
    std::vector<float> GainTrace;   // the last block's gains without make-up

private:
    friend class YDynamicsDetector;
    void ClearWindows();
    // Boxcar mean of the last m_RmsLength values.
    std::vector<float> m_Rms;
    int32_t m_RmsLength = 1;
    int32_t m_RmsIndex = 0;
    double m_RmsSum = 0.0;
    // Sliding maximum over the last m_HoldLength values: a queue of (sample number, value) with
    // falling values.
    struct HoldEntry
    {
        int64_t Position;
        float Value;
    };
    std::vector<HoldEntry> m_Hold;
    int32_t m_HoldLength = 1;
    int32_t m_HoldHead = 0;
    int32_t m_HoldCount = 0;
    int64_t m_HoldPosition = 0;
};

class YDynamicsDetector
{
public:
    // The smoothing rules: (owner, level y, input x, coefficient c, ln x, place of ln y) -> new y.
    using ShapeRule = double (*)(YDynamicsDetector& owner, double y, double x, double c, double lnX, double* lnY);
    using ReleaseTimeRule = double (*)(const YDynamicsDetector& owner, YLevelDetectorState& state, double y);

    YDynamicsDetector();
    virtual ~YDynamicsDetector() = default;
    YDynamicsDetector(const YDynamicsDetector&) = delete;
    YDynamicsDetector& operator=(const YDynamicsDetector&) = delete;

    // Both custom shapes to a flat line at 1 across their X range.
    void ResetShapes();
    void ApplyDetectorSettings(const YLevelDetector& settings);
    // Set-up: the state's coefficients, windows and owner; returns the release time mode.
    int32_t PrepareChannel(YLevelDetectorState& state);
    // Audio thread: the n squared detection values become the smoothed level.
    void DetectLevel(YLevelDetectorState& state, float* values, int32_t n);

    YEnvelope& CustomAttackShape() { return m_AttackShape; }
    YEnvelope& CustomReleaseShape() { return m_ReleaseShape; }
    double GetSampleRate() const { return m_SampleRate; }
    bool IsPeakMode() const { return m_PeakMode; }
    bool IsHoldActive() const { return m_HoldActive; }
    int32_t GetHoldLength() const { return m_HoldLength; }
    double GetAttackCoefficient() const { return m_AttackCoefficient; }
    double GetManualReleaseCoefficient() const { return m_ManualReleaseCoefficient; }

    // The shape rules, reachable for owners and tests.
    static double ShapeLinearOnePole(YDynamicsDetector&, double y, double x, double c, double, double*);
    static double ShapeSqrtOnePole(YDynamicsDetector&, double y, double x, double c, double, double*);
    static double ShapePowerOnePole(YDynamicsDetector&, double y, double x, double c, double, double*);
    static double ShapeLogOnePole(YDynamicsDetector&, double y, double x, double c, double lnX, double* lnY);
    static double ShapeLogMediumAttack(YDynamicsDetector&, double y, double x, double c, double lnX, double* lnY);
    static double ShapeLogExtremeAttack(YDynamicsDetector&, double y, double x, double c, double lnX, double* lnY);
    static double ShapeLogFastestRelease(YDynamicsDetector&, double y, double x, double c, double lnX, double* lnY);
    static double ShapeLogExtremeRelease(YDynamicsDetector&, double y, double x, double c, double lnX, double* lnY);
    static double ShapeCustomAttack(YDynamicsDetector&, double y, double x, double c, double lnX, double* lnY);
    static double ShapeCustomAttackLog(YDynamicsDetector&, double y, double x, double c, double lnX, double* lnY);
    static double ShapeCustomRelease(YDynamicsDetector&, double y, double x, double c, double lnX, double* lnY);
    static double ShapeCustomReleaseLog(YDynamicsDetector&, double y, double x, double c, double lnX, double* lnY);

    // The release-time rule's inputs (seconds or samples as the rule set them up).
    struct ReleaseTimeParameters
    {
        double K0 = 0.0, K1 = 0.0, Minimum = 0.0, Maximum = 0.0, Threshold = 0.0, Rate = 0.0;
    };

private:
    void FirstStage(YLevelDetectorState& state, float* x, int32_t n) const;
    void SlidingMaximum(YLevelDetectorState& state, float* x, int32_t n) const;
    void Smooth(YLevelDetectorState& state, float* x, int32_t n);

    double m_SampleRate = 0.0;
    bool m_TrueRMS = true;
    bool m_PeakMode = true;
    double m_RmsLength = 0.0;  // samples
    double m_RmsWeight = 1.0;
    double m_RmsFeedback = 0.0;
    bool m_HoldActive = false;
    bool m_LimitLevel = false;
    double m_HoldDecay = 0.0;
    int32_t m_HoldLength = 0;
    double m_AttackCoefficient = 0.0;
    double m_Floor = 0.0;
    int32_t m_ReleaseTimeMode = 0;
    double m_ManualReleaseCoefficient = 0.0;
    YEnvelope m_AttackShape;
    YEnvelope m_ReleaseShape;
    YEnvelopeEvaluator m_AttackEvaluator;
    YEnvelopeEvaluator m_ReleaseEvaluator;
    ReleaseTimeParameters m_ReleaseParameters;
    ReleaseTimeRule m_ReleaseTimeRule = nullptr;
    ShapeRule m_AttackRule = nullptr;
    ShapeRule m_ReleaseRule = nullptr;
    bool m_AttackUsesLogs = false;
    bool m_ReleaseUsesLogs = false;
};
