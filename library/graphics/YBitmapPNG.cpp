// PNG streams through libpng. libpng reports errors by long-jumping to the caller's setjmp; a long
// jump over C++ objects with destructors is undefined, so every function that calls setjmp holds
// only plain values, and the C++ work (sizing the bitmap, throwing) happens outside them. Stream
// callbacks catch every exception and turn it into a libpng error.
#include "core/YException.h"
#include "core/YStream.h"
#include "graphics/YBitmap.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace
{
constexpr int kCompressionLevel = 9;
// The version libpng is asked for: the one it was built as, so it never refuses to start.
const char* const kLibraryVersion = PNG_LIBPNG_VER_STRING;

[[noreturn]] void ThrowLoadError() { throw YException(YString("Error loading a PNG file.")); }

void ReadFromStream(png_structp png, png_bytep data, size_t length)
{
    auto* stream = static_cast<YStream*>(png_get_io_ptr(png));
    bool complete = false;
    try
    {
        complete = stream->Read(data, int64_t(length)) == int64_t(length);
    }
    catch (...)
    {
    }
    if (!complete) png_error(png, "read error");
}

void WriteToStream(png_structp png, png_bytep data, size_t length)
{
    auto* stream = static_cast<YStream*>(png_get_io_ptr(png));
    bool written = false;
    try
    {
        stream->Write(data, int64_t(length));
        written = true;
    }
    catch (...)
    {
    }
    if (!written) png_error(png, "write error");
}

void FlushStream(png_structp png)
{
    bool flushed = false;
    try
    {
        static_cast<YStream*>(png_get_io_ptr(png))->Flush();
        flushed = true;
    }
    catch (...)
    {
    }
    if (!flushed) png_error(png, "flush error");
}

// A plug-in has no console: errors only unwind to the operation's trap, warnings are dropped.
[[noreturn]] void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}

// libpng's read or write structures, destroyed with the holder.
struct PngHolder
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    bool writing = false;

    ~PngHolder()
    {
        if (writing)
            png_destroy_write_struct(&png, &info);
        else
            png_destroy_read_struct(&png, &info, nullptr);
    }
};

void CreateStructures(PngHolder& h, bool writing)
{
    h.writing = writing;
    h.png = writing ? png_create_write_struct(kLibraryVersion, nullptr, QuietError, QuietWarning)
                    : png_create_read_struct(kLibraryVersion, nullptr, QuietError, QuietWarning);
    if (!h.png) throw YException(YString("Could not initialize libpng."));
    h.info = png_create_info_struct(h.png);
    if (!h.info) throw YException(YString("Could not initialize libpng info structure."));
}

// What the header says and how the rows will be read.
struct PngLayout
{
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colorType = 0;
    bool paletteRows = false;  // one index byte a pixel into a palette bitmap
    int passes = 1;
};

// Reads the header and sets the conversions so that every row is either four bytes a pixel
// (blue, green, red, alpha: the bitmap's own layout) or one index byte a pixel.
bool ReadHeader(png_structp png, png_infop info, PngLayout& layout)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    int depth = 0;
    png_get_IHDR(png, info, &layout.width, &layout.height, &depth, &layout.colorType, nullptr, nullptr, nullptr);
    const bool transparentGrey = (layout.colorType == PNG_COLOR_TYPE_GRAY && png_get_valid(png, info, PNG_INFO_tRNS)) ||
                                 layout.colorType == PNG_COLOR_TYPE_GRAY_ALPHA;
    layout.paletteRows = layout.colorType == PNG_COLOR_TYPE_PALETTE ||
                         (layout.colorType == PNG_COLOR_TYPE_GRAY && !transparentGrey);
    if (depth > 8) png_set_scale_16(png);
    if (layout.paletteRows)
    {
        if (layout.colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
        if (layout.colorType == PNG_COLOR_TYPE_PALETTE && depth < 8) png_set_packing(png);
    }
    else
    {
        // Grey with a transparent level or with alpha becomes RGBA, so that rows fit 4 bytes a pixel.
        if (transparentGrey)
        {
            if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
            if (layout.colorType == PNG_COLOR_TYPE_GRAY) png_set_tRNS_to_alpha(png);
            png_set_gray_to_rgb(png);
        }
        if (layout.colorType == PNG_COLOR_TYPE_RGB || layout.colorType == PNG_COLOR_TYPE_GRAY)
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(png);
    }
    layout.passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

// Reads every row (every pass of an interlaced image) into rows[y], `stride` bytes apart.
bool ReadRows(png_structp png, png_infop info, uint8_t* first, size_t stride, png_uint_32 height, int passes)
{
    if (setjmp(png_jmpbuf(png))) return false;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, first + stride * y, nullptr);
    png_read_end(png, nullptr);
    (void)info;
    return true;
}

