#include "parameters/YTextMatchScore.h"

namespace
{
constexpr int32_t kContainmentWeight = 1000;

char16_t FoldAsciiLetter(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; }

bool IsWordCharacter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// The length of needle for every hit of it in haystack, hits allowed to overlap.
int32_t ContainmentScore(const YString& haystack, const YString& needle)
{
    if (needle.IsEmpty()) return 0;
    int32_t score = 0;
    for (int32_t at = haystack.FindNoCase(needle, 0); at >= 0; at = haystack.FindNoCase(needle, at + 1))
        score += needle.GetLength();
    return score;
}
}

int32_t GetLongestPrefixMatch(const YString& source, int32_t start, const YString& text, int32_t count)
{
    if (count < 1) return 0;
    int32_t best = 0;
    for (int32_t i = 0; i < text.GetLength(); ++i)
    {
        int32_t n = 0;
        while (n < count && i + n < text.GetLength() && start + n < source.GetLength() &&
               FoldAsciiLetter(text[i + n]) == FoldAsciiLetter(source[start + n]))
            ++n;
        if (n > best) best = n;
    }
    return best;
}

int32_t GetTextMatchScore(const YString& candidate, const YString& text)
{
    const int32_t score = ContainmentScore(candidate, text) + ContainmentScore(text, candidate);
    if (score >= 1) return score * kContainmentWeight - (candidate.GetLength() + text.GetLength());
    int32_t sum = 0;
    for (int32_t i = 0; i < candidate.GetLength();)
    {
        if (!IsWordCharacter(candidate[i]))
        {
            ++i;
            continue;
        }
        int32_t end = i;
        while (end < candidate.GetLength() && IsWordCharacter(candidate[end])) ++end;
        sum += GetLongestPrefixMatch(candidate, i, text, end - i);
        i = end;
    }
    return sum;
}
