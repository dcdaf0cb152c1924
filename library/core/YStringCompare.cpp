#include "core/YStringCompare.h"

#include "core/YBaseLetterTable.h"
#include "core/YString.h"

namespace
{
// One code unit of either text kind, bytes taken as 0..255.
inline char16_t Unit(const char* p) { return static_cast<unsigned char>(*p); }
inline char16_t Unit(const char16_t* p) { return *p; }

inline char16_t FoldNoCase(char16_t c) { return FoldCase(FoldDiacritic(c)); }

template <bool Case, class A, class B>
int32_t CompareFoldedT(const A* a, const B* b, int32_t count)
{
    for (; count > 0; --count, ++a, ++b)
    {
        const char16_t ca = Unit(a);
        const char16_t fa = Case ? FoldNoCase(ca) : FoldDiacritic(ca);
        const char16_t fb = Case ? FoldNoCase(Unit(b)) : FoldDiacritic(Unit(b));
        if (fa != fb) return int32_t(fa) - int32_t(fb);
        if (ca == 0) return 0;
    }
    return 0;
}

inline bool IsNumberSortChar(char16_t c) { return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-'; }

// Reads a run of number characters, at most `limit` of them. The value is built from c - '0'
// for every character of the run, signs included, in wrapping 64-bit arithmetic.
template <class T>
int32_t ReadNumber(const T* p, int32_t limit, int64_t& value)
{
    uint64_t v = 0;
    int32_t n = 0;
    while (n < limit && IsNumberSortChar(Unit(p + n)))
    {
        v = v * 10u + uint64_t(int64_t(Unit(p + n)) - int64_t(u'0'));
        ++n;
    }
    value = int64_t(v);
    return n;
}

template <class A, class B>
int32_t CompareNaturalT(const A* a, const B* b, int32_t count)
{
    while (count > 0)
    {
        if (IsNumberSortChar(Unit(a)) && IsNumberSortChar(Unit(b)))
        {
            int64_t va = 0, vb = 0;
            int32_t ra = ReadNumber(a, count, va);
            int32_t rb = ReadNumber(b, count, vb);
            if (va != vb) return va > vb ? 1 : -1;
            const char16_t afterA = Unit(a + ra);
            const char16_t afterB = Unit(b + rb);
            if (afterA == 0) return -int32_t(afterB);
            if (afterB == 0) return 1;
            if (afterA <= 32) ++ra;
            if (afterB <= 32) ++rb;
            a += ra;
            b += rb;
            count -= ra < rb ? ra : rb;
            continue;
        }
        while (count > 0)
        {
            const char16_t ca = Unit(a);
            const char16_t fa = FoldNoCase(ca);
            const char16_t fb = FoldNoCase(Unit(b));
            if (fa != fb) return int32_t(fa) - int32_t(fb);
            if (ca == 0) return 0;
            ++a;
            ++b;
            --count;
            if (ca <= 32) break;  // a number may start after a blank or control character
        }
    }
    return 0;
}

template <class T>
uint32_t HashNameT(const T* text, int32_t length)
{
    uint32_t h = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        h += FoldCase(Unit(text + i));
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    return h;
}

const void* Chars(const YString& s)
{
    return s.IsNarrow() ? static_cast<const void*>(s.NarrowData()) : static_cast<const void*>(s.WideData());
}
int32_t CompareWholeNoCase(const YString& a, const YString& b)
{
    return CompareFolded(Chars(a), a.IsNarrow(), Chars(b), b.IsNarrow(), INT32_MAX, true);
}
bool EqualNoAccent(const YString& a, const YString& b)
{
    return CompareFolded(Chars(a), a.IsNarrow(), Chars(b), b.IsNarrow(), INT32_MAX, false) == 0;
}
}  // namespace

char16_t FoldDiacritic(char16_t c)
{
    if (c < 0xC0) return c;
    int32_t lo = 0, hi = kYBaseLetterRowCount - 1;
    while (lo <= hi)
    {
        const int32_t mid = lo + (hi - lo) / 2;
        const uint16_t key = g_YBaseLetterTable[mid].character;
        if (key == c) return g_YBaseLetterTable[mid].base;
        if (key < c)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return c;
}

int32_t CompareNoCaseNarrow(const char* a, const char* b, int32_t count) { return CompareFoldedT<true>(a, b, count); }
int32_t CompareNoCaseNarrowWide(const char* a, const char16_t* b, int32_t count)
{
    return CompareFoldedT<true>(a, b, count);
}
int32_t CompareNoCaseWideNarrow(const char16_t* a, const char* b, int32_t count)
{
    return CompareFoldedT<true>(a, b, count);
}
int32_t CompareNoCaseWide(const char16_t* a, const char16_t* b, int32_t count)
{
    return CompareFoldedT<true>(a, b, count);
}

int32_t CompareNaturalNarrow(const char* a, const char* b, int32_t count) { return CompareNaturalT(a, b, count); }
int32_t CompareNaturalNarrowWide(const char* a, const char16_t* b, int32_t count)
{
    return CompareNaturalT(a, b, count);
}
int32_t CompareNaturalWideNarrow(const char16_t* a, const char* b, int32_t count)
{
    return CompareNaturalT(a, b, count);
}
int32_t CompareNaturalWide(const char16_t* a, const char16_t* b, int32_t count) { return CompareNaturalT(a, b, count); }

int32_t CompareNatural(const YString& a, const YString& b)
{
    if (a.IsNarrow())
        return b.IsNarrow() ? CompareNaturalNarrow(a.NarrowData(), b.NarrowData(), INT32_MAX)
                            : CompareNaturalNarrowWide(a.NarrowData(), b.WideData(), INT32_MAX);
    return b.IsNarrow() ? CompareNaturalWideNarrow(a.WideData(), b.NarrowData(), INT32_MAX)
                        : CompareNaturalWide(a.WideData(), b.WideData(), INT32_MAX);
}

int32_t CompareFolded(const void* a, bool aNarrow, const void* b, bool bNarrow, int32_t count, bool foldCase)
{
    const char* na = static_cast<const char*>(a);
    const char* nb = static_cast<const char*>(b);
    const char16_t* wa = static_cast<const char16_t*>(a);
    const char16_t* wb = static_cast<const char16_t*>(b);
    if (foldCase)
    {
        if (aNarrow) return bNarrow ? CompareFoldedT<true>(na, nb, count) : CompareFoldedT<true>(na, wb, count);
        return bNarrow ? CompareFoldedT<true>(wa, nb, count) : CompareFoldedT<true>(wa, wb, count);
    }
    if (aNarrow) return bNarrow ? CompareFoldedT<false>(na, nb, count) : CompareFoldedT<false>(na, wb, count);
    return bNarrow ? CompareFoldedT<false>(wa, nb, count) : CompareFoldedT<false>(wa, wb, count);
}

uint32_t HashName(const char* text, int32_t length) { return HashNameT(text, length); }
uint32_t HashName(const char16_t* text, int32_t length) { return HashNameT(text, length); }

int32_t WordListSimilarity(const YString* a, int32_t countA, const YString* b, int32_t countB)
{
    // Words of A that B holds too, accents folded but case kept.
    int32_t matched = 0;
    for (int32_t i = 0; i < countA; ++i)
        for (int32_t j = 0; j < countB; ++j)
            if (EqualNoAccent(a[i], b[j]))
            {
                ++matched;
                break;
            }
    if (matched >= countA || matched >= countB)
    {
        const int32_t missB = countB > matched ? countB - matched : matched - countB;
        const int32_t missA = countA > matched ? countA - matched : matched - countA;
        return INT32_MAX - (missB > missA ? missB : missA);
    }

    // Runs of equal words weigh (128 * run length) squared; other pairs their shared prefix.
    uint32_t sum = 0;
    for (int32_t h = 0; h < countA; ++h)
    {
        int32_t p = 0;
        while (p < countB)
        {
            if (CompareWholeNoCase(a[h], b[p]) == 0)
            {
                int32_t run = 1;
                while (h + run < countA && p + run < countB && CompareWholeNoCase(a[h + run], b[p + run]) == 0) ++run;
                const uint32_t weight = 128u * uint32_t(run);
                sum += weight * weight;
                p += run;
            }
            else
            {
                const int32_t la = a[h].GetLength(), lb = b[p].GetLength();
                const int32_t shorter = la < lb ? la : lb;
                int32_t prefix = 0;
                while (prefix < shorter && a[h][prefix] == b[p][prefix]) ++prefix;
                sum += uint32_t(prefix);
                p += 1;
            }
        }
    }
    return int32_t(sum);
}
