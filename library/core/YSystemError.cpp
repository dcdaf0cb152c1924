#include "core/YSystemError.h"

#include "platform/win32/Win32Error.h"

YString GetLastErrorText()
{
    const std::u16string text = Win32::FormatMessageTextW(Win32::GetLastError());
    if (text.empty()) return YString("No error description available.");
    return YString::FromUTF16(text.data(), int32_t(text.size()));
}
