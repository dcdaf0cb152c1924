// Shared pieces of the window stand-in's tests: a fixture that puts the process on the headless
// back-end, and a window class whose procedure records what it receives.
#pragma once

#include "platform/headless/HeadlessScreen.h"
#include "platform/win32/Win32Gdi.h"
#include "platform/win32/Win32User.h"
#include "platform/win32/Win32WindowInternal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace WindowTest
{
struct Received
{
    Win32::HWND hwnd;
    Win32::UINT message;
    Win32::WPARAM wparam;
    Win32::LPARAM lparam;
};

// What the recording procedure saw, in order (any thread).
inline std::mutex& LogLock()
{
    static std::mutex lock;
    return lock;
}
inline std::vector<Received>& Log()
{
    static std::vector<Received> log;
    return log;
}
inline void ClearLog()
{
    std::lock_guard<std::mutex> g(LogLock());
    Log().clear();
}
inline std::vector<Received> LogOf(Win32::UINT message)
{
    std::lock_guard<std::mutex> g(LogLock());
    std::vector<Received> out;
    for (const Received& r : Log())
        if (r.message == message) out.push_back(r);
    return out;
}

// Records every message; paints by validating (BeginPaint / EndPaint) and remembers the paint
// rectangle in the log entry's wparam/lparam (left | top << 16, right | bottom << 16).
inline Win32::LRESULT CALLBACK_Record(Win32::HWND hwnd, Win32::UINT message, Win32::WPARAM wparam, Win32::LPARAM lparam)
{
    using namespace Win32;
    if (message == WM_PAINT)
    {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        wparam = WPARAM(ps.rcPaint.left | (ps.rcPaint.top << 16));
        lparam = LPARAM(ps.rcPaint.right | (ps.rcPaint.bottom << 16));
    }
    {
        std::lock_guard<std::mutex> g(LogLock());
        Log().push_back(Received{hwnd, message, wparam, lparam});
    }
    if (message == WM_PAINT) return 0;
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

inline const char16_t* RecordingClass(Win32::UINT style = Win32::CS_DBLCLKS)
{
    using namespace Win32;
    static const char16_t* names[2] = {u"SireloTestRecord", u"SireloTestRecordNoDbl"};
    const char16_t* name = names[style & CS_DBLCLKS ? 0 : 1];
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = &CALLBACK_Record;
    wc.lpszClassName = name;
    RegisterClassExW(&wc);  // already registered on later calls
    return name;
}

inline Win32::HWND MakeWindow(int x, int y, int width, int height, Win32::HWND parent = nullptr,
                              Win32::UINT classStyle = Win32::CS_DBLCLKS)
{
    using namespace Win32;
    const DWORD style = parent ? WS_CHILD : WS_POPUP;
    return CreateWindowExW(0, RecordingClass(classStyle), u"test", style, x, y, width, height, parent, nullptr, nullptr,
                           nullptr);
}

// Destroys every window of ours the test left.
inline void DestroyAllWindows()
{
    using namespace Win32;
    std::vector<HWND> tops;
    {
        std::lock_guard<std::recursive_mutex> g(Registry().lock);
        for (HWND h : Registry().windows)
            if (!h->parent || h->parent->foreign) tops.push_back(h);
    }
    for (HWND h : tops) DestroyWindow(h);
}

// Empties the calling thread's queue.
inline void DrainQueue()
{
    Win32::MSG msg;
    while (Win32::PeekMessageW(&msg, nullptr, 0, 0, Win32::PM_REMOVE)) Win32::DispatchMessageW(&msg);
}

class HeadlessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DestroyAllWindows();
        setenv("SIRELO_HEADLESS", "1", 1);
        ASSERT_TRUE(Win32::ResetBackend());
        ASSERT_FALSE(Win32::PlatformHasDisplay());
        Headless::ResetScreens();
        DrainQueue();
        ClearLog();
    }
    void TearDown() override
    {
        DestroyAllWindows();
        DrainQueue();
        Headless::UseRealClock();
        Headless::ResetScreens();
        unsetenv("SIRELO_HEADLESS");
        Win32::ResetBackend();
    }
};
}  // namespace WindowTest
