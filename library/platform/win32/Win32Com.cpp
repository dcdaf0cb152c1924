#include "platform/win32/Win32Com.h"

namespace Win32
{
namespace
{
thread_local int32_t t_Starts = 0;
}

HRESULT CoInitialize(void*) { return t_Starts++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize()
{
    if (t_Starts > 0) --t_Starts;
}
}  // namespace Win32
