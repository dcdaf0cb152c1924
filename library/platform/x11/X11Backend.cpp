#include "platform/win32/Win32WindowInternal.h"
namespace Win32 { std::unique_ptr<WindowBackend> MakeX11Backend() { return nullptr; } }
