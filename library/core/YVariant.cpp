#include "core/YVariant.h"

#include "core/YAccentFolding.h"
#include "core/YBuffer.h"
#include "core/YException.h"
#include "core/YRecordPool.h"
#include "core/YRounding.h"
#include "core/YMemoryStream.h"
#include "core/YStream.h"
#include "core/YZLibStream.h"

#include <cmath>
#include <cstring>
#include <new>
#include <utility>

// Attribute entries of the data tree are {previous, next, key, variant} records of the node pool.
static_assert(sizeof(YVariant) == 80, "a variant is {type, value, YString24, buffer pointer}");

namespace
{
constexpr double kTolerance = 1e-10;

// The leading integer of a text: an optional '-' and the decimal digits that follow, accumulated
// in the unsigned type U with wrap-around. No blanks and no '+' are taken; no digits give 0.
template <class U>
U LeadingInteger(const YString24& text)
{
    const int32_t length = text.GetLength();
    int32_t i = 0;
    const bool negative = length > 0 && text[0] == u'-';
    if (negative) i = 1;
    U value = 0;
    for (; i < length; ++i)
    {
        const char16_t c = text[i];
        if (c < u'0' || c > u'9') break;
        value = U(value * 10u + U(c - u'0'));
    }
    return negative ? U(0u - value) : value;
}

// The nearest 64-bit integer, ties to even; NaN and values outside the range give INT64_MIN, as
// the processor's own conversion does.
int64_t RoundToInt64(double x)
{
    const double r = YRoundHalfEven(x);
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return INT64_MIN;
    return int64_t(r);
}

int32_t CompareDoubles(double a, double b)
{
    const double d = a - b;
    if (d < -kTolerance) return -1;
    if (d > kTolerance) return 1;
    return 0;
}

// Accent-blind comparison of whole texts, case kept.
template <int N, int M>
int32_t CompareTexts(const YStringT<N>& a, const YStringT<M>& b)
{
    if (a.IsNarrow())
        return b.IsNarrow() ? CompareNoAccentNarrow(a.NarrowData(), b.NarrowData(), INT32_MAX)
                            : CompareNoAccentNarrowWide(a.NarrowData(), b.WideData(), INT32_MAX);
    return b.IsNarrow() ? CompareNoAccentWideNarrow(a.WideData(), b.NarrowData(), INT32_MAX)
                        : CompareNoAccentWide(a.WideData(), b.WideData(), INT32_MAX);
}

// Puts an owned or borrowed byte block into a record of the buffer pool.
YBuffer* PoolBuffer(YBuffer&& bytes)
{
    void* record = YBufferPool::Global().Allocate();
    return new (record) YBuffer(std::move(bytes));
}
}  // namespace

YBuffer* YVariant::NewBuffer(const void* data, int64_t n)
{
    YBuffer bytes;
    if (n > 0)
    {
        bytes.Resize(n);
        std::memcpy(bytes.m_Data, data, size_t(n));
    }
    return PoolBuffer(std::move(bytes));
}

void YVariant::ReleaseBuffer()
{
    if (m_Buffer == nullptr) return;
    m_Buffer->~YBuffer();
    YBufferPool::Global().Release(m_Buffer);
    m_Buffer = nullptr;
}

YVariant::YVariant(const YVariant& other) : m_Type(other.m_Type), m_Int64(other.m_Int64), m_Text(other.m_Text)
{
    if (other.m_Type == kBinary) m_Buffer = NewBuffer(other.m_Buffer->m_Data, other.m_Buffer->m_Size);
}

YVariant& YVariant::Assign(const YVariant& other)
{
    if (&other == this) return *this;
    // The copy of the bytes is made first, so that a failing allocation leaves this value as it was.
    YBuffer* bytes = other.m_Type == kBinary ? NewBuffer(other.m_Buffer->m_Data, other.m_Buffer->m_Size) : nullptr;
    Clear();
    m_Type = other.m_Type;
    m_Int64 = other.m_Int64;
    if (m_Type == kText) m_Text.Assign(other.m_Text);
    m_Buffer = bytes;
    return *this;
}

void YVariant::Clear()
{
    ReleaseBuffer();
    m_Text.Clear();
    m_Type = kText;
    m_Int64 = 0;
}

void YVariant::SetInt64(int64_t value)
{
    Clear();
    m_Type = kInt64;
    m_Int64 = value;
}

void YVariant::SetInt(int32_t value)
{
    Clear();
    m_Type = kInt32;
    m_Int32 = value;
}

void YVariant::SetInt16(int16_t value)
{
    Clear();
    m_Type = kInt16;
    m_Int16 = value;
}

