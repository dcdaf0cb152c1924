// The CLIPBOARD selection: offering our clipboard text to other X clients (UTF8_STRING, STRING,
// TARGETS; answered from the pump) and reading another owner's text with a bounded wait. Large
// transfers (INCR) are refused, and so is text above the clipboard's cap.
#pragma once

#include <string>

union _XEvent;

namespace Win32
{
class X11Connection;

class X11Selection
{
public:
    explicit X11Selection(X11Connection& connection);
    ~X11Selection();
    X11Selection(const X11Selection&) = delete;
    X11Selection& operator=(const X11Selection&) = delete;

    // Takes the CLIPBOARD selection for our clipboard's text.
    void Claim();
    // Another owner's text; false when there is none, it is ours, it does not answer within the
    // wait, or it is too large.
    bool Read(std::string& utf8, int waitMs = 1000);
    // Handles selection events for our selection window; false for any other event.
    bool HandleEvent(const _XEvent& event);
    unsigned long Window() const { return m_Window; }

private:
    X11Connection& m_Connection;
    unsigned long m_Window = 0;
};
}  // namespace Win32
