// The guards on the window system's message-loop counter. An entry guard raises the counter for
// the duration of a window operation's native calls and records the calling thread; the window
// procedure's check guard refuses (YException "MessageLoopCounter not available.") a message
// that arrives on another thread while such an operation runs, so that it goes to the default
// procedure instead of into the control tree another thread is changing.
#pragma once

class YWin32WindowSystem;

class YWindowsCallGuard
{
public:
    // Any thread. A null window system makes a guard that does nothing.
    explicit YWindowsCallGuard(YWin32WindowSystem* system);
    ~YWindowsCallGuard();
    YWindowsCallGuard(const YWindowsCallGuard&) = delete;
    YWindowsCallGuard& operator=(const YWindowsCallGuard&) = delete;

    // Throws when another thread holds an entry guard; changes nothing.
    static void Check(YWin32WindowSystem* system);

private:
    YWin32WindowSystem* m_System;
};
