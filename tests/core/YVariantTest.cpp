#include "core/YVariant.h"

#include "TestText.h"
#include "core/YBuffer.h"
#include "core/YException.h"
#include "core/YRecordPool.h"
#include "support/Oracle.h"
#include "core/YMemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace variant_test
{
namespace
{
YString Text(const char* utf8)
{
    // Test texts are Latin-1 at most: widen UTF-8 two-byte sequences by hand.
    std::u16string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; ++p)
    {
        if (*p >= 0xC0 && p[1])
        {
            out += char16_t(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
            ++p;
        }
        else
            out += char16_t(*p);
    }
    return YString::FromUTF16(out.data(), int32_t(out.size()));
}

YVariant Int64(int64_t v) { YVariant r; r.SetInt64(v); return r; }
YVariant Int32(int32_t v) { YVariant r; r.SetInt(v); return r; }
YVariant Int16(int16_t v) { YVariant r; r.SetInt16(v); return r; }
YVariant Int8(int8_t v) { YVariant r; r.SetInt8(v); return r; }
YVariant Float(float v) { YVariant r; r.SetFloat(v); return r; }
YVariant Double(double v) { YVariant r; r.SetDouble(v); return r; }
YVariant TextValue(const char* utf8) { YVariant r; r.SetText(Text(utf8)); return r; }
YVariant Binary(const std::string& bytes, bool compress)
{
    YVariant r;
    r.SetBinary(bytes.data(), int64_t(bytes.size()), compress);
    return r;
}

std::string ToText(const YVariant& v)
{
    YString s;
    v.ToString(s);
    return Utf8(s);
}

std::string Stored(const YVariant& v)
{
    const YBuffer* b = v.GetBinary();
    return b ? std::string(reinterpret_cast<const char*>(b->m_Data), size_t(b->m_Size)) : std::string();
}

std::string Written(const YVariant& v, bool decompressText, bool base64Allowed, int64_t maxBytes, int64_t* count = nullptr)
{
    YMemoryStream out;
    const int64_t n = v.WriteBinaryTo(out, decompressText, base64Allowed, maxBytes);
    if (count) *count = n;
    return std::string(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetSize()));
}

}  // namespace

TEST(YVariant, NewAndClearedVariantsAreTheEmptyText)
{
    YVariant v;
    EXPECT_EQ(v.GetType(), YVariant::kText);
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_EQ(ToText(v), "");

    v.SetBinary("abc", 3, false);
    ASSERT_EQ(v.GetType(), YVariant::kBinary);
    v.Clear();
    EXPECT_EQ(v.GetType(), YVariant::kText);
    EXPECT_EQ(v.GetBinary(), nullptr);
    EXPECT_TRUE(v.IsEmpty());

    // No bytes make no binary value.
    for (int64_t n : {int64_t(0), int64_t(-1)})
    {
        YVariant empty = Double(1.5);
        empty.SetBinary("abc", n, true);
        EXPECT_EQ(empty.GetType(), YVariant::kText) << n;
        EXPECT_EQ(ToText(empty), "") << n;
    }
    EXPECT_FALSE(Int32(0).IsEmpty());
    EXPECT_FALSE(TextValue("x").IsEmpty());
}

