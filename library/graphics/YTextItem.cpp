#include "graphics/YTextItem.h"

#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "graphics/YFontFace.h"
#include "graphics/YImageRef.h"
#include "graphics/YRichText.h"
#include "graphics/YTextLayout.h"

#include <algorithm>

namespace
{
// Style metrics the item reads: spacing across and down, border across and down.
enum : int32_t { kMetricSpaceX = 0, kMetricSpaceY = 1, kMetricBorderX = 2, kMetricBorderY = 3 };
constexpr int32_t kUnboundedHeight = 0x7FFFFFFE;
}  // namespace

struct YTextItem::Metrics
{
    int32_t hb = 0, vb = 0, gap = 0;
    int32_t iw = 0, ih = 0;
    bool hasImage = false;
    bool vertical = false;
    bool showsText = false;  // the text flag and a text that is not empty
    YString shown;
    const YFont* font = nullptr;
};

YTextItem::YTextItem() = default;

YTextItem::YTextItem(const YTextItem& other)
    : flags(other.flags), text(other.text), textAlignment(other.textAlignment), alpha(other.alpha),
      colorIndex(other.colorIndex), color(other.color), imageAlignment(other.imageAlignment),
      imageAlpha(other.imageAlpha), iconColorIndex(other.iconColorIndex), imageKind(other.imageKind),
      image(other.image), imageNumber(other.imageNumber), imagePosition(other.imagePosition),
      imageSpacing(other.imageSpacing), borderX(other.borderX), borderY(other.borderY), fitMode(other.fitMode),
      m_TextCallback(other.m_TextCallback), m_ImageCallback(other.m_ImageCallback),
      m_PaintCallback(other.m_PaintCallback), m_OwnedBitmap(other.m_OwnedBitmap)
{
    if (other.m_Content) m_Content = (other.flags & kOwnsContent) ? other.m_Content->Clone().release() : other.m_Content;
    if (other.m_RichText) m_RichText = std::make_unique<YRichText>(*other.m_RichText);
}

YTextItem::~YTextItem() { DropOwned(); }

void YTextItem::DropOwned()
{
    if (flags & kOwnsContent) delete m_Content;
    m_Content = nullptr;
    m_RichText.reset();
    m_OwnedBitmap.reset();
}

void YTextItem::Clear()
{
    DropOwned();
    flags = 0;
    text.Clear();
    m_TextCallback = nullptr;
    m_ImageCallback = nullptr;
    m_PaintCallback = nullptr;
    textAlignment = 0x08;
    alpha = 255;
    colorIndex = 0;
    fontIndex = -1;
    imageAlignment = 0;
    imageAlpha = 255;
    iconColorIndex = 1;
    imageKind = kBitmap;
    image = nullptr;
    imageNumber = 0;
    imagePosition = kImageLeft;
    imageSpacing = 0;
}

void YTextItem::SetText(const YString& value)
{
    flags |= kShowsText;
    text = value;
    m_TextCallback = nullptr;
}

void YTextItem::SetBitmap(YBitmap* bitmap)
{
    imageKind = kBitmap, image = bitmap;
    flags |= kShowsImage;
}

void YTextItem::SetAlphaMask(YAlphaMask* mask, int32_t index)
{
    imageKind = kAlphaMask, image = mask, iconColorIndex = index;
    flags |= kShowsImage;
}

void YTextItem::SetStdIcon(int32_t number)
{
    imageKind = kStdIcon, imageNumber = number, image = nullptr;
    flags |= kShowsImage;
}

void YTextItem::SetMessageIcon(int32_t number)
{
    imageKind = kMessageIcon, imageNumber = number, image = nullptr;
    flags |= kShowsImage;
}

void YTextItem::SetImageCallback(ImageCallback callback)
{
    imageKind = kImageCallback, image = nullptr;
    m_ImageCallback = std::move(callback);
    flags |= kShowsImage;
}

void YTextItem::SetRichText(std::unique_ptr<YRichText> document)
{
    Clear();
    flags |= kShowsRichText;
    m_RichText = std::move(document);
}

