#include "support/LockWaitCounter.h"

namespace
{
thread_local int64_t t_waits = 0;
thread_local int t_active = 0;
} // namespace

// Replaces the library's weak, empty report.
extern "C" void YReportLockWait()
{
    if (t_active > 0)
        ++t_waits;
}

LockWaitCounter::LockWaitCounter() : start_(t_waits)
{
    ++t_active;
}

LockWaitCounter::~LockWaitCounter()
{
    --t_active;
}

int64_t LockWaitCounter::Count() const
{
    return t_waits - start_;
}
