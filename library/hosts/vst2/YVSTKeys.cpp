#include "hosts/vst2/YVSTKeys.h"

namespace
{
constexpr int32_t kReturn = 13;
constexpr int32_t kBack = 8;
constexpr int32_t kSpace = 32;
// The host's virtual key 7 (space) is a character.
constexpr int32_t kVirtualSpace = 7;

// Windows key codes by host virtual key (0: not handled).
constexpr int32_t kKeyCodeOfVirtual[] = {
    0,   // 0
    8,   // 1 back
    9,   // 2 tab
    0,   // 3 clear
    13,  // 4 return
    0,   // 5 pause
    27,  // 6 escape
    0,   // 7 space (a character)
    34,  // 8 next
    35,  // 9 end
    36,  // 10 home
    37,  // 11 left
    38,  // 12 up
    39,  // 13 right
    40,  // 14 down
    33,  // 15 page up
    34,  // 16 page down
    0,   // 17 select
    42,  // 18 print
    13,  // 19 enter
    0,   // 20 snapshot
    45,  // 21 insert
    46,  // 22 delete
    47,  // 23 help
};
constexpr int32_t kVirtualKeyCount = int32_t(sizeof(kKeyCodeOfVirtual) / sizeof(kKeyCodeOfVirtual[0]));
// The characters on the digit keys with shift, from 0.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

bool IsLower(int32_t c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(int32_t c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(int32_t c) { return c >= '0' && c <= '9'; }

bool SendKeyEvent(YVSTKeySink& sink, int32_t keyCode, bool keyDown)
{
    return sink.SendKey(keyDown ? YVSTKeySink::kKeyDownEvent : YVSTKeySink::kKeyUpEvent, keyCode);
}
}  // namespace

bool ProcessVSTKeyDown(int32_t character, int32_t virtualKey, bool shift, bool keyDown, YVSTKeySink& sink)
{
    if (character == kReturn || character == kBack) return SendKeyEvent(sink, character, keyDown);
    if (character == 0)
    {
        if (virtualKey != kVirtualSpace)
        {
            const int32_t code = virtualKey >= 0 && virtualKey < kVirtualKeyCount ? kKeyCodeOfVirtual[virtualKey] : 0;
            return code != 0 && SendKeyEvent(sink, code, keyDown);
        }
        character = kSpace;
    }
    if (shift && IsLower(character))
        character += 'A' - 'a';
    else if (shift && IsDigit(character))
        character = kShiftedDigits[character - '0'];
    else if (!shift && IsUpper(character))
        character += 'a' - 'A';
    const bool characterHandled = keyDown && sink.SendCharacter(character);
    int32_t keyCode = 0;
    if (IsLower(character))
        keyCode = character + 'A' - 'a';
    else if (IsUpper(character) || IsDigit(character))
        keyCode = character;
    else
        return characterHandled;
    const bool keyHandled = SendKeyEvent(sink, keyCode, keyDown);
    return characterHandled || keyHandled;
}
