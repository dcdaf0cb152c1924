// The rich-text document's markup reader: the style stacks, the insertion points, the tag
// vocabulary and the tag sets.
#include "graphics/YRichText.h"

#include "core/YException.h"
#include "core/YStaticNameTable.h"
#include "graphics/YDrawer.h"
#include "graphics/YRichTextAttributes.h"
#include "graphics/YStandardNames.h"
#include "io/YDataTreeNode.h"
#include "io/YXMLScanner.h"

#include <algorithm>

using namespace YRichTextSyntax;

namespace
{
// The built-in tags in the order of their numbers.
namespace RichTag
{
enum : int32_t
{
    kTagSet,
    kBold,
    kItalic,
    kSmall,
    kLarge1,
    kLarge2,
    kLarge3,
    kLarge4,
    kNormal,
    kColorDefault,
    kColorRed,
    kColorGreen,
    kColorBlue,
    kColorInvert,
    kColor,
    kAlpha,
    kLeft,
    kCenter,
    kRight,
    kJustify,
    kParagraph,
    kHeader1,
    kHeader2,
    kRow,
    kCell,
    kImage,
    kHLine,
    kRectangle,
    kIndicator,
    kListItem,
    kSpacer,
    kTagCount
};
}  // namespace RichTag
const char* const kTagNames[RichTag::kTagCount] = {
    "tagset", "b",     "i",       "s",      "l1",      "l2",      "l3", "l4", "normal", "cd",   "cred",
    "cgreen", "cblue", "ci",      "c",      "alpha",   "left",    "center", "right", "justify", "p",
    "header1", "header2", "tr",   "td",     "img",     "hline",   "rectangle", "indicator", "li", "spacer"};

int32_t FindTag(const YString& name)
{
    static YStaticNameTable<RichTag::kTagCount> s_Tags(kTagNames);
    return s_Tags.Find(name);
}

// The style colour indexes of the colour tags and of "hline"'s colour keyword.
const char* const kColorNames[] = {"text", "shape", "red", "green", "blue"};
const char* const kBitmapNames[] = {"yes", "no", "notice", "question", "exclamation"};

// The image-map slot a code starts its probe at.
int32_t HomeSlot(int32_t code)
{
    const uint32_t k = uint32_t(code);
    return int32_t((k ^ (k >> 24) ^ (k >> 16) ^ (k >> 8)) & 63u);
}

// "width", "height", "align" and "valign" of a box element; true when the attribute was one.
bool ReadBoxAttribute(YRichTextBox& box, const YDataTreeAttribute& a)
{
    if (Is(a, "width"))
        box.width = Size(Text(a));
    else if (Is(a, "height"))
        box.heightLength = Size(Text(a));
    else if (Is(a, "align"))
        box.align = HorizontalAlignment(Text(a));
    else if (Is(a, "valign"))
        box.valign = VerticalAlignment(Text(a));
    else
        return false;
    return true;
}

// The shared fill attributes of lines and cells.
bool ReadFillAttribute(YRichTextElement& element, const YDataTreeAttribute& a)
{
    if (Is(a, "fill"))
        element.fill = Color(Text(a));
    else if (Is(a, "invert"))
        element.invert = Integer(Text(a)) != 0;
    else if (Is(a, "fillalpha"))
        element.fillAlpha = HexByte(Text(a));
    else
        return false;
    return true;
}

std::unique_ptr<YRichTextImage> MakeImage(const YDataTreeAttributeList& attributes)
{
    auto image = std::make_unique<YRichTextImage>();
    for (const YDataTreeAttribute* a = attributes.m_First; a; a = a->m_Next)
    {
        if (ReadBoxAttribute(*image, *a)) continue;
        if (Is(*a, "id"))
        {
            // Up to four characters, character i (its low 8 bits) in byte i.
            const YString id = Text(*a);
            uint32_t key = 0;
            for (int32_t i = 0; i < std::min(id.GetLength(), 4); ++i) key |= uint32_t(id[i] & 0xFF) << (8 * i);
            image->source = YRichTextImage::kImageMap, image->number = int32_t(key);
        }
        else if (Is(*a, "number"))
            image->source = YRichTextImage::kImageMap, image->number = Integer(Text(*a));
        else if (Is(*a, "icon"))
            image->source = YRichTextImage::kStdIcon, image->number = std::max(FindStdIcon(Text(*a)), 0);
        else if (Is(*a, "bitmap"))
            image->source = YRichTextImage::kStdBitmap, image->number = Keyword(Text(*a), kBitmapNames, 5, 0);
    }
    return image;
}

std::unique_ptr<YRichTextHLine> MakeHLine(const YDataTreeAttributeList& attributes)
{
    auto line = std::make_unique<YRichTextHLine>();
    for (const YDataTreeAttribute* a = attributes.m_First; a; a = a->m_Next)
    {
        if (ReadBoxAttribute(*line, *a)) continue;
        if (Is(*a, "size"))
            line->size = Integer(Text(*a));
        else if (Is(*a, "color"))
            line->colorIndex = Keyword(Text(*a), kColorNames, 5, 1);
        else if (Is(*a, "alpha"))
            line->alpha = uint8_t(Integer(Text(*a)));
        else if (Is(*a, "hspace"))
            line->hspace = Integer(Text(*a));
        else if (Is(*a, "vspace"))
            line->vspace = Integer(Text(*a));
    }
    return line;
}

std::unique_ptr<YRichTextRectangle> MakeRectangle(const YDataTreeAttributeList& attributes)
{
    auto rectangle = std::make_unique<YRichTextRectangle>();
    for (const YDataTreeAttribute* a = attributes.m_First; a; a = a->m_Next)
    {
        if (ReadBoxAttribute(*rectangle, *a)) continue;
        if (Is(*a, "color"))
            rectangle->color = Color(Text(*a));
        else if (Is(*a, "bordercolor"))
            rectangle->borderColor = Color(Text(*a));
    }
    return rectangle;
}

std::unique_ptr<YRichTextIndicator> MakeIndicator(const YDataTreeAttributeList& attributes)
{
    auto indicator = std::make_unique<YRichTextIndicator>();
    for (const YDataTreeAttribute* a = attributes.m_First; a; a = a->m_Next)
    {
        if (ReadBoxAttribute(*indicator, *a)) continue;
        if (Is(*a, "color"))
            indicator->color = Color(Text(*a));
        else if (Is(*a, "bordercolor"))
            indicator->borderColor = Color(Text(*a));
        else if (Is(*a, "value"))
            indicator->value = Real(Text(*a));
        else if (Is(*a, "min"))
            indicator->min = Real(Text(*a));
        else if (Is(*a, "max"))
            indicator->max = Real(Text(*a));
        else if (Is(*a, "middle"))
            indicator->middle = Real(Text(*a));
    }
    return indicator;
}

std::unique_ptr<YRichTextRow> MakeRow(const YDataTreeAttributeList& attributes)
{
    auto row = std::make_unique<YRichTextRow>();
    for (const YDataTreeAttribute* a = attributes.m_First; a; a = a->m_Next)
    {
        if (Is(*a, "height"))
            row->heightLength = Size(Text(*a));
        else if (Is(*a, "padding"))
            row->padding = int16_t(Integer(Text(*a)));
        else if (Is(*a, "cellspaces"))
            row->cellSpaces = int16_t(Integer(Text(*a)));
        else if (Is(*a, "border"))
            row->border = int16_t(Integer(Text(*a)));
        else if (Is(*a, "borderalpha"))
            row->borderAlpha = HexByte(Text(*a));
    }
    return row;
}

std::unique_ptr<YRichTextCell> MakeCell(const YDataTreeAttributeList& attributes)
{
    auto cell = std::make_unique<YRichTextCell>();
    for (const YDataTreeAttribute* a = attributes.m_First; a; a = a->m_Next)
    {
        if (ReadFillAttribute(*cell, *a)) continue;
        if (Is(*a, "width"))
            cell->widthLength = Size(Text(*a));
        else if (Is(*a, "valign"))
            cell->valign = VerticalAlignment(Text(*a));
        else if (Is(*a, "padding"))
            cell->padding = int16_t(Integer(Text(*a)));
        else if (Is(*a, "autosize"))
            cell->autosize = Integer(Text(*a)) != 0;
        else if (Is(*a, "border"))
            cell->border = int16_t(Integer(Text(*a)));
        else if (Is(*a, "borderalpha"))
            cell->borderAlpha = HexByte(Text(*a));
    }
    return cell;
}

// The list item row: a bullet cell sized to its icon and a content cell.
std::unique_ptr<YRichTextRow> MakeListItem(const YDataTreeAttributeList& attributes)
{
    int32_t size = 2;
    for (const YDataTreeAttribute* a = attributes.m_First; a; a = a->m_Next)
        if (Is(*a, "size")) size = Integer(Text(*a));
    auto row = std::make_unique<YRichTextRow>();
    auto bullet = std::make_unique<YRichTextCell>();
    bullet->autosize = true;
    bullet->valign = 1;
    auto icon = std::make_unique<YRichTextImage>();
    icon->source = YRichTextImage::kStdIcon;
    icon->number = size == 1 ? kStdIconBullet1 : size == 2 ? kStdIconBullet2 : kStdIconBullet3;
    bullet->children.push_back(std::move(icon));
    row->children.push_back(std::move(bullet));
    row->children.push_back(std::make_unique<YRichTextCell>());
    return row;
}
}  // namespace

