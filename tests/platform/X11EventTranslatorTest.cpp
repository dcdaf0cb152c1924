// The X event translation as tables, without a display; and input injected on the headless
// back-end, which goes through the same translation.
#include "WindowTestSupport.h"

#include "platform/win32/Win32Clipboard.h"
#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32Wgl.h"
#include "platform/x11/X11EventTranslator.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstring>

namespace x11_event_translator_test
{
using namespace Win32;
using namespace WindowTest;

namespace
{
HWND const kWindow = reinterpret_cast<HWND>(uintptr_t(0x1000));

XEvent Button(int type, unsigned int button, int x, int y, unsigned long time, unsigned int state = 0,
              unsigned long window = 7)
{
    XEvent e{};
    e.xbutton.type = type;
    e.xbutton.window = window;
    e.xbutton.button = button;
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.x_root = x + 100;
    e.xbutton.y_root = y + 200;
    e.xbutton.time = time;
    e.xbutton.state = state;
    return e;
}

struct ButtonCase
{
    const char* name;
    int type;
    unsigned int button;
    unsigned int state;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};

std::vector<X11Message> Translate(X11EventTranslator& t, const XEvent& e)
{
    std::vector<X11Message> out;
    t.Translate(e, kWindow, out);
    return out;
}
}  // namespace

TEST(X11EventTranslatorTest, ButtonsWheelAndModifiers)
{
    const ButtonCase cases[] = {
        {"left press", ButtonPress, Button1, 0, WM_LBUTTONDOWN, MK_LBUTTON, 3 | (4 << 16)},
        {"left release", ButtonRelease, Button1, Button1Mask, WM_LBUTTONUP, 0, 3 | (4 << 16)},
        {"middle press", ButtonPress, Button2, 0, WM_MBUTTONDOWN, MK_MBUTTON, 3 | (4 << 16)},
        {"right press with shift", ButtonPress, Button3, ShiftMask, WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, 3 | (4 << 16)},
        {"right release, left held, ctrl", ButtonRelease, Button3, Button1Mask | Button3Mask | ControlMask, WM_RBUTTONUP,
         MK_LBUTTON | MK_CONTROL, 3 | (4 << 16)},
        {"wheel up", ButtonPress, Button4, 0, WM_MOUSEWHEEL, WPARAM(120) << 16, 103 | (204 << 16)},
        {"wheel down", ButtonPress, Button5, ControlMask, WM_MOUSEWHEEL, (WPARAM(uint16_t(-120)) << 16) | MK_CONTROL,
         103 | (204 << 16)},
    };
    for (const ButtonCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        X11EventTranslator t(nullptr);
        const std::vector<X11Message> out = Translate(t, Button(c.type, c.button, 3, 4, 1000, c.state));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].kind, X11Message::InputMessage);
        EXPECT_EQ(out[0].msg.hwnd, kWindow);
        EXPECT_EQ(out[0].msg.message, c.message);
        EXPECT_EQ(out[0].msg.wParam, c.wparam);
        EXPECT_EQ(out[0].msg.lParam, c.lparam);
    }
    X11EventTranslator t(nullptr);
    EXPECT_TRUE(Translate(t, Button(ButtonRelease, Button4, 0, 0, 0)).empty());  // the wheel's release
    EXPECT_TRUE(Translate(t, Button(ButtonPress, 8, 0, 0, 0)).empty());  // side buttons have no message
}

