// The caption's export command on an X server (a private Xvfb the test starts, skipped with the
// reason without one). The test binds the command to a collapse button as the window style does;
// the clicks and modifier keys reach our window as X events from another client. The screenshot
// file holds exactly what the server shows in the window; a copy goes to "doc_export/screenshot"
// beside the test program.
#include "gui/controls/YControl.h"
#include "gui/controls/YGUIContext.h"
#include "gui/window/YGlobalGUISettings.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindowExport.h"
#include "gui/window/YWindows.h"

#include "core/YEvent.h"
#include "graphics/YBitmap.h"
#include "graphics/YDrawer.h"
#include "platform/win32/Win32User.h"
#include "runtime/YModule.h"

#include "MessagePump.h"
#include "TestXServer.h"
#include "support/TempUserFolders.h"

#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace YWindowExportX11Test
{
using namespace Win32;
namespace fs = std::filesystem;

namespace
{
constexpr int kWidth = 180, kHeight = 100;
constexpr YRect kButton{160, 4, 175, 19};

std::string Utf8(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out.push_back(char(s[i]));
    return out;
}

class BlockWindow : public YControl
{
public:
    using YControl::YControl;
    void Paint(YDrawer& drawer) override
    {
        drawer.FillRectangle({0, 0, kWidth - 1, kHeight - 1}, YColor::FromARGB(0xFF203040u), kBlendCopy);
        drawer.FillRectangle({10, 30, 69, 79}, YColor::FromARGB(0xFFC08020u), kBlendCopy);
        drawer.FillRectangle({80, 40, 119, 89}, YColor::FromARGB(0xFF30A050u), kBlendCopy);
        drawer.FillRectangle(kButton, YColor::FromARGB(0xFFE0E0E0u), kBlendCopy);
    }
};

// What the style does with the caption's collapse button: a left click collapses or expands the
// window, a right click runs the export command.
class CaptionBinding : public YEventListener
{
public:
    explicit CaptionBinding(YControl* window) : m_Window(window) {}
    void OnLeft(const YClickArgs&)
    {
        ++clicks;
        m_Window->ToggleCollapsed();
    }
    void OnRight(const YClickArgs&)
    {
        ++clicks;
        YWindowExport::RunExportCommand(*m_Window);
    }
    int clicks = 0;

private:
    YControl* m_Window;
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
        context.eventQueue = &queue;
        context.module = YModule::FindOrCreate(YString("Talvaro Sirelo"));
        desktop = std::make_unique<YControl>(nullptr, YString("Desktop"), &context);
        desktop->flags.isDesktop = true;
        window.reset(YControl::Create<BlockWindow>(desktop.get(), YString("Editor")));
        window->size = {kWidth, kHeight};
        window->visibleRect = window->frameRect = {0, 0, kWidth - 1, kHeight - 1};
        window->flags.windowRealised = true;
        window->flags.collapsable = true;
        window->flags.autoSaveState = false;
        window->collapsedSize = {kWidth, 24};
        button = YControl::Create<YControl>(window.get(), YString("Collapse"));
        button->absolutePosition = {kButton.left, kButton.top};
        button->position = button->absolutePosition;
        button->size = {kButton.right - kButton.left + 1, kButton.bottom - kButton.top + 1};
        button->frameRect = button->visibleRect = {0, 0, button->size.x - 1, button->size.y - 1};
        binding = std::make_unique<CaptionBinding>(window.get());
        button->leftClickSignal.Connect(binding.get(), &CaptionBinding::OnLeft);
        button->rightClickSignal.Connect(binding.get(), &CaptionBinding::OnRight);
        context.windowSystem->CreateNativeWindow(window.get(), YString("Editor"), false, {40, 50}, window->size, false);
        context.windowSystem->ShowWindowNormal(window.get());
        handle = context.windowSystem->GetNativeHandle(window.get());
        display = XOpenDisplay(nullptr);
    }
    ~Gui()
    {
        if (display) XCloseDisplay(display);
        button->leftClickSignal.CancelPending();
        button->rightClickSignal.CancelPending();
        window.reset();
        desktop.reset();
        YWindows::Set(nullptr);
        windows.reset();
    }
    ::Window Xid() const { return ::Window(X11WindowFromHwnd(handle)); }

    void Key(KeySym sym, bool press, unsigned int state)
    {
        XEvent e{};
        e.xkey.type = press ? KeyPress : KeyRelease;
        e.xkey.display = display;
        e.xkey.window = Xid();
        e.xkey.root = DefaultRootWindow(display);
        e.xkey.time = NextTime();
        e.xkey.state = state;
        e.xkey.keycode = XKeysymToKeycode(display, sym);
        e.xkey.same_screen = True;
        XSendEvent(display, Xid(), True, press ? KeyPressMask : KeyReleaseMask, &e);
    }
    void Button(unsigned int button, bool press, unsigned int state)
    {
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        const int x = (kButton.left + kButton.right) / 2, y = (kButton.top + kButton.bottom) / 2;
        XTranslateCoordinates(display, Xid(), DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
        XEvent e{};
        e.xbutton.type = press ? ButtonPress : ButtonRelease;
        e.xbutton.display = display;
        e.xbutton.window = Xid();
        e.xbutton.root = DefaultRootWindow(display);
        e.xbutton.time = NextTime();
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.x_root = rootX;
        e.xbutton.y_root = rootY;
        e.xbutton.state = state;
        e.xbutton.button = button;
        e.xbutton.same_screen = True;
        XSendEvent(display, Xid(), True, press ? ButtonPressMask : ButtonReleaseMask, &e);
    }
    // A click with the modifiers held down around it, as a user makes it; the click's event runs
    // while they are held.
    void Click(unsigned int which, bool control, bool shift, bool alt)
    {
        unsigned int state = 0;
        if (control) Key(XK_Control_L, true, state), state |= ControlMask;
        if (shift) Key(XK_Shift_L, true, state), state |= ShiftMask;
        if (alt) Key(XK_Alt_L, true, state), state |= Mod1Mask;
        const unsigned int held = which == Button1 ? Button1Mask : Button3Mask;
        Button(which, true, state);
        Button(which, false, state | held);
        XFlush(display);
        // The server delivers when it does: wait for the click's event (at most 5 s).
        const int before = binding->clicks;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (binding->clicks == before && std::chrono::steady_clock::now() < end)
        {
            PumpMessagesFor(20);
            queue.ExecutePending();
        }
        EXPECT_EQ(binding->clicks, before + 1) << "the click did not arrive";
        if (alt) Key(XK_Alt_L, false, state), state &= ~Mod1Mask;
        if (shift) Key(XK_Shift_L, false, state), state &= ~ShiftMask;
        if (control) Key(XK_Control_L, false, state);
        XFlush(display);
        PumpMessagesFor(100);
    }
    Time NextTime() { return m_Time += 1000; }  // far apart: never a double click

    std::unique_ptr<YWindows> windows;
    YEventQueue queue;
    YGUIContext context;
    std::unique_ptr<YControl> desktop;
    std::unique_ptr<YControl> window;
    YControl* button = nullptr;
    std::unique_ptr<CaptionBinding> binding;
    HWND handle = nullptr;
    Display* display = nullptr;
    Time m_Time = 10000;
};

int FileCount(const fs::path& folder)
{
    if (!fs::exists(folder)) return 0;
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder)) n += e.is_regular_file();
    return n;
}
}  // namespace

