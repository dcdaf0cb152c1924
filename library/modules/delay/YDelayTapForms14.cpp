// The tap loop's forms with ramped parameters, Default mode, the left offset line.
#include "modules/delay/YDelayTapFormUnit.h"

// The loop the Classic twin block shares.
template void YDelay::ProcessTap<YDelayTapSharedLoop(14)>(
    YDelay&, const YDelay::TapRamps&, YDelay::TapEngine&, int32_t, float* const*, float* const*, int32_t, int32_t);

constinit const YDelayTapFormTable kDelayTapForms14 = YDelayTapFormUnit<14>();