TEST(YVariant, ConversionsOfEveryType)
{
    struct Case
    {
        const char* what;
        YVariant value;
        bool asBool;
        int16_t asInt16;
        int32_t asInt;
        int64_t asInt64;
        double asDouble;
    };
    const Case cases[] = {
        {"int64 with bits above 32", Int64(0x1234567890LL), true, int16_t(0x7890), 0x34567890, 0x1234567890LL, double(0x1234567890LL)},
        {"int64 2^32", Int64(int64_t(1) << 32), true, 0, 0, int64_t(1) << 32, 4294967296.0},
        {"int64 zero", Int64(0), false, 0, 0, 0, 0.0},
        {"int32 -70000", Int32(-70000), true, int16_t(-4464), -70000, -70000, -70000.0},
        {"int16 -2", Int16(-2), true, -2, -2, -2, -2.0},
        {"int8 -3", Int8(-3), true, -3, -3, -3, -3.0},
        {"float 2.5", Float(2.5f), true, 2, 2, 2, 2.5},
        {"double 3.5", Double(3.5), true, 4, 4, 4, 3.5},
        {"double -2.5", Double(-2.5), true, -2, -2, -2, -2.5},
        {"double 70000.4", Double(70000.4), true, int16_t(4464), 70000, 70000, 70000.4},
        {"double 1e-11", Double(1e-11), false, 0, 0, 0, 1e-11},
        {"double 1e-10", Double(1e-10), true, 0, 0, 0, 1e-10},
        {"double 1e12", Double(1e12), true, 0, INT32_MIN, 1000000000000LL, 1e12},
        {"text 256", TextValue("256"), false, 256, 256, 256, 256.0},
        {"text 1", TextValue("1"), true, 1, 1, 1, 1.0},
        {"text abc", TextValue("abc"), false, 0, 0, 0, 0.0},
        {"text -12x", TextValue("-12x"), true, -12, -12, -12, -12.0},
        {"text with a leading blank", TextValue(" 5"), false, 0, 0, 0, 5.0},
        {"text with a plus", TextValue("+5"), false, 0, 0, 0, 5.0},
        {"text 1,5", TextValue("1,5"), true, 1, 1, 1, 1.5},
        {"text 2^32+1", TextValue("4294967297"), true, 1, 1, 4294967297LL, 4294967297.0},
        {"text 65537", TextValue("65537"), true, 1, 65537, 65537, 65537.0},
        {"text -", TextValue("-"), false, 0, 0, 0, 0.0},
        {"text 2.7e3", TextValue("2.7e3"), true, 2, 2, 2, 2700.0},
        {"empty text", YVariant(), false, 0, 0, 0, 0.0},
        {"binary", Binary("\x01\x02", false), false, 0, 0, 0, 0.0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.value.AsBool(), c.asBool) << c.what;
        EXPECT_EQ(c.value.AsInt16(), c.asInt16) << c.what;
        EXPECT_EQ(c.value.AsInt(), c.asInt) << c.what;
        EXPECT_EQ(c.value.AsInt64(), c.asInt64) << c.what;
        EXPECT_DOUBLE_EQ(c.value.AsDouble(), c.asDouble) << c.what;
        EXPECT_FLOAT_EQ(c.value.AsFloat(), float(c.asDouble)) << c.what;
    }
    // A float keeps its own value through AsFloat.
    EXPECT_EQ(Float(0.1f).AsFloat(), 0.1f);
    EXPECT_EQ(Float(0.1f).AsDouble(), double(0.1f));
}

