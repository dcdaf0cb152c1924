// YAlphaMask: the "MASK" stream with hostile and damaged fixtures, the disc painter, the mask
// fill into bitmaps, the coloured bitmap, adding and resampling masks.
#include "graphics/GraphicsTestUtil.h"

#include "TestText.h"
#include "core/YException.h"
#include "core/YMemoryStream.h"
#include "core/YZLibStream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace alpha_mask_test
{
namespace
{
std::string Int32(int32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = char(uint32_t(v) >> (8 * i));
    return s;
}

// A "MASK" stream: header, then `bytes` coverage bytes (fewer than width * height for a short one).
std::string MaskStream(int32_t width, int32_t height, size_t bytes, const char* magic = "MASK")
{
    std::string s = std::string(magic, 4) + Int32(width) + Int32(height) + Int32(0) + Int32(0);
    for (size_t i = 0; i < bytes; ++i) s += char(i * 7);
    return s;
}

std::string Compress(const std::string& plain)
{
    YMemoryStream out;
    YZLibStream z;
    z.Attach(&out, true, 100);
    z.Write(plain.data(), int64_t(plain.size()));
    z.Finish();
    return std::string(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetSize()));
}

// Loads into a mask that already holds a 2 x 1 picture; returns the message of the error, or "".
std::string LoadInto(YAlphaMask& mask, const std::string& bytes, bool compressed)
{
    FillMask(mask, 2, 1, [](int x, int) { return 90 + x; });
    try
    {
        mask.Load(bytes.data(), int64_t(bytes.size()), compressed);
        return "";
    }
    catch (const YException& e)
    {
        return Utf8(e.GetMessage());
    }
}

TEST(AlphaMask, LoadsTheMaskStream)
{
    const std::string plain = MaskStream(3, 2, 6);
    for (bool compressed : {false, true})
        for (const std::string& bytes : {plain, Compress(plain)})
        {
            if (!compressed && bytes != plain) continue;  // compressed data read plainly is another case
            YAlphaMask mask;
            EXPECT_EQ(LoadInto(mask, bytes, compressed), "");
            ASSERT_EQ(mask.GetWidth(), 3);
            EXPECT_EQ(mask.GetHeight(), 2);
            EXPECT_EQ(mask.GetClipRect(), (YRect{0, 0, 2, 1}));
            EXPECT_EQ(mask.Row(1)[2], uint8_t(5 * 7));
        }
}

TEST(AlphaMask, RefusesDamagedAndHostileStreams)
{
    const std::string kInvalid = "Alphamask stream content is invalid.";
    const std::string kShort = "Could not read the required data from stream.";
    struct Case
    {
        const char* what;
        std::string bytes;
        std::string error;
    };
    const Case kCases[] = {
        {"wrong magic", MaskStream(1, 1, 1, "MASQ"), kInvalid},
        {"negative width", MaskStream(-1, 4, 4), kInvalid},
        {"negative height", MaskStream(4, INT32_MIN, 0), kInvalid},
        {"over the pixel cap", MaskStream(65536, 65536, 16), kInvalid},
        {"product overflowing 32 bits", MaskStream(INT32_MAX, 3, 16), kInvalid},
        {"short magic", "MAS", kShort},
        {"short header", MaskStream(2, 2, 0).substr(0, 13), kShort},
        {"short coverage bytes", MaskStream(4, 4, 15), kShort},
        {"no coverage bytes", MaskStream(100, 100, 0), kShort},
    };
    for (const Case& c : kCases)
        for (bool compressed : {false, true})
        {
            YAlphaMask mask;
            // A compressed load that fails is retried as plain data, whose error is what reaches
            // the caller: compressed bytes never start with the magic.
            EXPECT_EQ(LoadInto(mask, compressed ? Compress(c.bytes) : c.bytes, compressed), compressed ? kInvalid : c.error)
                << c.what;
            // The mask keeps what it held.
            ASSERT_EQ(mask.GetWidth(), 2) << c.what;
            EXPECT_EQ(mask.Row(0)[1], 91) << c.what;
        }
    // A side of 0 loads an empty mask, 0 x 0 whatever the other side claimed.
    YAlphaMask empty;
    EXPECT_EQ(LoadInto(empty, MaskStream(0, 0x4100004D, 0), false), "");
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(empty.GetHeight(), 0);
}

TEST(AlphaMask, PaintDisc)
{
    YAlphaMask mask;
    FillMask(mask, 11, 11, [](int, int) { return 7; });
    mask.PaintDisc({5, 5}, 1, 255);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x)
        {
            const bool inside = std::abs(x - 5) <= 1 && std::abs(y - 5) <= 1;
            const bool corner = std::abs(x - 5) == 1 && std::abs(y - 5) == 1;
            EXPECT_EQ(mask.Row(y)[x], inside ? (corner ? 149 : 255) : 7) << x << "," << y;
        }
    mask.PaintDisc({5, 5}, 0, 255);  // radius 0 writes nothing
    EXPECT_EQ(mask.Row(5)[5], 255);
    mask.PaintDisc({5, 5}, 4, 0);  // strength 0 clears the disc
    EXPECT_EQ(mask.Row(5)[5], 0);
    EXPECT_EQ(mask.Row(5)[9], 0);
    // Partly outside the clip: only inside it; wholly outside: nothing.
    FillMask(mask, 11, 11, [](int, int) { return 7; });
    mask.PaintDisc({0, 5}, 3, 255);
    EXPECT_EQ(mask.Row(5)[0], 255);
    EXPECT_EQ(mask.Row(5)[4], 7);
    mask.PaintDisc({30, 30}, 3, 255);
    FillMask(mask, 11, 11, [](int, int) { return 7; });
    mask.PaintDisc({6, 5}, 4, 255);
    EXPECT_EQ(mask.Row(5)[6], 255);  // interior
}

