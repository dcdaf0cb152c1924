// The table of one form unit: the loops of the 192 variants of one (Ramped, Mode) pair, in
// variant order, generated over the variant numbers. A variant whose form is not built yet
// points at the form that serves it (YDelayTapForm::ServingForm). Include only from the form
// units YDelayTapForms<unit>.cpp, which each instantiate one unit.
#pragma once

#include "modules/delay/YDelayTapLoop.h"

#include <cstddef>
#include <utility>

namespace YDelayTapLoopDetail
{
template <int32_t First, size_t... I>
constexpr YDelayTapFormTable UnitLoops(std::index_sequence<I...>)
{
    return {{&YDelay::ProcessTap<YDelayTapForm::ServingForm(First + int32_t(I))>...}};
}
}  // namespace YDelayTapLoopDetail

// The table of form unit `Unit` (0 .. 5).
template <int32_t Unit>
constexpr YDelayTapFormTable YDelayTapFormUnit()
{
    static_assert(Unit >= 0 && Unit < YDelayTapForm::kUnitCount);
    return YDelayTapLoopDetail::UnitLoops<Unit * YDelayTapForm::kFormsPerUnit>(
        std::make_index_sequence<YDelayTapForm::kFormsPerUnit>());
}
