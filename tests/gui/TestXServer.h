// Points the window system at the tests' X server (the private Xvfb, started once per process).
#pragma once

#include "platform/win32/Win32User.h"
#include "platform/win32/Win32WindowInternal.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// An empty text when windows reach the X server; otherwise why not, and the caller skips with it.
// Either way the window back-end is reset. A back-end that refuses to reset fails the test.
inline std::string UseTestXServer()
{
    unsetenv("SIRELO_HEADLESS");
    std::string why;
    if (!XvfbServer::Ensure(&why))
    {
        Win32::ResetBackend();
        return why;
    }
    if (!Win32::ResetBackend())
    {
        ADD_FAILURE() << "the window back-end did not reset";
        return "the window back-end did not reset";
    }
    if (!Win32::PlatformHasDisplay()) return "the X server refused our connection";
    return {};
}
