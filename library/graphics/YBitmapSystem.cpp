// The system (GDI) forms of YBitmap: direct-access storage in a DIB section, and plain or
// premultiplied GDI copies of the pixels.
#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "graphics/YBitmapPaletteBlock.h"
#include "graphics/YGdi.h"

#include <cstring>

namespace
{
[[noreturn]] void ThrowNoDirectAccess()
{
    throw YException(YString("Could not create system bitmap with direct access."));
}
}  // namespace

void YBitmap::SetSizeSystem(int32_t width, int32_t height)
{
    if (width == m_Width && height == m_Height && !m_IsPalette && m_Pixels) return;
    Free();
    if (width <= 0 || height <= 0) return;
    CheckSize(width, height);
    void* bits = nullptr;
    Win32::HBITMAP handle = CreateDIB32(width, height, &bits);
    if (!handle) ThrowNoDirectAccess();
    // From here the DIB owns the pixel memory: Free deletes the holder, which deletes the DIB.
    m_SystemBitmap = std::make_unique<YGDIBitmap>(handle);
    m_Pixels = static_cast<uint32_t*>(bits);
    m_Width = width;
    m_Height = height;
    SetFullClip();
}

void YBitmap::SetSizeSystemPalette(int32_t width, int32_t height, const uint8_t* palette)
{
    if (width == m_Width && height == m_Height && m_IsPalette)
    {
        MarkChanged();
        return;
    }
    Free();
    if (width <= 0 || height <= 0) return;
    AllocatePalette(width, height, false);
    std::memset(m_PaletteBlock->palette, 0xFF, kPaletteBytes);
    void* bits = nullptr;
    Win32::HBITMAP handle = CreatePaletteDIB(width, height, &bits, palette);
    if (!handle)
    {
        Free();
        ThrowNoDirectAccess();
    }
    m_SystemBitmap = std::make_unique<YGDIBitmap>(handle);
    m_PaletteBlock->indices = static_cast<uint8_t*>(bits);
    std::memcpy(m_PaletteBlock->palette, palette, kPaletteBytes);
    SetFullClip();
    MarkChanged();
}

void YBitmap::CreateSystemCopy()
{
    // A direct-access bitmap's system bitmap is its storage: it already is its own copy.
    if (m_SystemBitmap && m_Pixels && !m_OwnedPixels) return;
    if (m_SystemBitmap && m_IsPalette && !m_PaletteBlock->ownIndices) return;
    m_SystemBitmap.reset();
    if (IsEmpty()) return;
    void* bits = nullptr;
    Win32::HBITMAP handle = nullptr;
    if (m_IsPalette)
    {
        handle = CreatePaletteDIB(m_Width, m_Height, &bits, reinterpret_cast<const uint8_t*>(GetPalette()));
        if (handle) std::memcpy(bits, GetIndices(), size_t(m_Width) * size_t(m_Height));
    }
    else
    {
        handle = CreateDIB32(m_Width, m_Height, &bits);
        if (handle) std::memcpy(bits, m_Pixels, size_t(m_Width) * size_t(m_Height) * 4);
    }
    m_SystemBitmap = std::make_unique<YGDIBitmap>(handle);
}

void YBitmap::CreateSystemCopyWithAlpha()
{
    m_SystemBitmapWithAlpha.reset();
    void* bits = nullptr;
    Win32::HBITMAP handle = m_Pixels ? CreateDIB32(m_Width, m_Height, &bits) : nullptr;
    if (!handle) throw YException(YString("Could not create system bitmap with alpha."));
    auto* out = static_cast<uint32_t*>(bits);
    const size_t n = size_t(m_Width) * size_t(m_Height);
    for (size_t i = 0; i < n; ++i)
    {
        const uint32_t p = m_Pixels[i], a = p >> 24;
        out[i] = (p & 0xFF000000u) | ((((p >> 16) & 0xFF) * a >> 8) << 16) | ((((p >> 8) & 0xFF) * a >> 8) << 8) |
                 ((p & 0xFF) * a >> 8);
    }
    m_SystemBitmapWithAlpha = std::make_unique<YGDIBitmap>(handle);
}

void YBitmap::ReleaseSystemCopyWithAlpha() { m_SystemBitmapWithAlpha.reset(); }
