// The tap loop's forms with constant parameters, PingPong mode.
#include "modules/delay/YDelayTapFormUnit.h"

template const YDelay::TapLoop* YDelayTapFormUnit<2>();