TEST(X11EventTranslatorTest, DoubleClicksNeedTheSameButtonPlaceAndTime)
{
    struct Case
    {
        const char* name;
        unsigned int secondButton;
        int dx;
        unsigned long gap;
        unsigned long window;
        UINT second;
    };
    const Case cases[] = {
        {"quick, same place", Button1, 0, 200, 7, WM_LBUTTONDBLCLK},
        {"at the time limit", Button1, 0, 500, 7, WM_LBUTTONDBLCLK},
        {"too slow", Button1, 0, 501, 7, WM_LBUTTONDOWN},
        {"two pixels off", Button1, 2, 100, 7, WM_LBUTTONDBLCLK},
        {"three pixels off", Button1, 3, 100, 7, WM_LBUTTONDOWN},
        {"other button", Button3, 0, 100, 7, WM_RBUTTONDOWN},
        {"other window", Button1, 0, 100, 8, WM_LBUTTONDOWN},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        X11EventTranslator t(nullptr);
        Translate(t, Button(ButtonPress, Button1, 10, 10, 5000));
        Translate(t, Button(ButtonRelease, Button1, 10, 10, 5050, Button1Mask));
        const std::vector<X11Message> out =
            Translate(t, Button(ButtonPress, c.secondButton, 10 + c.dx, 10, 5000 + c.gap, 0, c.window));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].msg.message, c.second);
    }
    // Middle and right double clicks; a third quick press is a plain press again.
    X11EventTranslator t(nullptr);
    Translate(t, Button(ButtonPress, Button2, 1, 1, 100));
    EXPECT_EQ(Translate(t, Button(ButtonPress, Button2, 1, 1, 200))[0].msg.message, WM_MBUTTONDBLCLK);
    EXPECT_EQ(Translate(t, Button(ButtonPress, Button2, 1, 1, 300))[0].msg.message, WM_MBUTTONDOWN);
    Translate(t, Button(ButtonPress, Button3, 1, 1, 400));
    EXPECT_EQ(Translate(t, Button(ButtonPress, Button3, 1, 1, 450))[0].msg.message, WM_RBUTTONDBLCLK);
    // Server time wraps around after 2^32 ms.
    Translate(t, Button(ButtonPress, Button1, 1, 1, 0xFFFFFF00ul));
    EXPECT_EQ(Translate(t, Button(ButtonPress, Button1, 1, 1, 0x40))[0].msg.message, WM_LBUTTONDBLCLK);
}

TEST(X11EventTranslatorTest, KeysGiveVirtualKeysAndText)
{
    struct Case
    {
        const char* name;
        unsigned long keysym;
        unsigned int state;
        const char* typed;
        UINT message;
        int vk;
        std::u16string text;
    };
    const Case cases[] = {
        {"letter", XK_a, 0, "a", WM_KEYDOWN, 'A', u"a"},
        {"shifted letter", XK_a, ShiftMask, "A", WM_KEYDOWN, 'A', u"A"},
        {"ctrl+c", XK_c, ControlMask, "\x03", WM_KEYDOWN, 'C', u"\x03"},
        {"alt+f", XK_f, Mod1Mask, "f", WM_SYSKEYDOWN, 'F', u"f"},
        {"backspace", XK_BackSpace, 0, "\b", WM_KEYDOWN, VK_BACK, u"\b"},
        {"tab", XK_Tab, 0, "\t", WM_KEYDOWN, VK_TAB, u"\t"},
        {"return", XK_Return, 0, "\r", WM_KEYDOWN, VK_RETURN, u"\r"},
        {"keypad enter", XK_KP_Enter, 0, "\r", WM_KEYDOWN, VK_RETURN, u"\r"},
        {"escape", XK_Escape, 0, "\x1b", WM_KEYDOWN, VK_ESCAPE, u"\x1b"},
        {"F5", XK_F5, 0, "", WM_KEYDOWN, VK_F1 + 4, u""},
        {"left arrow", XK_Left, 0, "", WM_KEYDOWN, VK_LEFT, u""},
        {"delete types nothing", XK_Delete, 0, "\x7f", WM_KEYDOWN, VK_DELETE, u""},
        {"digit", XK_7, 0, "7", WM_KEYDOWN, '7', u"7"},
        {"keypad digit", XK_KP_3, 0, "3", WM_KEYDOWN, VK_NUMPAD0 + 3, u"3"},
        {"comma", XK_comma, 0, ",", WM_KEYDOWN, VK_OEM_COMMA, u","},
        {"umlaut", XK_odiaeresis, 0, "\xc3\xb6", WM_KEYDOWN, VK_PROCESSKEY, u"\u00f6"},
        {"a key with neither virtual key nor text", XK_VoidSymbol, 0, "", WM_KEYDOWN, 0, u""},
        {"euro on a layout key", XK_e, Mod5Mask, "\xe2\x82\xac", WM_KEYDOWN, 'E', u"\u20ac"},
        {"a character beyond the BMP", XK_g, 0, "\xf0\x9d\x84\x9e", WM_KEYDOWN, 'G', u"\U0001D11E"},
        {"shift alone", XK_Shift_L, 0, "", WM_KEYDOWN, VK_SHIFT, u""},
        {"alt alone", XK_Alt_L, 0, "", WM_SYSKEYDOWN, VK_MENU, u""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        X11EventTranslator t([&](const XEvent&, unsigned long* keysym, std::string* text) {
            *keysym = c.keysym;
            *text = c.typed;
        });
        XEvent e{};
        e.xkey.type = KeyPress;
        e.xkey.state = c.state;
        e.xkey.keycode = 38;
        const std::vector<X11Message> out = Translate(t, e);
        if (c.vk == 0)
        {
            EXPECT_TRUE(out.empty());  // no virtual key: a key Win32 would not report like this
            continue;
        }
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].msg.message, c.message);
        EXPECT_EQ(out[0].msg.wParam, WPARAM(c.vk));
        EXPECT_EQ(out[0].text, c.text);
        EXPECT_EQ((out[0].msg.lParam >> 16) & 0xFF, 30);  // scan code: keycode - 8
        e.xkey.type = KeyRelease;
        const std::vector<X11Message> up = Translate(t, e);
        ASSERT_EQ(up.size(), 1u);
        EXPECT_EQ(up[0].msg.message, c.message == WM_SYSKEYDOWN ? WM_SYSKEYUP : WM_KEYUP);
        EXPECT_TRUE(up[0].text.empty());
        EXPECT_NE(up[0].msg.lParam & (1u << 31), 0);
    }
}

