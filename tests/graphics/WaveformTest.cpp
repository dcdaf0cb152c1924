// Waveform pictures: stroke or line mode by sample count, the smooth line's pixels, silent and
// decibel strokes, how painted pixels blend, and the mended equal value range.
#include "graphics/YWaveform.h"
#include "core/YException.h"
#include "graphics/GraphicsTestUtil.h"
#include "io/YSampleBuffer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace waveform_test
{

namespace
{
const YColor kOpaque(200, 100, 50, 255);

void FillBuffer(YSampleBuffer& buffer, int32_t length, float (*f)(int32_t))
{
    buffer.Allocate(1, length);
    for (int32_t i = 0; i < length; ++i) buffer.GetChannel(0)[i] = f(i);
}

// Rows of column x that are painted (alpha not 0).
std::vector<int> PaintedRows(const YBitmap& b, int x)
{
    std::vector<int> rows;
    for (int y = 0; y < b.GetHeight(); ++y)
        if (b.GetPixel(x, y) >> 24) rows.push_back(y);
    return rows;
}

TEST(Waveform, StrokeModeFromOneSamplePerColumn)
{
    YSampleBuffer buffer;
    FillBuffer(buffer, 481, [](int32_t i) { return float(std::sin(i * 0.05)); });
    YBitmap b = Solid(480, 40, 0);
    DrawWaveform(buffer, b, false, 0, 480, -1, 1, kOpaque, kOpaque, kWaveformLinear);
    EXPECT_EQ(b.GetCurrentPoint(), (YPoint{0, 0}));  // strokes leave the pen alone
    for (int x = 0; x < 480; ++x) ASSERT_FALSE(PaintedRows(b, x).empty()) << x;

    YBitmap l = Solid(480, 40, 0);
    DrawWaveform(buffer, l, false, 0, 479, -1, 1, kOpaque, kOpaque, kWaveformLinear);
    EXPECT_EQ(l.GetCurrentPoint().x, 480);  // line mode ends at the last point
}

TEST(Waveform, SmoothLinePixels)
{
    YBitmap b = Solid(12, 8, 0);
    b.DrawSmoothLine({0, 0}, {10, 5}, kOpaque, 240);
    std::vector<int> want(96, 0);
    for (int k = 0; k < 5; ++k) want[size_t(k * 12 + 2 * k)] = 255;         // (2k, k) full
    for (int k = 0; k < 5; ++k)
    {
        want[size_t((k + 1) * 12 + 2 * k + 1)] = 127;  // the row below the exact position
        want[size_t(k * 12 + 2 * k + 1)] = 128;        // the row above
    }
    want[5 * 12 + 10] = 255;
    std::vector<int> got;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) got.push_back(int(b.GetPixel(x, y) >> 24));
    EXPECT_EQ(got, want);
}

TEST(Waveform, SilenceDecibelBarsAndBlending)
{
    YSampleBuffer silent;
    FillBuffer(silent, 100, [](int32_t) { return 0.0f; });
    YBitmap b = Solid(50, 20, 0);
    DrawWaveform(silent, b, false, 0, 99, -1, 1, kOpaque, kOpaque, kWaveformLinear);
    for (int x = 0; x < 50; ++x) ASSERT_EQ(PaintedRows(b, x), std::vector<int>{10}) << x;

    // Each column spans -0.5 .. 0.25: a bar from the bottom up to 1 + 20 log10(0.5) / 80.
    YSampleBuffer span;
    FillBuffer(span, 200, [](int32_t i) { return i % 2 ? 0.25f : -0.5f; });
    YBitmap d = Solid(100, 100, 0);
    DrawWaveform(span, d, false, 0, 199, 0, 1, kOpaque, kOpaque, kWaveformDecibel80);
    const int top = int((1 - (1 + 20 * std::log10(0.5) / 80)) * 100);
    const std::vector<int> rows = PaintedRows(d, 50);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), top);
    EXPECT_EQ(rows.back(), 99);
    EXPECT_EQ(int(rows.size()), 100 - top);

    // Over an opaque pixel an opaque colour averages; over a transparent one it replaces; the
    // alpha of painted pixels ends at 240 or above.
    YBitmap o = Solid(50, 20, 0xFF000000u);
    DrawWaveform(silent, o, false, 0, 99, -1, 1, YColor(200, 100, 50, 255), kOpaque, kWaveformLinear);
    EXPECT_EQ(PixelAt(o, 7, 10), (Bgra{25, 50, 100, 255}));
    YBitmap t = Solid(50, 20, 0);
    DrawWaveform(silent, t, false, 0, 99, -1, 1, YColor(200, 100, 50, 100), kOpaque, kWaveformLinear);
    EXPECT_EQ(PixelAt(t, 7, 10), (Bgra{50, 100, 200, 240}));
}

TEST(Waveform, EqualValueRangeDrawsNothingAndEmptyBitmapsThrow)
{
    YSampleBuffer buffer;
    FillBuffer(buffer, 10, [](int32_t i) { return float(i) / 10; });
    YBitmap b = Solid(20, 20, 0);
    DrawWaveform(buffer, b, false, 0, 9, 0.5, 0.5, kOpaque, kOpaque, kWaveformLinear);
    DrawWaveform(buffer, b, true, 0, 30, 0.5, 0.5, kOpaque, kOpaque, kWaveformLinear);
    for (int x = 0; x < 20; ++x) EXPECT_TRUE(PaintedRows(b, x).empty());
    // A range past the buffer reads silence, never memory outside it.
    DrawWaveform(buffer, b, true, -5, 40, -1, 1, kOpaque, kOpaque, kWaveformLinear);
    YBitmap empty;
    try
    {
        DrawWaveform(buffer, empty, false, 0, 9, 0, 1, kOpaque, kOpaque, kWaveformLinear);
        FAIL() << "an empty bitmap must throw";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(e.GetMessage(), YString("Bitmap is not initialized."));
    }
}
}  // namespace
}  // namespace waveform_test
