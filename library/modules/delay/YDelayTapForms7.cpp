// The tap loop's forms with constant parameters, Classic mode, both offset lines.
#include "modules/delay/YDelayTapFormUnit.h"

// Compiled with the Default twin block.
extern template void YDelay::ProcessTap<YDelayTapSharedLoop(3)>(
    YDelay&, const YDelay::TapRamps&, YDelay::TapEngine&, int32_t, float* const*, float* const*, int32_t, int32_t);

constinit const YDelayTapFormTable kDelayTapForms7 = YDelayTapFormUnit<7>();
