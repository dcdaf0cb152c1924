// Throughput of the software drawer's filled rectangles, bilinear stretches and anti-aliased
// lines in megapixels per second, next to a plain copy of the same pixel count in the same run.
// The target is 512 x 512; the fill and the stretch cover all of it.
#include "graphics/YBitmap.h"
#include "graphics/YDrawerToYBitmap.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr int kSide = 512;
constexpr double kPixels = double(kSide) * kSide;

YBitmap Target()
{
    YBitmap b;
    b.SetSize(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) b.Row(y)[x] = 0xC0000000u | uint32_t(x * 0x0101) | uint32_t(y) << 16;
    return b;
}

void Report(benchmark::State& state, double pixelsPerIteration)
{
    state.counters["Mpixel_per_s"] =
        benchmark::Counter(pixelsPerIteration * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_PlainCopy(benchmark::State& state)
{
    const size_t count = size_t(kPixels);
    std::vector<uint32_t> from(count, 0x80402010u), to(count);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), to.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    Report(state, kPixels);
}

void BM_FillRectangle(benchmark::State& state)
{
    YBitmap target = Target();
    YDrawerToYBitmap drawer(&target);
    const int mode = int(state.range(0));
    for (auto _ : state)
    {
        drawer.FillRectangle({0, 0, kSide - 1, kSide - 1}, YColor(200, 100, 50, 180), mode);
        benchmark::DoNotOptimize(target.GetPixels());
    }
    Report(state, kPixels);
}

void BM_StretchBltBilinear(benchmark::State& state)
{
    YBitmap target = Target(), source;
    source.SetSize(200, 150);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) source.Row(y)[x] = 0xFF000000u | uint32_t(x * 997 + y * 13);
    YDrawerToYBitmap drawer(&target);
    const int mode = int(state.range(0));
    for (auto _ : state)
    {
        drawer.StretchBlt({0, 0, kSide - 1, kSide - 1}, &source, {0, 0, 199, 149}, 200, mode);
        benchmark::DoNotOptimize(target.GetPixels());
    }
    Report(state, kPixels);
}

// A fan of 64 anti-aliased lines across the target; each touches about 2 x 2 pixels per unit.
void BM_AntialiasedLines(benchmark::State& state)
{
    YBitmap target = Target();
    YDrawerToYBitmap drawer(&target);
    const YPen pen{YColor(255, 255, 255, 200), 1, int32_t(state.range(0))};
    const double touched = 64.0 * 250 * 4;  // one sample per unit of length, four pixels each
    for (auto _ : state)
    {
        for (int k = 0; k < 64; ++k)
        {
            const double a = k * 3.14159 / 64;
            drawer.LineF({256.3, 256.7}, {256.3 + 250 * std::cos(a), 256.7 + 250 * std::sin(a)}, pen);
        }
        benchmark::DoNotOptimize(target.GetPixels());
    }
    Report(state, touched);
}
}  // namespace

BENCHMARK(BM_PlainCopy);
BENCHMARK(BM_FillRectangle)->Arg(kBlendCopy)->Arg(kBlendAlphaBlend)->Arg(kBlendColor);
BENCHMARK(BM_StretchBltBilinear)->Arg(kBlendCopy)->Arg(kBlendAlphaBlend);
BENCHMARK(BM_AntialiasedLines)->Arg(kBlendAlphaBlend);
