// The settings record of every level detector and dynamics processor: how a level is measured
// and smoothed (the detector group) and how a measured level becomes a gain (the transfer group).
// Owners fill one from their parameters and hand it to the dynamics core, which derives its
// run-time coefficients from it.
//
// Thread: filled and stored on the thread that applies the owner's parameters.
#pragma once

#include "envelope/YEnvelope.h"

#include <cstdint>

struct YStoreContext;

namespace YLevelDetectorModes
{
enum ReleaseTime : int32_t { kManual = 0, kAutomatic, kAutomaticFast, kLinear1, kLinear2, kOpto, kReleaseTimeCount };
enum Shape : int32_t { kSlowest = 0, kSlow, kMedium, kFast, kFastest, kExtreme, kCustom, kCustomLog, kShapeCount };
}  // namespace YLevelDetectorModes

class YLevelDetector
{
public:
    YLevelDetector() = default;
    YLevelDetector(const YLevelDetector&) = delete;
    YLevelDetector& operator=(const YLevelDetector&) = delete;

    // The detector group to its defaults; the rate and the transfer group stay.
    void SetDefaults();
    // The detector group's keys, each written only when it differs from its stored default; modes
    // as their names, read back in any letter case (unknown names give the defaults).
    void Store(const YStoreContext& context);

    // ---- detector group ----
    double SampleRate = 44100.0;
    double Attack = 0.001;       // seconds
    double Floor = 0.0;          // linear level
    double Release = 0.01;       // seconds
    double ReleaseMin = 0.0;     // seconds
    double AutoReleaseSpeed = 0.1;
    double Threshold = 0.3;      // linear level
    double RMSLength = 0.0;      // seconds; 0 is peak detection
    double PeakHold = 0.0;       // seconds
    bool TrueRMS = true;
    bool TrueHold = true;
    bool LimitLevel = false;
    int32_t ReleaseTimeMode = YLevelDetectorModes::kManual;
    int32_t AttackMode = YLevelDetectorModes::kFast;
    int32_t ReleaseMode = YLevelDetectorModes::kFast;

    // ---- transfer group (owners set every field) ----
    double Mix = 1.0;
    double InputGain = 1.0;
    double OutputGain = 1.0;
    double GainFactor = 1.0;
    double AutoMakeUp = 0.0;
    bool Invert = false;
    int32_t CurveDomain = 1;  // 0 linear, 1 square root, 2 logarithmic
    bool SecondCurve = false;
    YEnvelope TransferCurve;
    YEnvelope SecondTransferCurve;
};
