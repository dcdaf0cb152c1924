// The tap loop's forms with constant parameters, PingPong mode, both offset lines.
#include "modules/delay/YDelayTapFormUnit.h"

constinit const YDelayTapFormTable kDelayTapForms11 = YDelayTapFormUnit<11>();
