#include "platform/x11/X11DragDrop.h"

#include "platform/win32/Win32WindowInternal.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11EventTranslator.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <unistd.h>

namespace Win32
{
namespace
{
constexpr long kXdndVersion = 5;
constexpr long kMoreThanThreeTypes = 1;
constexpr long kAcceptBit = 1;
constexpr char kUriListType[] = "text/uri-list";
constexpr char kFileScheme[] = "file://";

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding; false for a broken escape or a NUL.
bool Decode(const std::string& in, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i)
    {
        char c = in[i];
        if (c == '%')
        {
            if (i + 2 >= in.size()) return false;
            const int hi = HexValue(in[i + 1]), lo = HexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            c = char(hi * 16 + lo);
            i += 2;
        }
        if (c == '\0') return false;
        out += c;
    }
    return true;
}

// The window of ours behind an X window that takes dropped files, or null.
HWND DropTarget(unsigned long xid)
{
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    auto it = Registry().byXid.find(xid);
    if (it == Registry().byXid.end() || it->second->foreign) return nullptr;
    WindowRecord* w = OwnWindow(it->second);
    return w && (w->exStyle & WS_EX_ACCEPTFILES) ? it->second : nullptr;
}

std::string HostName()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return std::string();
    return name;
}
}  // namespace

X11DragDrop::X11DragDrop(X11Connection& connection) : m_Connection(connection)
{
    for (const char* name : {"XdndAware", "XdndEnter", "XdndPosition", "XdndStatus", "XdndLeave", "XdndDrop",
                             "XdndFinished", "XdndSelection", "XdndTypeList", "XdndActionCopy", kUriListType,
                             "SIRELO_XDND"})
        m_Connection.Atom(name);
}

