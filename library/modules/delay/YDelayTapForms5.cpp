// The tap loop's forms with constant parameters, Classic mode, the right offset line.
#include "modules/delay/YDelayTapFormUnit.h"

// Compiled with the Default twin block.
extern template void YDelay::ProcessTap<YDelayTapSharedLoop(1)>(
    YDelay&, const YDelay::TapRamps&, YDelay::TapEngine&, int32_t, float* const*, float* const*, int32_t, int32_t);

constinit const YDelayTapFormTable kDelayTapForms5 = YDelayTapFormUnit<5>();
