#include "io/YDisplayText.h"

#include "io/YXMLEntityTable.h"

#include <string>

namespace
{
std::u16string DisplayChars(const YString& text)
{
    std::u16string chars(size_t(text.GetLength()), u'\0');
    if (!chars.empty()) text.CopyChars(chars.data(), 0, text.GetLength());
    return chars;
}

YString DisplayString(const std::u16string& chars)
{
    YString text;
    text.AppendUTF16(chars.data(), int32_t(chars.size()));
    return text;
}

void ReplaceEvery(std::u16string& chars, const std::u16string& from, const std::u16string& to)
{
    for (size_t at = chars.find(from); at != std::u16string::npos; at = chars.find(from, at + to.size()))
        chars.replace(at, from.size(), to);
}

void RemoveTags(std::u16string& chars)
{
    std::u16string kept;
    kept.reserve(chars.size());
    size_t at = 0;
    while (at < chars.size())
    {
        const size_t open = chars.find(u'<', at);
        const size_t close = open == std::u16string::npos ? open : chars.find(u'>', open + 1);
        if (close == std::u16string::npos)
        {
            kept.append(chars, at, std::u16string::npos);
            break;
        }
        kept.append(chars, at, open - at);
        at = close + 1;
    }
    chars.swap(kept);
}
}  // namespace

YString CapitalizedText(const YString& text)
{
    YString result(text);
    result.TrimLeft();
    result.TrimRight();
    const char16_t first = result.IsEmpty() ? u'\0' : result[0];
    if (first >= u'a' && first <= u'z')
    {
        YString upper;
        upper.Append(char16_t(first - u'a' + u'A'));
        result.Replace(0, 1, upper);
    }
    return result;
}

void MarkupToPlainText(YString& text)
{
    std::u16string chars = DisplayChars(text);
    for (const char16_t* lineBreak : {u"<br />", u"<br/>", u"<br>"}) ReplaceEvery(chars, lineBreak, u"\n");
    RemoveTags(chars);
    std::erase(chars, u'>');
    const YXMLEntityTable entities;
    std::u16string decoded = DisplayChars(entities.Unescape(DisplayString(chars)));
    ReplaceEvery(decoded, u"&nbsp;", u" ");
    text = DisplayString(decoded);
}
