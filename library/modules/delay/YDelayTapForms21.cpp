// The tap loop's forms with ramped parameters, PingPong mode, the right offset line.
#include "modules/delay/YDelayTapFormUnit.h"

constinit const YDelayTapFormTable kDelayTapForms21 = YDelayTapFormUnit<21>();
