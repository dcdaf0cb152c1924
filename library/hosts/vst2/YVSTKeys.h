// The key translation that both VST editors share: a host's key record (a character, or a host
// virtual key when the character is 0) becomes the window events our controls read, a character
// event (kind 15) and a key event (13 down, 14 up) with a Windows key code. The editor side sends
// them to its editor control (with the window's modifier bits and the cursor position); here only
// the translation, so that it is one table for both hosts. Host GUI thread.
#pragma once

#include <cstdint>

class YVSTKeySink
{
public:
    static constexpr int32_t kCharacterEvent = 15;
    static constexpr int32_t kKeyDownEvent = 13;
    static constexpr int32_t kKeyUpEvent = 14;
    // Each answers whether the control handled the event.
    virtual bool SendCharacter(int32_t character) = 0;
    virtual bool SendKey(int32_t kind, int32_t keyCode) = 0;

protected:
    ~YVSTKeySink() = default;
};

// Translates one key record and sends its events to the sink; true when an event was handled.
// shift: the shift bit of the editor window's modifiers. Unknown virtual keys (clear, pause,
// select, snapshot, the number pad, function and modifier keys) are not handled: false, nothing sent.
bool ProcessVSTKeyDown(int32_t character, int32_t virtualKey, bool shift, bool keyDown, YVSTKeySink& sink);
