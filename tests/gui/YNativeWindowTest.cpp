// Native windows of the window system on the headless back-end: creation and embedding, the
// window procedure's message table, the software paint cycle, input translation and the
// window operations. Every case runs with GPU mode 0 unless it says otherwise.
#include "gui/controls/YControl.h"
#include "gui/controls/YGUIContext.h"
#include "gui/controls/YInputEvent.h"
#include "gui/window/YGlobalGUISettings.h"
#include "gui/window/YNativeWindow.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "gui/window/YWindowsCallGuard.h"

#include "graphics/YDrawer.h"
#include "parameters/YParameter.h"
#include "runtime/YModule.h"
#include "platform/headless/HeadlessScreen.h"
#include "platform/win32/Win32MessageBox.h"
#include "platform/win32/Win32User.h"
#include "platform/win32/Win32WindowInternal.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace YNativeWindowTest
{
using namespace Win32;

namespace
{
constexpr uint32_t kBlue = 0xFF2080C0u;
constexpr uint32_t kRed = 0xFFE01010u;

// A control that fills itself with one colour.
class FillControl : public YControl
{
public:
    using YControl::YControl;
    void Paint(YDrawer& drawer) override
    {
        const YPoint s = GetDisplayedSize();
        drawer.FillRectangle({0, 0, s.x - 1, s.y - 1}, YColor::FromARGB(colour), kBlendCopy);
    }
    uint32_t colour = kBlue;
};

// A window control that records what reaches it.
class RecordingWindow : public FillControl
{
public:
    using FillControl::FillControl;
    // Pointer and key events only: hover, focus and activation events come and go with them.
    int32_t OnInputEvent(YInputEvent& event) override
    {
        if (YInputEvent::IsPointerType(event.type) || (event.type >= YInputEvent::kKeyDown && event.type <= YInputEvent::kCharacter))
            events.push_back(event);
        return event.type == handledType ? 1 : 0;
    }
    bool OnDropFiles(const std::vector<YString>& paths) override
    {
        dropped = paths;
        return true;
    }
    void Rescale(double old, double now) override { rescales.push_back({old, now}); }
    std::vector<YInputEvent> events;
    std::vector<YString> dropped;
    std::vector<std::pair<double, double>> rescales;
    int32_t handledType = -100;
};

uint64_t g_Now = 0;
uint64_t FakeNow() { return g_Now; }

std::vector<std::u16string> g_Boxes;
void CollectBox(const char16_t* text, const char16_t*, uint32_t) { g_Boxes.emplace_back(text); }

std::string Narrow(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out.push_back(char(s[i]));
    return out;
}

void Drain()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

uint32_t FramePixel(HWND hwnd, int x, int y)
{
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!Headless::GetFrame(hwnd, pixels, width, height) || x >= width || y >= height) return 0;
    return pixels[size_t(y) * size_t(width) + size_t(x)];
}

LPARAM PointParam(int x, int y) { return LPARAM(uint16_t(x)) | (LPARAM(uint16_t(y)) << 16); }

class NativeWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SIRELO_HEADLESS", "1", 1);
        ASSERT_TRUE(ResetBackend());
        Headless::ResetScreens();
        g_GPUAcceleration = 0;
        g_HighDPI = true;
        g_Boxes.clear();
        SetMessageBoxObserver(&CollectBox);
        MakeSystem();
    }
    void TearDown() override
    {
        windows.clear();
        desktop.reset();
        YWindows::Set(nullptr);
        guiSystem.reset();
        Drain();
        SetMessageBoxObserver(nullptr);
        YWin32WindowSystem::SetClockForTests(nullptr);
        Headless::ResetScreens();
        unsetenv("SIRELO_HEADLESS");
        ResetBackend();
    }
    void MakeSystem()
    {
        windows.clear();
        desktop.reset();
        YWindows::Set(nullptr);
        guiSystem.reset();
        guiSystem = std::make_unique<YWindows>();
        YWindows::Set(guiSystem.get());
        guiSystem->EnsureWindowSystem(nullptr);
        system = guiSystem->GetWindowSystem();
        context.windowSystem = system;
        desktop = std::make_unique<YControl>(nullptr, YString("Desktop"), &context);
        desktop->flags.isDesktop = true;
    }
    // A realised window of the given size with a blue block at (40, 20), 30 x 20.
    RecordingWindow* NewWindow(YPoint at = {100, 100}, YPoint size = {200, 100}, bool child = false)
    {
        windows.emplace_back(YControl::Create<RecordingWindow>(desktop.get(), YString("Main")));
        auto* w = static_cast<RecordingWindow*>(windows.back().get());
        w->size = size;
        w->colour = 0xFF000000u;
        block = YControl::Create<FillControl>(w, YString("Block"));
        block->absolutePosition = {40, 20};
        block->size = {30, 20};
        // What the placement pass would give them.
        w->visibleRect = {0, 0, size.x - 1, size.y - 1};
        block->visibleRect = {0, 0, 29, 19};
        w->flags.windowRealised = true;
        system->CreateNativeWindow(w, YString("Test"), false, at, size, child);
        return w;
    }
    HWND Handle(YControl* w) const { return system->GetNativeHandle(w); }
    // Shows and paints the window, then puts the pointer at (x, y) in it.
    HWND ShownWithPointerAt(RecordingWindow* w, int x, int y)
    {
        ShowAndPaint(w);
        HWND h = Handle(w);
        Headless::InjectMotion(h, x, y);
        Drain();
        return h;
    }
    void ShowAndPaint(YControl* w)
    {
        system->ShowWindowNormal(w);
        system->ActivateWindow(w);
        Drain();
    }

    std::unique_ptr<YWindows> guiSystem;
    YWin32WindowSystem* system = nullptr;
    YGUIContext context;
    std::unique_ptr<YControl> desktop;
    std::vector<std::unique_ptr<YControl>> windows;
    FillControl* block = nullptr;
};
}  // namespace

