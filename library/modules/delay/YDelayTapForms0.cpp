// The tap loop's forms with constant parameters, Default mode.
#include "modules/delay/YDelayTapFormUnit.h"

constinit const YDelayTapFormTable kDelayTapForms0 = YDelayTapFormUnit<0>();
