// Phase arithmetic of the spectral processes.
#pragma once

#include <cmath>
#include <numbers>

// Wraps a phase difference into (-pi, pi]: d - sign(d) * 2 pi * floor((trunc(|d| / pi) + 1) / 2),
// where zero counts as non-positive. The one formula that every phase vocoder of the framework
// wraps with, so that their frequency estimates agree bit for bit.
inline double YWrapPhase(double d)
{
    constexpr double kPi = std::numbers::pi;
    const double q = std::trunc(std::fabs(d) / kPi);
    const double sign = d > 0.0 ? 1.0 : -1.0;
    return d - sign * 2.0 * kPi * std::floor((q + 1.0) / 2.0);
}
