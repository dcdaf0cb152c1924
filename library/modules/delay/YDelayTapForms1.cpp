// The tap loop's forms with constant parameters, Classic mode.
#include "modules/delay/YDelayTapFormUnit.h"

template const YDelay::TapLoop* YDelayTapFormUnit<1>();
