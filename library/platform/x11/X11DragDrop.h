// Receiving files dropped by other X clients (XDND, version 5): our windows that take dropped
// files announce XdndAware; a drop of "text/uri-list" becomes WM_DROPFILES with an HDROP record
// of the local paths. Only file URIs with an empty or local host are taken, the list is read in
// one piece of at most kMaxUriListBytes, and the source is always told the outcome.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

union _XEvent;

namespace Win32
{
class X11Connection;

class X11DragDrop
{
public:
    static constexpr size_t kMaxUriListBytes = 1u << 20;

    explicit X11DragDrop(X11Connection& connection);
    // Marks an X window of ours as a drop target.
    void Announce(unsigned long xid);
    // Handles the XDND messages and the selection answer for a window of ours; false for any
    // other event.
    bool HandleEvent(const _XEvent& event);

    // The local paths of a text/uri-list: file URIs with an empty, "localhost" or our own host,
    // percent-decoded; everything else is left out.
    static std::vector<std::string> LocalPaths(const std::string& uriList, const std::string& hostName);

private:
    void Reply(unsigned long source, const char* message, long accepted, unsigned long target);
    void Finish(bool accepted);

    X11Connection& m_Connection;
    unsigned long m_Source = 0;
    unsigned long m_Target = 0;
    int m_Version = 0;
    bool m_HasUriList = false;
    bool m_Accepting = false;
    int m_RootX = 0;
    int m_RootY = 0;
};
}  // namespace Win32