void YTextItem::SetRichTextMarkup(const YString& markup)
{
    const bool singleLine = (textAlignment & kTextSingleLine) != 0;
    auto document = std::make_unique<YRichText>();
    document->singleLineDefault = singleLine;
    SetRichText(std::move(document));
    m_RichText->SetText(markup);
}

void YTextItem::SetBorder(YPoint border)
{
    borderX = int16_t(border.x), borderY = int16_t(border.y);
    flags |= kBorderX | kBorderY;
}

void YTextItem::SetPaintCallback(PaintCallback callback)
{
    m_PaintCallback = std::move(callback);
    flags |= kCustomPainter;
}

void YTextItem::SetContent(std::unique_ptr<YTextItemContent> content)
{
    if (flags & kOwnsContent) delete m_Content;
    m_Content = content.release();
    flags |= kCustomPainter | kOwnsContent;
}

void YTextItem::SetOwnedBitmap(std::unique_ptr<YBitmap> bitmap)
{
    m_OwnedBitmap = std::shared_ptr<YBitmap>(std::move(bitmap));
    SetBitmap(m_OwnedBitmap.get());
}

// ---- derived values --------------------------------------------------------------------------

YString YTextItem::GetRawText(const YImageRef& holder) const
{
    if (!m_TextCallback) return text;
    YString out;
    m_TextCallback(out, holder);
    return out;
}

YString YTextItem::GetShownText(const YImageRef& holder) const
{
    YString shown = GetRawText(holder);
    static const YString kHash(" # ");
    for (int32_t at = shown.FindNoCase(kHash, 0); at >= 0; at = shown.FindNoCase(kHash, at + 1))
        shown.Replace(at, 3, YString(" "));
    return shown;
}

const YBitmapBase* YTextItem::ResolveImage(const YImageRef& holder, YDrawer& drawer, int32_t request) const
{
    switch (imageKind)
    {
    case kStdIcon: return drawer.GetStyleMask(imageNumber);
    case kMessageIcon: return drawer.GetStyleBitmap(imageNumber);
    case kImageCallback: return m_ImageCallback ? m_ImageCallback(holder, request) : nullptr;
    default: return image;
    }
}

YTextItem::Metrics YTextItem::Measure(const YImageRef& holder, YDrawer& drawer) const
{
    Metrics m;
    m.hb = (flags & kBorderX) ? borderX : drawer.GetStyleMetric(kMetricBorderX);
    m.vb = (flags & kBorderY) ? borderY : drawer.GetStyleMetric(kMetricBorderY);
    m.gap = std::max(drawer.GetStyleMetric(imagePosition > 1 ? kMetricSpaceY : kMetricSpaceX), imageSpacing);
    m.hasImage = (flags & kShowsImage) != 0;
    if (m.hasImage)
    {
        const YPoint size = YScaledImageSize(drawer, ResolveImage(holder, drawer));
        m.iw = size.x, m.ih = size.y;
    }
    m.vertical = imagePosition == kImageBelow || imagePosition == kImageAbove;
    if (flags & kShowsText)
    {
        m.shown = GetShownText(holder);
        m.showsText = !m.shown.IsEmpty();
    }
    m.font = drawer.GetFont(fontIndex);
    return m;
}

int32_t YTextItem::TextHeightForWidth(YDrawer& drawer, const YString& shown, int32_t width, int32_t& widest) const
{
    YTextGlyphSource source(shown, drawer.GetFont(fontIndex));
    widest = 0;
    return YTextLayout::GetHeightForWidth(&source, width, widest, textAlignment);
}

