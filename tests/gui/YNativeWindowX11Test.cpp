// A window of test controls on an X server (a private Xvfb the test starts, skipped with the
// reason without one), drawn in software: what the server shows equals the frame the headless
// back-end gives for the same window.
#include "gui/controls/YControl.h"
#include "gui/controls/YGUIContext.h"
#include "gui/window/YGlobalGUISettings.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"

#include "graphics/YBitmap.h"
#include "graphics/YDrawer.h"
#include "platform/headless/HeadlessScreen.h"
#include "platform/win32/Win32User.h"
#include "platform/win32/Win32WindowInternal.h"

#include "TestXServer.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace YNativeWindowX11Test
{
using namespace Win32;

namespace
{
constexpr int kWidth = 160, kHeight = 90;

// Colour blocks, a blitted picture and a half-transparent bitmap blended over them.
class PictureControl : public YControl
{
public:
    PictureControl(YControl* parent, const YString& name) : YControl(parent, name)
    {
        picture.SetSize(16, 12);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) picture.GetPixels()[y * 16 + x] = 0xFF000000u | uint32_t(x * 15) << 16 | uint32_t(y * 20);
        glass.SetSize(40, 20);
        for (int i = 0; i < 40 * 20; ++i) glass.GetPixels()[i] = 0x80FFFFFFu;
    }
    void Paint(YDrawer& drawer) override
    {
        drawer.FillRectangle({0, 0, kWidth - 1, kHeight - 1}, YColor::FromARGB(0xFF102030u), kBlendCopy);
        drawer.FillRectangle({10, 10, 59, 39}, YColor::FromARGB(0xFF2080C0u), kBlendCopy);
        drawer.FillRectangle({70, 10, 99, 69}, YColor::FromARGB(0xFFE0A010u), kBlendCopy);
        drawer.BitBlt({110, 10, 125, 21}, &picture, {0, 0}, 255, kBlendCopy);
        drawer.BitBlt({30, 30, 69, 49}, &glass, {0, 0}, 255, kBlendAlphaBlend);
    }
    YBitmap picture, glass;
};

struct Gui
{
    Gui()
    {
        g_GPUAcceleration = 0;
        windows = std::make_unique<YWindows>();
        YWindows::Set(windows.get());
        windows->EnsureWindowSystem(nullptr);
        context.windowSystem = windows->GetWindowSystem();
        desktop = std::make_unique<YControl>(nullptr, YString("Desktop"), &context);
        desktop->flags.isDesktop = true;
        window.reset(YControl::Create<PictureControl>(desktop.get(), YString("Shot")));
        window->size = {kWidth, kHeight};
        window->visibleRect = {0, 0, kWidth - 1, kHeight - 1};
        window->flags.windowRealised = true;
        context.windowSystem->CreateNativeWindow(window.get(), YString("Shot"), false, {50, 60}, window->size, false);
        context.windowSystem->ShowWindowNormal(window.get());
        handle = context.windowSystem->GetNativeHandle(window.get());
    }
    ~Gui()
    {
        window.reset();
        desktop.reset();
        YWindows::Set(nullptr);
        windows.reset();
    }
    std::unique_ptr<YWindows> windows;
    YGUIContext context;
    std::unique_ptr<YControl> desktop;
    std::unique_ptr<YControl> window;
    HWND handle = nullptr;
};

}  // namespace

TEST(NativeWindowX11, ServerShowsTheHeadlessFrameInSoftwareMode)
{
    std::vector<uint32_t> expected;
    {
        setenv("SIRELO_HEADLESS", "1", 1);
        ASSERT_TRUE(ResetBackend());
        Gui gui;
        PumpMessagesFor(50);
        int w = 0, h = 0;
        ASSERT_TRUE(Headless::GetFrame(gui.handle, expected, w, h));
        ASSERT_EQ(w, kWidth);
        ASSERT_EQ(h, kHeight);
    }
    if (const std::string why = UseTestXServer(); !why.empty()) GTEST_SKIP() << why;
    {
        Gui gui;
        PumpMessagesFor(500);
        Display* host = XOpenDisplay(nullptr);
        ASSERT_NE(host, nullptr);
        XImage* image = XGetImage(host, X11WindowFromHwnd(gui.handle), 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                wrong += (XGetPixel(image, x, y) & 0xFFFFFF) != (expected[size_t(y) * kWidth + size_t(x)] & 0xFFFFFF);
        XDestroyImage(image);
        XCloseDisplay(host);
        EXPECT_EQ(wrong, 0);
        // Spot checks of the picture itself: a block, the glass blended over a block, the blit.
        EXPECT_EQ(expected[size_t(20) * kWidth + 15] & 0xFFFFFF, 0x2080C0u);
        EXPECT_NE(expected[size_t(35) * kWidth + 35] & 0xFFFFFF, 0x2080C0u);
        EXPECT_EQ(expected[size_t(11) * kWidth + 111] & 0xFFFFFF, (15u << 16) | 20u);
    }
    ResetBackend();
}
}  // namespace YNativeWindowX11Test
