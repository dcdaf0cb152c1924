// The X11 back-end against a private Xvfb. The test plays the host with a connection of its
// own: it reads back what the server shows, sends input events, owns foreign windows and its
// own error handler.
#include "WindowTestSupport.h"

#include "platform/win32/Win32Clipboard.h"
#include "platform/win32/Win32Wgl.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11EventTranslator.h"
#include "support/TestPaths.h"
#include "support/XvfbServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <GL/gl.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <set>
#include <thread>

namespace x11_backend_test
{
using namespace Win32;
using namespace WindowTest;

namespace
{
// How long a test waits for the X server: waits end as soon as the event is there, and a
// sanitized run at the lowest priority on a loaded machine has seen the server starved for 10 s.
constexpr std::chrono::seconds kPatience(60);

int s_HostErrors = 0;
int HostHandler(Display*, XErrorEvent*)
{
    ++s_HostErrors;
    return 0;
}

class X11Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DestroyAllWindows();
        std::string why;
        if (!XvfbServer::Ensure(&why)) GTEST_SKIP() << why;
        unsetenv("SIRELO_HEADLESS");
        ASSERT_TRUE(ResetBackend());
        if (!PlatformHasDisplay()) GTEST_SKIP() << "the X server refused our connection";
        m_Host = XOpenDisplay(nullptr);
        ASSERT_NE(m_Host, nullptr);
        DrainQueue();
        ClearLog();
    }

    void TearDown() override
    {
        DestroyAllWindows();
        DrainQueue();
        if (m_Host) XCloseDisplay(m_Host);
        ResetBackend();
    }

    // Pumps our side until `done` holds or ten seconds pass: generous, since a loaded CI machine
    // with the sanitizer build can take seconds to deliver X events; a passing wait ends early.
    template <typename F>
    bool PumpUntil(F done)
    {
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end) return false;
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            WaitMessageTimeout(10);
        }
        return true;
    }

    bool Viewable(unsigned long xid)
    {
        XWindowAttributes a;
        return XGetWindowAttributes(m_Host, xid, &a) && a.map_state == IsViewable;
    }

    unsigned long ParentOf(unsigned long xid)
    {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        XQueryTree(m_Host, xid, &root, &parent, &children, &count);
        if (children) XFree(children);
        return parent;
    }

    HWND ShownWindow(int x, int y, int width, int height)
    {
        HWND w = MakeWindow(x, y, width, height);
        EXPECT_NE(w, nullptr);
        ShowWindow(w, SW_SHOW);
        const unsigned long xid = X11WindowFromHwnd(w);
        EXPECT_NE(xid, 0u);
        EXPECT_TRUE(PumpUntil([&] { return Viewable(xid); }));
        return w;
    }

    void SendButton(unsigned long xid, int type, unsigned int button, int x, int y, Time time, unsigned int state)
    {
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.display = m_Host;
        e.xbutton.window = xid;
        e.xbutton.root = DefaultRootWindow(m_Host);
        e.xbutton.time = time;
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.x_root = x;
        e.xbutton.y_root = y;
        e.xbutton.state = state;
        e.xbutton.button = button;
        e.xbutton.same_screen = True;
        XSendEvent(m_Host, xid, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
        XFlush(m_Host);
    }

    // With an empty log, presses button 1 at (x, y) and waits for the event descriptor: poll's
    // result (1 when it woke, 0 when the patience ran out).
    int PressAndPoll(int fd, unsigned long xid, int x, int y)
    {
        ClearLog();
        SendButton(xid, ButtonPress, Button1, x, y, 1000, 0);
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, int(std::chrono::milliseconds(kPatience).count()));
    }

    Display* m_Host = nullptr;
};

uint32_t Pattern(int x, int y) { return 0xFF000000u | uint32_t(x * 5 + 3) << 16 | uint32_t(y * 9 + 1) << 8 | uint32_t(x * y); }

