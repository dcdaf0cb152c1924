// The byte buffers of a text: 8-bit bytes and UTF-16 code units.
#include "core/YBuffer.h"
#include "core/YString.h"
#include "core/YStringCompare.h"

namespace
{
// A new owned block of n bytes in the buffer.
uint8_t* Allocate(YBuffer& buffer, int64_t n)
{
    buffer.Resize(n);
    return buffer.m_Data;
}

// 8-bit bytes of UTF-16 text: a unit from 256 up becomes its base letter's low 8 bits.
void NarrowUnits(const char16_t* text, int32_t length, uint8_t* out)
{
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t c = text[i];
        out[i] = uint8_t(c < 256 ? c : FoldDiacritic(c));
    }
}
}  // namespace

template <int N>
YBuffer YStringT<N>::ToNarrowBuffer(bool terminate) const
{
    if (m_Kind != kLiteral) return ToNarrowBytes(terminate);
    YBuffer out;
    // The literal lives as long as the program, its zero byte included.
    out.Attach(m_Bytes, int64_t(m_Length) + (terminate ? 1 : 0));
    return out;
}

template <int N>
YBuffer YStringT<N>::ToNarrowBytes(bool terminate) const
{
    YBuffer out;
    uint8_t* d = Allocate(out, int64_t(m_Length) + (terminate ? 1 : 0));
    if (m_Kind == kLiteral)
    {
        for (int32_t i = 0; i < m_Length; ++i) d[i] = uint8_t(m_Bytes[i]);
    }
    else
        NarrowUnits(WideData(), m_Length, d);
    if (terminate) d[m_Length] = 0;
    return out;
}

template <int N>
YBuffer YStringT<N>::ToWideBuffer(bool terminate) const
{
    YBuffer out;
    if (m_Kind != kLiteral)
    {
        // Borrows the string's own characters, terminator included: valid while the string
        // lives unchanged.
        out.Attach(WideData(), 2 * (int64_t(m_Length) + (terminate ? 1 : 0)));
        return out;
    }
    const int64_t units = int64_t(m_Length) + (terminate ? 1 : 0);
    uint8_t* d = Allocate(out, 2 * units);
    char16_t* w = reinterpret_cast<char16_t*>(d);
    CopyChars(w, 0, m_Length);
    if (terminate) w[m_Length] = 0;
    return out;
}

#define Y_STRING_BYTES(N)                                              \
    template YBuffer YStringT<N>::ToNarrowBuffer(bool) const;          \
    template YBuffer YStringT<N>::ToNarrowBytes(bool) const;           \
    template YBuffer YStringT<N>::ToWideBuffer(bool) const;
Y_STRING_BYTES(60)
Y_STRING_BYTES(24)
Y_STRING_BYTES(4)
