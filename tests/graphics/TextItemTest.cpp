// Caption items and their shared references: measuring and fitting, painting through the
// software drawer, copy on write, the makers and the description loader.
#include "FontTestUtil.h"
#include "GraphicsTestUtil.h"
#include "RichTextTestUtil.h"

#include "core/YVariant.h"
#include "graphics/YFontFace.h"
#include "graphics/YImageRef.h"
#include "io/YDataTreeNode.h"
#include "support/TestStyle.h"

#include <gtest/gtest.h>

namespace TextItemTest
{
using namespace rich_text_test_util;

// A painter that counts its copies and destructions.
struct Counts
{
    int clones = 0, destroyed = 0;
};
class CountingContent : public YTextItemContent
{
public:
    explicit CountingContent(Counts& counts) : m_Counts(counts) {}
    ~CountingContent() override { ++m_Counts.destroyed; }
    std::unique_ptr<YTextItemContent> Clone() const override
    {
        ++m_Counts.clones;
        return std::make_unique<CountingContent>(m_Counts);
    }
    void Paint(const YImageRef&, YDrawer&, YRect) override {}
    YPoint GetNaturalSize(const YImageRef&, YDrawer&) override { return {7, 5}; }
    bool HasHeightForWidth() const override { return false; }
    int32_t GetWidthForHeight(const YImageRef&, YDrawer&, int32_t) override { return 7; }
    int32_t GetHeightForWidth(const YImageRef&, YDrawer&, int32_t, int32_t& used) override { return used = 7, 5; }
    int32_t GetMinimumWidth(const YImageRef&, YDrawer&) override { return 7; }
    int32_t GetNaturalHeight(const YImageRef&, YDrawer&) override { return 5; }

private:
    Counts& m_Counts;
};

class TextItems : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HaveDejaVu()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
        LoadDejaVu(font, "DejaVuSansMono.ttf", 12);
        cw = font.GetCharWidth('a');
        lh = font.GetFace()->lineHeight;
        for (int32_t i = -1; i < 8; ++i) style.fonts[i] = &font;
        style.colors[0] = YColor(200, 200, 200);
        style.colors[1] = YColor(100, 100, 100);
        FillMask(icon, 16, 16, [](int, int) { return 255; });
        style.masks[36] = &icon;
        target.SetSize(300, 200);
        for (int32_t y = 0; y < 200; ++y) std::fill(target.Row(y), target.Row(y) + 300, 0xFFFFFFFFu);
        drawer.SetTextShadowStrength(0);  // one text call per text
    }
    // TestStyle metric n is 10 n: spacing 0 and 10, borders 20 and 30 unless the item sets them.
    FontLibraryUse library;
    YFont font;
    int32_t cw = 0, lh = 0;
    TestStyle style;
    YAlphaMask icon;
    YBitmap target;
    RecordingDrawer drawer{&target, YStyleContext{nullptr, 0, &style}};
};

TEST_F(TextItems, AnImageAboveWrappedTextFitsTheHeightItReports)
{
    YImageRef ref = MakeImageRefSized("aaaa bbbb cccc", 36, YTextItem::kImageAbove);
    YTextItem& item = ref.Edit();
    item.SetBorder({2, 3});
    item.textAlignment = 0;
    const int32_t width = 2 * 2 + 9 * cw;
    int32_t used = 0;
    const int32_t height = item.GetHeightForWidth(ref, drawer, width, &used);
    // Two lines of text, the icon and the vertical spacing (metric 1 = 10) between them.
    EXPECT_EQ(height, 2 * lh + 16 + 10 + 2 * 3);
    EXPECT_EQ(used, 9 * cw + 2 * 2);
    drawer.calls.clear();
    item.Paint(ref, drawer, YRect{0, 0, width - 1, height - 1}, YTextItem::kFitWhole);
    const auto texts = drawer.Of("text");
    ASSERT_EQ(texts.size(), 1u);
    // The text box below the icon and the gap holds both lines.
    EXPECT_EQ(texts[0].rect, (YRect{2, 3 + 16 + 10, width - 1 - 2, height - 1 - 3}));
    EXPECT_EQ(texts[0].rect.Height(), 2 * lh);
}

TEST_F(TextItems, HashBetweenBlanksShowsAsOneBlank)
{
    YImageRef a = MakeImageRef("ab # cd", 0x10);
    YImageRef b = MakeImageRef("ab cd", 0x10);
    EXPECT_EQ(Narrow(a.Get()->GetShownText(a)), "ab cd");
    EXPECT_EQ(Narrow(GetItemText(a)), "ab # cd");
    int32_t wa = 0, ha = 0, wb = 0, hb = 0;
    a.Get()->GetSize(a, drawer, wa, ha);
    b.Get()->GetSize(b, drawer, wb, hb);
    EXPECT_EQ(wa, wb);
    EXPECT_EQ(ha, hb);
    EXPECT_EQ(wa, 5 * cw + 2 * 20);
    EXPECT_EQ(a.Get()->GetMinimumWidth(a, drawer), b.Get()->GetMinimumWidth(b, drawer));
}

