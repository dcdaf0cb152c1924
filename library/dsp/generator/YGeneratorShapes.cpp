#include "dsp/generator/YGeneratorShapes.h"

#include "core/YCriticalSection.h"
#include "core/YFormat.h"
#include "core/YString.h"
#include "dsp/YFFT.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace YGeneratorShapes
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kHalf = kTableSize / 2;
constexpr int32_t kQuarter = kTableSize / 4;
constexpr int32_t kRectangleEdge = 16;  // entries of each soft edge of the Rectangle shape
constexpr double kNoiseScale = 6.103701895199438e-05;  // 2 / 32767

const char* const kNames[kNameCount] = {
    "Exponential", "Triangle", "Sine power 8", "Sine power 4", "Sine square", "Sine", "Harmonics",
    "More harmonics", "Disharmonics", "Sine square root", "Sine 4-root", "Rectangle", "Rect-saw", "Saw", "Noise",
    "Mess",
    // step shapes
    "Default", "Linear up", "Linear down", "Sqr up", "Sqr down", "4th up", "4th down", "SqrRoot up", "SqrRoot down",
    "1/4th up", "1/4th down", "Sine up", "Sine down", "Step left smooth", "Step right smooth", "Step left",
    "Step right", "Saw", "Saw down", "Sine saw", "Sine saw down", "Wobble 1", "Wobble 2", "Wobble 3", "Wobble 4",
    "Wobble 1", "Wobble 2", "Wobble 3", "Wobble 4", "Wobble 1 mirror", "Wobble 2 mirror", "Wobble 3 mirror",
    "Wobble 4 mirror", "Wobble 1 mirror", "Wobble 2 mirror", "Wobble 3 mirror", "Wobble 4 mirror"};

struct Tables
{
    float cycles[kCycleShapeCount * kTableSize];
    float hardRectangle[kTableSize];
    float steps[kStepShapeCount * kStepShapeSize];
    YFFT fft;
};

Tables* g_Tables = nullptr;
std::once_flag g_Once;

// t[j] = t[4096 - j] = f(j), t[4096 + j] = t[8192 - j] = -f(j), t[0] = t[4096] = 0.
template <class F>
void QuarterWave(float* t, F f)
{
    t[0] = t[kHalf] = 0.0f;
    for (int32_t j = 1; j <= kQuarter; ++j)
    {
        const float v = float(f(double(j)));
        t[j] = t[kHalf - j] = v;
        t[kHalf + j] = t[kTableSize - j] = -v;
    }
}

double QuarterSine(double j) { return std::sin(j * kPi / kHalf); }

void BuildCycles(float* all)
{
    auto shape = [all](int32_t k) { return all + size_t(k) * kTableSize; };
    QuarterWave(shape(0), [](double j) { return std::pow(j / kQuarter, 4.0); });
    QuarterWave(shape(1), [](double j) { return j / kQuarter; });
    QuarterWave(shape(2), [](double j) { return std::pow(QuarterSine(j), 8.0); });
    QuarterWave(shape(3), [](double j) { return std::pow(QuarterSine(j), 4.0); });
    QuarterWave(shape(4), [](double j) { return std::pow(QuarterSine(j), 2.0); });
    QuarterWave(shape(5), [](double j) { return QuarterSine(j); });
    float* harmonics = shape(6);
    float* more = shape(7);
    float* dis = shape(8);
    for (int32_t n = 0; n < kTableSize; ++n)
    {
        const double x = 2.0 * kPi * n / kTableSize;
        harmonics[n] = float(0.5 * std::sin(x) + 0.3 * std::sin(2 * x) + 0.1 * std::sin(4 * x));
        more[n] = float(double(harmonics[n]) + 0.05 * std::sin(8 * x) + 0.02 * std::sin(16 * x));
        dis[n] = float(0.3 * std::sin(x) + 0.2 * (std::sin(1.1 * x) + std::sin(1.2 * x) + std::sin(1.3 * x)) +
                       0.1 * std::sin(1.4 * x));
    }
    // The partials do not complete whole cycles: fade in and out over 1024 entries.
    constexpr int32_t kFade = 1024;
    for (int32_t i = 0; i < kFade; ++i)
    {
        const float g = float(i) / float(kFade - 1);
        dis[i] *= g;
        dis[kTableSize - 1 - i] *= g;
    }
    QuarterWave(shape(9), [](double j) { return std::sqrt(QuarterSine(j)); });
    QuarterWave(shape(10), [](double j) { return std::pow(QuarterSine(j), 0.2); });
}