using GlClearColor = void (*)(float, float, float, float);
using GlClear = void (*)(unsigned int);
using GlReadPixels = void (*)(int, int, int, int, unsigned int, unsigned int, void*);
using GlFinish = void (*)();
using GlGenTextures = void (*)(int, unsigned int*);
using GlBindTexture = void (*)(unsigned int, unsigned int);
using GlTexImage2D = void (*)(unsigned int, int, int, int, int, int, unsigned int, unsigned int, const void*);
using GlGetTexImage = void (*)(unsigned int, int, unsigned int, unsigned int, void*);
using GlIsTexture = unsigned char (*)(unsigned int);
using GlPixelStorei = void (*)(unsigned int, int);

template <typename T>
T Gl(const char* name)
{
    return reinterpret_cast<T>(wglGetProcAddress(name));
}

bool SetUpPixelFormat(HDC dc)
{
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 16;
    const int format = ChoosePixelFormat(dc, &pfd);
    return format == 1 && SetPixelFormat(dc, format, &pfd);
}
}  // namespace

TEST_F(X11Test, AMappedWindowShowsTheBlittedDibPixelForPixel)
{
    HWND w = ShownWindow(20, 30, 64, 48);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 64;
    info.bmiHeader.biHeight = -48;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* raw = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
    ASSERT_NE(section, nullptr);
    auto* bits = static_cast<uint32_t*>(raw);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) bits[y * 64 + x] = Pattern(x, y);
    HDC dc = GetDC(w);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, section);
    ASSERT_TRUE(BitBlt(dc, 0, 0, 64, 48, memory, 0, 0, SRCCOPY));
    GdiFlush();

    XImage* image = XGetImage(m_Host, X11WindowFromHwnd(w), 0, 0, 64, 48, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    int wrong = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) wrong += (XGetPixel(image, x, y) & 0xFFFFFF) != (Pattern(x, y) & 0xFFFFFF);
    XDestroyImage(image);
    EXPECT_EQ(wrong, 0);

    // Our own read-back through a window DC sees the same.
    SelectObject(memory, old);
    HBITMAP copy = CreateCompatibleBitmap(dc, 64, 48);
    SelectObject(memory, copy);
    ASSERT_TRUE(BitBlt(memory, 0, 0, 64, 48, dc, 0, 0, SRCCOPY));
    const uint32_t p = Pattern(17, 29);
    EXPECT_EQ(GetPixel(memory, 17, 29), ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16));
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(w, dc);
    DeleteObject(copy);
    DeleteObject(section);

    // The window was made with the GL visual and without decorations.
    XWindowAttributes a;
    XGetWindowAttributes(m_Host, X11WindowFromHwnd(w), &a);
    EXPECT_EQ(a.depth, 24);
    EXPECT_EQ(a.x, 20);
    EXPECT_EQ(a.y, 30);
}

TEST_F(X11Test, AButtonPressBecomesLButtonDownAtThePointAndWakesTheEventDescriptor)
{
    HWND w = ShownWindow(0, 0, 200, 100);
    const unsigned long xid = X11WindowFromHwnd(w);
    const int fd = PlatformEventFd();
    PlatformPumpMessages(0);
    EXPECT_EQ(PressAndPoll(fd, xid, 12, 34), 1);
    ASSERT_TRUE(PumpUntil([] { return !LogOf(WM_LBUTTONDOWN).empty(); }));
    const Received down = LogOf(WM_LBUTTONDOWN)[0];
    EXPECT_EQ(down.hwnd, w);
    EXPECT_EQ(down.lparam, LPARAM(12 | (34 << 16)));
    EXPECT_EQ(down.wparam & MK_LBUTTON, MK_LBUTTON);
}

