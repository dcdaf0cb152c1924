#include "core/YVirtualMemory.h"

#include "core/YException.h"
#include "core/YSystemError.h"
#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32Memory.h"

#include <atomic>
#include <cerrno>
#include <limits>

namespace
{
// Every thread that reads it first stores the same value, so the race is harmless.
std::atomic<int64_t> s_PageSize{0};

// Whole pages that cover `bytes`; sizes too large to round stay too large for any reservation.
int64_t RoundToPages(int64_t bytes, int64_t page)
{
    const int64_t max = std::numeric_limits<int64_t>::max();
    if (bytes > max - (page - 1)) return max / page * page;
    return (bytes + page - 1) / page * page;
}

void* At(void* base, int64_t offset)
{
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(base) + uintptr_t(offset));
}
}  // namespace

int64_t YVirtualMemory::GetPageSize()
{
    int64_t page = s_PageSize.load(std::memory_order_relaxed);
    if (page == 0)
    {
        Win32::SYSTEM_INFO info;
        Win32::GetSystemInfo(&info);
        page = info.dwPageSize;
        s_PageSize.store(page, std::memory_order_relaxed);
    }
    return page;
}

void* YVirtualMemory::Reserve(int64_t bytes)
{
    if (bytes <= 0) return nullptr;
    const int64_t page = GetPageSize();
    if (bytes > std::numeric_limits<int64_t>::max() - page)
    {
        Win32::SetLastError(ENOMEM);
        return nullptr;
    }
    return Win32::VirtualAlloc(nullptr, size_t(RoundToPages(bytes, page)), Win32::MEM_RESERVE, Win32::PAGE_READWRITE);
}

namespace
{
[[noreturn]] void ThrowResizeFailed()
{
    YString message("Error reallocating virtual memory: ");
    message.Append(GetLastErrorText());
    throw YException(message);
}
}  // namespace

void YVirtualMemory::Resize(void* base, int64_t oldBytes, int64_t newBytes)
{
    if (oldBytes < 0 || newBytes < 0)
    {
        Win32::SetLastError(EINVAL);
        ThrowResizeFailed();
    }
    const int64_t page = GetPageSize();
    const int64_t oldRounded = RoundToPages(oldBytes, page);
    const int64_t newRounded = RoundToPages(newBytes, page);
    if (oldRounded == newRounded) return;
    bool done;
    if (newRounded > oldRounded)
        done = Win32::VirtualAlloc(At(base, oldRounded), size_t(newRounded - oldRounded), Win32::MEM_COMMIT,
                                   Win32::PAGE_READWRITE) != nullptr;
    else
        done = Win32::VirtualFree(At(base, newRounded), size_t(oldRounded - newRounded), Win32::MEM_DECOMMIT) != 0;
    if (!done) ThrowResizeFailed();
}

void YVirtualMemory::Release(void* base)
{
    if (base) Win32::VirtualFree(base, 0, Win32::MEM_RELEASE);
}