// ---- native windows ----

TEST_F(NativeWindowTest, ClassNameCarriesTheObjectAddress)
{
    char hex[32];
    std::snprintf(hex, sizeof hex, "YWindow%llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(system)));
    EXPECT_EQ(std::u16string(hex, hex + std::strlen(hex)), system->GetClassName());
    EXPECT_EQ(system->GetCapabilities(), 3);
}

TEST_F(NativeWindowTest, RecordGoesToTheFirstFreeSlotFromSevenWrappingRound)
{
    struct Case
    {
        std::vector<int> taken;
        int expected;
    };
    const Case cases[] = {{{}, 7}, {{7}, 8}, {{7, 8, 9, 10, 11, 12, 13, 14, 15}, 0}, {{7, 8, 9, 10, 11, 12, 13, 14, 15, 0}, 1}};
    for (const Case& c : cases)
    {
        windows.emplace_back(YControl::Create<RecordingWindow>(desktop.get(), YString("W")));
        YControl* w = windows.back().get();
        w->size = {50, 50};
        YAttachedObject other;
        for (int index : c.taken) w->extensionSlots.InsertBorrowed(0x12345678u + uint32_t(index), index, &other);
        system->CreateNativeWindow(w, YString("W"), false, {0, 0}, {50, 50}, false);
        EXPECT_EQ(w->extensionSlots.Find(YNativeWindow::kTag, YNativeWindow::kHomeSlot), c.expected);
        EXPECT_NE(Handle(w), nullptr);
        system->DestroyWindow(w);
        EXPECT_EQ(w->extensionSlots.Find(YNativeWindow::kTag, YNativeWindow::kHomeSlot), -1);
        for (int index : c.taken) w->extensionSlots.Remove(0x12345678u + uint32_t(index), index);
    }
}

TEST_F(NativeWindowTest, DestroyingTwiceDoesNothingTheSecondTime)
{
    RecordingWindow* w = NewWindow();
    HWND h = Handle(w);
    ASSERT_TRUE(IsWindow(h));
    EXPECT_EQ(GetWindowLongPtrW(h, GWL_STYLE), LONG_PTR(0x840B0000u));
    system->DestroyWindow(w);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(YNativeWindow::Find(w), nullptr);
    system->DestroyWindow(w);
    EXPECT_EQ(Handle(w), nullptr);
}

TEST_F(NativeWindowTest, EmbeddingSetsTheChildStyleAndANullParentRestoresThePopUp)
{
    HWND host = CreateWindowExW(0, u"STATIC", u"host", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    RecordingWindow* w = NewWindow({500, 500}, {200, 100}, true);
    HWND h = Handle(w);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 0);  // a child window is made at 0, 0 whatever position is given
    EXPECT_EQ(r.top, 0);
    system->SetNativeParent(w, host);
    EXPECT_EQ(GetParent(h), host);
    EXPECT_EQ(GetWindowLongPtrW(h, GWL_STYLE), LONG_PTR(0x440B0000u));
    EXPECT_EQ(YNativeWindow::Find(w)->nativeParent, host);
    // Only the size changes inside the host.
    system->SetWindowRect(w, {300, 200, 300 + 149, 200 + 79});
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, 150);
    POINT origin{0, 0};
    MapWindowPoints(h, host, &origin, 1);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    system->SetNativeParent(w, nullptr);
    EXPECT_EQ(GetParent(h), nullptr);
    EXPECT_EQ(GetWindowLongPtrW(h, GWL_STYLE), LONG_PTR(0x840B0000u));
    system->DestroyWindow(w);
    DestroyWindow(host);
}

TEST_F(NativeWindowTest, OnlyAChildWindowOfADpiAwareProcessGetsTheScaleTimer)
{
    ASSERT_NE(system->GetDpiAwareness(), 0);
    RecordingWindow* child = NewWindow({0, 0}, {100, 100}, true);
    RecordingWindow* top = NewWindow({0, 0}, {100, 100}, false);
    EXPECT_TRUE(KillTimer(Handle(child), 0));
    EXPECT_FALSE(KillTimer(Handle(top), 0));

    g_HighDPI = false;  // high-DPI handling off: the process counts as unaware
    MakeSystem();
    EXPECT_EQ(system->GetDpiAwareness(), 0);
    EXPECT_EQ(system->GetScaleFactor(nullptr), 1.0);
    RecordingWindow* unaware = NewWindow({0, 0}, {100, 100}, true);
    EXPECT_FALSE(KillTimer(Handle(unaware), 0));
}

// ---- OpenGL set-up ----

