#include "core/YLockWait.h"

// Weak: a test binary's own definition takes its place.
extern "C" __attribute__((weak)) void YReportLockWait() {}

int32_t& YRealTimeScope::Depth()
{
    static thread_local int32_t depth = 0;
    return depth;
}
