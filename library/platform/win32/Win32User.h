// Windows, messages, timers, input state, cursors, screens and display scale: the user32 calls
// that the window system makes, with Win32 semantics, over an X11 back-end where a display exists
// and a headless one where none does (SIRELO_HEADLESS set, or no server).
//
// Windows are records owned by the thread that created them. Each thread has its own message
// queue, made on first use; GetMessageW and PeekMessageW take messages in the Win32 order: sent
// messages from other threads are handled first (never returned), then posted messages in order,
// then input, then WM_PAINT for visible windows with an update region, then WM_TIMER for due
// timers, and WM_QUIT last. Posting is safe from any thread and wakes a waiting GetMessageW.
//
// The X11 connection is used only on the thread that pumps it (the one that made the first
// window); a call from another thread that would touch the server is run on that thread at its
// next pump. Hosts whose own loop runs the GUI thread call PlatformPumpMessages from their idle
// or timer callback, or watch PlatformEventFd.
#pragma once

#include "platform/win32/Win32Handles.h"
#include "platform/win32/Win32Sync.h"

#include <cstddef>
#include <string>

namespace Win32
{
// ---- messages ----
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_HELP = 0x0053;
constexpr UINT WM_STYLECHANGING = 0x007C;
constexpr UINT WM_STYLECHANGED = 0x007D;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_KEYLAST = 0x0109;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSELAST = 0x020E;
constexpr UINT WM_SIZING = 0x0214;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr UINT WM_POINTERUPDATE = 0x0245;
constexpr UINT WM_POINTERDOWN = 0x0246;
constexpr UINT WM_POINTERUP = 0x0247;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_DPICHANGED = 0x02E0;
constexpr UINT WM_USER = 0x0400;

// Key state bits of mouse messages' wparam.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr int WHEEL_DELTA = 120;

// Virtual keys (letters and digits are their upper-case ASCII codes).
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SEPARATOR = 0x6C;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F24 = 0x87;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
constexpr int VK_OEM_1 = 0xBA;
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_OEM_2 = 0xBF;
constexpr int VK_OEM_3 = 0xC0;
constexpr int VK_OEM_4 = 0xDB;
constexpr int VK_OEM_5 = 0xDC;
constexpr int VK_OEM_6 = 0xDD;
constexpr int VK_OEM_7 = 0xDE;
constexpr int VK_OEM_102 = 0xE2;
constexpr int VK_PROCESSKEY = 0xE5;

// ---- window classes and styles ----
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_PARENTDC = 0x0080;

constexpr DWORD WS_OVERLAPPED = 0x00000000u;
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_CHILD = 0x40000000u;
constexpr DWORD WS_MINIMIZE = 0x20000000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;
constexpr DWORD WS_DISABLED = 0x08000000u;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000u;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000u;
constexpr DWORD WS_MAXIMIZE = 0x01000000u;
constexpr DWORD WS_CAPTION = 0x00C00000u;
constexpr DWORD WS_SYSMENU = 0x00080000u;
constexpr DWORD WS_THICKFRAME = 0x00040000u;
constexpr DWORD WS_GROUP = 0x00020000u;
constexpr DWORD WS_TABSTOP = 0x00010000u;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000u;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000u;

constexpr DWORD WS_EX_TOPMOST = 0x00000008u;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010u;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080u;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000u;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000u;

constexpr int CW_USEDEFAULT = int(0x80000000u);

using WNDPROC = LRESULT (*)(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
using TIMERPROC = void (*)(HWND hwnd, UINT message, UINT_PTR id, DWORD time);

struct WNDCLASSEXW
{
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char16_t* lpszMenuName;
    const char16_t* lpszClassName;
    HICON hIconSm;
};

// lparam of WM_CREATE and WM_NCCREATE.
struct CREATESTRUCTW
{
    void* lpCreateParams;
    HINSTANCE hInstance;
    void* hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    const char16_t* lpszName;
    const char16_t* lpszClass;
    DWORD dwExStyle;
};

struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// Registers a window class; the name is compared without regard to case. Returns 0 with
// ERROR_CLASS_ALREADY_EXISTS for a name taken, or ERROR_INVALID_PARAMETER without procedure or name.
// The class "STATIC" exists from the start (the default window procedure).
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
BOOL UnregisterClassW(const char16_t* className, HINSTANCE instance);

// Creates a window of a registered class: parent null (a top-level window, position in screen
// pixels), one of our windows, a foreign window (HwndFromX11Window), or HWND_MESSAGE (a
// message-only window that is never shown). Sends WM_NCCREATE and WM_CREATE with a CREATESTRUCTW;
// a -1 from WM_CREATE (or 0 from WM_NCCREATE) destroys the window and returns null. CW_USEDEFAULT
// sizes give 0. The window is unmapped until shown (WS_VISIBLE shows it at once).
HWND CreateWindowExW(DWORD exStyle, const char16_t* className, const char16_t* windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, void* menu, HINSTANCE instance, void* param);
// Destroys the window and its children (WM_DESTROY parent first, then WM_NCDESTROY), kills its
// timers and drops messages posted to it. Only the owning thread may destroy (ERROR_ACCESS_DENIED).
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// The thread that created the window (0 for a foreign or invalid window).
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);

// Wraps a foreign X window (a host's editor window) as an HWND that our windows can be parented
// to. The record lives until ForgetX11Window or process end; wrapping the same id again gives
// the same handle. Works without a display too (the window then has no native side).
HWND HwndFromX11Window(unsigned long xid);
void ForgetX11Window(unsigned long xid);
// The X window behind one of our windows or a wrapped foreign window; 0 when there is none.
unsigned long X11WindowFromHwnd(HWND hwnd);

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;
// Returns the previous value (0 with an error for an invalid window or index).
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);

