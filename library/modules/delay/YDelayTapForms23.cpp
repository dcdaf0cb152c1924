// The tap loop's forms with ramped parameters, PingPong mode, both offset lines.
#include "modules/delay/YDelayTapFormUnit.h"

constinit const YDelayTapFormTable kDelayTapForms23 = YDelayTapFormUnit<23>();
