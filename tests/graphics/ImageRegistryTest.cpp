// The image registry: sibling sequences, variant choice by width with halving, lazy files and
// cached adjusted entries.
#include "GraphicsTestUtil.h"
#include "TestText.h"
#include "core/YException.h"
#include "graphics/YImageRegistry.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace image_registry_test
{
namespace
{
YString Text(const char* s) { return YString::FromCString(s); }

// An entry already decoded to a w x h bitmap.
YImageEntry* Loaded(int w, int h)
{
    auto* e = new YImageEntry;
    e->m_Loaded = true;
    e->m_Bitmap.SetSize(w, h);
    return e;
}

std::vector<std::string> Names(const YResourceImage& list, YImageMap& map, const std::vector<std::string>& all)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        for (const std::string& n : all)
            if (map.Find(Text(n.c_str())) == list.GetEntry(i)) out.push_back(n);
    return out;
}

std::string YimgKind0(int w, int h)
{
    std::string px(size_t(w * h * 4), '\x40');
    uLongf n = compressBound(uLong(px.size()));
    std::string z(n, '\0');
    compress(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(px.data()), uLong(px.size()));
    z.resize(n);
    std::string h36 = "YIMG";
    for (int32_t v : {w, h, 0, 0, int32_t(n), 0, -1, -1})
        for (int b = 0; b < 4; ++b) h36 += char(uint32_t(v) >> (8 * b));
    return h36 + z;
}
}  // namespace

