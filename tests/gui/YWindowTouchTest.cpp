// Touch and pen input on the headless back-end: pointer messages sent to a window become events
// of the control first touched, double taps, two-finger taps and the pointer slots.
#include "gui/controls/YControl.h"
#include "gui/controls/YGUIContext.h"
#include "gui/controls/YInputEvent.h"
#include "gui/window/YGlobalGUISettings.h"
#include "gui/window/YNativeWindow.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindowTouch.h"
#include "gui/window/YWindows.h"

#include "platform/headless/HeadlessScreen.h"
#include "platform/win32/Win32User.h"
#include "platform/win32/Win32WindowInternal.h"

#include "support/TestStyle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace YWindowTouchTest
{
using namespace Win32;

namespace
{
constexpr uint32_t kContact = 0x4, kFirstButton = 0x10, kSecondButton = 0x20;
constexpr int kWindowX = 100, kWindowY = 100;

struct Seen
{
    int32_t type;
    YPoint at;
    int32_t synthetic;
};

class TouchControl : public YControl
{
public:
    using YControl::YControl;
    // Pointer events only: hover, focus and activation events come and go with them.
    int32_t OnInputEvent(YInputEvent& event) override
    {
        if (YInputEvent::IsPointerType(event.type)) seen.push_back({event.type, event.position, event.synthetic});
        return event.type == unhandledType ? 0 : 1;
    }
    std::vector<Seen> seen;
    int32_t unhandledType = -100;
};

// Tries to move the system pointer from inside its press handler.
class PointerMovingControl : public YControl
{
public:
    using YControl::YControl;
    int32_t OnInputEvent(YInputEvent& event) override
    {
        if (event.type == YInputEvent::kLeftPress)
            moved = GetContext()->windowSystem->SetCursorWindowPos(GetWindow(), {5, 5});
        return 1;
    }
    bool moved = true;
};

uint64_t g_Now = 0;
uint64_t FakeNow() { return g_Now; }

std::vector<int32_t> Types(const TouchControl* c)
{
    std::vector<int32_t> types;
    for (const Seen& s : c->seen) types.push_back(s.type);
    return types;
}

class WindowTouchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SIRELO_HEADLESS", "1", 1);
        ASSERT_TRUE(ResetBackend());
        Headless::ResetScreens();
        g_GPUAcceleration = 0;
        g_Now = 10000;
        YWin32WindowSystem::SetClockForTests(&FakeNow);
        windows = std::make_unique<YWindows>();
        YWindows::Set(windows.get());
        windows->EnsureWindowSystem(nullptr);
        context.windowSystem = windows->GetWindowSystem();
        context.defaultStyle = &style;
        desktop = std::make_unique<YControl>(nullptr, YString("Desktop"), &context);
        desktop->flags.isDesktop = true;
        window.reset(YControl::Create<YControl>(desktop.get(), YString("Main")));
        window->size = {200, 100};
        window->visibleRect = {0, 0, 199, 99};
        left = YControl::Create<TouchControl>(window.get(), YString("Left"));
        right = YControl::Create<TouchControl>(window.get(), YString("Right"));
        left->size = right->size = {100, 100};
        right->absolutePosition = {100, 0};
        left->visibleRect = right->visibleRect = {0, 0, 99, 99};
        window->flags.windowRealised = true;
        context.windowSystem->CreateNativeWindow(window.get(), YString("Touch"), false, {kWindowX, kWindowY},
                                                 window->size, false);
        context.windowSystem->ShowWindowNormal(window.get());
        context.windowSystem->ActivateWindow(window.get());
        handle = context.windowSystem->GetNativeHandle(window.get());
    }
    void TearDown() override
    {
        window.reset();
        desktop.reset();
        YWindows::Set(nullptr);
        windows.reset();
        YWin32WindowSystem::SetClockForTests(nullptr);
        Headless::ResetScreens();
        unsetenv("SIRELO_HEADLESS");
        ResetBackend();
    }
    // A pointer message at (x, y) in the window.
    LRESULT Pointer(UINT message, int id, int x, int y, uint32_t flags = kContact | kFirstButton)
    {
        const WPARAM w = WPARAM(uint32_t(id) | flags << 16);
        const LPARAM l = LPARAM(uint16_t(x + kWindowX)) | LPARAM(uint16_t(y + kWindowY)) << 16;
        return SendMessageW(handle, message, w, l);
    }
    YTouchState& Touch() { return YNativeWindow::Find(window.get())->touch; }

    TestStyle style;  // metric 16 is 160 pixels, metric 150 is 1500
    std::unique_ptr<YWindows> windows;
    YGUIContext context;
    std::unique_ptr<YControl> desktop;
    std::unique_ptr<YControl> window;
    TouchControl* left = nullptr;
    TouchControl* right = nullptr;
    HWND handle = nullptr;
};
}  // namespace