TEST(WindowExportX11, TheCollapseButtonsRightClickSavesScreenshotsAndTheStructure)
{
    if (const std::string why = UseTestXServer(); !why.empty()) GTEST_SKIP() << why;
    {
        Gui gui;
        ASSERT_NE(gui.display, nullptr);
        PumpMessagesFor(400);
        const fs::path shots =
            fs::path(Utf8(YModule::GetDataPath_File_User(gui.context.module, YString("SCREENSHOTS"), false))) / "Sirelo";
        fs::remove_all(shots);
        const fs::path structure = Utf8(YWindowExport::GetControlStructurePath(*gui.window));
        fs::remove(structure);

        // Without Ctrl or without Shift nothing happens.
        gui.Click(Button3, true, false, false);
        gui.Click(Button3, false, true, false);
        gui.Click(Button3, false, false, true);
        EXPECT_EQ(FileCount(shots), 0);
        EXPECT_FALSE(fs::exists(structure));

        gui.Click(Button3, true, true, false);
        ASSERT_TRUE(fs::exists(shots / "Sirelo00.png"));
        gui.Click(Button3, true, true, false);
        EXPECT_TRUE(fs::exists(shots / "Sirelo01.png"));
        EXPECT_EQ(FileCount(shots), 2);
        EXPECT_FALSE(gui.window->IsCollapsed());

        // The file holds what the server shows in the window.
        YBitmap saved;
        saved.LoadPNGFile(YString::FromCString((shots / "Sirelo00.png").c_str()));
        ASSERT_EQ(saved.GetWidth(), kWidth);
        ASSERT_EQ(saved.GetHeight(), kHeight);
        XImage* image = XGetImage(gui.display, gui.Xid(), 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) wrong += (XGetPixel(image, x, y) & 0xFFFFFF) != (saved.GetPixel(x, y) & 0xFFFFFF);
        XDestroyImage(image);
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(saved.GetPixel(20, 40) & 0xFFFFFF, 0xC08020u);
        const fs::path visible = fs::canonical("/proc/self/exe").parent_path() / "doc_export" / "screenshot";
        fs::create_directories(visible);
        fs::copy_file(shots / "Sirelo00.png", visible / "Sirelo00.png", fs::copy_options::overwrite_existing);

        // With Alt as well: the control structure instead of a picture.
        gui.Click(Button3, true, true, true);
        EXPECT_TRUE(fs::exists(structure));
        EXPECT_EQ(FileCount(shots), 2);

        // With all hundred numbers taken the next picture replaces 99.
        for (int i = 0; i < 100; ++i)
        {
            char name[32];
            std::snprintf(name, sizeof name, "Sirelo%02d.png", i);
            if (!fs::exists(shots / name)) std::ofstream(shots / name) << "taken";
        }
        gui.Click(Button3, true, true, false);
        EXPECT_EQ(FileCount(shots), 100);
        YBitmap last;
        last.LoadPNGFile(YString::FromCString((shots / "Sirelo99.png").c_str()));
        EXPECT_EQ(last.GetWidth(), kWidth);

        // A plain left click only collapses.
        gui.Click(Button1, false, false, false);
        EXPECT_TRUE(gui.window->IsCollapsed());
        EXPECT_EQ(FileCount(shots), 100);
    }
    ResetBackend();
}
}  // namespace YWindowExportX11Test
