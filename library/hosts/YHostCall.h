// What every adapter's host-facing methods share: the catch convention with a neutral answer,
// and the bound of the channel pointer arrays an adapter keeps on the audio thread's stack.
#pragma once

#include "core/YException.h"

#include <cstdint>

namespace YHostCall
{
// Channel pointers of one block live on the call's stack: stride × buses of them at most.
constexpr int32_t kMaxChannelPointers = 512;

// Runs body under the catch convention (a foreign exception is logged with the label) and answers
// its result, or `neutral` after any exception.
template <class Result, class Body>
Result Guarded(const char* label, Result neutral, Body&& body)
{
    Result result = neutral;
    YCatchConvention(label, [&] { result = body(); });
    return result;
}
}  // namespace YHostCall