TEST_F(WindowTouchTest, AFingerPressesMovesAndReleasesTheControlItFirstTouched)
{
    EXPECT_EQ(Pointer(WM_POINTERDOWN, 7, 20, 30), 1);
    EXPECT_EQ(Pointer(WM_POINTERUPDATE, 7, 150, 40), 1);
    EXPECT_EQ(Pointer(WM_POINTERUP, 7, 150, 40), 1);
    ASSERT_EQ(Types(left), (std::vector<int32_t>{YInputEvent::kLeftPress, YInputEvent::kMove, YInputEvent::kLeftRelease}));
    EXPECT_EQ(left->seen[0].at, (YPoint{20, 30}));
    EXPECT_EQ(left->seen[1].at, (YPoint{150, 40}));
    EXPECT_EQ(left->seen[0].synthetic, 1);  // the slot + 1
    EXPECT_TRUE(right->seen.empty());
    EXPECT_EQ(Touch().SlotsInUse(), 0);
}

TEST_F(WindowTouchTest, ThePointersButtonChoosesTheEventTypes)
{
    Pointer(WM_POINTERDOWN, 1, 150, 30, kContact | kSecondButton);
    Pointer(WM_POINTERUP, 1, 150, 30, kSecondButton);
    EXPECT_EQ(Types(right), (std::vector<int32_t>{YInputEvent::kRightPress, YInputEvent::kRightRelease}));
}

TEST_F(WindowTouchTest, AHoveringPenProducesNothingButItsLiftFreesItsSlot)
{
    EXPECT_EQ(Pointer(WM_POINTERDOWN, 3, 20, 30, kFirstButton), 0);
    EXPECT_EQ(Pointer(WM_POINTERUPDATE, 3, 25, 30, kFirstButton), 0);
    EXPECT_EQ(Touch().SlotsInUse(), 0);
    Pointer(WM_POINTERDOWN, 3, 20, 30);
    EXPECT_EQ(Touch().SlotsInUse(), 1);
    Pointer(WM_POINTERUP, 3, 20, 30, 0);
    EXPECT_EQ(Touch().SlotsInUse(), 0);
}

TEST_F(WindowTouchTest, ASecondTapSoonAndNearIsADoubleClick)
{
    struct Case
    {
        uint64_t gap;
        int dx;
        bool doubleClick;
    };
    for (const Case c : {Case{300, 10, true}, Case{399, 10, true}, Case{400, 10, false}, Case{300, 170, false}})
    {
        SCOPED_TRACE(testing::Message() << c.gap << " ms, " << c.dx << " px");
        left->seen.clear();
        right->seen.clear();
        g_Now += 10000;
        Pointer(WM_POINTERDOWN, 1, 20, 30);
        Pointer(WM_POINTERUP, 1, 20, 30);
        g_Now += c.gap;
        Pointer(WM_POINTERDOWN, 2, 20 + c.dx, 30);
        Pointer(WM_POINTERUP, 2, 20 + c.dx, 30);
        TouchControl* second = c.dx < 80 ? left : right;
        const int32_t expected = c.doubleClick ? YInputEvent::kLeftDoubleClick : YInputEvent::kLeftPress;
        ASSERT_GE(second->seen.size(), 2u);
        EXPECT_EQ(second->seen[second->seen.size() - 2].type, expected);
    }
    // A third quick tap starts afresh: the double tap zeroed the time of the last tap.
    left->seen.clear();
    g_Now += 100;
    Pointer(WM_POINTERDOWN, 3, 20, 30);
    EXPECT_EQ(left->seen.back().type, YInputEvent::kLeftPress);
}