namespace
{
int32_t TextWidthForHeight(YDrawer& drawer, int32_t fontIndex, const YString& shown, int32_t height, uint8_t alignment)
{
    YTextGlyphSource source(shown, drawer.GetFont(fontIndex));
    return YTextLayout::GetWidthForHeight(&source, height, alignment);
}

int32_t ElementsHeight(YRichText& document, const YRichTextPaintContext& context, int32_t width, int32_t& used)
{
    int32_t sum = 0;
    used = 0;
    for (auto& child : document.children)
    {
        int32_t w = 0;
        sum += child->Measure(context, width, w);
        used = std::max(used, w);
    }
    return sum;
}

int32_t NaturalHeight(YRichText& document, const YRichTextPaintContext& context)
{
    int32_t sum = 0;
    for (auto& child : document.children) sum += child->GetMinHeight(context);
    return sum;
}
}  // namespace

// ---- measuring -------------------------------------------------------------------------------

int32_t YTextItem::GetHeightForWidth(const YImageRef& holder, YDrawer& drawer, int32_t width, int32_t* usedWidth) const
{
    const Metrics m = Measure(holder, drawer);
    const int32_t cw = width - 2 * m.hb;
    int32_t height = 0, used = 0;
    if (flags & kCustomPainter)
    {
        if (m_PaintCallback || !m_Content)
        {
            if (usedWidth) *usedWidth = 0;
            return 0;
        }
        height = m_Content->GetHeightForWidth(holder, drawer, cw, used);
    }
    else if ((flags & kShowsRichText) && m_RichText)
    {
        const YRichTextPaintContext context = m_RichText->MakeContext(drawer, fontIndex, drawer.GetColor(0));
        height = ElementsHeight(*m_RichText, context, cw, used);
    }
    else if (m.showsText)
    {
        int32_t widest = 0;
        if (m.hasImage && m.vertical)
        {
            height = TextHeightForWidth(drawer, m.shown, cw, widest) + m.ih + m.gap;
            used = std::max(widest, m.iw);
        }
        else if (m.hasImage)
        {
            height = std::max(TextHeightForWidth(drawer, m.shown, cw - m.iw - m.gap, widest), m.ih);
            used = m.iw + m.gap + widest;
        }
        else
            height = TextHeightForWidth(drawer, m.shown, cw, used);
    }
    else
        height = m.ih, used = m.iw;
    if (usedWidth) *usedWidth = used + 2 * m.hb;
    return height + 2 * m.vb;
}

int32_t YTextItem::GetWidthForHeight(const YImageRef& holder, YDrawer& drawer, int32_t height) const
{
    const Metrics m = Measure(holder, drawer);
    const int32_t ch = height - 2 * m.vb;
    int32_t width = 0;
    if (flags & kCustomPainter)
    {
        if (m_PaintCallback || !m_Content) return 0;
        width = m_Content->GetWidthForHeight(holder, drawer, ch);
    }
    else if ((flags & kShowsRichText) && m_RichText)
        width = m_RichText->GetWidthForHeight(drawer, ch, fontIndex);
    else if (!(flags & kShowsText) || !m.showsText)
        width = m.iw;
    else if (m.hasImage && m.vertical)
        width = std::max(m.iw, TextWidthForHeight(drawer, fontIndex, m.shown, ch - m.ih - m.gap, textAlignment));
    else if (m.hasImage)
        width = m.gap + m.iw + TextWidthForHeight(drawer, fontIndex, m.shown, ch, textAlignment);
    else
        width = TextWidthForHeight(drawer, fontIndex, m.shown, ch, textAlignment);
    return width + 2 * m.hb;
}

