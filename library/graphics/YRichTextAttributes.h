// The value syntaxes of rich-text attributes. Values of the wrong form never fail: they read as
// 0, the default keyword or metric 0.
#pragma once

#include "core/YColor.h"
#include "core/YString.h"
#include "graphics/YRichTextElements.h"

struct YDataTreeAttribute;

namespace YRichTextSyntax
{
// The attribute's value as text.
YString Text(const YDataTreeAttribute& attribute);
// Whether the attribute has that name (case ignored).
bool Is(const YDataTreeAttribute& attribute, const char* name);
// An optional "-" and decimal digits, up to the first other character; none gives 0.
int32_t Integer(const YString& text);
// An optional "-" and hexadecimal digits accumulated in 8 bits ("50" is 80).
uint8_t HexByte(const YString& text);
// 8 hex digits RRGGBBAA, otherwise RRGGBB opaque.
YColor Color(const YString& text);
// Pixels, percent ("%" anywhere), nothing (empty) or a style metric by name (unknown: 0).
YRichTextLength Size(const YString& text);
// "Left" 0, "Center" 1, "Right" 2; anything else 1.
int32_t HorizontalAlignment(const YString& text);
// "Top" 0, "Center" 1, "Bottom" 2; anything else 1.
int32_t VerticalAlignment(const YString& text);
// Decimal text (a comma counts as a point).
double Real(const YString& text);
// The position of text among the names (case ignored), or fallback.
int32_t Keyword(const YString& text, const char* const* names, int32_t count, int32_t fallback);
}  // namespace YRichTextSyntax