TEST_F(NativeWindowTest, FailedOpenGLSetUpWarnsOnceAndLaterWindowsDrawInSoftware)
{
    g_GPUAcceleration = 1;
    RecordingWindow* first = NewWindow();
    ASSERT_EQ(g_Boxes.size(), 1u);
    const std::u16string& text = g_Boxes[0];
    EXPECT_EQ(text.rfind(u"Sorry, your system is out of GPU resources. ", 0), 0u);
    EXPECT_NE(text.find(u"\n\nInformation: Error opening OpenGL library. No display."), std::u16string::npos);
    EXPECT_EQ(g_GPUAcceleration.load(), 0);
    RecordingWindow* second = NewWindow();
    EXPECT_EQ(g_Boxes.size(), 1u);
    ShowAndPaint(second);
    EXPECT_EQ(FramePixel(Handle(second), 50, 30), kBlue);
    (void)first;
}

TEST_F(NativeWindowTest, ModeZeroTriesNoOpenGL)
{
    NewWindow();
    EXPECT_TRUE(g_Boxes.empty());
}

// ---- paint cycle ----

TEST_F(NativeWindowTest, PaintShowsTheControlsInTheFrame)
{
    RecordingWindow* w = NewWindow();
    ShowAndPaint(w);
    EXPECT_EQ(FramePixel(Handle(w), 50, 30), kBlue);
    EXPECT_EQ(FramePixel(Handle(w), 40, 20), kBlue);
    EXPECT_EQ(FramePixel(Handle(w), 69, 39), kBlue);
    EXPECT_EQ(FramePixel(Handle(w), 70, 30), 0xFF000000u);
    EXPECT_EQ(FramePixel(Handle(w), 10, 10), 0xFF000000u);
    RECT r;
    EXPECT_FALSE(GetUpdateRect(Handle(w), &r, FALSE));

    // The screenshot is the same picture with alpha 255.
    YBitmap shot;
    w->GetScreenShot(shot);
    ASSERT_EQ(shot.GetWidth(), 200);
    EXPECT_EQ(shot.GetPixel(50, 30), kBlue);
}

namespace
{
class PaintCounter : public YControl
{
public:
    using YControl::YControl;
    void Paint(YDrawer&) override { ++paints; }
    int paints = 0;
};
}  // namespace

TEST_F(NativeWindowTest, InDocumentationModeAPaintDrawsEveryControl)
{
    RecordingWindow* w = NewWindow();
    auto* counter = YControl::Create<PaintCounter>(w, YString("Counter"));
    counter->absolutePosition = {100, 10};
    counter->size = {20, 20};
    counter->visibleRect = {0, 0, 19, 19};
    ShowAndPaint(w);
    w->fullRepaint = false;  // paints only what was marked from now on
    const int first = counter->paints;
    EXPECT_GE(first, 1);
    YBitmap shot;
    system->RenderWindow(w, shot);
    EXPECT_EQ(counter->paints, first);  // nothing marked: nothing painted again
    context.documentationMode = 1;
    system->RenderWindow(w, shot);
    context.documentationMode = 0;
    EXPECT_EQ(counter->paints, first + 1);
}

TEST_F(NativeWindowTest, PaintAfterAResizeCopiesTheWholeWindow)
{
    RecordingWindow* w = NewWindow();
    ShowAndPaint(w);
    HWND h = Handle(w);
    block->colour = kRed;
    w->size = {240, 120};
    w->visibleRect = {0, 0, 239, 119};
    system->SetWindowRect(w, {100, 100, 100 + 239, 100 + 119});
    // Only a corner is asked for, yet the new back buffer reaches the window whole.
    ValidateRect(h, nullptr);
    const RECT corner{0, 0, 5, 5};
    InvalidateRect(h, &corner, FALSE);
    Drain();
    EXPECT_EQ(FramePixel(h, 50, 30), kRed);
    EXPECT_EQ(FramePixel(h, 230, 110), 0xFF000000u);

    // Without a resize only the update rectangle is copied.
    block->colour = kBlue;
    InvalidateRect(h, &corner, FALSE);
    Drain();
    EXPECT_EQ(FramePixel(h, 50, 30), kRed);
}

// ---- message table ----

TEST_F(NativeWindowTest, MessageTableAnswers)
{
    RecordingWindow* w = NewWindow();
    HWND h = Handle(w);
    struct Case
    {
        UINT message;
        LRESULT expected;
    };
    const Case cases[] = {{WM_NCHITTEST, 1}, {WM_ERASEBKGND, 1}, {WM_SETCURSOR, 1}, {WM_CREATE, 0}, {0x0053, 0}};
    for (const Case& c : cases) EXPECT_EQ(SendMessageW(h, c.message, 0, PointParam(5, 5)), c.expected) << c.message;
}

