#include "graphics/YBitmapBase.h"

#include "core/YException.h"

#include <algorithm>
#include <string>

YAttachedObject::~YAttachedObject() = default;
YImageTexture::~YImageTexture() = default;

// The slots are cleared before the texture goes (member order), as the image's release order has it.
YBitmapBase::~YBitmapBase() { m_Attachments.Clear(); }

bool YBitmapBase::IsWithinPixelCap(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0) return true;
    return width <= kMaxPixels && height <= kMaxPixels && width * height <= kMaxPixels;
}

void YBitmapBase::CheckSize(int64_t width, int64_t height)
{
    if (IsWithinPixelCap(width, height)) return;
    const std::string text = "Image size " + std::to_string(width) + " x " + std::to_string(height) +
                             " is over the limit of " + std::to_string(kMaxPixels) + " pixels.";
    throw YException(YString::FromCString(text.c_str()), YException::kInvalidArgument);
}

void YBitmapBase::SetTexture(std::unique_ptr<YImageTexture> texture) { m_Texture = std::move(texture); }

void YBitmapBase::ClearGeometry()
{
    m_Width = m_Height = 0;
    m_Clip = YRect{};
}

bool YBitmapBase::IntersectClip(YRect& rect) const
{
    rect.left = std::max(rect.left, m_Clip.left);
    rect.top = std::max(rect.top, m_Clip.top);
    rect.right = std::min(rect.right, m_Clip.right);
    rect.bottom = std::min(rect.bottom, m_Clip.bottom);
    return rect.IsEmpty();
}

bool YBitmapBase::ClipBlit(YRect& dest, const YBitmapBase& source, YPoint& origin) const
{
    if (dest.IsEmpty()) return true;
    // 64-bit on the way: rectangles near the int32 limits must not wrap.
    int64_t left = dest.left, top = dest.top, right = dest.right, bottom = dest.bottom;
    int64_t sx = origin.x, sy = origin.y;
    if (left < m_Clip.left) sx += m_Clip.left - left, left = m_Clip.left;
    if (top < m_Clip.top) sy += m_Clip.top - top, top = m_Clip.top;
    if (sx < 0) left -= sx, sx = 0;
    if (sy < 0) top -= sy, sy = 0;
    right = std::min<int64_t>(right, m_Clip.right);
    bottom = std::min<int64_t>(bottom, m_Clip.bottom);
    if (right - left + sx >= source.m_Width) right = left + source.m_Width - sx - 1;
    if (bottom - top + sy >= source.m_Height) bottom = top + source.m_Height - sy - 1;
    if (right < left || bottom < top) return true;
    dest = {int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
    origin = {int32_t(sx), int32_t(sy)};
    return false;
}
