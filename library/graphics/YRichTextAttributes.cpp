#include "graphics/YRichTextAttributes.h"

#include "graphics/YStandardNames.h"
#include "io/YDataTreeNode.h"

namespace YRichTextSyntax
{
YString Text(const YDataTreeAttribute& attribute)
{
    YString text;
    attribute.m_Value.ToString(text);
    return text;
}

bool Is(const YDataTreeAttribute& attribute, const char* name)
{
    return attribute.m_Key.GetName().CompareNoCase(YString24::FromCString(name)) == 0;
}

int32_t Integer(const YString& text)
{
    int32_t i = 0;
    const bool negative = text.GetLength() > 0 && text[0] == u'-';
    if (negative) ++i;
    uint32_t value = 0;
    for (; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9'; ++i) value = value * 10u + uint32_t(text[i] - u'0');
    return negative ? int32_t(0u - value) : int32_t(value);
}

uint8_t HexByte(const YString& text)
{
    int32_t i = 0;
    const bool negative = text.GetLength() > 0 && text[0] == u'-';
    if (negative) ++i;
    uint8_t value = 0;
    for (; i < text.GetLength(); ++i)
    {
        const char16_t c = text[i];
        int32_t digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            break;
        value = uint8_t(value * 16 + digit);
    }
    return negative ? uint8_t(-value) : value;
}

YColor Color(const YString& text) { return YColor::FromHexText(text); }

YRichTextLength Size(const YString& text)
{
    YRichTextLength length;
    if (text.IsEmpty()) return length;
    if (text[0] >= u'0' && text[0] <= u'9')
    {
        length.value = Integer(text);
        length.kind = text.FindChar(u'%') >= 0 ? YRichTextLength::kPercent : YRichTextLength::kPixels;
        return length;
    }
    length.kind = YRichTextLength::kMetric;
    length.metric = std::max(FindStyleMetric(text), 0);
    return length;
}

int32_t Keyword(const YString& text, const char* const* names, int32_t count, int32_t fallback)
{
    for (int32_t i = 0; i < count; ++i)
        if (text.CompareNoCase(YString::FromCString(names[i])) == 0) return i;
    return fallback;
}

int32_t HorizontalAlignment(const YString& text)
{
    static const char* const kNames[] = {"Left", "Center", "Right"};
    return Keyword(text, kNames, 3, 1);
}

int32_t VerticalAlignment(const YString& text)
{
    static const char* const kNames[] = {"Top", "Center", "Bottom"};
    return Keyword(text, kNames, 3, 1);
}

double Real(const YString& text) { return text.ToDouble(); }
}  // namespace YRichTextSyntax