TEST_F(NativeWindowTest, SizingIsClampedByTheWindowLimits)
{
    RecordingWindow* w = NewWindow();
    struct Case
    {
        bool resizable;
        int32_t minimum, maximum, proposed, expected;
    };
    const Case cases[] = {
        {true, 100, YControl::kUnlimited, 300, 300},
        {true, 100, 200, 300, 201},
        {true, 100, 200, 50, 101},
        {false, 100, YControl::kUnlimited, 300, 101},
        {false, 100, 200, 20, 101},
        {true, 0, YControl::kUnlimited, 5000, 5000},
    };
    for (const Case& c : cases)
    {
        w->flags.resizableX = w->flags.resizableY = c.resizable;
        w->minimumSize = {c.minimum, c.minimum};
        w->maximumSize = {c.maximum, c.maximum};
        RECT r{10, 20, 10 + c.proposed, 20 + c.proposed};
        SendMessageW(Handle(w), WM_SIZING, 8, reinterpret_cast<LPARAM>(&r));
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.top, 20);
        EXPECT_EQ(r.right - r.left, c.expected) << c.proposed;
        EXPECT_EQ(r.bottom - r.top, c.expected) << c.proposed;
    }
}

TEST_F(NativeWindowTest, SystemMaximizeCoversTheWorkAreaOfASecondScreen)
{
    Headless::SetScreens({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96}, {{1920, 0, 3200, 1024}, {1920, 30, 3200, 1024}, 96}});
    RecordingWindow* w = NewWindow({2000, 200}, {300, 200});
    HWND h = Handle(w);
    ShowAndPaint(w);
    ShowWindow(h, SW_MAXIMIZE);
    Drain();
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 1920);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right, 3200);
    EXPECT_EQ(r.bottom, 1024);
    EXPECT_FALSE(IsZoomed(h));
}

TEST_F(NativeWindowTest, MaximizeAndRestoreGiveBackTheOldRectangle)
{
    Headless::SetScreens({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96}, {{1920, 0, 3200, 1024}, {1920, 30, 3200, 1024}, 96}});
    RecordingWindow* w = NewWindow({2000, 200}, {300, 200});
    ShowAndPaint(w);
    system->MaximizeWindow(w);
    EXPECT_TRUE(system->IsWindowMaximized(w));
    const YRect maximized = system->GetWindowBounds(w);
    EXPECT_EQ(maximized.left, 1920);
    EXPECT_EQ(maximized.right, 3199);
    system->MaximizeWindow(w);  // a second call keeps the first saved bounds
    system->RestoreWindow(w);
    const YRect back = system->GetWindowBounds(w);
    EXPECT_EQ(back.left, 2000);
    EXPECT_EQ(back.top, 200);
    EXPECT_EQ(back.right, 2299);
    EXPECT_EQ(back.bottom, 399);
    EXPECT_FALSE(system->IsWindowMaximized(w));
    YControl unrealised(desktop.get(), YString("None"));
    const YRect none = system->GetWindowBounds(&unrealised);
    EXPECT_EQ(none.right, -1);
}

TEST_F(NativeWindowTest, DroppedFilesArriveAsAbsolutePathsInOrder)
{
    RecordingWindow* w = NewWindow();
    const std::u16string names[] = {u"a.wav", u"/tmp/b c.wav", u"sub/c.wav"};
    HDROP drop = CreateDrop(names, 3, POINT{5, 5});
    EXPECT_EQ(SendMessageW(Handle(w), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0), 0);
    ASSERT_EQ(w->dropped.size(), 3u);
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(Narrow(w->dropped[0]), cwd + "/a.wav");
    EXPECT_EQ(Narrow(w->dropped[1]), "/tmp/b c.wav");
    EXPECT_EQ(Narrow(w->dropped[2]), cwd + "/sub/c.wav");
}

TEST_F(NativeWindowTest, MessagesUnderAnotherThreadsGuardGoToTheDefaultProcedure)
{
    RecordingWindow* w = NewWindow();
    ShowAndPaint(w);
    HWND h = Handle(w);
    std::promise<void> held, release;
    std::thread other([&] {
        YWindowsCallGuard guard(system);
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    w->events.clear();
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(50, 30));
    EXPECT_TRUE(w->events.empty());
    // A refused paint is asked for again instead of being lost.
    block->colour = kRed;
    InvalidateRect(h, nullptr, FALSE);
    SendMessageW(h, WM_PAINT, 0, 0);
    RECT r;
    EXPECT_TRUE(GetUpdateRect(h, &r, FALSE));
    EXPECT_EQ(FramePixel(h, 50, 30), kBlue);
    release.set_value();
    other.join();
    Drain();
    EXPECT_EQ(FramePixel(h, 50, 30), kRed);
    // On the guard's own thread messages are handled.
    {
        YWindowsCallGuard guard(system);
        SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(100, 60));
    }
    EXPECT_EQ(w->events.size(), 1u);
}

TEST_F(NativeWindowTest, HideFromAnotherThreadIsPostedToTheGUIThread)
{
    RecordingWindow* w = NewWindow();
    ShowAndPaint(w);
    std::thread([&] { system->HideWindow(w); }).join();
    EXPECT_TRUE(system->IsWindowShown(w));
    Drain();
    EXPECT_FALSE(system->IsWindowShown(w));
    std::thread([&] { system->ShowWindowNormal(w); }).join();
    EXPECT_FALSE(system->IsWindowShown(w));
    Drain();
    EXPECT_TRUE(system->IsWindowShown(w));
}

// ---- input ----