const char* const kRichTextHelpTagSets =
    "<tagset name=\"name\"><l1><cred></tagset>"
    "<tagset name=\"shortcut\"><p><cgreen></tagset>"
    "<tagset name=\"shortcutnop\"><cgreen></tagset>"
    "<tagset name=\"control\"><cgreen></tagset>"
    "<tagset name=\"value\"><cgreen></tagset>"
    "<tagset name=\"reference\"><cred><i></tagset>"
    "<tagset name=\"symbol\"><cgreen></tagset>"
    "<tagset name=\"example\"><i></tagset>"
    "<tagset name=\"range\"><cgreen></tagset>"
    "<tagset name=\"module\"><b><cred></tagset>";

YRichText::YRichText() { ResetBuildState(); }

YRichText::~YRichText() = default;

YRichText::YRichText(const YRichText& other)
    : YRichTextGroup(other), YXMLHandler(), m_Images(other.m_Images)
{
    singleLineDefault = other.singleLineDefault;
    ResetBuildState();
}

void YRichText::ResetBuildState()
{
    m_Fonts.assign(1, -1);
    m_ColorIndexes.assign(1, -1);
    m_Colors.assign(1, YColor());
    m_Alphas.assign(1, 255);
    m_Invert = 0;
    m_Group = this;
    m_Line = nullptr;
    m_Rows.clear();
    m_RefusedRows = 0;
    m_Alignment = 0;
    m_TagSets.clear();
    m_Recording = nullptr;
    m_ReplayDepth = 0;
    m_ReplayedTags = 0;
}

