// COM start and stop. Nothing here uses COM objects, so both calls only keep the per-thread
// start count that Windows keeps, and never fail.
#pragma once

#include "platform/win32/Win32Handles.h"

#include <cstdint>

namespace Win32
{
constexpr HRESULT S_FALSE = 1;   // COM was started on this thread already

// S_OK for the first start on the calling thread, S_FALSE for each further one.
HRESULT CoInitialize(void* reserved);
// Ends one start of the calling thread; more ends than starts are ignored.
void CoUninitialize();
}  // namespace Win32
