// The tap loop's forms with ramped parameters, PingPong mode.
#include "modules/delay/YDelayTapFormUnit.h"

constinit const YDelayTapFormTable kDelayTapForms5 = YDelayTapFormUnit<5>();
