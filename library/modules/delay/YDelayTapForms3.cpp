// The tap loop's forms with ramped parameters, Default mode.
#include "modules/delay/YDelayTapFormUnit.h"

constinit const YDelayTapFormTable kDelayTapForms3 = YDelayTapFormUnit<3>();
