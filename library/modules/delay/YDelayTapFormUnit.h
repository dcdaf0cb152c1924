// The table of one form unit: the loops of the 192 variants of one (Ramped, Mode) pair, in
// variant order, generated over the variant numbers. A variant whose form is not built yet
// points at the form that serves it (YDelayTapForm::ServingForm). Include only from the form
// units YDelayTapForms<unit>.cpp, which each instantiate one unit.
#pragma once

#include "modules/delay/YDelayTapLoop.h"

#include <array>
#include <cstddef>
#include <utility>

namespace YDelayTapLoopDetail
{
template <int32_t First, size_t... I>
constexpr std::array<YDelay::TapLoop, sizeof...(I)> UnitLoops(std::index_sequence<I...>)
{
    return {&YDelay::ProcessTap<YDelayTapForm::ServingForm(First + int32_t(I))>...};
}
}  // namespace YDelayTapLoopDetail

template <int32_t Unit>
const YDelay::TapLoop* YDelayTapFormUnit()
{
    static_assert(Unit >= 0 && Unit < YDelayTapForm::kUnitCount);
    static constexpr std::array<YDelay::TapLoop, YDelayTapForm::kFormsPerUnit> kLoops =
        YDelayTapLoopDetail::UnitLoops<Unit * YDelayTapForm::kFormsPerUnit>(
            std::make_index_sequence<YDelayTapForm::kFormsPerUnit>());
    return kLoops.data();
}
