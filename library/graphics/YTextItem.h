// The caption item of controls, menu entries, list rows and value labels: a text, an image, or
// both side by side or stacked, or instead a rich-text document or a custom painter, with its
// font, colours, alpha, borders and the rule for fitting it into a rectangle. Items are shared
// through YImageRef (YImageRef.h), which copies one before a change while it is shared; every
// measuring and painting operation takes that holder (text and image callbacks receive it) and
// the drawer that supplies the style's fonts, colours, metrics, icons and zoom.
//
// Threads: the GUI thread (holders may be copied and dropped anywhere; see YImageRef.h).
#pragma once

#include "core/YColor.h"
#include "core/YString.h"
#include "graphics/YGraphicsTypes.h"

#include <cstdint>
#include <functional>
#include <memory>

class YAlphaMask;
class YBitmap;
class YBitmapBase;
class YDataTreeNode;
class YDrawer;
class YImageRef;
class YRichText;

// A painter that draws an item's whole content itself.
class YTextItemContent
{
public:
    virtual ~YTextItemContent() = default;
    virtual std::unique_ptr<YTextItemContent> Clone() const = 0;
    virtual void Paint(const YImageRef& holder, YDrawer& drawer, YRect rect) = 0;
    virtual YPoint GetNaturalSize(const YImageRef& holder, YDrawer& drawer) = 0;
    virtual bool HasHeightForWidth() const = 0;
    virtual int32_t GetWidthForHeight(const YImageRef& holder, YDrawer& drawer, int32_t height) = 0;
    virtual int32_t GetHeightForWidth(const YImageRef& holder, YDrawer& drawer, int32_t width, int32_t& usedWidth) = 0;
    virtual int32_t GetMinimumWidth(const YImageRef& holder, YDrawer& drawer) = 0;
    virtual int32_t GetNaturalHeight(const YImageRef& holder, YDrawer& drawer) = 0;
};

class YTextItem
{
public:
    enum Flags : uint16_t
    {
        kShowsText = 0x01,
        kShowsImage = 0x02,
        kCustomPainter = 0x04,
        kShowsRichText = 0x08,
        kOwnsContent = 0x10,
        kBorderX = 0x20,
        kBorderY = 0x40,
    };
    enum ImageKind : int32_t { kBitmap = 0, kAlphaMask = 1, kStdIcon = 2, kMessageIcon = 3, kImageCallback = 4 };
    enum ImagePosition : int32_t { kImageRight = 0, kImageLeft = 1, kImageBelow = 2, kImageAbove = 3 };
    // Fit modes: bits 0-1 across (0 centred and shrunk, 1 full width, 2 shrunk at the right),
    // bits 2-3 down (0 centred and shrunk, 4 full height, 8 shrunk at the bottom); 5 also skips
    // measuring.
    enum : uint8_t { kFitFullWidth = 0x01, kFitRight = 0x02, kFitFullHeight = 0x04, kFitBottom = 0x08, kFitWhole = 5 };

    using TextCallback = std::function<void(YString& text, const YImageRef& holder)>;
    using ImageCallback = std::function<YBitmap*(const YImageRef& holder, int32_t request)>;
    using PaintCallback = std::function<void(const YImageRef& holder, YDrawer& drawer, YRect rect, uint8_t alpha)>;

    YTextItem();
    // Copies every field; an owned painter is cloned and the rich text copied deeply. An owned
    // bitmap is shared by the copies and freed with the last of them: the item a copy was made
    // from may still be shown through other holders.
    YTextItem(const YTextItem& other);
    YTextItem& operator=(const YTextItem&) = delete;
    virtual ~YTextItem();

