// The tap loop's forms with constant parameters, PingPong mode, the right offset line.
#include "modules/delay/YDelayTapFormUnit.h"

constinit const YDelayTapFormTable kDelayTapForms9 = YDelayTapFormUnit<9>();
