// The tap loop's forms with constant parameters, PingPong mode, no offset line.
#include "modules/delay/YDelayTapFormUnit.h"

constinit const YDelayTapFormTable kDelayTapForms8 = YDelayTapFormUnit<8>();
