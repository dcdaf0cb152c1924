#include "core/YMemoryStream.h"

#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace memory_stream_test
{
namespace
{
std::string Contents(YMemoryStream& s)
{
    return std::string(reinterpret_cast<const char*>(s.GetData()), size_t(s.GetSize()));
}

void WriteText(YMemoryStream& s, const std::string& text) { s.Write(text.data(), int64_t(text.size())); }
}  // namespace

TEST(YMemoryStream, NewStreamIsEmpty)
{
    YMemoryStream s;
    EXPECT_EQ(s.GetData(), nullptr);
    EXPECT_EQ(s.GetCapacity(), 0);
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_TRUE(s.IsEnd());
    EXPECT_TRUE(s.IsOpen());
    char c;
    EXPECT_EQ(s.Read(&c, 1), 0);
    s.Flush();
}

TEST(YMemoryStream, GrowsExactlyFirstThenByPowersOfTwo)
{
    YMemoryStream s;
    WriteText(s, "abcde");
    EXPECT_EQ(s.GetCapacity(), 5);
    WriteText(s, "f");
    EXPECT_EQ(s.GetCapacity(), 8);
    EXPECT_EQ(Contents(s), "abcdef");

    // Writing inside the data overwrites without growing.
    s.Seek(1, YStream::kFromStart);
    WriteText(s, "XY");
    EXPECT_EQ(s.GetSize(), 6);
    EXPECT_EQ(s.GetCapacity(), 8);
    EXPECT_EQ(s.GetPosition(), 3);
    EXPECT_EQ(Contents(s), "aXYdef");

    // Writing across the end extends the size from the position.
    s.Seek(5, YStream::kFromStart);
    WriteText(s, "123456");
    EXPECT_EQ(Contents(s), "aXYde123456");
    EXPECT_EQ(s.GetCapacity(), 16);

    // Many small writes: capacity stays a power of two at least the size.
    YMemoryStream many;
    std::string expected;
    for (int i = 0; i < 5000; ++i)
    {
        const std::string piece(size_t(i % 7 + 1), char('a' + i % 26));
        WriteText(many, piece);
        expected += piece;
        if (i > 0)
        {
            const int64_t cap = many.GetCapacity();
            EXPECT_EQ(cap & (cap - 1), 0) << cap;
            EXPECT_GE(cap, many.GetSize());
            EXPECT_LT(cap, 2 * many.GetSize());
        }
    }
    EXPECT_EQ(Contents(many), expected);

    // A zero-length write changes nothing.
    YMemoryStream none;
    none.Write("x", 0);
    EXPECT_EQ(none.GetCapacity(), 0);
}

TEST(YMemoryStream, SeekClampsAndReadStopsAtTheEnd)
{
    YMemoryStream s;
    WriteText(s, "0123456789");
    struct Case
    {
        int64_t offset;
        int32_t origin;
        int64_t position;
    };
    const Case cases[] = {
        {-10, 0, 0}, {20, 0, 10}, {4, 0, 4}, {3, 1, 7}, {-100, 1, 0}, {-3, 2, 7}, {10, 2, 10}, {INT64_MAX, 1, 10},
    };
    for (const Case& c : cases)
    {
        s.Seek(c.offset, c.origin);
        EXPECT_EQ(s.GetPosition(), c.position) << c.offset << " " << c.origin;
    }
    const YException e = Thrown([&] { s.Seek(0, 3); });
    EXPECT_EQ(MessageOf(e), "Invalid seek origin.");
    EXPECT_EQ(e.GetCode(), 2);

    s.Seek(6, YStream::kFromStart);
    char buffer[16] = {};
    EXPECT_FALSE(s.IsEnd());
    EXPECT_EQ(s.Read(buffer, 16), 4);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_TRUE(s.IsEnd());
    EXPECT_EQ(s.Read(buffer, 16), 0);
    EXPECT_EQ(s.Read(buffer, 0), 0);
}

TEST(YMemoryStream, NegativeSizesThrowCode0)
{
    YMemoryStream s;
    char b[4];
    struct Case
    {
        const char* message;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"Trying to write a block of negative size.", [&] { s.Write(b, -1); }},
        {"Trying to read a block of negative size.", [&] { s.Read(b, -1); }},
        {"Trying to read a string of negative size.", [&] { s.ReadLine(b, -1); }},
    };
    for (const Case& c : cases)
    {
        const YException e = Thrown(c.call);
        EXPECT_EQ(MessageOf(e), c.message);
        EXPECT_EQ(e.GetCode(), 0);
    }
}

