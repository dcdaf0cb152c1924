// Our own connection to the X server: its atoms, the one GL visual every window of ours is made
// with, the GL library (loaded at run time, never linked) and a scoped error trap.
//
// The connection belongs to the thread that pumps it; Xlib's thread support is never asked for
// (a plug-in must not call XInitThreads in its host's process). Xlib's error handler is
// process-wide and the host's: ours is installed only around our own calls and the previous one
// restored afterwards.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

struct _XDisplay;

namespace Win32
{
class X11Connection
{
public:
    // Null when no server answers (DISPLAY unset or refused).
    static std::unique_ptr<X11Connection> Open();
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    _XDisplay* Display() const { return m_Display; }
    int Screen() const { return m_Screen; }
    unsigned long Root() const { return m_Root; }
    // The visual, depth and colormap of our windows: GLX's RGBA double-buffered visual with
    // 8/8/8 colour and 16 depth bits when the GL library offers one, else the default visual.
    void* Visual() const { return m_Visual; }
    int Depth() const { return m_Depth; }
    unsigned long Colormap() const { return m_Colormap; }
    // XVisualInfo of the GL visual, or null without GL.
    void* GlVisualInfo() const { return m_GlVisualInfo; }
    // The GL library (libGL.so.1), or null when it cannot be loaded; then GlError says why.
    void* GlLibrary() const { return m_GlLibrary; }
    const std::string& GlError() const { return m_GlError; }
    // A GL or GLX function of the library, or null.
    void* GlFunction(const char* name) const;

    // Interned once per name.
    unsigned long Atom(const char* name);

private:
    X11Connection() = default;
    _XDisplay* m_Display = nullptr;
    int m_Screen = 0;
    unsigned long m_Root = 0;
    void* m_Visual = nullptr;
    int m_Depth = 0;
    unsigned long m_Colormap = 0;
    void* m_GlVisualInfo = nullptr;
    void* m_GlLibrary = nullptr;
    std::string m_GlError;
    std::unordered_map<std::string, unsigned long> m_Atoms;
};

// While it lives, X errors on the connection are recorded instead of reaching the process's
// handler; errors of other connections still go to the handler that was installed before. The
// destructor waits for the server's answers (XSync) and restores the previous handler.
class X11ErrorTrap
{
public:
    explicit X11ErrorTrap(_XDisplay* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;
    // Waits for the answers so far; true when an error came back since the trap was set.
    bool Failed();
    int LastErrorCode() const;

private:
    _XDisplay* m_Display;
    void* m_Previous;
};

// The display of the X11 back-end when it is the process's back-end, else null (tests).
_XDisplay* X11BackendDisplay();
}  // namespace Win32
