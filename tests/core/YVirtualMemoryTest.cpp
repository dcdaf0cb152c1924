#include "core/YException.h"
#include "core/YVirtualMemory.h"

#include "support/MemoryMaps.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <unistd.h>

namespace virtual_memory_test
{
namespace
{
char* At(void* base, int64_t bytes) { return static_cast<char*>(base) + bytes; }

// The message of the YException that Resize throws, or "" when it throws none.
std::string ResizeMessage(void* base, int64_t oldBytes, int64_t newBytes)
{
    try
    {
        YVirtualMemory::Resize(base, oldBytes, newBytes);
    }
    catch (const YException& e)
    {
        return Utf8(e.GetMessage());
    }
    return std::string();
}

// Which of the first `pages` pages of a reservation are committed: "rw" or "--" per page.
std::string Committed(void* base, int pages)
{
    const int64_t page = YVirtualMemory::GetPageSize();
    std::string s;
    for (int p = 0; p < pages; ++p) s += PageAccess(At(base, p * page)).substr(0, 2) + (p + 1 < pages ? " " : "");
    return s;
}
}  // namespace

TEST(YVirtualMemory, ReserveRoundsUpToWholePages)
{
    const int64_t page = YVirtualMemory::GetPageSize();
    EXPECT_EQ(page, sysconf(_SC_PAGESIZE));
    EXPECT_EQ(YVirtualMemory::Reserve(0), nullptr);
    EXPECT_EQ(YVirtualMemory::Reserve(-1), nullptr);
    EXPECT_EQ(YVirtualMemory::Reserve(std::numeric_limits<int64_t>::max()), nullptr);

    void* one = YVirtualMemory::Reserve(1);  // one page: it can be committed whole, not more
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(Committed(one, 1), "--");
    EXPECT_EQ(ResizeMessage(one, 0, page), "");
    EXPECT_EQ(Committed(one, 1), "rw");
    EXPECT_NE(ResizeMessage(one, page, page + 1), "");
    YVirtualMemory::Release(one);
}

TEST(YVirtualMemory, CommittedPartFollowsTheSize)
{
    const int64_t page = YVirtualMemory::GetPageSize();
    void* base = YVirtualMemory::Reserve(4 * page);
    ASSERT_NE(base, nullptr);
    struct Step
    {
        int64_t from, to;
        const char* committed;
    } steps[] = {
        {0, 1, "rw -- -- --"},                 // 1 byte commits one page
        {1, page, "rw -- -- --"},              // nothing more up to a full page
        {page, page + 1, "rw rw -- --"},
        {page + 1, 3 * page, "rw rw rw --"},
        {3 * page, 4 * page, "rw rw rw rw"},
        {4 * page, 2 * page - 1, "rw rw -- --"},  // shrinking decommits the tail pages
        {2 * page - 1, 2 * page, "rw rw -- --"},
        {2 * page, 0, "-- -- -- --"},          // two pages to 0 decommits both
    };
    for (const Step& s : steps)
    {
        EXPECT_EQ(ResizeMessage(base, s.from, s.to), "") << s.from << " -> " << s.to;
        EXPECT_EQ(Committed(base, 4), s.committed) << s.from << " -> " << s.to;
    }
    YVirtualMemory::Release(base);
}

TEST(YVirtualMemory, GrowingKeepsTheDataAndRegrownPagesAreZero)
{
    const int64_t page = YVirtualMemory::GetPageSize();
    void* base = YVirtualMemory::Reserve(3 * page);
    ASSERT_NE(base, nullptr);
    YVirtualMemory::Resize(base, 0, 100);
    std::memset(base, 0x11, 100);
    YVirtualMemory::Resize(base, 100, 3 * page);
    EXPECT_EQ(At(base, 0)[99], 0x11);
    std::memset(At(base, page), 0x22, 2 * page);
    YVirtualMemory::Resize(base, 3 * page, page);
    YVirtualMemory::Resize(base, page, 3 * page);
    EXPECT_EQ(At(base, 0)[99], 0x11);
    EXPECT_EQ(At(base, page)[0], 0);
    EXPECT_EQ(At(base, 3 * page - 1)[0], 0);
    YVirtualMemory::Release(base);
}

TEST(YVirtualMemory, RefusedResizeThrowsAndKeepsTheCommittedPart)
{
    const int64_t page = YVirtualMemory::GetPageSize();
    void* base = YVirtualMemory::Reserve(2 * page);
    ASSERT_NE(base, nullptr);
    YVirtualMemory::Resize(base, 0, page);
    EXPECT_EQ(ResizeMessage(base, page, 3 * page), "Error reallocating virtual memory: Invalid argument");
    EXPECT_EQ(Committed(base, 2), "rw --");
    EXPECT_EQ(ResizeMessage(base, page, -1), "Error reallocating virtual memory: Invalid argument");
    EXPECT_EQ(Committed(base, 2), "rw --");
    YVirtualMemory::Release(base);
}

TEST(YVirtualMemory, EqualRoundedSizesCallNothing)
{
    // Not a reservation: any commit or decommit would be refused and throw.
    int notReserved[4] = {};
    const int64_t page = YVirtualMemory::GetPageSize();
    EXPECT_EQ(ResizeMessage(notReserved, 1, page), "");
    EXPECT_EQ(ResizeMessage(notReserved, page + 1, 2 * page), "");
    EXPECT_EQ(ResizeMessage(notReserved, 0, 0), "");
    EXPECT_NE(ResizeMessage(notReserved, 0, 1), "");
}

TEST(YVirtualMemory, ReleaseGivesTheWholeReservationBack)
{
    const int64_t page = YVirtualMemory::GetPageSize();
    YVirtualMemory::Release(nullptr);  // nothing
    void* base = YVirtualMemory::Reserve(3 * page);
    ASSERT_NE(base, nullptr);
    YVirtualMemory::Resize(base, 0, 3 * page);
    YVirtualMemory::Release(base);
    for (int p = 0; p < 3; ++p) EXPECT_NE(PageAccess(At(base, p * page)), "rw-p") << p;
    EXPECT_NE(ResizeMessage(base, 0, page), "");  // no longer a reservation
}
}  // namespace virtual_memory_test
