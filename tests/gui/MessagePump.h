// Pumps the window system's queue for a while, as a host's event loop would (the X11 tests wait
// for the server's answers this way).
#pragma once

#include "platform/win32/Win32User.h"

#include <chrono>

inline void PumpMessagesFor(int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end)
    {
        Win32::MSG msg;
        while (Win32::PeekMessageW(&msg, nullptr, 0, 0, Win32::PM_REMOVE))
        {
            Win32::TranslateMessage(&msg);
            Win32::DispatchMessageW(&msg);
        }
        Win32::WaitMessageTimeout(10);
    }
}
