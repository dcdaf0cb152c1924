// The tap loop's forms with ramped parameters, Classic mode.
#include "modules/delay/YDelayTapFormUnit.h"

template const YDelay::TapLoop* YDelayTapFormUnit<4>();
