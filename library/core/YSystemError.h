// The system's text for the calling thread's last error, for failure messages.
#pragma once

#include "core/YString.h"

// The text for the last error of the calling thread, or "No error description available." when
// the system has none. Call it before any other system call can change the last error.
YString GetLastErrorText();
