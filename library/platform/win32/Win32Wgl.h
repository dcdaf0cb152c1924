// WGL on GLX. "opengl32.dll" loads libGL.so.1 (dlopen); without a display loading fails with
// ERROR_NO_DISPLAY ("No display."). All our windows carry the one GL visual, so a window's pixel
// format only has to be set, never chosen per window.
//
// GLX shares objects only when a context is made, while WGL shares them afterwards
// (wglShareLists). A context here is therefore a record first: the GLX context is made when the
// record is first made current or joined to another, sharing with the context it was joined to.
// wglShareLists fails when the destination's GLX context already exists (its objects could not
// be shared any more), as WGL fails for a context that already holds objects.
#pragma once

#include "platform/win32/Win32Handles.h"
#include "platform/win32/Win32Sync.h"

namespace Win32
{
using HMODULE_GL = void*;
// Only "opengl32.dll" (any case) is known; returns the GL library handle, never unloaded.
HMODULE_GL LoadLibraryW(const char16_t* name);
// A GL function (core or extension) of the loaded library, or null.
void* GetGlProcAddress(const char* name);

// A record for the window of the DC, which must have its pixel format set. Null with
// ERROR_INVALID_PIXEL_FORMAT otherwise, or ERROR_NO_DISPLAY without a display.
HGLRC wglCreateContext(HDC dc);
BOOL wglDeleteContext(HGLRC context);
// Makes the context current on the DC's window for the calling thread (null context: none).
BOOL wglMakeCurrent(HDC dc, HGLRC context);
HGLRC wglGetCurrentContext();
HDC wglGetCurrentDC();
// `destination` will share the objects of `source`'s share group.
BOOL wglShareLists(HGLRC source, HGLRC destination);
void* wglGetProcAddress(const char* name);
}  // namespace Win32