TEST(ImageRegistry, SequencesOfNumberedSiblings)
{
    YImageMap local;
    std::vector<std::string> all = {"knob 1", "knob 2", "knob 3", "knob", "knob2", "knob3", "123", "124", "125",
                                    "strip 61", "strip 62", "strip 63", "strip 64"};
    for (const std::string& n : all) local.Insert(Text(n.c_str()), Loaded(10, 10));
    struct Case
    {
        const char* name;
        std::vector<std::string> expected;
    } cases[] = {
        {"knob 1", {"knob 3", "knob 2", "knob 1"}},
        {"KNOB", {"knob3", "knob2", "knob"}},
        {"123", {"125", "124", "123"}},
        {"strip 61", {"strip 63", "strip 62", "strip 61"}},  // never past 63
        {"missing", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YResourceImage list;
        YImageRegistry::GetImageSequence(list, Text(c.name), &local, YImageAdjustments(), YString());
        EXPECT_EQ(Names(list, local, all), c.expected);
    }
}

TEST(ImageRegistry, VariantForAWidth)
{
    std::unique_ptr<YImageEntry> e40(Loaded(40, 40)), e80(Loaded(80, 80)), e160(Loaded(160, 160)), e7(Loaded(7, 7));
    YResourceImage list;
    list.Insert(0, e160.get(), false);
    list.Insert(0, e80.get(), false);
    list.Insert(0, e40.get(), false);
    list.Insert(0, e7.get(), false);
    for (auto [request, width] : {std::pair{60, 80}, {42, 40}, {500, 160}, {1, 40}})
        EXPECT_EQ(list.GetBitmapForSize(request, false)->GetWidth(), width) << request;

    YResourceImage halving;
    halving.Insert(0, e80.get(), false);
    EXPECT_EQ(halving.GetBitmapForSize(30, true)->GetWidth(), 40);
    EXPECT_EQ(halving.GetBitmapForSize(20, true)->GetWidth(), 20);
    EXPECT_EQ(halving.GetCount(), 3);
    std::unique_ptr<YImageEntry> odd(Loaded(81, 80));
    YResourceImage never;
    never.Insert(0, odd.get(), false);
    EXPECT_EQ(never.GetBitmapForSize(30, true)->GetWidth(), 81);
    EXPECT_EQ(never.GetCount(), 1);
}

TEST(ImageRegistry, FilesOpenLazilyAsYimgElsePng)
{
    const std::string folder = TempPath("registry");
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    WriteFileBytes(folder + "/logo.yimg", YimgKind0(6, 4));
    YBitmap png = Solid(5, 3, 0xFF102030u);
    png.SaveToPNGFile(Text((folder + "/badge.png").c_str()));
    YImageMap local;
    YResourceImage list;
    ASSERT_TRUE(YImageRegistry::FindImage(list, Text("logo"), &local, YImageAdjustments(), Text(folder.c_str())));
    YImageEntry* logo = list.GetEntry(0);
    EXPECT_FALSE(logo->m_Loaded);
    EXPECT_EQ(logo->m_Bitmap.GetWidth(), 6);
    EXPECT_EQ(logo->GetBitmap()->GetPixel(5, 3), 0x40404040u);
    ASSERT_TRUE(YImageRegistry::FindImage(list, Text("badge"), &local, YImageAdjustments(), Text(folder.c_str())));
    EXPECT_TRUE(list.GetEntry(0)->m_Loaded);
    EXPECT_EQ(list.GetEntry(0)->m_Bitmap.GetPixel(4, 2), 0xFF102030u);
    EXPECT_FALSE(YImageRegistry::FindImage(list, Text("absent"), &local, YImageAdjustments(), Text(folder.c_str())));
    EXPECT_FALSE(YImageRegistry::FindImage(list, Text("logo"), nullptr, YImageAdjustments(), Text(folder.c_str())));
    std::system(("rm -rf '" + folder + "'").c_str());
}

TEST(ImageRegistry, AdjustedEntriesAreCachedAndDecodedFromTheirSource)
{
    const std::string block = YimgKind0(3, 2);
    YImageRegistry::AddEmbeddedImage(Text("registry test tint"), reinterpret_cast<const uint8_t*>(block.data()),
                                     int64_t(block.size()));
    YImageAdjustments brighter;
    brighter.enabled = true;
    brighter.color = YColor::FromARGB(0x00000000u);
    brighter.brightness = 1.0;
    YImageMap local;
    YResourceImage first, second;
    ASSERT_TRUE(YImageRegistry::FindImage(first, Text("Registry Test Tint"), &local, brighter, YString()));
    ASSERT_TRUE(YImageRegistry::FindImage(second, Text("registry test tint"), &local, brighter, YString()));
    EXPECT_EQ(first.GetEntry(0), second.GetEntry(0));
    YImageEntry* adjusted = first.GetEntry(0);
    EXPECT_EQ(adjusted->m_Bitmap.GetWidth(), 3);
    EXPECT_EQ(adjusted->GetBitmap()->GetPixel(2, 1), 0x40FFFFFFu);
    EXPECT_EQ(adjusted->m_Source->GetBitmap()->GetPixel(2, 1), 0x40404040u);

    const std::string corrupt = "YIMGxxxx";
    EXPECT_THROW(YImageRegistry::AddEmbeddedImage(Text("registry test corrupt"),
                                                  reinterpret_cast<const uint8_t*>(corrupt.data()), 8),
                 YException);
    EXPECT_EQ(YImageRegistry::Global().Find(Text("registry test corrupt")), nullptr);
}

TEST(ImageRegistry, FailedDecodeIsReportedOnceAndNotRetried)
{
    std::string block = YimgKind0(3, 2);
    block.resize(40);
    YImageRegistry::AddEmbeddedImage(Text("registry test broken"), reinterpret_cast<const uint8_t*>(block.data()),
                                     int64_t(block.size()));
    YImageEntry* e = YImageRegistry::Global().Find(Text("registry test broken"));
    ASSERT_NE(e, nullptr);
    try
    {
        e->GetBitmap();
        FAIL();
    }
    catch (const YException& x)
    {
        EXPECT_EQ(Utf8Of(U16(x.GetMessage())), "Error loading image from a data storage.");
    }
    EXPECT_NO_THROW(e->GetBitmap());
}
}  // namespace image_registry_test
