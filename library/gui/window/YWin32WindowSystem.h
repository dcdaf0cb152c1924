// The window system for Win32: the one object through which the control layer creates, places,
// shows, paints and destroys native windows. Exactly one exists per process; the GUI-system
// object (YWindows) makes it on first use, owns it and initialises it with itself.
//
// So far the object itself: its identity, the owner and the GUI thread that Initialize fixes.
// Its window operations arrive with the native windows.
#pragma once

#include <cstdint>

class YControl;
class YWindows;

class YWin32WindowSystem
{
public:
    YWin32WindowSystem();
    virtual ~YWin32WindowSystem();
    YWin32WindowSystem(const YWin32WindowSystem&) = delete;
    YWin32WindowSystem& operator=(const YWin32WindowSystem&) = delete;

    // Records the owner and makes the calling thread the GUI thread. May throw; the GUI-system
    // object then deletes the window system.
    virtual void Initialize(YWindows* owner);
    // Whether the window control's native window is shown; false for a control without one.
    virtual bool IsWindowShown(YControl* window);
    // The framework window in the foreground, or null.
    virtual YControl* GetForegroundControl();

    YWindows* GetOwner() const { return m_Owner; }
    uint32_t GetGUIThread() const { return m_GUIThread; }

private:
    YWindows* m_Owner = nullptr;
    uint32_t m_GUIThread = 0;
};
