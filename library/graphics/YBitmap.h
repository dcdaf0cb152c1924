// The framework's raster image: 32-bit pixels (bytes blue, green, red, alpha; straight alpha,
// rows top to bottom with no padding) or 256-colour palette storage (256 entries in the pixel
// format and one index byte per pixel). The target of the software drawer, the source of every
// blit, the pixel store of decoders and textures.
//
// The bitmap owns its storage, except that a direct-access system bitmap (SetSizeSystem) owns
// the pixel memory it shares; it owns both system bitmaps and its texture record. Images are
// passed by pointer or reference; drawers never take ownership.
//
// The pixel loops and samplers need 32-bit storage; whole-image colour operations on a palette
// bitmap (fill, alpha, inversion, filters) act on its 256 entries. Sizes over the pixel cap
// (YBitmapBase::kMaxPixels) throw before allocating. GUI thread only.
#pragma once

#include "graphics/YBitmapBase.h"

#include <cstdint>
#include <memory>

class YAlphaMask;
class YGDIBitmap;
class YImageAdjustments;
class YStream;
template <int N>
class YStringT;
using YString = YStringT<60>;

class YBitmap : public YBitmapBase
{
public:
    static constexpr int32_t kPaletteEntries = 256;
    static constexpr int32_t kPaletteBytes = kPaletteEntries * 4;
    // Sampling of the stretch and resampling operations.
    enum : int32_t
    {
        kNearest = 0,
        kBilinear = 1,
        kBicubic = 2
    };

    YBitmap();
    // A copy of the source's contents: its own storage, never system bitmaps, "changed" set.
    YBitmap(const YBitmap& source);
    YBitmap& operator=(const YBitmap&) = delete;
    ~YBitmap() override;
    static std::unique_ptr<YBitmap> CreateWithSize(int32_t width, int32_t height);

    // ---- storage ----
    // 32-bit storage, every byte 255 (opaque white). The same size on a 32-bit bitmap keeps the
    // pixels and only marks the bitmap changed; a side <= 0 leaves it empty.
    void SetSize(int32_t width, int32_t height);
    // Palette storage; index bytes not initialised. The same size on a palette bitmap keeps it.
    void SetSizePalette(int32_t width, int32_t height);
    // Releases storage, system bitmaps and the texture; size 0 x 0, empty clip. Slots stay.
    void Free();
    // Free, then CopyContents.
    void CopyFrom(const YBitmap& source);
    // Takes size, format and pixels (palette and index plane) of the source into fresh storage.
    virtual void CopyContents(const YBitmap& source);

    bool IsPalette() const { return m_IsPalette; }
    // 32-bit pixels (null for empty and palette bitmaps); row y starts at GetPixels() + y * width.
    uint32_t* GetPixels() { return m_Pixels; }
    const uint32_t* GetPixels() const { return m_Pixels; }
    uint32_t* Row(int32_t y) { return m_Pixels + int64_t(y) * m_Width; }
    const uint32_t* Row(int32_t y) const { return m_Pixels + int64_t(y) * m_Width; }
    uint32_t GetPixel(int32_t x, int32_t y) const { return Row(y)[x]; }
    // Palette storage: the 256 entries and the index plane (null otherwise).
    uint32_t* GetPalette();
    const uint32_t* GetPalette() const;
    uint8_t* GetIndices();
    const uint8_t* GetIndices() const;

    // ---- whole image ----
    // Every pixel (palette: every entry) := colour; ignores the clip rectangle.
    void Fill(YColor color);
    void SetAlpha(uint8_t alpha);
    // clip := rect clamped to the image (may end empty); a system bitmap keeps the rectangle as given.
    void SetClipRect(YRect rect);