void YTextItem::GetSize(const YImageRef& holder, YDrawer& drawer, int32_t& width, int32_t& height) const
{
    const Metrics m = Measure(holder, drawer);
    width = height = 0;
    if (flags & kCustomPainter)
    {
        if (!m_PaintCallback && m_Content)
        {
            const YPoint size = m_Content->GetNaturalSize(holder, drawer);
            width = size.x, height = size.y;
        }
    }
    else if ((flags & kShowsRichText) && m_RichText)
    {
        const YRichTextPaintContext context = m_RichText->MakeContext(drawer, fontIndex, drawer.GetColor(0));
        height = NaturalHeight(*m_RichText, context);
        width = m_RichText->GetWidthForHeight(drawer, height, fontIndex);
    }
    else if (flags & kShowsText)
    {
        int32_t tw = 0, th = 0;
        if (m.showsText && m.font)
        {
            const YTextSize size = m.font->MeasureText(m.shown);
            tw = size.width, th = size.height;
        }
        else if (m.font && m.font->GetFace())
            th = m.font->GetFace()->lineHeight;
        if (m.hasImage && m.vertical)
            width = std::max(m.iw, tw), height = m.ih + th + m.gap;
        else if (m.hasImage)
            width = m.iw + tw + m.gap, height = std::max(m.ih, th);
        else
            width = tw, height = th;
    }
    else if (m.hasImage)
        width = m.iw, height = m.ih;
    if (width > 0) width += 2 * m.hb;
    height += 2 * m.vb;
}

int32_t YTextItem::GetMinimumWidth(const YImageRef& holder, YDrawer& drawer) const
{
    const Metrics m = Measure(holder, drawer);
    int32_t width = 0;
    if (flags & kCustomPainter)
        width = (m_PaintCallback || !m_Content) ? 0 : m_Content->GetMinimumWidth(holder, drawer);
    else if ((flags & kShowsRichText) && m_RichText)
        width = m_RichText->GetMinWidth(m_RichText->MakeContext(drawer, fontIndex, drawer.GetColor(0)));
    else if (m.showsText)
    {
        YTextGlyphSource source(m.shown, m.font);
        const int32_t w = YTextLayout::GetMinimumWidth(&source, textAlignment);
        if (m.vertical)
            width = std::max(w, m.iw);
        else
            width = m.iw + w + (m.hasImage ? m.gap : 0);
    }
    else
        width = m.iw;
    return width + 2 * m.hb;
}

int32_t YTextItem::GetHeight(const YImageRef& holder, YDrawer& drawer) const
{
    const Metrics m = Measure(holder, drawer);
    int32_t height = 0;
    if (flags & kCustomPainter)
        height = (m_PaintCallback || !m_Content) ? 0 : m_Content->GetNaturalHeight(holder, drawer);
    else if ((flags & kShowsRichText) && m_RichText)
        height = NaturalHeight(*m_RichText, m_RichText->MakeContext(drawer, fontIndex, drawer.GetColor(0)));
    else if (m.showsText)
    {
        YTextGlyphSource source(m.shown, m.font);
        YTextLayout layout;
        layout.Begin(YRect{0, 0, kUnboundedHeight, kUnboundedHeight}, &source, 0);
        const int32_t th = layout.totalHeight;
        if (m.vertical)
            height = m.ih + th + (m.hasImage ? m.gap : 0);
        else
            height = std::max(m.ih, th);
    }
    else
        height = m.ih;
    return height + 2 * m.vb;
}

bool YTextItem::HasHeightForWidth(const YImageRef&) const
{
    if (flags & kCustomPainter) return !m_PaintCallback && m_Content && m_Content->HasHeightForWidth();
    if ((flags & kShowsRichText) && m_RichText) return m_RichText->IsMultiline();
    if (flags & kShowsText) return !(textAlignment & kTextSingleLine);
    return false;
}

// ---- painting --------------------------------------------------------------------------------

