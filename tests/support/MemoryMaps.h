// Reads the kernel's view of this process's mappings, for checking committed pages.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The access of the mapping that holds `address` as /proc/self/maps shows it ("rw-p", "---p"),
// or "" when the address is not mapped.
inline std::string PageAccess(const void* address)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    std::string result;
    if (FILE* maps = std::fopen("/proc/self/maps", "r"))
    {
        char line[512];
        while (std::fgets(line, sizeof line, maps))
        {
            unsigned long long start = 0, end = 0;
            char access[8] = {};
            if (std::sscanf(line, "%llx-%llx %7s", &start, &end, access) == 3 && a >= start && a < end)
            {
                result = access;
                break;
            }
        }
        std::fclose(maps);
    }
    return result;
}
