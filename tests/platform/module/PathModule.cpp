// A loadable module that asks the platform layer for its own file, as the framework's library
// does inside a host.
#include "platform/win32/Win32Module.h"

extern "C" uint32_t ModuleFileName(char16_t* buffer, uint32_t size)
{
    return Win32::GetModuleFileNameW(nullptr, buffer, size);
}
