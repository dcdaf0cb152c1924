// Starting programs on POSIX with posix_spawn, and their process handles, with Windows semantics.
//
// A process handle is a KernelObject: WaitForSingleObject waits for the process to end,
// GetExitCodeProcess reads its exit code, CloseHandle releases the handle without stopping the
// process. Ended children are collected by the layer: a child whose handle was closed before it
// ended is collected at the next start, so no zombie outlives the next call by much.
#pragma once

#include "platform/win32/Win32Sync.h"

namespace Win32
{
// Starts `program` with the argument array `arguments` (null-terminated; by convention the first
// element names the program). A program name without '/' is searched along PATH. The child
// starts in `workingFolder` (null or empty: the caller's current folder); the caller's own
// current folder never changes. The child gets the caller's environment, default signal
// handling and an empty signal mask, and no open file other than standard input, output and
// error, as a Windows child inherits no handle by default. Returns the process handle, or null
// with the last error set when the program could not be started (missing, not executable, bad
// working folder). This is the layer's form of the C run time's _wspawnvp, which has no working
// folder of its own.
HANDLE SpawnProcessW(const char16_t* program, const char16_t* const* arguments, const char16_t* workingFolder);

// The exit code once the process has ended: its exit status, or 128 plus the signal number when
// a signal ended it; 259 (STILL_ACTIVE) while it runs. False for a handle that is not a process.
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);
// The system's process id, or 0 for a handle that is not a process.
DWORD GetProcessId(HANDLE process);
}  // namespace Win32
