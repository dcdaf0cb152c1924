// Text comparisons that ignore accents and the case of A..Z, natural order, and the name hash.
//
// Accent folding maps an accented character to its base letter (U+00E9 -> 'e'); case folding
// adds 32 to 'A'..'Z' and touches nothing else. 8-bit texts take part with each byte as the
// character of its value (0..255). Results are differences of folded code units, negative
// when the first text sorts first. Counts bound the characters looked at; INT32_MAX compares
// whole texts. Every comparison stops at the first terminator.
#pragma once

#include <cstdint>

template <int N>
class YStringT;
using YString = YStringT<60>;

// The base letter of c, or c itself (always for c below U+00C0).
char16_t FoldDiacritic(char16_t c);
inline char16_t FoldCase(char16_t c) { return c >= 65 && c <= 90 ? char16_t(c + 32) : c; }

// Accent- and case-blind comparison of zero-terminated texts over at most count characters.
int32_t CompareNoCaseNarrow(const char* a, const char* b, int32_t count);
int32_t CompareNoCaseNarrowWide(const char* a, const char16_t* b, int32_t count);
int32_t CompareNoCaseWideNarrow(const char16_t* a, const char* b, int32_t count);
int32_t CompareNoCaseWide(const char16_t* a, const char16_t* b, int32_t count);

// Natural order: a run of digits ('+' and '-' count as digits of value -5 and -3) at the start
// of a text or after a blank or control character compares by value; everything else compares
// like CompareNoCase. "Track 9" < "Track 10"; "Take 007" == "Take 7".
int32_t CompareNaturalNarrow(const char* a, const char* b, int32_t count);
int32_t CompareNaturalNarrowWide(const char* a, const char16_t* b, int32_t count);
int32_t CompareNaturalWideNarrow(const char16_t* a, const char* b, int32_t count);
int32_t CompareNaturalWide(const char16_t* a, const char16_t* b, int32_t count);
// The natural order of two whole texts of any kinds (the comparison that file and preset lists
// sort by with YStringArray::SortBy).
int32_t CompareNatural(const YString& a, const YString& b);

// The comparison behind YString::CompareNoCase (foldCase set) and YString::CompareNoAccent:
// each side is 8-bit (narrow) or UTF-16, read from the given character on.
int32_t CompareFolded(const void* a, bool aNarrow, const void* b, bool bNarrow, int32_t count, bool foldCase);

// The case-insensitive name hash of attribute keys and text-keyed maps: Jenkins' one-at-a-time
// hash over the code units with A..Z folded to a..z. The empty name hashes to 0.
uint32_t HashName(const char* text, int32_t length);
uint32_t HashName(const char16_t* text, int32_t length);
template <int N>
uint32_t HashName(const YStringT<N>& text)
{
    return text.IsNarrow() ? HashName(text.NarrowData(), text.GetLength()) : HashName(text.WideData(), text.GetLength());
}

// How alike two word lists are (YStringArray::Similarity calls it). When every word of one list
// is in the other (accents folded, case kept) the score is INT32_MAX less the larger number of
// unmatched words; otherwise it sums (128 * run)^2 over runs of words equal without regard to
// case and accents, plus the shared prefix length of every other pair of words.
int32_t WordListSimilarity(const YString* a, int32_t countA, const YString* b, int32_t countB);
