// Parameter pieces the processor modules of this area share: the panorama value and parameter
// (the stereo position of VolPan, Ratio and the mixer's inputs), the square-law level (Feedback,
// the mixer's volumes), the bipolar percent (the doubler's widths), the final range of a continuous parameter as a
// module's registration gives it, the switch-on of per-sample modulation, and the outer-instance
// test by which a module picks its variant.
#pragma once

#include "parameters/YParameterDouble.h"
#include "parameters/YValueDouble.h"
#include "parameters/YValueSquareLaw.h"

#include <initializer_list>

class YAudioPlugin;

// A stereo position -1 (left) .. +1 (right): "center" below 1e-10, else "50% right" or
// "25% left"; a typed number is percent (50 gives +0.5, -25 gives -0.25).
class YValuePanorama : public YValuePercent
{
public:
    using YValuePercent::YValuePercent;
    YString FormatValue() const override;
    YString NormalizedToText(double x) const override;
};

class YParameterPanorama : public YParameterDouble
{
public:
    // Range -1..1 at 0, steps 0.0005 and 0.005.
    YParameterPanorama();
};

// A level (square root of a linear gain, shown in decibels of its square) on a square-law
// curve: value = min + (max - min) x^2.
using YValueVolumeSquareLaw = YSquareLawValue<YValueVolume>;

// A level parameter on that curve whose gain ramps are linear gains (the value squared).
class YParameterVolumeSquareLaw : public YParameterDouble
{
public:
    YParameterVolumeSquareLaw(double min, double max);
};

// A fraction -1..1 shown in percent whose control is finer near 0: the normalized position x
// gives u |u| with u = 2x - 1, so the middle of the control is 0.
class YValuePercentBipolar : public YValuePercent
{
public:
    using YValuePercent::YValuePercent;
    double Curve(double x) const override;
    double InverseCurve(double fraction) const override;
    void CurveArray(double* p, int32_t n) const override;
    void CurveArrayFloat(float* p, int32_t n) const override;
};

class YParameterPercentBipolar : public YParameterDouble
{
public:
    // Range -1..1 at 0.
    YParameterPercentBipolar();
};

namespace YModuleParameter
{
// Fine steps of a continuous value per unit of its range (the coarse step is ten of them).
constexpr double kFineStepShare = 0.00025;

// The final range, default and current value of a continuous parameter before it registers;
// the target and the ramp start follow the value.
void SetRange(YParameterDouble& parameter, double min, double max, double defaultValue);

// A reset starts each parameter's next block at its target: the first block after a set-up (a
// module switched on, a new rate) does not glide from a value of long ago.
void HoldRamps(std::initializer_list<YParameterDouble*> parameters);

// Whether the instance's outer instance carries the identifier: whole texts, case significant,
// accented letters taken as their base letters. False without an outer instance. The modules
// that serve several products choose their variant by it.
bool IsInnerOf(const YAudioPlugin& instance, const char* identifier);

// Whether the outermost instance's "Sinc" option (windowed-sinc instead of cubic reads) is on.
bool UsesSinc(YAudioPlugin& instance);

// Gives each parameter its modulation block from the instance's modulation host.
void EnableModulation(YAudioPlugin& instance, std::initializer_list<YParameterDouble*> parameters);
}  // namespace YModuleParameter