// A host takes the descriptor once and keeps it. A back-end chosen again afterwards (here the
// headless one first, then X) comes with a new connection, which the descriptor must wake for
// too, not only for posted messages and timers.
TEST_F(X11Test, TheEventDescriptorWakesForABackEndChosenAfterItWasTaken)
{
    ASSERT_TRUE(ResetBackend());
    setenv("SIRELO_HEADLESS", "1", 1);
    ASSERT_FALSE(PlatformHasDisplay());
    const int fd = PlatformEventFd();
    unsetenv("SIRELO_HEADLESS");
    ASSERT_TRUE(ResetBackend());
    ASSERT_TRUE(PlatformHasDisplay());
    HWND w = ShownWindow(0, 0, 200, 100);
    const unsigned long xid = X11WindowFromHwnd(w);
    EXPECT_EQ(PlatformEventFd(), fd);
    // Handle whatever is pending until the descriptor stays quiet: then only the press can wake it.
    for (int i = 0; i < 100; ++i)
    {
        pollfd idle{fd, POLLIN, 0};
        if (poll(&idle, 1, 100) == 0) break;
        PlatformPumpMessages(0);
    }
    EXPECT_EQ(PressAndPoll(fd, xid, 5, 6), 1);
    ASSERT_TRUE(PumpUntil([] { return !LogOf(WM_LBUTTONDOWN).empty(); }));
}

TEST_F(X11Test, TwoPresses200MsApartBecomeADoubleClick)
{
    HWND w = ShownWindow(0, 0, 200, 100);
    const unsigned long xid = X11WindowFromHwnd(w);
    ClearLog();
    SendButton(xid, ButtonPress, Button1, 50, 50, 5000, 0);
    SendButton(xid, ButtonRelease, Button1, 50, 50, 5080, Button1Mask);
    SendButton(xid, ButtonPress, Button1, 50, 50, 5200, 0);
    SendButton(xid, ButtonRelease, Button1, 50, 50, 5280, Button1Mask);
    std::vector<UINT> buttons;
    ASSERT_TRUE(PumpUntil([&] {
        buttons.clear();
        std::lock_guard<std::mutex> g(LogLock());
        for (const Received& r : Log())
            if (r.message >= WM_LBUTTONDOWN && r.message <= WM_MBUTTONDBLCLK) buttons.push_back(r.message);
        return buttons.size() >= 4;
    }));
    EXPECT_EQ(buttons, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
}

TEST_F(X11Test, AWindowIsReparentedIntoAForeignWindowAndBack)
{
    const Window root = DefaultRootWindow(m_Host);
    const Window hostWindow = XCreateSimpleWindow(m_Host, root, 100, 100, 400, 300, 0, 0, 0);
    XMapWindow(m_Host, hostWindow);
    XSync(m_Host, False);
    HWND host = HwndFromX11Window(hostWindow);
    HWND w = MakeWindow(0, 0, 300, 200);
    const unsigned long xid = X11WindowFromHwnd(w);
    ASSERT_EQ(SetParent(w, host), nullptr);
    ShowWindow(w, SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return ParentOf(xid) == hostWindow && Viewable(xid); }));
    // Positions are now read inside the host's window.
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 100);

    EXPECT_EQ(SetParent(w, nullptr), host);
    ASSERT_TRUE(PumpUntil([&] { return ParentOf(xid) == root; }));

    // Embedded again, then the host takes its window down first: no error reaches the host, and
    // our window lives on as a record without a native side.
    XSetErrorHandler(&HostHandler);
    s_HostErrors = 0;
    SetParent(w, host);
    ASSERT_TRUE(PumpUntil([&] { return ParentOf(xid) == hostWindow; }));
    XDestroyWindow(m_Host, hostWindow);
    XSync(m_Host, False);
    ASSERT_TRUE(PumpUntil([&] { return X11WindowFromHwnd(w) == 0; }));
    SetParent(w, nullptr);
    ShowWindow(w, SW_HIDE);
    PlatformPumpMessages(0);
    EXPECT_TRUE(IsWindow(w));
    EXPECT_TRUE(DestroyWindow(w));
    XSync(m_Host, False);
    EXPECT_EQ(s_HostErrors, 0);
    XSetErrorHandler(nullptr);
    ForgetX11Window(hostWindow);
}

