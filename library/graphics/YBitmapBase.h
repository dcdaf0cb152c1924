// The base of the two raster images, YBitmap (32-bit colour or 256-colour palette) and YAlphaMask
// (8-bit coverage): size, clip rectangle, attribute flags, pixel density, attachment slots and the
// cached texture record, plus the clipping helpers every copy onto an image uses.
//
// Pixel cap: no image of the framework has more than kMaxPixels pixels (64 Mi: 8192 x 8192, or
// 16384 x 4096). Sizes are checked in 64 bits before anything is allocated, so a size read from
// a file can neither overflow width * height * 4 nor make us allocate gigabytes. Every sizing
// operation throws CheckSize's YException for a size over the cap.
//
// GUI thread only; no locks.
#pragma once

#include "graphics/YAttachmentSlots.h"
#include "graphics/YGraphicsTypes.h"

#include <cstdint>
#include <memory>

// The cached whole-image texture record of the OpenGL drawer; the image releases it with itself
// and whenever its storage is freed.
class YImageTexture
{
public:
    virtual ~YImageTexture();
};

class YBitmapBase
{
public:
    // Attribute flags.
    enum : uint8_t
    {
        kChanged = 0x01,      // set by whole-image changes; the texture cache clears it when it reloads
        kSharp = 0x02,        // a texture of this image is magnified with nearest-neighbour filtering
        kConstructed = 0x04,  // set at construction
    };
    static constexpr int64_t kMaxPixels = int64_t(1) << 26;

    YBitmapBase() = default;
    YBitmapBase(const YBitmapBase&) = delete;
    YBitmapBase& operator=(const YBitmapBase&) = delete;
    virtual ~YBitmapBase();

    // True when a w x h image stays within the pixel cap (sides <= 0 are an empty image and pass).
    static bool IsWithinPixelCap(int64_t width, int64_t height);
    // Throws YException "Image size {w} x {h} is over the limit of 67108864 pixels." (code 2).
    static void CheckSize(int64_t width, int64_t height);

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    bool IsEmpty() const { return m_Width <= 0 || m_Height <= 0; }
    const YRect& GetClipRect() const { return m_Clip; }

    uint8_t GetAttributes() const { return m_Attributes; }
    bool IsChanged() const { return (m_Attributes & kChanged) != 0; }
    void MarkChanged() { m_Attributes |= kChanged; }
    void ClearChanged() { m_Attributes &= uint8_t(~kChanged); }
    void SetSharp(bool sharp) { m_Attributes = sharp ? m_Attributes | kSharp : m_Attributes & uint8_t(~kSharp); }

    // Image pixels per display pixel (2 for images prepared at double resolution).
    uint8_t GetPixelDensity() const { return m_PixelDensity; }
    void SetPixelDensity(uint8_t density) { m_PixelDensity = density; }

    YAttachmentSlotsT<8>& Attachments() { return m_Attachments; }
    YImageTexture* GetTexture() const { return m_Texture.get(); }
    void SetTexture(std::unique_ptr<YImageTexture> texture);

    // Size 0 x 0 and the empty clip rectangle; nothing else changes.
    void ClearGeometry();
    // rect := rect within the clip rectangle; true when nothing is left.
    bool IntersectClip(YRect& rect) const;
    // Clips a copy of `source` (of which only the size counts) onto this image: dest is cut to
    // the clip rectangle with the source origin moved along, a negative origin moves dest instead,
    // and dest is cut where it would read past the source's right or bottom edge. True when
    // nothing is left; otherwise destination (x, y) reads source (origin + (x, y) - dest's corner).
    bool ClipBlit(YRect& dest, const YBitmapBase& source, YPoint& origin) const;

protected:
    // Full-area clip for the current size.
    void SetFullClip() { m_Clip = {0, 0, m_Width - 1, m_Height - 1}; }
    void ReleaseTexture() { m_Texture.reset(); }

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    YRect m_Clip;
    uint8_t m_Attributes = kConstructed;
    uint8_t m_PixelDensity = 1;

private:
    YAttachmentSlotsT<8> m_Attachments;
    std::unique_ptr<YImageTexture> m_Texture;
};
