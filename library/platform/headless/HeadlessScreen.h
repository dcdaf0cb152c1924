// The headless back-end's controls for tests and tools: virtual screens, the frame each of our
// top-level windows shows (what BitBlt to a window DC wrote), input injection and a fake clock.
// Input goes through the same translation as the server's events (double clicks, key text).
#pragma once

#include "platform/win32/Win32User.h"

#include <string>
#include <vector>

namespace Headless
{
struct Screen
{
    Win32::RECT bounds;
    Win32::RECT work;
    uint32_t dpi;
};
// Replaces the virtual screens (the first is the primary). Default: one 1920 x 1080 screen at
// 96 DPI whose work area is the whole screen.
void SetScreens(const std::vector<Screen>& screens);
void ResetScreens();

// The frame of a window that has no parent of ours (a top-level window, or one embedded in a
// foreign window): client-size BGRA rows, top row first. Child windows draw into it at their
// place. False for other windows.
bool GetFrame(Win32::HWND hwnd, std::vector<uint32_t>& pixels, int& width, int& height);

// Input at a position in the window's client area. Buttons as X numbers them: 1 left,
// 2 middle, 3 right, 4 and 5 the wheel. `state` holds the X modifier and button masks before
// the event. Times come from the message clock.
void InjectButton(Win32::HWND hwnd, unsigned int button, bool press, int x, int y, unsigned int state = 0);
void InjectMotion(Win32::HWND hwnd, int x, int y, unsigned int state = 0);
// The pointer left our windows.
void InjectLeave(Win32::HWND hwnd);
// A key with its unshifted keysym and the text it types (UTF-8).
void InjectKey(Win32::HWND hwnd, unsigned long keysym, bool press, unsigned int state = 0, const std::string& text = {});

// The message clock: a fake one that moves only when told, or the real one.
void UseFakeClock(uint64_t startMs);
void AdvanceClock(uint64_t ms);
void UseRealClock();
}  // namespace Headless