void YTextItem::Paint(const YImageRef& holder, YDrawer& drawer, YRect rect, int32_t mode, uint8_t overall) const
{
    const Metrics m = Measure(holder, drawer);
    YColor textColor = colorIndex == -1 ? color : drawer.GetColor(colorIndex);
    textColor.m_Alpha = uint8_t(((((textColor.m_Alpha + 1) * alpha) >> 8) + 1) * overall >> 8);
    YFont* font = drawer.GetFont(fontIndex);

    // Fitting: the measured content box inside rect.
    YRect box = rect;
    const int32_t fit = mode >= 0 ? mode : fitMode;
    if (fit != kFitWhole)
    {
        const int32_t w = rect.Width();
        const int32_t h = GetHeightForWidth(holder, drawer, w);
        const int32_t cw = GetWidthForHeight(holder, drawer, h);
        if (h >= 1 && cw >= 1)
        {
            if (!(fit & kFitFullWidth))
            {
                const int32_t mw = std::min(cw, w);
                if (fit & kFitRight)
                    box.left = box.right - mw + 1;
                else
                    box.left += (box.right - box.left - mw + 1) / 2, box.right = box.left + mw - 1;
            }
            if (!(fit & kFitFullHeight))
            {
                const int32_t mh = std::min(h, rect.Height());
                if (fit & kFitBottom)
                    box.top = box.bottom - mh + 1;
                else
                    box.top += (box.bottom - mh - box.top + 1) / 2, box.bottom = box.top + mh - 1;
            }
        }
    }
    const YRect b{box.left + m.hb, box.top + m.vb, box.right - m.hb, box.bottom - m.vb};
    YDrawerClipGuard clip(&drawer, rect, true);
    if (clip.IsEmpty()) return;

    if (flags & kCustomPainter)
    {
        if (m_PaintCallback)
            m_PaintCallback(holder, drawer, b, textColor.m_Alpha);
        else if (m_Content)
            m_Content->Paint(holder, drawer, b);
        return;
    }
    if (flags & kShowsRichText)
    {
        if (m_RichText)
            PaintRichText(*m_RichText, drawer, b, fontIndex, colorIndex == -1 ? textColor : YColor(), false);
        return;
    }
    const uint8_t imageAlphaNow = uint8_t(((overall + 1) * imageAlpha) >> 8);
    const YBitmapBase* picture = m.hasImage ? ResolveImage(holder, drawer) : nullptr;
    if (m.showsText && m.hasImage)
    {
        YRect t = b, i = b;
        switch (imagePosition)
        {
        case kImageRight: t.right = b.right - m.gap - m.iw, i.left = b.right - m.iw + 1; break;
        case kImageLeft: t.left = b.left + m.iw + m.gap, i.right = b.left + m.iw - 1; break;
        case kImageBelow: t.bottom = b.bottom - m.ih - m.gap, i.top = b.bottom - m.ih + 1; break;
        case kImageAbove: t.top = b.top + m.ih + m.gap, i.bottom = b.top + m.ih - 1; break;
        default: return;
        }
        drawer.OutputAlignedText(font, t, m.shown, textAlignment, textColor, kBlendAlphaBlend);
        PaintImage(drawer, i, picture, imageAlphaNow);
    }
    else if (m.showsText)
    {
        YRect t = b;
        drawer.OutputAlignedText(font, t, m.shown, textAlignment, textColor, kBlendAlphaBlend);
    }
    else if (m.hasImage)
        PaintImage(drawer, b, picture, imageAlphaNow);
}

void YTextItem::PaintImage(YDrawer& drawer, YRect box, const YBitmapBase* picture, uint8_t a) const
{
    if (!picture) return;
    const YPoint size = YScaledImageSize(drawer, picture);
    const YRect whole{0, 0, picture->GetWidth() - 1, picture->GetHeight() - 1};
    if (imageKind == kAlphaMask || imageKind == kStdIcon)
    {
        YColor tint = iconColorIndex == -1 ? color : drawer.GetColor(iconColorIndex);
        tint.m_Alpha = uint8_t((a * (tint.m_Alpha + 1)) >> 8);
        // The fitted painter caches the mask's coloured form on the mask itself.
        auto* mask = const_cast<YAlphaMask*>(static_cast<const YAlphaMask*>(picture));
        drawer.PaintImageFitted(box, mask, whole, imageAlignment, tint, kBlendAlphaBlend, size);
        return;
    }
    const uint8_t opacity = uint8_t((a * (drawer.GetColor(1).m_Alpha + 1)) >> 8);
    drawer.PaintImageFittedRect(box, static_cast<const YBitmap*>(picture), whole, imageAlignment, opacity,
                                kBlendAlphaBlend, size);
}
