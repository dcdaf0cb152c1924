// The back-end without a display: windows, messages, timers, paints, DCs and the clipboard all
// work on records; what a window shows is a frame of pixels per top-level window; GL cannot be
// opened.
#include "platform/headless/HeadlessScreen.h"

#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32WindowInternal.h"
#include "platform/x11/X11EventTranslator.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace Win32
{
namespace
{
struct Frame
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    void Fit(int w, int h)
    {
        if (w == width && h == height) return;
        std::vector<uint32_t> fresh(size_t(std::max(w, 0)) * size_t(std::max(h, 0)), 0);
        for (int y = 0; y < std::min(h, height); ++y)
            std::copy_n(pixels.data() + size_t(y) * width, std::min(w, width), fresh.data() + size_t(y) * w);
        pixels.swap(fresh);
        width = std::max(w, 0);
        height = std::max(h, 0);
    }
};

struct HeadlessState
{
    std::mutex lock;
    std::unordered_map<HWND, Frame> frames;
    std::vector<ScreenInfo> screens;
    // The key that the next translation reads (the translator asks through its lookup).
    unsigned long pendingKeysym = 0;
    std::string pendingText;
    std::mutex inputLock;
    std::unique_ptr<X11EventTranslator> translator;
};

HeadlessState& HeadlessShared()
{
    static HeadlessState* state = [] {
        auto* s = new HeadlessState();
        s->translator = std::make_unique<X11EventTranslator>([s](const XEvent&, unsigned long* keysym, std::string* text) {
            *keysym = s->pendingKeysym;
            *text = s->pendingText;
        });
        return s;
    }();
    return *state;
}

std::vector<ScreenInfo> DefaultScreens() { return {ScreenInfo{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 96}}; }

// The window whose frame shows `hwnd`, and the offset of hwnd's client area in it.
HWND FrameRoot(HWND hwnd, POINT* offset)
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    POINT o{0, 0};
    WindowRecord* w = OwnWindow(hwnd);
    while (w && w->parent && !AnyWindow(w->parent)->foreign)
    {
        o.x += w->rect.left;
        o.y += w->rect.top;
        w = w->parent;
    }
    if (offset) *offset = o;
    return w;
}

SIZE ClientSize(HWND hwnd)
{
    RECT r{0, 0, 0, 0};
    GetClientRect(hwnd, &r);
    return SIZE{r.right, r.bottom};
}

void Deliver(const XEvent& event, HWND hwnd)
{
    std::vector<X11Message> messages;
    {
        std::lock_guard<std::mutex> g(HeadlessShared().inputLock);
        HeadlessShared().translator->Translate(event, hwnd, messages);
    }
    for (const X11Message& m : messages)
    {
        switch (m.kind)
        {
        case X11Message::InputMessage: PostInput(m.msg, m.text); break;
        case X11Message::PointerLeft: NativePointerLeft(hwnd); break;
        case X11Message::FocusGained: NativeFocusChanged(hwnd, true); break;
        case X11Message::FocusLost: NativeFocusChanged(hwnd, false); break;
        case X11Message::Exposed: InvalidateRect(hwnd, &m.rect, FALSE); break;
        }
    }
}

class HeadlessBackend : public WindowBackend
{
public:
    bool HasDisplay() const override { return false; }
    DWORD PumpThread() const override { return 0; }
    bool Pump() override { return false; }
    int EventFd() override { return -1; }
    bool HasBufferedEvents() override { return false; }

    void CreateNative(HWND) override {}
    void DestroyNative(HWND hwnd, unsigned long) override
    {
        std::lock_guard<std::mutex> g(HeadlessShared().lock);
        HeadlessShared().frames.erase(hwnd);
    }
    void Reparent(HWND hwnd) override
    {
        // A window that now lies inside another of ours draws into that one's frame.
        if (FrameRoot(hwnd, nullptr) != hwnd)
        {
            std::lock_guard<std::mutex> g(HeadlessShared().lock);
            HeadlessShared().frames.erase(hwnd);
        }
    }
    void Show(HWND) override {}
    void Move(HWND) override {}
    void Retitle(HWND) override {}
    void Raise(HWND) override {}
    void Focus(HWND) override {}
    void Capture(HWND) override {}
    void ShowCursor(HWND, HCURSOR) override {}
    void Warp(POINT) override {}
    bool QueryPointer(POINT*) override { return false; }
    POINT ForeignOrigin(HWND) override { return POINT{0, 0}; }
    void Screens(std::vector<ScreenInfo>& screens) override
    {
        std::lock_guard<std::mutex> g(HeadlessShared().lock);
        screens = HeadlessShared().screens.empty() ? DefaultScreens() : HeadlessShared().screens;
    }

    void PutPixels(HWND hwnd, int x, int y, int width, int height, const uint32_t* pixels, int stride) override
    {
        POINT offset;
        HWND root = FrameRoot(hwnd, &offset);
        if (!root) return;
        const SIZE size = ClientSize(root);
        std::lock_guard<std::mutex> g(HeadlessShared().lock);
        Frame& f = HeadlessShared().frames[root];
        f.Fit(size.cx, size.cy);
        for (int row = 0; row < height; ++row)
        {
            const int fy = offset.y + y + row;
            if (fy < 0 || fy >= f.height) continue;
            for (int col = 0; col < width; ++col)
            {
                const int fx = offset.x + x + col;
                if (fx >= 0 && fx < f.width) f.pixels[size_t(fy) * f.width + fx] = pixels[size_t(row) * stride + col];
            }
        }
    }

