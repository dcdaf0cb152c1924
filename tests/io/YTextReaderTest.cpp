#include "core/YBuffer.h"
#include "io/YTextCodec.h"
#include "io/YTextReader.h"
#include "io/YTextWriter.h"
#include "core/YMemoryStream.h"

#include "support/StreamProbe.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace text_reader_test
{
namespace
{
YString Text(const std::u16string& s) { return YString::FromUTF16(s.data(), int32_t(s.size())); }

struct Line
{
    bool result;
    std::u16string text;
};

// A stream that delivers at most one byte a Read, as a slow socket may.
class TrickleProbe : public StreamProbe
{
public:
    using StreamProbe::StreamProbe;
    int64_t Read(void* buffer, int64_t n) override { return StreamProbe::Read(buffer, n < 1 ? n : 1); }
};

// Every ReadLine result until the first false.
std::vector<Line> ReadAll(const std::string& source, const char* encoding, int64_t bufferSize, bool trickle = false)
{
    TrickleProbe trickling(source);
    StreamProbe whole(source);
    StreamProbe& stream = trickle ? trickling : whole;
    YTextReader reader;
    reader.Attach(stream, YString::FromCString(encoding), bufferSize);
    std::vector<Line> lines;
    YString line;
    for (int guard = 0; guard < 1000; ++guard)
    {
        const bool more = reader.m_Codec->ReadLine(reader, line);
        lines.push_back({more, U16(line)});
        if (!more) break;
    }
    return lines;
}

std::string Describe(const std::vector<Line>& lines)
{
    std::string out;
    for (const Line& l : lines) out += (l.result ? "true \"" : "false \"") + Utf8Of(l.text) + "\" ";
    return out;
}

std::string WrittenBy(const char* encoding, int64_t capacity, const std::vector<std::u16string>& lines)
{
    StreamProbe stream;
    YTextWriter writer;
    writer.Attach(stream, YString::FromCString(encoding), capacity);
    for (const std::u16string& l : lines) writer.m_Codec->WriteLine(writer, Text(l));
    writer.Close();
    return stream.m_Written;
}
}  // namespace

TEST(YTextReader, ReadLineCasesAtEveryBufferSize)
{
    const std::u16string longLine(130, u'\u00E9');   // beyond two blocks of 64 characters
    std::string longUtf8;
    for (size_t i = 0; i < longLine.size(); ++i) longUtf8 += "\xC3\xA9";
    struct Case
    {
        const char* encoding;
        std::string source;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        {"utf-8", "\xEF\xBB\xBF" "a\r\n", {{true, u"a"}, {false, u""}}},
        {"utf-8", "one\ntwo", {{true, u"one"}, {true, u"two"}, {false, u""}}},
        {"utf-8", "\n\nx\n", {{true, u""}, {true, u""}, {true, u"x"}, {false, u""}}},
        {"utf-8", "a\xC3\xA9\xF0\x9F\x98\x80" "b\n", {{true, u"a\u00E9\U0001F600b"}, {false, u""}}},
        // A broken sequence: U+0001 in its place, and the line feed that broke it goes with it.
        {"utf-8", "a\xC3\nb\n", {{true, u"a\x0001" u"b"}, {false, u""}}},
        {"utf-8", std::string("x\0y\n", 4), {{true, u"x"}, {true, u"y"}, {false, u""}}},
        {"utf-8", "a\xEF\xBB\xBF" "b\r", {{true, u"ab"}, {false, u""}}},
        {"utf-8", "\r", {{false, u""}}},
        {"utf-8", "", {{false, u""}}},
        {"utf-8", longUtf8 + "\n" + longUtf8, {{true, longLine}, {true, longLine}, {false, u""}}},
        {"", std::string("a\xE9\r\nb\0c", 7), {{true, u"a\u00E9"}, {true, u"b"}, {true, u"c"}, {false, u""}}},
        {"KOI8-R", "\xC1\r\n\xD1", {{true, u"\u0430"}, {true, u"\u044F"}, {false, u""}}},
        {"windows-1252", std::string("\x80\0z", 3), {{true, u"\u20AC"}, {true, u"z"}, {false, u""}}},
        {"utf-16", std::string("\xFF\xFE" "a\0\r\0\n\0b\0\x3D\xD8\x00\xDE", 14),
         {{true, u"a"}, {true, u"b\U0001F600"}, {false, u""}}},
        // A zero unit ends a line; a last odd byte is no unit.
        {"utf-16", std::string("\xFF\xFE" "a\0\0\0b\0c", 9), {{true, u"a"}, {true, u"b"}, {false, u""}}},
    };
    for (const Case& c : cases)
        for (int64_t size : {1, 2, 3, 5, 64, 1024})
        {
            SCOPED_TRACE(std::string(c.encoding) + " buffer " + std::to_string(size) + ": " + Utf8Of(c.lines[0].text));
            EXPECT_EQ(Describe(ReadAll(c.source, c.encoding, size)), Describe(c.lines));
            EXPECT_EQ(Describe(ReadAll(c.source, c.encoding, size, true)), Describe(c.lines)) << "trickling";
        }
}

TEST(YTextReader, OneByteBufferTakesNothingPastTheLine)
{
    // A reply header read through a one-byte buffer leaves the body in the stream.
    StreamProbe stream("HTTP/1.0 200 OK\r\nA: b\r\n\r\nBODY");
    YTextReader reader;
    reader.Attach(stream, YString("utf-8"), 1);
    YString line;
    ASSERT_TRUE(reader.m_Codec->ReadLine(reader, line));
    EXPECT_EQ(Utf8(line), "HTTP/1.0 200 OK");
    ASSERT_TRUE(reader.m_Codec->ReadLine(reader, line));
    EXPECT_EQ(Utf8(line), "A: b");
    ASSERT_TRUE(reader.m_Codec->ReadLine(reader, line));
    EXPECT_EQ(Utf8(line), "");
    EXPECT_EQ(stream.m_Source.substr(size_t(stream.m_Position)), "BODY");
}

TEST(YTextReader, Utf16HeaderIsChecked)
{
    struct Case
    {
        std::string source;
        const char* message;
        int32_t code;
    };
    const Case cases[] = {
        {"\xFE\xFF" "a", "Invalid UTF8 header.", 0},   // big-endian mark
        {"ab", "Invalid UTF8 header.", 0},
        {"", "Could not read the required data from stream.", 256},
        {"\xFF", "Could not read the required data from stream.", 256},
    };
    for (const Case& c : cases)
    {
        StreamProbe stream(c.source);
        YTextReader reader;
        const YException e = Thrown([&] { reader.Attach(stream, YString("utf16"), 64); });
        EXPECT_EQ(MessageOf(e), c.message);
        EXPECT_EQ(e.GetCode(), c.code);
    }
    StreamProbe stream("\xFF\xFE");
    YTextReader reader;
    reader.Attach(stream, YString("UTF-16"), 64);
    EXPECT_EQ(stream.m_Position, 2);
}

TEST(YTextReader, UnknownEncodingThrows)
{
    StreamProbe stream("abc");
    YTextReader reader;
    EXPECT_EQ(MessageOf(Thrown([&] { reader.Attach(stream, YString("ebcdic"), 64); })),
              "No codec found for encoding ebcdic.");
}

TEST(YTextWriter, LinesEndInALineFeedOnly)
{
    EXPECT_EQ(WrittenBy("utf-16", 1024, {u"abc"}), std::string("\xFF\xFE" "a\0b\0c\0\n\0", 10));
    EXPECT_EQ(WrittenBy("utf-8", 1024, {u""}), "\n");
    EXPECT_EQ(WrittenBy("utf-8", 1024, {u"\u00E9", u"\U0001F600"}), "\xC3\xA9\n\xF0\x9F\x98\x80\n");
    EXPECT_EQ(WrittenBy("", 1024, {u"\u00E9\u0141"}), "\xE9\x41\n");   // low 8 bits
    EXPECT_EQ(WrittenBy("windows-1252", 1024, {u"\u20ACa\u0141"}), "\x80" "a\n");   // U+0141 left out
}

TEST(YTextWriter, BufferGoesToTheStreamWhenFull)
{
    struct Case
    {
        const char* encoding;
        int64_t capacity;
        const char16_t* text;
        std::vector<int64_t> writes;   // sizes of the stream's Write calls, Close included
    };
    const Case cases[] = {
        {"utf-8", 4, u"abcdefg", {3, 3, 1}},
        {"utf-8", 1, u"ab", {1, 1}},
        {"utf-8", 1024, u"ab", {2}},
        {"utf-8", 4, u"", {}},
        {"utf-16", 4, u"abc", {1, 1, 2, 2, 2}},   // the header's two bytes come first
        {"utf-16", 5, u"abc", {1, 1, 4, 2}},
        {"utf-16", 1, u"ab", {1, 1, 2, 2}},       // room for one unit at least
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.encoding) + " capacity " + std::to_string(c.capacity));
        StreamProbe stream;
        YTextWriter writer;
        writer.Attach(stream, YString::FromCString(c.encoding), c.capacity);
        writer.m_Codec->Write(writer, YString::FromUTF16(c.text));
        writer.Close();
        EXPECT_EQ(stream.m_Writes, c.writes);
    }
}

