// The handle and integer types that the window, message, GDI, clipboard and WGL stand-ins share.
// A handle is a pointer to a record of this layer; the records themselves are private.
#pragma once

#include <cstdint>

namespace Win32
{
struct WindowRecord;
struct DeviceContextRecord;
struct GdiObjectRecord;
struct CursorRecord;
struct MonitorRecord;
struct GlContextRecord;
struct GlobalMemoryRecord;
struct DropRecord;

using HWND = WindowRecord*;
using HDC = DeviceContextRecord*;
using HGDIOBJ = GdiObjectRecord*;
using HBITMAP = GdiObjectRecord*;
using HBRUSH = GdiObjectRecord*;
using HCURSOR = CursorRecord*;
using HICON = CursorRecord*;
using HMONITOR = MonitorRecord*;
using HGLRC = GlContextRecord*;
using HGLOBAL = GlobalMemoryRecord*;
using HDROP = DropRecord*;
using HINSTANCE = const void*;

using UINT = uint32_t;
using LONG = int32_t;
using WORD = uint16_t;
using BYTE = uint8_t;
using ATOM = uint16_t;
using SHORT = int16_t;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;

#ifndef TRUE
constexpr int TRUE = 1;
constexpr int FALSE = 0;
#endif

struct POINT
{
    LONG x;
    LONG y;
};

// Right and bottom are exclusive, as everywhere in Win32.
struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct SIZE
{
    LONG cx;
    LONG cy;
};
}  // namespace Win32
