// Reservations of address space for very large buffers that grow in place: the committed part
// starts at the base, covers whole pages and follows the buffer's size. Callers serialise the use
// of one reservation.
#pragma once

#include <cstdint>

class YVirtualMemory
{
public:
    // Reserves `bytes` rounded up to whole pages, nothing committed; null for 0 bytes or less or
    // when the system refuses.
    static void* Reserve(int64_t bytes);
    // Commits or decommits pages so that the committed part covers `newBytes` instead of
    // `oldBytes`. Throws "Error reallocating virtual memory: " with the system's text when the
    // system refuses; the committed part then stays as it was.
    static void Resize(void* base, int64_t oldBytes, int64_t newBytes);
    // Gives the whole reservation back; null does nothing.
    static void Release(void* base);

    // The system's page size, read once.
    static int64_t GetPageSize();
};