    // Bilinear sample, 0 <= x <= width - 1, 0 <= y <= height - 1; equal neighbours v mix to
    // v * 255 >> 8 (two opaque whites at 0.5 give 254), which is part of the result.
    YColor GetPixelBilinear(float x, float y) const;
    // Catmull-Rom sample over 4 x 4 pixels, edge pixels repeated, single precision, truncated.
    YColor GetPixelBicubic(float x, float y) const;

    // ---- rectangles (each updates its rectangle to the part written) ----
    // Copies source pixels unchanged (clipped as ClipBlit); marks the bitmap changed.
    void CopyRect(YRect& dest, const YBitmap& source, int32_t sx, int32_t sy);
    // Sets every pixel of rect within the clip; marks the bitmap changed.
    void FillRect(YRect& rect, YColor color);
    // Scales the inclusive source area onto dest, replacing the pixels; the sample's alpha is
    // scaled by color's alpha. Sampling kNearest, kBilinear or kBicubic (a source 1 pixel wide or
    // high always samples nearest).
    void StretchFrom(YRect& dest, const YBitmap& source, float sx0, float sy0, float sx1, float sy1, YColor color,
                     int32_t sampling);
    // Saturation := offset + saturation * factor (clamped) for every pixel or palette entry.
    void ChangeSaturation(int32_t offset, float factor);
    // The brightest channel m becomes 255 - m, channel ratios kept; black becomes white.
    void InvertBrightness();

    // ---- transforms and resampling ----
    void ExpandPalette();
    void FlipVertical();
    void RotateClockwise();
    void InvertColors();
    // this := source at half size (2 x 2 box, alpha-weighted); an odd last row or column is dropped.
    void HalveFrom(const YBitmap& source);
    // this := source scaled to width x height (halving when that is exactly half).
    void ResampleFrom(const YBitmap& source, int32_t width, int32_t height, int32_t quality);
    void Resize(int32_t width, int32_t height, int32_t quality);
    // Gives transparent pixels the colour of the nearest visible ones (alpha stays 0), so that
    // filtered textures do not bleed a dark fringe. Does not mark the bitmap changed.
    void BleedIntoTransparent();
    // Writes the source area, scaled onto dest and turned by angle about its centre, with
    // bilinear samples whose alpha is scaled by color's alpha. dest is clipped in place.
    void PaintRotated(YRect& dest, const YBitmap& source, float sx0, float sy0, float sx1, float sy1, float angle,
                      YColor color);
    // Alpha-composites color over column x from y0 to y1 (either order), within the clip.
    void BlendVerticalSpan(int32_t x, int32_t y0, int32_t y1, YColor color);

    // ---- image files ----
    // Decoders replace size and pixels and throw YException on the first fault (the bitmap is then
    // undefined; callers discard it). Every size read from a file is checked against the pixel cap
    // before anything is allocated.
    //
    // Picks the decoder by the file name's extension ("png", "yimg", "jpg"/"jpeg", letter case
    // ignored); a failed or unknown one falls back to TGA. Throws "Could not load image "{0}"."
    // when no decoder succeeds.
    void LoadImageFile(const YString& path);
    void LoadPNGFile(const YString& path);
    // Creates the file (and missing folders).
    void SaveToPNGFile(const YString& path);
    // 32-bit bitmaps as RGBA, palette bitmaps as a 256-entry palette (tRNS when any entry is not
    // opaque). Throws "Empty image cannot be saved to PNG." for an empty bitmap.
    void SaveToPNGStream(YStream& stream);
    // Palette and grey images (without transparency) load as palette bitmaps, every other kind as
    // 32-bit pixels; 16-bit channels are scaled to 8. Every fault: "Error loading a PNG file.".
    void LoadFromPNGStream(YStream& stream);
    // One JPEG stream from the current position, decoded as RGB (grey and CMYK converted); a
    // truncated stream is completed by the library. Faults: "Error loading JPEG file - {0}".
    void LoadJPEG(YStream& stream);
    // One TGA image (true colour, grey or colour-mapped, raw or run-length); colour-mapped images
    // stay palette bitmaps unless expandPalette.
    void LoadTGA(YStream& stream, bool expandPalette);
    // The framework's YIMG container (lossless zlib pixels, JPEG, or JPEG with a zlib alpha plane).
    void LoadYIMG(YStream& stream);
    // LoadYIMG over bytes built into the program (read in place, never copied or freed).
    void LoadYIMGFromMemory(const void* data, int64_t size);
    // Reads and checks only the 36-byte YIMG header and takes its size, allocating nothing.
    void ReadYIMGSize(YStream& stream);
    // Frees the storage and takes only the size, no pixels: an image registered before it is
    // decoded. Pixel access is undefined until the bitmap is sized for real.
    void SetDeclaredSize(int32_t width, int32_t height);
    // Frame strips: every pixel of a frame is stored as its difference (+128, mod 256 per byte) to
    // the same pixel of the frame above (frameRows rows a frame).
    void DecodeFrameDeltas(int32_t frameRows);
    // Reads width x height alpha bytes, those after the first frame stored as differences to it.
    void ReadFrameDeltaAlpha(YStream& stream, int32_t frameRows);

