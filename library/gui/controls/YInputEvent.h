// The input record the window system hands to a window control's dispatcher: one mouse, key,
// character, wheel or focus event with the pointer position in the window's client area.
#pragma once

#include "core/YEvent.h"
#include "graphics/YGraphicsTypes.h"

#include <cstdint>

class YControl;

struct YInputEvent
{
    // Event types.
    static constexpr int32_t kLeftPress = 0;
    static constexpr int32_t kRightPress = 1;
    static constexpr int32_t kMiddlePress = 2;
    static constexpr int32_t kLeftRelease = 3;
    static constexpr int32_t kRightRelease = 4;
    static constexpr int32_t kMiddleRelease = 5;
    static constexpr int32_t kLeftDoubleClick = 6;
    static constexpr int32_t kRightDoubleClick = 7;
    static constexpr int32_t kMiddleDoubleClick = 8;
    static constexpr int32_t kMove = 9;
    static constexpr int32_t kWheel = 10;
    static constexpr int32_t kEnter = 11;
    static constexpr int32_t kLeave = 12;
    static constexpr int32_t kKeyDown = 13;
    static constexpr int32_t kKeyUp = 14;
    static constexpr int32_t kCharacter = 15;
    static constexpr int32_t kFocusGained = 16;
    static constexpr int32_t kFocusLost = 17;
    static constexpr int32_t kFocus = 18;
    static constexpr int32_t kHidden = 19;
    static constexpr int32_t kWindowEnded = 21;
    // A handler that sets the type to this stops the event.
    static constexpr int32_t kStopped = -1;
    // Bits of buttons.
    static constexpr uint8_t kButtonLeft = 0x01;
    static constexpr uint8_t kButtonMiddle = 0x02;
    static constexpr uint8_t kButtonRight = 0x04;
    static constexpr uint8_t kModifierCtrl = 0x10;
    static constexpr uint8_t kModifierAlt = 0x20;
    static constexpr uint8_t kModifierShift = 0x40;

    // Types 0 to 10: the event has a pointer position.
    static bool IsPointerType(int32_t type) { return type >= kLeftPress && type <= kWheel; }
    static bool IsPressType(int32_t type) { return type >= kLeftPress && type <= kMiddlePress; }
    static bool IsReleaseType(int32_t type) { return type >= kLeftRelease && type <= kMiddleRelease; }

    YControl* window = nullptr;
    int32_t type = 0;
    YPoint position;
    uint8_t buttons = 0;
    int32_t keyCode = 0;
    char16_t character = 0;
    int32_t wheelDelta = 0;
    // Type 18: activated or not, and the other window (the one gaining the activation). Type
    // 21: the window that ended and its result.
    bool focusGained = false;
    YControl* otherWindow = nullptr;
    int32_t result = 0;
    // 0 for mouse input; the pointer number + 1 for events made from touch or pen input: such a
    // press neither moves the focus nor captures the mouse.
    int32_t synthetic = 0;
};

// What the handlers of a control's input hook get: the event copy they may consume (type set to
// YInputEvent::kStopped).
struct YInputEventArgs : YEventArgs
{
    YInputEvent* event = nullptr;
};

// What click and double-click handlers get: the control and the pointer in window coordinates.
struct YClickArgs : YEventArgs
{
    YControl* sender = nullptr;
    YPoint point;
};
