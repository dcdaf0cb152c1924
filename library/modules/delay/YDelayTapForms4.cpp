// The tap loop's forms with ramped parameters, Classic mode.
#include "modules/delay/YDelayTapFormUnit.h"

constinit const YDelayTapFormTable kDelayTapForms4 = YDelayTapFormUnit<4>();