    // Back to an empty item; the colour, the borders and the fit mode stay.
    void Clear();
    void SetText(const YString& text);
    void SetBitmap(YBitmap* bitmap);
    void SetAlphaMask(YAlphaMask* mask, int32_t colorIndex);
    void SetStdIcon(int32_t number);
    void SetMessageIcon(int32_t number);
    void SetImageCallback(ImageCallback callback);
    // Clears the item and shows the document, which it owns from then on.
    void SetRichText(std::unique_ptr<YRichText> document);
    // Clears the item and shows the markup, keeping the single-line bit of the text alignment.
    void SetRichTextMarkup(const YString& markup);
    void SetBorder(YPoint border);
    void SetTextCallback(TextCallback callback) { m_TextCallback = std::move(callback); }
    void SetPaintCallback(PaintCallback callback);
    void SetContent(std::unique_ptr<YTextItemContent> content);
    // Shows a bitmap that the item owns.
    void SetOwnedBitmap(std::unique_ptr<YBitmap> bitmap);
    // Reads the caption attributes of a description node ("stml", "text", "icon", "bitmap",
    // "font", "alignment", "borderx", "bordery", "spacebetweentextandbitmap").
    void LoadDescription(const YDataTreeNode& node);

    // The image to draw: the bitmap or mask, the style's icon of the number, or the callback's.
    const YBitmapBase* ResolveImage(const YImageRef& holder, YDrawer& drawer, int32_t request = 0) const;

    // ---- measuring (all results include the borders) ----
    void GetSize(const YImageRef& holder, YDrawer& drawer, int32_t& width, int32_t& height) const;
    int32_t GetHeightForWidth(const YImageRef& holder, YDrawer& drawer, int32_t width, int32_t* usedWidth = nullptr) const;
    int32_t GetWidthForHeight(const YImageRef& holder, YDrawer& drawer, int32_t height) const;
    int32_t GetMinimumWidth(const YImageRef& holder, YDrawer& drawer) const;
    int32_t GetHeight(const YImageRef& holder, YDrawer& drawer) const;
    bool HasHeightForWidth(const YImageRef& holder) const;

    // Paints into rect with the fit mode (-1: the item's own) and an overall alpha.
    void Paint(const YImageRef& holder, YDrawer& drawer, YRect rect, int32_t fitMode = -1, uint8_t alpha = 255) const;
    // Paints an image fitted into box (never enlarged, aspect kept) with the image alignment.
    void PaintImage(YDrawer& drawer, YRect box, const YBitmapBase* image, uint8_t alpha) const;

    // The text before " # " becomes one blank (the callback's when there is one).
    YString GetRawText(const YImageRef& holder) const;
    // The text as shown.
    YString GetShownText(const YImageRef& holder) const;

    uint16_t flags = 0;
    YString text;
    uint8_t textAlignment = 0x08;
    uint8_t alpha = 255;
    int32_t colorIndex = 0;
    YColor color = YColor::FromARGB(0xFFFFFFFF);
    int32_t fontIndex = -1;  // -1: the control's font
    uint8_t imageAlignment = 0;
    uint8_t imageAlpha = 255;
    int32_t iconColorIndex = 1;
    int32_t imageKind = kBitmap;
    const YBitmapBase* image = nullptr;  // kinds 0 and 1; not owned
    int32_t imageNumber = 0;             // kinds 2 and 3
    int32_t imagePosition = kImageLeft;
    int32_t imageSpacing = 0;
    int16_t borderX = 0, borderY = 0;
    uint8_t fitMode = kFitWhole;

    const YRichText* GetRichText() const { return m_RichText.get(); }
    YRichText* GetRichText() { return m_RichText.get(); }
    YTextItemContent* GetContent() const { return m_Content; }
    const YBitmap* GetOwnedBitmap() const { return m_OwnedBitmap.get(); }
    const TextCallback& GetTextCallback() const { return m_TextCallback; }

private:
    // Everything measuring needs once: borders, gap, the image's size and the text's font.
    struct Metrics;
    Metrics Measure(const YImageRef& holder, YDrawer& drawer) const;
    void DropOwned();
    int32_t TextHeightForWidth(YDrawer& drawer, const YString& shown, int32_t width, int32_t& widest) const;

    TextCallback m_TextCallback;
    ImageCallback m_ImageCallback;
    PaintCallback m_PaintCallback;
    YTextItemContent* m_Content = nullptr;  // owned when flag kOwnsContent
    std::unique_ptr<YRichText> m_RichText;
    std::shared_ptr<YBitmap> m_OwnedBitmap;
};
