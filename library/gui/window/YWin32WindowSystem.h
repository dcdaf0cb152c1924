// The window system for Win32: the one object through which the control layer creates, places,
// shows, paints and destroys native windows. Exactly one exists per process; the GUI-system
// object (YWindows) makes it on first use, owns it and initialises it with itself.
//
// So far the object itself: its identity, the owner and the GUI thread that Initialize fixes.
// Its window operations arrive with the native windows.
#pragma once

#include "graphics/YGraphicsTypes.h"

#include <cstdint>

class YBitmap;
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

    // ---- placement of native windows (the size and layout passes call these) ----
    // The work area (inclusive) of the monitor holding the window; the primary one for null.
    // Until native windows exist: a 1920 x 1080 screen.
    virtual YRect GetMonitorWorkArea(YControl* window);
    // The window's scale factor (dots per inch / 96, at least 1). Until native windows exist: 1.
    virtual double GetScaleFactor(YControl* window);
    // Moves the native window to a screen position.
    virtual void MoveWindow(YControl* window, YPoint position);
    // Sets the native window's rectangle (inclusive, screen coordinates).
    virtual void SetWindowRect(YControl* window, const YRect& rect);

    // ---- windows the control base shows, closes and captures ----
    // Until native windows exist these do nothing (RenderWindow leaves the bitmap alone).
    virtual void SetWindowTitle(YControl* window);
    virtual void HideWindow(YControl* window);
    virtual void ActivateWindow(YControl* window);
    virtual void DestroyWindow(YControl* window);
    // Ends the modal loop running for the window with a result.
    virtual void EndModalLoop(YControl* window, int32_t result);
    // Ends the GUI thread's message loop.
    virtual void QuitMessageLoop();
    // Renders the window and copies it into bitmap.
    virtual void RenderWindow(YControl* window, YBitmap& bitmap);
    // The busy pointer, shown from Begin to End (calls nest).
    virtual void BeginBusyPointer();
    virtual void EndBusyPointer();

    YWindows* GetOwner() const { return m_Owner; }
    uint32_t GetGUIThread() const { return m_GUIThread; }

private:
    YWindows* m_Owner = nullptr;
    uint32_t m_GUIThread = 0;
};
