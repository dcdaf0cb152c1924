#include "platform/win32/Win32Error.h"

#include <cstring>
#include <cuchar>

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
    // The window stand-in's own codes (Win32 numbers above the errno range, and two of ours).
    switch (code)
    {
    case 1400: return "Invalid window handle.";
    case 1401: return "Invalid menu handle.";
    case 1406: return "Cannot create a top-level child window.";
    case 1407: return "Cannot find window class.";
    case 1410: return "Class already exists.";
    case 1411: return "Class does not exist.";
    case 1418: return "Thread does not have a clipboard open.";
    case 1444: return "Invalid thread identifier.";
    case 2000: return "The pixel format is invalid.";
    case 0x20000001u: return "No display.";
    case 0x20000002u: return "The OpenGL driver refused the request.";
    default: break;
    }
    char buffer[256];
    // GNU strerror_r may return a static text instead of filling the buffer.
    const char* text = strerror_r(int(code), buffer, sizeof buffer);
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

std::u16string FormatMessageTextW(uint32_t code)
{
    const std::string text = FormatMessageText(code);
    std::u16string out;
    std::mbstate_t state{};
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end)
    {
        char16_t unit = 0;
        const size_t used = std::mbrtoc16(&unit, p, size_t(end - p), &state);
        if (used == size_t(-3))  // the second half of a surrogate pair, no input used
        {
            out += unit;
            continue;
        }
        if (used == size_t(-1) || used == size_t(-2))  // a damaged or cut sequence
        {
            out += u'\uFFFD';
            state = std::mbstate_t{};
            ++p;
            continue;
        }
        out += unit;
        p += used ? used : 1;
    }
    return out;
}
}  // namespace Win32
