// Hidden helper windows that carry no editor: the window timers' shared message window and the
// OpenGL drawer's set-up window.
#pragma once

#include "platform/win32/Win32Handles.h"

// A new hidden 1 x 1 tool window of the class "STATIC", never shown. Throws YException "Could
// not create temporary background window." when the system refuses.
Win32::HWND CreateBackgroundWindow();
// Destroys it; does nothing for null.
void DestroyBackgroundWindow(Win32::HWND window);
