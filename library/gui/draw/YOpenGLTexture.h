// The OpenGL texture of a bitmap or an alpha mask, cached on the image (its texture slot) so an
// unchanged image is uploaded once and drawn any number of times. The image's changed flag makes
// the next draw upload again. Rectangles of images larger than the driver allows, and rectangles
// drawn as repeating patterns, get sub-textures cached under the image's main record.
//
// Threads: records are made, uploaded and drawn on the GUI thread with a context current.
// A record may die on any thread (an image freed by a worker): it then calls no OpenGL, only
// queues its texture name under the deletion-queue lock, which also guards the list of live
// records; the GUI thread deletes the queued names the next time it makes a context current.
#pragma once

#include "graphics/YBitmapBase.h"
#include "graphics/YGraphicsTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class YAlphaMask;
class YBitmap;
class YDrawerOpenGL;

class YOpenGLTexture final : public YImageTexture
{
public:
    // Flag bits.
    enum : uint8_t
    {
        kUploaded = 0x01,  // the texture holds the owner's current pixels
        kSharp = 0x02,     // enlarged without smoothing
    };

    // Generates the texture name and joins the list of live records. GUI thread.
    YOpenGLTexture();
    // Leaves the list and queues the name for deletion. Any thread.
    ~YOpenGLTexture() override;

    // Makes sure the owner's main record exists and is current: true when the caller must upload
    // (again); record null for an empty image.
    static bool CreateDescriptor(YBitmapBase& owner, YOpenGLTexture*& record);
    // The bitmap's uploaded main record; null for an empty bitmap.
    static YOpenGLTexture* Create(const YBitmap& bitmap, bool repeat);
    // The record to draw `part` of the bitmap with. Through a sub-texture (when repeating, or when
    // the bitmap is over the maximum texture size) `part` becomes the whole sub-texture unless
    // repeating. Null on failure.
    static YOpenGLTexture* Get(const YBitmap& bitmap, YRect& part, bool repeat);
    // The mask's uploaded record; null for an empty mask.
    static YOpenGLTexture* GetForAlphaMask(const YAlphaMask& mask);

    // The texture size an upload padded to powers of two uses: sides of 3 or more rounded up to
    // the next power of two, 1 and 2 kept; masks are then raised to at least 4.
    static int32_t PaddedSide(int32_t side);
    static int32_t PaddedMaskSide(int32_t side);

    // How many records are alive (tests, shutdown).
    static size_t LiveCount();
    // Deletes the last live record through its owner's slot (or itself without owner); false
    // when none is left. GUI thread, at shutdown.
    static bool DeleteLastLive();

    uint32_t GetName() const { return m_Name; }
    uint8_t GetFlags() const { return m_Flags; }
    bool IsSharp() const { return (m_Flags & kSharp) != 0; }
    int32_t GetImageWidth() const { return m_ImageWidth; }
    int32_t GetImageHeight() const { return m_ImageHeight; }
    int32_t GetTextureWidth() const { return m_TextureWidth; }
    int32_t GetTextureHeight() const { return m_TextureHeight; }
    double GetScaleU() const { return m_ScaleU; }
    double GetScaleV() const { return m_ScaleV; }
    const YRect& GetSourceRect() const { return m_Source; }
    size_t GetSubTextureCount() const { return m_SubTextures.size(); }

private:
    void Reset(int32_t width, int32_t height);
    void UploadBitmap(const YBitmap& source, bool repeat);
    void UploadAlphaMask(const YAlphaMask& mask);
    void SetParameters(bool repeat);
    YOpenGLTexture* FindSubTexture(const YRect& rect) const;
    void InsertSubTexture(std::unique_ptr<YOpenGLTexture> record);

    const YBitmap* m_OwnerBitmap = nullptr;
    const YAlphaMask* m_OwnerMask = nullptr;
    uint32_t m_Name = 0;
    uint8_t m_Flags = 0;
    int32_t m_ImageWidth = 0, m_ImageHeight = 0;
    int32_t m_TextureWidth = 0, m_TextureHeight = 0;
    double m_ScaleU = 1.0, m_ScaleV = 1.0;
    YRect m_Source;
    std::vector<std::unique_ptr<YOpenGLTexture>> m_SubTextures;  // ascending by (left, top, right, bottom)
};
