// Windows virtual memory services on POSIX: reserving address space, committing and decommitting
// pages of a reservation and releasing it, with Windows semantics. Failures return null or false
// and set the calling thread's last error (an errno value).
#pragma once

#include <cstddef>
#include <cstdint>

namespace Win32
{
using DWORD = uint32_t;
using BOOL = int;

constexpr DWORD MEM_COMMIT = 0x1000;
constexpr DWORD MEM_RESERVE = 0x2000;
constexpr DWORD MEM_DECOMMIT = 0x4000;
constexpr DWORD MEM_RELEASE = 0x8000;

constexpr DWORD PAGE_NOACCESS = 0x01;
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;

struct SYSTEM_INFO
{
    DWORD dwPageSize;
    DWORD dwAllocationGranularity;  // reservations start on page boundaries here
    DWORD dwNumberOfProcessors;
};
void GetSystemInfo(SYSTEM_INFO* info);

// MEM_RESERVE (address null): reserves whole pages of address space that cannot be touched
// until committed. MEM_COMMIT: makes the pages that the range touches accessible with `protect`;
// they must lie in one reservation; pages committed for the first time, or again after a
// decommit, read as zero, and pages already committed keep their contents. MEM_COMMIT with a
// null address, or MEM_RESERVE | MEM_COMMIT, reserves and commits at once. Returns the first
// page of the range.
void* VirtualAlloc(void* address, size_t size, DWORD allocationType, DWORD protect);

// MEM_DECOMMIT: the pages that the range touches become reserved again and lose their contents;
// size 0 at a reservation's base decommits the whole reservation. MEM_RELEASE: size must be 0
// and the address a reservation's base; the whole reservation is given back.
BOOL VirtualFree(void* address, size_t size, DWORD freeType);
}  // namespace Win32
