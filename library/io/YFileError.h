// The failure messages of the file services: the operation's format text filled with the path
// or paths, followed by one blank and the system's text for the last error when there is one.
#pragma once

#include "core/YString.h"

// Reads the last error's text first, so call it right after the failing system call.
[[noreturn]] void ThrowFileError(const char* format, const YString& path);
[[noreturn]] void ThrowFileError(const char* format, const YString& path, const YString& secondPath);
