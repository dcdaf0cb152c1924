// The choice of the tap loop's form: a table of the six form units' loops, indexed by the
// variant number.
#include "modules/delay/YDelay.h"

#include "modules/delay/YDelayTapForm.h"

YDelay::TapLoop YDelay::GetTapLoop(int32_t v)
{
    static const TapLoop* const kUnits[YDelayTapForm::kUnitCount] = {
        YDelayTapFormUnit<0>(), YDelayTapFormUnit<1>(), YDelayTapFormUnit<2>(),
        YDelayTapFormUnit<3>(), YDelayTapFormUnit<4>(), YDelayTapFormUnit<5>()};
    if (v < 0 || v >= YDelayTapForm::kFormCount) return nullptr;
    return kUnits[v / YDelayTapForm::kFormsPerUnit][v % YDelayTapForm::kFormsPerUnit];
}
