#include "core/YLockWait.h"

#include "core/YCriticalSection.h"

// Weak: a test binary's own definition takes its place.
extern "C" __attribute__((weak)) void YReportLockWait() {}

int32_t& YRealTimeScope::Depth()
{
    static thread_local int32_t depth = 0;
    return depth;
}

YEventLockScope::YEventLockScope()
{
    if (YRealTimeScope::IsCurrentThread())
        m_Held = YGlobalLock::TryEnter();
    else
    {
        YGlobalLock::Enter();
        m_Held = true;
    }
}

YEventLockScope::~YEventLockScope()
{
    if (m_Held) YGlobalLock::Leave();
}
