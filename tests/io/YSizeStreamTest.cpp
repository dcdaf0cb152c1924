#include "core/YMemoryStream.h"
#include "io/YSizeStream.h"

#include "support/StreamProbe.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace size_stream_test
{
namespace
{
std::string Contents(YMemoryStream& s)
{
    return std::string(reinterpret_cast<const char*>(s.GetData()), size_t(s.GetSize()));
}

// Counts its destructions so that tests see whether the window deleted it.
struct CountedStream : YMemoryStream
{
    explicit CountedStream(int* deaths) : m_Deaths(deaths) {}
    ~CountedStream() override { ++*m_Deaths; }
    int* m_Deaths;
};
}  // namespace

TEST(YSizeStream, ReadsAtMostTheLimit)
{
    YMemoryStream inner;
    inner.Write("0123456789abcdefghij", 20);
    inner.Seek(3, YStream::kFromStart);
    YSizeStream s;
    s.Attach(&inner, 10, true, false);
    EXPECT_EQ(s.GetSubStream(), &inner);
    EXPECT_TRUE(s.IsOpen());
    EXPECT_EQ(s.GetSize(), 10);
    char buffer[32] = {};
    EXPECT_EQ(s.Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "3456");
    EXPECT_EQ(s.GetPosition(), 4);
    EXPECT_EQ(s.Read(buffer, 32), 6);
    EXPECT_EQ(std::string(buffer, 6), "789abc");
    EXPECT_TRUE(s.IsEnd());
    EXPECT_EQ(s.Read(buffer, 32), 0);
    EXPECT_EQ(inner.GetPosition(), 13);  // the source is not read past the window

    // A source shorter than the window ends the reads early.
    YMemoryStream shortInner;
    shortInner.Write("abc", 3);
    shortInner.Seek(0, YStream::kFromStart);
    YSizeStream w;
    w.Attach(&shortInner, 10, false, false);
    EXPECT_EQ(w.Read(buffer, 32), 3);
    EXPECT_EQ(w.GetPosition(), 3);
    EXPECT_FALSE(w.IsEnd());
}

TEST(YSizeStream, WritesWhatFitsThenThrows)
{
    YMemoryStream inner;
    YSizeStream s;
    s.Attach(&inner, 10, false, false);
    const YException e = Thrown([&] { s.Write("abcdefghijkl", 12); });
    EXPECT_EQ(MessageOf(e), "The stream cannot be written, because its size is out of range.");
    EXPECT_EQ(e.GetCode(), 256);
    EXPECT_EQ(Contents(inner), "abcdefghij");
    EXPECT_EQ(s.GetPosition(), 10);
    EXPECT_TRUE(s.IsEnd());
    EXPECT_EQ(Thrown([&] { s.Write("x", 1); }).GetCode(), 256);
    EXPECT_EQ(inner.GetSize(), 10);
    s.Write("", 0);  // nothing left and nothing asked: no failure
}

TEST(YSizeStream, SeekableWindowClampsAndMovesTheSource)
{
    YMemoryStream inner;
    inner.Write("0123456789abcdefghij", 20);
    inner.Seek(5, YStream::kFromStart);
    YSizeStream s;
    s.Attach(&inner, 8, true, false);  // the window is bytes 5..12
    struct Case
    {
        int64_t offset;
        int32_t origin;
        int64_t position;
    };
    const Case cases[] = {{3, 0, 3}, {-10, 0, 0}, {100, 0, 8}, {-2, 2, 6}, {-1, 1, 5}, {INT64_MAX, 1, 8}};
    for (const Case& c : cases)
    {
        s.Seek(c.offset, c.origin);
        EXPECT_EQ(s.GetPosition(), c.position);
        EXPECT_EQ(inner.GetPosition(), 5 + c.position);
    }
    s.Seek(2, YStream::kFromStart);
    char b[4];
    EXPECT_EQ(s.Read(b, 4), 4);
    EXPECT_EQ(std::string(b, 4), "789a");
    const YException e = Thrown([&] { s.Seek(0, 7); });
    EXPECT_EQ(MessageOf(e), "Invalid seek origin.");
    EXPECT_EQ(e.GetCode(), 2);
}

TEST(YSizeStream, WindowThatCannotSeekAcceptsOnlyItsPosition)
{
    StreamProbe inner("abcdef");  // a source without a position
    YSizeStream s;
    s.Attach(&inner, 4, false, false);
    char b[2];
    s.Read(b, 2);
    s.Seek(2, 1);  // the offset equals the position; the origin is not looked at
    EXPECT_EQ(s.GetPosition(), 2);
    const YException e = Thrown([&] { s.Seek(0, YStream::kFromStart); });
    EXPECT_EQ(MessageOf(e), "Seeking operation is forbidden for the size-stream.");
    EXPECT_EQ(e.GetCode(), 256);
}

TEST(YSizeStream, OwnerFlagDecidesWhoDeletesTheSource)
{
    int deaths = 0;
    {
        YSizeStream s;
        s.Attach(new CountedStream(&deaths), 4, false, true);
        s.Release();
        EXPECT_EQ(deaths, 1);
        EXPECT_FALSE(s.IsOpen());
        s.Attach(new CountedStream(&deaths), 4, false, true);
        s.Attach(new CountedStream(&deaths), 4, false, true);  // attaching again lets the first go
        EXPECT_EQ(deaths, 2);
    }
    EXPECT_EQ(deaths, 3);

    CountedStream kept(&deaths);
    {
        YSizeStream s;
        s.Attach(&kept, 4, true, false);
    }
    EXPECT_EQ(deaths, 3);
}
}  // namespace size_stream_test
