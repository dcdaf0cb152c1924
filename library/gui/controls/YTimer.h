// A periodic timer for GUI objects. Every timer of the process ticks through one shared hidden
// message window; the timer object's address is its timer id, so no table of timers exists.
// Ticks arrive through the message loop of the thread that made the first timer (the shared
// window's thread): timers are made, started and destroyed on the GUI thread.
#pragma once

#include "core/YEvent.h"
#include "platform/win32/Win32Handles.h"

#include <cstdint>

class YTimer
{
public:
    // A stopped timer. The first live timer makes the shared window (throws "Could not create
    // temporary background window." and leaves none when it cannot); later ones count it.
    YTimer();
    // Stops the timer; the last timer destroys the shared window. Timers are members of their
    // owners or bases of them, never deleted through this class.
    ~YTimer();
    YTimer(const YTimer&) = delete;
    YTimer& operator=(const YTimer&) = delete;

    // Starts the timer, or restarts a running one with the new period (milliseconds).
    void Start(uint32_t periodMs);
    bool IsRunning() const { return m_Running; }
    // One tick: fires the tick event at once.
    virtual void OnTimer();

    // The shared window while any timer lives (null otherwise).
    static Win32::HWND GetSharedWindow();

    YEventT<YEventArgs> m_Tick;

private:
    static void TimerProc(Win32::HWND window, uint32_t message, uintptr_t id, uint32_t time);

    bool m_Running = false;
};
