#include "core/YException.h"

YException::~YException() = default;

void YException::ThrowNotImplemented(const char* what)
{
    YString message("Service \"");
    message.Append(YString::FromCString(what));
    message.Append(YString("\" is not implemented."));
    throw YException(message, kNotImplemented);
}

void YDebugLog(const YString& text) { (void)text; }

void YLogForeignException(const char* label)
{
    YString text("SYSTEM EXCEPTION! ");
    text.Append(YString::FromCString(label));
    YDebugLog(text);
}