TEST_F(NativeWindowTest, UnhandledDoubleClickBecomesAPressWhereThePointerIs)
{
    RecordingWindow* w = NewWindow();
    HWND h = ShownWithPointerAt(w, 70, 40);
    w->events.clear();
    SendMessageW(h, WM_LBUTTONDBLCLK, MK_LBUTTON, PointParam(10, 10));
    ASSERT_EQ(w->events.size(), 2u);
    EXPECT_EQ(w->events[0].type, YInputEvent::kLeftDoubleClick);
    EXPECT_EQ(w->events[0].position.x, 10);
    EXPECT_EQ(w->events[1].type, YInputEvent::kLeftPress);
    EXPECT_EQ(w->events[1].position.x, 70);
    EXPECT_EQ(w->events[1].position.y, 40);

    w->events.clear();
    w->handledType = YInputEvent::kRightDoubleClick;
    SendMessageW(h, WM_RBUTTONDBLCLK, MK_RBUTTON, PointParam(10, 10));
    ASSERT_EQ(w->events.size(), 1u);
    EXPECT_EQ(w->events[0].type, YInputEvent::kRightDoubleClick);
}

TEST_F(NativeWindowTest, WheelUsesThePointerPositionNotLParam)
{
    RecordingWindow* w = NewWindow();
    HWND h = ShownWithPointerAt(w, 33, 44);
    for (int delta : {120, -240})
    {
        w->events.clear();
        SendMessageW(h, WM_MOUSEWHEEL, WPARAM(uint16_t(int16_t(delta))) << 16, PointParam(900, 900));
        ASSERT_EQ(w->events.size(), 1u);
        EXPECT_EQ(w->events[0].type, YInputEvent::kWheel);
        EXPECT_EQ(w->events[0].wheelDelta, delta);
        EXPECT_EQ(w->events[0].position.x, 33);
        EXPECT_EQ(w->events[0].position.y, 44);
    }
}

TEST_F(NativeWindowTest, ClicksRightAfterAWindowWasHiddenAreSwallowed)
{
    YWin32WindowSystem::SetClockForTests(&FakeNow);
    RecordingWindow* w = NewWindow();
    // A press nobody takes counts as handled only in windows that start moves.
    w->flags.styleDragArea = w->flags.movableByDrag = false;
    w->flags.resizableX = w->flags.resizableY = false;
    RecordingWindow* popup = NewWindow({400, 400}, {50, 50});
    ShowAndPaint(popup);
    ShowAndPaint(w);
    HWND h = Handle(w);
    g_Now = 1000;
    system->HideWindow(popup);
    struct Case
    {
        uint64_t at;
        UINT message;
        LRESULT result;
        size_t delivered;
    };
    const Case cases[] = {{1099, WM_MOUSEMOVE, 0, 1}, {1099, WM_LBUTTONDOWN, 1, 0}, {1100, WM_LBUTTONDOWN, 0, 1},
                          {1050, WM_LBUTTONDOWN, 0, 1}};  // once over, the interval stays closed
    for (const Case& c : cases)
    {
        g_Now = c.at;
        w->events.clear();
        EXPECT_EQ(SendMessageW(h, c.message, 0, PointParam(5, 5)), c.result) << c.at;
        EXPECT_EQ(w->events.size(), c.delivered) << c.at;
    }
}

