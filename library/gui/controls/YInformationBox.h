// The box that shows an information document to the user, modally, above a window. The dialogs
// provide the real one; the control base needs only this much of it to show help.
//
// Threads: the GUI thread.
#pragma once

#include "core/YString.h"

class YControl;
class YImageRef;

class YInformationBox
{
public:
    virtual ~YInformationBox() = default;
    // Shows content in a box owned by owner (a window) with the title; returns when the user
    // has closed it.
    virtual void ShowInformation(YControl* owner, const YString& title, const YImageRef& content) = 0;
};
