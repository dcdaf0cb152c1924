#include "core/YException.h"
#include "core/YRounding.h"
#include "core/YString.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace string_numbers_test
{
namespace
{
// The C library's own conversions, the oracle for the double texts. The tests run in the
// "C" locale; the comma-locale tests are elsewhere.
std::string Printf(const char* format, int precision, double value)
{
    char buf[512];
    std::snprintf(buf, sizeof(buf), format, precision, value);
    return buf;
}

YString Wide(const std::u16string& s) { return YString::FromUTF16(s.data(), int32_t(s.size())); }
}  // namespace

TEST(YStringNumbers, FromIntegerRadixWidthAndFill)
{
    struct Case
    {
        int64_t value;
        int radix, digits;
        char16_t fill;
        const char* text;
    } cases[] = {
        {255, 16, 4, u'0', "00FF"},
        {-5, 10, 0, u' ', "-5"},
        {0, 2, 0, u' ', "0"},
        {0, 10, 3, u'0', "000"},
        {-42, 10, 5, u'0', "-00042"},
        {-42, 10, 5, u' ', "-   42"},
        {5, 2, 8, u'0', "00000101"},
        {123456, 10, 3, u'0', "123456"},  // a minimum never cuts digits
        {-255, 16, 0, u' ', "-FF"},
        {35, 8, 0, u' ', "43"},
        {0xFEDCBA9876543210 >> 4, 16, 0, u' ', "FEDCBA987654321"},
        {std::numeric_limits<int64_t>::max(), 10, 0, u' ', "9223372036854775807"},
        {std::numeric_limits<int64_t>::max(), 2, 0, u' ', "111111111111111111111111111111111111111111111111111111111111111"},
        // Outside the documented range, but it must not be a negation overflow.
        {std::numeric_limits<int64_t>::min(), 10, 0, u' ', "-9223372036854775808"},
        {7, 10, 4, u'*', "***7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(YString::FromInteger(c.value, int8_t(c.radix), int8_t(c.digits), c.fill)), c.text)
            << c.value << " radix " << c.radix;
}

TEST(YStringNumbers, FromIntegerStoresInlineUpTo59Characters)
{
    YString s59 = YString::FromInteger(-1, 10, 58, u'0');  // sign + 58 digits
    EXPECT_EQ(s59.GetLength(), 59);
    EXPECT_EQ(s59.GetKind(), 1);
    YString s60 = YString::FromInteger(1, 10, 60, u'0');
    EXPECT_EQ(s60.GetLength(), 60);
    EXPECT_EQ(s60.GetKind(), 2);
    EXPECT_EQ(Utf8(s60), std::string(59, '0') + "1");
    YString s63 = YString::FromInteger(-1, 2, 62, u'0');  // the widest text of the documented range
    EXPECT_EQ(Utf8(s63), "-" + std::string(61, '0') + "1");
    // The other inline capacities use their own boundary.
    EXPECT_EQ(YString24::FromInteger(1, 10, 23, u'0').GetKind(), 1);
    EXPECT_EQ(YString24::FromInteger(1, 10, 24, u'0').GetKind(), 2);
    EXPECT_EQ(Utf8(YString4::FromInteger(-12)), "-12");
}

TEST(YStringNumbers, FromDoubleDocumentedExamples)
{
    struct Case
    {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0.1, 4, "0.1000"},
        {1e20, 4, "100000000000000000000.0000"},
        {-0.0, 4, "0.0000"},
        {0.0000004, 4, "0.0000"},
        {-0.0000004, 4, "0.0000"},   // no "-0.0000": tiny magnitudes are written as +0
        {-0.0000011, 6, "-0.000001"},  // just above the threshold keeps its sign
        {-2.5, 0, "-2"},
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {1e20, 12, "1e+20"},
        {0.1, 12, "0.1"},
        {1.5, 4, "1.5000"},
        {-1234.5678, 2, "-1234.57"},
        {0.00001234, 12, "1.234e-05"},   // exponent below -4
        {123456789012.0, 12, "123456789012"},
        {1234567890123.0, 12, "1.23456789012e+12"},  // exponent at least the digit count
        {2.0, 10, "2"},                 // trailing point removed
        {1.0 / 3.0, 17, "0.33333333333333331"},
        {1.0 / 3.0, 9, "0.333333333"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(YString::FromDouble(c.value, int8_t(c.decimals))), c.text) << c.value << " / " << c.decimals;
}

TEST(YStringNumbers, FromDoubleMatchesTheCConversions)
{
    std::mt19937_64 random(1234);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 25);
    std::vector<double> values = {0.0, 1.0, -1.0, 0.5, 0.125, 9.9999995, 0.05, 2.675, 1e-7, 1e-6, 1e15, 1e16,
                                  123.456, std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity()};
    for (int i = 0; i < 300; ++i) values.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
    for (double v : values)
    {
        for (int d = 1; d <= 9; ++d)
        {
            const double shown = std::fabs(v) < 0.000001 ? 0.0 : v;
            ASSERT_EQ(Utf8(YString::FromDouble(v, int8_t(d))), Printf("%.*f", d, shown)) << v << " / " << d;
        }
        for (int d : {10, 11, 12, 15, 17, 20, 40, 99})
            ASSERT_EQ(Utf8(YString::FromDouble(v, int8_t(d))), Printf("%.*g", d, v)) << v << " / " << d;
    }
}

TEST(YStringNumbers, FromDoubleOfHugeValuesGoesToABlock)
{
    const double v = 1.7976931348623157e308;
    YString s = YString::FromDouble(v, 9);
    EXPECT_EQ(s.GetKind(), 2);
    EXPECT_EQ(Utf8(s), Printf("%.*f", 9, v));
    EXPECT_EQ(s.GetLength(), 309 + 1 + 9);
    YString neg = YString::FromDouble(-v, 1);
    EXPECT_EQ(Utf8(neg), Printf("%.*f", 1, -v));
}

// Every float-to-integer conversion goes to the nearest integer and, on a tie, to the even one.
TEST(YStringNumbers, RoundingToIntegerTiesToEven)
{
    struct Case
    {
        double value;
        int32_t nearest;
    } cases[] = {
        {0.5, 0},       {1.5, 2},        {2.5, 2},        {3.5, 4},       {-0.5, 0},     {-1.5, -2},
        {-2.5, -2},     {-3.5, -4},      {2.4999999, 2},  {2.5000001, 3}, {-2.5000001, -3},
        {0.49999999999999994, 0},  // the largest double below 0.5: adding 0.5 and truncating would give 1
        {4503599627370495.5, INT32_MIN},  // beyond 32 bits
        {2147483647.4, 2147483647},       {2147483646.5, 2147483646},
        {-2147483648.4, -2147483648},     {-2147483648.5, -2147483648},  // tie goes to the even end, still in range
        {2147483647.5, INT32_MIN},        // the tie rounds to 2^31, outside the range
        {1e10, INT32_MIN},                {-1e10, INT32_MIN},
        {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
        {std::numeric_limits<double>::infinity(), INT32_MIN},
    };
    // A host may leave another rounding mode behind; the framework's conversion ignores it.
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO})
    {
        ASSERT_EQ(std::fesetround(mode), 0);
        for (const auto& c : cases)
        {
            EXPECT_EQ(YRoundToInt32(c.value), c.nearest) << c.value << " mode " << mode;
            EXPECT_EQ(Utf8(YString::FromDouble(c.value, 0)), std::to_string(c.nearest)) << c.value << " mode " << mode;
        }
    }
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(YRoundHalfEven(4503599627370497.0), 4503599627370497.0);  // already whole
    EXPECT_EQ(YRoundHalfEven(-7.5), -8.0);
    EXPECT_TRUE(std::signbit(YRoundHalfEven(-0.4)));
}

TEST(YStringNumbers, ToDoubleReadsTheLeadingNumber)
{
    struct Case
    {
        const char* text;
        double value;
    } cases[] = {
        {"  -1.5e3xyz", -1500.0},
        {"", 0.0},
        {"12,5", 12.5},
        {"1,234.5", 1.234},  // the comma becomes a point: "1.234.5"
        {"-0,25", -0.25},
        {"1,5e2", 150.0},
        {"abc", 0.0},
        {"+3", 3.0},
        {"\t\n\v\f\r 7 8", 7.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e", 1.0},
        {"1e+", 1.0},
        {"0x1A", 26.0},
        {"0x1p4", 16.0},
        {"--1", 0.0},
        {"- 1", 0.0},
        {"1 000", 1.0},
        {"4.2 Hz", 4.2},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"4.9e-324", 4.9e-324},
    };
    for (const auto& c : cases)
    {
        YString literal = YString::FromCString(c.text);
        EXPECT_EQ(literal.ToDouble(), c.value) << c.text;
        // The same text held as UTF-16 (inline and in a block) reads the same.
        YString wide = literal;
        wide.Reserve(literal.GetLength());
        EXPECT_EQ(wide.GetKind(), 1);
        EXPECT_EQ(wide.ToDouble(), c.value) << c.text;
        YString heap = wide;
        heap.Reserve(200);
        EXPECT_EQ(heap.GetKind(), 2);
        EXPECT_EQ(heap.ToDouble(), c.value) << c.text;
    }
    EXPECT_EQ(YString("2,5").ToDouble(), 2.5);  // a kind-0 view
    EXPECT_EQ(YString24::FromCString("0,75").ToDouble(), 0.75);
    EXPECT_EQ(YString4::FromCString("-8").ToDouble(), -8.0);
}

TEST(YStringNumbers, ToDoubleSpecialValuesAndOddText)
{
    EXPECT_EQ(YString("inf").ToDouble(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(YString("-Infinity").ToDouble(), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(YString("nan").ToDouble()));
    EXPECT_TRUE(std::isnan(YString("NAN(123)").ToDouble()));
    EXPECT_EQ(YString("1e999").ToDouble(), std::numeric_limits<double>::infinity());
    // A character above 127 ends the number like any other that does not fit, even one whose
    // low byte is a digit or a blank.
    EXPECT_EQ(Wide(u"12\u00E93").ToDouble(), 12.0);
    EXPECT_EQ(Wide(u"1\u01322").ToDouble(), 1.0);   // low byte 0x32 is '2'
    EXPECT_EQ(Wide(u"\u01201").ToDouble(), 0.0);    // low byte 0x20 is a blank
    EXPECT_EQ(Wide(u"\u0661").ToDouble(), 0.0);     // an Arabic-Indic digit is not a C digit
    // An embedded zero ends the number.
    EXPECT_EQ(Wide(std::u16string(u"3\0" u"4", 3)).ToDouble(), 3.0);
}

TEST(YStringNumbers, ToDoubleOfLongTexts)
{
    // Many digits and many leading blanks: the parse sees the whole number.
    std::string digits = "0." + std::string(400, '0') + "1e401";
    EXPECT_EQ(YString::FromCString(digits.c_str()).ToDouble(), 1.0);
    std::string blanks = std::string(300, ' ') + "6,25";
    EXPECT_EQ(YString::FromCString(blanks.c_str()).ToDouble(), 6.25);
    std::string big = "1" + std::string(300, '0');
    EXPECT_EQ(YString::FromCString(big.c_str()).ToDouble(), std::strtod(big.c_str(), nullptr));
}

TEST(YStringNumbers, HexDigitValue)
{
    const char16_t* upper = u"0123456789ABCDEF";
    const char16_t* lower = u"0123456789abcdef";
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(HexDigitValue(upper[i]), i);
        EXPECT_EQ(HexDigitValue(lower[i]), i);
    }
    for (char16_t bad : {u'g', u'G', u'/', u':', u'@', u'`', u' ', u'\0', u'\uFF10', char16_t(0x130)})
    {
        try
        {
            HexDigitValue(bad);
            ADD_FAILURE() << "no exception for " << int(bad);
        }
        catch (const YException& e)
        {
            EXPECT_EQ(Utf8(e.GetMessage()), "Invalid character to be converted to a number.");
            EXPECT_EQ(e.GetCode(), 0);
        }
    }
}
}  // namespace string_numbers_test
