// The message box that tells the user of a failure, modally, above a window. The dialogs provide
// the real one; the export commands need only this much of it.
//
// Threads: the GUI thread.
#pragma once

#include "core/YString.h"

class YControl;

class YMessageBox
{
public:
    virtual ~YMessageBox() = default;
    // Shows the error message in a box owned by window; returns when the user has closed it.
    virtual void Error(YControl* window, const YString& message) = 0;
};
