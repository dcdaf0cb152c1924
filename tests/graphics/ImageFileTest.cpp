// Image decoders against outside ones (Pillow, djpeg, known pixels from a Python writer), PNG saves
// checked by pngcheck, and damaged files of every decoder: each ends in the decoder's message, never
// in a crash (the sanitizer build runs the same table).
#include "GraphicsTestUtil.h"
#include "TestText.h"
#include "core/YException.h"
#include "core/YMemoryStream.h"
#include "core/YString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <zlib.h>

namespace image_file_test
{
namespace
{
std::string Message(const YException& e) { return Utf8Of(U16(e.GetMessage())); }

YString Path(const std::string& p) { return YString::FromCString(p.c_str()); }

std::string FixtureDir()
{
    static const std::string dir = [] {
        const std::string d = TempPath("image_fixtures");
        const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
        const std::string cmd =
            std::string(python) + " '" + SourcePath("tests/graphics/image_fixtures.py") + "' '" + d + "'";
        if (std::system(cmd.c_str()) != 0) return std::string();
        return d;
    }();
    return dir;
}

bool HasTool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null").c_str()) == 0; }

// A bitmap's pixels as bytes blue, green, red, alpha, palette bitmaps through their palette.
std::string PixelBytes(const YBitmap& b)
{
    YBitmap copy(b);
    copy.ExpandPalette();
    std::string s(size_t(copy.GetWidth()) * size_t(copy.GetHeight()) * 4, '\0');
    if (!s.empty()) std::memcpy(s.data(), copy.GetPixels(), s.size());
    return s;
}

void LoadFromBytes(YBitmap& b, const std::string& bytes, const std::function<void(YBitmap&, YStream&)>& decode)
{
    YMemoryStream stream;
    stream.Attach(const_cast<char*>(bytes.data()), int64_t(bytes.size()));
    decode(b, stream);
}

std::string PngChunk(const char* kind, const std::string& data)
{
    std::string c;
    const uint32_t n = uint32_t(data.size());
    c += char(n >> 24), c += char(n >> 16), c += char(n >> 8), c += char(n);
    const std::string body = std::string(kind, 4) + data;
    c += body;
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
    c += char(crc >> 24), c += char(crc >> 16), c += char(crc >> 8), c += char(crc);
    return c;
}

std::string Be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string Le32(int32_t v)
{
    const auto u = uint32_t(v);
    return {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
}

std::string Compress(const std::string& raw)
{
    uLongf n = compressBound(uLong(raw.size()));
    std::string out(n, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()));
    out.resize(n);
    return out;
}

// An 8-bit RGB PNG of the given size whose IDAT holds `idat`.
std::string PngWith(uint32_t w, uint32_t h, const std::string& idat)
{
    std::string ihdr = Be32(w) + Be32(h) + std::string("\x08\x02\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) + PngChunk("IDAT", idat) + PngChunk("IEND", "");
}

std::string YimgHeader(int32_t w, int32_t h, int32_t frameRows, int32_t kind, int32_t dataSize, int32_t alphaSize)
{
    return "YIMG" + Le32(w) + Le32(h) + Le32(frameRows) + Le32(kind) + Le32(dataSize) + Le32(alphaSize) + Le32(-1) +
           Le32(-1);
}

std::string TgaHeader(uint8_t cmapType, uint8_t type, uint16_t cmapLen, uint8_t cmapBits, uint16_t w, uint16_t h,
                      uint8_t depth, uint8_t descriptor)
{
    std::string t(18, '\0');
    t[1] = char(cmapType), t[2] = char(type), t[5] = char(cmapLen), t[6] = char(cmapLen >> 8), t[7] = char(cmapBits);
    t[12] = char(w), t[13] = char(w >> 8), t[14] = char(h), t[15] = char(h >> 8), t[16] = char(depth);
    t[17] = char(descriptor);
    return t;
}
}  // namespace

TEST(ImageFiles, DecodeEqualToOutsideDecoders)
{
    const std::string dir = FixtureDir();
    ASSERT_FALSE(dir.empty()) << "image_fixtures.py failed";
    std::ifstream manifest(dir + "/manifest");
    std::string file, expectedName;
    int tolerance = 0, cases = 0;
    while (manifest >> file >> expectedName >> tolerance)
    {
        SCOPED_TRACE(file);
        ++cases;
        const std::string expected = ReadFileBytes(dir + "/" + expectedName);
        int32_t w = 0, h = 0;
        std::memcpy(&w, expected.data(), 4);
        std::memcpy(&h, expected.data() + 4, 4);
        YBitmap b;
        try
        {
            b.LoadImageFile(Path(dir + "/" + file));
        }
        catch (const YException& e)
        {
            ADD_FAILURE() << Message(e);
            continue;
        }
        ASSERT_EQ(b.GetWidth(), w);
        ASSERT_EQ(b.GetHeight(), h);
        const std::string got = PixelBytes(b);
        int worst = 0;
        size_t at = 0;
        for (size_t i = 0; i < got.size(); ++i)
        {
            const int d = std::abs(int(uint8_t(got[i])) - int(uint8_t(expected[8 + i])));
            if (d > worst) worst = d, at = i;
        }
        EXPECT_LE(worst, tolerance) << "pixel " << at / 4 << " channel " << at % 4;
    }
    EXPECT_GE(cases, 50);
}

TEST(ImageFiles, PaletteAndGreyPngStayPaletteBitmaps)
{
    const std::string dir = FixtureDir();
    ASSERT_FALSE(dir.empty());
    YBitmap grey, palette4, greyTrns;
    grey.LoadImageFile(Path(dir + "/png_c0_d8.png"));
    palette4.LoadImageFile(Path(dir + "/png_c3_d4_i.png"));
    greyTrns.LoadImageFile(Path(dir + "/png_c0_d8_trns.png"));
    ASSERT_TRUE(grey.IsPalette());
    for (int i = 0; i < 256; ++i) EXPECT_EQ(grey.GetPalette()[i], 0xFF000000u | uint32_t(i) * 0x010101u);
    EXPECT_TRUE(palette4.IsPalette());
    // A transparent grey level needs an alpha channel.
    EXPECT_FALSE(greyTrns.IsPalette());
}

TEST(ImageFiles, SavedPngPassesPngcheckAndReloads)
{
    if (!HasTool("pngcheck")) GTEST_SKIP() << "pngcheck missing";
    YBitmap colour = MakeBitmap(17, 5, [](int x, int y) { return uint32_t(x * 15) << 24 | uint32_t(y * 40) << 8 | 0x30; });
    YBitmap palette;
    uint8_t table[YBitmap::kPaletteBytes];
    for (int i = 0; i < 256; ++i) table[4 * i] = uint8_t(i), table[4 * i + 1] = 7, table[4 * i + 2] = uint8_t(255 - i), table[4 * i + 3] = 255;
    palette.SetSizeSystemPalette(6, 3, table);
    for (int i = 0; i < 18; ++i) palette.GetIndices()[i] = uint8_t(i * 13);

    struct Case
    {
        const char* name;
        YBitmap* bitmap;
        bool translucentEntry;
    } cases[] = {{"colour", &colour, false}, {"opaque_palette", &palette, false}, {"palette_with_alpha", &palette, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.translucentEntry) c.bitmap->GetPalette()[26] &= 0x40FFFFFFu;
        const std::string path = TempPath(std::string("save_") + c.name) + ".png";
        c.bitmap->SaveToPNGFile(Path(path));
        const OracleResult check = RunOracle("pngcheck -v '" + path + "'");
        EXPECT_EQ(check.status, 0) << check.out;
        if (c.bitmap->IsPalette())
        {
            EXPECT_EQ(check.out.find("tRNS") != std::string::npos, c.translucentEntry) << check.out;
        }
        YBitmap back;
        back.LoadImageFile(Path(path));
        EXPECT_EQ(back.IsPalette(), c.bitmap->IsPalette());
        EXPECT_EQ(PixelBytes(back), PixelBytes(*c.bitmap));
        std::remove(path.c_str());
    }
}

TEST(ImageFiles, EmptyBitmapIsNotSavedAsPng)
{
    YBitmap empty;
    YMemoryStream out;
    try
    {
        empty.SaveToPNGStream(out);
        FAIL();
    }
    catch (const YException& e)
    {
        EXPECT_EQ(Message(e), "Empty image cannot be saved to PNG.");
    }
    EXPECT_EQ(out.GetSize(), 0);
}

TEST(ImageFiles, DecoderChosenByExtensionWithTgaFallback)
{
    const std::string dir = FixtureDir();
    ASSERT_FALSE(dir.empty());
    const std::string jpeg = ReadFileBytes(dir + "/yimg_kind1.yimg").substr(36);
    const std::string upper = TempPath("photo") + ".JPG";
    WriteFileBytes(upper, jpeg);
    YBitmap b;
    b.LoadImageFile(Path(upper));
    EXPECT_EQ(b.GetWidth(), 21);

    const std::string bmp = TempPath("picture") + ".bmp";
    WriteFileBytes(bmp, ReadFileBytes(dir + "/png_c6_d8.png"));
    try
    {
        b.LoadImageFile(Path(bmp));
        FAIL();
    }
    catch (const YException& e)
    {
        EXPECT_EQ(Message(e), "Could not load image \"" + bmp + "\".");
    }
    // No extension: read as TGA.
    const std::string bare = TempPath("bare_tga");
    WriteFileBytes(bare, ReadFileBytes(dir + "/tga_24.tga"));
    b.LoadImageFile(Path(bare));
    EXPECT_EQ(b.GetWidth(), 9);
    std::remove(upper.c_str()), std::remove(bmp.c_str()), std::remove(bare.c_str());
}

// Damaged input of every decoder: the message, and no crash or overrun under the sanitizer.
TEST(ImageFiles, DamagedFilesGiveTheirMessages)
{
    const std::string dir = FixtureDir();
    ASSERT_FALSE(dir.empty());
    const std::string png = ReadFileBytes(dir + "/png_c2_d8.png");
    const std::string jpeg = ReadFileBytes(dir + "/yimg_kind1.yimg").substr(36);
    auto pngLoad = [](YBitmap& b, YStream& s) { b.LoadFromPNGStream(s); };
    auto jpegLoad = [](YBitmap& b, YStream& s) { b.LoadJPEG(s); };
    auto tgaLoad = [](YBitmap& b, YStream& s) { b.LoadTGA(s, false); };
    auto yimgLoad = [](YBitmap& b, YStream& s) { b.LoadYIMG(s); };
    std::string badZlib = Compress(std::string(13 * 9 * 3 + 9, '\x01'));
    badZlib[5] ^= 0x55;
    const std::string pal16 = TgaHeader(1, 1, 4, 16, 2, 2, 8, 0x20) + std::string(8 + 4, '\0');
    const std::string pixels2x2(16, '\x11');

    struct Case
    {
        const char* name;
        std::string bytes;
        std::function<void(YBitmap&, YStream&)> decode;
        std::string message;  // prefix
    } cases[] = {
        {"png truncated", png.substr(0, png.size() / 2), pngLoad, "Error loading a PNG file."},
        {"png wrong magic", "GIF89a" + png.substr(6), pngLoad, "Error loading a PNG file."},
        {"png empty", "", pngLoad, "Error loading a PNG file."},
        {"png bad zlib", PngWith(13, 9, badZlib), pngLoad, "Error loading a PNG file."},
        {"png over the pixel cap", PngWith(100000, 100000, Compress("x")), pngLoad, "Image size 100000 x 100000"},
        {"png width 0", PngWith(0, 5, Compress("x")), pngLoad, "Error loading a PNG file."},
        {"jpeg empty", "", jpegLoad, "Error loading JPEG file - "},
        {"jpeg wrong magic", "BM" + jpeg.substr(2), jpegLoad, "Error loading JPEG file - "},
        {"tga no header", std::string(17, '\0'), tgaLoad, "Invalid file contents. No TGA header present."},
        {"tga colour map of 257", TgaHeader(1, 1, 257, 24, 2, 2, 8, 0x20), tgaLoad, "Invalid file contents. Invalid TGA header."},
        {"tga 16-bit colour map", pal16, tgaLoad, "Invalid file contents. Invalid TGA header."},
        {"tga raw 32 short", TgaHeader(0, 2, 0, 0, 2, 2, 32, 0x20) + pixels2x2.substr(0, 9), tgaLoad, "TGA image file is corrupt."},
        {"tga raw 24 short", TgaHeader(0, 2, 0, 0, 2, 2, 24, 0x20) + pixels2x2.substr(0, 7), tgaLoad,
         "Could not read the required data from stream."},
        {"tga mapped raw short", TgaHeader(1, 1, 2, 24, 2, 2, 8, 0x20) + std::string(6 + 3, '\0'), tgaLoad, "TGA image file is corrupt."},
        {"tga rle ends early", TgaHeader(0, 10, 0, 0, 2, 2, 32, 0x20) + "\x81" + pixels2x2.substr(0, 4), tgaLoad,
         "Could not read the required data from stream."},
        {"yimg wrong magic", "YIMH" + YimgHeader(1, 1, 0, 0, 0, 0).substr(4), yimgLoad, "YIMG file is corrupt."},
        {"yimg negative width", YimgHeader(-1, 1, 0, 0, 0, 0), yimgLoad, "YIMG file is corrupt."},
        {"yimg width 262145", YimgHeader(262145, 1, 0, 0, 0, 0), yimgLoad, "YIMG file is corrupt."},
        {"yimg short header", YimgHeader(1, 1, 0, 0, 0, 0).substr(0, 35), yimgLoad, "Could not read the required data from stream."},
        {"yimg unknown kind", YimgHeader(1, 1, 0, 7, 0, 0), yimgLoad, "Unknown YIMG file type. Please update the software."},
        {"yimg kind 0 no payload", YimgHeader(2, 2, 0, 0, 0, 0), yimgLoad, "Could not read the required data from stream."},
        {"yimg kind 0 over the pixel cap", YimgHeader(262144, 262144, 0, 0, 0, 0), yimgLoad, "Image size 262144 x 262144"},
        {"yimg kind 0 short zlib", YimgHeader(4, 4, 0, 0, 0, 0) + Compress(std::string(40, 'a')), yimgLoad,
         "Could not read the required data from stream."},
        {"yimg kind 2 size differs", YimgHeader(20, 14, 0, 2, int32_t(jpeg.size()), 0) + jpeg, yimgLoad, "YIMG file is corrupt."},
        {"yimg kind 2 negative size", YimgHeader(21, 14, 0, 2, -5, 0) + jpeg, yimgLoad, "YIMG file is corrupt."},
        {"yimg kind 2 alpha missing", YimgHeader(21, 14, 0, 2, int32_t(jpeg.size()), 0) + jpeg, yimgLoad,
         "Could not read the required data from stream."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YBitmap b;
        try
        {
            LoadFromBytes(b, c.bytes, c.decode);
            ADD_FAILURE() << "decoded without an error";
        }
        catch (const YException& e)
        {
            EXPECT_EQ(Message(e).substr(0, c.message.size()), c.message) << Message(e);
        }
    }
}

// Sanity of the error texts that come from the libraries themselves.
TEST(ImageFiles, JpegMessagesCarryTheLibraryText)
{
    YBitmap b;
    try
    {
        LoadFromBytes(b, "", [](YBitmap& x, YStream& s) { x.LoadJPEG(s); });
        FAIL();
    }
    catch (const YException& e)
    {
        EXPECT_EQ(Message(e), "Error loading JPEG file - Empty input file");
    }
}

TEST(ImageFiles, TruncatedJpegIsCompletedNotRefused)
{
    const std::string dir = FixtureDir();
    ASSERT_FALSE(dir.empty());
    const std::string jpeg = ReadFileBytes(dir + "/yimg_kind1.yimg").substr(36);
    YBitmap b;
    try
    {
        // Cut inside the scan data, behind the start-of-scan marker.
        const size_t scan = jpeg.find("\xFF\xDA");
        ASSERT_NE(scan, std::string::npos);
        LoadFromBytes(b, jpeg.substr(0, (scan + jpeg.size()) / 2), [](YBitmap& x, YStream& s) { x.LoadJPEG(s); });
    }
    catch (const YException& e)
    {
        FAIL() << Message(e);
    }
    EXPECT_EQ(b.GetWidth(), 21);
    EXPECT_EQ(b.GetHeight(), 14);
}

TEST(ImageFiles, TgaEdgeForms)
{
    // Run and raw packets that pass the last pixel stop there; the bytes behind stay unread.
    const std::string overrun = TgaHeader(0, 10, 0, 0, 2, 1, 32, 0x20) + "\xFF" + std::string("\x01\x02\x03\x04", 4) +
                                "\x7F" + std::string(16, '\x09');
    YBitmap b;
    YMemoryStream stream;
    stream.Attach(const_cast<char*>(overrun.data()), int64_t(overrun.size()));
    b.LoadTGA(stream, false);
    EXPECT_EQ(stream.GetPosition(), 18 + 5);
    EXPECT_EQ(b.GetPixel(1, 0), 0x04030201u);
    // Width 0: empty, no pixel data read.
    const std::string zero = TgaHeader(0, 2, 0, 0, 0, 4, 32, 0x20);
    LoadFromBytes(b, zero, [](YBitmap& x, YStream& s) { x.LoadTGA(s, false); });
    EXPECT_TRUE(b.IsEmpty());
    // A colour-mapped image expanded on request.
    const std::string mapped = TgaHeader(1, 1, 2, 24, 2, 1, 8, 0x20) + std::string("\x10\x20\x30\x40\x50\x60\x01\x00", 8);
    LoadFromBytes(b, mapped, [](YBitmap& x, YStream& s) { x.LoadTGA(s, true); });
    EXPECT_FALSE(b.IsPalette());
    EXPECT_EQ(b.GetPixel(0, 0), 0xFF605040u);
    EXPECT_EQ(b.GetPixel(1, 0), 0xFF302010u);
}

TEST(ImageFiles, TgaClaimsBeyondTheFileAreRefusedBeforeAllocating)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool expand;
        const char* message;  // null: decodes
    } cases[] = {
        // 8192 x 8192 is the pixel cap: a full-size bitmap for a few bytes would cost 256 MiB.
        {"raw 32", TgaHeader(0, 2, 0, 0, 8192, 8192, 32, 0x20) + std::string(64, '\x11'), false, "TGA image file is corrupt."},
        {"raw 24", TgaHeader(0, 2, 0, 0, 8192, 8192, 24, 0x20) + std::string(64, '\x11'), false,
         "Could not read the required data from stream."},
        {"run-length 16", TgaHeader(0, 10, 0, 0, 8192, 8192, 16, 0x20) + std::string(64, '\xFF'), false,
         "Could not read the required data from stream."},
        {"mapped raw", TgaHeader(1, 1, 1, 24, 8192, 8192, 8, 0x20) + "\x01\x02\x03" + std::string(64, '\0'), true,
         "TGA image file is corrupt."},
        {"mapped run-length", TgaHeader(1, 9, 1, 24, 8192, 8192, 8, 0x20) + "\x01\x02\x03" + std::string(64, '\xFF'),
         false, "Could not read the required data from stream."},
        // A depth that is not decoded still claims at least a byte a pixel.
        {"depth 28", TgaHeader(0, 10, 0, 0, 7196, 7196, 28, 0x1C) + std::string(64, '\x1C'), false, "TGA image file is corrupt."},
        // The least a run-length image can take: two runs of 128 for 256 pixels, 2 x (1 + 4) bytes.
        {"run-length at its minimum", TgaHeader(0, 10, 0, 0, 16, 16, 32, 0x20) + "\xFF\x01\x02\x03\x04\xFF\x05\x06\x07\x08",
         false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YBitmap b;
        YMemoryStream stream;
        stream.Attach(const_cast<char*>(c.bytes.data()), int64_t(c.bytes.size()));
        if (c.message == nullptr)
        {
            b.LoadTGA(stream, c.expand);
            EXPECT_EQ(b.GetPixel(15, 15), 0x08070605u);
            continue;
        }
        std::string message = "(no exception)";
        try
        {
            b.LoadTGA(stream, c.expand);
        }
        catch (const YException& e)
        {
            message = Utf8Of(U16(e.GetMessage()));
        }
        EXPECT_EQ(message, c.message);
        EXPECT_TRUE(b.IsEmpty());  // nothing was allocated for the claim
        EXPECT_EQ(b.GetPixels(), nullptr);
    }
}

TEST(ImageFiles, YimgLosslessClaimsBeyondTheFileAreRefusedBeforeAllocating)
{
    // 8192 x 8192 pixels (256 MiB) cannot come out of a few hundred bytes of zlib data.
    const std::string tiny = Compress(std::string(4096, '\0'));
    YBitmap b;
    std::string message = "(no exception)";
    try
    {
        LoadFromBytes(b, YimgHeader(8192, 8192, 0, 0, int32_t(tiny.size()), 0) + tiny,
                      [](YBitmap& x, YStream& s) { x.LoadYIMG(s); });
    }
    catch (const YException& e)
    {
        message = Message(e);
    }
    EXPECT_EQ(message, "Could not read the required data from stream.");
    EXPECT_TRUE(b.IsEmpty());
    // A large image that deflate packs near its best still loads: 2048 x 2048 zero pixels.
    const std::string zeros = Compress(std::string(size_t(2048) * 2048 * 4, '\0'));
    LoadFromBytes(b, YimgHeader(2048, 2048, 0, 0, int32_t(zeros.size()), 0) + zeros,
                  [](YBitmap& x, YStream& s) { x.LoadYIMG(s); });
    EXPECT_EQ(b.GetWidth(), 2048);
    EXPECT_EQ(b.GetPixel(2047, 2047), 0u);
}

TEST(ImageFiles, YimgHeaderAndFrameDeltas)
{
    YBitmap b;
    LoadFromBytes(b, YimgHeader(262144, 3, 0, 9, 0, 0), [](YBitmap& x, YStream& s) { x.ReadYIMGSize(s); });
    EXPECT_EQ(b.GetWidth(), 262144);
    EXPECT_EQ(b.GetPixels(), nullptr);
    // Width 0: empty, no payload read.
    LoadFromBytes(b, YimgHeader(0, 5, 0, 0, 0, 0), [](YBitmap& x, YStream& s) { x.LoadYIMG(s); });
    EXPECT_TRUE(b.IsEmpty());

    // Previous-frame coding of all four bytes: 2 x 3 strip, frames of one row.
    YBitmap strip = MakeBitmap(2, 3, [](int x, int y) { return y == 0 ? 0x10203040u + uint32_t(x) : 0x80808080u + uint32_t(y); });
    strip.DecodeFrameDeltas(1);
    EXPECT_EQ(strip.GetPixel(0, 1), 0x10203041u);
    EXPECT_EQ(strip.GetPixel(1, 2), 0x10203044u);
    YBitmap same = MakeBitmap(2, 3, [](int x, int y) { return uint32_t(x + y); });
    for (int32_t rows : {3, 0, -2})
    {
        YBitmap copy(same);
        copy.DecodeFrameDeltas(rows);
        EXPECT_EQ(PixelBytes(copy), PixelBytes(same)) << rows;
    }
    // First-frame alpha: a 1 x 3 bitmap, frames of one row, alphas 10, 128 + 5, 128 - 3.
    YBitmap alpha = Solid(1, 3, 0xFF112233u);
    const std::string plane = "\x0A\x85\x7D";
    YMemoryStream s;
    s.Attach(const_cast<char*>(plane.data()), 3);
    alpha.ReadFrameDeltaAlpha(s, 1);
    EXPECT_EQ(alpha.GetPixel(0, 0), 0x0A112233u);
    EXPECT_EQ(alpha.GetPixel(0, 1), 0x0F112233u);
    EXPECT_EQ(alpha.GetPixel(0, 2), 0x07112233u);
}
}  // namespace image_file_test
