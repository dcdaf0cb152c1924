#include "core/YStream.h"

#include "support/StreamProbe.h"
#include "support/TestUtil.h"
#include "TestText.h"
#include "core/YException.h"

#include <gtest/gtest.h>

#include <functional>

namespace stream_test
{
namespace
{
struct LineRead
{
    int32_t result;
    std::string text;
};

std::vector<LineRead> ReadLines(YStream& stream, int64_t size, int count)
{
    std::vector<LineRead> out;
    std::vector<char> buffer(size_t(std::max<int64_t>(size, 1)), 'X');
    for (int i = 0; i < count; ++i)
    {
        const int32_t r = stream.ReadLine(buffer.data(), size);
        out.push_back({r, std::string(buffer.data())});
    }
    return out;
}
}  // namespace

TEST(YStream, DefaultsThrowTheServiceMessageWithCode1)
{
    StreamProbe s;
    YStream& base = s;
    struct Case
    {
        const char* service;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"return substream", [&] { base.GetSubStream(); }},
        {"get stream position", [&] { base.GetPosition(); }},
        {"flush stream", [&] { base.Flush(); }},
        {"end of stream test", [&] { base.IsEnd(); }},
        {"truncate stream", [&] { base.Truncate(); }},
        {"stream size detection", [&] { base.GetSize(); }},
    };
    for (const Case& c : cases)
    {
        const YException e = Thrown(c.call);
        EXPECT_EQ(Utf8(e.GetMessage()), std::string("Service \"") + c.service + "\" is not implemented.");
        EXPECT_EQ(e.GetCode(), 1);
    }
    struct Bare : YStream
    {
    } bare;
    YException w = Thrown([&] { bare.Write("a", 1); });
    EXPECT_EQ(Utf8(w.GetMessage()), "Service \"write to stream\" is not implemented.");
    YException r = Thrown([&] {
        char c;
        bare.Read(&c, 1);
    });
    EXPECT_EQ(Utf8(r.GetMessage()), "Service \"read from stream\" is not implemented.");
    EXPECT_EQ(r.GetCode(), 1);
    EXPECT_TRUE(bare.IsOpen());
}

TEST(YStream, WriteZerosWritesPiecesOfAtMost1024)
{
    for (int64_t n : {int64_t(0), int64_t(-5)})
    {
        StreamProbe s;
        s.WriteZeros(n);
        EXPECT_TRUE(s.m_Writes.empty()) << n;
    }
    StreamProbe s;
    s.WriteZeros(2500);
    EXPECT_EQ(s.m_Writes, (std::vector<int64_t>{1024, 1024, 452}));
    EXPECT_EQ(s.m_Written, std::string(2500, '\0'));

    StreamProbe f;
    f.WriteFill(0xAB, 1025);
    EXPECT_EQ(f.m_Writes, (std::vector<int64_t>{1024, 1}));
    EXPECT_EQ(f.m_Written, std::string(1025, '\xAB'));
}

TEST(YStream, SharedReadLineCases)
{
    struct Case
    {
        std::string bytes;
        int64_t size;
        std::vector<LineRead> expected;
    };
    const Case cases[] = {
        {"ab\r\ncd", 100, {{0, "ab"}, {0, "cd"}, {2, ""}}},
        {"abcde\n", 4, {{1, "abc"}, {0, "de"}, {2, ""}}},
        {"abcdef\n", 4, {{1, "abc"}, {1, "def"}, {0, ""}, {2, ""}}},
        {"a\rb\n", 100, {{0, "ab"}}},
        {"\r", 100, {{2, ""}}},
        {"x", 100, {{0, "x"}, {2, ""}}},
        {std::string("a\0b", 3), 100, {{0, "a"}, {0, "b"}}},
        {"\n\nz", 100, {{0, ""}, {0, ""}, {0, "z"}}},
    };
    for (const Case& c : cases)
    {
        StreamProbe s(c.bytes);
        const std::vector<LineRead> got = ReadLines(s, c.size, int(c.expected.size()));
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(got[i].result, c.expected[i].result) << "case " << testing::PrintToString(c.bytes) << " line " << i;
            EXPECT_EQ(got[i].text, c.expected[i].text) << "case " << testing::PrintToString(c.bytes) << " line " << i;
        }
    }
}

TEST(YStream, SharedReadLineWithOneByteBufferReadsNothing)
{
    StreamProbe s("abc\n");
    char b = 'X';
    EXPECT_EQ(s.ReadLine(&b, 1), 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(s.m_Reads, 0);
}

TEST(YStream, SharedSeekSkipsForwardByReading)
{
    PositionedProbe four("abcd");
    four.Seek(10, YStream::kFromCurrent);
    EXPECT_EQ(four.m_Position, 4);

    PositionedProbe s(std::string(5000, 'q'));
    s.m_Position = 10;
    const YException back = Thrown([&] { s.Seek(4, YStream::kFromStart); });
    EXPECT_EQ(Utf8(back.GetMessage()), "Service \"backward seek in a stream\" is not implemented.");
    EXPECT_EQ(back.GetCode(), 1);
    EXPECT_EQ(Thrown([&] { s.Seek(-1, YStream::kFromCurrent); }).GetCode(), 1);
    const YException origin = Thrown([&] { s.Seek(0, 3); });
    EXPECT_EQ(Utf8(origin.GetMessage()), "Invalid seek origin.");
    EXPECT_EQ(origin.GetCode(), 2);

    s.m_Reads = 0;
    s.Seek(4000, YStream::kFromStart);  // 3990 bytes: 1024, 1024, 1024, 918
    EXPECT_EQ(s.m_Position, 4000);
    EXPECT_EQ(s.m_Reads, 4);
    s.Seek(-500, YStream::kFromEnd);
    EXPECT_EQ(s.m_Position, 4500);
}

TEST(YStream, WriteStringKeepsNarrowBytesAndWritesUtf8ForWideText)
{
    StreamProbe narrow;
    narrow.WriteString(YString("caf\xE9"));
    EXPECT_EQ(narrow.m_Written, "caf\xE9");

    StreamProbe wide;
    const char16_t text[] = u"caf\u00E9 \u20AC \U0001F600";
    wide.WriteString(YString::FromUTF16(text));
    EXPECT_EQ(wide.m_Written, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80");
    EXPECT_EQ(wide.m_Writes.size(), 1u);

    const char16_t lone[] = {0xDC00, u'a', 0xD800, u'b', 0};
    StreamProbe broken;
    broken.WriteString(YString::FromUTF16(lone));
    EXPECT_EQ(broken.m_Written, "ab");
}

TEST(YStream, WriteLineEndsWithCrLf)
{
    StreamProbe empty;
    empty.WriteLine(YString(""));
    EXPECT_EQ(empty.m_Written, "\r\n");
    StreamProbe s;
    s.WriteLine(YString("ab"));
    EXPECT_EQ(s.m_Written, "ab\r\n");
}

TEST(YStream, ReadErrorsCarryCode256)
{
    const YException a = Thrown([] { YStream::ThrowReadError(); });
    EXPECT_EQ(Utf8(a.GetMessage()), "Could not read the required data from stream.");
    EXPECT_EQ(a.GetCode(), 256);
    const YException b = Thrown([] { YStream::ThrowNoMoreData(); });
    EXPECT_EQ(Utf8(b.GetMessage()), "No more data in source stream.");
    EXPECT_EQ(b.GetCode(), 256);
}
}  // namespace stream_test
