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
#include "core/YString.h"
class YEventQueue;
class YInformationBox;
class YMessageBox;
class YStyle;
class YModule;
class YWin32WindowSystem;

struct YGUIContext
{
    YWin32WindowSystem* windowSystem = nullptr;  // not owned; may be null (no native windows)
    YStyle* defaultStyle = nullptr;              // not owned
    // The module whose user data folder holds the window-state files (null: the framework's).
    const YModule* module = nullptr;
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
    // While set, only this window takes input and may be activated.
    YControl* inputOwner = nullptr;
    // Windows that are no-activate windows take the keyboard focus when activated.
    bool activateNoActivateWindows = false;
    // Pointer warping is forbidden (a tablet, or the user's choice).
    bool forbidPointerWarp = false;
    // Where help documents are shown (not owned; null: help is not shown).
    YInformationBox* informationBox = nullptr;
    // Where failures of user commands are shown (not owned; null: written to standard error).
    YMessageBox* messageBox = nullptr;
    // Documentation export: 0 off; while on, documented windows are brought up to date before
    // their screenshots and the controls' Press hooks run (2: editors' hooks leave the windows
    // they would open undocumented). The window being documented, while one is.
    int32_t documentationMode = 0;
    YControl* documentedWindow = nullptr;
    // Runs a control's pop-up menu with the single entry "Help" (hint "Displays information
    // about the control.", standard icon 30, command 2), answering whether it was chosen. The
    // menus come with the standard controls; null: no menu.
    bool (*runHelpMenu)(YControl* control) = nullptr;
    // Asks the user a yes-or-no question; null answers yes.
    bool (*askQuestion)(const YString& text) = nullptr;
};