void YVariant::SetInt8(int8_t value)
{
    Clear();
    m_Type = kInt8;
    m_Int8 = value;
}

void YVariant::SetFloat(float value)
{
    Clear();
    m_Type = kFloat;
    m_Float = value;
}

void YVariant::SetDouble(double value)
{
    Clear();
    m_Type = kDouble;
    m_Double = value;
}

void YVariant::SetText(const YString& text)
{
    YString24 copy(text);
    Clear();
    m_Text = std::move(copy);
}

void YVariant::SetBinary(const void* data, int64_t n, bool compress)
{
    Clear();
    if (n < 1) return;
    YBuffer bytes;
    if (compress)
    {
        // zlib format at level 9, deflated without flushing and finished in 4096-byte steps.
        YMemoryStream packed;
        YZLibStream deflater;
        deflater.Attach(&packed, true, 100);
        deflater.Write(data, n);
        deflater.Finish();
        deflater.Close();
        bytes = packed.Detach();
    }
    else
    {
        bytes.Resize(n);
        std::memcpy(bytes.m_Data, data, size_t(n));
    }
    m_Buffer = PoolBuffer(std::move(bytes));
    m_Type = kBinary;
    m_Compressed = compress ? 1 : 0;
}

bool YVariant::IsEmpty() const
{
    if (m_Type == kText) return m_Text.IsEmpty();
    if (m_Type == kBinary) return m_Buffer->m_Size == 0;
    return false;
}

bool YVariant::AsBool() const
{
    switch (m_Type)
    {
    case kInt64: return m_Int64 != 0;
    case kInt32: return m_Int32 != 0;
    case kInt16: return m_Int16 != 0;
    case kInt8: return m_Int8 != 0;
    case kFloat: return std::fabs(double(m_Float)) >= kTolerance;
    case kDouble: return std::fabs(m_Double) >= kTolerance;
    // Only the low 8 bits of the number count: "256" is false, as the value has always read.
    case kText: return LeadingInteger<uint8_t>(m_Text) != 0;
    default: return false;
    }
}

int16_t YVariant::AsInt16() const
{
    switch (m_Type)
    {
    case kInt64: return int16_t(uint16_t(uint64_t(m_Int64)));
    case kInt32: return int16_t(uint16_t(uint32_t(m_Int32)));
    case kInt16: return m_Int16;
    case kInt8: return m_Int8;
    case kFloat: return int16_t(uint16_t(uint32_t(YRoundToInt32(double(m_Float)))));
    case kDouble: return int16_t(uint16_t(uint32_t(YRoundToInt32(m_Double))));
    case kText: return int16_t(uint16_t(LeadingInteger<uint32_t>(m_Text)));
    default: return 0;
    }
}

int32_t YVariant::AsInt() const
{
    switch (m_Type)
    {
    case kInt64: return int32_t(uint32_t(uint64_t(m_Int64)));
    case kInt32: return m_Int32;
    case kInt16: return m_Int16;
    case kInt8: return m_Int8;
    case kFloat: return YRoundToInt32(double(m_Float));
    case kDouble: return YRoundToInt32(m_Double);
    case kText: return int32_t(LeadingInteger<uint32_t>(m_Text));
    default: return 0;
    }
}

int64_t YVariant::AsInt64() const
{
    switch (m_Type)
    {
    case kInt64: return m_Int64;
    case kInt32: return m_Int32;
    case kInt16: return m_Int16;
    case kInt8: return m_Int8;
    case kFloat: return RoundToInt64(double(m_Float));
    case kDouble: return RoundToInt64(m_Double);
    case kText: return int64_t(LeadingInteger<uint64_t>(m_Text));
    default: return 0;
    }
}

double YVariant::AsDouble() const
{
    switch (m_Type)
    {
    case kInt64: return double(m_Int64);
    case kInt32: return m_Int32;
    case kInt16: return m_Int16;
    case kInt8: return m_Int8;
    case kFloat: return m_Float;
    case kDouble: return m_Double;
    case kText: return m_Text.ToDouble();
    default: return 0.0;
    }
}

float YVariant::AsFloat() const
{
    if (m_Type == kFloat) return m_Float;
    return float(AsDouble());
}

