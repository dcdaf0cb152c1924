// Windows clocks on POSIX.
#pragma once

#include <cstdint>

namespace Win32
{
// Milliseconds since the system started, wrapping around after 2^32 ms (about 49.7 days),
// as timeGetTime and GetTickCount count. Read from the boot-time clock, which goes on counting
// while the system sleeps, as the Windows tick count does.
uint32_t timeGetTime();
}  // namespace Win32
