// Turns X events into Win32 messages, without a display: the X11 back-end feeds it the server's
// events, the headless back-end the events it makes from injected input, and tests feed it
// tables. It keeps only the state that double clicks need.
#pragma once

#include "platform/win32/Win32User.h"

#include <functional>
#include <string>
#include <vector>

union _XEvent;

namespace Win32
{
struct X11Message
{
    enum Kind
    {
        InputMessage,  // msg goes to the window's queue (PostInput), with text for WM_CHAR
        FocusGained,
        FocusLost,
        PointerLeft,
        Exposed  // the rectangle is in `rect`
    };
    Kind kind = InputMessage;
    MSG msg{};
    std::u16string text;
    RECT rect{0, 0, 0, 0};
};

class X11EventTranslator
{
public:
    // Reads a key event's keysym at index 0 of its keycode (for the virtual key) and the text it
    // types (UTF-8; control characters as the keyboard gives them).
    using KeyLookup = std::function<void(const _XEvent& keyEvent, unsigned long* keysym, std::string* utf8)>;

    explicit X11EventTranslator(KeyLookup lookup);

    // Appends the messages of one event that happened in our window `hwnd`. Mouse positions are
    // the event's window coordinates; wheel messages carry the root (screen) position, as on
    // Win32. A second press of the same button in the same window within 500 ms (event time) and
    // within 2 pixels each way becomes a double click; the press after a double click is a plain
    // press again.
    void Translate(const _XEvent& event, HWND hwnd, std::vector<X11Message>& out);

    // The Win32 virtual key of an unshifted keysym; 0 when there is none.
    static int VirtualKeyFromKeysym(unsigned long keysym);
    // The text a keysym types (one code point as UTF-16), or empty.
    static std::u16string TextFromKeysym(unsigned long keysym);

private:
    KeyLookup m_Lookup;
    unsigned int m_LastButton = 0;
    unsigned long m_LastWindow = 0;
    uint32_t m_LastTime = 0;
    int m_LastX = 0;
    int m_LastY = 0;
    bool m_LastWasDouble = false;
    bool m_HaveLast = false;
};

// UTF-8 to UTF-16 (invalid bytes become U+FFFD).
std::u16string Utf16FromUtf8(const std::string& utf8);
std::string Utf8FromUtf16(const std::u16string& text);
}  // namespace Win32
