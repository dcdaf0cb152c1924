// The window system for Win32: the one object through which the control layer creates, places,
// shows, paints and destroys native windows. Exactly one exists per process; the GUI-system
// object (YWindows) makes it on first use, owns it and initialises it with itself.
//
// Every realised window is a native window of the one class this object registers; its record
// (YNativeWindow) hangs in the window control's slot table. The window procedure (YWindowProc)
// turns the class's messages into the controls' events and paints through the window's drawer.
//
// Threads: the thread that runs Initialize is the GUI thread; windows are made, painted and get
// their messages there. ShowWindowNormal, HideWindow and InvalidateWindowRect may be called from
// any thread (the first two post to the GUI thread when called elsewhere). Operations that call
// the system hold an entry guard (YWindowsCallGuard), under which the window procedure refuses
// messages arriving on other threads.
#pragma once

#include "core/YString.h"
#include "graphics/YGraphicsTypes.h"
#include "platform/win32/Win32Handles.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class YBitmap;
class YControl;
class YCriticalSection;
class YDrawer;
class YWindows;
class YSystemCursor;
struct YCursorImage;

class YWin32WindowSystem
{
public:
    // Capability bits: the system reports the pointer leaving a window; windows move and
    // resize directly while dragged.
    static constexpr int32_t kCapabilities = 3;
    // Private messages of the window procedure.
    static constexpr uint32_t kMessageShow = 0x0402;  // WM_USER + 2
    static constexpr uint32_t kMessageHide = 0x0403;  // WM_USER + 3
    // Button events this long after a window was hidden are swallowed.
    static constexpr uint64_t kSuppressAfterHideMs = 100;

    YWin32WindowSystem();
    virtual ~YWin32WindowSystem();
    YWin32WindowSystem(const YWin32WindowSystem&) = delete;
    YWin32WindowSystem& operator=(const YWin32WindowSystem&) = delete;

    // Records the owner, makes the calling thread the GUI thread, registers the window class
    // and, with "HDPI" on, reads the process's DPI awareness and the primary screen's scale.
    // May throw; the GUI-system object then deletes the window system.
    virtual void Initialize(YWindows* owner);
    int32_t GetCapabilities() const { return kCapabilities; }
    static YString GetDescription() { return YString("Win32 native window-system"); }
    // Stores the two input switches (nothing else).
    void SetInputEnabled(bool mouse, bool keyboard);
    bool IsMouseInputOn() const { return m_MouseInput; }
    bool IsKeyboardInputOn() const { return m_KeyboardInput; }

    // ---- native windows ----
    // Makes the window's record and its hidden native window: a topmost pop-up that accepts
    // dropped files (a tool window unless applicationWindow), at position, or at 0, 0 for a
    // child window (one to be embedded at once), which also gets the 200 ms scale timer when
    // the process is DPI aware. A failure shows a warning and leaves the record without a
    // handle. GUI thread.
    virtual void CreateNativeWindow(YControl* window, const YString& caption, bool applicationWindow, YPoint position,
                                    YPoint size, bool childWindow);
    // Destroys the native window and the record; nothing when the control has none.
    virtual void DestroyWindow(YControl* window);
    // Embeds the window in a foreign window (child style), or with null makes it a pop-up again.
    virtual void SetNativeParent(YControl* window, Win32::HWND parent);
    Win32::HWND GetNativeHandle(const YControl* window) const;

    // ---- state ----
    // Whether the window control's native window is shown; false for a control without one.
    virtual bool IsWindowShown(YControl* window);
    // The framework window in the foreground, or null.
    virtual YControl* GetForegroundControl();
    // Shows the window; from another thread than the GUI thread it posts the show message.
    virtual void ShowWindowNormal(YControl* window);
    // Hides the window and opens the input suppression interval. From another thread than the
    // GUI thread it posts the hide message instead of touching the system.
    virtual void HideWindow(YControl* window);
    virtual void ActivateWindow(YControl* window);
    // Covers the work area of the window's screen, remembering the bounds; RestoreWindow gives
    // them back (or restores a minimized window).
    virtual void MaximizeWindow(YControl* window);
    virtual void RestoreWindow(YControl* window);
    virtual void MinimizeWindow(YControl* window);
    bool IsWindowMaximized(YControl* window);
    bool IsWindowMinimized(YControl* window);

    // ---- placement of native windows (the size and layout passes call these) ----
    // The work area (inclusive) of the screen nearest the window; the primary one without a
    // native window.
    virtual YRect GetMonitorWorkArea(YControl* window);
    // The work area of the screen nearest the point, or the primary one for null.
    YRect GetWorkAreaAt(const YPoint* point);
    // The window's scale factor (dots per inch / 96).
    virtual double GetScaleFactor(YControl* window);
    // Re-reads the window's display scale and tells the control when it changed.
    void UpdateWindowScale(YControl* window);
    double GetSystemScale() const { return m_SystemScale; }
    int32_t GetDpiAwareness() const { return m_DpiAwareness; }
    // Moves the native window to a screen position.
    virtual void MoveWindow(YControl* window, YPoint position);
    // Sets the native window's rectangle (inclusive, screen coordinates); a child window only
    // changes its size.
    virtual void SetWindowRect(YControl* window, const YRect& rect);
    // The native window's rectangle (inclusive); empty without one.
    YRect GetWindowBounds(YControl* window);
    virtual void SetWindowTitle(YControl* window);

