// The framework's text type.
//
// A string has value semantics and one of three storage kinds:
//   0  a borrowed view of a zero-terminated 8-bit literal (bytes are the characters 0..255);
//   1  UTF-16 text held inline in the object (at most N - 1 characters plus the terminator);
//   2  UTF-16 text in a heap block shared between copies through an atomic reference count.
// Editing operations first make the text the string's own (copy on write).
//
// A string holds no pointer into itself, so arrays may move it as raw bytes.
#pragma once

#include "core/YStringCompare.h"

#include <cstddef>
#include <cstdint>

class YBuffer;

namespace YStringBlock
{
// A heap block is {int32 capacity in bytes, atomic int32 count, UTF-16 text, terminator};
// strings point at the first character.
char16_t* Allocate(int32_t chars);                     // sized for `chars`, count 1
char16_t* Grow(char16_t* text, int32_t chars);         // private block: realloc when too small
void AddRef(char16_t* text);
void Release(char16_t* text);
int32_t RefCount(const char16_t* text);
int32_t Capacity(const char16_t* text);                // the block's size in bytes
// The largest block is the largest power of two that the 32-bit capacity holds; header and
// terminator take 10 of its bytes, so a string holds at most kMaxChars characters.
constexpr int32_t kMaxBlockBytes = int32_t(1) << 30;
constexpr int32_t kMaxChars = (kMaxBlockBytes - 10) / 2;
// 2*chars + 10 rounded up to a power of two. Needs no memory, so it answers for any count: a
// count outside 0..kMaxChars throws "The text is too long for a string." instead of giving a
// block too small for it.
int32_t SizeFor(int32_t chars);
// The count as a 32-bit length when it lies in 0..kMaxChars; else throws as SizeFor does. Text
// growth checks its new length here before any sum could pass the 32-bit range.
int32_t CheckLength(int64_t chars);
}

extern const char g_YEmptyText[1];

class YStringArray;
class YVariant;
template <class T, int R, bool Aligned>
class YArrayT;
// An integer list with room for 32 inside, 32-byte-aligned on the heap above that.
using YInlineIntArray32 = YArrayT<int32_t, 32, true>;

// The test that YString::KeepIf asks of every character: true keeps it.
class YCharPredicate
{
public:
    virtual bool Keep(const char16_t& character) = 0;

protected:
    ~YCharPredicate() = default;
};

template <int N>
class YStringT
{
public:
    static_assert(N >= 2, "a string needs room for a character and its terminator");
    enum Kind : int32_t { kLiteral = 0, kInline = 1, kHeap = 2 };
    static constexpr int32_t kInlineRoom = N;

    YStringT() : m_Length(0), m_Kind(kLiteral), m_Bytes(g_YEmptyText) {}

    // A view of a string literal: no allocation, no copy. Only compile-time literals bind here;
    // 8-bit text that does not live as long as the program goes through FromCString.
    template <size_t M>
    consteval YStringT(const char (&literal)[M]) : m_Length(0), m_Kind(kLiteral), m_Bytes(literal)
    {
        while (m_Length < int32_t(M) && literal[m_Length] != 0) ++m_Length;
    }

    YStringT(const YStringT& other) { CopyFrom(other); }
    template <int M>
    explicit YStringT(const YStringT<M>& other) { CopyFrom(other); }
    YStringT(YStringT&& other) noexcept;
    ~YStringT() { ReleaseText(); }

    YStringT& operator=(const YStringT& other) { Assign(other); return *this; }
    YStringT& operator=(YStringT&& other) noexcept;

    // Construction from outside text.
    static YStringT FromCString(const char* text);
    static YStringT FromCString(const char* text, int32_t length);
    static YStringT FromUTF16(const char16_t* text);
    static YStringT FromUTF16(const char16_t* text, int32_t length);
    template <int M>
    static YStringT Construct(const YStringT<M>& other) { return YStringT(other); }
    template <int M>
    static YStringT Copy(const YStringT<M>& other) { return YStringT(other); }
    template <int M>
    static YStringT CopyFromString4(const YStringT<M>& other) { return YStringT(other); }

    void SetLiteral(const char* text);
    void AssignCString(const char* text);
    template <int M>
    void Assign(const YStringT<M>& other);

