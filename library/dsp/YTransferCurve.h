// Builds the transfer curve of a dynamics processor (output level over input level, both linear)
// from threshold-and-ratio segments and an optional gate. The construction works on breakpoints
// in decibels with a floor of -140 dB; the corners' curvature is left to the envelope's point
// shapes (each point carries its segment's curve value).
#pragma once

#include <cstdint>

class YEnvelope;

struct YTransferSegment
{
    double Threshold = 0.5;  // linear level where the segment starts
    double Ratio = 1.0;      // 20 (within 1e-10) stands for an infinite ratio
    double Curve = 0.0;      // knee: the smoothing of the corner at the threshold
    double Range = 96.0;     // dB the segment reaches from its threshold; 96 is unlimited
    bool Above = true;       // compress above the threshold; false: expand below it
};

struct YTransferGate
{
    double Threshold = 0.0;  // linear
    double Curve = 0.0;
    double Width = 24.0;     // dB of input over which the output falls to the floor
    double Floor = 0.0;      // linear level below the gate
};

namespace YTransferCurve
{
constexpr double kNoThreshold = 1.7e308;
// The most points Build appends for a count of segments whose thresholds lie from -80 to 0 dB
// and whose ranges reach at least 1 dB (what the dynamics parameters allow): the origin, the
// floor and top breakpoints, the gate's two, the extension, and per segment its threshold, the
// end of its range and an expander's midpoint. Owners that rebuild on the audio thread reserve
// this many points in the curve and its evaluators.
constexpr int32_t MaxPoints(int32_t segments) { return 6 + 3 * (segments > 0 ? segments : 0); }
// Appends the points to curve (expected empty) and returns the smallest segment threshold
// (kNoThreshold without segments). top: the last breakpoint's input level in dB; extend: a point
// at +64 dB continues the last slope. A negative count counts as none. Allocates nothing itself
// (its breakpoints live on the stack); the curve allocates only for points beyond its reserve.
double Build(const YTransferSegment* segments, int32_t count, const YTransferGate* gate, YEnvelope& curve,
             double top, bool extend);
}  // namespace YTransferCurve
