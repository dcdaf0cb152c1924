#include "platform/win32/Win32Module.h"

#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32Path.h"

#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace Win32
{
HMODULE GetModuleHandleW(const char16_t* moduleName)
{
    if (moduleName != nullptr)
    {
        SetLastError(ENOENT);  // looking modules up by name is not needed by the framework
        return nullptr;
    }
    return reinterpret_cast<HMODULE>(&GetModuleHandleW);
}

DWORD GetModuleFileNameW(HMODULE module, char16_t* buffer, DWORD size)
{
    if (module == nullptr) module = GetModuleHandleW(nullptr);
    Dl_info info;
    if (::dladdr(module, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == 0)
    {
        SetLastError(ENOENT);
        return 0;
    }
    // dli_fname is the name the module was loaded by; resolve it to an absolute path.
    std::string path = info.dli_fname;
    if (char* real = ::realpath(info.dli_fname, nullptr))
    {
        path = real;
        std::free(real);
    }
    const std::u16string text = PathFromBytes(path);
    if (buffer == nullptr || size == 0)
    {
        SetLastError(ERANGE);
        return 0;
    }
    const size_t copied = text.size() < size ? text.size() : size - 1;
    for (size_t i = 0; i < copied; ++i) buffer[i] = text[i];
    buffer[copied] = 0;
    if (copied < text.size())
    {
        SetLastError(ERANGE);
        return size;
    }
    return DWORD(copied);
}
}  // namespace Win32