TEST_F(TextItems, FitModesPlaceTheMeasuredContent)
{
    YImageRef ref = MakeImageRef("abcd", 0x10);
    ref.Edit().SetBorder({0, 0});
    struct Case
    {
        int32_t mode;
        int32_t left, top;  // the first glyph cell's corner
    };
    const int32_t w = 4 * cw;
    const Case cases[] = {
        {YTextItem::kFitWhole, 0, 0},
        {0, (199 - 0 - w + 1) / 2, (99 - lh + 1) / 2},
        {YTextItem::kFitRight | YTextItem::kFitBottom, 200 - w, 100 - lh},
        {YTextItem::kFitFullWidth | YTextItem::kFitFullHeight, 0, 0},
    };
    for (const Case& c : cases)
    {
        drawer.calls.clear();
        ref.Get()->Paint(ref, drawer, YRect{0, 0, 199, 99}, c.mode);
        const auto texts = drawer.Of("text");
        ASSERT_EQ(texts.size(), 1u) << c.mode;
        EXPECT_EQ(texts[0].rect.left, c.left) << c.mode;
        EXPECT_EQ(texts[0].rect.top, c.top) << c.mode;
    }
}

TEST_F(TextItems, TextAlphaZeroHidesTheTextAndTheImageStays)
{
    YImageRef ref = MakeImageRefSized("abc", 36, YTextItem::kImageLeft);
    YTextItem& item = ref.Edit();
    item.SetBorder({0, 0});
    item.colorIndex = -1;
    item.color = YColor(255, 255, 255, 0);
    item.Paint(ref, drawer, YRect{0, 0, 199, 49});
    EXPECT_TRUE(drawer.Of("text").empty());
    // The icon (tinted with shape colour 1) is drawn left of where the text would be.
    EXPECT_EQ(PixelAt(target, 8, 25)[0], 100);
    // An image position outside 0..3 paints nothing at all when there are text and image.
    item.imagePosition = 4;
    item.color.m_Alpha = 255;
    drawer.calls.clear();
    item.Paint(ref, drawer, YRect{0, 0, 199, 49});
    EXPECT_TRUE(drawer.calls.empty());
}

TEST_F(TextItems, CopyOnWriteAndTheLastHandleFreesTheItemOnce)
{
    YImageRef first = MakeImageRef("Yes", YImageRef::kSingleLineCentred);
    YImageRef second = first;
    EXPECT_EQ(first.GetShareCount(), 2);
    EXPECT_EQ(first.Get(), second.Get());
    SetSharedItemText(first, YString("No"));
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(first.GetShareCount(), 1);
    EXPECT_EQ(second.GetShareCount(), 1);
    EXPECT_EQ(Narrow(GetItemText(first)), "No");
    EXPECT_EQ(Narrow(GetItemText(second)), "Yes");
    EXPECT_EQ(second.Get()->textAlignment, 24);
    YImageRef& same = second;
    second = same;  // self-assignment changes nothing
    EXPECT_EQ(Narrow(GetItemText(second)), "Yes");

    Counts counts;
    {
        YImageRef owner;
        owner.Edit().SetContent(std::make_unique<CountingContent>(counts));
        std::vector<YImageRef> holders(5, owner);
        YImageRef moved = std::move(holders[0]);
        EXPECT_TRUE(holders[0].IsEmpty());
        EXPECT_EQ(owner.GetShareCount(), 6);
        holders.clear();
        EXPECT_EQ(counts.destroyed, 0);
        // Editing through a shared handle copies the item (and clones its owned painter).
        moved.Edit();
        EXPECT_EQ(counts.clones, 1);
    }
    EXPECT_EQ(counts.destroyed, 2);
    YImageRef none;
    none.Release();  // a null handle drops nothing
    EXPECT_EQ(GetItemText(none).GetLength(), 0);
}

TEST_F(TextItems, OwnedBitmapsOutliveTheItemTheyWereCopiedFrom)
{
    YImageRef shared;
    auto bitmap = std::make_unique<YBitmap>(Solid(4, 4, 0xFF00FF00));
    const YBitmap* raw = bitmap.get();
    shared.Edit().SetOwnedBitmap(std::move(bitmap));
    YImageRef other = shared;
    other.Edit().alpha = 10;  // a private copy: both items show the same bitmap
    EXPECT_EQ(other.Get()->GetOwnedBitmap(), raw);
    EXPECT_EQ(shared.Get()->GetOwnedBitmap(), raw);
    other.Release();
    EXPECT_EQ(shared.Get()->GetOwnedBitmap()->GetPixel(0, 0), 0xFF00FF00u);
}