    // ---- colour adjustments (palette bitmaps: their 256 entries; alpha never changes) ----
    // Colour step, then brightness and contrast, then hue and saturation; nothing (not even the
    // changed mark) when the record is disabled or has neither colour strength nor adjustments.
    void ApplyAdjustments(const YImageAdjustments& adjustments);
    // v := clamp(trunc(c * (v - 127) / 255) + o + 127) with c, o = contrast, brightness x 255
    // rounded; skipped when c = 255 and o = 0. Marks the bitmap changed either way.
    void AdjustBrightnessContrast(double contrast, double brightness);
    // Hue rotated by hue x 255 of 256 steps, saturation scaled by (saturation x 255 + 256) / 256,
    // value offset by value x 255. Marks the bitmap changed either way.
    void AdjustHSV(double hue, double saturation, double value);

    // ---- masks ----
    // Writes color through the mask (alpha = color alpha scaled by the coverage, or by 255 minus
    // it when inverted), replacing the pixels; a mask with a span list writes only its spans.
    void AlphaMaskFill(YRect dest, const YAlphaMask& mask, YPoint origin, YColor color, bool invert = false);

    // ---- system bitmaps (GDI) ----
    // 32-bit storage in a top-down DIB section that owns the pixel memory. The same size on a
    // 32-bit bitmap keeps the storage, whatever it is. Throws "Could not create system bitmap
    // with direct access." (the bitmap is then empty).
    void SetSizeSystem(int32_t width, int32_t height);
    // Palette storage whose index plane is an 8-bit DIB section's memory (rows of width bytes).
    void SetSizeSystemPalette(int32_t width, int32_t height, const uint8_t* palette);
    // A GDI copy of the pixels as the system bitmap (a failed DIB is kept as an empty holder).
    virtual void CreateSystemCopy();
    // A premultiplied GDI copy; throws "Could not create system bitmap with alpha.".
    virtual void CreateSystemCopyWithAlpha();
    virtual void ReleaseSystemCopyWithAlpha();
    YGDIBitmap* GetSystemBitmap() const { return m_SystemBitmap.get(); }
    YGDIBitmap* GetSystemBitmapWithAlpha() const { return m_SystemBitmapWithAlpha.get(); }

