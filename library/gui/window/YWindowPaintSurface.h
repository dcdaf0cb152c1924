// The paint surface every realised window gets: it keeps no pixels, merges dirty rectangles
// into the controls (and, forwarding, into their window), and paints a control through the
// window system's drawer for the window, shifted to the control's place and clipped.
#pragma once

#include "gui/controls/YPaintSurface.h"

class YWin32WindowSystem;

class YWindowPaintSurface : public YPaintSurface
{
public:
    explicit YWindowPaintSurface(YWin32WindowSystem* system) : m_System(system) {}

    bool MarkDirty(YControl& control, const YRect& rect) override;
    void PaintControl(YControl& control, const YRect& clip) override;

    bool forwardToWindow = true;

private:
    YWin32WindowSystem* m_System;
};
