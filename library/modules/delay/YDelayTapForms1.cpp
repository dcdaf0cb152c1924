// The tap loop's forms with constant parameters, Classic mode.
#include "modules/delay/YDelayTapFormUnit.h"

constinit const YDelayTapFormTable kDelayTapForms1 = YDelayTapFormUnit<1>();