void YRichText::SetText(const YString& markup)
{
    ResetBuildState();
    YXMLScanner scanner;
    scanner.Reset(nullptr);
    scanner.SetLine(markup);
    scanner.m_KeepBlanks = true;
    ParseXML(*this, scanner);
}

// ---- building steps ----------------------------------------------------------------------

void YRichText::NewLine()
{
    auto line = std::make_unique<YRichTextLine>();
    line->flags = uint8_t(m_Alignment | (singleLineDefault ? YRichTextLine::kSingleLine : 0));
    m_Line = line.get();
    m_Group->children.push_back(std::move(line));
    m_Line->runs.emplace_back();
    ApplyStyle();
}

void YRichText::ApplyStyle()
{
    if (!m_Group) return;
    if (!m_Line)
    {
        NewLine();  // styles its first run
        return;
    }
    if (!m_Line->runs.back().text.IsEmpty()) m_Line->runs.emplace_back();
    YRichTextRun& run = m_Line->runs.back();
    run.font = m_Fonts.back();
    run.colorIndex = m_ColorIndexes.back();
    run.color = m_Colors.back();
    run.alpha = m_Alphas.back();
    run.invert = m_Invert > 0;
}

void YRichText::StartLine(const YDataTreeAttributeList& attributes)
{
    if (!m_Group) return;
    NewLine();
    for (const YDataTreeAttribute* a = attributes.m_First; a; a = a->m_Next)
    {
        if (ReadFillAttribute(*m_Line, *a)) continue;
        if (Is(*a, "singleline"))
        {
            if (Integer(Text(*a)) != 0)
                m_Line->flags |= YRichTextLine::kSingleLine;
            else
                m_Line->flags &= uint8_t(~YRichTextLine::kSingleLine);
        }
    }
}

