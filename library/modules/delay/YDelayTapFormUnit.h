// The table of one form unit: the loops of the 48 variants of one block (Ramped, Mode and the
// offset lines in use), in variant order, generated over the variant numbers. The eight shared
// variants point at their Default twin's loop (YDelayTapForm::ServingForm). Include only from the
// form units YDelayTapForms<block>.cpp, which each instantiate one block.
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

// The table of form unit `Unit` (block 0 .. 23).
template <int32_t Unit>
constexpr YDelayTapFormTable YDelayTapFormUnit()
{
    static_assert(Unit >= 0 && Unit < YDelayTapForm::kUnitCount);
    return YDelayTapLoopDetail::UnitLoops<Unit * YDelayTapForm::kFormsPerUnit>(
        std::make_index_sequence<YDelayTapForm::kFormsPerUnit>());
}

// The variant of a Default block whose loop its Classic twin block shares (compiled once, in the
// Default unit; the Classic unit declares it extern).
constexpr int32_t YDelayTapSharedLoop(int32_t defaultBlock)
{
    return defaultBlock * YDelayTapForm::kFormsPerUnit + YDelayTapForm::kSharedTwinPosition;
}
