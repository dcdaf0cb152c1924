// The tap loop's forms with ramped parameters, PingPong mode, no offset line.
#include "modules/delay/YDelayTapFormUnit.h"

constinit const YDelayTapFormTable kDelayTapForms20 = YDelayTapFormUnit<20>();