namespace
{
class FailingStream : public StreamProbe
{
public:
    void Write(const void*, int64_t) override { throw YException(YString("disk full"), 0x100); }
};
}  // namespace

TEST(YTextWriter, CloseLetsGoEvenWhenTheWriteFails)
{
    FailingStream stream;
    YTextWriter writer;
    writer.Attach(stream, YString("utf-8"), 64);
    writer.m_Codec->Write(writer, YString("pending"));
    EXPECT_EQ(MessageOf(Thrown([&] { writer.Close(); })), "disk full");
    EXPECT_EQ(writer.m_Stream, nullptr);
    EXPECT_EQ(writer.m_Codec, nullptr);
    EXPECT_EQ(writer.m_Buffer, nullptr);
    EXPECT_EQ(writer.m_Count, 0);
    writer.Close();   // nothing left to do
}

// What a writer writes equals what the codec encodes, and a reader gives the lines back.
TEST(YTextWriter, RoundTripsThroughAReader)
{
    std::mt19937 random(7);
    for (const char* encoding : {"utf-8", "utf-16", "ISO-8859-5", "windows-1258", ""})
    {
        const std::string name = encoding;
        const YTextCodec* codec = YTextCodec::FromName(YString::FromCString(encoding));
        // Characters the encoding can carry (a surrogate pair is one), line ends and the
        // byte-order mark left aside.
        std::vector<std::u16string> alphabet = {u"a", u"z"};
        if (name.rfind("utf", 0) == 0)
            alphabet.insert(alphabet.end(), {u"\u00E9", u"\u0416", u"\u20AC", u"\uFFFF", u"\U0001F600", u"\U0010FFFF"});
        else if (name.empty())
            alphabet.insert(alphabet.end(), {u"\u00E9", u"\u00FF", u"\u0080"});
        else
        {
            std::string high;
            for (int b = 160; b < 256; b += 7) high += char(b);
            YBuffer bytes;
            bytes.Attach(high.data(), int64_t(high.size()));
            for (char16_t c : U16(codec->Decode(bytes))) alphabet.push_back(std::u16string(1, c));
        }
        std::vector<std::u16string> lines;
        std::u16string all;
        for (int l = 0; l < 40; ++l)
        {
            std::u16string line;
            const int length = int(random() % 90);
            for (int i = 0; i < length; ++i) line += alphabet[random() % alphabet.size()];
            lines.push_back(line);
            all += line + u"\n";
        }
        for (int64_t size : {1, 2, 7, 1024})
        {
            SCOPED_TRACE(std::string(encoding) + " buffer " + std::to_string(size));
            YMemoryStream stream;
            YTextWriter writer;
            writer.Attach(stream, YString::FromCString(encoding), size);
            for (const std::u16string& line : lines) codec->WriteLine(writer, Text(line));
            writer.Close();

            std::string expected = name == "utf-16" ? "\xFF\xFE" : "";
            const YBuffer encoded = codec->Encode(Text(all), false);
            expected.append(reinterpret_cast<const char*>(encoded.m_Data), size_t(encoded.m_Size));
            ASSERT_EQ(std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize())), expected);

            stream.Seek(0, YStream::kFromStart);
            YTextReader reader;
            reader.Attach(stream, YString::FromCString(encoding), size);
            YString line;
            for (const std::u16string& l : lines)
            {
                ASSERT_TRUE(codec->ReadLine(reader, line));
                ASSERT_EQ(U16(line), l);
            }
            EXPECT_FALSE(codec->ReadLine(reader, line));
        }
    }
}
}  // namespace text_reader_test