bool YRichText::OnText(const YString& text)
{
    if (!m_Group) return false;
    if (!m_Line) NewLine();
    YRichTextRun& run = m_Line->runs.back();
    if (m_Line->runs.size() == 1 && run.text.IsEmpty())
    {
        int32_t skip = 0;
        while (skip < text.GetLength() && text[skip] <= 32) ++skip;
        if (skip == text.GetLength()) return false;
        run.text.Append(text.Mid(skip, text.GetLength() - skip));
    }
    else
        run.text.Append(text);
    return false;
}

void YRichText::AddInlineElement(std::unique_ptr<YRichTextElement> element)
{
    if (!m_Group) return;
    ApplyStyle();
    YRichTextRun& run = m_Line->runs.back();
    run.text = YString(" ");
    run.element = std::move(element);
    ApplyStyle();
}

void YRichText::AddBlockElement(std::unique_ptr<YRichTextElement> element)
{
    if (m_Group) m_Group->children.push_back(std::move(element));
}

void YRichText::PushFont(int32_t font)
{
    m_Fonts.push_back(font);
    ApplyStyle();
}

void YRichText::PushColor(int32_t index, YColor color)
{
    m_ColorIndexes.push_back(index);
    m_Colors.push_back(color);
    ApplyStyle();
}

void YRichText::PushAlpha(uint8_t alpha)
{
    m_Alphas.push_back(alpha);
    ApplyStyle();
}

template <class T>
void YRichText::Pop(std::vector<T>& stack)
{
    if (stack.size() > 1) stack.pop_back();
    ApplyStyle();
}

void YRichText::PopColor()
{
    if (m_ColorIndexes.size() > 1)
    {
        m_ColorIndexes.pop_back();
        m_Colors.pop_back();
    }
    ApplyStyle();
}

void YRichText::OpenRow(std::unique_ptr<YRichTextRow> row)
{
    if (!m_Group) return;
    if (int32_t(m_Rows.size()) >= kMaxRowNesting)
    {
        ++m_RefusedRows;
        return;
    }
    m_Rows.push_back(row.get());
    m_Group->children.push_back(std::move(row));
    m_Group = nullptr;
    m_Line = nullptr;
}

void YRichText::CloseRow(bool listItem)
{
    if (m_RefusedRows > 0)
    {
        --m_RefusedRows;
        return;
    }
    if (m_Rows.empty())
    {
        if (listItem) throw YException(YString("Index out of range."));
        return;
    }
    m_Rows.pop_back();
    if (m_Rows.empty())
        m_Group = this;
    else
    {
        YRichTextRow* row = m_Rows.back();
        m_Group = row->children.empty() ? nullptr : static_cast<YRichTextGroup*>(row->children.back().get());
    }
    m_Line = nullptr;
}

// ---- tags --------------------------------------------------------------------------------

bool YRichText::OnElement(const YString& name, YDataTreeAttributeList& attributes, bool closing)
{
    // Tag sets are defined before anything else is looked at.
    if (FindTag(name) == RichTag::kTagSet)
    {
        if (closing)
            m_Recording = nullptr;
        else
        {
            auto set = std::make_unique<YRichTextTagSet>();
            for (const YDataTreeAttribute* a = attributes.m_First; a; a = a->m_Next)
                if (Is(*a, "name")) set->name = Text(*a);
            m_Recording = set.get();
            m_TagSets.push_back(std::move(set));
        }
        return false;
    }
    if (m_Recording)
    {
        YRichTextTagSet::Tag tag;
        tag.name = name;
        tag.attributes = std::make_unique<YDataTreeAttributeList>(attributes);
        tag.closing = closing;
        m_Recording->tags.push_back(std::move(tag));
        return false;
    }
    if (!Dispatch(name, attributes, closing)) ReplayTagSets(name, closing);
    return false;
}

