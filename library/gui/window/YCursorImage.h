// A style's picture of a pointer shape and the system cursor made from it. The window system
// makes the cursor on the picture's first use and hangs it in the picture's own slot table under
// 'W3CD', which owns it from then on: the cursor lives as long as the picture.
//
// GUI thread only.
#pragma once

#include "graphics/YAttachmentSlots.h"
#include "graphics/YBitmap.h"
#include "gui/controls/YTaggedSlots.h"
#include "platform/win32/Win32Handles.h"

#include <cstdint>

struct YCursorImage
{
    // The bytes "W3CD" in memory order, and the slot it is looked for from.
    static constexpr uint32_t kSystemCursorTag = 0x44433357u;
    static constexpr int32_t kHomeSlot = 3;

    YBitmap bitmap;  // BGRA pixels
    int16_t hotX = 0;
    int16_t hotY = 0;
    // Pixels whose alpha is at least this are drawn; the others are transparent.
    uint8_t alphaThreshold = 128;
    YTaggedSlots<8> slots;
};

// The system's cursor for a picture; destroys it when it goes.
class YSystemCursor : public YAttachedObject
{
public:
    explicit YSystemCursor(Win32::HCURSOR handle) : m_Handle(handle) {}
    ~YSystemCursor() override;
    YSystemCursor(const YSystemCursor&) = delete;
    YSystemCursor& operator=(const YSystemCursor&) = delete;
    Win32::HCURSOR GetHandle() const { return m_Handle; }

private:
    Win32::HCURSOR m_Handle;
};