TEST(X11EventTranslatorTest, CrossingFocusAndExpose)
{
    X11EventTranslator t(nullptr);
    XEvent e{};
    e.xcrossing.type = LeaveNotify;
    e.xcrossing.mode = NotifyNormal;
    e.xcrossing.detail = NotifyAncestor;
    std::vector<X11Message> out = Translate(t, e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, X11Message::PointerLeft);
    e.xcrossing.detail = NotifyInferior;  // into our own child: not a leave
    EXPECT_TRUE(Translate(t, e).empty());
    e.xcrossing.detail = NotifyAncestor;
    e.xcrossing.mode = NotifyGrab;
    EXPECT_TRUE(Translate(t, e).empty());

    XEvent f{};
    f.xfocus.type = FocusIn;
    f.xfocus.mode = NotifyNormal;
    f.xfocus.detail = NotifyNonlinear;
    out = Translate(t, f);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, X11Message::FocusGained);
    f.xfocus.detail = NotifyPointer;
    EXPECT_TRUE(Translate(t, f).empty());

    XEvent x{};
    x.xexpose.type = Expose;
    x.xexpose.x = 5;
    x.xexpose.y = 6;
    x.xexpose.width = 10;
    x.xexpose.height = 20;
    out = Translate(t, x);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, X11Message::Exposed);
    EXPECT_EQ(out[0].rect.right, 15);
    EXPECT_EQ(out[0].rect.bottom, 26);
}

