// The calling thread's last error and its system text.
#pragma once

#include <cstdint>
#include <string>

namespace Win32
{
// The last error is an errno value on this platform, or one of the window stand-in's codes
// (Win32 window-manager numbers from 1400 up; 0x20000001 "No display."); 0 means none.
uint32_t GetLastError();
void SetLastError(uint32_t code);
// The system's text for `code`, UTF-8, without a trailing line break or period-space noise;
// empty for code 0.
std::string FormatMessageText(uint32_t code);
// The same text as UTF-16, as FormatMessageW gives it; decoded from the C library's multibyte
// encoding, which is the one its texts are written in.
std::u16string FormatMessageTextW(uint32_t code);
}  // namespace Win32
