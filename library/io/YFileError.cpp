#include "io/YFileError.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YSystemError.h"

namespace
{
[[noreturn]] void Throw(const char* format, const YString* paths, int32_t count)
{
    const YString system = GetLastErrorText();
    YFormat text{YString::FromCString(format)};
    for (int32_t i = 0; i < count; ++i) text.AddString(paths[i]);
    YString message = text.GetText();
    if (!system.IsEmpty())
    {
        message.Append(u' ');
        message.Append(system);
    }
    throw YException(message, YException::kGeneral);
}
}  // namespace

void ThrowFileError(const char* format, const YString& path) { Throw(format, &path, 1); }

void ThrowFileError(const char* format, const YString& path, const YString& secondPath)
{
    const YString paths[2] = {path, secondPath};
    Throw(format, paths, 2);
}
