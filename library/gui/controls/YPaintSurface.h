// What a window paints its controls through: it merges dirty rectangles into the controls and
// their window, and paints one control within a clip. The window owns it; the window system's
// surface (YWindowPaintSurface) is the one every realised window gets.
#pragma once

#include "graphics/YGraphicsTypes.h"

class YControl;

class YPaintSurface
{
public:
    virtual ~YPaintSurface() = default;
    virtual void ControlPlaced(YControl*) {}
    // Merges rect (inclusive, the control's coordinates) into the control's dirty area; false
    // when it lay inside already. Called under the window lock.
    virtual bool MarkDirty(YControl& control, const YRect& rect) = 0;
    // Paints the control within clip (the control's coordinates). GUI thread.
    virtual void PaintControl(YControl& control, const YRect& clip) = 0;
    virtual void ControlRemoved(YControl*) {}
    // The control was hidden: what it had to paint is dropped.
    virtual void ControlHidden(YControl*) {}
};
