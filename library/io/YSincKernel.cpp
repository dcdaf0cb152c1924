#include "io/YSincKernel.h"

#include <cmath>
#include <numbers>

namespace
{
using YSincKernel::kPhases;
using YSincKernel::kTableSize;

// Cut-off as a fraction of the Nyquist frequency: a little below it, so that the kernel's
// transition band stays clear of aliasing.
constexpr double kCutoff = 0.8314723729548406;
// The window: a Kaiser window on a slightly flattened distance, I0(beta sqrt(1 - (d / M)^q)) /
// I0(beta), falling from 1 at d = 0 to about 0.0025 at d = 18.
constexpr double kWindowHalfLength = 19.2;
constexpr double kWindowPower = 2.0010090582076927;
constexpr double kWindowBeta = 10.066140149415236;

double BesselI0(double x)
{
    double sum = 1.0, term = 1.0;
    const double q = 0.25 * x * x;
    for (int k = 1; k < 60; ++k)
    {
        term *= q / (double(k) * double(k));
        sum += term;
        if (term < sum * 1e-17) break;
    }
    return sum;
}

double KernelValue(double d)
{
    const double x = kCutoff * d;
    const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
    const double r = 1.0 - std::pow(d / kWindowHalfLength, kWindowPower);
    const double window = r > 0.0 ? BesselI0(kWindowBeta * std::sqrt(r)) / BesselI0(kWindowBeta) : 0.0;
    return kCutoff * sinc * window;
}

}  // namespace

const double* YSincKernel::Table()
{
    static const struct Values
    {
        double values[kTableSize];
        Values()
        {
            for (int32_t i = 0; i < kTableSize; ++i) values[i] = KernelValue(double(i) / kPhases);
        }
    } table;
    return table.values;
}

