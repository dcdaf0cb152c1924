#include "core/YBuffer.h"
#include "core/YException.h"
#include "core/YUtf8.h"
#include "io/YCodePage.h"
#include "io/YTextCodec.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <thread>
#include <vector>

namespace text_codec_test
{
namespace
{
std::string Bytes(const YBuffer& b)
{
    return b.m_Size > 0 ? std::string(reinterpret_cast<const char*>(b.m_Data), size_t(b.m_Size)) : std::string();
}

YBuffer BufferOf(const std::string& bytes)
{
    YBuffer b;
    b.Resize(int64_t(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) b.m_Data[i] = uint8_t(bytes[i]);
    return b;
}

YString Text(const std::u16string& s) { return YString::FromUTF16(s.data(), int32_t(s.size())); }

const YTextCodec* Codec(const char* name) { return YTextCodec::FromName(YString::FromCString(name)); }

std::string SourcePath(const std::string& relative)
{
    const char* root = std::getenv("SIRELO_SOURCE_DIR");
    return std::string(root && *root ? root : ".") + "/" + relative;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string TempPath(const std::string& stem)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/sirelo_" + stem + "_" + std::to_string(getpid());
}

// Runs a shell command; its exit status.
int RunShell(const std::string& command) { return std::system(command.c_str()); }


// One line of the golden file.
struct GoldenPage
{
    int index = 0;
    std::vector<std::string> names;
    std::u16string units;   // the characters of the bytes 128..255
};

std::vector<GoldenPage> ReadGolden()
{
    std::vector<GoldenPage> pages;
    std::istringstream in(ReadFile(SourcePath("tests/io/data/codepages.golden")));
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        GoldenPage page;
        std::string index, names, codec, units;
        std::getline(fields, index, '\t');
        std::getline(fields, names, '\t');
        std::getline(fields, codec, '\t');
        std::getline(fields, units);
        page.index = std::stoi(index);
        std::istringstream nameList(names);
        for (std::string name; std::getline(nameList, name, '|');) page.names.push_back(name);
        std::istringstream unitList(units);
        for (std::string unit; unitList >> unit;) page.units += char16_t(std::stoul(unit, nullptr, 16));
        pages.push_back(page);
    }
    return pages;
}
}  // namespace

// ---- code pages ----

TEST(YCodePageCodec, GoldenFileIsWhatPythonGivesNow)
{
    const std::string fresh = TempPath("codepages.golden");
    ASSERT_EQ(RunShell("python3 '" + SourcePath("tools/codepages.py") + "' golden '" + fresh + "'"), 0);
    const std::string now = ReadFile(fresh);
    std::remove(fresh.c_str());
    EXPECT_EQ(now, ReadFile(SourcePath("tests/io/data/codepages.golden")))
        << "regenerate with tools/codepages.py golden (and cpp), then review the difference";
}

TEST(YCodePageCodec, EveryPageDecodesAndEncodesAsTheGoldenFile)
{
    const std::vector<GoldenPage> pages = ReadGolden();
    ASSERT_EQ(pages.size(), size_t(kYCodePageCount));
    std::string high;
    for (int b = 128; b < 256; ++b) high += char(b);
    std::string low;
    for (int b = 1; b < 128; ++b) low += char(b);
    for (size_t p = 0; p < pages.size(); ++p)
    {
        const GoldenPage& page = pages[p];
        ASSERT_EQ(page.index, int(p) + 1);
        ASSERT_EQ(page.units.size(), 128u);
        for (const std::string& name : page.names)
        {
            SCOPED_TRACE(name);
            const YTextCodec* codec = Codec(name.c_str());
            EXPECT_EQ(Utf8(codec->GetName()), page.names[0]);
            EXPECT_EQ(codec, Codec(page.names[0].c_str()));
        }
        SCOPED_TRACE(page.names[0]);
        const YTextCodec* codec = Codec(page.names[0].c_str());
        EXPECT_EQ(Hex(U16(codec->Decode(BufferOf(high)))), Hex(page.units));
        std::u16string ascii;
        for (char c : low) ascii += char16_t(c);
        EXPECT_EQ(U16(codec->Decode(BufferOf(low))), ascii);

        // Encoding what was decoded gives the bytes back; bytes the page leaves undefined decode
        // to U+FFFD, which the page cannot encode.
        std::string expected;
        for (int b = 128; b < 256; ++b)
            if (page.units[size_t(b - 128)] != 0xFFFD) expected += char(b);
        EXPECT_EQ(Hex(Bytes(codec->Encode(codec->Decode(BufferOf(high)), false))), Hex(expected));
        EXPECT_EQ(Bytes(codec->Encode(Text(ascii), true)), low + std::string(1, '\0'));
    }
}

TEST(YCodePageCodec, OlderEditionsAndSharedNames)
{
    struct Case
    {
        const char* name;
        unsigned char byte;
        char16_t unit;
    };
    const Case cases[] = {
        {"ISO-8859-7", 0xA4, 0xFFFD}, {"ISO-8859-7", 0xA5, 0xFFFD}, {"greek", 0xAA, 0xFFFD},
        {"ISO-8859-8", 0xAF, 0x203E}, {"hebrew", 0xFD, 0xFFFD},     {"ISO 8859-8-I", 0xFE, 0xFFFD},
        {"roman8", 0x80, 0xFFFD},     {"hp-roman8", 0x9F, 0xFFFD},  {"roman8", 0xA1, 0x00C0},
        {"ISO-8859-1", 0x80, 0x20AC}, {"ISO-8859-1", 0x9F, 0x0178}, {"ISO-8859-2", 0x80, 0x0080},
        {"IBM874", 0x80, 0x20AC},     {"Apple Roman", 0xDB, 0x20AC}, {"KOI8-U", 0xA4, 0x0454},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::u16string decoded = U16(Codec(c.name)->Decode(BufferOf(std::string(1, char(c.byte)))));
        EXPECT_EQ(decoded, std::u16string(1, c.unit));
    }
    EXPECT_EQ(Utf8(Codec("ISO-8859-1")->GetName()), "windows-1252");
}

TEST(YCodePageCodec, EncodingLeavesOutWhatThePageLacks)
{
    const YString euroAndA = Text(u"\u20ACa\u00E9");
    EXPECT_EQ(Hex(Bytes(Codec("windows-1252")->Encode(euroAndA, false))), "80 61 E9 ");
    EXPECT_EQ(Hex(Bytes(Codec("ISO-8859-2")->Encode(euroAndA, false))), "61 E9 ");
    EXPECT_EQ(Hex(Bytes(Codec("ISO-8859-2")->Encode(euroAndA, true))), "61 E9 00 ");
    // Nothing encodes to an undefined byte, not even U+FFFD.
    EXPECT_EQ(Bytes(Codec("windows-1252")->Encode(Text(u"\uFFFD"), false)), "");
    // An 8-bit literal encodes its bytes as characters 0..255.
    EXPECT_EQ(Hex(Bytes(Codec("ISO-8859-5")->Encode(YString("x\xA7"), false))), "78 FD ");
}

TEST(YCodePageCodec, DecodingStopsAtTheFirstZeroByte)
{
    EXPECT_EQ(U16(Codec("KOI8-R")->Decode(BufferOf(std::string("a\xC1\0b", 4)))), u"a\u0430");
    for (const char* name : {"", "utf-8", "utf-16", "KOI8-R"})
    {
        EXPECT_EQ(U16(Codec(name)->Decode(YBuffer())), u"") << name;
        EXPECT_EQ(Bytes(Codec(name)->Encode(YString(), false)), "") << name;
    }
}

// ---- names ----

TEST(YTextCodec, FindsCodecsByNameWithoutCaseOrAccents)
{
    struct Case
    {
        std::u16string name;
        const char* codec;
    };
    const Case cases[] = {
        {u"", "ascii"},           {u"utf8", "utf8"},          {u"UTF-8", "utf8"},
        {u"Utf8", "utf8"},        {u"\u00DCTF-8", "utf8"},    {u"utf16", "utf16"},
        {u"UTF-16", "utf16"},     {u"LATIN2", "ISO-8859-2"},  {u"koi8-ru", "KOI8-U"},
        {u"APPLE ROMAN", "Apple Roman"}, {u"iso-8859-10:1992", "ISO-8859-10"}, {u"cp1252", "windows-1252"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf8Of(c.name));
        EXPECT_EQ(Utf8(YTextCodec::FromName(Text(c.name))->GetName()), c.codec);
    }
    // The same object every time; its name is a view of a constant text.
    EXPECT_EQ(Codec("utf-8"), Codec("UTF8"));
    EXPECT_TRUE(Codec("utf-8")->GetName().IsNarrow());
    EXPECT_TRUE(Codec("latin5")->GetName().IsNarrow());
}

TEST(YTextCodec, UnknownNameThrows)
{
    for (const char* name : {"ISO-8859-15", "utf-7", "latin", "KOI8-R "})
    {
        try
        {
            Codec(name);
            ADD_FAILURE() << name << " was found";
        }
        catch (const YException& e)
        {
            EXPECT_EQ(Utf8(e.GetMessage()), std::string("No codec found for encoding ") + name + ".");
            EXPECT_EQ(e.GetCode(), 0);
        }
    }
}

TEST(YTextCodec, NameLookupIsBuiltAgainAfterShutdown)
{
    const YTextCodec* before = Codec("latin2");
    YTextCodec::ClearNameMap();
    YTextCodec::ReleaseReverseMaps();
    EXPECT_EQ(Codec("latin2"), before);
    EXPECT_EQ(Hex(Bytes(before->Encode(Text(u"\u0141"), false))), "A3 ");
}

// ---- UTF-8 ----

TEST(YUtf8Codec, DecodesAsThePartSays)
{
    struct Case
    {
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {"\xC3\xA9", u"\u00E9"},
        {"\xC3\x41", u"\x0001"},                       // the breaking byte goes with the sequence
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\x80\x41", u"A"},                            // a stray continuation byte is skipped
        {"\xF8\x88\x80\x80\x80z", u"z"},               // as are 11111xxx lead bytes and what follows
        {"a\xE2\x82", u"a"},                           // a sequence cut off at the end is dropped
        {std::string("a\0b", 3), u"a"},                // a zero byte ends the text
        {std::string("\xC3\0b", 3), u"\x0001" u"b"},   // ... but not inside a sequence
        {"\xC0\xAF", u"/"},                            // overlong forms are not rejected
        {"\xED\xA0\x80", std::u16string(1, char16_t(0xD800))},   // nor encoded surrogates
        {"\xF4\x90\x80\x80!", u"\x0001!"},             // beyond U+10FFFF there is no UTF-16 form
        {"\xEF\xBB\xBFx", u"\uFEFFx"},
        {"", u""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Hex(c.bytes));
        EXPECT_EQ(Hex(U16(Codec("utf8")->Decode(BufferOf(c.bytes)))), Hex(c.text));
    }
}

// Random texts of every plane (valid UTF-16) against Python's UTF-8 codec, both ways.
TEST(YUtf8Codec, MatchesPythonOnValidText)
{
    std::mt19937 random(20261216);
    std::u16string all;
    std::vector<size_t> ends;
    for (int t = 0; t < 300; ++t)
    {
        const int length = int(random() % 200);
        for (int i = 0; i < length; ++i)
        {
            uint32_t c;
            switch (random() % 4)
            {
            case 0: c = 1 + random() % 0x7F; break;
            case 1: c = 0x80 + random() % (0x800 - 0x80); break;
            case 2: c = random() % 0x10000; break;
            default: c = 0x10000 + random() % 0x100000; break;
            }
            if (c == 0 || c == '\n' || c == '\r' || (c >= 0xD800 && c <= 0xDFFF)) c = 'x';
            if (c >= 0x10000)
            {
                all += char16_t(0xD800 + ((c - 0x10000) >> 10));
                all += char16_t(0xDC00 + (c & 0x3FF));
            }
            else
                all += char16_t(c);
        }
        all += u'\n';
        ends.push_back(all.size());
    }
    std::string utf16le;
    for (char16_t c : all) utf16le += char(c & 0xFF), utf16le += char(c >> 8);
    const std::string in = TempPath("utf16.txt"), out = TempPath("utf8.txt");
    WriteFile(in, utf16le);
    ASSERT_EQ(RunShell("python3 -c \"import sys; d=open(sys.argv[1],'rb').read().decode('utf-16-le');"
                  "open(sys.argv[2],'wb').write(d.encode('utf-8'))\" '" + in + "' '" + out + "'"),
              0);
    const std::string python = ReadFile(out);
    std::remove(in.c_str());
    std::remove(out.c_str());

    // Text by text, so that a difference points at a short text.
    std::istringstream lines(python);
    size_t begin = 0;
    for (size_t t = 0; t < ends.size(); ++t)
    {
        std::string expected;
        ASSERT_TRUE(std::getline(lines, expected));
        const std::u16string text = all.substr(begin, ends[t] - 1 - begin);
        begin = ends[t];
        ASSERT_EQ(Bytes(ToUtf8(Text(text), false)), expected) << "text " << t;
        ASSERT_EQ(U16(Codec("utf-8")->Decode(BufferOf(expected))), text) << "text " << t;
        ASSERT_EQ(Bytes(Codec("utf-8")->Encode(Text(text), true)), expected + std::string(1, '\0'));
    }
}

// ---- UTF-16 and ASCII ----

TEST(YUtf16Codec, LittleEndianUnitsUpToTheFirstZeroUnit)
{
    const YTextCodec* utf16 = Codec("utf-16");
    EXPECT_EQ(U16(utf16->Decode(BufferOf(std::string("a\0\xAC\x20\0\0b\0", 8)))), u"a\u20AC");
    EXPECT_EQ(U16(utf16->Decode(BufferOf(std::string("a\0b", 3)))), u"a");   // an odd byte is not a unit
    EXPECT_EQ(Hex(Bytes(utf16->Encode(Text(u"a\u20AC"), false))), "61 00 AC 20 ");
    EXPECT_EQ(Hex(Bytes(utf16->Encode(Text(u"a"), true))), "61 00 00 00 ");
    EXPECT_EQ(Hex(Bytes(utf16->Encode(YString("\xE9"), false))), "E9 00 ");
}

TEST(YAsciiCodec, BytesAreCharactersOneToOne)
{
    const YTextCodec* ascii = Codec("");
    EXPECT_EQ(U16(ascii->Decode(BufferOf(std::string("a\xE9\x80\0b", 5)))), u"a\u00E9\u0080");
    // Encoding narrows as ToNarrowBytes: characters from 256 up become their base letter.
    EXPECT_EQ(Hex(Bytes(ascii->Encode(Text(u"\u00E9\u0100\u1EA5"), true))), "E9 41 61 00 ");
}

// The name lookup and the reverse maps are built on first use by whichever threads come first.
TEST(YTextCodec, FirstUseFromManyThreads)
{
    YTextCodec::ClearNameMap();
    YTextCodec::ReleaseReverseMaps();
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&wrong, t] {
            const char* names[] = {"latin2", "CP1251", "KOI8-R", "windows-1252"};
            for (int i = 0; i < 200; ++i)
            {
                const YTextCodec* codec = Codec(names[(t + i) % 4]);
                const YBuffer bytes = codec->Encode(codec->Decode(BufferOf("a\xE0\xF0")), false);
                if (Bytes(bytes) != "a\xE0\xF0") ++wrong;
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
}  // namespace text_codec_test
