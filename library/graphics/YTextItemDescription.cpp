// Captions written as attributes of a description node.
#include "core/YStaticNameTable.h"
#include "core/YVariant.h"
#include "graphics/YStandardNames.h"
#include "graphics/YTextItem.h"
#include "io/YDataTreeNode.h"

#include <algorithm>

namespace
{
const char* const kMessageIconNames[] = {"yes", "no", "notice", "question", "exclamation"};
const char* const kFontNames[] = {"normal", "bold", "italic", "small", "large1", "large2", "large3", "large4"};
// Fit modes by name; places 3 and 7 hold no real name.
const char* const kAlignmentNames[] = {"center,center", "left,center", "right,center", "yyy",
                                       "center,top",    "left,top",    "right,top",    "xxx",
                                       "center,bottom", "left,bottom", "right,bottom"};

const YDataTreeAttribute* Find(const YDataTreeNode& node, const char* name)
{
    return node.m_Attributes.Find(YHashedKey::FromLiteral(name));
}

YString TextOf(const YDataTreeAttribute& attribute)
{
    YString text;
    attribute.m_Value.ToString(text);
    return text;
}

// A keyword's position in its table; an unknown or empty text gives 0.
template <int N>
int32_t Lookup(YStaticNameTable<N>& table, const YString& text)
{
    return std::max(table.Find(text), 0);
}
YStaticNameTable<5>& MessageIcons()
{
    static YStaticNameTable<5> s_Table(kMessageIconNames);
    return s_Table;
}
YStaticNameTable<8>& Fonts()
{
    static YStaticNameTable<8> s_Table(kFontNames);
    return s_Table;
}
YStaticNameTable<11>& Alignments()
{
    static YStaticNameTable<11> s_Table(kAlignmentNames);
    return s_Table;
}
}  // namespace

void YTextItem::LoadDescription(const YDataTreeNode& node)
{
    if (const YDataTreeAttribute* stml = Find(node, "stml"))
        SetRichTextMarkup(TextOf(*stml));
    else
    {
        if (const YDataTreeAttribute* a = Find(node, "text")) SetText(TextOf(*a));
        if (const YDataTreeAttribute* a = Find(node, "icon"))
            SetStdIcon(std::max(FindStdIcon(TextOf(*a)), 0));
        else if (const YDataTreeAttribute* b = Find(node, "bitmap"))
            SetMessageIcon(Lookup(MessageIcons(), TextOf(*b)));
    }
    if (const YDataTreeAttribute* a = Find(node, "font")) fontIndex = Lookup(Fonts(), TextOf(*a));
    if (const YDataTreeAttribute* a = Find(node, "alignment")) fitMode = uint8_t(Lookup(Alignments(), TextOf(*a)));
    if (const YDataTreeAttribute* a = Find(node, "borderx"))
    {
        borderX = a->m_Value.AsInt16();
        flags |= kBorderX;
    }
    if (const YDataTreeAttribute* a = Find(node, "bordery"))
    {
        borderY = a->m_Value.AsInt16();
        flags |= kBorderY;
    }
    if (const YDataTreeAttribute* a = Find(node, "spacebetweentextandbitmap")) imageSpacing = a->m_Value.AsInt();
}