TEST(X11EventTranslatorTest, Utf8AndUtf16)
{
    EXPECT_EQ(Utf16FromUtf8("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5"), u"a\u00e9\u20ac\U0001F3B5");
    EXPECT_EQ(Utf16FromUtf8("\xc3"), u"\uFFFD");  // cut sequence
    EXPECT_EQ(Utf16FromUtf8("\xc0\xaf"), u"\uFFFD\uFFFD");  // over-long form
    EXPECT_EQ(Utf16FromUtf8("\xed\xa0\x80"), u"\uFFFD\uFFFD\uFFFD");  // an encoded surrogate
    EXPECT_EQ(Utf8FromUtf16(u"a\u00e9\U0001F3B5"), "a\xc3\xa9\xf0\x9f\x8e\xb5");
    EXPECT_EQ(Utf8FromUtf16(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd");
}

// ---- the same translation on the headless back-end, end to end ----

namespace
{
class HeadlessInputTest : public HeadlessTest
{
};
}  // namespace

TEST_F(HeadlessInputTest, PressesBecomeMessagesAtTheRightPointAndDoubleClicksNeedTheClassStyle)
{
    Headless::UseFakeClock(10000);
    HWND w = MakeWindow(100, 50, 200, 100);
    HWND plain = MakeWindow(400, 50, 200, 100, nullptr, 0);
    ShowWindow(w, SW_SHOW);
    ShowWindow(plain, SW_SHOW);
    DrainQueue();
    ClearLog();
    for (HWND target : {w, plain})
    {
        Headless::InjectButton(target, 1, true, 20, 30);
        Headless::InjectButton(target, 1, false, 20, 30, Button1Mask);
        Headless::AdvanceClock(200);
        Headless::InjectButton(target, 1, true, 21, 30);
        Headless::InjectButton(target, 1, false, 21, 30, Button1Mask);
        Headless::AdvanceClock(1000);
    }
    DrainQueue();
    std::vector<UINT> forW, forPlain;
    for (const Received& r : Log())
        if (r.message >= WM_MOUSEFIRST && r.message <= WM_MOUSELAST) (r.hwnd == w ? forW : forPlain).push_back(r.message);
    EXPECT_EQ(forW, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    EXPECT_EQ(forPlain, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    const std::vector<Received> downs = LogOf(WM_LBUTTONDOWN);
    ASSERT_FALSE(downs.empty());
    EXPECT_EQ(downs[0].wparam, MK_LBUTTON);
    EXPECT_EQ(downs[0].lparam, LPARAM(20 | (30 << 16)));
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 400 + 21);  // the pointer as input last told
    EXPECT_EQ(p.y, 80);
}

TEST_F(HeadlessInputTest, CaptureGetsTheMouseAndLeaveIsReportedOnceWhenArmed)
{
    HWND a = MakeWindow(0, 0, 100, 100);
    HWND b = MakeWindow(200, 0, 100, 100);
    ShowWindow(a, SW_SHOW);
    ShowWindow(b, SW_SHOW);
    DrainQueue();
    ClearLog();
    Headless::InjectMotion(a, 10, 10);
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, a, 0};
    ASSERT_TRUE(TrackMouseEvent(&track));
    Headless::InjectMotion(b, 10, 10);
    Headless::InjectMotion(a, 10, 10);
    Headless::InjectMotion(b, 10, 10);  // no longer armed
    DrainQueue();
    EXPECT_EQ(LogOf(WM_MOUSELEAVE).size(), 1u);

    SetCapture(a);
    ClearLog();
    Headless::InjectButton(b, 1, true, 5, 6);
    DrainQueue();
    std::vector<Received> downs = LogOf(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, a);
    EXPECT_EQ(downs[0].lparam, LPARAM(205 | (6 << 16)));  // in a's client coordinates
    EXPECT_NE(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);
    ReleaseCapture();
    EXPECT_EQ(LogOf(WM_CAPTURECHANGED).size(), 1u);
}

TEST_F(HeadlessInputTest, TranslateMessagePostsTheCharactersOfAKey)
{
    HWND w = MakeWindow(0, 0, 100, 100);
    ShowWindow(w, SW_SHOW);
    SetFocus(w);
    DrainQueue();
    ClearLog();
    Headless::InjectKey(w, XK_g, true, 0, "\xf0\x9d\x84\x9e");
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    const std::vector<Received> chars = LogOf(WM_CHAR);
    ASSERT_EQ(chars.size(), 2u);  // a surrogate pair comes as two messages
    EXPECT_EQ(chars[0].wparam, 0xD834u);
    EXPECT_EQ(chars[1].wparam, 0xDD1Eu);
    EXPECT_EQ(LogOf(WM_KEYDOWN).size(), 1u);
}

TEST_F(HeadlessInputTest, ScreensWorkAreasAndDpi)
{
    Headless::SetScreens({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96}, {{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}, 144}});
    HWND w = MakeWindow(2000, 100, 300, 200);
    MONITORINFO info{sizeof(MONITORINFO), {}, {}, 0};
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), &info));
    EXPECT_EQ(info.rcWork.left, 1920);
    EXPECT_EQ(info.dwFlags, 0u);
    EXPECT_EQ(GetDpiForWindow(w), 144u);
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(work.bottom, 1040);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    // Far off any screen: the nearest one.
    EXPECT_EQ(MonitorFromPoint(POINT{5000, 10}, MONITOR_DEFAULTTONEAREST), MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST));
    EXPECT_EQ(MonitorFromPoint(POINT{5000, 10}, MONITOR_DEFAULTTONULL), nullptr);
    // Maximizing covers the work area of the window's screen.
    ShowWindow(w, SW_MAXIMIZE);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 1920);
    EXPECT_EQ(r.right, 3200);
    ShowWindow(w, SW_RESTORE);
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 2000);
    EXPECT_EQ(r.right, 2300);

    using DpiForWindow = UINT (*)(HWND);
    auto byName = reinterpret_cast<DpiForWindow>(GetSystemProcAddress(u"USER32.dll", "GetDpiForWindow"));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName(w), 144u);
    EXPECT_NE(GetSystemProcAddress(u"SHCore.dll", "GetDpiForMonitor"), nullptr);
    EXPECT_EQ(GetSystemProcAddress(u"SHCore.dll", "SetProcessDpiAwareness"), nullptr);
}

