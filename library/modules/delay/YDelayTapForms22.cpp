// The tap loop's forms with ramped parameters, PingPong mode, the left offset line.
#include "modules/delay/YDelayTapFormUnit.h"

constinit const YDelayTapFormTable kDelayTapForms22 = YDelayTapFormUnit<22>();
