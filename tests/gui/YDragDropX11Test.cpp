// Files dropped by another X client (XDND) reach the control under an Xvfb the test starts;
// which URIs of a text/uri-list count as local files.
#include "gui/controls/YControl.h"
#include "gui/controls/YGUIContext.h"
#include "gui/window/YGlobalGUISettings.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"

#include "platform/win32/Win32User.h"
#include "platform/win32/Win32WindowInternal.h"
#include "platform/x11/X11DragDrop.h"

#include "support/PathText.h"
#include "TestXServer.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace YDragDropX11Test
{
using namespace Win32;

TEST(DroppedUris, OnlyLocalFileUrisBecomePaths)
{
    const std::string list = "# a comment\r\n"
                             "file:///tmp/a%20b.wav\r\n"
                             "file://localhost/tmp/c.wav\r\n"
                             "file://studio/tmp/mine.wav\r\n"
                             "file://elsewhere/tmp/theirs.wav\r\n"
                             "http://example.com/x.wav\r\n"
                             "file:///tmp/bad%2\r\n"
                             "file:///tmp/nul%00.wav\r\n"
                             "FILE:///tmp/upper.wav\n"
                             "file:///tmp/last%C3%A9.wav";
    EXPECT_EQ(X11DragDrop::LocalPaths(list, "studio"),
              (std::vector<std::string>{"/tmp/a b.wav", "/tmp/c.wav", "/tmp/mine.wav", "/tmp/last\xC3\xA9.wav"}));
}

namespace
{
class DropWindow : public YControl
{
public:
    using YControl::YControl;
    bool AcceptFiles(const std::vector<YString>& paths) override
    {
        received = paths;
        return true;
    }
    std::vector<YString> received;
};

// The other client: a drag source that drops a text/uri-list on a window.
struct Source
{
    Display* d = nullptr;
    ::Window w = 0;
    Atom Intern(const char* name) { return XInternAtom(d, name, False); }
    void Send(::Window target, const char* type, long l1, long l2, long l3)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = target;
        e.xclient.message_type = Intern(type);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(w);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        XSendEvent(d, target, False, NoEventMask, &e);
        XFlush(d);
    }
    // Pumps both sides until the source gets a message of that type (answering requests for
    // the drop's data meanwhile); returns its data.l[1].
    long Await(const char* type, const std::string& uris)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end)
        {
            PlatformPumpMessages(0);
            while (XPending(d))
            {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type == SelectionRequest)
                {
                    XSelectionEvent reply{};
                    reply.type = SelectionNotify;
                    reply.requestor = e.xselectionrequest.requestor;
                    reply.selection = e.xselectionrequest.selection;
                    reply.target = e.xselectionrequest.target;
                    reply.time = e.xselectionrequest.time;
                    reply.property = e.xselectionrequest.property;
                    XChangeProperty(d, reply.requestor, reply.property, reply.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(uris.data()), int(uris.size()));
                    XSendEvent(d, reply.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
                    XFlush(d);
                }
                else if (e.type == ClientMessage && e.xclient.message_type == Intern(type))
                {
                    return e.xclient.data.l[1];
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return -1;
    }
};
}  // namespace

TEST(DragDropX11, AnotherClientDropsTwoFilesAndTheControlReceivesBoth)
{
    if (const std::string why = UseTestXServer(); !why.empty()) GTEST_SKIP() << why;
    g_GPUAcceleration = 0;
    {
        auto windows = std::make_unique<YWindows>();
        YWindows::Set(windows.get());
        windows->EnsureWindowSystem(nullptr);
        YGUIContext context;
        context.windowSystem = windows->GetWindowSystem();
        auto desktop = std::make_unique<YControl>(nullptr, YString("Desktop"), &context);
        desktop->flags.isDesktop = true;
        std::unique_ptr<DropWindow> window(YControl::Create<DropWindow>(desktop.get(), YString("Drop")));
        window->flags.autoSaveState = false;
        window->flags.acceptFiles = true;
        window->size = {120, 80};
        window->visibleRect = {0, 0, 119, 79};
        window->flags.windowRealised = true;
        context.windowSystem->CreateNativeWindow(window.get(), YString("Drop"), false, {40, 40}, window->size, false);
        context.windowSystem->ShowWindowNormal(window.get());
        const unsigned long target = X11WindowFromHwnd(context.windowSystem->GetNativeHandle(window.get()));
        ASSERT_NE(target, 0u);

        Source source;
        source.d = XOpenDisplay(nullptr);
        ASSERT_NE(source.d, nullptr);
        source.w = XCreateSimpleWindow(source.d, DefaultRootWindow(source.d), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(source.d, source.Intern("XdndSelection"), source.w, CurrentTime);
        for (int i = 0; i < 20; ++i) PlatformPumpMessages(5);

        const std::string uris = "file:///tmp/one.wav\r\nhttp://example.com/two.wav\r\nfile://localhost/tmp/two%20b.wav\r\n";
        source.Send(target, "XdndEnter", 5L << 24, long(source.Intern("text/uri-list")), 0);
        source.Send(target, "XdndPosition", 0, (60L << 16) | 60L, CurrentTime);
        EXPECT_EQ(source.Await("XdndStatus", uris) & 1, 1);
        source.Send(target, "XdndDrop", 0, CurrentTime, 0);
        EXPECT_EQ(source.Await("XdndFinished", uris), 1);
        for (int i = 0; i < 20 && window->received.empty(); ++i) PlatformPumpMessages(5);
        ASSERT_EQ(window->received.size(), 2u);
        EXPECT_EQ(Bytes(window->received[0]), "/tmp/one.wav");
        EXPECT_EQ(Bytes(window->received[1]), "/tmp/two b.wav");

        // A list of web addresses only: refused, and the source is told.
        window->received.clear();
        source.Send(target, "XdndEnter", 5L << 24, long(source.Intern("text/uri-list")), 0);
        source.Send(target, "XdndPosition", 0, (60L << 16) | 60L, CurrentTime);
        source.Await("XdndStatus", "http://example.com/x.wav\r\n");
        source.Send(target, "XdndDrop", 0, CurrentTime, 0);
        EXPECT_EQ(source.Await("XdndFinished", "http://example.com/x.wav\r\n"), 0);
        EXPECT_TRUE(window->received.empty());

        XCloseDisplay(source.d);
        window.reset();
        desktop.reset();
        YWindows::Set(nullptr);
    }
    ResetBackend();
}
}  // namespace YDragDropX11Test
