// Trimming and character filters of YString. Texts from users, files and hosts are cleaned with
// these before use. Every operation makes the text writable first, so a literal view becomes
// UTF-16 text and a shared block is copied even when nothing is removed.
#include "core/YString.h"

namespace
{
bool IsBlank(char16_t c) { return c <= 32; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsRemovableControl(char16_t c) { return (c >= 1 && c <= 8) || (c >= 11 && c <= 31); }
bool IsBlankOrDigit(char16_t c) { return IsBlank(c) || IsDigit(c); }

// One pass: kept characters are copied down; returns how many were kept.
template <class Keep>
int32_t Compact(char16_t* d, int32_t length, Keep&& keep)
{
    int32_t w = 0;
    for (int32_t r = 0; r < length; ++r)
        if (keep(d[r])) d[w++] = d[r];
    d[w] = 0;
    return w;
}
}  // namespace

template <int N>
void YStringT<N>::TrimLeft()
{
    MakeWritable();
    const char16_t* d = WideData();
    int32_t i = 0;
    while (i < m_Length && IsBlank(d[i])) ++i;
    Delete(0, i);
}

template <int N>
void YStringT<N>::TrimRight()
{
    MakeWritable();
    const char16_t* d = WideData();
    int32_t i = m_Length;
    while (i > 0 && IsBlank(d[i - 1])) --i;
    Delete(i, m_Length - i);
}

template <int N>
void YStringT<N>::TrimLeftBlanksAndDigits()
{
    MakeWritable();
    const char16_t* d = WideData();
    int32_t i = 0;
    while (i < m_Length && IsBlankOrDigit(d[i])) ++i;
    Delete(0, i);
}

template <int N>
void YStringT<N>::TrimRightBlanksAndDigits()
{
    MakeWritable();
    const char16_t* d = WideData();
    int32_t i = m_Length;
    while (i > 0 && IsBlankOrDigit(d[i - 1])) --i;
    Delete(i, m_Length - i);
}

template <int N>
void YStringT<N>::RemoveBlanks()
{
    MakeWritable();
    m_Length = Compact(WideData(), m_Length, [](char16_t c) { return !IsBlank(c); });
}

template <int N>
void YStringT<N>::RemoveControlCharacters()
{
    MakeWritable();
    m_Length = Compact(WideData(), m_Length, [](char16_t c) { return !IsRemovableControl(c); });
}

template <int N>
void YStringT<N>::KeepAlphanumeric()
{
    MakeWritable();
    m_Length = Compact(WideData(), m_Length, [](char16_t c) { return IsDigit(c) || IsAsciiLetter(c); });
}

template <int N>
void YStringT<N>::KeepIf(YCharPredicate& predicate)
{
    MakeWritable();
    m_Length = Compact(WideData(), m_Length, [&predicate](const char16_t& c) { return predicate.Keep(c); });
}

#define Y_INSTANTIATE_FILTERS(N)                                  \
    template void YStringT<N>::TrimLeft();                        \
    template void YStringT<N>::TrimRight();                       \
    template void YStringT<N>::TrimLeftBlanksAndDigits();         \
    template void YStringT<N>::TrimRightBlanksAndDigits();        \
    template void YStringT<N>::RemoveBlanks();                    \
    template void YStringT<N>::RemoveControlCharacters();         \
    template void YStringT<N>::KeepAlphanumeric();                \
    template void YStringT<N>::KeepIf(YCharPredicate& predicate);

Y_INSTANTIATE_FILTERS(60)
Y_INSTANTIATE_FILTERS(24)
Y_INSTANTIATE_FILTERS(4)
