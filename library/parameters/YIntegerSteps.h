// The stepping rules of the integer value objects (32-bit and 8-bit): one place for both widths.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace YIntegerSteps
{
// The unit of a keyboard step: the fine step shifted left by `shift` (a modifier), never more than
// the coarse step; a shift outside 0..30 takes the coarse step.
inline int64_t StepUnit(int64_t fine, int64_t coarse, int32_t shift)
{
    const int64_t shifted = shift >= 0 && shift < 31 ? fine << shift : coarse;
    return std::min<int64_t>(shifted, coarse);
}

// The move of a wheel turn: a quarter of the delta in fine steps, at least one, in its direction.
inline int64_t WheelMove(int32_t delta, int64_t fine)
{
    const int32_t magnitude = std::max(std::abs(delta) / 4, 1);
    return int64_t(delta < 0 ? -magnitude : delta > 0 ? magnitude : 0) * fine;
}
}  // namespace YIntegerSteps