    // ---- per-mode kernels of the software drawer ----
    // One instance per blend mode 1..26, the mode's operator built in; each clips its own copy of
    // the rectangle to the clip rectangle and allocates nothing. The colour's alpha is the global
    // alpha (pattern and copy) or the paint's opacity (mask and fill).
    //
    // Pattern fill: the pattern part repeated from the anchor (dest's corner before clipping),
    // weight ((pattern alpha + 1) * global alpha) >> 8. The part must lie inside the pattern.
    template <int Mode>
    void PatBltBlended(YRect dest, const YBitmap& pattern, YRect part, YColor color, YPoint anchor);
    // 1:1 copy from source at origin, weight as for the pattern.
    template <int Mode>
    void BitBltBlended(YRect dest, const YBitmap& source, YPoint origin, YColor color);
    // One colour through a mask, weight ((colour alpha + 1) * coverage) >> 8.
    template <int Mode>
    void AlphaMaskBlended(YRect dest, const YAlphaMask& mask, YPoint origin, YColor color);
    // One colour over a rectangle at weight = colour alpha.
    template <int Mode>
    void FillRectBlended(YRect rect, YColor color);

    // Kernels by mode, called as kernel(target, arguments...).
    using PatBltKernel = void (*)(YBitmap&, YRect, const YBitmap&, YRect, YColor, YPoint);
    using BitBltKernel = void (*)(YBitmap&, YRect, const YBitmap&, YPoint, YColor);
    using AlphaMaskKernel = void (*)(YBitmap&, YRect, const YAlphaMask&, YPoint, YColor);
    using FillRectKernel = void (*)(YBitmap&, YRect, YColor);
    // The kernel of a mode, or null outside 1..26.
    static PatBltKernel GetPatBltKernel(int32_t mode);
    static BitBltKernel GetBitBltKernel(int32_t mode);
    static AlphaMaskKernel GetAlphaMaskKernel(int32_t mode);
    static FillRectKernel GetFillRectKernel(int32_t mode);

    // ---- lines and outlines of the software drawer ----
    // Each kernel clips its own copies to the clip rectangle, writes pixel bytes only and
    // allocates nothing; one instance per blend mode 1..26 as above.
    //
    // A one-pixel integer line, lightly anti-aliased: walked along its longer axis with an integer
    // error term that splits each step between the nearest pixel and its neighbour across the
    // line; both end pixels at full coverage, weight ((alpha + 1) * coverage) >> 8.
    template <int Mode>
    void LineBlended(YPoint from, YPoint to, const YColor& color);
    // A one-pixel anti-aliased line with double end points: one sample per unit of length, each
    // spread over the 2 x 2 pixels around it with bilinear 8-bit weights.
    template <int Mode>
    void DrawLineAntialiased(YPointF from, YPointF to, const YColor& color);
    // The outline of an ordered rectangle: top row, bottom row, then the columns without the
    // corner rows, each edge clipped on its own, every pixel at full coverage.
    template <int Mode>
    void RectangleBlended(const YRect& rect, const YColor& color);
    // ---- stretched, rotated and arc blits of the software drawer ----
    // The source area (inclusive, single precision) scaled onto dest; the sample's alpha scaled
    // by the colour's alpha is the weight. StretchBlt samples by `sampling` (nearest whenever the
    // source is 1 pixel wide or high), StretchBltH scales across and repeats the source rows
    // downwards from dest's top, StretchBltV the other way round.
    template <int Mode>
    void StretchBltBlended(YRect dest, const YBitmap& source, float sl, float st, float sr, float sb, YColor color,
                           int32_t sampling);
    template <int Mode>
    void StretchBltHBlended(YRect dest, const YBitmap& source, float sl, int32_t st, float sr, int32_t sb, YColor color);
    template <int Mode>
    void StretchBltVBlended(YRect dest, const YBitmap& source, int32_t sl, float st, int32_t sr, float sb, YColor color);
    // The source area scaled onto dest and turned by angle (radians, counter-clockwise on screen)
    // about its centre, bilinear; a dest one pixel wide or high has no scale and draws nothing.
    template <int Mode>
    void RotatedBltBlended(YRect dest, const YBitmap& source, float sl, float st, float sr, float sb, float angle,
                           YColor color);
    // The stretched source, only where the direction from dest's centre lies between the two
    // angles (0 straight down, growing clockwise on screen, either order), sampled by truncation.
    template <int Mode>
    void StretchBltArcBlended(YRect dest, const YBitmap& source, float sl, float st, float sr, float sb, double angle1,
                              double angle2, YColor color);
    using StretchKernel = void (*)(YBitmap&, YRect, const YBitmap&, float, float, float, float, YColor, int32_t);
    using StretchHKernel = void (*)(YBitmap&, YRect, const YBitmap&, float, int32_t, float, int32_t, YColor);
    using StretchVKernel = void (*)(YBitmap&, YRect, const YBitmap&, int32_t, float, int32_t, float, YColor);
    using RotatedKernel = void (*)(YBitmap&, YRect, const YBitmap&, float, float, float, float, float, YColor);
    using ArcKernel = void (*)(YBitmap&, YRect, const YBitmap&, float, float, float, float, double, double, YColor);
    static StretchKernel GetStretchKernel(int32_t mode);
    static StretchHKernel GetStretchHKernel(int32_t mode);
    static StretchVKernel GetStretchVKernel(int32_t mode);
    static RotatedKernel GetRotatedKernel(int32_t mode);
    static ArcKernel GetArcKernel(int32_t mode);

