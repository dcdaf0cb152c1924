// Private to the window stand-in (win32/, x11/, headless/): the records behind the handles, the
// process-wide window registry, the per-thread message queues' entry points and the back-end
// interface. Framework code uses Win32User.h, Win32Gdi.h, Win32Clipboard.h and Win32Wgl.h.
#pragma once

#include "platform/win32/Win32User.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Win32
{
// Error codes of the window stand-in, beside the errno values of the other services. Their texts
// come from FormatMessageText.
constexpr uint32_t ERROR_ACCESS_DENIED_WINDOW = 13;  // EACCES
constexpr uint32_t ERROR_INVALID_PARAMETER_WINDOW = 22;  // EINVAL
constexpr uint32_t ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr uint32_t ERROR_INVALID_MENU_HANDLE = 1401;
constexpr uint32_t ERROR_TLW_WITH_WSCHILD = 1406;
constexpr uint32_t ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr uint32_t ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr uint32_t ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr uint32_t ERROR_INVALID_THREAD_ID = 1444;
constexpr uint32_t ERROR_CLIPBOARD_NOT_OPEN = 1418;
constexpr uint32_t ERROR_INVALID_PIXEL_FORMAT = 2000;
constexpr uint32_t ERROR_NO_DISPLAY = 0x20000001u;
constexpr uint32_t ERROR_GL_REFUSED = 0x20000002u;

struct WindowClass
{
    std::u16string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HCURSOR cursor = nullptr;
};

struct WindowRecord
{
    std::shared_ptr<const WindowClass> windowClass;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
    HINSTANCE instance = nullptr;
    std::u16string text;
    HWND parent = nullptr;  // ours, a foreign wrapper, or null (top-level)
    std::vector<HWND> children;
    RECT rect{0, 0, 0, 0};  // in the parent's client area; the screen for top-level windows
    RECT restoreRect{0, 0, 0, 0};
    DWORD thread = 0;
    uint64_t serial = 0;
    bool foreign = false;
    bool messageOnly = false;
    bool visible = false;
    bool iconic = false;
    bool maximized = false;
    bool enabled = true;
    bool sizeMoveSent = false;
    bool destroying = false;
    bool hasUpdate = false;
    RECT update{0, 0, 0, 0};
    bool trackLeave = false;
    int pixelFormat = 0;
    unsigned long xid = 0;  // the X window: our own, or the foreign one wrapped
};

// The process-wide window registry. Its lock is held only briefly, never around a window
// procedure or a wait.
struct WindowRegistry
{
    std::recursive_mutex lock;
    std::vector<HWND> windows;  // ours, in creation order
    std::unordered_map<HWND, bool> live;
    std::unordered_map<unsigned long, HWND> byXid;  // ours and foreign
    std::unordered_map<std::u16string, std::shared_ptr<const WindowClass>> classes;  // lower-case names
    HWND focus = nullptr;
    HWND capture = nullptr;
    HWND active = nullptr;
    HWND foreground = nullptr;
    HWND hover = nullptr;  // our window under the pointer, as input last told
    POINT cursor{0, 0};  // screen position of the pointer, as input last told
    uint32_t buttons = 0;  // MK_LBUTTON, MK_RBUTTON, MK_MBUTTON
    bool shift = false, control = false, alt = false;
    HCURSOR currentCursor = nullptr;
    uint64_t nextSerial = 1;
};
WindowRegistry& Registry();

// Under the registry lock: the record of a live window of ours (not foreign), or null with
// ERROR_INVALID_WINDOW_HANDLE set.
WindowRecord* OwnWindow(HWND hwnd);
// Under the registry lock: a live record, ours or foreign.
WindowRecord* AnyWindow(HWND hwnd);
// The screen position of the window's client origin (foreign windows ask the back-end).
POINT ClientOriginOnScreen(HWND hwnd);
// Our top-most visible window at the screen point, descending into children; null when none.
HWND HitTest(POINT screen);
// Whether the window and its chain of our own parents are shown.
bool VisibleChain(HWND hwnd);

// ---- clock ----
// Milliseconds of the message clock: the real monotonic clock, or a test's.
uint64_t ClockNow();
using ClockFunction = uint64_t (*)();
void SetClock(ClockFunction clock);

// ---- queues ----
// Input from a back-end for the queue of the window's thread: mouse messages carry the window's
// client position in lparam; key-down messages may carry the text TranslateMessage posts. Input
// to a capturing window, hover and leave tracking, double clicks of windows whose class lacks
// CS_DBLCLKS and the async key state are handled here.
void PostInput(const MSG& msg, const std::u16string& text = std::u16string());
// Focus changes that the server reports.
void NativeFocusChanged(HWND hwnd, bool gained);
// The pointer left our windows (to the host's or another client's).
void NativePointerLeft(HWND hwnd);
// Wakes the thread's queue (posts, invalidations, deferred work).
void WakeThread(DWORD thread);
// Drops the thread's timers and posted messages of a window being destroyed.
void ForgetWindowMessages(HWND hwnd, DWORD thread);
// The thread's earliest timer due time, or UINT64_MAX.
uint64_t NextTimerDue();
// The wake descriptor of the calling thread's queue (eventfd).
int CurrentQueueWakeFd();
// Drains the calling thread's wake descriptor.
void DrainWake();

LRESULT CallWindow(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// ---- clipboard ----
// Our clipboard text as UTF-8 for another X client; false when we hold none.
bool ClipboardTextForExport(std::string& utf8);
// Another client took the CLIPBOARD selection: our data goes.
void ClipboardOwnershipLost();

// ---- back-end ----
struct ScreenInfo
{
    RECT bounds;
    RECT work;
    UINT dpi;
};

struct CursorRecord
{
    uint16_t standardId = 0;  // a standard cursor, or 0 for a picture
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<uint32_t> colors;  // BGRA, top-down
    std::vector<uint8_t> opaque;  // 1 where the pointer is drawn
    unsigned long nativeCursor = 0;  // made by the X11 back-end on first use
};

struct DropRecord
{
    std::vector<std::u16string> names;
    POINT point{0, 0};
};

class WindowBackend
{
public:
    virtual ~WindowBackend() = default;
    virtual bool HasDisplay() const = 0;
    // The thread that may use the native connection (0: any).
    virtual DWORD PumpThread() const = 0;
    // Handles waiting native events and deferred calls; returns whether anything happened.
    // Only on the pump thread.
    virtual bool Pump() = 0;
    // The descriptor that becomes readable with native events, or -1.
    virtual int EventFd() = 0;
    // Events already read from the connection and not yet handled.
    virtual bool HasBufferedEvents() = 0;

    // Window life; called with the record complete and the registry lock not held.
    virtual void CreateNative(HWND hwnd) = 0;
    virtual void DestroyNative(HWND hwnd, unsigned long xid) = 0;
    virtual void Reparent(HWND hwnd) = 0;
    virtual void Show(HWND hwnd) = 0;
    virtual void Move(HWND hwnd) = 0;
    virtual void Retitle(HWND hwnd) = 0;
    virtual void Raise(HWND hwnd) = 0;
    virtual void Focus(HWND hwnd) = 0;
    virtual void Capture(HWND hwnd) = 0;  // null: release
    virtual void ShowCursor(HWND hwnd, HCURSOR cursor) = 0;
    virtual void Warp(POINT screen) = 0;
    virtual bool QueryPointer(POINT* screen) = 0;
    virtual POINT ForeignOrigin(HWND foreign) = 0;
    virtual void Screens(std::vector<ScreenInfo>& screens) = 0;

    // Pixels of a window's client area, BGRA rows of `stride` pixels; clipped by the caller.
    virtual void PutPixels(HWND hwnd, int x, int y, int width, int height, const uint32_t* pixels, int stride) = 0;
    virtual bool GetPixels(HWND hwnd, int x, int y, int width, int height, uint32_t* pixels, int stride) = 0;
    // Waits until the server has done what was sent so far (GdiFlush).
    virtual void Flush() = 0;

    // Clipboard: we own it now / the text of another owner (false: none, or we own it).
    virtual void ClaimClipboard() = 0;
    virtual bool ReadForeignClipboard(std::string& utf8) = 0;

    // GL: the library handle (null with the last error set), the drawable of a window, contexts.
    virtual void* OpenGlLibrary() = 0;
    virtual void* CreateGlContext(void* share) = 0;
    virtual void DestroyGlContext(void* context) = 0;
    virtual bool MakeGlCurrent(HWND hwnd, void* context) = 0;
    virtual bool SwapGlBuffers(HWND hwnd) = 0;
};

// The back-end of the process: X11 when a server answers and SIRELO_HEADLESS is unset, headless
// otherwise; chosen at first use.
WindowBackend& Backend();
// Chooses the back-end again (tests); only while no window of ours exists. Returns false when
// windows exist.
bool ResetBackend();
// Counts the back-ends chosen: changes whenever Backend() made a new one after ResetBackend.
uint64_t BackendGeneration();
std::unique_ptr<WindowBackend> MakeX11Backend();
std::unique_ptr<WindowBackend> MakeHeadlessBackend();
}  // namespace Win32