    // ---- painting ----
    // Marks a rectangle (client pixels, exclusive right and bottom as the system takes them) of
    // the control's window for painting, or the whole window for null. Any thread.
    void InvalidateWindowRect(YControl* control, const YRect* rect);
    // Runs a pending paint of the control's window now.
    void UpdateWindowNow(YControl* control);
    // The drawer the window paints with, its clip set to the whole surface; null without a record.
    YDrawer* GetWindowDrawer(YControl* window);
    // Paints the window now and copies its picture (alpha 255) into bitmap.
    virtual void RenderWindow(YControl* window, YBitmap& bitmap);
    // Held from BeginPaint to EndPaint.
    YCriticalSection& GetPaintLock() { return *m_PaintLock; }

    // ---- loops and pointer ----
    // Captures the mouse for the window, or releases the capture.
    void SetMouseCapture(YControl* window, bool capture);
    // Dispatches what waits in the GUI thread's queue during long work: at most 1024 messages,
    // and no more than 11 paint or timer messages in a row; nothing while the pending-message
    // gate is closed (a restyle runs). Returns the number dispatched.
    int32_t ProcessPendingMessages();
    // Runs messages until the window's modal result is set, its end message arrives or the loop
    // is told to quit (the quit request is posted again for the loop outside). The message taken
    // on the turn that stops is not dispatched.
    void RunModalLoop(YControl* window);
    // Sets the window's modal result (the first one wins) and wakes its loop. Any thread.
    virtual void EndModalLoop(YControl* window, int32_t result);
    // The plain loop, until the quit request.
    void RunMessageLoop();
    // Ends the GUI thread's message loop. Any thread that owns the loop's queue.
    virtual void QuitMessageLoop();
    // Four nested inverted frames on the screen: drawing the same frame again erases it.
    void DrawMoveFrame(YControl* window, int32_t x, int32_t y, int32_t width, int32_t height);
    // Sets the pointer shape over the window: a standard cursor for shapes 0 to 15 (13 hides
    // the pointer) while system cursors are on, else the image's picture, made into a system
    // cursor on its first use and kept by the image.
    virtual void SetCursorShape(YControl* window, YCursorImage* image, int32_t shape);
    // Throws "Could not create system cursor." when the system refuses.
    static std::unique_ptr<YSystemCursor> CreateSystemCursor(const YCursorImage& image);
    YPoint GetCursorScreenPos();
    // The pointer in the window's client area; (0, 0) without a native window.
    YPoint GetCursorWindowPos(YControl* window);
    // Moves the pointer to a client point of the window and drops the pointer moves waiting in
    // the queue; false while pointer moves are forbidden.
    bool SetCursorWindowPos(YControl* window, YPoint point);
    // With start, asks for one pointer-left message when the pointer leaves the window.
    void TrackMouseLeave(YControl* window, bool start);
    void SetPointerMovesAllowed(bool allowed) { m_PointerMovesAllowed = allowed; }
    bool GetSystemCursors() const { return m_SystemCursors; }
    void SetSystemCursors(bool on) { m_SystemCursors = on; }
    // The pending-message gate: closed while a restyle runs (calls nest).
    void LowerPendingGate() { --m_PendingGate; }
    void RaisePendingGate() { ++m_PendingGate; }
    // The busy pointer, shown from Begin to End (calls nest).
    virtual void BeginBusyPointer();
    virtual void EndBusyPointer();
    // The button and modifier byte from the keys' asynchronous state.
    uint8_t GetMouseButtons() const;
    uint64_t GetModalLoopStart() const { return m_ModalLoopStart; }
    void SetModalLoopStart(uint64_t ms) { m_ModalLoopStart = ms; }

    YWindows* GetOwner() const { return m_Owner; }
    uint32_t GetGUIThread() const { return m_GUIThread; }
    const std::u16string& GetClassName() const { return m_ClassName; }

    // The millisecond clock of the input rules; tests replace it (null: the system's).
    static uint64_t Now();
    static void SetClockForTests(uint64_t (*clock)());

private:
    friend class YWindowsCallGuard;
    // Sets up the OpenGL drawer of a new window; false (with the warning shown once and the
    // process switched to software drawing) when that fails.
    bool SetUpOpenGL(YControl* window);

    YWindows* m_Owner = nullptr;
    double m_SystemScale = 1.0;
    uint32_t m_GUIThread = 0;
    bool m_MouseInput = true;
    bool m_KeyboardInput = true;
    int32_t m_LoopCounter = 0;
    uint32_t m_LoopOwner = 0;
    std::mutex m_CounterLock;
    uint64_t m_ModalLoopStart = 0;
    int32_t m_PendingGate = 1;
    bool m_SystemCursors = false;
    bool m_PointerMovesAllowed = true;
    int32_t m_BusyDepth = 0;
    std::u16string m_ClassName;
    int32_t m_DpiAwareness = 0;
    std::unique_ptr<YCriticalSection> m_PaintLock;
};

// The process-wide re-entrant lock that the window procedure holds for every message and the
// GUI timer tick for its work.
YCriticalSection& GetGUIMessageLock();
// The window procedure of the window system's class.
Win32::LRESULT YWindowProc(Win32::HWND hwnd, Win32::UINT message, Win32::WPARAM wparam, Win32::LPARAM lparam);