// Embedding: a window parented to a wrapped foreign window takes positions inside it.
TEST_F(HeadlessInputTest, ParentingIntoAForeignWindowAndBack)
{
    HWND host = HwndFromX11Window(0x4400001);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(HwndFromX11Window(0x4400001), host);
    EXPECT_FALSE(IsWindow(host));  // not one of ours
    HWND w = MakeWindow(0, 0, 300, 200);
    EXPECT_EQ(SetParent(w, host), nullptr);
    EXPECT_EQ(GetParent(w), host);
    EXPECT_EQ(GetAncestor(w, GA_ROOT), w);
    EXPECT_EQ(SetParent(w, nullptr), host);
    EXPECT_EQ(GetParent(w), nullptr);
    EXPECT_EQ(SetParent(w, w), nullptr);  // never into itself
    ForgetX11Window(0x4400001);
}

TEST_F(HeadlessInputTest, ClipboardCarriesTextInProcess)
{
    HWND w = MakeWindow(0, 0, 10, 10);
    ASSERT_TRUE(OpenClipboard(w));
    std::thread([] { EXPECT_FALSE(OpenClipboard(nullptr)); }).join();  // one holder at a time
    ASSERT_TRUE(EmptyClipboard());
    const std::u16string text = u"Gr\u00fc\u00dfe \U0001F3B5";
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * 2);
    std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * 2);
    GlobalUnlock(block);
    ASSERT_EQ(SetClipboardData(CF_UNICODETEXT, block), block);
    EXPECT_EQ(GlobalFree(block), block);  // the clipboard owns it now
    ASSERT_TRUE(CloseClipboard());

    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL got = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(got))), text);
    GlobalUnlock(got);
    HGLOBAL narrow = GetClipboardData(CF_TEXT);
    ASSERT_NE(narrow, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(narrow)), "Gr\xc3\xbc\xc3\x9f" "e \xf0\x9f\x8e\xb5");
    GlobalUnlock(narrow);
    CloseClipboard();
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);  // closed
}

// Without a display the OpenGL library does not open, with the system's text "No display.".
TEST_F(HeadlessInputTest, OpenGlDoesNotOpenWithoutADisplay)
{
    EXPECT_EQ(LoadLibraryW(u"opengl32.dll"), nullptr);
    EXPECT_EQ(FormatMessageText(GetLastError()), "No display.");
    HWND w = MakeWindow(0, 0, 10, 10);
    HDC dc = GetDC(w);
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 16;
    EXPECT_EQ(ChoosePixelFormat(dc, &pfd), 0);
    EXPECT_EQ(wglCreateContext(dc), nullptr);
    ReleaseDC(w, dc);
}

// Without a display (and without SIRELO_HEADLESS) the headless back-end is chosen by itself.
TEST(BackendChoiceTest, WithoutADisplayTheHeadlessBackEndIsChosen)
{
    DestroyAllWindows();
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("SIRELO_HEADLESS");
    ASSERT_TRUE(ResetBackend());
    EXPECT_FALSE(PlatformHasDisplay());
    HWND w = MakeWindow(0, 0, 10, 10);
    EXPECT_NE(w, nullptr);
    EXPECT_EQ(X11WindowFromHwnd(w), 0u);
    DestroyWindow(w);
    if (display) setenv("DISPLAY", saved.c_str(), 1);
    ResetBackend();
}
}  // namespace x11_event_translator_test
