// Windows threads on POSIX threads: creation (also suspended), resume, priorities, exit codes
// and the hardware thread count, with Windows semantics where POSIX allows them.
//
// A thread handle is a KernelObject: WaitForSingleObject waits for the thread's function to
// return, CloseHandle forgets the thread without stopping it. POSIX threads cannot be created
// suspended, so a suspended thread starts behind a gate that ResumeThread opens. Closing the
// handle of a thread that was never resumed does not leave it parked for ever, as Windows
// would: the gate opens on "abandoned" and the thread ends without calling its function.
// There is no TerminateThread: a thread is stopped by asking it to stop and waiting for it.
#pragma once

#include "platform/win32/Win32Sync.h"

#include <cstddef>

namespace Win32
{
using LPTHREAD_START_ROUTINE = DWORD (*)(void* parameter);

constexpr DWORD CREATE_SUSPENDED = 0x4;
constexpr DWORD STILL_ACTIVE = 259;

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

// Starts `start(parameter)` on a new thread with `stackSize` bytes of stack (0: the default).
// With CREATE_SUSPENDED the function runs only after ResumeThread. `threadId` (may be null)
// receives the new thread's id. Returns null with the last error set when the system refuses.
HANDLE CreateThread(size_t stackSize, LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags,
                    DWORD* threadId);
// The previous suspend count (1 for a suspended thread, which now runs; 0 otherwise), or
// 0xFFFFFFFF for a handle that is not a thread.
DWORD ResumeThread(HANDLE thread);
// `priority` is one of the THREAD_PRIORITY values. The thread's scheduling niceness follows it
// as far as the process may change it: a refused change (no right to raise priorities) is not
// an error, the priority is still recorded. Fails only for a bad handle or priority value.
BOOL SetThreadPriority(HANDLE thread, int priority);
// The priority last set (THREAD_PRIORITY_ERROR_RETURN for a bad handle).
int GetThreadPriority(HANDLE thread);
// STILL_ACTIVE while the thread's function runs (or has not started), then its result.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
// The number of logical processors the system has online, at least 1.
DWORD GetActiveProcessorCount();
}  // namespace Win32
