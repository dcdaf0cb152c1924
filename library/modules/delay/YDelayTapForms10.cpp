// The tap loop's forms with constant parameters, PingPong mode, the left offset line.
#include "modules/delay/YDelayTapFormUnit.h"

constinit const YDelayTapFormTable kDelayTapForms10 = YDelayTapFormUnit<10>();
