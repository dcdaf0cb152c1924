#include "core/YString.h"

#include "core/YException.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

const char g_YEmptyText[1] = {0};

namespace YStringBlock
{
namespace
{
struct Header
{
    int32_t capacity;
    std::atomic<int32_t> refs;
};
static_assert(sizeof(Header) == 8, "the block header is two 32-bit fields");

Header* HeaderOf(const char16_t* text)
{
    return reinterpret_cast<Header*>(const_cast<char*>(reinterpret_cast<const char*>(text)) - sizeof(Header));
}
char16_t* TextOf(Header* h) { return reinterpret_cast<char16_t*>(reinterpret_cast<char*>(h) + sizeof(Header)); }
}  // namespace

int32_t CheckLength(int64_t chars)
{
    if (chars < 0 || chars > kMaxChars) throw YException(YString("The text is too long for a string."));
    return int32_t(chars);
}

int32_t SizeFor(int32_t chars)
{
    // Past kMaxChars the doubling below would pass 2^31: the size would turn negative (a block
    // that never grows) or wrap to 0 (a loop without end).
    const uint32_t need = uint32_t(CheckLength(chars)) * 2u + 10u;
    uint32_t size = 1;
    while (size < need) size <<= 1;
    return int32_t(size);
}

char16_t* Allocate(int32_t chars)
{
    const int32_t size = SizeFor(chars);
    void* mem = std::malloc(size_t(size));
    if (!mem) throw std::bad_alloc();
    Header* h = static_cast<Header*>(mem);
    h->capacity = size;
    new (&h->refs) std::atomic<int32_t>(1);
    return TextOf(h);
}

char16_t* Grow(char16_t* text, int32_t chars)
{
    Header* h = HeaderOf(text);
    const int32_t size = SizeFor(chars);
    if (h->capacity >= size) return text;
    void* mem = std::realloc(h, size_t(size));
    if (!mem) throw std::bad_alloc();
    h = static_cast<Header*>(mem);
    h->capacity = size;
    return TextOf(h);
}

void AddRef(char16_t* text) { HeaderOf(text)->refs.fetch_add(1, std::memory_order_relaxed); }

void Release(char16_t* text)
{
    Header* h = HeaderOf(text);
    if (h->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        h->refs.~atomic();
        std::free(h);
    }
}

int32_t RefCount(const char16_t* text) { return HeaderOf(text)->refs.load(std::memory_order_acquire); }
int32_t Capacity(const char16_t* text) { return HeaderOf(text)->capacity; }
}  // namespace YStringBlock

template <int N>
YStringT<N>::YStringT(YStringT&& other) noexcept : m_Length(other.m_Length), m_Kind(other.m_Kind)
{
    if (m_Kind == kInline)
        std::memcpy(m_Inline, other.m_Inline, sizeof(char16_t) * size_t(m_Length + 1));
    else
        m_Bytes = other.m_Bytes, m_Chars = other.m_Chars;
    other.SetEmpty();
}

template <int N>
YStringT<N>& YStringT<N>::operator=(YStringT&& other) noexcept
{
    if (&other == this) return *this;
    ReleaseText();
    m_Length = other.m_Length;
    m_Kind = other.m_Kind;
    if (m_Kind == kInline)
        std::memcpy(m_Inline, other.m_Inline, sizeof(char16_t) * size_t(m_Length + 1));
    else
        m_Bytes = other.m_Bytes, m_Chars = other.m_Chars;
    other.SetEmpty();
    return *this;
}

template <int N>
YStringT<N> YStringT<N>::FromCString(const char* text)
{
    return FromCString(text, text ? int32_t(std::strlen(text)) : 0);
}

template <int N>
YStringT<N> YStringT<N>::FromCString(const char* text, int32_t length)
{
    YStringT s;
    if (length > 0) s.AppendBytes(text, length);
    return s;
}

template <int N>
YStringT<N> YStringT<N>::FromUTF16(const char16_t* text)
{
    int32_t n = 0;
    if (text)
        while (text[n]) ++n;
    return FromUTF16(text, n);
}

template <int N>
YStringT<N> YStringT<N>::FromUTF16(const char16_t* text, int32_t length)
{
    YStringT s;
    if (length > 0) s.AppendUTF16(text, length);
    return s;
}

template <int N>
void YStringT<N>::SetLiteral(const char* text)
{
    ReleaseText();
    m_Kind = kLiteral;
    m_Bytes = text ? text : g_YEmptyText;
    m_Length = int32_t(std::strlen(m_Bytes));
}

template <int N>
void YStringT<N>::AssignCString(const char* text)
{
    YStringT s = FromCString(text);
    *this = static_cast<YStringT&&>(s);
}

template <int N>
void YStringT<N>::CopyChars(char16_t* out, int32_t start, int32_t count) const
{
    if (count <= 0) return;
    if (m_Kind == kLiteral)
    {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(m_Bytes) + start;
        for (int32_t i = 0; i < count; ++i) out[i] = b[i];
    }
    else
        std::memmove(out, WideData() + start, sizeof(char16_t) * size_t(count));
}