BOOL SetWindowTextW(HWND hwnd, const char16_t* text);
// Copies at most size - 1 units and a terminator; returns the units copied.
int GetWindowTextW(HWND hwnd, char16_t* buffer, int size);
int GetWindowTextLengthW(HWND hwnd);

// ---- hierarchy ----
inline const HWND HWND_MESSAGE = reinterpret_cast<HWND>(intptr_t(-3));
// Makes the window a child of the new parent (ours or foreign; null: the desktop). The window
// keeps its position numbers, now read in the new parent. Returns the previous parent, or null
// with an error when either handle is invalid.
HWND SetParent(HWND hwnd, HWND newParent);
HWND GetParent(HWND hwnd);
constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
HWND GetAncestor(HWND hwnd, UINT flags);
BOOL IsChild(HWND parent, HWND hwnd);
using WNDENUMPROC = BOOL (*)(HWND hwnd, LPARAM lparam);
// Our top-level windows in creation order.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lparam);

// ---- geometry ----
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr UINT SIZE_RESTORED = 0;
constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;
// Returns whether the window was visible before. Sends WM_SHOWWINDOW; showing marks the whole
// window for painting; SW_MAXIMIZE covers the work area of the window's screen (WM_SIZE with
// SIZE_MAXIMIZED); the minimize forms iconify.
BOOL ShowWindow(HWND hwnd, int command);
// Visible when it and every one of our ancestors is shown.
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);