// The process's error handler is the host's: ours is set only around our own calls.
TEST_F(X11Test, XErrorsAreCaughtOnlyAroundOurOwnCalls)
{
    XSetErrorHandler(&HostHandler);
    s_HostErrors = 0;
    HWND w = MakeWindow(0, 0, 50, 50);
    HWND gone = HwndFromX11Window(0x3FFFFFF);  // no such window
    SetParent(w, gone);  // BadWindow on our connection: ours to swallow (the window stays on the root)
    ShowWindow(w, SW_SHOW);
    const unsigned long xid = X11WindowFromHwnd(w);
    ASSERT_TRUE(PumpUntil([&] { return Viewable(xid); }));
    EXPECT_EQ(ParentOf(xid), DefaultRootWindow(m_Host));
    EXPECT_EQ(s_HostErrors, 0);
    // Still the host's handler, which sees the host's own errors.
    EXPECT_EQ(XSetErrorHandler(&HostHandler), &HostHandler);
    XMapWindow(m_Host, 0x3FFFFFF);
    XSync(m_Host, False);
    EXPECT_EQ(s_HostErrors, 1);
    XSetErrorHandler(nullptr);
    ForgetX11Window(0x3FFFFFF);
}

TEST_F(X11Test, TheWindowLibraryNeverAsksForXlibThreads)
{
    const std::string command = "nm -u '" + PathFromEnvironment("SIRELO_WINDOW_LIBRARY") + "' 2>/dev/null";
    FILE* nm = popen(command.c_str(), "r");
    ASSERT_NE(nm, nullptr);
    std::string symbols;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, nm)) > 0) symbols.append(buffer, n);
    const int status = pclose(nm);
    if (status != 0 || symbols.empty()) GTEST_SKIP() << "nm could not read the window library";
    EXPECT_NE(symbols.find("XOpenDisplay"), std::string::npos);  // the listing is the right one
    EXPECT_EQ(symbols.find("XInitThreads"), std::string::npos);
}

namespace
{
std::mutex s_ThreadsLock;
std::set<std::thread::id> s_XlibThreads;
int RecordThread(Display*)
{
    std::lock_guard<std::mutex> g(s_ThreadsLock);
    s_XlibThreads.insert(std::this_thread::get_id());
    return 0;
}
}  // namespace

