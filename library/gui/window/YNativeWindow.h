// The window system's record of one realised window: its native handle, the software drawer
// with the back buffer it draws into (or its OpenGL drawer), the display scale and the maximize state. It hangs in the
// window control's tagged slot table under the tag 'W3WD', which owns it.
//
// GUI thread only, except that the native handle may be read by the window operations that post
// to the window from other threads.
#pragma once

#include "graphics/YAttachmentSlots.h"
#include "graphics/YBitmap.h"
#include "graphics/YDrawerToYBitmap.h"
#include "graphics/YGraphicsTypes.h"
#include "gui/window/YWindowTouch.h"
#include "platform/win32/Win32Handles.h"

#include <cstdint>
#include <memory>

class YControl;
class YDrawerOpenGL;

class YNativeWindow : public YAttachedObject
{
public:
    // The bytes "W3WD" in memory order, and the slot it is looked for from.
    static constexpr uint32_t kTag = 0x44573357u;
    static constexpr int32_t kHomeSlot = 7;

    YNativeWindow();
    // A record that dies with its control (rather than through DestroyWindow) takes its native
    // window along, so that no message can reach the deleted control.
    ~YNativeWindow() override;

    // The record of a window control, or null when it has none.
    static YNativeWindow* Find(const YControl* window);

    YBitmap backBuffer;
    YDrawerToYBitmap softwareDrawer;
    // The window's OpenGL drawer when its context was set up; the window then paints with it.
    std::unique_ptr<YDrawerOpenGL> openGLDrawer;
    YPoint openGLFrameSize{0, 0};  // the size of the last OpenGL frame
    YTouchState touch;
    Win32::HWND handle = nullptr;
    Win32::HWND nativeParent = nullptr;
    double scale = 1.0;
    YRect savedBounds{0, 0, -1, -1};
    bool maximized = false;
    bool childWindow = false;
};