constexpr HWND HWND_TOP = nullptr;
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(intptr_t(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(intptr_t(-2));
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
// Positions are in the parent's client area (the screen for a top-level window). The record
// changes at once and WM_MOVE / WM_SIZE are sent before the call returns, as on Win32.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// Screen rectangle of the window (no frames here: equal to its client area on the screen).
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
// Converts points between two windows' client areas (null: the screen); returns 0.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
// Our top-most visible window under the screen point, or null.
HWND WindowFromPoint(POINT point);

// ---- activation, focus, capture ----
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
BOOL BringWindowToTop(HWND hwnd);
// Mouse messages go to the capturing window until ReleaseCapture, which sends it
// WM_CAPTURECHANGED (lparam null); a new capture sends the old window WM_CAPTURECHANGED with
// the new one in lparam.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);

// ---- queue ----
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;
// Thread messages only, as a filter.
inline const HWND HWND_THREAD_ONLY = reinterpret_cast<HWND>(intptr_t(-1));

// Returns 0 for WM_QUIT, -1 for an invalid window filter, 1 otherwise; waits until a message
// arrives. Filters: hwnd null (any of the thread's windows and thread messages), a window (it
// and its children), or -1 (thread messages); a range min..max (both 0: all). WM_QUIT is
// returned whatever the filters.
BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits until the thread's queue may hold something new, or the time runs out (INFINITE: no
// limit). Returns false on time-out.
BOOL WaitMessageTimeout(DWORD milliseconds);
BOOL WaitMessage();
// Posts WM_CHAR (WM_SYSCHAR with Alt) for the text of a key-down message just taken from the
// queue: UTF-16 units, surrogate pairs as two messages; backspace 8, tab 9, return 13,
// escape 27 and Ctrl + letter 1 to 26 as on Win32. Returns whether it posted anything.
BOOL TranslateMessage(const MSG* msg);
// Calls the window's procedure; a WM_TIMER whose lparam holds a TIMERPROC calls that instead.
LRESULT DispatchMessageW(const MSG* msg);
// Synchronous: on the window's own thread the procedure runs at once; from another thread the
// call waits until the owning thread takes it from its queue (meanwhile handling messages sent
// to the waiting thread). 0 for an invalid window.
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// Fails for a thread that has no queue yet.
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wparam, LPARAM lparam);
void PostQuitMessage(int exitCode);
// Time (millisecond clock) and cursor position of the last message taken.
LONG GetMessageTime();
DWORD GetMessagePos();

// ---- timers ----
constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;
// With a window: the timer (window, id) is made or restarted with the new period; returns the
// id, or 1 for id 0. Without: a new id is chosen; passing an id of the thread's own window-less
// timer restarts that one. Periods are clamped to the minimum and maximum. Timer messages are
// coalesced: a timer is due once however many periods passed, and is next due a period after it
// was taken.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// ---- painting ----
// Adds the rectangle (null: the whole client area) to the window's update region; safe from any
// thread: it wakes the owner's queue. Invalidating a foreign window does nothing.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
// The bounding box of the update region; false (and an empty rectangle) when there is none.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
// Sends WM_PAINT now when the window has an update region and is visible.
BOOL UpdateWindow(HWND hwnd);
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
BOOL RedrawWindow(HWND hwnd, const RECT* rect, void* region, UINT flags);

// ---- input state ----
// The top bit (0x8000) is set while the key is down. Mouse buttons and the modifiers (VK_SHIFT,
// VK_CONTROL, VK_MENU and their left/right forms) are known; other keys answer 0.
SHORT GetAsyncKeyState(int virtualKey);
SHORT GetKeyState(int virtualKey);

struct TRACKMOUSEEVENT
{
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_CANCEL = 0x80000000;
// Arms one WM_MOUSELEAVE for the window: posted once when the pointer leaves it, then disarmed.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);
UINT GetDoubleClickTime();

// ---- cursor ----
inline const char16_t* MakeIntResource(uint16_t id) { return reinterpret_cast<const char16_t*>(uintptr_t(id)); }
constexpr uint16_t IDC_ARROW = 32512;
constexpr uint16_t IDC_IBEAM = 32513;
constexpr uint16_t IDC_WAIT = 32514;
constexpr uint16_t IDC_CROSS = 32515;
constexpr uint16_t IDC_UPARROW = 32516;
constexpr uint16_t IDC_SIZENWSE = 32642;
constexpr uint16_t IDC_SIZENESW = 32643;
constexpr uint16_t IDC_SIZEWE = 32644;
constexpr uint16_t IDC_SIZENS = 32645;
constexpr uint16_t IDC_SIZEALL = 32646;
constexpr uint16_t IDC_NO = 32648;
constexpr uint16_t IDC_HAND = 32649;
constexpr uint16_t IDC_APPSTARTING = 32650;
constexpr uint16_t IDC_HELP = 32651;
constexpr uint16_t IDC_PIN = 32671;
// Standard cursors only (instance null, a MakeIntResource id); the handle is shared, never
// destroyed. Null for an unknown id.
HCURSOR LoadCursorW(HINSTANCE instance, const char16_t* name);
// Sets the pointer shape over our windows (null hides the pointer); returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);

struct ICONINFO
{
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};
// A cursor from a mask and a colour bitmap of equal size (GDI: Win32Gdi.h); the bitmaps are
// copied. Mask white (non-zero) is transparent. Null when the bitmaps are missing or differ.
HICON CreateIconIndirect(const ICONINFO* info);
BOOL DestroyCursor(HCURSOR cursor);
BOOL DestroyIcon(HICON icon);

// Icons of resources: there are none here, so a window class goes without one (null).
HICON LoadIconW(HINSTANCE instance, const char16_t* name);

// ---- the thread's GUI state ----
constexpr DWORD GUI_INMOVESIZE = 0x00000002;
struct GUITHREADINFO
{
    DWORD cbSize;
    DWORD flags;
    HWND hwndActive;
    HWND hwndFocus;
    HWND hwndCapture;
    HWND hwndMenuOwner;
    HWND hwndMoveSize;
    HWND hwndCaret;
    RECT rcCaret;
};
// Active, focus and capture windows; there is no system move or size loop here, so
// GUI_INMOVESIZE is never set. Thread 0: the foreground thread.
BOOL GetGUIThreadInfo(DWORD thread, GUITHREADINFO* info);

// ---- dropped files ----
// Whether the window takes dropped files (WS_EX_ACCEPTFILES). A drop arrives as WM_DROPFILES
// whose wparam is an HDROP.
void DragAcceptFiles(HWND hwnd, BOOL accept);
// index 0xFFFFFFFF: the number of files. Otherwise copies at most size - 1 units of that file's
// name and a terminator and returns the units copied (without the buffer: the name's length);
// 0 for an index past the end.
UINT DragQueryFileW(HDROP drop, UINT index, char16_t* buffer, UINT size);
// The drop point in the client area of the window it was dropped on.
BOOL DragQueryPoint(HDROP drop, POINT* point);
void DragFinish(HDROP drop);
// Makes a drop record of the names (absolute paths) at the client point; the receiver frees it
// with DragFinish. Used by the back-end's drag-and-drop receiver and by tests.
HDROP CreateDrop(const std::u16string* names, size_t count, POINT point);

// ---- screens, work areas, display scale ----
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CMONITORS = 80;
constexpr int SM_DIGITIZER = 94;
int GetSystemMetrics(int index);

constexpr UINT SPI_GETWORKAREA = 0x0030;
// SPI_GETWORKAREA: the primary screen's work area into the RECT at `param`.
BOOL SystemParametersInfoW(UINT action, UINT uiParam, void* param, UINT winIni);

constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;
struct MONITORINFO
{
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);

// The DPI functions, offered by name (GetSystemProcAddress) as the system libraries offer them.
constexpr int MDT_EFFECTIVE_DPI = 0;
constexpr int PROCESS_DPI_UNAWARE = 0;
constexpr int PROCESS_SYSTEM_DPI_AWARE = 1;
constexpr int PROCESS_PER_MONITOR_DPI_AWARE = 2;
constexpr HRESULT E_INVALIDARG = int32_t(0x80070057u);
UINT GetDpiForWindow(HWND hwnd);
HRESULT GetDpiForMonitor(HMONITOR monitor, int type, UINT* dpiX, UINT* dpiY);
HRESULT GetProcessDpiAwareness(void* process, int* awareness);
// The address of a function of a system library when it is loaded here ("user32.dll":
// GetDpiForWindow; "SHCore.dll": GetDpiForMonitor, GetProcessDpiAwareness); null otherwise.
void* GetSystemProcAddress(const char16_t* library, const char* name);

// ---- pumping for hosts that run the loop ----
// Handles what is waiting for the calling thread: native events, sent and posted messages,
// paints and due timers (translated and dispatched), until nothing is left or budgetMs has
// passed (0: one pass). Returns the number of messages dispatched. Never waits for new ones.
int PlatformPumpMessages(DWORD budgetMs);
// A file descriptor that becomes readable when the pumping thread has something to handle:
// native events, posted messages or the next due timer. A host's run loop watches it and calls
// PlatformPumpMessages. Owned by this layer. Call it on the thread that pumps.
int PlatformEventFd();
// True when windows go to an X server, false on the headless back-end.
bool PlatformHasDisplay();
}  // namespace Win32
