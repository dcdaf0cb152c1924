// The mouse event that a parameter's control hands to the instance when it is touched: what
// happened, where, and with which modifier keys. A handler that acts on it sets the kind to -1 so
// that nobody else does.
#pragma once

#include <cstdint>

struct YParameterTouchEvent
{
    // Kinds: 0 left, 1 right, 2 middle button pressed; 3 left, 4 right, 5 middle released; 6 to 8
    // double clicks; 9 move. The instance's gestures: 0 begins, 3 ends, 4 asks for the menu.
    enum : int32_t
    {
        kHandled = -1,
        kLeftDown = 0,
        kRightDown = 1,
        kMiddleDown = 2,
        kLeftUp = 3,
        kRightUp = 4,
    };
    // Modifier bits: control, alt, shift.
    static constexpr uint8_t kModifierMask = 0x70;

    void* m_Payload = nullptr;
    int32_t m_Kind = 0;
    uint8_t m_Modifiers = 0;
    int32_t m_X = 0;
    int32_t m_Y = 0;
};
