#include "core/YException.h"
#include "core/YFormat.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

namespace format_test
{
namespace
{
struct Unsigned
{
    uint64_t value;
};
using Arg = std::variant<const char*, std::u16string, int64_t, Unsigned, double>;

YString Wide(const std::u16string& s) { return YString::FromUTF16(s.data(), int32_t(s.size())); }

std::string Format(const YString& format, const std::vector<Arg>& args)
{
    YFormat f(format);
    for (const Arg& a : args)
    {
        if (auto* s = std::get_if<const char*>(&a)) f.AddString(YString::FromCString(*s));
        if (auto* w = std::get_if<std::u16string>(&a)) f.AddString(Wide(*w));
        if (auto* i = std::get_if<int64_t>(&a)) f.AddInteger(*i);
        if (auto* u = std::get_if<Unsigned>(&a)) f.AddUnsigned(u->value);
        if (auto* d = std::get_if<double>(&a)) f.AddDouble(*d);
    }
    return Utf8(f.GetText());
}

std::string Format(const char* format, const std::vector<Arg>& args)
{
    return Format(YString::FromCString(format), args);
}

std::string ErrorOf(const char* format)
{
    try
    {
        YFormat f(YString::FromCString(format));
    }
    catch (const YException& e)
    {
        return Utf8(e.GetMessage()) + " / " + std::to_string(e.GetCode());
    }
    return "no exception";
}
}  // namespace

TEST(YFormat, FormatsArguments)
{
    struct Case
    {
        const char* format;
        std::vector<Arg> args;
        const char* text;
    } cases[] = {
        // literal text and escapes
        {"{{0}}", {}, "{0}"},
        {"a}b", {}, "ab"},
        {"}}{{", {}, "}{"},
        {"a}", {}, "a}"},  // a closing brace at the very end stays
        {"plain", {"unused"}, "plain"},
        // placeholder order
        {"{0}{1}", {"a", "b"}, "ab"},
        {"{1}{0}", {"a", "b"}, "ba"},
        {"{1} {0}", {"a", "b"}, "b a"},
        {"{2}-{0}-{1}", {"a", "b", "c"}, "c-a-b"},
        {"{2}{1}{0}", {"a", "b", "c"}, "cba"},
        {"{0}{0}", {"a"}, "a"},
        {"[{0}]{1}[{0}]", {"a", "b"}, "[]b[a]"},  // filled at its last occurrence only
        {"{0}{1}{0}", {"a", "b"}, "ba"},
        {"{0} and {1}", {"x"}, "x and "},
        {"{0}", {}, ""},
        {"{0}", {"a", "b"}, "a"},
        {"x{}y", {"A"}, "xAy"},
        {"{40}x{0}{-1}y", {"a"}, "xay"},  // numbers outside 0..31 yield nothing
        {"Could not create plugin {0}.\n\nError: {1}", {"Sirelo", "no memory"},
         "Could not create plugin Sirelo.\n\nError: no memory"},
        // integers
        {"{0:04}", {int64_t(5)}, "0005"},
        {"{0:04}", {int64_t(-5)}, "-0005"},
        {"{0x;02}", {int64_t(10)}, "0A"},
        {"{x}", {int64_t(255)}, "FF"},
        {"{0;03}", {int64_t(7)}, "007"},
        {"{0 3}", {int64_t(7)}, "  7"},
        {"{0 3}", {int64_t(-7)}, "-  7"},
        {"{0:2}", {int64_t(7)}, "7"},  // a width needs a "0" or a blank in front
        {"{0:02}", {int64_t(12345)}, "12345"},
        {"{+0}", {int64_t(5)}, "+5"},
        {"{+0}", {int64_t(0)}, "0"},
        {"{+0}", {int64_t(-5)}, "-5"},
        {"{0}", {std::numeric_limits<int64_t>::min()}, "-9223372036854775808"},
        {"{0:02}:{1:02}:{2:02}", {int64_t(1), int64_t(2), int64_t(3)}, "01:02:03"},
        {"{0x;02}{1x;02}{2x;02}{3x;02}", {Unsigned{255}, Unsigned{128}, Unsigned{0}, Unsigned{255}}, "FF8000FF"},
        {"{0}", {Unsigned{std::numeric_limits<uint64_t>::max()}}, "18446744073709551615"},
        {"{0x}", {Unsigned{std::numeric_limits<uint64_t>::max()}}, "FFFFFFFFFFFFFFFF"},
        {"{+0}", {Unsigned{0}}, "0"},
        {"{+0}", {Unsigned{7}}, "+7"},
        // doubles
        {"{0}", {1.5}, "1.5000"},
        {"{+0.2} dB", {1.5}, "+1.50 dB"},
        {"{+0.2} dB", {0.0}, "0.00 dB"},
        {"{+0.2} dB", {-1.5}, "-1.50 dB"},
        {"{+0.2} dB", {1e-11}, "0.00 dB"},  // "+" only above 1e-10
        {"{0;+.02}", {1.234}, "+1.23"},
        {"{0+.1}%", {12.34}, "+12.3%"},
        {"{0.2} Hz", {440.0}, "440.00 Hz"},
        {"{0.12}", {1.0 / 3.0}, "0.333333333333"},  // significant digits, not decimals
        {"{0.0}", {2.5}, "2"},
        {"{0.0}", {3.5}, "4"},
        {"{0.}", {-0.5}, "0"},
        {"{0:05}", {1.5}, "1.5000"},  // width and fill do not apply to doubles
        {"{0x}", {2.0}, "2.0000"},
        // strings ignore every flag, width and decimal count
        {"{+0x:05.3}", {"ab"}, "ab"},
        {"<{0}>", {std::u16string(u"Gr\u00FC\u00DFe \u20AC")}, "<Gr\u00FC\u00DFe \u20AC>"},
        // mixed kinds in one text
        {"{0} = {1x;04} ({2.1})", {"val", Unsigned{0xBEEF}, 2.25}, "val = BEEF (2.2)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.format, c.args), std::string(c.text)) << "format: " << c.format;
}

TEST(YFormat, WidestFill)
{
    EXPECT_EQ(Format("{0 99}", {int64_t(1)}), std::string(98, ' ') + "1");
    EXPECT_EQ(Format("{0:099}", {int64_t(-1)}), "-" + std::string(98, '0') + "1");
}

TEST(YFormat, UnicodeFormatText)
{
    EXPECT_EQ(Format(Wide(u"\u00C4{0}\u20AC{{\u4E2D"), {"x"}), "\u00C4x\u20AC{\u4E2D");
}

TEST(YFormat, LongTextsAndArguments)
{
    // Literal text is gathered in chunks; placeholders inside and beyond the first chunk.
    std::string head(300, 'h'), middle(600, 'm'), tail(10, 't');
    std::string format = head + "{1}" + middle + "{0}" + tail;
    std::string arg(100, 'A');
    EXPECT_EQ(Format(format.c_str(), {arg.c_str(), "B"}), head + "B" + middle + arg + tail);
    // Exactly one chunk of literal text before the placeholder.
    std::string chunk(255, 'c');
    EXPECT_EQ(Format((chunk + "{0}" + chunk).c_str(), {"|"}), chunk + "|" + chunk);
}

TEST(YFormat, ChainsAndFromString)
{
    const YString source("{0}: {1:03} {2.1}");
    YFormat f = YFormat::FromString(source);
    f.AddString(YString("n")).AddInteger(7).AddDouble(0.25);
    EXPECT_EQ(Utf8(f.GetText()), "n: 007 0.2");
    EXPECT_EQ(Utf8(source), "{0}: {1:03} {2.1}");
    // Strings of the other inline capacities are added as they are.
    YFormat g(YString("{0}/{1}"));
    g.AddString(YString24::FromCString("twenty-four")).AddString(YString4::FromCString("four"));
    EXPECT_EQ(Utf8(g.GetText()), "twenty-four/four");
}

TEST(YFormat, UnterminatedPlaceholderThrows)
{
    const std::string message = "Formatting string ends in an argument specification. / 0";
    for (const char* bad : {"Value {0", "{", "{0:02", "abc{0}{1", "{0.", "{0 1"})
        EXPECT_EQ(ErrorOf(bad), message) << bad;
    EXPECT_EQ(ErrorOf("{0}"), "no exception");
}

TEST(YFormat, ExceptionFromFormatter)
{
    YFormat f(YString("File \"{0}\" could not be opened.\nError: \"{1}\"."));
    f.AddString(YString("/tmp/x")).AddString(YString("denied"));
    try
    {
        throw YException(f, YException::kOpenFailed);
    }
    catch (const YException& e)
    {
        EXPECT_EQ(Utf8(e.GetMessage()), "File \"/tmp/x\" could not be opened.\nError: \"denied\".");
        EXPECT_EQ(e.GetCode(), 0x101);
    }
    YException e = YException::FromFormat(YFormat(YString("Index {0} out of range.")).AddInteger(-1));
    EXPECT_EQ(Utf8(e.GetMessage()), "Index -1 out of range.");
    EXPECT_EQ(e.GetCode(), 0);
}

TEST(YFormatScanner, CapturesFields)
{
    {
        YFormatScanner s(YString("{0}:{1}"), YString("12:34"));
        EXPECT_EQ(s.GetFieldCount(), 2);
        int32_t a = -1, b = -1;
        s.ReadInt(a).ReadInt(b);
        EXPECT_EQ(a, 12);
        EXPECT_EQ(b, 34);
        EXPECT_EQ(s.GetFieldCount(), 2);
    }
    {
        YFormatScanner s(YString("{0}:{1}"), YString("12"));
        EXPECT_EQ(s.GetFieldCount(), 1);
        int32_t a = -1, b = 77;
        s.ReadInt(a).ReadInt(b);
        EXPECT_EQ(a, 12);
        EXPECT_EQ(b, 77);  // no second field: untouched
    }
    {
        YFormatScanner s(YString("{0:02}:{1:02}:{2:02}"), YString("01:02:03"));
        int16_t h = 0, m = 0;
        int8_t sec = 0;
        s.ReadInt16(h).ReadInt16(m).ReadInt8(sec);
        EXPECT_EQ(h, 1);
        EXPECT_EQ(m, 2);
        EXPECT_EQ(sec, 3);
        EXPECT_EQ(s.GetFieldCount(), 3);
    }
}

TEST(YFormatScanner, FailedIntegerReadLowersTheFieldCount)
{
    {
        YFormatScanner s(YString("{0}"), YString("ab"));
        int32_t v = 5;
        s.ReadInt(v);
        EXPECT_EQ(v, 0);
        EXPECT_EQ(s.GetFieldCount(), 0);
    }
    {
        YFormatScanner s(YString("{0}"), YString("ab"));
        int64_t v = 5;
        s.ReadInt64(v);
        EXPECT_EQ(v, 0);
        EXPECT_EQ(s.GetFieldCount(), 1);
    }
    {
        // After a failed read every later read does nothing.
        YFormatScanner s(YString("{0} {1} {2}"), YString("1 x 3"));
        int32_t a = 0, b = 9, c = 9;
        s.ReadInt(a).ReadInt(b).ReadInt(c);
        EXPECT_EQ(a, 1);
        EXPECT_EQ(b, 0);
        EXPECT_EQ(c, 9);
        EXPECT_EQ(s.GetFieldCount(), 1);
    }
    {
        // A lone "-" counts as a number.
        YFormatScanner s(YString("{0}"), YString("-"));
        int8_t v = 5;
        s.ReadInt8(v);
        EXPECT_EQ(v, 0);
        EXPECT_EQ(s.GetFieldCount(), 1);
    }
}

TEST(YFormatScanner, BlanksMatchRuns)
{
    {
        YFormatScanner s(YString("{0} {1}"), YString("1    2"));
        int32_t a = 0, b = 0;
        s.ReadInt(a).ReadInt(b);
        EXPECT_EQ(s.GetFieldCount(), 2);
        EXPECT_EQ(a, 1);
        EXPECT_EQ(b, 2);
    }
    {
        YFormatScanner s(YString("{0}  {1}"), YString("7\t\r\n 8"));
        int32_t a = 0, b = 0;
        s.ReadInt(a).ReadInt(b);
        EXPECT_EQ(a, 7);
        EXPECT_EQ(b, 8);
    }
    {
        YFormatScanner s(YString("{0} {1}"), YString("1x2"));
        EXPECT_EQ(s.GetFieldCount(), 1);
        EXPECT_EQ(Utf8(s.m_Fields[0].m_Text), "1x2");
        int32_t a = 0;
        s.ReadInt(a);
        EXPECT_EQ(a, 1);
    }
    {
        // A blank in the pattern needs a blank in the input.
        YFormatScanner s(YString("a b{0}"), YString("ab5"));
        EXPECT_EQ(s.GetFieldCount(), 0);
    }
}

TEST(YFormatScanner, ReadsNumbersOfEveryKind)
{
    {
        YFormatScanner s(YString("#{0x}{1x}/{2x}"), YString("#ff"));
        int32_t v = 0;
        s.ReadInt(v);
        EXPECT_EQ(v, 255);
    }
    {
        YFormatScanner s(YString("{0x}-{1}-{2x}"), YString("1A-10--1f"));
        int64_t a = 0, b = 0, c = 0;
        s.ReadInt64(a).ReadInt64(b).ReadInt64(c);
        EXPECT_EQ(a, 26);
        EXPECT_EQ(b, 10);  // decimal: "1A" would stop at 'A'
        EXPECT_EQ(c, -31);
    }
    {
        YFormatScanner s(YString("{0} {1} {2} {3}"), YString("300 70000 9223372036854775807 -2147483649"));
        int8_t a = 0;
        int16_t b = 0;
        int64_t c = 0;
        int32_t d = 0;
        s.ReadInt8(a).ReadInt16(b).ReadInt64(c).ReadInt(d);
        EXPECT_EQ(a, int8_t(300 - 256));       // accumulates in 8 bits, wrapping
        EXPECT_EQ(b, int16_t(70000 - 65536));
        EXPECT_EQ(c, std::numeric_limits<int64_t>::max());
        EXPECT_EQ(d, 2147483647);
    }
    {
        YFormatScanner s(YString("{0} Hz, {1} dB, {2}"), YString("440,5 Hz, -3.25 dB, 1e3"));
        double f = 0, g = 0;
        float h = 0;
        s.ReadDouble(f).ReadDouble(g).ReadFloat(h);
        EXPECT_EQ(f, 440.5);
        EXPECT_EQ(g, -3.25);
        EXPECT_EQ(h, 1000.0f);
        EXPECT_EQ(s.GetFieldCount(), 3);
    }
    {
        // A double read never lowers the count, even without a number.
        YFormatScanner s(YString("{0} {1}"), YString("x 2"));
        double a = 9, b = 0;
        s.ReadDouble(a).ReadDouble(b);
        EXPECT_EQ(a, 0.0);
        EXPECT_EQ(b, 2.0);
        EXPECT_EQ(s.GetFieldCount(), 2);
    }
}

TEST(YFormatScanner, PatternLiteralsAndEscapes)
{
    {
        YFormatScanner s(YString("{0}-{1}-{2}"), YString("2024-05-17"));
        int32_t y = 0, m = 0, d = 0;
        s.ReadInt(y).ReadInt(m).ReadInt(d);
        EXPECT_EQ(y, 2024);
        EXPECT_EQ(m, 5);
        EXPECT_EQ(d, 17);
    }
    {
        YFormatScanner s(YString("{{{0}}}"), YString("{42}"));
        int32_t v = 0;
        s.ReadInt(v);
        EXPECT_EQ(s.GetFieldCount(), 1);
        EXPECT_EQ(v, 42);
    }
    {
        YFormatScanner s(YString("v{0}"), YString("x12"));
        EXPECT_EQ(s.GetFieldCount(), 0);
    }
    {
        // The field stops at the pattern's next character, or else at a blank.
        YFormatScanner s(YString("{0}"), YString("12 34"));
        EXPECT_EQ(Utf8(s.m_Fields[0].m_Text), "12");
        YFormatScanner t(YString("({0})"), YString("(a b)"));
        EXPECT_EQ(Utf8(t.m_Fields[0].m_Text), "a b");
    }
    {
        // Text held as UTF-16 is matched code unit by code unit.
        YFormatScanner s(Wide(u"\u00E9{0}\u20AC"), Wide(u"\u00E95\u20AC"));
        int32_t v = 0;
        s.ReadInt(v);
        EXPECT_EQ(v, 5);
    }
}

TEST(YFormatScanner, RepeatedAndOutOfRangeNumbers)
{
    {
        // A repeated number overwrites its field; the count still counts both.
        YFormatScanner s(YString("{0} {0}"), YString("1 2"));
        EXPECT_EQ(s.GetFieldCount(), 2);
        int32_t a = 0, b = 9;
        s.ReadInt(a).ReadInt(b);
        EXPECT_EQ(a, 2);
        EXPECT_EQ(b, 0);  // field 1 holds nothing
        EXPECT_EQ(s.GetFieldCount(), 1);
    }
    {
        // More placeholders than fields: reads past the 32 fields do nothing.
        std::string pattern, input;
        for (int i = 0; i < 40; ++i) pattern += "{" + std::to_string(i % 32) + "} ", input += std::to_string(i) + " ";
        YFormatScanner s(YString::FromCString(pattern.c_str()), YString::FromCString(input.c_str()));
        EXPECT_EQ(s.GetFieldCount(), 40);
        int64_t v = -1;
        for (int i = 0; i < 40; ++i) s.ReadInt64(v);
        EXPECT_EQ(v, 31);
    }
    {
        // Numbers outside 0..31 capture nothing but still consume their input.
        YFormatScanner s(YString("{99}:{0}"), YString("a:7"));
        EXPECT_EQ(s.GetFieldCount(), 1);
        int32_t v = 0;
        s.ReadInt(v);
        EXPECT_EQ(v, 7);
    }
}

TEST(YFormatScanner, UnterminatedPlaceholderThrows)
{
    try
    {
        YFormatScanner s(YString("{0"), YString("12"));
        ADD_FAILURE() << "no exception";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(Utf8(e.GetMessage()), "Formatting string ends in an argument specification.");
        EXPECT_EQ(e.GetCode(), 0);
    }
}
}  // namespace format_test
