// The file of a loaded module (the executable or a shared library).
#pragma once

#include "platform/win32/Win32Sync.h"

namespace Win32
{
// Any address inside a module identifies it.
using HMODULE = const void*;

// The module that holds this layer's own code: on this system the framework's library, whatever
// program loaded it. Unlike Windows, where the null module means the executable, a plug-in here
// must never take the host's path for its own.
HMODULE GetModuleHandleW(const char16_t* moduleName);

// The absolute path of the module that holds the address `module` (null: the module that holds
// this layer), found with dladdr. Returns the length copied, or, when the buffer is too small,
// `size` with the text cut and terminated and the last error ERANGE (the Windows rule); 0 with
// the last error set when the address belongs to no module.
DWORD GetModuleFileNameW(HMODULE module, char16_t* buffer, DWORD size);
}  // namespace Win32
