// What every control of one GUI module shares: the window system that holds its native windows,
// the style used when a window has none, the window-size step, and the module's settings that the
// size and placement passes read. The GUI module keeps one; a control copies the pointer from its
// parent, so a tree built under one desktop object all sees the same context.
//
// Threads: read and written on the GUI thread only.
#pragma once

#include <cstdint>
#include <vector>

class YControl;
class YEventQueue;
class YStyle;
class YWin32WindowSystem;

struct YGUIContext
{
    YWin32WindowSystem* windowSystem = nullptr;  // not owned; may be null (no native windows)
    YStyle* defaultStyle = nullptr;              // not owned
    // Window sizes are rounded up to multiples of this when it is 2 or more.
    int32_t sizeStep = 1;
    // Windows may reach past their monitor; when off they are moved and cut to fit.
    bool allowOffscreen = false;
    // The colourise settings: one for control types above 6, one for the others.
    bool colorizeControls = true;
    bool colorizeContainers = true;
    // Closing the last visible window ends the GUI thread's message loop.
    bool endWithLastWindow = false;
    // Where handlers of control events are queued for the GUI thread (null: the editor's queue
    // that the parameters' GUI updates use).
    YEventQueue* eventQueue = nullptr;
    // The windows that have native windows, in the order they got them.
    std::vector<YControl*> windows;
};
