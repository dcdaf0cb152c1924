#include "graphics/YWaveform.h"

#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "io/YSampleBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// The alpha every painted waveform pixel reaches at least.
constexpr uint8_t kEdgeAlpha = 240;

// A value axis of `pixels` positions from high (0) to low (pixels).
struct ValueAxis
{
    double low, high;
    int32_t pixels, scale;
    int32_t Position(double v) const { return int32_t((high - YScaleWaveformValue(v, scale)) * pixels / (high - low)); }
};

// The samples of one channel, silence outside the buffer.
struct ChannelReader
{
    const float* data;
    int32_t length;
    float At(int64_t i) const { return i >= 0 && i < length ? data[i] : 0.0f; }
    // Minimum and maximum of samples [from, to), 0 and 0 when empty.
    void MinMax(int64_t from, int64_t to, float& lo, float& hi) const
    {
        if (from >= to)
        {
            lo = hi = 0;
            return;
        }
        lo = hi = At(from);
        const int64_t a = std::clamp<int64_t>(from + 1, 0, length), b = std::clamp<int64_t>(to, 0, length);
        if (a < b)
        {
            const auto [mn, mx] = std::minmax_element(data + a, data + b);
            lo = std::min(lo, *mn), hi = std::max(hi, *mx);
        }
        // Indices outside the buffer read as silence.
        if (from + 1 < a || to > b) lo = std::min(lo, 0.0f), hi = std::max(hi, 0.0f);
    }
};

void DrawStrokes(YBitmap& bitmap, bool vertical, const ChannelReader& samples, int64_t first, int64_t n,
                 const ValueAxis& axis, int32_t timePixels, YColor color)
{
    const uint32_t alpha = (color.m_Alpha * 255u + 255u) / 256u;
    const YRect& clip = bitmap.GetClipRect();
    float prevLow = 0, prevHigh = 0;
    for (int32_t t = 0; t < timePixels; ++t)
    {
        float mn, mx;
        samples.MinMax(first + t * (n + 1) / timePixels, first + (t + 1) * (n + 1) / timePixels, mn, mx);
        mn = std::clamp(mn, -1.0f, 1.0f), mx = std::clamp(mx, -1.0f, 1.0f);
        // Joined to the previous column's span so that steep edges stay connected.
        const float lo = std::min(mn, prevHigh), hi = std::max(mx, prevLow);
        prevLow = lo, prevHigh = hi;
        int32_t a, b;
        if (axis.scale != kWaveformLinear && lo < 0 && hi > 0)
            a = axis.Position(std::max(-lo, hi)), b = axis.pixels - 1;
        else
            a = axis.Position(lo), b = axis.Position(hi);
        const int32_t time = vertical ? timePixels - 1 - t : t;
        if (vertical ? (time < clip.top || time > clip.bottom) : (time < clip.left || time > clip.right)) continue;
        const int32_t from = std::max(std::min(a, b), vertical ? clip.left : clip.top);
        const int32_t to = std::min(std::max(a, b), vertical ? clip.right : clip.bottom);
        for (int32_t v = from; v <= to; ++v)
        {
            uint32_t& pixel = vertical ? bitmap.Row(time)[v] : bitmap.Row(v)[time];
            YBitmap::AveragePixel(pixel, color, alpha);
            if ((pixel >> 24) < 241) pixel = (pixel & 0x00FFFFFFu) | uint32_t(kEdgeAlpha) << 24;
        }
    }
}

void DrawLines(YBitmap& bitmap, bool vertical, const ChannelReader& samples, int64_t first, int64_t n,
               const ValueAxis& axis, YColor color)
{
    const int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
    bitmap.SetCurrentPoint(vertical ? YPoint{w / 2, h - 1} : YPoint{0, h / 2});
    for (int64_t k = 0; k <= n; ++k)
    {
        const int32_t pos = axis.Position(samples.At(first + k));
        const YPoint point = vertical ? YPoint{pos, int32_t(double(n - k) * h / double(n))}
                                      : YPoint{int32_t(double(k) * w / double(n)), pos};
        if (point == bitmap.GetCurrentPoint()) continue;
        bitmap.DrawSmoothLine(bitmap.GetCurrentPoint(), point, color, kEdgeAlpha);
        bitmap.SetCurrentPoint(point);
    }
}
}  // namespace

double YScaleWaveformValue(double x, int32_t scale)
{
    switch (scale)
    {
    case kWaveformAbsolute: return std::abs(x);
    case kWaveformSquare: return x * x;
    case kWaveformDecibel80: return std::abs(x) < double(1e-4f) ? 0.0 : std::log(std::abs(x)) * 0.10857362047581297 + 1;
    case kWaveformDecibel120: return std::abs(x) < double(1e-6f) ? 0.0 : std::log(std::abs(x)) * 0.07238241365054197 + 1;
    default: return x;
    }
}

void DrawWaveform(const YSampleBuffer& buffer, YBitmap& bitmap, bool vertical, int32_t first, int32_t last, double low,
                  double high, YColor evenColor, YColor oddColor, int32_t scale)
{
    if (bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0 || !bitmap.GetPixels())
        throw YException(YString("Bitmap is not initialized."), 0);
    if (buffer.GetLength() <= 0 || low == high) return;
    if (scale < kWaveformLinear || scale > kWaveformDecibel120) scale = kWaveformLinear;
    const int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
    const int32_t timePixels = vertical ? h : w;
    const ValueAxis axis{low, high, vertical ? w : h, scale};
    const int64_t n = int64_t(last) - first;
    if (n < 0)
    {
        bitmap.SetCurrentPoint(vertical ? YPoint{w / 2, h - 1} : YPoint{0, h / 2});
        return;
    }
    for (int32_t c = 0; c < buffer.GetChannelCount(); ++c)
    {
        const YColor color = c % 2 == 0 ? evenColor : oddColor;
        const ChannelReader samples{buffer.GetChannel(c), buffer.GetLength()};
        if (n >= timePixels)
            DrawStrokes(bitmap, vertical, samples, first, n, axis, timePixels, color);
        else if (n > 0)
            DrawLines(bitmap, vertical, samples, first, n, axis, color);
        else
        {
            const int32_t pos = axis.Position(samples.At(first));
            if (vertical)
                bitmap.DrawSmoothLine({pos, 0}, {pos, h}, color, kEdgeAlpha);
            else
                bitmap.DrawSmoothLine({0, pos}, {w, pos}, color, kEdgeAlpha);
        }
    }
}
