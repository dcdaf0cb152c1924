#include "gui/window/YWindowTouch.h"

#include "core/YException.h"
#include "graphics/YStyle.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YInputEvent.h"
#include "gui/window/YNativeWindow.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/win32/Win32User.h"

#include <cmath>

using namespace Win32;

namespace
{
// Pointer flags (the high word of wparam).
constexpr uint32_t kInContact = 0x4;
constexpr uint32_t kFirstButton = 0x10;
constexpr uint32_t kSecondButton = 0x20;
constexpr uint32_t kThirdButton = 0x40;

// Targets are kept from press to release; a control deleted meanwhile must not be reached.
bool InTree(const YControl* root, const YControl* control)
{
    if (root == control) return true;
    for (const auto& child : root->GetSubControls())
        if (InTree(child.get(), control)) return true;
    return false;
}

int32_t Send(const char* label, YControl* target, YInputEvent& event, bool single)
{
    int32_t result = 0;
    YCatchConvention(label, [&] { result = target->SendEvent(event, single); });
    return result;
}

int32_t StyleMetric(YControl* window, int32_t index)
{
    YStyle* style = window->GetStyle();
    return style ? style->GetMetric(index) : 0;
}
}  // namespace

YTouchState::YTouchState()
{
    for (int32_t i = 0; i < kSlots; ++i) pointerIds[i] = -1, targets[i] = nullptr;
}

int32_t YTouchState::FindPointerSlot(int32_t pointerId, bool assign)
{
    for (int32_t i = 0; i < kSlots; ++i)
        if (pointerIds[i] == pointerId) return i;
    if (!assign) return -1;
    for (int32_t i = 0; i < kSlots; ++i)
        if (pointerIds[i] == -1)
        {
            pointerIds[i] = pointerId;
            return i;
        }
    for (int32_t i = 0; i < kSlots; ++i) pointerIds[i] = -1, targets[i] = nullptr;
    pointerIds[0] = pointerId;
    return 0;
}

int32_t YTouchState::SlotsInUse() const
{
    int32_t n = 0;
    for (int32_t id : pointerIds) n += id != -1;
    return n;
}

namespace
{
// Clears the window system's pointer-moves-allowed flag for its lifetime.
class PointerMovesBlocked
{
public:
    explicit PointerMovesBlocked(YWin32WindowSystem* system) : m_System(system)
    {
        if (m_System) m_System->SetPointerMovesAllowed(false);
    }
    ~PointerMovesBlocked()
    {
        if (m_System) m_System->SetPointerMovesAllowed(true);
    }
    PointerMovesBlocked(const PointerMovesBlocked&) = delete;
    PointerMovesBlocked& operator=(const PointerMovesBlocked&) = delete;

private:
    YWin32WindowSystem* m_System;
};
}  // namespace

LRESULT WndProcTouch(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, YControl* window, bool suppressed)
{
    YNativeWindow* record = YNativeWindow::Find(window);
    if (suppressed || !record) return 0;
    const uint32_t flags = uint32_t(wparam >> 16) & 0xFFFF;
    const int32_t pointerId = int32_t(wparam & 0xFFFF);
    if (message != WM_POINTERUP && !(flags & kInContact)) return 0;  // a pen hovering

    POINT screen{int32_t(int16_t(uint16_t(lparam & 0xFFFF))), int32_t(int16_t(uint16_t((lparam >> 16) & 0xFFFF)))};
    POINT client = screen;
    ScreenToClient(hwnd, &client);
    YTouchState& touch = record->touch;
    const int32_t slot = touch.FindPointerSlot(pointerId, true);
    const bool single = touch.SlotsInUse() < 2;

    YWindows* windows = YWindows::Get();
    YWin32WindowSystem* system = windows ? windows->GetWindowSystem() : nullptr;
    // Controls must not move the system pointer while a touch is delivered; the handler itself
    // still moves it to a single finger's place below.
    PointerMovesBlocked blocked(system);
    YInputEvent event;
    event.window = window;
    event.position = {client.x, client.y};
    event.buttons = system ? system->GetMouseButtons() : 0;
    event.synthetic = slot + 1;
    const int32_t button = (flags & kFirstButton) ? 0 : (flags & kSecondButton) ? 1 : (flags & kThirdButton) ? 2 : 0;

    YControl*& target = touch.targets[slot];
    if (target && !InTree(window, target)) target = nullptr;
    if (message == WM_POINTERDOWN)
    {
        if (single) SetCursorPos(screen.x, screen.y);
        target = window->FindControlAt(event.position);
        touch.twoFingerTap = false;
        if (!target) return 0;
        const double reachDouble = StyleMetric(window, kDoubleTapDistanceMetric);
        const double reachTwoFinger = StyleMetric(window, kTwoFingerDistanceMetric);
        const uint64_t now = YWin32WindowSystem::Now();
        const uint64_t gap = now > touch.lastTapTime ? now - touch.lastTapTime : touch.lastTapTime - now;
        const int32_t previous = touch.FindPointerSlot(touch.lastTapPointer, false);
        const double distance = std::hypot(double(event.position.x - touch.lastTapPosition.x),
                                           double(event.position.y - touch.lastTapPosition.y));
        if (gap <= kDoubleTapMs && distance < reachDouble && previous == -1)
        {
            event.type = YInputEvent::kLeftDoubleClick + button;
            touch.lastTapTime = 0;
            YInputEvent copy = event;
            if (const int32_t handled = Send("Touch down", target, copy, single)) return handled;
            event.type = YInputEvent::kLeftPress + button;
            return Send("Touch down", target, event, single);
        }
        if (gap <= kTwoFingerTapMs && distance < reachTwoFinger && previous != -1)
        {
            // A second finger beside a resting one: a right click at the first finger's place.
            YControl* under = target;
            target = nullptr;
            event.position = touch.lastTapPosition;
            event.type = YInputEvent::kLeftRelease;
            Send("Touch down", under, event, false);
            touch.twoFingerTap = true;
            event.type = YInputEvent::kRightPress;
            Send("Touch down", under, event, false);
            touch.lastTapTime = 0;
            return 1;
        }
        touch.lastTapPointer = pointerId;
        touch.lastTapPosition = event.position;
        touch.lastTapTime = now;
        event.type = YInputEvent::kLeftPress + button;
        return Send("Touch down", target, event, single);
    }
    if (message == WM_POINTERUPDATE)
    {
        if (!target) return 0;
        event.type = YInputEvent::kMove;
        return Send("Touch move", target, event, single);
    }
    touch.pointerIds[slot] = -1;
    if (!target) return 0;
    YControl* to = target;
    target = nullptr;
    event.type = touch.twoFingerTap ? YInputEvent::kRightRelease : YInputEvent::kLeftRelease + button;
    return Send("Touch up", to, event, single);
}
