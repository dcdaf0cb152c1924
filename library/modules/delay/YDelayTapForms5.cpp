// The tap loop's forms with ramped parameters, PingPong mode.
#include "modules/delay/YDelayTapFormUnit.h"

template const YDelay::TapLoop* YDelayTapFormUnit<5>();
