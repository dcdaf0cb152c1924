#include "core/YBuffer.h"
#include "core/YException.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace buffer_test
{
namespace
{
// The message of the YException that `body` throws, or "" when it throws none.
template <class Body>
std::string ThrownMessage(Body&& body, int32_t* code = nullptr)
{
    try
    {
        body();
    }
    catch (const YException& e)
    {
        if (code) *code = e.GetCode();
        return Utf8(e.GetMessage());
    }
    return std::string();
}

YBuffer Owned(const char* bytes, int64_t size)
{
    YBuffer b;
    b.Resize(size);
    std::memcpy(b.GetData(), bytes, size_t(size));
    return b;
}
}  // namespace

TEST(YBuffer, CopyOwnsItsBytesEvenWhenTheSourceBorrows)
{
    char outside[] = "borrowed bytes";
    YBuffer borrowed;
    borrowed.Attach(outside, 8);
    EXPECT_TRUE(borrowed.IsBorrowed());
    EXPECT_EQ(borrowed.GetData(), reinterpret_cast<uint8_t*>(outside));

    YBuffer copy(borrowed);
    EXPECT_FALSE(copy.IsBorrowed());
    EXPECT_NE(copy.GetData(), borrowed.GetData());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(copy.GetData()), 8), "borrowed");
    copy.GetData()[0] = 'X';
    EXPECT_EQ(outside[0], 'b');

    YBuffer empty;
    YBuffer emptyCopy(empty);
    EXPECT_NE(emptyCopy.GetData(), nullptr);  // memory is allocated even for 0 bytes
    EXPECT_EQ(emptyCopy.GetSize(), 0);

    YBuffer assigned = Owned("abc", 3);
    assigned = borrowed;
    EXPECT_FALSE(assigned.IsBorrowed());
    EXPECT_EQ(assigned.GetSize(), 8);
    EXPECT_EQ(std::memcmp(assigned.GetData(), "borrowed", 8), 0);
}

TEST(YBuffer, BorrowedMemoryIsNeverFreed)
{
    // Under the sanitizer build a free of this stack array, or a lost owned block, fails the test.
    char outside[16] = "outside";
    {
        YBuffer b = Owned("owned", 5);
        b.Attach(outside, sizeof outside);  // frees the owned block first
        EXPECT_TRUE(b.IsBorrowed());
        EXPECT_EQ(b.GetSize(), 16);
    }
    YBuffer b;
    b.Attach(outside, 7);
    b.Clear();
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_EQ(b.GetSize(), 0);
    EXPECT_FALSE(b.IsBorrowed());
    EXPECT_STREQ(outside, "outside");
}

TEST(YBuffer, MoveHandsTheMemoryOverUnchanged)
{
    char outside[] = "xyz";
    YBuffer borrowed;
    borrowed.Attach(outside, 3);
    YBuffer moved(static_cast<YBuffer&&>(borrowed));
    EXPECT_TRUE(moved.IsBorrowed());
    EXPECT_EQ(moved.GetData(), reinterpret_cast<uint8_t*>(outside));
    EXPECT_EQ(borrowed.GetData(), nullptr);
    EXPECT_EQ(borrowed.GetSize(), 0);

    YBuffer owned = Owned("12345", 5);
    uint8_t* data = owned.GetData();
    moved = static_cast<YBuffer&&>(owned);
    EXPECT_FALSE(moved.IsBorrowed());
    EXPECT_EQ(moved.GetData(), data);
    EXPECT_EQ(moved.GetSize(), 5);
}

TEST(YBuffer, ResizeKeepsContentsUpToTheSmallerSize)
{
    YBuffer b = Owned("0123456789", 10);
    b.Resize(100000);
    EXPECT_EQ(b.GetSize(), 100000);
    EXPECT_EQ(std::memcmp(b.GetData(), "0123456789", 10), 0);
    b.GetData()[99999] = 7;  // the whole new size is usable
    b.Resize(4);
    EXPECT_EQ(b.GetSize(), 4);
    EXPECT_EQ(std::memcmp(b.GetData(), "0123", 4), 0);
    b.Resize(0);
    EXPECT_EQ(b.GetSize(), 0);

    int32_t code = -1;
    EXPECT_EQ(ThrownMessage([&] { b.Resize(-1); }, &code), "Invalid buffer size.");
    EXPECT_EQ(code, YException::kInvalidArgument);
}

TEST(YBuffer, ResizeOfBorrowedMemoryMakesAnOwnedCopy)
{
    const char outside[] = "abcdef";
    YBuffer b;
    b.Attach(outside, 6);
    b.Resize(3);
    EXPECT_FALSE(b.IsBorrowed());
    EXPECT_NE(b.GetData(), reinterpret_cast<const uint8_t*>(outside));
    EXPECT_EQ(std::memcmp(b.GetData(), "abc", 3), 0);

    b.Attach(outside, 2);
    b.Resize(5);
    EXPECT_FALSE(b.IsBorrowed());
    EXPECT_EQ(b.GetSize(), 5);
    EXPECT_EQ(std::memcmp(b.GetData(), "ab", 2), 0);
    EXPECT_STREQ(outside, "abcdef");
}

TEST(YBuffer, GetStringLength)
{
    const char bytes[] = {'a', 'b', 0, 'c', 'd', 0, 'e', 'f'};
    YBuffer b;
    b.Attach(bytes, sizeof bytes);
    struct Case
    {
        int64_t offset;
        int64_t length;        // when no message
        const char* message;   // "" when it does not throw
    } cases[] = {
        {0, 2, ""},
        {2, 0, ""},
        {3, 2, ""},
        {5, 0, ""},
        {6, 0, "Not a terminated string for GetStringLength."},
        {7, 0, "Not a terminated string for GetStringLength."},
        {8, 0, "Invalid buffer GetStringLength call."},
        {-1, 0, "Invalid buffer GetStringLength call."},
    };
    for (const Case& c : cases)
    {
        int64_t length = -1;
        int32_t code = -1;
        EXPECT_EQ(ThrownMessage([&] { length = b.GetStringLength(c.offset); }, &code), c.message) << c.offset;
        if (*c.message)
        {
            EXPECT_EQ(code, 0) << c.offset;
        }
        else
        {
            EXPECT_EQ(length, c.length) << c.offset;
        }
    }
    YBuffer empty;
    EXPECT_EQ(ThrownMessage([&] { empty.GetStringLength(0); }), "Invalid buffer GetStringLength call.");
}

TEST(YBuffer, CheckRange)
{
    YBuffer b = Owned("0123456789", 10);
    const int64_t kMax = std::numeric_limits<int64_t>::max();
    struct Case
    {
        int64_t offset, length;
        bool available;
    } cases[] = {
        {0, 10, true}, {10, 0, true}, {3, 7, true}, {0, 0, true},
        {1, 10, false}, {-1, 0, false}, {11, 0, false}, {9, 2, false},
        // Damaged byte counts must not pass by wrapping or by being negative.
        {0, -1, false}, {5, -5, false}, {1, kMax, false}, {kMax, kMax, false},
    };
    for (const Case& c : cases)
    {
        int32_t code = -1;
        std::string message = ThrownMessage([&] { b.CheckRange(c.offset, c.length); }, &code);
        EXPECT_EQ(message, c.available ? "" : "Data range not available.") << c.offset << "," << c.length;
        if (!c.available)
        {
            EXPECT_EQ(code, 0);
        }
    }
}
}  // namespace buffer_test