    // Editing.
    void Reserve(int32_t n);
    template <int M>
    void Append(const YStringT<M>& other);
    void Append(char16_t ch);
    void AppendUTF16(const char16_t* text, int32_t length);
    void AppendBytes(const char* text, int32_t length);   // each byte is the character of its value
    void Delete(int32_t position, int32_t count);
    YStringT Mid(int32_t start, int32_t count) const;
    YStringT Left(int32_t count) const { return Mid(0, count); }
    YStringT Right(int32_t count) const { return Mid(m_Length - count, count); }
    template <int M>
    void Replace(int32_t index, int32_t count, const YStringT<M>& text);
    int32_t ReplaceChar(char16_t from, char16_t to);
    template <int M>
    int32_t ReplaceAll(char16_t character, const YStringT<M>& text);
    void ToLower();
    void Clear() { ReleaseText(); SetEmpty(); }
    // The variant's value as text (YVariant::ToString); AssignNodeText is the same for the texts
    // cached from data-tree attributes.
    void AssignFromValue(const YVariant& value);
    void AssignNodeText(const YVariant& value) { AssignFromValue(value); }

    // Direct writing: room for n characters, then the caller sets the final length.
    char16_t* GetWriteBuffer(int32_t n) { Reserve(n); return WideData(); }
    void SetLength(int32_t length);

    // Searching without regard to the case of A..Z.
    template <int M>
    int32_t FindNoCase(YStringT<M> needle, int32_t start = 0) const;
    template <int M>
    int32_t FindLastNoCase(YStringT<M> needle, int32_t start) const;
    int32_t FindChar(char16_t ch, int32_t start = 0) const;

    // Compares count characters from index with other's from otherIndex, accents folded to
    // their base letters and A..Z to a..z (CompareNoAccent: accents only). Both positions lie
    // within their texts or at their terminators; the comparison stops at a terminator.
    template <int M>
    int32_t CompareNoCase(int32_t index, const YStringT<M>& other, int32_t otherIndex, int32_t count) const
    {
        return CompareFolded(CharsAt(index), IsNarrow(), other.CharsAt(otherIndex), other.IsNarrow(), count, true);
    }
    template <int M>
    int32_t CompareNoAccent(int32_t index, const YStringT<M>& other, int32_t otherIndex, int32_t count) const
    {
        return CompareFolded(CharsAt(index), IsNarrow(), other.CharsAt(otherIndex), other.IsNarrow(), count, false);
    }
    // The same over whole texts: the order of sorted containers and map buckets.
    template <int M>
    int32_t CompareNoCase(const YStringT<M>& other) const { return CompareNoCase(0, other, 0, INT32_MAX); }

    // Trimming and character filters, in place. Each makes the text writable first, even when
    // nothing is removed. Blanks are the code units 0 to 32; digits '0'..'9'; letters ASCII only.
    void TrimLeft();
    void TrimRight();
    void RemoveBlanks();
    void RemoveControlCharacters();    // 1..8 and 11..31: tab and line feed stay
    void KeepIf(YCharPredicate& predicate);
    void KeepAlphanumeric();
    void TrimLeftBlanksAndDigits();
    void TrimRightBlanksAndDigits();

    // Splitting into a string array (YString only: the other sizes never get these members). The pieces are appended to what the array
    // holds. Split cuts at every separator and drops one trailing empty piece; empty pieces are
    // given as `empty`. SplitAtBlanks does the same with every blank (0..32) as a separator.
    void Split(char16_t separator, YStringArray& array, const YStringT& empty) const
        requires(N == 60);
    void SplitAtBlanks(YStringArray& array, const YStringT& empty) const
        requires(N == 60);
    // Appends the integers of a separated text (YString only): an empty field (a separator at
    // the start of a field) appends `empty`; a field runs to the next separator and is read as a
    // decimal integer with an optional minus sign; the separator that ends it is skipped. So
    // "1,,3" gives 1, empty, 3; ",5" gives empty, 5; "7," gives 7 and "7,," gives 7, empty.
    void SplitToIntegers(char16_t separator, YInlineIntArray32& list, int32_t empty) const
        requires(N == 60);

    // Replaces every accented character by its base letter, in place (the text becomes writable).
    void FoldDiacritics();

    // Reading.
    int32_t GetLength() const { return m_Length; }
    bool IsEmpty() const { return m_Length == 0; }
    int32_t GetKind() const { return m_Kind; }
    bool IsNarrow() const { return m_Kind == kLiteral; }
    const char* NarrowData() const { return m_Bytes; }                     // kind 0 only
    const char16_t* WideData() const { return m_Kind == kInline ? m_Inline : m_Chars; }  // kinds 1, 2
    char16_t* WideData() { return m_Kind == kInline ? m_Inline : m_Chars; }
    char16_t operator[](int32_t i) const
    {
        return m_Kind == kLiteral ? char16_t(static_cast<unsigned char>(m_Bytes[i])) : WideData()[i];
    }
    char16_t Last() const { return m_Length ? (*this)[m_Length - 1] : 0; }
    // Copies the characters (widened when 8-bit) into out, which holds at least GetLength().
    void CopyChars(char16_t* out, int32_t start, int32_t count) const;