bool YRichText::Dispatch(const YString& name, const YDataTreeAttributeList& attributes, bool closing)
{
    const int32_t tag = FindTag(name);
    switch (tag)
    {
    case RichTag::kBold:
    case RichTag::kItalic:
    case RichTag::kSmall:
    case RichTag::kLarge1:
    case RichTag::kLarge2:
    case RichTag::kLarge3:
    case RichTag::kLarge4:
        if (closing)
            Pop(m_Fonts);
        else
            PushFont(tag - RichTag::kBold + 1);
        return true;
    case RichTag::kNormal:
        if (closing)
            Pop(m_Fonts);
        else
            PushFont(0);
        return true;
    case RichTag::kColorDefault:
    case RichTag::kColorRed:
    case RichTag::kColorGreen:
    case RichTag::kColorBlue:
        if (closing)
            PopColor();
        else
            PushColor(tag == RichTag::kColorDefault ? 0 : tag - RichTag::kColorRed + 2, YColor());
        return true;
    case RichTag::kColorInvert:
        // A stray closing tag never leaves the counter below 0, so a later "ci" still inverts.
        m_Invert = closing ? std::max(m_Invert - 1, 0) : m_Invert + 1;
        ApplyStyle();
        return true;
    case RichTag::kColor:
        if (closing)
            PopColor();
        else
            for (const YDataTreeAttribute* a = attributes.m_First; a; a = a->m_Next)
                if (Is(*a, "color")) PushColor(0, Color(Text(*a)));
        return true;
    case RichTag::kAlpha:
        if (closing)
            Pop(m_Alphas);
        else
        {
            uint8_t alpha = 255;
            for (const YDataTreeAttribute* a = attributes.m_First; a; a = a->m_Next)
                if (Is(*a, "value")) alpha = uint8_t(Integer(Text(*a)));
            PushAlpha(alpha);
        }
        return true;
    case RichTag::kLeft:
    case RichTag::kCenter:
    case RichTag::kRight:
    case RichTag::kJustify:
        if (closing)
            EndLine();
        else
        {
            m_Alignment = uint8_t(tag - RichTag::kLeft);
            StartLine(attributes);
        }
        return true;
    case RichTag::kParagraph:
        if (closing)
            EndLine();
        else
            StartLine(attributes);
        return true;
    case RichTag::kHeader1:
    case RichTag::kHeader2:
        if (closing)
        {
            Pop(m_Fonts);
            StartLine(attributes);
            StartLine(attributes);
        }
        else
        {
            if (m_Line)
            {
                StartLine(attributes);
                StartLine(attributes);
            }
            PushFont(tag == RichTag::kHeader1 ? 4 : 5);
        }
        return true;
    case RichTag::kRow:
        if (closing)
            CloseRow(false);
        else
            OpenRow(MakeRow(attributes));
        return true;
    case RichTag::kCell:
        if (m_RefusedRows > 0 || m_Rows.empty()) return true;
        if (closing)
        {
            if (!m_Rows.back()->children.empty()) m_Group = nullptr, m_Line = nullptr;
        }
        else
        {
            auto cell = MakeCell(attributes);
            m_Group = cell.get();
            m_Line = nullptr;
            m_Rows.back()->children.push_back(std::move(cell));
        }
        return true;
    case RichTag::kImage:
        if (!closing) AddInlineElement(MakeImage(attributes));
        return true;
    case RichTag::kHLine:
        if (!closing && m_Group)
        {
            AddBlockElement(MakeHLine(attributes));
            m_Line = nullptr;
        }
        return true;
    case RichTag::kRectangle:
        if (!closing) AddBlockElement(MakeRectangle(attributes));
        return true;
    case RichTag::kIndicator:
        if (!closing) AddBlockElement(MakeIndicator(attributes));
        return true;
    case RichTag::kListItem:
        if (closing)
            CloseRow(true);
        else if (m_Group)
        {
            auto row = MakeListItem(attributes);
            YRichTextGroup* content = static_cast<YRichTextGroup*>(row->children.back().get());
            const bool opened = int32_t(m_Rows.size()) < kMaxRowNesting;
            OpenRow(std::move(row));
            if (opened) m_Group = content;
        }
        return true;
    case RichTag::kSpacer:
        OnText(YString(" "));
        return true;
    default:
        return false;
    }
}

