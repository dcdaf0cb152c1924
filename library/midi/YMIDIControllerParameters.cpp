#include "midi/YMIDIControllerParameters.h"

#include "parameters/YParameterDouble.h"

namespace YMIDIControllerParameters
{
YString ParameterId(int32_t position, const char* suffix)
{
    YString id = YString::FromInteger(position + 1);
    id.Append(u' ');
    id.Append(YString::FromCString(suffix));
    return id;
}

void SetValueAndTarget(YParameterDouble& parameter, double v)
{
    parameter.SetNormalized(v);
    parameter.ResetTarget();
}
}  // namespace YMIDIControllerParameters
