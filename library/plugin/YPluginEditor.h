// The instance's editor as the instance and the host adapters see it. The editor itself (its
// window, controls and drawing) lives in the GUI area, which implements this interface with the
// editor's main control; the instance only owns it, opens and closes it on host windows and sizes
// it. Every call here comes on the host's GUI thread (the editor thread).
#pragma once

#include <cstdint>

class YParameter;

struct YPluginEditorSize
{
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const YPluginEditorSize&) const = default;
};

// The work area of the screen the editor is on (inclusive edges).
struct YPluginWorkArea
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = -1;
    int32_t bottom = -1;
};

class YPluginEditor
{
public:
    virtual ~YPluginEditor() = default;

    // The size the host is to give the editor: while collapsed the collapsed height and at least
    // the collapsed width, otherwise the window's size.
    virtual YPluginEditorSize GetDisplayedSize() = 0;
    virtual YPluginEditorSize GetMinimumSize() = 0;
    // The size the editor makes of a proposed one (it may keep an aspect ratio).
    virtual YPluginEditorSize ConstrainSize(YPluginEditorSize proposed) = 0;
    // The host resized its window: the editor takes the size and repaints.
    virtual void SetSize(YPluginEditorSize size) = 0;
    // Gives the editor its native window when it has none; false when it has one already or none
    // can be made.
    virtual bool Realise() = 0;
    // Embeds the editor's window in the host's native window (an X window id), or with 0 makes
    // it a pop-up again.
    virtual void SetHostWindow(uintptr_t hostWindow) = 0;
    virtual void Show() = 0;
    // Hides the window, takes it off the host's window and lets the window system forget it;
    // the editor and its controls stay for a later open.
    virtual void Detach() = 0;
    // What UpdateEditorSize needs of the window: its display scale, its current size and the
    // work area of its screen; and the new size to apply.
    virtual double GetScaleFactor() = 0;
    virtual YPluginEditorSize GetWindowSize() = 0;
    virtual YPluginWorkArea GetWorkArea() = 0;
    virtual void ApplyWindowSize(YPluginEditorSize size) = 0;
    // The native window the adapters embed (0 without one), for tests and hosts that ask.
    virtual uintptr_t GetNativeWindowId() = 0;
    // Keys the host hands on: whether shift is held in the editor's window, and a character
    // event or a key event (13 down, 14 up, with a Windows key code) sent to the editor with the
    // window's modifier bits and the pointer position; true when a control handled it.
    virtual bool IsShiftHeld() = 0;
    virtual bool SendCharacterEvent(int32_t character) = 0;
    virtual bool SendKeyEvent(int32_t kind, int32_t keyCode) = 0;
    // The parameter of the deepest control at a point of the editor's window (pixels from its
    // top-left corner); null when no control there carries one.
    virtual YParameter* FindParameterAt(int32_t x, int32_t y) = 0;
};

// The window size for a stored editor size (unscaled units): scaled and rounded, with keepLarger
// never below the window's current size, and inside the work area.
YPluginEditorSize FitEditorSize(YPluginEditorSize stored, double scale, YPluginEditorSize current,
                                const YPluginWorkArea& area, bool keepLarger);