bool WriteImage(png_structp png, png_infop info, const YBitmap& bitmap)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_compression_level(png, kCompressionLevel);
    const bool palette = bitmap.IsPalette();
    png_set_IHDR(png, info, png_uint_32(bitmap.GetWidth()), png_uint_32(bitmap.GetHeight()), 8,
                 palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color entries[YBitmap::kPaletteEntries];
    png_byte alphas[YBitmap::kPaletteEntries];
    bool translucent = false;
    if (palette)
    {
        const uint32_t* table = bitmap.GetPalette();
        for (int i = 0; i < YBitmap::kPaletteEntries; ++i)
        {
            entries[i].red = png_byte(table[i] >> 16);
            entries[i].green = png_byte(table[i] >> 8);
            entries[i].blue = png_byte(table[i]);
            alphas[i] = png_byte(table[i] >> 24);
            translucent = translucent || alphas[i] != 0xFF;
        }
        png_set_PLTE(png, info, entries, YBitmap::kPaletteEntries);
        if (translucent) png_set_tRNS(png, info, alphas, YBitmap::kPaletteEntries, nullptr);
    }
    png_write_info(png, info);
    if (!palette) png_set_bgr(png);
    const size_t stride = palette ? size_t(bitmap.GetWidth()) : size_t(bitmap.GetWidth()) * 4;
    const uint8_t* rows = palette ? bitmap.GetIndices() : reinterpret_cast<const uint8_t*>(bitmap.GetPixels());
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y) png_write_row(png, rows + stride * size_t(y));
    png_write_end(png, nullptr);
    return true;
}
}  // namespace

void YBitmap::SaveToPNGStream(YStream& stream)
{
    if (IsEmpty()) throw YException(YString("Empty image cannot be saved to PNG."));
    PngHolder h;
    CreateStructures(h, true);
    png_set_write_fn(h.png, &stream, WriteToStream, FlushStream);
    if (!WriteImage(h.png, h.info, *this)) ThrowLoadError();
}

void YBitmap::LoadFromPNGStream(YStream& stream)
{
    Free();
    PngHolder h;
    CreateStructures(h, false);
    png_set_read_fn(h.png, &stream, ReadFromStream);
    PngLayout layout;
    if (!ReadHeader(h.png, h.info, layout)) ThrowLoadError();
    // libpng caps sides at 2^31 - 1; the pixel cap is far smaller and checked before allocating.
    CheckSize(int64_t(layout.width), int64_t(layout.height));
    const auto width = int32_t(layout.width);
    const auto height = int32_t(layout.height);
    if (layout.paletteRows)
    {
        uint8_t table[kPaletteBytes];
        std::memset(table, 0xFF, sizeof table);
        if (layout.colorType == PNG_COLOR_TYPE_GRAY)
        {
            for (int i = 0; i < kPaletteEntries; ++i) table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = uint8_t(i);
        }
        else
        {
            png_colorp entries = nullptr;
            int count = 0;
            if (png_get_PLTE(h.png, h.info, &entries, &count) && count > kPaletteEntries)
                throw YException(YString("Error loading PNG palette."));
            for (int i = 0; i < count; ++i)
            {
                table[4 * i] = entries[i].blue;
                table[4 * i + 1] = entries[i].green;
                table[4 * i + 2] = entries[i].red;
            }
            png_bytep alphas = nullptr;
            int alphaCount = 0;
            if (png_get_tRNS(h.png, h.info, &alphas, &alphaCount, nullptr))
                for (int i = 0; i < alphaCount && i < kPaletteEntries; ++i) table[4 * i + 3] = alphas[i];
        }
        SetSizeSystemPalette(width, height, table);
        if (!ReadRows(h.png, h.info, GetIndices(), size_t(width), layout.height, layout.passes)) ThrowLoadError();
    }
    else
    {
        SetSize(width, height);
        if (!ReadRows(h.png, h.info, reinterpret_cast<uint8_t*>(GetPixels()), size_t(width) * 4, layout.height,
                      layout.passes))
            ThrowLoadError();
    }
    MarkChanged();
}
