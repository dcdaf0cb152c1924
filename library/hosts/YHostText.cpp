#include "hosts/YHostText.h"

#include <algorithm>
#include <vector>

namespace YHostText
{
namespace
{
YString JoinCut(const std::vector<YString>& words, int32_t each)
{
    YString joined;
    for (const YString& w : words) joined.Append(w.Left(std::min(each, w.GetLength())));
    return joined;
}
}  // namespace

YString Abbreviate(const YString& text, int32_t n)
{
    n = std::max(n, 0);
    if (n >= text.GetLength()) return text;
    std::vector<YString> words;
    int32_t sum = 0, longest = 0;
    for (int32_t i = 0; i < text.GetLength();)
    {
        if (text[i] <= 32)
        {
            ++i;
            continue;
        }
        int32_t end = i;
        while (end < text.GetLength() && text[end] > 32) ++end;
        words.push_back(text.Mid(i, end - i));
        sum += end - i;
        longest = std::max(longest, end - i);
        i = end;
    }
    for (YString& w : words)
        if (w[0] >= u'a' && w[0] <= u'z')
        {
            YString capital;
            capital.Append(char16_t(w[0] - u'a' + u'A'));
            capital.Append(w.Mid(1, w.GetLength() - 1));
            w = capital;
        }
    if (n >= sum) return JoinCut(words, INT32_MAX);
    int32_t m = longest;
    while (m > 1)
    {
        --m;
        int32_t cut = 0;
        for (const YString& w : words) cut += std::min(w.GetLength(), m);
        if (cut <= n) return JoinCut(words, m);
    }
    const YString initials = JoinCut(words, 1);
    return initials.Left(std::min(n, initials.GetLength()));
}

void CopyNarrow(const YString& text, char* buffer, int32_t capacity, int32_t maxChars)
{
    if (!buffer || capacity <= 0) return;
    const int32_t n = std::min({text.GetLength(), capacity - 1, std::max(maxChars, 0)});
    for (int32_t i = 0; i < n; ++i)
    {
        const char16_t c = text[i];
        buffer[i] = c < 256 ? char(uint8_t(c)) : '?';
    }
    buffer[n] = 0;
}

YString FromNarrow(const char* text, int32_t capacity)
{
    YString result;
    if (!text) return result;
    int32_t n = 0;
    while (n < capacity && text[n]) ++n;
    result.AppendBytes(text, n);
    return result;
}
}  // namespace YHostText
