#include "gui/controls/YTimer.h"

#include "gui/window/YBackgroundWindow.h"
#include "platform/win32/Win32User.h"

#include <atomic>

namespace
{
Win32::HWND g_SharedWindow = nullptr;
std::atomic<int32_t> g_TimerCount{0};
}  // namespace

YTimer::YTimer()
{
    if (g_TimerCount.load() <= 0)
    {
        g_SharedWindow = CreateBackgroundWindow();
        g_TimerCount.store(1);
    }
    else
    {
        g_TimerCount.fetch_add(1);
    }
}

YTimer::~YTimer()
{
    if (m_Running) Win32::KillTimer(g_SharedWindow, reinterpret_cast<uintptr_t>(this));
    if (g_TimerCount.fetch_sub(1) - 1 <= 0)
    {
        DestroyBackgroundWindow(g_SharedWindow);
        g_SharedWindow = nullptr;
    }
}

void YTimer::Start(uint32_t periodMs)
{
    if (m_Running) Win32::KillTimer(g_SharedWindow, reinterpret_cast<uintptr_t>(this));
    Win32::SetTimer(g_SharedWindow, reinterpret_cast<uintptr_t>(this), periodMs, &YTimer::TimerProc);
    m_Running = true;
}

void YTimer::OnTimer() { m_Tick.ExecuteImmediately(YEventArgs{}); }

Win32::HWND YTimer::GetSharedWindow() { return g_SharedWindow; }

void YTimer::TimerProc(Win32::HWND, uint32_t, uintptr_t id, uint32_t)
{
    reinterpret_cast<YTimer*>(id)->OnTimer();
}