void BuildRectangles(float* cycles, float* hard)
{
    for (int32_t n = 0; n < kTableSize; ++n)
        hard[n] = n < kHalf ? 1.0f : -1.0f;
    float* rect = cycles + size_t(11) * kTableSize;
    std::copy(hard, hard + kTableSize, rect);
    for (int32_t e = 0; e < kRectangleEdge; ++e)
    {
        const float v = float(double(e) / (kRectangleEdge - 1));
        rect[e] = rect[kHalf - 1 - e] = v;
        rect[kHalf + e] = rect[kTableSize - 1 - e] = -v;
    }
    float* rectSaw = cycles + size_t(12) * kTableSize;
    float* saw = cycles + size_t(13) * kTableSize;
    float* noise = cycles + size_t(14) * kTableSize;
    float* mess = cycles + size_t(15) * kTableSize;
    uint32_t s = 0;
    for (int32_t n = 0; n < kTableSize; ++n)
    {
        rectSaw[n] = float(std::min(1.0, std::max(-1.0, 2.0 - n / double(kQuarter))));
        saw[n] = float(1.0 - n / double(kHalf));
        s = s * 214013u + 2531011u;
        uint32_t r = (s >> 16) & 0x7FFF;
        if (r == 32767)
            r = 0;
        noise[n] = float(double(r) * kNoiseScale - 1.0);
        const uint32_t h = (uint32_t(n) * 1111917978u) ^ 0xCCDD1122u;
        mess[n] = float(double(h % 1000000u) * 2e-6 - 1.0);
    }
}

void BuildSteps(float* all)
{
    auto step = [all](int32_t s) { return all + size_t(s) * kStepShapeSize; };
    auto fill = [&](int32_t s, auto f) {
        for (int32_t h = 0; h < kStepShapeSize; ++h)
            step(s)[h] = float(f(double(h), double(h) / (kStepShapeSize - 1)));
    };
    auto mirror = [&](int32_t s, int32_t of) {
        for (int32_t h = 0; h < kStepShapeSize; ++h)
            step(s)[h] = step(of)[kStepShapeSize - 1 - h];
    };
    auto oneMinus = [&](int32_t s, int32_t of) {
        for (int32_t h = 0; h < kStepShapeSize; ++h)
            step(s)[h] = float(1.0 - double(step(of)[h]));
    };
    fill(0, [](double, double) { return 1.0; });
    fill(1, [](double, double u) { return u; });
    fill(3, [](double, double u) { return u * u; });
    fill(5, [](double, double u) { return std::pow(u, 4.0); });
    fill(7, [](double, double u) { return std::sqrt(u); });
    fill(9, [](double, double u) { return std::sqrt(std::sqrt(u)); });
    fill(11, [](double h, double) { return 0.5 + 0.5 * std::sin(h * kPi / 1023.0 - kPi / 2); });
    fill(13, [](double h, double) { return std::pow(0.5 + 0.5 * std::cos(h * kPi / 1023.0 - kPi / 2), 8.0); });
    fill(15, [](double h, double) { return h < kStepShapeSize / 2 ? 0.0 : 1.0; });
    for (int32_t s = 1; s <= 15; s += 2)
        mirror(s + 1, s);
    fill(17, [](double, double u) { return 1.0 - std::fabs(2.0 * u - 1.0); });
    oneMinus(18, 17);
    fill(19, [](double h, double) { return 0.5 + 0.5 * std::sin(2.0 * kPi * h / 1023.0 - kPi / 2); });
    oneMinus(20, 19);
    const double exponents[2] = {1.6, 0.625};
    for (int32_t e = 0; e < 2; ++e)
    {
        const double p = exponents[e];
        const int32_t base = 21 + 4 * e;
        fill(base, [p](double, double u) { return std::pow(u, p); });
        for (int32_t k = 2; k <= 4; ++k)
            fill(base + k - 1, [p, k](double, double u) {
                const double v = k * u;
                return std::pow(v - std::floor(v), p) * (0.8 + 0.2 * u);
            });
        for (int32_t k = 0; k < 4; ++k)
            mirror(29 + 4 * e + k, base + k);
    }
}

