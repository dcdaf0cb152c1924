// The tap loop's forms with constant parameters, PingPong mode.
#include "modules/delay/YDelayTapFormUnit.h"

constinit const YDelayTapFormTable kDelayTapForms2 = YDelayTapFormUnit<2>();
