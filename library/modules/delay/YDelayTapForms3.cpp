// The tap loop's forms with ramped parameters, Default mode.
#include "modules/delay/YDelayTapFormUnit.h"

template const YDelay::TapLoop* YDelayTapFormUnit<3>();
