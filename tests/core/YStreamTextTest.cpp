#include "core/YMemoryStream.h"
#include "core/YStream.h"

#include "support/Oracle.h"
#include "support/StreamProbe.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace stream_text_test
{
namespace
{
std::string Contents(YMemoryStream& s)
{
    return std::string(reinterpret_cast<const char*>(s.GetData()), size_t(s.GetSize()));
}

void Fill(YMemoryStream& s, const std::string& bytes)
{
    s.Write(bytes.data(), int64_t(bytes.size()));
}

// Every character of a text as one byte (the text forms only produce codes 0..255).
std::string Bytes(const YString& text)
{
    std::string out;
    for (int32_t i = 0; i < text.GetLength(); ++i) out += char(text[i] & 0xFF);
    return out;
}

YString Text(const std::string& ascii) { return YString::FromCString(ascii.c_str(), int32_t(ascii.size())); }

std::string Decoded(const std::string& text, bool base64Allowed, int64_t* count = nullptr)
{
    YMemoryStream s;
    const int64_t n = YStream::WriteFromText(s, Text(text), base64Allowed);
    if (count) *count = n;
    return Contents(s);
}
}  // namespace

TEST(YStreamText, Base64Examples)
{
    struct Case
    {
        std::string bytes, text;
    };
    const Case cases[] = {
        {"abc", "$YWJj"}, {"ab", "$YWI="}, {"\xFF", "$-w=="}, {"", "$"}, {"\xFF\xFF\xBE", "$--++"},
    };
    for (const Case& c : cases)
    {
        YMemoryStream s;
        Fill(s, c.bytes);
        EXPECT_EQ(Bytes(YStream::ToBase64Text(s, true, true)), c.text);
        EXPECT_EQ(Bytes(YStream::ToBase64Text(s, true, false)), c.text.substr(1));
        // Without from-start only what follows the position is encoded.
        s.Seek(0, YStream::kFromEnd);
        EXPECT_EQ(Bytes(YStream::ToBase64Text(s, false, true)), "$");
        EXPECT_EQ(Decoded(c.text, true), c.bytes);
    }
}

TEST(YStreamText, Base64MatchesStandardBase64WithMinusFor63)
{
    std::mt19937 rng(1234);
    std::string all, expectedInput;
    std::vector<std::string> samples;
    for (int i = 0; i < 60; ++i)
    {
        const size_t n = i < 10 ? size_t(i) : size_t(rng() % 2000);
        samples.push_back(RandomBytes(rng, n));
    }
    // One Python run encodes every sample: hex in, one standard Base64 line out per sample.
    std::string input;
    for (const std::string& s : samples)
    {
        static const char* digits = "0123456789abcdef";
        for (unsigned char c : s) input += digits[c >> 4], input += digits[c & 15];
        input += '\n';
    }
    const OracleResult py = RunOracle(
        "python3 -c \"import sys,base64\n"
        "for l in sys.stdin.read().split('\\n')[:-1]: print(base64.b64encode(bytes.fromhex(l)).decode())\"",
        input);
    ASSERT_EQ(py.status, 0);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = py.out.find('\n', start)) != std::string::npos; start = at + 1)
        lines.push_back(py.out.substr(start, at - start));
    ASSERT_EQ(lines.size(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
    {
        std::string expected = lines[i];
        for (char& c : expected)
            if (c == '/') c = '-';
        YMemoryStream s;
        Fill(s, samples[i]);
        const std::string ours = Bytes(YStream::ToBase64Text(s, true, true));
        ASSERT_EQ(ours, "$" + expected) << "length " << samples[i].size();
        int64_t count = 0;
        ASSERT_EQ(Decoded(ours, true, &count), samples[i]);
        EXPECT_EQ(count, int64_t(samples[i].size()));
    }
}

TEST(YStreamText, Base64DecodingStopsAndSkipsAsTheTableSays)
{
    struct Case
    {
        std::string text, bytes;
    };
    const Case cases[] = {
        {"$YW\nJj", "abc"},       // line feeds are skipped
        {"$YWJ", "ab"},           // no padding needed
        {"$YW/j", ""},            // '/' is invalid: the incomplete first group is dropped
        {"$YWJjZA\rZ", "abc"},    // carriage return is invalid as well
        {"$YWJjZA==YWJj", "abcd"},  // '=' ends the text
        {"$Y", ""},               // a single character gives nothing
        {"$YWJjYQ", "abca"},
    };
    for (const Case& c : cases) EXPECT_EQ(Decoded(c.text, true), c.bytes) << testing::PrintToString(c.text);

    // A character above 255 is invalid too.
    YString wide = Text("$YWJj");
    wide.Append(char16_t(0x0141));
    wide.Append(Text("YWJj"));
    YMemoryStream s;
    EXPECT_EQ(YStream::WriteFromText(s, wide, true), 3);
    EXPECT_EQ(Contents(s), "abc");
}

TEST(YStreamText, HexForms)
{
    YMemoryStream s;
    Fill(s, std::string("\x00\xAB\xFF", 3));
    EXPECT_EQ(Bytes(YStream::ToHexText(s, true)), "00ABFF");

    std::mt19937 rng(7);
    const std::string random = RandomBytes(rng, 1000);
    YMemoryStream r;
    Fill(r, random);
    const std::string hex = Bytes(YStream::ToHexText(r, true));
    ASSERT_EQ(hex.size(), 2000u);
    EXPECT_EQ(Decoded(hex, false), random);

    int64_t count = 0;
    EXPECT_EQ(Decoded("0aFf", true, &count), "\x0a\xff");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Decoded("0a1", true, &count), "\x0a");
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Decoded("", true, &count), "");
    EXPECT_EQ(count, 0);

    YMemoryStream partial;
    const YException e = Thrown([&] { YStream::WriteFromText(partial, Text("0a1g"), false); });
    EXPECT_EQ(MessageOf(e), "Invalid character to be converted to a number.");
    EXPECT_EQ(e.GetCode(), 0);
    EXPECT_EQ(Contents(partial), "\x0a");  // earlier pairs are already written
    const YException marked = Thrown([&] { YStream::WriteFromText(partial, Text("$0a"), false); });
    EXPECT_EQ(MessageOf(marked), "Invalid character to be converted to a number.");
}