    bool GetPixels(HWND hwnd, int x, int y, int width, int height, uint32_t* pixels, int stride) override
    {
        POINT offset;
        HWND root = FrameRoot(hwnd, &offset);
        if (!root) return false;
        const SIZE size = ClientSize(root);
        std::lock_guard<std::mutex> g(HeadlessShared().lock);
        Frame& f = HeadlessShared().frames[root];
        f.Fit(size.cx, size.cy);
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col)
            {
                const int fx = offset.x + x + col, fy = offset.y + y + row;
                pixels[size_t(row) * stride + col] =
                    (fx >= 0 && fy >= 0 && fx < f.width && fy < f.height) ? f.pixels[size_t(fy) * f.width + fx] : 0;
            }
        return true;
    }

    void Flush() override {}
    void ClaimClipboard() override {}
    bool ReadForeignClipboard(std::string&) override { return false; }

    void* OpenGlLibrary() override
    {
        SetLastError(ERROR_NO_DISPLAY);
        return nullptr;
    }
    void* CreateGlContext(void*) override
    {
        SetLastError(ERROR_NO_DISPLAY);
        return nullptr;
    }
    void DestroyGlContext(void*) override {}
    bool MakeGlCurrent(HWND, void*) override
    {
        SetLastError(ERROR_NO_DISPLAY);
        return false;
    }
    bool SwapGlBuffers(HWND) override
    {
        SetLastError(ERROR_NO_DISPLAY);
        return false;
    }
};

std::atomic<uint64_t> g_FakeNow{0};
uint64_t FakeNow() { return g_FakeNow.load(); }

XEvent ButtonEvent(HWND hwnd, unsigned int button, bool press, int x, int y, unsigned int state)
{
    XEvent e{};
    e.xbutton.type = press ? ButtonPress : ButtonRelease;
    e.xbutton.window = reinterpret_cast<uintptr_t>(hwnd);
    e.xbutton.time = Time(uint32_t(ClockNow()));
    e.xbutton.x = x;
    e.xbutton.y = y;
    POINT screen{x, y};
    ClientToScreen(hwnd, &screen);
    e.xbutton.x_root = screen.x;
    e.xbutton.y_root = screen.y;
    e.xbutton.state = state;
    e.xbutton.button = button;
    e.xbutton.same_screen = True;
    return e;
}
}  // namespace

std::unique_ptr<WindowBackend> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }
}  // namespace Win32

namespace Headless
{
using namespace Win32;

void SetScreens(const std::vector<Screen>& screens)
{
    std::lock_guard<std::mutex> g(HeadlessShared().lock);
    HeadlessShared().screens.clear();
    for (const Screen& s : screens) HeadlessShared().screens.push_back(ScreenInfo{s.bounds, s.work, s.dpi});
}

void ResetScreens()
{
    std::lock_guard<std::mutex> g(HeadlessShared().lock);
    HeadlessShared().screens.clear();
}

bool GetFrame(HWND hwnd, std::vector<uint32_t>& pixels, int& width, int& height)
{
    if (!IsWindow(hwnd) || FrameRoot(hwnd, nullptr) != hwnd) return false;
    const SIZE size = ClientSize(hwnd);
    std::lock_guard<std::mutex> g(HeadlessShared().lock);
    Frame& f = HeadlessShared().frames[hwnd];
    f.Fit(size.cx, size.cy);
    pixels = f.pixels;
    width = f.width;
    height = f.height;
    return true;
}

void InjectButton(HWND hwnd, unsigned int button, bool press, int x, int y, unsigned int state)
{
    Deliver(ButtonEvent(hwnd, button, press, x, y, state), hwnd);
}

void InjectMotion(HWND hwnd, int x, int y, unsigned int state)
{
    XEvent e{};
    e.xmotion.type = MotionNotify;
    e.xmotion.window = reinterpret_cast<uintptr_t>(hwnd);
    e.xmotion.time = Time(uint32_t(ClockNow()));
    e.xmotion.x = x;
    e.xmotion.y = y;
    e.xmotion.state = state;
    Deliver(e, hwnd);
}

void InjectLeave(HWND hwnd)
{
    XEvent e{};
    e.xcrossing.type = LeaveNotify;
    e.xcrossing.window = reinterpret_cast<uintptr_t>(hwnd);
    e.xcrossing.mode = NotifyNormal;
    e.xcrossing.detail = NotifyAncestor;
    Deliver(e, hwnd);
}

void InjectKey(HWND hwnd, unsigned long keysym, bool press, unsigned int state, const std::string& text)
{
    XEvent e{};
    e.xkey.type = press ? KeyPress : KeyRelease;
    e.xkey.window = reinterpret_cast<uintptr_t>(hwnd);
    e.xkey.time = Time(uint32_t(ClockNow()));
    e.xkey.state = state;
    std::lock_guard<std::mutex> g(HeadlessShared().inputLock);
    HeadlessShared().pendingKeysym = keysym;
    HeadlessShared().pendingText = text;
    std::vector<X11Message> messages;
    HeadlessShared().translator->Translate(e, hwnd, messages);
    for (const X11Message& m : messages) PostInput(m.msg, m.text);
}

void UseFakeClock(uint64_t startMs)
{
    g_FakeNow.store(startMs);
    SetClock(&FakeNow);
}

void AdvanceClock(uint64_t ms) { g_FakeNow.fetch_add(ms); }

void UseRealClock() { SetClock(nullptr); }
}  // namespace Headless