    using LineKernel = void (*)(YBitmap&, YPoint, YPoint, const YColor&);
    using LineFKernel = void (*)(YBitmap&, YPointF, YPointF, const YColor&);
    using RectangleKernel = void (*)(YBitmap&, const YRect&, const YColor&);
    static LineKernel GetLineKernel(int32_t mode);
    static LineFKernel GetLineFKernel(int32_t mode);
    static RectangleKernel GetRectangleKernel(int32_t mode);

    // The waveform displays' line: the integer walk of LineBlended without side pixels at
    // coverage 0, each pixel averaged with the colour ((old + new) / 2 mixed in by the coverage;
    // a transparent pixel takes the colour), its alpha raised to at least edgeAlpha scaled by the
    // coverage. Clipped to the clip rectangle.
    void DrawSmoothLine(YPoint from, YPoint to, YColor color, uint8_t edgeAlpha);
    // The waveform displays' paint of one pixel at blend alpha f: a transparent pixel takes the
    // colour with alpha f; otherwise m = (old + new) / 2 per channel is mixed in by f.
    static void AveragePixel(uint32_t& pixel, YColor color, uint32_t f);

    // The current points of the drawer's line strips: the start of the next LineTo segment and of
    // the next LineToF segment. (0, 0) on a new bitmap; written by the line entries and polylines.
    YPoint GetCurrentPoint() const { return m_CurrentPoint; }
    void SetCurrentPoint(YPoint point) { m_CurrentPoint = point; }
    YPointF GetCurrentPointF() const { return m_CurrentPointF; }
    void SetCurrentPointF(YPointF point) { m_CurrentPointF = point; }

private:
    struct PaletteBlock;

    // Takes size, storage and format of a finished temporary; the temporary ends empty.
    void SwapIn(YBitmap& temp);
    void Allocate32(int32_t width, int32_t height);
    // The words that whole-image colour operations change: the 256 palette entries of a palette
    // bitmap, every pixel of a 32-bit one (none when empty). Returns their count.
    size_t ColorWords(uint32_t*& words);
    void AllocatePalette(int32_t width, int32_t height, bool ownIndexPlane);

    bool m_IsPalette = false;
    uint32_t* m_Pixels = nullptr;                  // view of the 32-bit pixels, wherever they live
    std::unique_ptr<uint32_t[]> m_OwnedPixels;     // null when a direct-access system bitmap owns them
    std::unique_ptr<PaletteBlock> m_PaletteBlock;  // palette storage
    std::unique_ptr<YGDIBitmap> m_SystemBitmap;
    std::unique_ptr<YGDIBitmap> m_SystemBitmapWithAlpha;
    YPoint m_CurrentPoint;
    YPointF m_CurrentPointF;
};