TEST_F(NativeWindowTest, KeyboardInputOffDropsKeys)
{
    RecordingWindow* w = NewWindow();
    ShowAndPaint(w);
    HWND h = Handle(w);
    w->events.clear();
    system->SetInputEnabled(true, false);
    SendMessageW(h, WM_KEYDOWN, 0x41, 0);
    SendMessageW(h, WM_CHAR, u'a', 0);
    EXPECT_TRUE(w->events.empty());
    system->SetInputEnabled(true, true);
    SendMessageW(h, WM_KEYDOWN, 0x41, 0);
    SendMessageW(h, WM_CHAR, u'a', 0);
    ASSERT_EQ(w->events.size(), 2u);
    EXPECT_EQ(w->events[0].type, YInputEvent::kKeyDown);
    EXPECT_EQ(w->events[0].keyCode, 0x41);
    EXPECT_EQ(w->events[1].type, YInputEvent::kCharacter);
    EXPECT_EQ(w->events[1].character, u'a');
    // A key nobody takes stays unhandled: it is not handed on to other windows.
    RecordingWindow* other = NewWindow({400, 400}, {50, 50});
    (void)other;
    w->events.clear();
    EXPECT_EQ(SendMessageW(h, WM_KEYDOWN, 0x42, 0), 0);
    MSG posted;
    EXPECT_FALSE(PeekMessageW(&posted, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    // Mouse input off: no button event either.
    w->events.clear();
    system->SetInputEnabled(false, true);
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(5, 5));
    EXPECT_TRUE(w->events.empty());
}

TEST_F(NativeWindowTest, WindowScaleFollowsTheScreenDpi)
{
    for (uint32_t dpi : {120u, 72u})
    {
        Headless::ResetScreens();
        MakeSystem();
        RecordingWindow* w = NewWindow();
        EXPECT_DOUBLE_EQ(system->GetScaleFactor(w), 1.0);
        // The screen changes its DPI: the next check tells the control once, with no lower bound.
        Headless::SetScreens({{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, dpi}});
        system->UpdateWindowScale(w);
        system->UpdateWindowScale(w);
        const double expected = dpi / 96.0;
        EXPECT_DOUBLE_EQ(system->GetScaleFactor(w), expected) << dpi;
        ASSERT_EQ(w->rescales.size(), 1u) << dpi;
        EXPECT_DOUBLE_EQ(w->rescales[0].first, 1.0);
        EXPECT_DOUBLE_EQ(w->rescales[0].second, expected);
    }
}

// ---- invalidation ----

namespace
{
bool SameRect(const YRect& a, const YRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string RectText(const YRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

class InvalidationTest : public NativeWindowTest
{
protected:
    // A 300 x 200 window that repaints partially, with a 40 x 40 control at (100, 50).
    void SetUp() override
    {
        NativeWindowTest::SetUp();
        w = NewWindow({0, 0}, {300, 200});
        w->fullRepaint = false;
        c = YControl::Create<FillControl>(w, YString("C"));
        c->absolutePosition = {100, 50};
        c->size = {40, 40};
        c->visibleRect = {0, 0, 39, 39};
    }
    RecordingWindow* w = nullptr;
    FillControl* c = nullptr;
};
}  // namespace

TEST_F(InvalidationTest, InvalidatedRectanglesCollectInTheWindowsPendingRectangle)
{
    c->InvalidateRect({0, 0, 9, 9});
    EXPECT_EQ(w->invalidPending, 1);
    EXPECT_TRUE(SameRect(w->pendingInvalid, {100, 50, 110, 60})) << RectText(w->pendingInvalid);
    c->InvalidateRect({20, 20, 29, 29});
    EXPECT_TRUE(SameRect(w->pendingInvalid, {100, 50, 130, 80})) << RectText(w->pendingInvalid);
    EXPECT_TRUE(SameRect(c->dirtyRect, {0, 0, 29, 29})) << RectText(c->dirtyRect);
    // Inside the dirty area already: nothing new reaches the window.
    w->pendingInvalid = {0, 0, -1, -1};
    c->InvalidateRect({2, 2, 5, 5});
    EXPECT_TRUE(SameRect(w->pendingInvalid, {0, 0, -1, -1}));

    // Flushing hands it to the system, and empties it.
    w->pendingInvalid = {100, 50, 110, 60};
    ValidateRect(Handle(w), nullptr);
    w->FlushInvalidRect();
    RECT r;
    ASSERT_TRUE(GetUpdateRect(Handle(w), &r, FALSE));
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right, 110);
    EXPECT_EQ(r.bottom, 60);
    EXPECT_EQ(w->invalidPending, 0);
    EXPECT_TRUE(SameRect(w->pendingInvalid, {0, 0, -1, -1}));
}

TEST_F(InvalidationTest, MarkingMergesIntoTheWindowWithinItsVisibleRectangle)
{
    w->visibleRect = {0, 0, 104, 199};
    EXPECT_TRUE(c->MarkDirty({0, 0, 9, 9}));
    EXPECT_TRUE(SameRect(w->dirtyRect, {100, 50, 104, 59})) << RectText(w->dirtyRect);
    EXPECT_FALSE(c->MarkDirty({0, 0, 9, 9}));
    EXPECT_FALSE(c->MarkDirty({5, 5, 4, 4}));  // empty
    w->fullRepaint = true;
    EXPECT_FALSE(c->MarkDirty({10, 10, 12, 12}));
}

TEST_F(InvalidationTest, WithoutANativeWindowNothingChanges)
{
    system->DestroyWindow(w);
    c->InvalidateRect({0, 0, 9, 9});
    EXPECT_EQ(w->invalidPending, 0);
    EXPECT_EQ(c->dirty, 0);
}

TEST_F(InvalidationTest, WholeRepaintOnlyRaisesThePendingFlag)
{
    w->fullRepaint = true;
    c->InvalidateRect({0, 0, 9, 9});
    EXPECT_EQ(w->invalidPending, 1);
    EXPECT_EQ(c->dirty, 0);
    ValidateRect(Handle(w), nullptr);
    w->FlushInvalidRect();
    RECT r;
    ASSERT_TRUE(GetUpdateRect(Handle(w), &r, FALSE));
    EXPECT_EQ(r.right - r.left, 299);  // the whole window, handed over inclusive
}

TEST_F(InvalidationTest, APartialPaintRepaintsOnlyWhatWasMarked)
{
    block->colour = kBlue;
    FillControl* other = YControl::Create<FillControl>(w, YString("Other"));
    other->absolutePosition = {200, 120};
    other->size = {20, 20};
    other->visibleRect = {0, 0, 19, 19};
    ShowAndPaint(w);
    const YBitmap& buffer = YNativeWindow::Find(w)->backBuffer;
    EXPECT_EQ(buffer.GetPixel(210, 130), kBlue);
    block->colour = kRed;
    other->colour = kRed;
    block->InvalidateRect({0, 0, 29, 19});
    w->UpdateWindow();
    EXPECT_EQ(FramePixel(Handle(w), 50, 30), kRed);
    EXPECT_EQ(buffer.GetPixel(210, 130), kBlue);  // not marked, not painted
    EXPECT_EQ(block->dirty, 0);
}

TEST_F(InvalidationTest, AHiddenChildLosesItsDirtyStateAndIsNotPainted)
{
    ShowAndPaint(w);
    block->colour = kRed;
    block->InvalidateRect({0, 0, 29, 19});
    EXPECT_EQ(block->dirty, 1);
    block->flags.visible = false;
    w->InvalidateRect({0, 0, 5, 5});
    w->UpdateWindow();
    EXPECT_EQ(block->dirty, 0);
    EXPECT_EQ(block->paintPending, 0);
    EXPECT_TRUE(SameRect(block->dirtyRect, {0, 0, -1, -1}));
    // The window paints its own background where the block was; the block stays unpainted.
    EXPECT_EQ(YNativeWindow::Find(w)->backBuffer.GetPixel(50, 30), 0xFF000000u);
}

namespace
{
// Invalidates another control from a worker thread while it paints.
class InvalidatingControl : public FillControl
{
public:
    using FillControl::FillControl;
    void Paint(YDrawer& drawer) override
    {
        FillControl::Paint(drawer);
        if (!target) return;
        std::packaged_task<int64_t()> task([this] {
            AllocationCounter counter;
            target->InvalidateRect({0, 0, 9, 9});
            return counter.Count();
        });
        std::future<int64_t> done = task.get_future();
        std::thread worker(std::move(task));
        finished = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        worker.join();
        allocations = done.get();
        target = nullptr;
    }
    YControl* target = nullptr;
    bool finished = false;
    int64_t allocations = -1;
};
}  // namespace

TEST_F(InvalidationTest, InvalidatingFromAnotherThreadNeitherAllocatesNorWaitsForThePaint)
{
    auto* painter = YControl::Create<InvalidatingControl>(w, YString("Painter"));
    painter->absolutePosition = {0, 150};
    painter->size = {10, 10};
    painter->visibleRect = {0, 0, 9, 9};
    ShowAndPaint(w);
    // Activation repainted the window: that is handed over first.
    w->FlushInvalidRect();
    Drain();
    painter->target = c;
    painter->InvalidateRect({0, 0, 9, 9});
    w->UpdateWindow();
    EXPECT_TRUE(painter->finished);
    EXPECT_EQ(painter->allocations, 0);
    EXPECT_EQ(w->invalidPending, 1);
    EXPECT_TRUE(SameRect(w->pendingInvalid, {100, 50, 110, 60})) << RectText(w->pendingInvalid);
}

// ---- GUI tick ----

namespace
{
YWindows* g_TickingSystem = nullptr;
int g_RunsSeenInsideBox = -1;

struct TickListener : YEventListener
{
    ~TickListener() override { DisconnectAll(); }
    void OnEvent(const YEventArgs&)
    {
        ++runs;
        if (onRun) onRun();
    }
    int runs = 0;
    std::function<void()> onRun;
};

class TickTest : public NativeWindowTest
{
protected:
    void SetUp() override
    {
        NativeWindowTest::SetUp();
        YParameterGUI::SetUpdateQueue(&queue);
        event.Connect(&listener, &TickListener::OnEvent);
    }
    void TearDown() override
    {
        event.CancelPending();
        YParameterGUI::SetUpdateQueue(nullptr);
        NativeWindowTest::TearDown();
    }
    void Queue()
    {
        YEventArgs args;
        ASSERT_TRUE(event.ExecuteDelayed(&queue, args));
    }
    YEventQueue queue;
    TickListener listener;
    YEventT<YEventArgs> event;
};
}  // namespace

TEST_F(TickTest, QueuedEventsWaitWhileAWarningBoxIsOpen)
{
    Queue();
    g_TickingSystem = guiSystem.get();
    SetMessageBoxObserver([](const char16_t*, const char16_t*, uint32_t) {
        g_TickingSystem->OnTimer();
        g_RunsSeenInsideBox = 0;
    });
    ShowWarningBox(YString("busy"));
    EXPECT_EQ(g_RunsSeenInsideBox, 0);
    EXPECT_EQ(listener.runs, 0);
    guiSystem->OnTimer();
    EXPECT_EQ(listener.runs, 1);
}

TEST_F(TickTest, ASizeAskedForByAHandlerIsAppliedInTheSameTick)
{
    RecordingWindow* first = NewWindow({100, 100}, {200, 100});
    guiSystem->GetWindowList().push_back(first);
    RecordingWindow* later = NewWindow({400, 100}, {200, 100});
    listener.onRun = [&] {
        first->RequestWindowSize({250, 150});
        // A window that joins the list during the tick gets its size too.
        guiSystem->GetWindowList().push_back(later);
        later->RequestWindowSize({120, 80});
    };
    Queue();
    guiSystem->OnTimer();
    const YRect a = system->GetWindowBounds(first);
    EXPECT_EQ(a.right - a.left + 1, 250);
    EXPECT_EQ(a.bottom - a.top + 1, 150);
    const YRect b = system->GetWindowBounds(later);
    EXPECT_EQ(b.right - b.left + 1, 120);
    EXPECT_EQ(b.bottom - b.top + 1, 80);
    guiSystem->GetWindowList().clear();
}

// ---- dispatch ----

namespace
{
struct ClickListener : YEventListener
{
    ~ClickListener() override { DisconnectAll(); }
    void OnClick(const YClickArgs&) { ++clicks; }
    void Consume(const YInputEventArgs& args) { args.event->type = YInputEvent::kStopped; }
    int clicks = 0;
};

// A button takes its presses and releases.
class ButtonControl : public FillControl
{
public:
    using FillControl::FillControl;
    int32_t OnInputEvent(YInputEvent& event) override
    {
        if (event.type <= YInputEvent::kMiddleDoubleClick) return 1;
        return FillControl::OnInputEvent(event);
    }
};

class DispatchTest : public NativeWindowTest
{
protected:
    void SetUp() override
    {
        NativeWindowTest::SetUp();
        context.eventQueue = &queue;
        w = NewWindow({0, 0}, {200, 100});
        w->frameRect = {0, 0, 199, 99};
        button = YControl::Create<ButtonControl>(w, YString("Button"));
        button->absolutePosition = {40, 20};
        button->size = {30, 20};
        button->visibleRect = button->frameRect = {0, 0, 29, 19};
        block->SetVisible(false);
        ShowAndPaint(w);
        button->leftClickSignal.Connect(&listener, &ClickListener::OnClick);
    }
    void TearDown() override
    {
        button->leftClickSignal.CancelPending();
        w->leftClickSignal.CancelPending();
        context.eventQueue = nullptr;
        NativeWindowTest::TearDown();
    }
    int32_t Send(int32_t type, YPoint at, int32_t synthetic = 0)
    {
        YInputEvent e;
        e.window = w;
        e.type = type;
        e.position = at;
        e.synthetic = synthetic;
        return w->DispatchEvent(e);
    }
    int ClicksAfterQueue()
    {
        queue.ExecutePending();
        return listener.clicks;
    }
    YEventQueue queue;
    ClickListener listener;
    RecordingWindow* w = nullptr;
    ButtonControl* button = nullptr;
};
}  // namespace

TEST_F(DispatchTest, AClickNeedsPressAndReleaseOnTheSameControl)
{
    const YPoint on{50, 30}, off{150, 80};
    struct Case
    {
        YPoint press, release;
        int clicks;
    };
    const Case cases[] = {{on, off, 0}, {off, on, 0}, {on, on, 1}};
    for (const Case& c : cases)
    {
        listener.clicks = 0;
        Send(YInputEvent::kLeftPress, c.press);
        Send(YInputEvent::kLeftRelease, c.release);
        EXPECT_EQ(ClicksAfterQueue(), c.clicks) << c.press.x << " -> " << c.release.x;
        EXPECT_FALSE(button->leftPressed);
        EXPECT_EQ(w->GetCaptureChild(), nullptr);
    }
}

TEST_F(DispatchTest, NativeMessagesReachTheButtonThroughTheCapture)
{
    HWND h = Handle(w);
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(50, 30));
    EXPECT_EQ(GetCapture(), h);
    EXPECT_EQ(w->GetCaptureChild(), button);
    SendMessageW(h, WM_LBUTTONUP, 0, PointParam(190, 90));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(ClicksAfterQueue(), 0);
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(50, 30));
    SendMessageW(h, WM_LBUTTONUP, 0, PointParam(60, 35));
    EXPECT_EQ(ClicksAfterQueue(), 1);
}