Tables& Get()
{
    Initialize();
    return *g_Tables;
}

// The work-buffer slots of the shared FFT: every slot made, and the free ones.
struct FFTPool
{
    YCriticalSection lock;
    std::vector<std::unique_ptr<uint8_t[]>> buffers;
    std::vector<uint8_t*> free;
};

FFTPool& Pool()
{
    static FFTPool pool;
    return pool;
}
}  // namespace

void Initialize()
{
    std::call_once(g_Once, [] {
        auto tables = std::make_unique<Tables>();
        tables->fft.SetSize(kTableSize, true);
        BuildCycles(tables->cycles);
        BuildRectangles(tables->cycles, tables->hardRectangle);
        BuildSteps(tables->steps);
        g_Tables = tables.release();  // kept until the library unloads
    });
}

const float* CycleShape(int32_t k) { return Get().cycles + size_t(k) * kTableSize; }
const float* HardRectangle() { return Get().hardRectangle; }
const float* StepShape(int32_t s) { return Get().steps + size_t(s) * kStepShapeSize; }
const char* ShapeName(int32_t index) { return kNames[index]; }
const YFFT& SharedFFT() { return Get().fft; }

YString GetShapeText(double value)
{
    const double v = std::clamp(value, 0.0, kHighestShape);
    int32_t a;
    double p;
    if (v >= kHighestShape)
    {
        a = kCycleShapeCount - 2;
        p = 100.0;
    }
    else
    {
        a = int32_t(v);
        p = 100.0 * (v - a);
    }
    const int32_t c = int32_t(std::nearbyint(p));
    if (c == 100)
        return YString::FromCString(kNames[a + 1]);
    if (c == 0)
        return YString::FromCString(kNames[a]);
    return YFormat(YString("{0}% {1}, {2}% {3}"))
        .AddInteger(100 - c)
        .AddString(YString::FromCString(kNames[a]))
        .AddInteger(c)
        .AddString(YString::FromCString(kNames[a + 1]))
        .GetText();
}

FFTWork::FFTWork()
{
    const YFFT& fft = SharedFFT();
    FFTPool& pool = Pool();
    uint8_t* buffer = nullptr;
    {
        YLock lock(pool.lock, true, 1);
        if (!pool.free.empty())
        {
            buffer = pool.free.back();
            pool.free.pop_back();
        }
        else
        {
            pool.buffers.push_back(std::make_unique<uint8_t[]>(size_t(fft.GetWorkSize())));
            buffer = pool.buffers.back().get();
            // Room for the buffer's return, so that releasing never allocates.
            pool.free.reserve(pool.buffers.size());
        }
    }
    m_Buffer = buffer;
}

FFTWork::~FFTWork()
{
    FFTPool& pool = Pool();
    YLock lock(pool.lock, true, 1);
    pool.free.push_back(m_Buffer);
}

void FFTWork::Forward(float* data) const { SharedFFT().Forward(data, m_Buffer); }
void FFTWork::Inverse(float* data) const { SharedFFT().Inverse(data, m_Buffer); }
}  // namespace YGeneratorShapes
