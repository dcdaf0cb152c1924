// Touch and pen input of a native window: pointer messages become press, move and release events
// of the control a finger first touched; a quick second tap near the first is a double click and
// a second finger landing beside a resting one is a right click.
//
// GUI thread only (inside the window procedure).
#pragma once

#include "graphics/YGraphicsTypes.h"
#include "platform/win32/Win32Handles.h"

#include <cstdint>

class YControl;

// The pointer slots of one window and its last tap.
struct YTouchState
{
    static constexpr int32_t kSlots = 15;
    YTouchState();

    // The slot holding the pointer; with assign a free slot takes it (when all are taken, all
    // are freed and slot 0 takes it). -1 only without assign.
    int32_t FindPointerSlot(int32_t pointerId, bool assign);
    int32_t SlotsInUse() const;

    int32_t pointerIds[kSlots];
    YControl* targets[kSlots];
    YPoint lastTapPosition;
    uint64_t lastTapTime = 0;
    int32_t lastTapPointer = -1;
    bool twoFingerTap = false;
};

// Taps closer in time than these (milliseconds) pair up.
constexpr uint64_t kDoubleTapMs = 399;
constexpr uint64_t kTwoFingerTapMs = 199;
// The style metrics of the largest distances of a double tap and of a two-finger tap.
constexpr int32_t kDoubleTapDistanceMetric = 16;
constexpr int32_t kTwoFingerDistanceMetric = 150;

// WM_POINTERDOWN, WM_POINTERUPDATE or WM_POINTERUP for the window control; suppressed: the
// message falls in the interval after a window was hidden.
Win32::LRESULT WndProcTouch(Win32::HWND hwnd, Win32::UINT message, Win32::WPARAM wparam, Win32::LPARAM lparam,
                            YControl* window, bool suppressed);
