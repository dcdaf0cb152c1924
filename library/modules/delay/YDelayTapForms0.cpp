// The tap loop's forms with constant parameters, Default mode.
#include "modules/delay/YDelayTapFormUnit.h"

template const YDelay::TapLoop* YDelayTapFormUnit<0>();
