#include "platform/x11/X11Selection.h"

#include "platform/win32/Win32Clipboard.h"
#include "platform/win32/Win32WindowInternal.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11EventTranslator.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <poll.h>

namespace Win32
{
X11Selection::X11Selection(X11Connection& connection) : m_Connection(connection)
{
    Display* d = connection.Display();
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    m_Window = XCreateWindow(d, connection.Root(), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &attributes);
}

X11Selection::~X11Selection()
{
    if (m_Window) XDestroyWindow(m_Connection.Display(), m_Window);
}

void X11Selection::Claim()
{
    // Sent at once: a claim left in the output buffer (a deferred one runs inside a pump that
    // may not flush again) lets another client's paste reach the server first and find no owner.
    XSetSelectionOwner(m_Connection.Display(), m_Connection.Atom("CLIPBOARD"), m_Window, CurrentTime);
    XFlush(m_Connection.Display());
}

bool X11Selection::Read(std::string& utf8, int waitMs)
{
    Display* d = m_Connection.Display();
    const ::Atom clipboard = m_Connection.Atom("CLIPBOARD");
    const ::Window owner = XGetSelectionOwner(d, clipboard);
    if (owner == None || owner == m_Window) return false;
    const ::Atom property = m_Connection.Atom("SIRELO_SELECTION");
    for (::Atom target : {m_Connection.Atom("UTF8_STRING"), ::Atom(XA_STRING)})
    {
        XDeleteProperty(d, m_Window, property);
        XConvertSelection(d, clipboard, target, property, m_Window, CurrentTime);
        XFlush(d);
        XEvent event;
        bool answered = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (!answered)
        {
            if (XCheckTypedWindowEvent(d, m_Window, SelectionNotify, &event))
            {
                answered = true;
                break;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, int(std::min<long long>(left.count(), 20)));
        }
        if (!answered) return false;
        if (event.xselection.property == None) continue;  // the owner has no such form: try the next
        ::Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        X11ErrorTrap trap(d);
        const long maxLongs = long(kMaxForeignClipboardBytes / 4);
        const int status = XGetWindowProperty(d, m_Window, property, 0, maxLongs, True, AnyPropertyType, &type, &format,
                                              &count, &after, &data);
        const bool usable = status == Success && !trap.Failed() && data && format == 8 && after == 0 &&
                            type != m_Connection.Atom("INCR");
        if (usable)
        {
            const std::string bytes(reinterpret_cast<char*>(data), count);
            if (target == XA_STRING)
            {
                // Latin-1 to UTF-8.
                utf8.clear();
                for (unsigned char c : bytes)
                {
                    if (c < 0x80)
                        utf8 += char(c);
                    else
                    {
                        utf8 += char(0xC0 | (c >> 6));
                        utf8 += char(0x80 | (c & 0x3F));
                    }
                }
            }
            else
            {
                utf8 = bytes;
            }
        }
        if (data) XFree(data);
        return usable;
    }
    return false;
}

bool X11Selection::HandleEvent(const XEvent& event)
{
    Display* d = m_Connection.Display();
    if (event.type == SelectionClear && event.xselectionclear.window == m_Window)
    {
        ClipboardOwnershipLost();
        return true;
    }
    if (event.type != SelectionRequest || event.xselectionrequest.owner != m_Window) return false;
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = d;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    // Obsolete clients name no property: the target is the property then.
    const ::Atom property = request.property != None ? request.property : request.target;
    const ::Atom utf8Atom = m_Connection.Atom("UTF8_STRING");
    std::string text;
    X11ErrorTrap trap(d);  // the requestor may be gone already
    if (request.target == m_Connection.Atom("TARGETS"))
    {
        const ::Atom targets[] = {m_Connection.Atom("TARGETS"), utf8Atom, XA_STRING};
        XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(targets), 3);
        reply.xselection.property = property;
    }
    else if ((request.target == utf8Atom || request.target == XA_STRING) && ClipboardTextForExport(text))
    {
        if (request.target == XA_STRING)
        {
            // UTF-8 to Latin-1; what Latin-1 cannot hold becomes '?'.
            const std::u16string wide = Utf16FromUtf8(text);
            text.clear();
            for (char16_t c : wide) text += c < 0x100 ? char(c) : '?';
        }
        XChangeProperty(d, request.requestor, property, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
        reply.xselection.property = property;
    }
    XSendEvent(d, request.requestor, False, NoEventMask, &reply);
    return true;
}
}  // namespace Win32