// Calls from another thread reach the server only through the pumping thread.
TEST_F(X11Test, OurConnectionIsUsedOnlyOnThePumpingThread)
{
    HWND w = ShownWindow(0, 0, 120, 80);
    Display* ours = X11BackendDisplay();
    ASSERT_NE(ours, nullptr);
    {
        std::lock_guard<std::mutex> g(s_ThreadsLock);
        s_XlibThreads.clear();
    }
    XSetAfterFunction(ours, &RecordThread);
    std::atomic<bool> done{false};
    std::thread other([&] {
        SetWindowPos(w, nullptr, 40, 50, 150, 90, SWP_NOZORDER);
        SetWindowTextW(w, u"moved");
        InvalidateRect(w, nullptr, FALSE);
        ShowWindow(w, SW_HIDE);
        ShowWindow(w, SW_SHOW);
        HDC dc = GetDC(w);
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP b = CreateCompatibleBitmap(dc, 10, 10);
        HGDIOBJ old = SelectObject(memory, b);
        BitBlt(dc, 0, 0, 10, 10, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteObject(b);
        DeleteDC(memory);
        ReleaseDC(w, dc);
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    other.join();
    PumpUntil([&] {
        XWindowAttributes a;
        return XGetWindowAttributes(m_Host, X11WindowFromHwnd(w), &a) && a.x == 40 && a.width == 150;
    });
    XSetAfterFunction(ours, nullptr);
    std::lock_guard<std::mutex> g(s_ThreadsLock);
    ASSERT_FALSE(s_XlibThreads.empty());
    EXPECT_EQ(s_XlibThreads, std::set<std::thread::id>{std::this_thread::get_id()});
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 40);
}

TEST_F(X11Test, AGlContextMadeThroughWglClearsToAColourThatReadsBack)
{
    ASSERT_NE(LoadLibraryW(u"OPENGL32.DLL"), nullptr);
    HWND w = ShownWindow(0, 0, 32, 32);
    HDC dc = GetDC(w);
    ASSERT_TRUE(SetUpPixelFormat(dc));
    HGLRC context = wglCreateContext(dc);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(wglMakeCurrent(dc, context));
    EXPECT_EQ(wglGetCurrentContext(), context);
    Gl<GlClearColor>("glClearColor")(1.0f, 0.5f, 0.25f, 1.0f);
    Gl<GlClear>("glClear")(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    Gl<GlReadPixels>("glReadPixels")(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_NEAR(pixel[2], 64, 1);
    ASSERT_TRUE(SwapBuffers(dc));
    Gl<GlFinish>("glFinish")();
    GdiFlush();
    // What the server shows after the swap.
    XImage* image = XGetImage(m_Host, X11WindowFromHwnd(w), 0, 0, 32, 32, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    const unsigned long shown = XGetPixel(image, 16, 16) & 0xFFFFFF;
    XDestroyImage(image);
    EXPECT_EQ(shown >> 16, 255u);
    EXPECT_NEAR(double((shown >> 8) & 0xFF), 128, 1);
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_TRUE(wglDeleteContext(context));
    ReleaseDC(w, dc);
}

TEST_F(X11Test, ATextureIsSharedBetweenTwoContexts)
{
    HWND a = ShownWindow(0, 0, 16, 16);
    HWND b = ShownWindow(40, 0, 16, 16);
    HDC dcA = GetDC(a), dcB = GetDC(b);
    ASSERT_TRUE(SetUpPixelFormat(dcA));
    ASSERT_TRUE(SetUpPixelFormat(dcB));
    HGLRC first = wglCreateContext(dcA);
    HGLRC second = wglCreateContext(dcB);
    HGLRC alone = wglCreateContext(dcB);
    ASSERT_TRUE(first && second && alone);
    ASSERT_TRUE(wglShareLists(first, second));

    ASSERT_TRUE(wglMakeCurrent(dcA, first));
    unsigned int texture = 0;
    Gl<GlGenTextures>("glGenTextures")(1, &texture);
    Gl<GlBindTexture>("glBindTexture")(GL_TEXTURE_2D, texture);
    const uint32_t texels[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x80808080u};
    Gl<GlPixelStorei>("glPixelStorei")(GL_UNPACK_ALIGNMENT, 1);
    Gl<GlTexImage2D>("glTexImage2D")(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    Gl<GlFinish>("glFinish")();

    ASSERT_TRUE(wglMakeCurrent(dcB, second));
    EXPECT_TRUE(Gl<GlIsTexture>("glIsTexture")(texture));
    Gl<GlBindTexture>("glBindTexture")(GL_TEXTURE_2D, texture);
    uint32_t back[4] = {};
    Gl<GlGetTexImage>("glGetTexImage")(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back);
    EXPECT_EQ(std::memcmp(back, texels, sizeof texels), 0);

    ASSERT_TRUE(wglMakeCurrent(dcB, alone));
    EXPECT_FALSE(Gl<GlIsTexture>("glIsTexture")(texture));
    // Joining after the context was made is refused: GLX shares only at creation.
    EXPECT_FALSE(wglShareLists(first, alone));

    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(first);
    wglDeleteContext(second);
    wglDeleteContext(alone);
    ReleaseDC(a, dcA);
    ReleaseDC(b, dcB);
}

// Text on our clipboard reaches another client; another client's text reaches us.
TEST_F(X11Test, ClipboardTextCrossesToAndFromAnotherClient)
{
    HWND w = ShownWindow(0, 0, 10, 10);
    const std::u16string text = u"Stimme \u00e9\u20ac";
    ASSERT_TRUE(OpenClipboard(w));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * 2);
    std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * 2);
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
    PlatformPumpMessages(0);

    const Atom clipboard = XInternAtom(m_Host, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(m_Host, "UTF8_STRING", False);
    const Atom property = XInternAtom(m_Host, "TEST_PASTE", False);
    // The server reads its clients in any order: the host asks for the text once the server
    // names us as the owner, not as soon as our claim has been sent.
    ASSERT_TRUE(PumpUntil([&] { return XGetSelectionOwner(m_Host, clipboard) != None; }));
    const Window requestor = XCreateSimpleWindow(m_Host, DefaultRootWindow(m_Host), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(m_Host, clipboard, utf8, property, requestor, CurrentTime);
    XFlush(m_Host);
    XEvent reply{};
    ASSERT_TRUE(PumpUntil([&] { return XCheckTypedWindowEvent(m_Host, requestor, SelectionNotify, &reply) == True; }));
    ASSERT_EQ(reply.xselection.property, property);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(m_Host, requestor, property, 0, 1024, True, AnyPropertyType, &type, &format, &count, &after, &data);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), "Stimme \xc3\xa9\xe2\x82\xac");
    XFree(data);

    // The host takes the selection over and answers from a thread of its own.
    std::atomic<bool> serving{true};
    std::atomic<bool> owned{false};
    std::thread server([&] {
        Display* d = XOpenDisplay(nullptr);
        const Window owner = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(d, clipboard, owner, CurrentTime);
        XSync(d, False);
        owned = true;
        while (serving)
        {
            while (XPending(d))
            {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type != SelectionRequest) continue;
                const char answer[] = "aus dem Wirt \xc3\xbc";
                XChangeProperty(d, e.xselectionrequest.requestor, e.xselectionrequest.property, utf8, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(answer), int(sizeof answer - 1));
                XEvent n{};
                n.xselection.type = SelectionNotify;
                n.xselection.requestor = e.xselectionrequest.requestor;
                n.xselection.selection = e.xselectionrequest.selection;
                n.xselection.target = e.xselectionrequest.target;
                n.xselection.property = e.xselectionrequest.property;
                n.xselection.time = e.xselectionrequest.time;
                XSendEvent(d, e.xselectionrequest.requestor, False, NoEventMask, &n);
                XFlush(d);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        XCloseDisplay(d);
    });
    // Our side hears that it lost the selection once the host owns it (a loaded machine may take
    // a while to get there, and longer to deliver the notice): until the pump has read the notice
    // the clipboard still holds our own text, so the paste is retried between pumps until the
    // host's text arrives, not after a fixed wait.
    ASSERT_TRUE(PumpUntil([&] { return owned.load(); }));
    const std::u16string expected = u"aus dem Wirt \u00fc";
    std::u16string pastedText;
    const auto paste = [&] {
        if (!OpenClipboard(w)) return false;
        HGLOBAL pasted = GetClipboardData(CF_UNICODETEXT);
        pastedText = pasted ? std::u16string(static_cast<const char16_t*>(GlobalLock(pasted))) : std::u16string();
        if (pasted) GlobalUnlock(pasted);
        CloseClipboard();
        return pastedText == expected;
    };
    EXPECT_TRUE(PumpUntil(paste)) << "last paste: " << Utf8FromUtf16(pastedText);
    serving = false;
    server.join();
    XDestroyWindow(m_Host, requestor);
}

// The display scale: SIRELO_DPI first, else the desktop's Xft.dpi, else 96; the work area is the
// screen when no window manager publishes one (Xvfb has none).
TEST_F(X11Test, DpiAndWorkAreaOfTheServer)
{
    HWND w = MakeWindow(0, 0, 10, 10);
    EXPECT_EQ(GetDpiForWindow(w), 96u);
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(work.right, DisplayWidth(m_Host, DefaultScreen(m_Host)));
    EXPECT_EQ(work.bottom, DisplayHeight(m_Host, DefaultScreen(m_Host)));
    DestroyWindow(w);
    setenv("SIRELO_DPI", "144", 1);
    ASSERT_TRUE(ResetBackend());
    w = MakeWindow(0, 0, 10, 10);
    EXPECT_EQ(GetDpiForWindow(w), 144u);
    unsetenv("SIRELO_DPI");
}
}  // namespace x11_backend_test