void X11DragDrop::Announce(unsigned long xid)
{
    const long version = kXdndVersion;
    XChangeProperty(m_Connection.Display(), xid, m_Connection.Atom("XdndAware"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
}

std::vector<std::string> X11DragDrop::LocalPaths(const std::string& uriList, const std::string& hostName)
{
    std::vector<std::string> paths;
    size_t start = 0;
    while (start < uriList.size())
    {
        size_t end = uriList.find('\n', start);
        if (end == std::string::npos) end = uriList.size();
        std::string line = uriList.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line.compare(0, sizeof kFileScheme - 1, kFileScheme) != 0) continue;
        const std::string rest = line.substr(sizeof kFileScheme - 1);
        const size_t slash = rest.find('/');
        if (slash == std::string::npos) continue;
        const std::string host = rest.substr(0, slash);
        if (!host.empty() && host != "localhost" && host != hostName) continue;
        std::string path;
        if (!Decode(rest.substr(slash), path)) continue;
        paths.push_back(path);
    }
    return paths;
}

void X11DragDrop::Reply(unsigned long source, const char* message, long accepted, unsigned long target)
{
    Display* d = m_Connection.Display();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    e.xclient.window = source;
    e.xclient.message_type = m_Connection.Atom(message);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(target);
    e.xclient.data.l[1] = accepted;
    e.xclient.data.l[2] = accepted ? long(m_Connection.Atom("XdndActionCopy")) : 0;
    if (message == std::string("XdndStatus"))
    {
        e.xclient.data.l[2] = 0;  // no rectangle: positions keep coming
        e.xclient.data.l[3] = 0;
        e.xclient.data.l[4] = accepted ? long(m_Connection.Atom("XdndActionCopy")) : 0;
    }
    X11ErrorTrap trap(d);  // the source may be gone
    XSendEvent(d, source, False, NoEventMask, &e);
}

void X11DragDrop::Finish(bool accepted)
{
    if (m_Source) Reply(m_Source, "XdndFinished", accepted ? 1 : 0, m_Target);
    m_Source = m_Target = 0;
    m_HasUriList = m_Accepting = false;
}

bool X11DragDrop::HandleEvent(const XEvent& event)
{
    Display* d = m_Connection.Display();
    if (event.type == SelectionNotify && event.xselection.selection == m_Connection.Atom("XdndSelection"))
    {
        if (event.xselection.requestor != m_Target || !m_Source) return true;
        if (event.xselection.property == None)
        {
            Finish(false);  // the source could not give the list
            return true;
        }
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string list;
        bool usable = false;
        {
            X11ErrorTrap trap(d);
            const int status = XGetWindowProperty(d, m_Target, m_Connection.Atom("SIRELO_XDND"), 0,
                                                  long(kMaxUriListBytes / 4), True, AnyPropertyType, &type, &format,
                                                  &count, &after, &data);
            // A list longer than the cap is refused whole rather than cut.
            usable = status == Success && !trap.Failed() && data && format == 8 && after == 0;
            if (usable) list.assign(reinterpret_cast<char*>(data), count);
        }
        if (data) XFree(data);
        HWND hwnd = DropTarget(m_Target);
        std::vector<std::u16string> names;
        if (usable && hwnd)
            for (const std::string& path : LocalPaths(list, HostName())) names.push_back(Utf16FromUtf8(path));
        const bool taken = !names.empty();
        if (taken)
        {
            POINT at{m_RootX, m_RootY};
            ScreenToClient(hwnd, &at);
            HDROP drop = CreateDrop(names.data(), names.size(), at);
            if (!PostMessageW(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0)) DragFinish(drop);
        }
        Finish(taken);
        return true;
    }
    if (event.type != ClientMessage) return false;
    const XClientMessageEvent& m = event.xclient;
    const Atom kind = m.message_type;
    if (kind == m_Connection.Atom("XdndEnter"))
    {
        m_Source = static_cast<unsigned long>(m.data.l[0]);
        m_Target = m.window;
        m_Version = int(static_cast<unsigned long>(m.data.l[1]) >> 24);
        m_HasUriList = false;
        const Atom uriList = m_Connection.Atom(kUriListType);
        if (m.data.l[1] & kMoreThanThreeTypes)
        {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            X11ErrorTrap trap(d);
            if (XGetWindowProperty(d, m_Source, m_Connection.Atom("XdndTypeList"), 0, 256, False, XA_ATOM, &type,
                                   &format, &count, &after, &data) == Success &&
                !trap.Failed() && data && format == 32)
            {
                const long* types = reinterpret_cast<const long*>(data);
                for (unsigned long i = 0; i < count; ++i) m_HasUriList |= Atom(types[i]) == uriList;
            }
            if (data) XFree(data);
        }
        else
        {
            for (int i = 2; i <= 4; ++i) m_HasUriList |= Atom(m.data.l[i]) == uriList;
        }
        return true;
    }
    if (kind == m_Connection.Atom("XdndPosition"))
    {
        if (static_cast<unsigned long>(m.data.l[0]) != m_Source) return true;
        m_RootX = int((m.data.l[2] >> 16) & 0xFFFF);
        m_RootY = int(m.data.l[2] & 0xFFFF);
        m_Accepting = m_HasUriList && DropTarget(m.window) != nullptr;
        Reply(m_Source, "XdndStatus", m_Accepting ? kAcceptBit : 0, m.window);
        return true;
    }
    if (kind == m_Connection.Atom("XdndLeave"))
    {
        m_Source = m_Target = 0;
        m_HasUriList = m_Accepting = false;
        return true;
    }
    if (kind == m_Connection.Atom("XdndDrop"))
    {
        if (static_cast<unsigned long>(m.data.l[0]) != m_Source) return true;
        if (!m_Accepting)
        {
            Finish(false);
            return true;
        }
        const Time time = m_Version >= 1 ? Time(m.data.l[2]) : CurrentTime;
        XConvertSelection(d, m_Connection.Atom("XdndSelection"), m_Connection.Atom(kUriListType),
                          m_Connection.Atom("SIRELO_XDND"), m_Target, time);
        XFlush(d);
        return true;
    }
    return false;
}
}  // namespace Win32
