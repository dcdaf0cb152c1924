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
};
