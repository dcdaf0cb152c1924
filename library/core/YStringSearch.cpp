#include "core/YStringSearch.h"

#include "core/YStringCompare.h"

YStringSearch::YStringSearch(const YString& pattern, bool caseSensitive) : m_CaseSensitive(caseSensitive)
{
    YString folded(pattern);
    folded.FoldDiacritics();
    if (!caseSensitive) folded.ToLower();
    m_Pattern = folded.ToNarrowBytes(false);

    const int32_t n = int32_t(m_Pattern.GetSize());
    for (int32_t& shift : m_Skip) shift = n + 1;
    for (int32_t i = 0; i < n; ++i) m_Skip[m_Pattern.m_Data[i]] = n - i;
}

template <class Char>
int32_t YStringSearch::FindIn(const Char* text, int32_t length, int32_t start) const
{
    const int32_t n = int32_t(m_Pattern.GetSize());
    const uint8_t* pattern = m_Pattern.m_Data;
    // 8-bit text is taken byte for byte; UTF-16 text is accent-folded.
    auto fold = [this](Char c) -> uint32_t {
        uint32_t v;
        if constexpr (sizeof(Char) == 1)
            v = static_cast<unsigned char>(c);
        else
            v = FoldDiacritic(c);
        if (!m_CaseSensitive && v >= 65 && v <= 90) v += 32;
        return v;
    };
    while (start <= length - n)
    {
        int32_t k = 0;
        while (k < n && fold(text[start + k]) == pattern[k]) ++k;
        if (k == n) return start;
        // The character just after the window decides the shift; past the end of the text there
        // is none and the search is over.
        if (start + n >= length) break;
        start += m_Skip[fold(text[start + n]) & 0xFF];
    }
    return -1;
}

int32_t YStringSearch::Find(const YString& text, int32_t start) const
{
    const int32_t length = text.GetLength();
    const int32_t n = int32_t(m_Pattern.GetSize());
    if (start < 0) start = 0;
    if (length - n < start) return -1;
    if (n == 0) return start;
    return text.IsNarrow() ? FindIn(text.NarrowData(), length, start) : FindIn(text.WideData(), length, start);
}