TEST(AlphaMask, FillIntoBitmap)
{
    YAlphaMask mask;
    FillMask(mask, 2, 1, [](int x, int) { return x ? 255 : 0; });
    const YColor colour(30, 20, 10, 200);
    YBitmap b = Solid(2, 1, 0xFFFFFFFFu);
    b.AlphaMaskFill({0, 0, 1, 0}, mask, {0, 0}, colour, false);
    EXPECT_EQ(b.GetPixel(0, 0), 0x001E140Au);  // replaced, alpha 0 where the mask is 0
    EXPECT_EQ(b.GetPixel(1, 0), 0xC81E140Au);
    b.AlphaMaskFill({0, 0, 1, 0}, mask, {0, 0}, colour, true);
    EXPECT_EQ(b.GetPixel(0, 0) >> 24, 200u);  // ((200 + 1) * 255) >> 8
    EXPECT_EQ(b.GetPixel(1, 0) >> 24, 0u);
    // With a span list only the spans are written.
    YAlphaMask spans;
    FillMask(spans, 4, 2, [](int, int) { return 255; });
    spans.SetSpans({{0, 1, 2}, {1, 3, 9}});
    YBitmap s = Solid(4, 2, 0);
    s.AlphaMaskFill({0, 0, 3, 1}, spans, {0, 0}, colour, false);
    const uint32_t painted = 0xC81E140Au;
    const uint32_t expected[2][4] = {{0, painted, painted, 0}, {0, 0, 0, painted}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(s.GetPixel(x, y), expected[y][x]) << x << "," << y;
}

TEST(AlphaMask, ColouredBitmapIsKeptPerColour)
{
    YAlphaMask mask;
    FillMask(mask, 2, 1, [](int x, int) { return x ? 255 : 128; });
    YBitmap* first = mask.GetColoredBitmap(YColor(1, 2, 3, 255));
    EXPECT_EQ(mask.GetColoredBitmap(YColor(1, 2, 3, 255)), first);
    EXPECT_EQ(first->GetPixel(0, 0), 0x80010203u);
    YBitmap* other = mask.GetColoredBitmap(YColor(1, 2, 3, 100));
    EXPECT_EQ(other->GetPixel(1, 0), 0x64010203u);
    mask.Fill(0);  // drops it
    EXPECT_EQ(mask.GetColoredBitmap(YColor(1, 2, 3, 100))->GetPixel(1, 0), 0x00010203u);
}

TEST(AlphaMask, AddMaskSaturates)
{
    struct Case
    {
        int dest, source, alpha;
        bool invert;
        int expected;
    };
    const Case kCases[] = {{200, 255, 255, false, 255}, {200, 255, 127, false, 255}, {0, 255, 127, false, 127},
                           {0, 100, 255, false, 100}, {10, 0, 255, true, 255}};
    for (const Case& c : kCases)
    {
        YAlphaMask d, s;
        FillMask(d, 1, 1, [&](int, int) { return c.dest; });
        FillMask(s, 1, 1, [&](int, int) { return c.source; });
        YRect r{0, 0, 0, 0};
        d.AddMask(r, s, 0, 0, uint8_t(c.alpha), c.invert);
        EXPECT_EQ(d.Row(0)[0], c.expected);
    }
}

TEST(AlphaMask, ResampleAndResize)
{
    YAlphaMask wide;
    FillMask(wide, 7, 1, [](int x, int) { return x * 30; });
    YAlphaMask down;
    down.ResampleFrom(wide, 4, 1, YBitmap::kNearest);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(down.Row(0)[x], 60 * x) << x;
    // Enlarging below bicubic samples bilinearly, whatever was asked.
    YAlphaMask narrow;
    FillMask(narrow, 4, 2, [](int x, int) { return x * 60; });
    YAlphaMask up;
    up.ResampleFrom(narrow, 7, 2, YBitmap::kNearest);
    for (int x = 0; x < 7; ++x) EXPECT_EQ(up.Row(1)[x], 30 * x) << x;
    YAlphaMask flat;
    FillMask(flat, 4, 4, [](int, int) { return 200; });
    flat.Resize(7, 5, YBitmap::kBilinear);
    EXPECT_EQ(flat.GetWidth(), 7);
    EXPECT_EQ(flat.GetClipRect(), (YRect{0, 0, 6, 4}));
    EXPECT_EQ(flat.Row(4)[6], 200);
}
}  // namespace
}  // namespace alpha_mask_test
