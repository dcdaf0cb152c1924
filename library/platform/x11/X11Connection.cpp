#include "platform/x11/X11Connection.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <GL/glx.h>

#include <dlfcn.h>
#include <mutex>

namespace Win32
{
namespace
{
// The trap's state. Traps are set on the pumping thread only; the handler may still be called
// from a host thread for its own connection, which it passes on untouched.
struct TrapState
{
    _XDisplay* display = nullptr;
    int depth = 0;
    int lastError = 0;
    unsigned long firstSerial = 0;
    XErrorHandler previous = nullptr;
};
TrapState g_Trap;

int TrapHandler(Display* display, XErrorEvent* error)
{
    if (display == g_Trap.display)
    {
        g_Trap.lastError = error->error_code;
        return 0;
    }
    return g_Trap.previous ? g_Trap.previous(display, error) : 0;
}
}  // namespace

std::unique_ptr<X11Connection> X11Connection::Open()
{
    ::Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    std::unique_ptr<X11Connection> c(new X11Connection());
    c->m_Display = display;
    c->m_Screen = DefaultScreen(display);
    c->m_Root = RootWindow(display, c->m_Screen);
    c->m_Visual = DefaultVisual(display, c->m_Screen);
    c->m_Depth = DefaultDepth(display, c->m_Screen);

    // The GL library and its visual: chosen once, so that every window can carry a context.
    c->m_GlLibrary = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!c->m_GlLibrary)
    {
        const char* why = dlerror();
        c->m_GlError = why ? why : "libGL.so.1 not found";
    }
    else if (auto choose = reinterpret_cast<XVisualInfo* (*)(::Display*, int, int*)>(dlsym(c->m_GlLibrary, "glXChooseVisual")))
    {
        int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                            GLX_DEPTH_SIZE, 16, None};
        X11ErrorTrap trap(display);
        XVisualInfo* info = choose(display, c->m_Screen, attributes);
        if (info && !trap.Failed())
        {
            c->m_GlVisualInfo = info;
            c->m_Visual = info->visual;
            c->m_Depth = info->depth;
        }
        else
        {
            if (info) XFree(info);
            c->m_GlError = "no GLX visual";
        }
    }
    c->m_Colormap = XCreateColormap(display, c->m_Root, static_cast<::Visual*>(c->m_Visual), AllocNone);
    return c;
}

X11Connection::~X11Connection()
{
    if (m_GlVisualInfo) XFree(m_GlVisualInfo);
    if (m_Colormap) XFreeColormap(m_Display, m_Colormap);
    XCloseDisplay(m_Display);
    // The GL library stays loaded: drivers do not survive being unloaded.
}

void* X11Connection::GlFunction(const char* name) const
{
    if (!m_GlLibrary) return nullptr;
    if (void* f = dlsym(m_GlLibrary, name)) return f;
    auto getProc = reinterpret_cast<void* (*)(const GLubyte*)>(dlsym(m_GlLibrary, "glXGetProcAddressARB"));
    return getProc ? getProc(reinterpret_cast<const GLubyte*>(name)) : nullptr;
}

unsigned long X11Connection::Atom(const char* name)
{
    auto it = m_Atoms.find(name);
    if (it != m_Atoms.end()) return it->second;
    const ::Atom atom = XInternAtom(m_Display, name, False);
    m_Atoms[name] = atom;
    return atom;
}

X11ErrorTrap::X11ErrorTrap(_XDisplay* display) : m_Display(display), m_Previous(nullptr)
{
    if (g_Trap.depth++ == 0)
    {
        XSync(display, False);  // earlier errors are not ours to swallow
        g_Trap.display = display;
        g_Trap.lastError = 0;
        g_Trap.previous = XSetErrorHandler(&TrapHandler);
        m_Previous = reinterpret_cast<void*>(g_Trap.previous);
    }
}

X11ErrorTrap::~X11ErrorTrap()
{
    XSync(m_Display, False);
    if (--g_Trap.depth == 0)
    {
        XSetErrorHandler(g_Trap.previous);
        g_Trap.display = nullptr;
        g_Trap.previous = nullptr;
    }
}

bool X11ErrorTrap::Failed()
{
    XSync(m_Display, False);
    return g_Trap.lastError != 0;
}

int X11ErrorTrap::LastErrorCode() const { return g_Trap.lastError; }
}  // namespace Win32