TEST_F(TextItems, MakersAndRichTextItems)
{
    YImageRef below = MakeImageRefSized("ab", 36, YTextItem::kImageBelow);
    below.Edit().SetBorder({0, 0});
    int32_t w = 0, h = 0;
    below.Get()->GetSize(below, drawer, w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16 + lh + 10);
    drawer.calls.clear();
    below.Get()->Paint(below, drawer, YRect{0, 0, 99, h - 1});
    ASSERT_EQ(drawer.Of("text").size(), 1u);
    EXPECT_EQ(drawer.Of("text")[0].rect, (YRect{0, 0, 99, h - 1 - 16 - 10}));
    EXPECT_EQ(PixelAt(target, 50, h - 2)[0], 100);  // the icon, centred, at the bottom

    YImageRef value = MakeImageRefFromValue([] { YVariant v; v.SetText(YString("3.5")); return v; }(), 0);
    EXPECT_EQ(Narrow(GetItemText(value)), "3.5");
    YImageRef iconOnly = MakeStdIconRef(36, 2);
    EXPECT_EQ(iconOnly.Get()->imageAlignment, 2);
    EXPECT_EQ(iconOnly.Get()->GetMinimumWidth(iconOnly, drawer), 16 + 2 * 20);

    auto document = std::make_unique<YRichText>();
    document->SetText(YString("<b>aaaa</b> bbbb"));
    YImageRef rich = MakeRichTextRef(std::move(document));
    rich.Edit().SetBorder({1, 1});
    EXPECT_TRUE(rich.Get()->HasHeightForWidth(rich));
    EXPECT_EQ(rich.Get()->GetHeightForWidth(rich, drawer, 2 + 9 * cw), lh + 2);
    EXPECT_EQ(rich.Get()->GetHeightForWidth(rich, drawer, 2 + 5 * cw), 2 * lh + 2);
    EXPECT_EQ(rich.Get()->GetWidthForHeight(rich, drawer, lh + 2), 9 * cw + 2);
    // The markup setter keeps the single-line bit for the document it makes.
    YImageRef markup;
    markup.Edit().textAlignment = 0x18;
    markup.Edit().SetRichTextMarkup(YString("aaaa bbbb"));
    EXPECT_FALSE(markup.Get()->HasHeightForWidth(markup));
    EXPECT_EQ(markup.Get()->GetHeightForWidth(markup, drawer, 2 * 20 + 4 * cw), lh + 2 * 30);
}

TEST_F(TextItems, DescriptionLoader)
{
    struct Attribute
    {
        const char* name;
        const char* value;
    };
    auto load = [](std::initializer_list<Attribute> attributes) {
        YDataTreeNode node;
        for (const Attribute& a : attributes)
        {
            YVariant v;
            v.SetText(YString::FromCString(a.value));
            node.SetAttribute(YHashedKey::FromLiteral(a.name), v);
        }
        YImageRef ref;
        ref.Edit().LoadDescription(node);
        return ref;
    };
    YImageRef both = load({{"icon", "SAVE"}, {"bitmap", "question"}});
    EXPECT_EQ(both.Get()->imageKind, YTextItem::kStdIcon);
    EXPECT_EQ(both.Get()->imageNumber, 36);
    EXPECT_EQ(load({{"bitmap", "Question"}}).Get()->imageNumber, 3);
    EXPECT_EQ(load({{"bitmap", "perhaps"}}).Get()->imageKind, YTextItem::kMessageIcon);
    EXPECT_EQ(load({{"icon", "nosuchicon"}}).Get()->imageNumber, 0);
    YImageRef rich = load({{"stml", "<b>x"}, {"text", "plain"}, {"icon", "save"}});
    EXPECT_EQ(rich.Get()->flags & (YTextItem::kShowsRichText | YTextItem::kShowsText | YTextItem::kShowsImage),
              YTextItem::kShowsRichText);
    EXPECT_EQ(Tree(*rich.Get()->GetRichText()), "line: \"x\"{f1}\n");
    EXPECT_EQ(load({{"alignment", "right,bottom"}}).Get()->fitMode, 10);
    EXPECT_EQ(load({{"alignment", "Left,Top"}}).Get()->fitMode, 5);
    EXPECT_EQ(load({{"alignment", "middle"}}).Get()->fitMode, 0);
    EXPECT_EQ(load({{"text", "x"}}).Get()->fitMode, YTextItem::kFitWhole);
    EXPECT_EQ(load({{"font", "LARGE2"}}).Get()->fontIndex, 5);
    EXPECT_EQ(load({{"font", "huge"}}).Get()->fontIndex, 0);
    EXPECT_EQ(load({{"spacebetweentextandbitmap", "7"}}).Get()->imageSpacing, 7);
    // An explicit border wins over the style's border metric when painting.
    YImageRef bordered = load({{"text", "abc"}, {"borderx", "4"}, {"alignment", "left,top"}});
    EXPECT_EQ(bordered.Get()->borderX, 4);
    drawer.calls.clear();
    bordered.Get()->Paint(bordered, drawer, YRect{0, 0, 199, 99});
    ASSERT_EQ(drawer.Of("text").size(), 1u);
    EXPECT_EQ(drawer.Of("text")[0].rect.left, 4);
}
}  // namespace TextItemTest
