// The editor's main control in a host's X window on an X server (a private Xvfb the test starts,
// skipped with the reason without one): our window becomes a child of the host's at its corner and
// the host's window shows the editor's colour blocks; closing takes it off and reopening brings the
// same editor back.
#include "gui/controls/YGUIContext.h"
#include "gui/controls/YMainEditorControl.h"
#include "gui/window/YGlobalGUISettings.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "graphics/YDrawer.h"
#include "platform/win32/Win32User.h"
#include "platform/win32/Win32WindowInternal.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "plugin/YAudioPluginInterface.h"

#include "MessagePump.h"
#include "QuietHost.h"
#include "TestXServer.h"

#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <memory>
#include <string>

namespace YMainEditorX11Test
{
using namespace Win32;

namespace
{
constexpr int kWidth = 160, kHeight = 90;
constexpr uint32_t kBackground = 0x102030u, kBlue = 0x2080C0u, kAmber = 0xE0A010u;

class BlockEditor : public YMainEditorControl
{
public:
    using YMainEditorControl::YMainEditorControl;
    void Paint(YDrawer& drawer) override
    {
        drawer.FillRectangle({0, 0, kWidth - 1, kHeight - 1}, YColor::FromARGB(0xFF000000u | kBackground), kBlendCopy);
        drawer.FillRectangle({10, 10, 59, 39}, YColor::FromARGB(0xFF000000u | kBlue), kBlendCopy);
        drawer.FillRectangle({70, 10, 99, 69}, YColor::FromARGB(0xFF000000u | kAmber), kBlendCopy);
    }
};

class BlockInstance : public YAudioPlugin
{
public:
    BlockInstance(const YAudioPluginDescriptor& d, YControl* desktop) : YAudioPlugin(d), m_Desktop(desktop) {}
    std::unique_ptr<YPluginEditor> BuildEditor() override
    {
        auto editor = std::make_unique<BlockEditor>(m_Desktop, YString("Editor"), this);
        editor->SetFixedSize({kWidth, kHeight});
        editor->size = {kWidth, kHeight};
        editor->visibleRect = {0, 0, kWidth - 1, kHeight - 1};
        editor->flags.windowRealised = true;
        return editor;
    }

private:
    YControl* m_Desktop;
};

Window ParentOf(Display* display, Window window)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    return parent;
}

uint32_t PixelAt(Display* display, Window window, int x, int y)
{
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFFu;
    const uint32_t pixel = uint32_t(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return pixel;
}
}  // namespace

TEST(MainEditorX11, TheEditorLivesInTheHostsWindow)
{
    if (const std::string why = UseTestXServer(); !why.empty()) GTEST_SKIP() << why;
    g_GPUAcceleration = 0;
    {
        auto windows = std::make_unique<YWindows>();
        YWindows::Set(windows.get());
        windows->EnsureWindowSystem(nullptr);
        YGUIContext context;
        context.windowSystem = windows->GetWindowSystem();
        context.allowOffscreen = true;
        YControl desktop(nullptr, YString("Desktop"), &context);
        desktop.flags.isDesktop = true;

        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        const Window hostWindow =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 400, 300, 0, 0, 0xFFFFFF);
        XMapWindow(display, hostWindow);
        XSync(display, False);

        QuietHost host;
        YAudioPluginDescriptor d;
        d.m_Name = YString("Blocks");
        auto owned = std::make_unique<BlockInstance>(d, &desktop);
        BlockInstance* instance = owned.get();
        host.AttachPlugin(std::move(owned), YString("Test"));

        // What a host adapter does on open.
        auto open = [&] {
            YPluginEditor* editor = instance->CreateEditor();
            editor->Realise();
            editor->SetHostWindow(hostWindow);
            instance->SetEditorOpen(true);
            editor->Show();
            PumpMessagesFor(400);
            XSync(display, False);
            return editor;
        };
        YPluginEditor* editor = open();
        const Window ours = Window(editor->GetNativeWindowId());
        ASSERT_NE(ours, 0u);
        EXPECT_EQ(ParentOf(display, ours), hostWindow);
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(display, ours, &attributes));
        EXPECT_EQ(attributes.map_state, IsViewable);
        EXPECT_EQ(attributes.width, kWidth);
        EXPECT_EQ(attributes.height, kHeight);
        EXPECT_EQ(attributes.x, 0);
        EXPECT_EQ(attributes.y, 0);
        // What the server shows in the host's window.
        EXPECT_EQ(PixelAt(display, hostWindow, 20, 20), kBlue);
        EXPECT_EQ(PixelAt(display, hostWindow, 80, 50), kAmber);
        EXPECT_EQ(PixelAt(display, hostWindow, 5, 80), kBackground);
        EXPECT_EQ(PixelAt(display, hostWindow, 200, 150), 0xFFFFFFu);  // the host's own, past the editor

        instance->SetEditorOpen(false);
        PumpMessagesFor(100);
        XSync(display, False);
        EXPECT_EQ(editor->GetNativeWindowId(), 0u);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        ASSERT_TRUE(XQueryTree(display, hostWindow, &root, &parent, &children, &count));
        if (children) XFree(children);
        EXPECT_EQ(count, 0u);

        YPluginEditor* again = open();
        EXPECT_EQ(again, editor);
        EXPECT_EQ(ParentOf(display, Window(again->GetNativeWindowId())), hostWindow);
        EXPECT_EQ(PixelAt(display, hostWindow, 20, 20), kBlue);

        instance->DestroyPluginWindow();
        XDestroyWindow(display, hostWindow);
        XCloseDisplay(display);
        YWindows::Set(nullptr);
    }
    ResetBackend();
}
}  // namespace YMainEditorX11Test
