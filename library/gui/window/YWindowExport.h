// The hidden export command of window captions, for documentation work: a right click on the
// caption's collapse button with Ctrl and Shift held saves a numbered screenshot of the window
// under the user data folder's "SCREENSHOTS"; with Alt held as well the window's control tree is
// written as "ControlStructure_<window name>.xml" into the framework's temporary folder. The
// style binds the command to the button's right-click event. Failures are shown through the
// context's message box.
//
// Threads: the GUI thread, inside the caption button's event.
#pragma once

#include "core/YString.h"

class YControl;
class YDataTreeNode;

class YWindowExport
{
public:
    // Reads the pointer's modifiers from the window system: nothing without Ctrl and Shift or
    // without a native window; with Alt the control structure, else the screenshot.
    static void RunExportCommand(YControl& window);
    // Saves the window's picture as SCREENSHOTS/<base>/<base>NN.png, NN the first free number
    // from 00 to 99 (99 is overwritten when all are taken); <base> is the product name without
    // the maker's name. Failures are shown, not thrown.
    static void SaveWindowScreenshot(YControl& window);
    // Writes the window's control tree to GetControlStructurePath, replacing an older file.
    // Failures are shown, not thrown.
    static void ExportControlStructure(YControl& window);
    static YString GetControlStructurePath(const YControl& window);
    // Fills node with the control's attributes, a "layout" element per layout (the names of its
    // controls, each followed by ", ") and a "control" element per sub-control, depth first.
    static void WriteControlStructure(YControl& control, YDataTreeNode& node);
    // The screenshot folder's base name: the product name with every "Talvaro " removed (any
    // letter case).
    static YString ScreenshotBaseName(const YString& productName);

private:
    static void ShowError(YControl& window, const YString& message);
};
