// The eight crossfade laws of the Ratio module: for a ratio x (0 = main input only, 1 = side
// chain only) the weights of the side chain and of the main input. Pure functions; any thread.
#pragma once

#include <cstdint>

namespace YRatioLaw
{
enum Law : int32_t
{
    kSquared = 0,
    kLinear = 1,
    kConstantPower = 2,
    kTransition = 3,
    kFade = 4,
    kFadeSmooth = 5,
    kCut = 6,
    kCutSmooth = 7,
    kLawCount = 8,
};
constexpr int32_t kDefaultLaw = kConstantPower;

// The "Mode" menu's items, in law order.
extern const char* const kLawNames[kLawCount];

struct Weights
{
    double side = 0.0;
    double main = 1.0;
};

// The weights of a law (clamped into the table) at ratio x, in double precision.
Weights Evaluate(int32_t law, double x);

// n weights of a law for the ratio ramp start + i step, stored as floats.
void Fill(int32_t law, double start, double step, int32_t n, float* side, float* main);
}  // namespace YRatioLaw
