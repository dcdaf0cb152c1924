// Message boxes. A plug-in must never block its host with a box of its own, so a box here is a
// message: its caption and text go to standard error as one line of UTF-8, and to the observer
// when one is set (the window system or a test may show or collect them). The call returns at
// once with the answer of the box's default button.
#pragma once

#include "platform/win32/Win32Handles.h"
#include "platform/win32/Win32Sync.h"

namespace Win32
{
// Icon styles and the buttons' answers that the framework uses.
constexpr uint32_t MB_OK = 0x00000000u;
constexpr uint32_t MB_ICONERROR = 0x00000010u;
constexpr uint32_t MB_ICONQUESTION = 0x00000020u;
constexpr uint32_t MB_ICONWARNING = 0x00000030u;
constexpr uint32_t MB_ICONINFORMATION = 0x00000040u;
constexpr int IDOK = 1;

// Sees every box: the text and caption as given (caption null: the default caption "Error"),
// zero-terminated UTF-16, and the style.
using MessageBoxObserver = void (*)(const char16_t* text, const char16_t* caption, uint32_t type);
// Sets the observer (null: none) and returns the previous one.
MessageBoxObserver SetMessageBoxObserver(MessageBoxObserver observer);

// Shows the box as above and returns IDOK. A null text counts as empty.
int MessageBoxW(HWND owner, const char16_t* text, const char16_t* caption, uint32_t type);
}  // namespace Win32
