#include "core/YAccentFolding.h"

#include "core/YString.h"
#include "core/YStringCompare.h"

int32_t CompareNoAccentNarrow(const char* a, const char* b, int32_t n) { return CompareFolded(a, true, b, true, n, false); }
int32_t CompareNoAccentNarrowWide(const char* a, const char16_t* b, int32_t n)
{
    return CompareFolded(a, true, b, false, n, false);
}
int32_t CompareNoAccentWideNarrow(const char16_t* a, const char* b, int32_t n)
{
    return CompareFolded(a, false, b, true, n, false);
}
int32_t CompareNoAccentWide(const char16_t* a, const char16_t* b, int32_t n) { return CompareFolded(a, false, b, false, n, false); }

template <int N>
void YStringT<N>::FoldDiacritics()
{
    MakeWritable();
    char16_t* d = WideData();
    for (int32_t i = 0; i < m_Length; ++i) d[i] = FoldDiacritic(d[i]);
}

template void YStringT<60>::FoldDiacritics();
template void YStringT<24>::FoldDiacritics();
template void YStringT<4>::FoldDiacritics();