TEST(YVariant, TextForms)
{
    struct Case
    {
        YVariant value;
        const char* text;
    };
    const Case cases[] = {
        {Int64(INT64_MIN), "-9223372036854775808"},
        {Int64(INT64_MAX), "9223372036854775807"},
        {Int32(-70000), "-70000"},
        {Int16(INT16_MIN), "-32768"},
        {Int8(-3), "-3"},
        {Int8(0), "0"},
        {Float(0.1f), "0.100000"},
        {Float(-0.0000001f), "0.000000"},
        {Float(1e20f), "100000002004087734272.000000"},
        {Double(0.1), "0.1"},
        {Double(1.0 / 3.0), "0.333333333333"},
        {Double(-2.5), "-2.5"},
        {Double(1e20), "1e+20"},
        {Double(123456789012345.0), "1.23456789012e+14"},
        {TextValue("caf\xc3\xa9"), "caf\xc3\xa9"},
        {Binary("\xff\xfe\xfd", false), "$--79"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToText(c.value), c.text) << c.text;

    // GetText replaces what the string held.
    YString s = YString::FromCString("old text that is long enough to sit in a heap block, yes");
    Int32(7).GetText(s);
    EXPECT_EQ(Utf8(s), "7");
}

// The framework's Base64 ('-' for 63) of binary values, against Python's encoder, at piece edges.
TEST(YVariant, BinaryTextIsDollarAndBase64OfTheStoredBytes)
{
    std::mt19937 rng(11);
    std::vector<std::string> inputs;
    for (size_t n : {1, 2, 3, 4, 191, 192, 193, 383, 384, 385, 1000, 70001}) inputs.push_back(RandomBytes(rng, n));
    std::string lines;
    for (const std::string& in : inputs) lines += LowerHex(in) + "\n";
    const OracleResult r = RunOracle(
        "python3 -c \"import sys,base64\n"
        "for l in sys.stdin.read().split():\n"
        "    print(chr(36) + base64.b64encode(bytes.fromhex(l)).decode().replace('/', '-'))\"",
        lines);
    ASSERT_EQ(r.status, 0);
    std::istringstream expected(r.out);
    for (const std::string& in : inputs)
    {
        std::string want;
        std::getline(expected, want);
        EXPECT_EQ(ToText(Binary(in, false)), want) << in.size() << " bytes";
    }
}

TEST(YVariant, CompressedBinaryValuesAreZlibAtLevelNineAndRoundTrip)
{
    std::mt19937 rng(5);
    const std::string data = TextLikeBytes(rng, 300000);
    const YVariant v = Binary(data, true);
    ASSERT_EQ(v.GetType(), YVariant::kBinary);
    EXPECT_TRUE(v.IsCompressed());
    const std::string packed = Stored(v);
    ASSERT_GE(packed.size(), 2u);
    EXPECT_LT(packed.size(), data.size() / 4);
    // zlib header: deflate with a 32 KiB window, maximum compression.
    EXPECT_EQ((unsigned char)packed[0], 0x78);
    EXPECT_EQ((unsigned char)packed[1], 0xDA);

    // zlib itself inflates the stored bytes to the input.
    const OracleResult r = RunOracle("python3 -c \"import sys,zlib; sys.stdout.buffer.write(zlib.decompress(sys.stdin.buffer.read()))\"", packed);
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.out == data);

    // Written out: inflated in full, or up to a maximum that cuts inside a 64 KiB piece.
    int64_t count = 0;
    EXPECT_TRUE(Written(v, false, true, INT64_MAX, &count) == data);
    EXPECT_EQ(count, int64_t(data.size()));
    EXPECT_TRUE(Written(v, false, true, 100000, &count) == data.substr(0, 100000));
    EXPECT_EQ(count, 100000);
    EXPECT_EQ(Written(v, false, true, 0, &count), "");
    EXPECT_EQ(count, 0);

    // A plain value is written as stored, up to the maximum.
    const YVariant plain = Binary(data.substr(0, 100), false);
    EXPECT_FALSE(plain.IsCompressed());
    EXPECT_EQ(Written(plain, true, true, 10, &count), data.substr(0, 10));
    EXPECT_EQ(count, 10);
    EXPECT_EQ(Written(plain, true, true, 1000, &count), data.substr(0, 100));
    EXPECT_EQ(count, 100);
}

TEST(YVariant, DamagedCompressedBytesThrow)
{
    std::mt19937 rng(9);
    const std::string data = TextLikeBytes(rng, 5000);
    // The stored bytes are damaged in place, as a corrupted file would deliver them.
    const std::vector<std::pair<const char*, std::function<void(YBuffer&)>>> damages = {
        {"header", [](YBuffer& b) { b.m_Data[0] ^= 0xFF; }},
        {"checksum", [](YBuffer& b) { b.m_Data[b.m_Size - 1] ^= 0x55; }},
        {"truncated", [](YBuffer& b) { b.m_Size -= 10; }},
        {"cut to the header", [](YBuffer& b) { b.m_Size = 2; }},
    };
    for (const auto& [what, damage] : damages)
    {
        YVariant v = Binary(data, true);
        damage(*const_cast<YBuffer*>(v.GetBinary()));
        YMemoryStream out;
        try
        {
            v.WriteBinaryTo(out, false, true, INT64_MAX);
            ADD_FAILURE() << what << ": no exception";
        }
        catch (const YException& e)
        {
            EXPECT_EQ(Utf8(e.GetMessage()), "Source compressed stream has invalid content.") << what;
        }
    }
}

