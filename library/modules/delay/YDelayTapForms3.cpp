// The tap loop's forms with constant parameters, Default mode, both offset lines.
#include "modules/delay/YDelayTapFormUnit.h"

// The loop the Classic twin block shares.
template void YDelay::ProcessTap<YDelayTapSharedLoop(3)>(
    YDelay&, const YDelay::TapRamps&, YDelay::TapEngine&, int32_t, float* const*, float* const*, int32_t, int32_t);

constinit const YDelayTapFormTable kDelayTapForms3 = YDelayTapFormUnit<3>();
