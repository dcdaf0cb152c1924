// Rich-text test helpers: a document's element tree printed as text (one element per line,
// children indented, runs with their non-default style), and a drawer that records the fills,
// outlines and glyph masks it is asked for while painting into a bitmap.
#pragma once

#include "graphics/YDrawerToYBitmap.h"
#include "graphics/YRichText.h"

#include <sstream>
#include <string>
#include <vector>

namespace rich_text_test_util
{
inline std::string Narrow(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out += s[i] < 128 ? char(s[i]) : '?';
    return out;
}

inline std::string Hex(YColor c)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x%02x", c.m_Red, c.m_Green, c.m_Blue, c.m_Alpha);
    return buffer;
}

inline std::string Spec(const YRichTextLength& s)
{
    if (s.kind == YRichTextLength::kMetric) return "m" + std::to_string(s.metric);
    return std::to_string(s.value) + (s.kind == YRichTextLength::kPercent ? "%" : "");
}

inline void Fill(std::ostringstream& o, const YRichTextElement& e)
{
    if (e.invert) o << " invert";
    if (e.fillAlpha) o << " fillalpha=" << int(e.fillAlpha);
    if (e.fill.m_Alpha) o << " fill=" << Hex(e.fill);
}

inline void Print(std::ostringstream& o, const YRichTextElement& e, int depth);

inline std::string Element(const YRichTextElement& e)
{
    std::ostringstream o;
    if (auto* image = dynamic_cast<const YRichTextImage*>(&e))
    {
        static const char* const kSources[] = {"map", "icon", "bitmap"};
        o << "img " << kSources[image->source] << " " << image->number;
    }
    else if (auto* h = dynamic_cast<const YRichTextHLine*>(&e))
        o << "hline size=" << h->size << " color=" << h->colorIndex << " alpha=" << int(h->alpha);
    else if (auto* r = dynamic_cast<const YRichTextRectangle*>(&e))
        o << "rectangle " << Hex(r->color) << " border " << Hex(r->borderColor);
    else if (auto* i = dynamic_cast<const YRichTextIndicator*>(&e))
        o << "indicator " << i->value << " in " << i->min << ".." << i->max << " from " << i->middle;
    if (auto* box = dynamic_cast<const YRichTextBox*>(&e))
    {
        if (box->width.Applies() && !dynamic_cast<const YRichTextHLine*>(&e)) o << " w=" << Spec(box->width);
        if (box->heightLength.Applies()) o << " h=" << Spec(box->heightLength);
        if (box->align) o << " align=" << box->align;
        if (box->valign != 1) o << " valign=" << box->valign;
    }
    return o.str();
}

inline void PrintLine(std::ostringstream& o, const YRichTextLine& line)
{
    static const char* const kAlign[] = {"", " center", " right", " justify"};
    o << "line" << kAlign[line.flags & 3] << (line.flags & YRichTextLine::kSingleLine ? " single" : "");
    Fill(o, line);
    o << ":";
    for (const YRichTextRun& run : line.runs)
    {
        if (run.text.IsEmpty() && !run.element) continue;
        o << " ";
        if (run.element)
            o << "[" << Element(*run.element) << "]";
        else
            o << '"' << Narrow(run.text) << '"';
        std::string style;
        if (run.font != -1) style += ",f" + std::to_string(run.font);
        if (run.colorIndex != -1) style += ",c" + std::to_string(run.colorIndex);
        if (run.color.m_Alpha) style += "," + Hex(run.color);
        if (run.alpha != 255) style += ",a" + std::to_string(run.alpha);
        if (run.invert) style += ",inv";
        if (!style.empty()) o << "{" << style.substr(1) << "}";
    }
}

inline void Print(std::ostringstream& o, const YRichTextElement& e, int depth)
{
    o << std::string(size_t(2 * depth), ' ');
    if (auto* line = dynamic_cast<const YRichTextLine*>(&e))
        PrintLine(o, *line);
    else if (auto* row = dynamic_cast<const YRichTextRow*>(&e))
    {
        o << "row";
        if (row->heightLength.Applies()) o << " h=" << Spec(row->heightLength);
        if (row->padding) o << " pad=" << row->padding;
        if (row->cellSpaces) o << " spaces=" << row->cellSpaces;
        if (row->border) o << " border=" << row->border;
    }
    else if (auto* cell = dynamic_cast<const YRichTextCell*>(&e))
    {
        o << "cell";
        if (cell->autosize) o << " auto";
        if (cell->widthLength.Applies()) o << " w=" << Spec(cell->widthLength);
        if (cell->padding != 2) o << " pad=" << cell->padding;
        if (cell->valign) o << " valign=" << cell->valign;
        if (cell->border) o << " border=" << cell->border;
        Fill(o, *cell);
    }
    else if (dynamic_cast<const YRichTextBox*>(&e))
        o << Element(e);
    else
        o << "group";
    o << "\n";
    if (auto* group = dynamic_cast<const YRichTextGroup*>(&e))
        for (const auto& child : group->children) Print(o, *child, depth + 1);
}

// The document's top-level elements, one tree.
inline std::string Tree(const YRichText& document)
{
    std::ostringstream o;
    for (const auto& child : document.children) Print(o, *child, 0);
    return o.str();
}

inline std::string TreeOf(const char* markup, bool singleLine = false)
{
    YRichText document;
    document.singleLineDefault = singleLine;
    document.SetText(YString::FromCString(markup));
    return Tree(document);
}

// A software drawer that also records what it was asked to draw (the calls a drawing operation
// makes of the others inside the drawer are not recorded).
class RecordingDrawer : public YDrawerToYBitmap
{
public:
    struct Call
    {
        std::string what;
        YRect rect;
        YColor color, second;
    };
    using YDrawerToYBitmap::YDrawerToYBitmap;

    void FillRectangle(YRect rect, YColor color, YBlendMode mode) override
    {
        if (inside == 0) calls.push_back({"fill", rect, color, {}});
        ++inside;
        YDrawerToYBitmap::FillRectangle(rect, color, mode);
        --inside;
    }
    void Rectangle(YRect rect, YColor color, YBlendMode mode) override
    {
        if (inside == 0) calls.push_back({"outline", rect, color, {}});
        ++inside;
        YDrawerToYBitmap::Rectangle(rect, color, mode);
        --inside;
    }
    void FillRectangleGradient(YRect rect, YColor first, YColor second, int32_t direction, YBlendMode mode) override
    {
        if (inside == 0) calls.push_back({"gradient", rect, first, second});
        ++inside;
        YDrawerToYBitmap::FillRectangleGradient(rect, first, second, direction, mode);
        --inside;
    }
    void AlphaMask(YRect dest, const YAlphaMask* mask, YPoint maskTopLeft, YColor color, YBlendMode mode) override
    {
        if (inside == 0) calls.push_back({"glyph", dest, color, {}});
        ++inside;
        YDrawerToYBitmap::AlphaMask(dest, mask, maskTopLeft, color, mode);
        --inside;
    }
    void AlignedTextOut(YFont* font, YRect rect, const YString& text, uint8_t alignment, YColor color,
                        YBlendMode mode) override
    {
        if (inside == 0) calls.push_back({"text", rect, color, {}});
        ++inside;
        YDrawerToYBitmap::AlignedTextOut(font, rect, text, alignment, color, mode);
        --inside;
    }
    std::vector<Call> Of(const std::string& what) const
    {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.what == what) out.push_back(c);
        return out;
    }
    std::vector<Call> calls;
    int inside = 0;
};
}  // namespace rich_text_test_util