TEST(YVariant, TextValuesDecodeToBytes)
{
    std::mt19937 rng(3);
    const std::string data = TextLikeBytes(rng, 150000);

    // A compressed value as text, stored in a text variant, gives back the original bytes.
    YString text;
    Binary(data, true).ToString(text);
    YVariant asText;
    asText.SetText(text);
    int64_t count = 0;
    EXPECT_TRUE(Written(asText, true, true, INT64_MAX, &count) == data);
    EXPECT_EQ(count, int64_t(data.size()));
    EXPECT_TRUE(Written(asText, true, true, 70000, &count) == data.substr(0, 70000));
    EXPECT_EQ(count, 70000);
    // Without the decompress flag the decoded bytes are the compressed ones.
    EXPECT_TRUE(Written(asText, false, true, INT64_MAX) == Stored(Binary(data, true)));

    // Bytes that are not zlib data come out as decoded, with or without the flag.
    Binary("plain bytes", false).ToString(text);
    asText.SetText(text);
    EXPECT_EQ(Written(asText, true, true, INT64_MAX), "plain bytes");
    EXPECT_EQ(Written(asText, true, true, 5, &count), "plain");
    EXPECT_EQ(count, 5);
    // The same for damaged zlib data.
    std::string damaged = Stored(Binary(data, true));
    damaged[damaged.size() / 2] ^= 0x40;
    Binary(damaged, false).ToString(text);
    asText.SetText(text);
    EXPECT_TRUE(Written(asText, true, true, INT64_MAX) == damaged);

    // Hexadecimal text, and "$" text where Base64 is not allowed.
    EXPECT_EQ(Written(TextValue("0A0bFf"), false, true, INT64_MAX), "\x0a\x0b\xff");
    EXPECT_EQ(Written(TextValue("0A0bFf"), false, false, 2), "\x0a\x0b");
    EXPECT_THROW(Written(TextValue("$QUJD"), false, false, INT64_MAX), YException);
    EXPECT_EQ(Written(TextValue("$QUJD"), false, true, INT64_MAX), "ABC");
    EXPECT_EQ(Written(YVariant(), true, true, INT64_MAX, &count), "");
    EXPECT_EQ(count, 0);
}

TEST(YVariant, NumbersAreNoBuffers)
{
    for (const YVariant& v : {Int64(1), Int32(1), Int16(1), Int8(1), Float(1), Double(1)})
    {
        YMemoryStream out;
        try
        {
            v.WriteBinaryTo(out, false, true, 100);
            ADD_FAILURE() << "type " << v.GetType();
        }
        catch (const YException& e)
        {
            EXPECT_EQ(Utf8(e.GetMessage()), "Not a buffer variant.");
            EXPECT_EQ(e.GetCode(), 0);
        }
        EXPECT_EQ(out.GetSize(), 0);
    }
}

