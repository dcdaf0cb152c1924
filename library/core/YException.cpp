#include "core/YException.h"

#include "core/YFormat.h"

#include <atomic>

YException::YException(const YFormat& formatter, int32_t code) : m_Message(formatter.GetText()), m_Code(code) {}

YException::~YException() = default;

void YException::ThrowNotImplemented(const char* what)
{
    YString message("Service \"");
    message.Append(YString::FromCString(what));
    message.Append(YString("\" is not implemented."));
    throw YException(message, kNotImplemented);
}

namespace
{
std::atomic<YDebugLogObserver> g_DebugLogObserver{nullptr};
}

void YDebugLog(const YString& text)
{
    if (YDebugLogObserver observer = g_DebugLogObserver.load(std::memory_order_acquire)) observer(text);
}

YDebugLogObserver YSetDebugLogObserver(YDebugLogObserver observer) { return g_DebugLogObserver.exchange(observer); }

void YLogForeignException(const char* label)
{
    // Called from catch handlers that must not let anything escape: a failure to build the
    // text (out of memory) only loses the log line, which the sink discards anyway.
    try
    {
        YFormat text(YString("SYSTEM EXCEPTION! {0}"));
        text.AddString(YString::FromCString(label));
        YDebugLog(text.GetText());
    }
    catch (...)
    {
    }
}