TEST_F(WindowTouchTest, AnUnhandledDoubleTapBecomesAPress)
{
    left->unhandledType = YInputEvent::kLeftDoubleClick;
    Pointer(WM_POINTERDOWN, 1, 20, 30);
    Pointer(WM_POINTERUP, 1, 20, 30);
    left->seen.clear();
    g_Now += 200;
    Pointer(WM_POINTERDOWN, 2, 22, 30);
    const std::vector<int32_t> types = Types(left);
    ASSERT_GE(types.size(), 2u);
    EXPECT_EQ(types.front(), YInputEvent::kLeftDoubleClick);
    EXPECT_EQ(types.back(), YInputEvent::kLeftPress);
}

TEST_F(WindowTouchTest, ASecondFingerBesideARestingOneIsARightClickAtTheFirstFinger)
{
    Pointer(WM_POINTERDOWN, 1, 20, 30);
    g_Now += 150;
    EXPECT_EQ(Pointer(WM_POINTERDOWN, 2, 60, 40), 1);
    ASSERT_EQ(Types(left), (std::vector<int32_t>{YInputEvent::kLeftPress, YInputEvent::kLeftRelease,
                                                 YInputEvent::kRightPress}));
    EXPECT_EQ(left->seen[1].at, (YPoint{20, 30}));
    EXPECT_EQ(left->seen[2].at, (YPoint{20, 30}));
    EXPECT_EQ(Pointer(WM_POINTERUP, 2, 60, 40), 0);  // the second finger's lift sends nothing
    EXPECT_EQ(left->seen.size(), 3u);
    Pointer(WM_POINTERUP, 1, 20, 30);
    EXPECT_EQ(left->seen.back().type, YInputEvent::kRightRelease);
}

TEST_F(WindowTouchTest, ASixteenthPointerFreesEverySlotAndTakesTheFirst)
{
    YTouchState touch;
    for (int id = 1; id <= YTouchState::kSlots; ++id) EXPECT_EQ(touch.FindPointerSlot(id, true), id - 1);
    EXPECT_EQ(touch.FindPointerSlot(5, false), 4);
    EXPECT_EQ(touch.FindPointerSlot(99, false), -1);
    EXPECT_EQ(touch.FindPointerSlot(16, true), 0);
    EXPECT_EQ(touch.SlotsInUse(), 1);
    EXPECT_EQ(touch.FindPointerSlot(5, false), -1);
}

TEST_F(WindowTouchTest, AControlDeletedDuringATouchIsNotReached)
{
    Pointer(WM_POINTERDOWN, 1, 150, 30);
    ASSERT_EQ(right->seen.size(), 1u);
    right->SetParent(nullptr);
    std::unique_ptr<YControl>(right).reset();
    right = nullptr;
    EXPECT_EQ(Pointer(WM_POINTERUPDATE, 1, 160, 30), 0);
    EXPECT_EQ(Pointer(WM_POINTERUP, 1, 160, 30), 0);
}
TEST_F(WindowTouchTest, ControlsCannotMoveThePointerWhileATouchIsDelivered)
{
    PointerMovingControl* mover = YControl::Create<PointerMovingControl>(window.get(), YString("Mover"));
    mover->size = {100, 100};
    mover->visibleRect = {0, 0, 99, 99};
    left->size = {0, 0};
    left->visibleRect = {0, 0, -1, -1};
    Pointer(WM_POINTERDOWN, 3, 40, 50);
    EXPECT_FALSE(mover->moved);
    Pointer(WM_POINTERUP, 3, 40, 50);
    // Allowed again once the touch is handled.
    EXPECT_TRUE(context.windowSystem->SetCursorWindowPos(window.get(), {5, 5}));
}
}  // namespace YWindowTouchTest
