#include "core/YBaseLetterTable.h"
#include "core/YHashedKey.h"
#include "core/YString.h"
#include "core/YStringCompare.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace string_compare_test
{
namespace
{
std::string SourcePath(const std::string& relative)
{
    const char* root = std::getenv("SIRELO_SOURCE_DIR");
    return std::string(root ? root : ".") + "/" + relative;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

YString W(const std::u16string& s) { return YString::FromUTF16(s.data(), int32_t(s.size())); }

// A narrow (8-bit view) string over bytes that the caller keeps alive.
YString N(const std::string& bytes)
{
    YString s;
    s.SetLiteral(bytes.c_str());
    return s;
}

bool FitsNarrow(const std::u16string& s)
{
    for (char16_t c : s)
        if (c == 0 || c > 0xFF) return false;
    return true;
}

std::string Bytes(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s) out += char(static_cast<unsigned char>(c));
    return out;
}
}  // namespace

TEST(BaseLetterTable, GeneratorRebuildsTheCheckedInTable)
{
    const std::string out = testing::TempDir() + "/YBaseLetterTable.generated.cpp";
    std::remove(out.c_str());
    const std::string cmd = "python3 \"" + SourcePath("tools/make_base_letter_table.py") + "\" \"" + out + "\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::string generated = ReadFile(out);
    const std::string checkedIn = ReadFile(SourcePath("library/core/YBaseLetterTable.cpp"));
    ASSERT_FALSE(generated.empty());
    EXPECT_TRUE(generated == checkedIn) << "library/core/YBaseLetterTable.cpp differs from the generator's output";
    std::remove(out.c_str());
}

TEST(BaseLetterTable, IsSortedAndLookupFindsEveryRow)
{
    std::map<char16_t, char16_t> rows;
    for (int32_t i = 0; i < kYBaseLetterRowCount; ++i)
    {
        if (i > 0)
        {
            ASSERT_LT(g_YBaseLetterTable[i - 1].character, g_YBaseLetterTable[i].character) << i;
        }
        rows[g_YBaseLetterTable[i].character] = g_YBaseLetterTable[i].base;
    }
    for (uint32_t c = 0; c <= 0xFFFF; ++c)
    {
        auto it = rows.find(char16_t(c));
        const char16_t expected = (c >= 0xC0 && it != rows.end()) ? it->second : char16_t(c);
        ASSERT_EQ(FoldDiacritic(char16_t(c)), expected) << std::hex << c;
    }
}

TEST(FoldDiacritic, KnownCharacters)
{
    struct Case { char16_t in, out; } cases[] = {
        {0x00E9, u'e'}, {0x00DF, 0x00DF}, {0x212B, 0x212B}, {0x1EA5, u'a'}, {0x00C0, u'A'},
        {0x01D5, u'U'}, {0x0385, 0x00A8}, {0x226E, u'<'}, {0x304C, 0x304B}, {0x0F73, 0x0F71},
        {0xFB4D, 0x05DB}, {0xFB4E, 0xFB4E}, {0x0344, 0x0344}, {0x1B06, 0x1B06}, {0xAC00, 0xAC00},
        {0x00D8, 0x00D8}, {0x00C6, 0x00C6}, {0x0141, 0x0141}, {0x00BF, 0x00BF}, {u'A', u'A'},
    };
    for (auto c : cases) EXPECT_EQ(FoldDiacritic(c.in), c.out) << std::hex << unsigned(c.in);
}

TEST(StringCompare, DocumentedResults)
{
    EXPECT_EQ(CompareNoCaseWide(u"\u00C9lan", u"elan", 100), 0);
    EXPECT_EQ(W(u"\u00C9lan").CompareNoAccent(0, W(u"elan"), 0, 100), u'E' - u'e');
    EXPECT_EQ(CompareNoCaseWide(u"abc", u"abd", 2), 0);
    EXPECT_EQ(CompareNoCaseWide(u"ab", u"abc", 100), -int32_t(u'c'));
    EXPECT_EQ(CompareNoCaseNarrow("abc", "ABC", 0), 0);

    // Positions inside both texts, and an 8-bit side whose bytes above 0x7F are Latin-1.
    EXPECT_EQ(YString("xx\xC9T").CompareNoCase(2, W(u"et"), 0, 5), 0);
    EXPECT_EQ(YString("xx\xC9T").CompareNoAccent(2, W(u"Et"), 0, 5), u'T' - u't');
    EXPECT_EQ(YString("Zebra").CompareNoCase(YString("apple")), u'z' - u'a');
}

TEST(StringCompare, NaturalOrderDocumentedResults)
{
    EXPECT_EQ(CompareNaturalWide(u"Track 9", u"Track 10", INT32_MAX), -1);
    EXPECT_LT(CompareNaturalWide(u"file10", u"file9", INT32_MAX), 0);
    EXPECT_EQ(CompareNaturalWide(u"Take 007", u"Take 7", INT32_MAX), 0);
    EXPECT_EQ(CompareNaturalWide(u"10", u"10a", INT32_MAX), -int32_t(u'a'));
    EXPECT_EQ(CompareNaturalWide(u"10a", u"10", INT32_MAX), 1);
    // Signs are folded in as digits of value -5 ('+') and -3 ('-'): "-10" is -290, "-2" is -28.
    EXPECT_EQ(CompareNaturalNarrow("-10", "-2", INT32_MAX), -1);
    EXPECT_EQ(CompareNaturalNarrow("+1", "-3", INT32_MAX), -1);  // -49 against -27
}

TEST(NameHash, DocumentedValues)
{
    struct Case { const char* name; uint32_t hash; } cases[] = {
        {"min", 0xFE30E6F3u}, {"max", 0x606068C4u}, {"default", 0xE4DF46D5u}, {"id", 0x1B60404Du},
        {"MIN", 0xFE30E6F3u}, {"Id", 0x1B60404Du}, {"iD", 0x1B60404Du}, {"", 0u},
    };
    for (auto c : cases)
    {
        const std::string bytes(c.name);
        EXPECT_EQ(HashName(N(bytes)), c.hash) << c.name;
        std::u16string wide(bytes.begin(), bytes.end());
        EXPECT_EQ(HashName(W(wide)), c.hash) << c.name;
        YHashedKey key;
        key.Set(W(wide));
        EXPECT_EQ(key.GetHash(), c.hash) << c.name;
        EXPECT_TRUE(key.GetName() == W(wide));
    }
}

TEST(HashedKey, EqualWithoutCaseAndAccents)
{
    YHashedKey a, b, c;
    a.Set(YString("Volume"));
    b.Set(W(u"VOLUME"));
    c.Set(YString("Volumes"));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    // Accents do not enter the hash, so keys that differ only by accents hash apart and differ.
    YHashedKey d;
    d.Set(W(u"Vol\u00FCme"));
    EXPECT_FALSE(a == d);
}

// Every comparison, in every pairing of 8-bit and UTF-16 texts, against reference values that
// tests/core/compare_oracle.py computes from Unicode data and the definitions.
TEST(StringCompare, MatchesIndependentReference)
{
    std::vector<std::u16string> fixed = {
        u"", u"a", u"A", u"\u00C9lan", u"elan", u"ELAN", u"abc", u"abd", u"ab", u"Track 9", u"Track 10",
        u"file10", u"file9", u"Take 007", u"Take 7", u"10", u"10a", u"-10", u"-2", u"+3", u"1-2", u"a 12 b",
        u"a 12b", u"a\t5", u"a\t05x", u"\u1EA5 1", u"A 1", u"\u00DF", u"ss", u"\u212B", u"\u00C5", u"[", u"{",
        u"\u00FF", u"Y", u"\u0178", u"_", u"\u304C", u"\u304B", u"99999999999999999", u"100000000000000000",
    };
    struct Pair { std::u16string a, b; int32_t count; };
    std::vector<Pair> pairs;
    const int32_t counts[] = {INT32_MAX, 0, 1, 2, 3, 5};
    for (const auto& a : fixed)
        for (const auto& b : fixed)
            for (int32_t n : {INT32_MAX, 2}) pairs.push_back({a, b, n});

    const std::u16string alphabet =
        u"aAbBzZ0123456789+- \t\x01\u00E9\u00C9\u00E8\u00DF\u00D8\u00C6\u00FF\u1EA5\u212B\u01D5\u304C\u304B"
        u"\u0385\u00A8\u0344\u1B06\uAC00\u0178[{`@";
    std::mt19937 rng(20240611);
    for (int i = 0; i < 4000; ++i)
    {
        auto make = [&] {
            std::u16string s;
            const int len = int(rng() % 9);
            for (int k = 0; k < len; ++k) s += alphabet[rng() % alphabet.size()];
            return s;
        };
        std::u16string a = make(), b = rng() % 3 == 0 ? a : make();
        if (rng() % 2 && !b.empty()) b[rng() % b.size()] = alphabet[rng() % alphabet.size()];
        pairs.push_back({a, b, counts[rng() % 6]});
    }

    const std::string in = testing::TempDir() + "/compare_cases_" + std::to_string(getpid()) + ".txt";
    const std::string out = testing::TempDir() + "/compare_expected_" + std::to_string(getpid()) + ".txt";
    {
        std::ofstream f(in, std::ios::binary);
        auto hex = [](const std::u16string& s) {
            std::string r;
            char buf[8];
            for (char16_t c : s)
            {
                std::snprintf(buf, sizeof buf, "%s%x", r.empty() ? "" : " ", unsigned(c));
                r += buf;
            }
            return r;
        };
        for (const auto& p : pairs) f << p.count << '\t' << hex(p.a) << '\t' << hex(p.b) << '\n';
    }
    const std::string cmd =
        "python3 \"" + SourcePath("tests/core/compare_oracle.py") + "\" \"" + in + "\" \"" + out + "\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream expected(out);

    int failures = 0;
    for (const auto& p : pairs)
    {
        int32_t noCase = 0, noAccent = 0, natural = 0;
        std::string hashText;
        ASSERT_TRUE(expected >> noCase >> noAccent >> natural >> hashText);
        const uint32_t hash = uint32_t(std::stoul(hashText, nullptr, 16));
        const YString wa = W(p.a), wb = W(p.b);
        const std::string where = "a=\"" + Utf8Of(p.a) + "\" b=\"" + Utf8Of(p.b) + "\" count=" + std::to_string(p.count);

        // Raw comparisons read the standard strings: an empty YString is an 8-bit view.
        const char16_t* ua = p.a.c_str();
        const char16_t* ub = p.b.c_str();
        EXPECT_EQ(CompareNoCaseWide(ua, ub, p.count), noCase) << where;
        EXPECT_EQ(wa.CompareNoCase(0, wb, 0, p.count), noCase) << where;
        EXPECT_EQ(wa.CompareNoAccent(0, wb, 0, p.count), noAccent) << where;
        EXPECT_EQ(CompareNaturalWide(ua, ub, p.count), natural) << where;
        EXPECT_EQ(HashName(wa), hash) << where;
        if (FitsNarrow(p.a) && FitsNarrow(p.b))
        {
            const std::string ba = Bytes(p.a), bb = Bytes(p.b);
            const YString na = N(ba), nb = N(bb);
            EXPECT_EQ(CompareNoCaseNarrow(ba.c_str(), bb.c_str(), p.count), noCase) << where;
            EXPECT_EQ(CompareNoCaseNarrowWide(ba.c_str(), ub, p.count), noCase) << where;
            EXPECT_EQ(CompareNoCaseWideNarrow(ua, bb.c_str(), p.count), noCase) << where;
            EXPECT_EQ(na.CompareNoCase(0, wb, 0, p.count), noCase) << where;
            EXPECT_EQ(wa.CompareNoAccent(0, nb, 0, p.count), noAccent) << where;
            EXPECT_EQ(CompareNaturalNarrow(ba.c_str(), bb.c_str(), p.count), natural) << where;
            EXPECT_EQ(CompareNaturalNarrowWide(ba.c_str(), ub, p.count), natural) << where;
            EXPECT_EQ(CompareNaturalWideNarrow(ua, bb.c_str(), p.count), natural) << where;
            EXPECT_EQ(HashName(na), hash) << where;
        }
        if (HasFailure() && ++failures > 20) break;
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
}

TEST(WordListSimilarity, DocumentedResults)
{
    const YString lowGain[] = {YString("Low"), YString("Gain")};
    const YString lowGainMid[] = {YString("Low"), YString("Gain"), YString("Mid")};
    EXPECT_EQ(WordListSimilarity(lowGain, 2, lowGainMid, 3), 2147483646);
    EXPECT_EQ(WordListSimilarity(lowGainMid, 3, lowGain, 2), 2147483646);

    const YString highCut[] = {YString("High"), YString("Cut")};
    const YString hiShelf[] = {YString("Hi"), YString("Shelf")};
    EXPECT_EQ(WordListSimilarity(highCut, 2, hiShelf, 2), 2);
}

TEST(WordListSimilarity, RunsAndCase)
{
    // Case keeps "low" from matching "Low" in the first step, so the scores add up instead:
    // "low gain" against "Low Gain" is one run of two words: (128 * 2)^2.
    const YString a[] = {YString("low"), YString("gain"), YString("x")};
    const YString b[] = {YString("Low"), YString("Gain"), YString("y")};
    EXPECT_EQ(WordListSimilarity(a, 3, b, 3), 65536 + 16384 + 0);
    // A word equal with accents folded counts as matched.
    const YString c[] = {W(u"\u00C9cho")};
    const YString d[] = {YString("Echo"), YString("Delay")};
    EXPECT_EQ(WordListSimilarity(c, 1, d, 2), 2147483647 - 1);
    // Empty lists.
    EXPECT_EQ(WordListSimilarity(nullptr, 0, d, 2), 2147483647 - 2);
}
}  // namespace string_compare_test
