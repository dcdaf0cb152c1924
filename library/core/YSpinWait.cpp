#include "core/YSpinWait.h"

#include "platform/win32/Win32Sync.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#endif

void YSpinWait::Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

bool YSpinWait::BackOff(bool (*check)(void*), void* context, bool keepSpinning, int32_t* checks)
{
    int32_t made = 0;
    auto stage = [&](int32_t count, int32_t pauses) {
        for (int32_t i = 0; i < count; ++i)
        {
            for (int32_t p = 0; p < pauses; ++p) Pause();
            ++made;
            if (check(context)) return true;
        }
        return false;
    };
    bool done = stage(kPlainChecks, 0) || stage(kPausedChecks, 1) || stage(kPausedChecks, 4);
    if (!done)
    {
        if (keepSpinning)
            done = stage(kPausedChecks, 16);
        else
            Win32::SwitchToThread();
    }
    if (checks) *checks = made;
    return done;
}

int32_t YSpinWait::Wait(bool keepSpinning) const
{
    int32_t checks = 0;
    BackOff([this] { return m_Watched->load(std::memory_order_acquire) != *static_cast<const volatile int32_t*>(m_Reference); },
            keepSpinning, &checks);
    return checks;
}
