#include "gui/controls/YHelpHTML.h"

#include <algorithm>

namespace
{
struct YHelpTagRow
{
    const char* markup;
    const char* html;
};

// The order matters only where one tag holds another; none does, but the order is kept as the
// pages have always been written.
constexpr YHelpTagRow kHelpTagRows[] = {
    {"<name>", "<span class=\"name\">"},
    {"</name>", "</span>"},
    {"<shortcut>", "<span class=\"shortcut\">"},
    {"</shortcut>", "</span>"},
    {"<shortcutnop>", "<span class=\"shortcutnop\">"},
    {"</shortcutnop>", "</span>"},
    {"<control>", "<span class=\"control\">"},
    {"</control>", "</span>"},
    {"<value>", "<span class=\"value\">"},
    {"</value>", "</span>"},
    {"<range>", "<span class=\"range\">"},
    {"</range>", "</span>"},
    {"<reference>", "<span class=\"reference\">"},
    {"</reference>", "</span>"},
    {"<symbol>", "<span class=\"symbol\">"},
    {"</symbol>", "</span>"},
    {"<example>", "<span class=\"example\">"},
    {"</example>", "</span>"},
    {"<cred>", "<span class=\"cred\">"},
    {"</cred>", "</span>"},
    {"<cblue>", "<span class=\"cblue\">"},
    {"</cblue>", "</span>"},
    {"<cgreen>", "<span class=\"cgreen\">"},
    {"</cgreen>", "</span>"},
    {"<module>", "<span class=\"module\">"},
    {"</module>", "</span>"},
    {"<p>", "<br />"},
    {"</p>", ""},
    {"<l1>", "<h3>"},
    {"</l1>", "</h3>"},
    {"<l2>", "<h2>"},
    {"</l2>", "</h2>"},
    {"<l3>", "<h2>"},
    {"</l3>", "</h2>"},
    {"<header1>", "<h3>"},
    {"</header1>", "</h3>"},
    {"<header2>", "<h2>"},
    {"</header2>", "</h2>"},
};

const YString& IconReferenceStart()
{
    static const YString start("<img icon");
    return start;
}

// The end (one past the ">") of the icon reference at `at`, or -1 when no ">" follows.
int32_t IconReferenceEnd(const YString& text, int32_t at)
{
    const int32_t close = text.FindChar(u'>', at);
    return close < 0 ? -1 : close + 1;
}
}  // namespace

YString ConvertHelpMarkupToHTML(const YString& text)
{
    YString result = text;
    for (const YHelpTagRow& row : kHelpTagRows)
    {
        const YString tag = YString::FromCString(row.markup);
        int32_t at = result.FindNoCase(tag, 0);
        if (at < 0) continue;
        // One pass per row: the pieces between the tags and the replacements, appended in order
        // (the search goes on behind each replacement, so the replacements are never searched).
        const YString html = YString::FromCString(row.html);
        YString replaced;
        int32_t from = 0;
        for (; at >= 0; at = result.FindNoCase(tag, from))
        {
            replaced.Append(result.Mid(from, at - from));
            replaced.Append(html);
            from = at + tag.GetLength();
        }
        replaced.Append(result.Mid(from, result.GetLength() - from));
        result = replaced;
    }
    return result;
}

void ReplaceIconReferences(YString& text)
{
    static const YString kThis("This");
    // Each search starts from the beginning as far as it matters: text before the last reference
    // is unchanged, so only a reference that the edit joined together can start before it, and it
    // starts at most 8 characters before.
    const int32_t reach = IconReferenceStart().GetLength() - 1;
    for (int32_t at = text.FindNoCase(IconReferenceStart(), 0); at >= 0;
         at = text.FindNoCase(IconReferenceStart(), std::max(0, at - reach)))
    {
        const int32_t end = IconReferenceEnd(text, at);
        if (end < 0) return;
        text.Delete(at, end - at);
        int32_t next = at;
        while (next < text.GetLength() && text[next] <= 32) ++next;
        const char16_t c = next < text.GetLength() ? text[next] : 0;
        const bool capitalOrDigit = (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!capitalOrDigit) text.Replace(at, 0, kThis);
    }
}

bool ReplaceTitleIcons(YString& title, const std::function<YString()>& replacement)
{
    bool replaced = false;
    for (int32_t at = title.FindNoCase(IconReferenceStart(), 0); at >= 0;)
    {
        const int32_t end = IconReferenceEnd(title, at);
        if (end < 0) break;
        const YString inserted = replacement();
        title.Replace(at, end - at, inserted);
        replaced = true;
        at = title.FindNoCase(IconReferenceStart(), at + inserted.GetLength());
    }
    return replaced;
}