    // Numbers. The texts never depend on the process locale: '.' is always the decimal point.
    // The value in radix 2..16 (digits "0123456789ABCDEF"), filled in front to minDigits
    // digits; a negative value gets '-' before the fill.
    static YStringT FromInteger(int64_t value, int8_t radix = 10, int8_t minDigits = 0, char16_t fill = u' ');
    // decimals 0: the nearest 32-bit integer (ties to even); 1..9: fixed notation with that many
    // decimals, magnitudes below 1e-6 written as zero; 10..99: that many significant digits.
    static YStringT FromDouble(double value, int8_t decimals);
    // The leading number of the text (a decimal comma counts as a point); no number gives 0.
    double ToDouble() const;

    // The shared block's count and byte size, 0 unless the text is in a heap block.
    int32_t GetRefCount() const { return m_Kind == kHeap ? YStringBlock::RefCount(m_Chars) : 0; }
    int32_t GetBlockCapacity() const { return m_Kind == kHeap ? YStringBlock::Capacity(m_Chars) : 0; }

    // Byte buffers of the text (YStringBytes.cpp).
    // 8-bit bytes, a zero byte after them when terminate is set. An 8-bit literal is borrowed
    // (its own zero byte included); UTF-16 text is narrowed into owned memory, a character from
    // 256 up giving the low 8 bits of its base letter (FoldDiacritic).
    YBuffer ToNarrowBuffer(bool terminate) const;
    // The same bytes, always in owned memory.
    YBuffer ToNarrowBytes(bool terminate) const;
    // UTF-16 code units (a zero unit after them when terminate is set). UTF-16 text is borrowed:
    // the buffer is valid only while this string lives unchanged. An 8-bit literal is widened
    // into owned memory.
    YBuffer ToWideBuffer(bool terminate) const;

    template <int M>
    bool operator==(const YStringT<M>& other) const;
    // The characters of an 8-bit literal (up to its terminator), each byte the character of its
    // value. "!=" and the reversed forms follow from it.
    template <size_t M>
    bool operator==(const char (&literal)[M]) const
    {
        size_t n = 0;
        while (n < M && literal[n] != 0) ++n;
        if (size_t(m_Length) != n) return false;
        for (size_t i = 0; i < n; ++i)
            if ((*this)[int32_t(i)] != char16_t(static_cast<unsigned char>(literal[i]))) return false;
        return true;
    }

    int32_t m_Length;
    int32_t m_Kind;
    union
    {
        const char* m_Bytes;   // kind 0
        char16_t* m_Chars;     // kind 2
        char16_t m_Inline[N];  // kind 1
    };

private:
    template <int M> friend class YStringT;
    template <int M>
    void CopyFrom(const YStringT<M>& other);
    // Whether the characters from `at` equal `lowered` (already lowered), folding A..Z here.
    template <int M>
    bool MatchesLoweredAt(const YStringT<M>& lowered, int32_t at) const;
    const void* CharsAt(int32_t i) const
    {
        return m_Kind == kLiteral ? static_cast<const void*>(m_Bytes + i) : static_cast<const void*>(WideData() + i);
    }
    void ReleaseText()
    {
        if (m_Kind == kHeap) YStringBlock::Release(m_Chars);
    }
    void SetEmpty()
    {
        m_Length = 0;
        m_Kind = kLiteral;
        m_Bytes = g_YEmptyText;
    }
    // Puts `length` characters, read by `read`, into fresh storage of room `room` (inline or block).
    void MakeWritable();
    void TakeChars(const YStringT& src, int32_t start, int32_t count, int32_t room);
};

using YString = YStringT<60>;
using YString24 = YStringT<24>;
using YString4 = YStringT<4>;

extern template class YStringT<60>;
extern template class YStringT<24>;
extern template class YStringT<4>;

// first + " - " + second, unless first already ends in "- " or either is empty.
YString JoinWithDash(const YString& first, const YString& second);

// 0..15 for '0'-'9', 'A'-'F', 'a'-'f'; any other character throws
// "Invalid character to be converted to a number." (code 0).
int32_t HexDigitValue(char16_t ch);

// ---- template members that take strings of another inline room ----

