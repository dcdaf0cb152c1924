#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32Memory.h"

#include "support/MemoryMaps.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace win32_memory_test
{
using namespace Win32;

namespace
{
size_t Page()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

char* Offset(void* base, size_t bytes) { return static_cast<char*>(base) + bytes; }
}  // namespace

TEST(Win32Memory, PageSizeIsTheSystems)
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    EXPECT_EQ(info.dwPageSize, DWORD(sysconf(_SC_PAGESIZE)));
    EXPECT_GE(info.dwNumberOfProcessors, 1u);
}

TEST(Win32Memory, ReservedPagesAreUntouchableUntilCommitted)
{
    const size_t page = Page();
    void* base = VirtualAlloc(nullptr, 3 * page + 1, MEM_RESERVE, PAGE_READWRITE);  // four pages
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(base) % page, 0u);
    EXPECT_EQ(PageAccess(base), "---p");

    // A range inside the second page commits the whole page and gives its start.
    EXPECT_EQ(VirtualAlloc(Offset(base, page + 10), 5, MEM_COMMIT, PAGE_READWRITE), Offset(base, page));
    EXPECT_EQ(PageAccess(base), "---p");
    EXPECT_EQ(PageAccess(Offset(base, page)), "rw-p");
    EXPECT_EQ(PageAccess(Offset(base, 2 * page)), "---p");
    std::memset(Offset(base, page), 0x5A, page);

    // Committing again keeps the contents; the fourth page is still part of the reservation.
    EXPECT_NE(VirtualAlloc(base, 4 * page, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(Offset(base, page)[page - 1], 0x5A);
    EXPECT_EQ(Offset(base, 3 * page)[0], 0);

    // Decommitted pages lose their contents and read as zero when committed again.
    EXPECT_TRUE(VirtualFree(Offset(base, page), page, MEM_DECOMMIT));
    EXPECT_EQ(PageAccess(Offset(base, page)), "---p");
    EXPECT_EQ(PageAccess(Offset(base, 2 * page)), "rw-p");
    EXPECT_NE(VirtualAlloc(Offset(base, page), page, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(Offset(base, page)[0], 0);

    // Size 0 at the base decommits the whole reservation.
    EXPECT_TRUE(VirtualFree(base, 0, MEM_DECOMMIT));
    for (size_t p = 0; p < 4; ++p) EXPECT_EQ(PageAccess(Offset(base, p * page)), "---p") << p;

    EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
}

TEST(Win32Memory, ReleaseNeedsTheBaseAndSizeZero)
{
    const size_t page = Page();
    void* base = VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(PageAccess(Offset(base, page)), "rw-p");

    SetLastError(0);
    EXPECT_FALSE(VirtualFree(base, 2 * page, MEM_RELEASE));
    EXPECT_EQ(GetLastError(), uint32_t(EINVAL));
    EXPECT_FALSE(VirtualFree(Offset(base, page), 0, MEM_RELEASE));
    EXPECT_EQ(PageAccess(base), "rw-p");  // refused releases left it alone

    EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));  // both pages, without being told the size
    EXPECT_NE(PageAccess(base), "rw-p");
    EXPECT_NE(PageAccess(Offset(base, page)), "rw-p");
    EXPECT_FALSE(VirtualFree(base, 0, MEM_RELEASE));  // no longer a reservation
}

TEST(Win32Memory, RefusalsSetTheLastError)
{
    const size_t page = Page();
    void* base = VirtualAlloc(nullptr, page, MEM_RESERVE, PAGE_READWRITE);
    ASSERT_NE(base, nullptr);
    int onStack = 0;
    struct Case
    {
        const char* what;
        bool refused;
    } cases[] = {
        {"commit past the reservation", VirtualAlloc(base, page + 1, MEM_COMMIT, PAGE_READWRITE) == nullptr},
        {"commit outside any reservation", VirtualAlloc(&onStack, 4, MEM_COMMIT, PAGE_READWRITE) == nullptr},
        {"decommit outside any reservation", !VirtualFree(&onStack, 4, MEM_DECOMMIT)},
        {"decommit size 0 inside", !VirtualFree(Offset(base, 1), 0, MEM_DECOMMIT)},
        {"size 0", VirtualAlloc(nullptr, 0, MEM_RESERVE, PAGE_READWRITE) == nullptr},
        {"unknown protection", VirtualAlloc(nullptr, page, MEM_RESERVE, 0x40) == nullptr},
        {"unknown free type", !VirtualFree(base, 0, 0x1)},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(c.refused) << c.what;
    }
    EXPECT_EQ(PageAccess(base), "---p");

    SetLastError(0);
    EXPECT_EQ(VirtualAlloc(&onStack, 4, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(GetLastError(), uint32_t(EINVAL));
    SetLastError(0);
    EXPECT_EQ(VirtualAlloc(nullptr, size_t(1) << 62, MEM_RESERVE, PAGE_READWRITE), nullptr);  // more than the address space
    EXPECT_EQ(GetLastError(), uint32_t(ENOMEM));

    EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
}
}  // namespace win32_memory_test
