#include "gui/window/YBackgroundWindow.h"

#include "core/YException.h"
#include "platform/win32/Win32User.h"

Win32::HWND CreateBackgroundWindow()
{
    Win32::HWND window = Win32::CreateWindowExW(Win32::WS_EX_TOOLWINDOW, u"STATIC", u"", 0, 0, 0, 1, 1, nullptr, nullptr,
                                                nullptr, nullptr);
    if (!window) throw YException(YString("Could not create temporary background window."));
    return window;
}

void DestroyBackgroundWindow(Win32::HWND window)
{
    if (window) Win32::DestroyWindow(window);
}
