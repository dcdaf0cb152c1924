#include "platform/win32/Win32Error.h"

#include <cstring>

namespace Win32
{
namespace
{
thread_local uint32_t t_LastError = 0;
}

uint32_t GetLastError() { return t_LastError; }
void SetLastError(uint32_t code) { t_LastError = code; }

std::string FormatMessageText(uint32_t code)
{
    if (code == 0) return std::string();
    char buffer[256];
    // GNU strerror_r may return a static text instead of filling the buffer.
    const char* text = strerror_r(int(code), buffer, sizeof buffer);
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}
}  // namespace Win32
