#include "parameters/YFrequencyRamp.h"

#include "parameters/YParameterDouble.h"
#include "parameters/YParameterModulation.h"
#include "simd/YSimdDoubleKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
// Steps below this are no ramp.
constexpr double kRampEpsilon = 1e-10;
}  // namespace

void YFrequencyRamp::Render(YParameterDouble& parameter, YModulationVoice* voice, int32_t n, double* values)
{
    if (n <= 0) return;
    const YValueDouble& value = parameter.Value();
    const double min = value.GetMin();
    const double l0 = std::log(min), span = std::log(value.GetMax()) - l0;
    auto position = [&](double v) { return (std::log(std::max(v, min)) - l0) / span; };
    const double start = position(parameter.GetBlockStart());
    const double step = (position(parameter.GetBlockEnd()) - start) / double(n);
    YParameterModulation* modulation = parameter.GetModulationBlock();
    const bool modulated = modulation && parameter.IsModulationActive();
    const bool ramp = std::fabs(step) >= kRampEpsilon && (!modulated || parameter.IsSmoothUnderModulation());
    if (ramp)
        YSimdKernelTable::VecFillRampDouble(values, n, start, step);
    else
        std::fill(values, values + n, start);
    if (modulated) modulation->ApplyBlock(voice, values, n);
    value.CurveArray(values, n);
    for (int32_t k = 0; k < n; ++k) values[k] = std::exp(l0 + span * values[k]);
}