template <int N>
template <int M>
void YStringT<N>::CopyFrom(const YStringT<M>& other)
{
    m_Length = other.m_Length;
    if (other.m_Kind == YStringT<M>::kLiteral)
    {
        m_Kind = kLiteral;
        m_Bytes = other.m_Bytes;
    }
    else if (other.m_Length <= N - 1)
    {
        m_Kind = kInline;
        const char16_t* src = other.WideData();
        for (int32_t i = 0; i <= m_Length; ++i) m_Inline[i] = src[i];
    }
    else if (other.m_Kind == YStringT<M>::kHeap)
    {
        m_Kind = kHeap;
        m_Chars = other.m_Chars;
        YStringBlock::AddRef(m_Chars);
    }
    else
    {
        m_Kind = kHeap;
        m_Chars = YStringBlock::Allocate(m_Length);
        const char16_t* src = other.WideData();
        for (int32_t i = 0; i <= m_Length; ++i) m_Chars[i] = src[i];
    }
}

template <int N>
template <int M>
void YStringT<N>::Assign(const YStringT<M>& other)
{
    if (static_cast<const void*>(&other) == static_cast<const void*>(this)) return;
    // Copy first: the other string may share our block, which releasing would free.
    YStringT<N> copy(other);
    ReleaseText();
    m_Length = copy.m_Length;
    m_Kind = copy.m_Kind;
    if (m_Kind == kInline)
        for (int32_t i = 0; i <= m_Length; ++i) m_Inline[i] = copy.m_Inline[i];
    else
        m_Bytes = copy.m_Bytes, m_Chars = copy.m_Chars;
    copy.SetEmpty();
}

template <int N>
template <int M>
void YStringT<N>::Append(const YStringT<M>& other)
{
    if (other.m_Length == 0) return;
    if (static_cast<const void*>(&other) == static_cast<const void*>(this))
    {
        YStringT<N> copy(*this);
        Append(copy);
        return;
    }
    if (other.m_Kind == YStringT<M>::kLiteral)
        AppendBytes(other.m_Bytes, other.m_Length);
    else
        AppendUTF16(other.WideData(), other.m_Length);
}

template <int N>
template <int M>
void YStringT<N>::Replace(int32_t index, int32_t count, const YStringT<M>& text)
{
    if (static_cast<const void*>(&text) == static_cast<const void*>(this))
    {
        YStringT<N> copy(*this);
        Replace(index, count, copy);
        return;
    }
    Delete(index, count);
    if (index > m_Length) index = m_Length;
    const int32_t add = text.m_Length;
    if (add == 0) return;
    Reserve(YStringBlock::CheckLength(int64_t(m_Length) + add));
    char16_t* d = WideData();
    for (int32_t i = m_Length; i >= index; --i) d[i + add] = d[i];
    text.CopyChars(d + index, 0, add);
    m_Length += add;
}

template <int N>
template <int M>
int32_t YStringT<N>::ReplaceAll(char16_t character, const YStringT<M>& text)
{
    YStringT<N> one;
    one.Append(character);
    int32_t replaced = 0;
    int32_t at = FindNoCase(one, 0);
    while (at >= 0)
    {
        Replace(at, 1, text);
        ++replaced;
        at = FindNoCase(one, at + text.GetLength());
    }
    return replaced;
}

template <int N>
template <int M>
bool YStringT<N>::MatchesLoweredAt(const YStringT<M>& lowered, int32_t at) const
{
    const char16_t* nd = lowered.WideData();
    for (int32_t k = 0; k < lowered.m_Length; ++k)
    {
        char16_t c = (*this)[at + k];
        if (c >= 65 && c <= 90) c += 32;
        if (c != nd[k]) return false;
    }
    return true;
}

template <int N>
template <int M>
int32_t YStringT<N>::FindNoCase(YStringT<M> needle, int32_t start) const
{
    needle.ToLower();
    const int32_t n = needle.m_Length;
    if (m_Length < start || n == 0) return -1;
    if (start < 0) start = 0;
    for (int32_t i = start; i <= m_Length - n; ++i)
        if (MatchesLoweredAt(needle, i)) return i;
    return -1;
}

template <int N>
template <int M>
int32_t YStringT<N>::FindLastNoCase(YStringT<M> needle, int32_t start) const
{
    needle.ToLower();
    const int32_t n = needle.m_Length;
    if (n == 0) return -1;
    if (start > m_Length - n) start = m_Length - n;
    for (int32_t i = start; i >= 0; --i)
        if (MatchesLoweredAt(needle, i)) return i;
    return -1;
}

template <int N>
template <int M>
bool YStringT<N>::operator==(const YStringT<M>& other) const
{
    if (m_Length != other.m_Length) return false;
    for (int32_t i = 0; i < m_Length; ++i)
        if ((*this)[i] != other[i]) return false;
    return true;
}
