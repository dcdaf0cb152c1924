// What the MIDI controller assignments and the note controllers share about their parameters.
#pragma once

#include "core/YString.h"

#include <cstdint>

class YParameterDouble;

namespace YMIDIControllerParameters
{
// The id of a controller's parameter: its position counted from 1, a blank and the suffix.
YString ParameterId(int32_t position, const char* suffix);
inline double Clamp01(double v) { return v > 0.0 ? (v > 1.0 ? 1.0 : v) : 0.0; }
// Value and processing target at once (the range parameters are 0..1, so normalized is value).
void SetValueAndTarget(YParameterDouble& parameter, double v);
}  // namespace YMIDIControllerParameters
