// The framework's one exception class: a message and a signed 32-bit error code.
#pragma once

#include "core/YString.h"

class YFormat;

class YException
{
public:
    // Error categories carried by the code.
    enum Code : int32_t
    {
        kGeneral = 0,
        kNotImplemented = 1,
        kInvalidArgument = 2,
        kIOError = 0x100,
        kOpenFailed = 0x101,
        kNotInitialized = 0x102,
        kNetwork = 0x200,
        kHTTP = 0x201,
        kGraphics = 0x300,
    };

    YException(const YString& message, int32_t code = kGeneral) : m_Message(message), m_Code(code) {}
    // Takes the message from a formatter's output, so that throw sites fill numbered placeholders.
    YException(const YFormat& formatter, int32_t code = kGeneral);
    static YException FromFormat(const YFormat& formatter, int32_t code = kGeneral)
    {
        return YException(formatter, code);
    }
    YException(const YException& other) = default;
    YException& operator=(const YException& other) = default;
    virtual ~YException();

    const YString& GetMessage() const { return m_Message; }
    int32_t GetCode() const { return m_Code; }

    // "Service "<what>" is not implemented." with code 1.
    [[noreturn]] static void ThrowNotImplemented(const char* what);

    YString m_Message;
    int32_t m_Code;
};

// The framework's debug-log sink. It discards the text, unless an observer is set (tests use
// one to see what the catch convention logged); the observer runs on the logging thread.
void YDebugLog(const YString& text);
using YDebugLogObserver = void (*)(const YString& text);
// Sets the observer (null: none) and returns the previous one.
YDebugLogObserver YSetDebugLogObserver(YDebugLogObserver observer);

// The last step of the catch convention: a foreign exception caught in the method named by
// `label` ("Class::Method", or a free function's name) becomes "SYSTEM EXCEPTION! {label}"
// handed to the debug-log sink.
void YLogForeignException(const char* label);

// Runs body under the catch convention. A YException goes to onError (when given); any other
// exception is logged as foreign. Returns true when body finished without an exception.
template <class Body, class OnError>
bool YCatchConvention(const char* label, Body&& body, OnError&& onError)
{
    try
    {
        body();
        return true;
    }
    catch (const YException& e)
    {
        onError(e);
    }
    catch (...)
    {
        YLogForeignException(label);
    }
    return false;
}
template <class Body>
bool YCatchConvention(const char* label, Body&& body)
{
    return YCatchConvention(label, static_cast<Body&&>(body), [](const YException&) {});
}
