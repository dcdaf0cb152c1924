// What the probes share to check an editor inside a host's window: an X server (a private Xvfb
// when one is installed, else DISPLAY), a host window to embed into, and the checks that the
// editor's window is the host window's only child, at its corner, showing the test bundle's
// colour blocks (EditorBlocks.h), and that it is gone again once the host closes the view. Each
// host drives the editor's events its own way, so the checks take the host's pump.
//
// Include it after the interface headers: Xlib's macros (None, Status, True...) stay out of them.
#pragma once

#include "EditorBlocks.h"
#include "ProbeSupport.h"
#include "support/XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace probe
{
// The exit status of a probe whose editor checks could not run (no X server): CTest's skip.
inline constexpr int kSkipped = 77;

class HostWindow
{
public:
    HostWindow() = default;
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    ~HostWindow()
    {
        if (!m_Display) return;
        if (m_Window) XDestroyWindow(m_Display, m_Window);
        XCloseDisplay(m_Display);
    }

    // A white host window of 400 x 300, mapped; false with the reason when no X server answers.
    bool Open(std::string& why)
    {
        if (!XvfbServer::Ensure(&why)) return false;
        m_Display = XOpenDisplay(nullptr);
        if (!m_Display)
        {
            why = "the X server refused the host's connection";
            return false;
        }
        m_Window = XCreateSimpleWindow(m_Display, DefaultRootWindow(m_Display), 0, 0, 400, 300, 0, 0, 0xFFFFFF);
        XMapWindow(m_Display, m_Window);
        XSync(m_Display, False);
        return true;
    }
    unsigned long Id() const { return m_Window; }

    std::vector<Window> Children()
    {
        XSync(m_Display, False);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        std::vector<Window> list;
        if (!XQueryTree(m_Display, m_Window, &root, &parent, &children, &count)) return list;
        list.assign(children, children + count);
        if (children) XFree(children);
        return list;
    }
    // The host window's pixel (0xRRGGBB), as the server shows it.
    uint32_t Pixel(int x, int y)
    {
        XImage* image = XGetImage(m_Display, m_Window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0xFFFFFFFFu;
        const uint32_t pixel = uint32_t(XGetPixel(image, 0, 0) & 0xFFFFFF);
        XDestroyImage(image);
        return pixel;
    }
    XWindowAttributes Attributes(Window window)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_Display, window, &attributes);
        return attributes;
    }

    // Pumps until every block and the background show, or for at most two seconds; true when
    // they all show.
    bool WaitForBlocks(const std::function<void()>& pump)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        do
        {
            pump();
            if (ShowsBlocks()) return true;
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }
    bool ShowsBlocks()
    {
        XSync(m_Display, False);
        for (const EditorBlock& b : kEditorBlocks)
            if (Pixel(b.left + 1, b.top + 1) != b.rgb || Pixel(b.left + b.width - 2, b.top + b.height - 2) != b.rgb)
                return false;
        return Pixel(kEditorGapX, kEditorGapY) == kEditorBackground;
    }
    // Pumps until the host window has no child left, for at most two seconds.
    bool WaitForNoChild(const std::function<void()>& pump)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        do
        {
            pump();
            if (Children().empty()) return true;
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

private:
    Display* m_Display = nullptr;
    Window m_Window = 0;
};

// The checks after a host opened the editor in window: one child, mapped, at the corner, of the
// editor's size, with the blocks in it and the host's own white past it. The child's id, or 0.
inline unsigned long CheckEditorEmbedded(HostWindow& window, const std::string& host, const std::function<void()>& pump)
{
    const bool shown = window.WaitForBlocks(pump);
    const std::vector<Window> children = window.Children();
    Check(children.size() == 1, host + ": the editor's window is the host window's only child (XQueryTree)");
    if (children.size() != 1) return 0;
    const XWindowAttributes a = window.Attributes(children[0]);
    std::printf("%s: editor window 0x%lx at %d,%d size %dx%d\n", host.c_str(), children[0], a.x, a.y, a.width, a.height);
    Check(a.map_state == IsViewable && a.x == 0 && a.y == 0 && a.width == kEditorWidth && a.height == kEditorHeight,
          host + ": mapped at the host window's corner, " + std::to_string(kEditorWidth) + "x" +
              std::to_string(kEditorHeight));
    Check(shown, host + ": the host window shows the editor's colour blocks");
    Check(window.Pixel(kEditorWidth + 20, kEditorHeight + 20) == 0xFFFFFFu, host + ": the host's own pixels past the editor");
    return children[0];
}

inline void CheckEditorRemoved(HostWindow& window, const std::string& host, const std::function<void()>& pump)
{
    Check(window.WaitForNoChild(pump), host + ": closing takes the editor's window off the host's");
}
}  // namespace probe
