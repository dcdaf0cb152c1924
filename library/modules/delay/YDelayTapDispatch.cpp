// The choice of the tap loop's form: a table of the six form units' loops, indexed by the
// variant number.
#include "modules/delay/YDelay.h"

#include "modules/delay/YDelayTapForm.h"

YDelay::TapLoop YDelay::GetTapLoop(int32_t v)
{
    static constinit const YDelayTapFormTable* const kUnits[YDelayTapForm::kUnitCount] = {
        &kDelayTapForms0, &kDelayTapForms1, &kDelayTapForms2, &kDelayTapForms3, &kDelayTapForms4, &kDelayTapForms5};
    if (v < 0 || v >= YDelayTapForm::kFormCount) return nullptr;
    return kUnits[v / YDelayTapForm::kFormsPerUnit]->Loops[v % YDelayTapForm::kFormsPerUnit];
}