// Replaces the storage by a private copy of `count` characters of src from `start`: inline when
// they fit in `room`'s inline rule, else in a new block sized for `room` characters.
template <int N>
void YStringT<N>::TakeChars(const YStringT& src, int32_t start, int32_t count, int32_t room)
{
    if (room < count) room = count;
    if (room <= N - 1)
    {
        char16_t tmp[N];
        src.CopyChars(tmp, start, count);
        ReleaseText();
        std::memcpy(m_Inline, tmp, sizeof(char16_t) * size_t(count));
        m_Inline[count] = 0;
        m_Kind = kInline;
    }
    else
    {
        char16_t* block = YStringBlock::Allocate(room);
        src.CopyChars(block, start, count);
        block[count] = 0;
        ReleaseText();
        m_Chars = block;
        m_Kind = kHeap;
    }
    m_Length = count;
}

template <int N>
void YStringT<N>::MakeWritable()
{
    if (m_Kind == kLiteral || (m_Kind == kHeap && YStringBlock::RefCount(m_Chars) >= 2))
    {
        YStringT keep(*this);  // keeps a shared block alive while we copy out of it
        TakeChars(keep, 0, m_Length, m_Length);
    }
}

template <int N>
void YStringT<N>::Reserve(int32_t n)
{
    if (n < m_Length) n = m_Length;
    if (m_Kind == kInline)
    {
        if (n <= N - 1) return;
        char16_t* block = YStringBlock::Allocate(n);
        std::memcpy(block, m_Inline, sizeof(char16_t) * size_t(m_Length + 1));
        m_Chars = block;
        m_Kind = kHeap;
    }
    else if (m_Kind == kHeap && YStringBlock::RefCount(m_Chars) == 1)
    {
        m_Chars = YStringBlock::Grow(m_Chars, n);
    }
    else
    {
        YStringT keep(*this);
        TakeChars(keep, 0, m_Length, n);
    }
}

template <int N>
void YStringT<N>::SetLength(int32_t length)
{
    MakeWritable();
    m_Length = length < 0 ? 0 : length;
    WideData()[m_Length] = 0;
}

template <int N>
void YStringT<N>::Append(char16_t ch)
{
    Reserve(m_Length + 1);
    char16_t* d = WideData();
    d[m_Length++] = ch;
    d[m_Length] = 0;
}

template <int N>
void YStringT<N>::AppendUTF16(const char16_t* text, int32_t length)
{
    if (length <= 0) return;
    Reserve(YStringBlock::CheckLength(int64_t(m_Length) + length));
    char16_t* d = WideData();
    std::memmove(d + m_Length, text, sizeof(char16_t) * size_t(length));
    m_Length += length;
    d[m_Length] = 0;
}

template <int N>
void YStringT<N>::AppendBytes(const char* text, int32_t length)
{
    if (length <= 0) return;
    Reserve(YStringBlock::CheckLength(int64_t(m_Length) + length));
    char16_t* d = WideData() + m_Length;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text);
    for (int32_t i = 0; i < length; ++i) d[i] = b[i];
    m_Length += length;
    d[length] = 0;
}

template <int N>
void YStringT<N>::Delete(int32_t position, int32_t count)
{
    if (position < 0) return;
    if (count > m_Length - position) count = m_Length - position;
    if (count < 1) return;
    MakeWritable();
    char16_t* d = WideData();
    std::memmove(d + position, d + position + count, sizeof(char16_t) * size_t(m_Length - position - count + 1));
    m_Length -= count;
}

template <int N>
YStringT<N> YStringT<N>::Mid(int32_t start, int32_t count) const
{
    const bool fromStart = start <= 0;
    if (start < 0) start = 0;
    int32_t n = m_Length - start;
    if (count < n) n = count;
    if (n < 1) return YStringT();
    if (fromStart && n == m_Length) return *this;
    YStringT r;
    r.TakeChars(*this, start, n, n);
    return r;
}

template <int N>
int32_t YStringT<N>::ReplaceChar(char16_t from, char16_t to)
{
    if (m_Length == 0) return 0;
    MakeWritable();
    int32_t replaced = 0;
    char16_t* d = WideData();
    for (int32_t i = 0; i < m_Length; ++i)
        if (d[i] == from) d[i] = to, ++replaced;
    return replaced;
}

template <int N>
void YStringT<N>::ToLower()
{
    if (m_Length == 0) return;
    MakeWritable();
    char16_t* d = WideData();
    for (int32_t i = 0; i < m_Length; ++i)
        if (d[i] >= 65 && d[i] <= 90) d[i] += 32;
}

template <int N>
int32_t YStringT<N>::FindChar(char16_t ch, int32_t start) const
{
    for (int32_t i = start < 0 ? 0 : start; i < m_Length; ++i)
        if ((*this)[i] == ch) return i;
    return -1;
}

template class YStringT<60>;
template class YStringT<24>;
template class YStringT<4>;

YString JoinWithDash(const YString& first, const YString& second)
{
    if (first.IsEmpty()) return second;
    YString r(first);
    if (!second.IsEmpty())
    {
        const int32_t n = first.GetLength();
        if (!(n >= 2 && first[n - 2] == u'-' && first[n - 1] == u' ')) r.Append(YString(" - "));
        r.Append(second);
    }
    return r;
}
