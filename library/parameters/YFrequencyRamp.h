// Per-sample values of a frequency parameter on a logarithmic scale: the block ramps from its
// start to its end value in log-frequency, the parameter's modulation is added per sample in its
// own domain, and the result is turned back into hertz. The logarithmic, double-precision twin
// of YParameterWithValue::RenderBlock, for modules and delays that follow a frequency or a time
// per sample.
#pragma once

#include <cstdint>

class YModulationVoice;
class YParameterDouble;

namespace YFrequencyRamp
{
// Host audio thread: n values into values (hertz). Block start and end values below the range
// minimum count as the minimum. Works in place on the caller's block: no lock, no allocation of
// its own (the modulation block borrows scratch memory as ApplyBlock does).
void Render(YParameterDouble& parameter, YModulationVoice* voice, int32_t n, double* values);
}  // namespace YFrequencyRamp
