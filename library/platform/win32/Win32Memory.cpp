#include "platform/win32/Win32Memory.h"

#include "platform/win32/Win32Error.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace Win32
{
namespace
{
// Reservations by base address with their length: releasing takes no size, and commits and
// decommits must stay inside one reservation.
struct Reservations
{
    std::mutex mutex;
    std::map<uintptr_t, size_t> lengths;
};

Reservations& TheReservations()
{
    static Reservations* r = new Reservations();  // lives as long as any mapping may
    return *r;
}

size_t PageSize()
{
    static const size_t size = size_t(sysconf(_SC_PAGESIZE));
    return size;
}

BOOL FailMemory(int error)
{
    SetLastError(uint32_t(error));
    return 0;
}

void* FailNull(int error)
{
    SetLastError(uint32_t(error));
    return nullptr;
}

// Widens [address, address + size) to whole pages; false when it wraps around.
bool PageRange(void* address, size_t size, uintptr_t* start, uintptr_t* end)
{
    const uintptr_t page = PageSize();
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    if (size > UINTPTR_MAX - a || a + size > UINTPTR_MAX - (page - 1)) return false;
    *start = a & ~(page - 1);
    *end = (a + size + page - 1) & ~(page - 1);
    return true;
}

// True when [start, end) lies in one reservation. Caller holds the mutex.
bool Reserved(const Reservations& r, uintptr_t start, uintptr_t end)
{
    auto it = r.lengths.upper_bound(start);
    if (it == r.lengths.begin()) return false;
    --it;
    return start >= it->first && end <= it->first + it->second;
}

int Protection(DWORD protect, bool* valid)
{
    *valid = true;
    switch (protect)
    {
    case PAGE_NOACCESS: return PROT_NONE;
    case PAGE_READONLY: return PROT_READ;
    case PAGE_READWRITE: return PROT_READ | PROT_WRITE;
    default: *valid = false; return PROT_NONE;
    }
}
}  // namespace

void GetSystemInfo(SYSTEM_INFO* info)
{
    info->dwPageSize = DWORD(PageSize());
    info->dwAllocationGranularity = DWORD(PageSize());
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    info->dwNumberOfProcessors = processors > 0 ? DWORD(processors) : 1;
}

void* VirtualAlloc(void* address, size_t size, DWORD allocationType, DWORD protect)
{
    bool valid;
    const int prot = Protection(protect, &valid);
    uintptr_t start, end;
    if (!valid || size == 0 || !PageRange(address, size, &start, &end)) return FailNull(EINVAL);

    Reservations& r = TheReservations();
    std::lock_guard<std::mutex> guard(r.mutex);
    const bool reserve = (allocationType & MEM_RESERVE) || (allocationType == MEM_COMMIT && !address);
    if (reserve)
    {
        // Only what the framework asks for: the system picks the address.
        if (address || (allocationType & ~(MEM_RESERVE | MEM_COMMIT))) return FailNull(EINVAL);
        const int initial = (allocationType & MEM_COMMIT) ? prot : PROT_NONE;
        void* base = mmap(nullptr, end - start, initial, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (base == MAP_FAILED) return FailNull(errno);
        r.lengths[reinterpret_cast<uintptr_t>(base)] = end - start;
        return base;
    }
    if (allocationType != MEM_COMMIT || !Reserved(r, start, end)) return FailNull(EINVAL);
    if (mprotect(reinterpret_cast<void*>(start), end - start, prot) != 0) return FailNull(errno);
    return reinterpret_cast<void*>(start);
}

BOOL VirtualFree(void* address, size_t size, DWORD freeType)
{
    Reservations& r = TheReservations();
    std::lock_guard<std::mutex> guard(r.mutex);
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    auto whole = r.lengths.find(a);
    if (freeType == MEM_RELEASE)
    {
        if (size != 0 || whole == r.lengths.end()) return FailMemory(EINVAL);
        if (munmap(address, whole->second) != 0) return FailMemory(errno);
        r.lengths.erase(whole);
        return 1;
    }
    if (freeType != MEM_DECOMMIT) return FailMemory(EINVAL);
    uintptr_t start, end;
    if (size == 0)
    {
        if (whole == r.lengths.end()) return FailMemory(EINVAL);
        start = a;
        end = a + whole->second;
    }
    else if (!PageRange(address, size, &start, &end) || !Reserved(r, start, end))
    {
        return FailMemory(EINVAL);
    }
    // Dropping the pages first makes them read as zero when they are committed again.
    void* first = reinterpret_cast<void*>(start);
    if (madvise(first, end - start, MADV_DONTNEED) != 0 || mprotect(first, end - start, PROT_NONE) != 0)
        return FailMemory(errno);
    return 1;
}
}  // namespace Win32