void YVariant::ToString(YString& out) const
{
    switch (m_Type)
    {
    case kInt64: out = YString::FromInteger(m_Int64); return;
    case kInt32: out = YString::FromInteger(m_Int32); return;
    case kInt16: out = YString::FromInteger(m_Int16); return;
    case kInt8: out = YString::FromInteger(m_Int8); return;
    case kFloat: out.Assign(YString24::FromDouble(double(m_Float), 6)); return;
    case kDouble: out.Assign(YString24::FromDouble(m_Double, 12)); return;
    case kText: out.Assign(m_Text); return;
    case kBinary: break;
    default: out.Clear(); return;
    }
    // "$" and the Base64 of the stored bytes, encoded in pieces of 192 bytes (a multiple of three,
    // so the pieces join into the Base64 of the whole).
    const uint8_t* bytes = m_Buffer->m_Data;
    const int64_t n = m_Buffer->m_Size;
    YString text;
    text.Reserve(int32_t(1 + (n + 2) / 3 * 4));
    text.Append(u'$');
    char chars[256];
    for (int64_t at = 0; at < n; at += 192)
    {
        const int64_t piece = n - at < 192 ? n - at : 192;
        text.AppendBytes(chars, int32_t(EncodeBase64(bytes + at, piece, chars)));
    }
    out = std::move(text);
}

void YVariant::AppendText(const YString& text)
{
    if (m_Type != kText)
        SetText(text);
    else
        m_Text.Append(text);
}

int64_t YVariant::WriteBinaryTo(YStream& target, bool decompressText, bool base64Allowed, int64_t maxBytes) const
{
    if (m_Type == kBinary)
    {
        if (m_Compressed == 0)
        {
            const int64_t n = m_Buffer->m_Size < maxBytes ? m_Buffer->m_Size : maxBytes;
            if (n <= 0) return 0;
            target.Write(m_Buffer->m_Data, n);
            return n;
        }
        YMemoryStream packed;
        packed.AttachBuffer(*m_Buffer);
        YZLibStream inflater;
        inflater.Attach(&packed, false, 0);
        return YStream::CopyTo(inflater, target, maxBytes);
    }
    if (m_Type != kText) throw YException(YString("Not a buffer variant."), YException::kGeneral);

    YMemoryStream decoded;
    YStream::WriteFromText(decoded, YString(m_Text), base64Allowed);
    decoded.Seek(0, YStream::kFromStart);
    if (!decompressText) return YStream::CopyTo(decoded, target, maxBytes);

    // The decoded bytes may or may not be zlib data: when they do not inflate they are taken as
    // they are.
    YMemoryStream inflated;
    try
    {
        YZLibStream inflater;
        inflater.Attach(&decoded, false, 0);
        YStream::CopyTo(inflater, inflated, maxBytes);
    }
    catch (const YException&)
    {
        decoded.Seek(0, YStream::kFromStart);
        return YStream::CopyTo(decoded, target, maxBytes);
    }
    inflated.Seek(0, YStream::kFromStart);
    return YStream::CopyTo(inflated, target, INT64_MAX);
}

int32_t YVariant::Compare(const YVariant& other) const
{
    if (m_Type == other.m_Type)
    {
        switch (m_Type)
        {
        case kInt64: return m_Int64 < other.m_Int64 ? -1 : m_Int64 > other.m_Int64 ? 1 : 0;
        case kInt32:
        {
            // The difference, held to the 32-bit range so that its sign is always right.
            const int64_t d = int64_t(m_Int32) - int64_t(other.m_Int32);
            return d > INT32_MAX ? INT32_MAX : d < INT32_MIN ? INT32_MIN : int32_t(d);
        }
        case kInt16: return int32_t(m_Int16) - int32_t(other.m_Int16);
        case kInt8: return int32_t(m_Int8) - int32_t(other.m_Int8);
        case kFloat: return CompareDoubles(m_Float, other.m_Float);
        case kDouble: return CompareDoubles(m_Double, other.m_Double);
        case kText: return CompareTexts(m_Text, other.m_Text);
        case kBinary:
        {
            const int64_t n = m_Buffer->m_Size;
            if (n != other.m_Buffer->m_Size) return n < other.m_Buffer->m_Size ? -1 : 1;
            if (n == 0) return 0;
            const int order = std::memcmp(m_Buffer->m_Data, other.m_Buffer->m_Data, size_t(n));
            return order < 0 ? -1 : order > 0 ? 1 : 0;
        }
        default: return 0;
        }
    }
    if (m_Type == kText || m_Type == kBinary || other.m_Type == kText || other.m_Type == kBinary)
    {
        YString a, b;
        ToString(a);
        other.ToString(b);
        return CompareTexts(a, b);
    }
    return CompareDoubles(AsDouble(), other.AsDouble());
}

template <int N>
void YStringT<N>::AssignFromValue(const YVariant& value)
{
    YString text;
    value.ToString(text);
    Assign(text);
}

template void YStringT<60>::AssignFromValue(const YVariant&);
template void YStringT<24>::AssignFromValue(const YVariant&);
template void YStringT<4>::AssignFromValue(const YVariant&);
