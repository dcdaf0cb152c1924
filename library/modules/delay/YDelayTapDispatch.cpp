// The choice of the tap loop's form: a table of the 24 form units' loops, indexed by the variant
// number.
#include "modules/delay/YDelay.h"

#include "modules/delay/YDelayTapForm.h"

YDelay::TapLoop YDelay::GetTapLoop(int32_t v)
{
    static constinit const YDelayTapFormTable* const kUnits[YDelayTapForm::kUnitCount] = {
        &kDelayTapForms0,  &kDelayTapForms1,  &kDelayTapForms2,  &kDelayTapForms3,  &kDelayTapForms4,
        &kDelayTapForms5,  &kDelayTapForms6,  &kDelayTapForms7,  &kDelayTapForms8,  &kDelayTapForms9,
        &kDelayTapForms10, &kDelayTapForms11, &kDelayTapForms12, &kDelayTapForms13, &kDelayTapForms14,
        &kDelayTapForms15, &kDelayTapForms16, &kDelayTapForms17, &kDelayTapForms18, &kDelayTapForms19,
        &kDelayTapForms20, &kDelayTapForms21, &kDelayTapForms22, &kDelayTapForms23};
    if (v < 0 || v >= YDelayTapForm::kFormCount) return nullptr;
    return kUnits[v / YDelayTapForm::kFormsPerUnit]->Loops[v % YDelayTapForm::kFormsPerUnit];
}