TEST(YVariant, Ordering)
{
    auto sign = [](int32_t x) { return x < 0 ? -1 : x > 0 ? 1 : 0; };
    struct Case
    {
        const char* what;
        YVariant a, b;
        int expected;  // the sign
    };
    const Case cases[] = {
        {"int64", Int64(5), Int64(7), -1},
        {"int64 extremes", Int64(INT64_MAX), Int64(INT64_MIN), 1},
        {"int32 extremes", Int32(INT32_MAX), Int32(-1), 1},
        {"int32 extremes reversed", Int32(INT32_MIN), Int32(1), -1},
        {"int32 equal", Int32(-4), Int32(-4), 0},
        {"int16", Int16(-32768), Int16(32767), -1},
        {"int8", Int8(100), Int8(-100), 1},
        {"floats within 1e-10", Float(1.0f), Float(1.0f), 0},
        {"doubles within 1e-10", Double(5.0), Double(5.00000000001), 0},
        {"doubles apart", Double(5.0), Double(5.000000001), -1},
        {"accents", TextValue("\xc3\xa9t\xc3\xa9"), TextValue("ete"), 0},
        {"case kept", TextValue("E"), TextValue("e"), -1},
        {"8-bit and UTF-16", TextValue("abc"), YVariant(), 1},
        {"integer and its text", Int32(5), TextValue("5"), 0},
        {"integer and another text", Int32(10), TextValue("9"), -1},
        {"integer and double", Int32(5), Double(5.00000000001), 0},
        {"int8 and int64", Int8(5), Int64(6), -1},
        {"float and double", Float(0.5f), Double(0.25), 1},
        {"binary sizes", Binary("\xff\xff\xff", false), Binary(std::string(4, '\0'), false), -1},
        {"binary bytes", Binary("\x01\x80", false), Binary("\x01\x7f", false), 1},
        {"binary equal", Binary("abc", false), Binary("abc", false), 0},
        {"binary and text", Binary("\xff\xfe\xfd", false), TextValue("$--79"), 0},
        {"binary and number", Binary("\xff", false), Int32(1), -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(sign(c.a.Compare(c.b)), c.expected) << c.what;
        EXPECT_EQ(sign(c.b.Compare(c.a)), -c.expected) << c.what << " (reversed)";
    }
    // Same-typed small integers give their difference.
    EXPECT_EQ(Int32(7).Compare(Int32(5)), 2);
    EXPECT_EQ(Int8(-3).Compare(Int8(4)), -7);
    // The literal text compares with a UTF-16 one.
    YVariant literal;
    literal.SetText(YString("abc"));
    EXPECT_EQ(literal.Compare(TextValue("abc")), 0);
}

TEST(YVariant, CopiesOwnTheirBytes)
{
    const YVariant original = Binary("some bytes", true);
    YVariant copy(original);
    ASSERT_EQ(copy.GetType(), YVariant::kBinary);
    EXPECT_TRUE(copy.IsCompressed());
    EXPECT_NE(copy.GetBinary(), original.GetBinary());
    EXPECT_NE(copy.GetBinary()->m_Data, original.GetBinary()->m_Data);
    EXPECT_EQ(Stored(copy), Stored(original));
    EXPECT_EQ(copy.Compare(original), 0);

    YVariant assigned = Int32(3);
    assigned = original;
    EXPECT_EQ(Stored(assigned), Stored(original));
    EXPECT_EQ(Written(assigned, false, true, INT64_MAX), "some bytes");
    const YVariant& alias = assigned;
    assigned = alias;  // assigning a variant to itself keeps the value
    EXPECT_EQ(Written(assigned, false, true, INT64_MAX), "some bytes");

    // A number or text assigned over a binary value leaves no bytes behind.
    assigned = Double(2.5);
    EXPECT_EQ(assigned.GetBinary(), nullptr);
    EXPECT_EQ(ToText(assigned), "2.5");
    assigned = TextValue("t");
    EXPECT_EQ(ToText(assigned), "t");

    // Long texts are shared between copies.
    YVariant longText = TextValue("a text longer than twenty-three characters");
    YVariant sharing(longText);
    EXPECT_EQ(sharing.GetTextValue().GetRefCount(), 2);
}

// Buffer records go back to the pool: the last one released is the next one taken.
TEST(YVariant, BufferRecordsReturnToThePool)
{
    YVariant v;
    v.SetBinary("x", 1, false);
    const YBuffer* record = v.GetBinary();
    v.SetInt(1);
    YVariant w;
    w.SetBinary("yy", 2, true);
    EXPECT_EQ(w.GetBinary(), record);
    {
        YVariant scoped(w);
        record = scoped.GetBinary();
    }
    YVariant x;
    x.SetBinary("zzz", 3, false);
    EXPECT_EQ(x.GetBinary(), record);
    x.Clear();
    w = v;
    EXPECT_EQ(w.GetBinary(), nullptr);
}

TEST(YVariant, AppendText)
{
    YVariant v = Int32(12);
    v.AppendText(YString("ab"));
    EXPECT_EQ(v.GetType(), YVariant::kText);
    EXPECT_EQ(ToText(v), "ab");
    v.AppendText(Text("\xc3\xa9"));
    EXPECT_EQ(ToText(v), "ab\xc3\xa9");

    YVariant bytes = Binary("abc", false);
    bytes.AppendText(YString("x"));
    EXPECT_EQ(bytes.GetBinary(), nullptr);
    EXPECT_EQ(ToText(bytes), "x");
}

TEST(YVariant, StringsTakeTheValueAsText)
{
    YString s = YString::FromCString("previous");
    s.AssignFromValue(Double(0.25));
    EXPECT_EQ(Utf8(s), "0.25");
    YString4 small = YString4::FromCString("old");
    small.AssignNodeText(Int64(-1234567));
    EXPECT_EQ(Utf8(small), "-1234567");
    small.AssignNodeText(YVariant());
    EXPECT_TRUE(small.IsEmpty());
}
}  // namespace variant_test
