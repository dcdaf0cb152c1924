#include "platform/win32/Win32Time.h"

#include <ctime>

namespace Win32
{
uint32_t timeGetTime()
{
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
    return uint32_t(ms);
}
}  // namespace Win32