TEST(YMemoryStream, ReadLineCases)
{
    struct Step
    {
        int32_t result;
        std::string text;
        int64_t position;
    };
    struct Case
    {
        std::string bytes;
        int64_t size;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"ab\r\ncd", 100, {{0, "ab", 4}, {0, "cd", 6}, {2, "", 6}}},
        {"abcdef\n", 3, {{1, "ab", 2}, {1, "cd", 4}, {1, "ef", 6}, {0, "", 7}, {2, "", 7}}},
        {"abc\n", 1, {{1, "", 0}, {1, "", 0}}},
        {"a\rb\n\nc", 100, {{0, "ab", 4}, {0, "", 5}, {0, "c", 6}}},
        {"\r", 100, {{0, "", 1}, {2, "", 1}}},
        {std::string("a\0b\n", 4), 100, {{0, std::string("a\0b", 3), 4}}},
        {"", 100, {{2, "", 0}}},
    };
    for (const Case& c : cases)
    {
        YMemoryStream s;
        WriteText(s, c.bytes);
        s.Seek(0, YStream::kFromStart);
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            std::vector<char> buffer(size_t(c.size), 'X');
            const int32_t r = s.ReadLine(buffer.data(), c.size);
            const Step& want = c.steps[i];
            const std::string label = testing::PrintToString(c.bytes) + " step " + std::to_string(i);
            EXPECT_EQ(r, want.result) << label;
            // The line runs to the terminator the stream wrote (embedded NULs are kept).
            const std::string got(buffer.data(), want.text.size());
            EXPECT_EQ(got, want.text) << label;
            EXPECT_EQ(buffer[want.text.size()], 0) << label;
            EXPECT_EQ(s.GetPosition(), want.position) << label;
        }
    }
    // A zero-size buffer returns 0 and touches nothing.
    YMemoryStream s;
    WriteText(s, "abc");
    s.Seek(0, YStream::kFromStart);
    char untouched = 'X';
    EXPECT_EQ(s.ReadLine(&untouched, 0), 0);
    EXPECT_EQ(untouched, 'X');
    EXPECT_EQ(s.GetPosition(), 0);
}

TEST(YMemoryStream, AttachBorrowsAndCopiesOnlyToGrow)
{
    char outside[8] = {'h', 'o', 's', 't', 'd', 'a', 't', 'a'};
    YMemoryStream s;
    WriteText(s, "owned");
    s.Attach(outside, 8);
    EXPECT_TRUE(s.IsBorrowed());
    EXPECT_EQ(s.GetData(), reinterpret_cast<unsigned char*>(outside));
    EXPECT_EQ(s.GetSize(), 8);
    EXPECT_EQ(s.GetCapacity(), 8);
    EXPECT_EQ(s.GetPosition(), 0);

    char buffer[8];
    EXPECT_EQ(s.Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "host");

    // A write that fits lands in the borrowed memory (callers read into their own buffers so).
    s.Seek(0, YStream::kFromStart);
    WriteText(s, "H");
    EXPECT_EQ(outside[0], 'H');
    EXPECT_TRUE(s.IsBorrowed());

    // A write that must grow copies first; the borrowed memory is left as it was.
    s.Seek(0, YStream::kFromEnd);
    WriteText(s, "!");
    EXPECT_FALSE(s.IsBorrowed());
    EXPECT_NE(s.GetData(), reinterpret_cast<unsigned char*>(outside));
    EXPECT_EQ(Contents(s), "Hostdata!");
    EXPECT_EQ(s.GetCapacity(), 16);
    EXPECT_EQ(std::string(outside, 8), "Hostdata");

    // Clearing a borrowed stream lets the memory go without freeing it.
    s.Attach(outside, 8);
    s.Clear();
    EXPECT_EQ(s.GetData(), nullptr);
    EXPECT_FALSE(s.IsBorrowed());
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(std::string(outside, 8), "Hostdata");
}

TEST(YMemoryStream, DetachHandsOverExactlyTheData)
{
    YMemoryStream five;
    WriteText(five, "ab");
    WriteText(five, "cde");
    EXPECT_EQ(five.GetCapacity(), 8);
    YBuffer b = five.Detach();
    EXPECT_EQ(b.GetSize(), 5);
    EXPECT_FALSE(b.IsBorrowed());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.GetData()), 5), "abcde");
    EXPECT_EQ(five.GetData(), nullptr);
    EXPECT_EQ(five.GetSize(), 0);
    EXPECT_EQ(five.GetCapacity(), 0);
    EXPECT_EQ(five.GetPosition(), 0);

    // The stream can be used again after handing its bytes over.
    WriteText(five, "xyz");
    EXPECT_EQ(Contents(five), "xyz");

    char outside[4] = {'w', 'x', 'y', 'z'};
    YMemoryStream borrowed;
    borrowed.Attach(outside, 4);
    YBuffer view = borrowed.Detach();
    EXPECT_TRUE(view.IsBorrowed());
    EXPECT_EQ(view.GetData(), reinterpret_cast<uint8_t*>(outside));
    EXPECT_EQ(view.GetSize(), 4);
    EXPECT_EQ(borrowed.GetData(), nullptr);

    YMemoryStream empty;
    YBuffer nothing = empty.Detach();
    EXPECT_EQ(nothing.GetData(), nullptr);
    EXPECT_EQ(nothing.GetSize(), 0);
}
}  // namespace memory_stream_test
