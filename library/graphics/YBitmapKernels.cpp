// The per-mode kernels of the software drawer: pattern fill, 1:1 copy, mask paint and rectangle
// fill, each one template over the blend operator, instantiated for modes 1..26 and reached
// through tables so that the mode is chosen once per call. They allocate nothing.
#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "graphics/YBlendOperators.h"
#include "graphics/YKernelTable.h"

#include <algorithm>
#include <array>
#include <utility>

namespace
{
uint8_t* PixelBytes(uint32_t* row, int32_t x) { return reinterpret_cast<uint8_t*>(row + x); }
}  // namespace

template <int Mode>
void YBitmap::PatBltBlended(YRect dest, const YBitmap& pattern, YRect part, YColor color, YPoint anchor)
{
    if (!m_Pixels || !pattern.m_Pixels) return;
    // A part reaching outside the pattern is cut to it: nothing is ever read outside the pattern.
    part = {std::max(part.left, 0), std::max(part.top, 0), std::min(part.right, pattern.m_Width - 1),
            std::min(part.bottom, pattern.m_Height - 1)};
    if (part.IsEmpty() || IntersectClip(dest)) return;
    const int64_t pw = part.Width(), ph = part.Height();
    // The pattern's top-left pixel lies at the anchor, whatever the clip cut away.
    const int32_t px0 = part.left + int32_t((pw * 1024 + dest.left - int64_t(anchor.x)) % pw);
    int32_t py = part.top + int32_t((ph * 1024 + dest.top - int64_t(anchor.y)) % ph);
    const uint32_t globalAlpha = color.m_Alpha;
    for (int32_t y = dest.top; y <= dest.bottom; ++y, ++py)
    {
        if (py > part.bottom) py = part.top;
        const uint32_t* src = pattern.Row(py);
        uint32_t* row = Row(y);
        int32_t px = px0;
        for (int32_t x = dest.left; x <= dest.right; ++x)
        {
            const YColor s = YColor::FromARGB(src[px]);
            YBlendOperator<Mode>::Apply(PixelBytes(row, x), s, YBlend::Weight(s.m_Alpha, globalAlpha));
            if (++px > part.right) px = part.left;
        }
    }
}

template <int Mode>
void YBitmap::BitBltBlended(YRect dest, const YBitmap& source, YPoint origin, YColor color)
{
    if (!m_Pixels || !source.m_Pixels || ClipBlit(dest, source, origin)) return;
    const uint32_t globalAlpha = color.m_Alpha;
    for (int32_t y = dest.top; y <= dest.bottom; ++y)
    {
        const uint32_t* src = source.Row(origin.y + y - dest.top) + origin.x - dest.left;
        uint32_t* row = Row(y);
        for (int32_t x = dest.left; x <= dest.right; ++x)
        {
            const YColor s = YColor::FromARGB(src[x]);
            YBlendOperator<Mode>::Apply(PixelBytes(row, x), s, YBlend::Weight(s.m_Alpha, globalAlpha));
        }
    }
}

template <int Mode>
void YBitmap::AlphaMaskBlended(YRect dest, const YAlphaMask& mask, YPoint origin, YColor color)
{
    if (!m_Pixels || !mask.GetData() || ClipBlit(dest, mask, origin)) return;
    for (int32_t y = dest.top; y <= dest.bottom; ++y)
    {
        const uint8_t* coverage = mask.Row(origin.y + y - dest.top) + origin.x - dest.left;
        uint32_t* row = Row(y);
        for (int32_t x = dest.left; x <= dest.right; ++x)
            YBlendOperator<Mode>::Apply(PixelBytes(row, x), color, YBlend::Weight(color.m_Alpha, coverage[x]));
    }
}

template <int Mode>
void YBitmap::FillRectBlended(YRect rect, YColor color)
{
    if (!m_Pixels || IntersectClip(rect)) return;
    for (int32_t y = rect.top; y <= rect.bottom; ++y)
    {
        uint32_t* row = Row(y);
        for (int32_t x = rect.left; x <= rect.right; ++x) YBlendOperator<Mode>::Apply(PixelBytes(row, x), color, color.m_Alpha);
    }
}

namespace
{
constexpr auto kPatBlt = YMakeKernelTable<YBitmap::PatBltKernel>([]<int M>() {
    return +[](YBitmap& b, YRect dest, const YBitmap& pattern, YRect part, YColor color, YPoint anchor) {
        b.PatBltBlended<M>(dest, pattern, part, color, anchor);
    };
});
constexpr auto kBitBlt = YMakeKernelTable<YBitmap::BitBltKernel>([]<int M>() {
    return +[](YBitmap& b, YRect dest, const YBitmap& source, YPoint origin, YColor color) {
        b.BitBltBlended<M>(dest, source, origin, color);
    };
});
constexpr auto kAlphaMask = YMakeKernelTable<YBitmap::AlphaMaskKernel>([]<int M>() {
    return +[](YBitmap& b, YRect dest, const YAlphaMask& mask, YPoint origin, YColor color) {
        b.AlphaMaskBlended<M>(dest, mask, origin, color);
    };
});
constexpr auto kFillRect = YMakeKernelTable<YBitmap::FillRectKernel>([]<int M>() {
    return +[](YBitmap& b, YRect rect, YColor color) { b.FillRectBlended<M>(rect, color); };
});
}  // namespace

YBitmap::PatBltKernel YBitmap::GetPatBltKernel(int32_t mode) { return YLookupKernel(kPatBlt, mode); }
YBitmap::BitBltKernel YBitmap::GetBitBltKernel(int32_t mode) { return YLookupKernel(kBitBlt, mode); }
YBitmap::AlphaMaskKernel YBitmap::GetAlphaMaskKernel(int32_t mode) { return YLookupKernel(kAlphaMask, mode); }
YBitmap::FillRectKernel YBitmap::GetFillRectKernel(int32_t mode) { return YLookupKernel(kFillRect, mode); }

void YBitmap::AlphaMaskFill(YRect dest, const YAlphaMask& mask, YPoint origin, YColor color, bool invert)
{
    if (!m_Pixels || !mask.GetData() || ClipBlit(dest, mask, origin)) return;
    const uint32_t rgb = color.ToARGB() & 0x00FFFFFFu;
    auto write = [&](int32_t x, int32_t y, uint32_t coverage) {
        Row(y)[x] = rgb | YBlend::Weight(color.m_Alpha, coverage) << 24;
    };
    if (!invert && mask.GetSpans())
    {
        mask.ForEachSpanPixel(dest, origin, write);
        return;
    }
    for (int32_t y = dest.top; y <= dest.bottom; ++y)
    {
        const uint8_t* coverage = mask.Row(origin.y + y - dest.top) + origin.x - dest.left;
        for (int32_t x = dest.left; x <= dest.right; ++x) write(x, y, invert ? 255 - coverage[x] : coverage[x]);
    }
}