bool YRichText::ReplayTagSets(const YString& name, bool closing)
{
    bool found = false;
    for (size_t s = 0; s < m_TagSets.size(); ++s)
    {
        YRichTextTagSet& set = *m_TagSets[s];
        if (set.name.CompareNoCase(name) != 0) continue;
        found = true;
        // A set that names itself (directly or through others) is replayed once, not again
        // inside itself; chains and fan-out of sets are bounded in depth and in total.
        if (set.replaying || m_ReplayDepth >= kMaxReplayDepth) continue;
        set.replaying = true;
        ++m_ReplayDepth;
        const size_t n = set.tags.size();
        for (size_t k = 0; k < n && m_ReplayedTags < kReplayBudget; ++k)
        {
            const YRichTextTagSet::Tag& tag = closing ? set.tags[n - 1 - k] : set.tags[k];
            if (closing && tag.closing) continue;
            ++m_ReplayedTags;
            YDataTreeAttributeList attributes;
            if (!closing) attributes = *tag.attributes;
            OnElement(tag.name, attributes, closing ? true : tag.closing);
        }
        --m_ReplayDepth;
        set.replaying = false;
    }
    return found;
}

// ---- image map and measuring ---------------------------------------------------------------

const YRichText::ImageSlot* YRichText::FindImage(int32_t code) const
{
    const int32_t home = HomeSlot(code);
    for (int32_t i = 0; i < kImageSlots; ++i)
    {
        const ImageSlot& slot = m_Images[size_t((home + i) & 63)];
        if (slot.key == code) return &slot;
    }
    return nullptr;
}

bool YRichText::SetImage(int32_t code, const YBitmap* image, const YBitmap* second)
{
    const int32_t home = HomeSlot(code);
    for (int32_t i = 0; i < kImageSlots; ++i)
    {
        ImageSlot& slot = m_Images[size_t((home + i) & 63)];
        if (slot.key == code || slot.key == -1)
        {
            slot = {code, image, second};
            return true;
        }
    }
    return false;
}

YRichTextPaintContext YRichText::MakeContext(YDrawer& drawer, int32_t fontIndex, YColor color) const
{
    YRichTextPaintContext context;
    context.document = this;
    context.drawer = &drawer;
    context.defaultFont = fontIndex < 0 ? 0 : fontIndex;
    context.defaultColor = color.m_Alpha == 0 ? drawer.GetColor(0) : color;
    return context;
}

int32_t YRichText::GetWidthForHeight(YDrawer& drawer, int32_t height, int32_t fontIndex)
{
    if (children.empty()) return 0;
    const YRichTextPaintContext context = MakeContext(drawer, fontIndex, drawer.GetColor(0));
    int32_t low = 0, high = 0;
    for (auto& child : children)
    {
        low = std::max(low, child->GetMinWidth(context));
        int32_t used = 0;
        child->Measure(context, 0x7FFFFFFF, used);
        high = std::max(high, used);
    }
    while (high - low > 1)
    {
        const int32_t mid = low + (high - low) / 2;
        int64_t sum = 0;
        for (auto& child : children)
        {
            int32_t used = 0;
            sum += child->Measure(context, mid, used);
        }
        if (sum > height)
            low = mid;
        else
            high = mid;
    }
    return high;
}

void PaintRichText(YRichText& document, YDrawer& drawer, YRect rect, int32_t fontIndex, YColor color, bool highlighted)
{
    const YRichTextPaintContext context = document.MakeContext(drawer, fontIndex, color);
    document.Layout(context, rect.Width(), rect.Height());
    YRect area = rect;
    const bool state = document.PaintFill(context, area, highlighted, 0, 255);
    document.PaintChildren(context, rect, state);
}