TEST(YStreamText, ReadAllTextKeepsBytesAndDropsControls)
{
    YMemoryStream s;
    std::string bytes("a\0\r\nb\tc\x01\x1F\x7F\xE9", 11);
    Fill(s, bytes);
    const YString text = YStream::ReadAllText(s, true);
    EXPECT_EQ(U16(text), std::u16string(u"a\n\nb\tc\u007F\u00E9"));

    // Longer than one 256-byte piece.
    YMemoryStream big;
    Fill(big, std::string(1000, 'z'));
    EXPECT_EQ(YStream::ReadAllText(big, true).GetLength(), 1000);
}

TEST(YStreamText, TextLines)
{
    YMemoryStream s;
    const std::string longLine(700, 'L');
    Fill(s, "x\r\ny\n" + longLine + "\n\nlast");
    s.Seek(0, YStream::kFromStart);
    YString line;
    EXPECT_TRUE(YStream::TryReadTextLine(s, line));
    EXPECT_EQ(Bytes(line), "x");
    EXPECT_EQ(Bytes(YStream::ReadTextLine(s)), "y");
    EXPECT_EQ(Bytes(YStream::ReadTextLine(s)), longLine);
    EXPECT_TRUE(YStream::TryReadTextLine(s, line));
    EXPECT_EQ(Bytes(line), "");
    EXPECT_EQ(Bytes(YStream::ReadTextLine(s)), "last");
    EXPECT_FALSE(YStream::TryReadTextLine(s, line));
    const YException e = Thrown([&] { YStream::ReadTextLine(s); });
    EXPECT_EQ(MessageOf(e), "Could not load a line from stream.");
    EXPECT_EQ(e.GetCode(), 256);

    // The same through the shared ReadLine of a stream without its own.
    StreamProbe probe("x\ny");
    EXPECT_EQ(Bytes(YStream::ReadTextLines(probe, 5)), "\nx\ny");
    YMemoryStream two;
    Fill(two, "x\ny\nz\n");
    two.Seek(0, YStream::kFromStart);
    EXPECT_EQ(Bytes(YStream::ReadTextLines(two, 2)), "\nx\ny");
}

TEST(YStreamText, CopyTo)
{
    std::mt19937 rng(99);
    const std::string data = RandomBytes(rng, 70000);
    StreamProbe source(data);
    StreamProbe target;
    EXPECT_EQ(YStream::CopyTo(source, target, INT64_MAX), 70000);
    EXPECT_EQ(target.m_Writes, (std::vector<int64_t>{65536, 4464}));
    EXPECT_EQ(target.m_Written, data);

    StreamProbe again(data);
    StreamProbe ten;
    EXPECT_EQ(YStream::CopyTo(again, ten, 10), 10);
    EXPECT_EQ(ten.m_Written, data.substr(0, 10));
    EXPECT_EQ(again.m_Position, 10);

    StreamProbe empty;
    StreamProbe none;
    EXPECT_EQ(YStream::CopyTo(empty, none, INT64_MAX), 0);
    EXPECT_TRUE(none.m_Writes.empty());
}
}  // namespace stream_text_test