TEST_F(DispatchTest, AHandlerSettingTypeMinusOneStopsTheEvent)
{
    w->inputEvent.Connect(&listener, &ClickListener::Consume);
    EXPECT_EQ(Send(YInputEvent::kLeftPress, {50, 30}), 1);
    EXPECT_FALSE(button->leftPressed);
    EXPECT_EQ(w->GetFocusControl(), nullptr);
    w->inputEvent.RemoveListener(&listener);
    Send(YInputEvent::kLeftPress, {50, 30});
    EXPECT_TRUE(button->leftPressed);
}

TEST_F(DispatchTest, ASyntheticPressNeitherFocusesNorCaptures)
{
    Send(YInputEvent::kLeftPress, {50, 30}, 1);
    EXPECT_TRUE(button->leftPressed);
    EXPECT_EQ(w->GetFocusControl(), nullptr);
    EXPECT_EQ(w->GetCaptureChild(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    Send(YInputEvent::kLeftRelease, {50, 30});
    Send(YInputEvent::kLeftPress, {50, 30});
    EXPECT_EQ(w->GetFocusControl(), button);
    EXPECT_EQ(w->GetCaptureChild(), button);
    EXPECT_EQ(GetCapture(), Handle(w));
}

TEST_F(DispatchTest, TabWalksTheRingSkippingControlsThatCannotFocus)
{
    auto* second = YControl::Create<FillControl>(w, YString("Second"));
    auto* third = YControl::Create<FillControl>(w, YString("Third"));
    second->Enable(false);
    w->BuildTabRing();
    button->SetFocus();
    auto tab = [&](bool shift) {
        YInputEvent e;
        e.window = w;
        e.type = YInputEvent::kKeyDown;
        e.keyCode = 9;
        e.buttons = shift ? YInputEvent::kModifierShift : 0;
        return w->DispatchEvent(e);
    };
    EXPECT_EQ(tab(false), 1);
    EXPECT_EQ(w->GetFocusControl(), third);
    tab(false);
    EXPECT_EQ(w->GetFocusControl(), button);  // round the ring, past the window itself
    tab(true);
    EXPECT_EQ(w->GetFocusControl(), third);
}
}  // namespace YNativeWindowTest
