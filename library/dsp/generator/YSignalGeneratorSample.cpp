// The custom sample (one cycle mixed into Normal mode) and the analysis of a pitched harmonics
// sample into 256 harmonics.
#include "dsp/generator/YSignalGenerator.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YScratchPool.h"
#include "core/YValueText.h"
#include "dsp/generator/YGeneratorShapes.h"
#include "dsp/generator/YSamplePitchDetector.h"
#include "dsp/generator/YSignalGeneratorCycles.h"
#include "platform/ipp/IppSignal.h"
#include "simd/YSimdArithmeticKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
using YGeneratorShapes::kTableSize;
static_assert(kTableSize == YSignalGenerator::kTableSize);
constexpr int32_t kAnalysisStartRoom = 2 * kTableSize;  // the analysis starts at least this far before the end
constexpr double kFrameSeconds = 0.08533333333333333;  // the pitch tracker's frame, about 85 ms
constexpr double kNoPitch = 10.0;
constexpr double kLastPeriodWeight = 0.1;  // averaging stops when less than this is left
constexpr float kSilence = 1e-4f;
constexpr int32_t kMinPeriodSearch = 3;  // the rise search looks two samples back
}  // namespace

void StretchCycle(float* p, int32_t n)
{
    if (n == kTableSize || n <= 0)
        return;
    if (n == 1)
    {
        std::fill(p, p + kTableSize, p[0]);
        return;
    }
    const int32_t m = std::min(n, kTableSize);
    const double a = double(m - 1) / (kTableSize - 1);
    // Top down, so the in-place update never reads an entry it has already replaced.
    const float last = p[m - 1];
    for (int32_t i = kTableSize - 2; i >= 1; --i)
    {
        const double u = i * a;
        const int32_t j = int32_t(u);
        const float next = j + 1 < m ? p[j + 1] : p[j];
        p[i] = float(p[j] + (double(next) - p[j]) * (u - j));
    }
    p[kTableSize - 1] = last;
}

void ResampleCycle(const float* src, int32_t n, float* dst, double x)
{
    for (int32_t i = 0; i < kTableSize; ++i)
    {
        const double u = i * x;
        const int64_t c = int64_t(u);
        const double t = u - double(c);
        const double y0 = src[c % n], y1 = src[(c + 1) % n], ym = src[(c + n - 1) % n], y2 = src[(c + 2) % n];
        dst[i] = float(y0 + t * ((y1 - ym) / 2 +
                                 t * (ym - 2.5 * y0 + 2 * y1 - 0.5 * y2 + t * (1.5 * (y0 - y1) + 0.5 * (y2 - ym)))));
    }
}

int32_t TrackerFrameSize(double sampleRate)
{
    const int32_t f = int32_t(std::nearbyint(kFrameSeconds * sampleRate));
    int32_t g = f < 3 ? f : 1;
    while (f >= 3 && g < f)
        g *= 2;
    return std::abs(f - g) < std::abs(g / 2 - f) ? g : g / 2;
}

void YSignalGenerator::SetCustomSample(YSampleBuffer& sample)
{
    if (sample.GetLength() < 1 || sample.GetChannelCount() < 1)
        throw YException(YString("The specified sample is empty."));
    sample.Resample(kTableSize, true, false);
    const float* channel = sample.GetChannel(0);
    std::copy(channel, channel + kTableSize, CustomSample);
    float peak = 0.0f;
    ippsMaxAbs_32f(CustomSample, kTableSize, &peak);
    if (peak > 1.0f)
        ippsMulC_32f_I(1.0f / peak, CustomSample, kTableSize);
    CustomSampleAvailable = true;
    Changed.store(true);
    HarmonicsDirty.store(false);
    RaiseSettingsChanged();
}

void YSignalGenerator::ClearCustomSample()
{
    CustomSampleAvailable = false;
    Changed.store(true);
    HarmonicsDirty.store(false);
    RaiseSettingsChanged();
}

void YSignalGenerator::AnalyzeSample(YSamplePitchDetector& detector)
{
    YLock lock(m_LockPointer, true, 1);
    const int32_t length = m_HarmonicsSample.GetChannelCount() > 0 ? m_HarmonicsSample.GetLength() : 0;
    if (length < kTableSize)
    {
        AnalysisResult = YString("Sample was not loaded or is too short.");
        SampleAvailable = false;
        return;
    }
    // A sample shorter than the analysis room starts at its first frame.
    const int32_t start = std::max(0, std::min(length - kAnalysisStartRoom, int32_t(length * std::clamp(SamplePosition, 0.0, 1.0))));
    const float* x = m_HarmonicsSample.GetChannel(0) + start;
    const int32_t remaining = length - start;
    const double rate = m_HarmonicsSample.GetSampleRate();

    double pitch = 0.0;
    if (rate >= 1.0)
    {
        const int32_t fed = std::max(kTableSize, std::min(int32_t(std::nearbyint(rate)), remaining));
        pitch = detector.DetectPitch(x, std::min(fed, remaining), rate, TrackerFrameSize(rate));
    }
    if (!(pitch > kNoPitch))
    {
        AnalysisResult = YString("Unable to detect the sample pitch.");
        SampleAvailable = false;
        return;
    }

    const double period = rate / pitch;
    const int32_t p = int32_t(std::min(std::trunc(period), double(kTableSize)));
    int32_t m = 1;
    while (m < remaining && !(x[m - 1] < 0.0f && x[m] >= 0.0f))
        ++m;
    const bool crossing = m < remaining;
    const float level = crossing ? x[m] : 0.0f;

    YScratchHolder accumulatorBlock(kTableSize * int32_t(sizeof(float))), periodBlock(kTableSize * int32_t(sizeof(float)));
    float* u = accumulatorBlock.Get<float>();
    float* f = periodBlock.Get<float>();
    std::fill(u, u + kTableSize, 0.0f);
    int32_t periods = 0, len = 0;
    for (double v = SampleAveraging; crossing && v > kLastPeriodWeight; v -= 1.0)
    {
        if (m + p - 1 >= remaining)
        {
            len = p - 2;
            break;
        }
        int32_t j = std::max(p, kMinPeriodSearch);
        bool found = false;
        for (; m + j - 2 < remaining - 1; ++j)
            if (x[m + j - 3] < level && level <= x[m + j - 2])
            {
                found = true;
                break;
            }
        len = j - 2;
        if (!found || len < 1)
            break;
        if (DetectionMode == kAccurateByPitch)
            ResampleCycle(x + m, len, f, period / (kTableSize - 1));
        else if (DetectionMode == kAccurateByDetection)
            ResampleCycle(x + m, len, f, double(float(len - 1 + level)) / (kTableSize - 1));
        else
        {
            // A period longer than the buffer keeps its first 8192 samples.
            const int32_t copied = std::min(len, kTableSize);
            std::copy(x + m, x + m + copied, f);
            StretchCycle(f, copied);
        }
        // The last, partial period is weighted.
        if (v >= 1.0)
            ippsAdd_32f_I(f, u, kTableSize);
        else
            YSimdKernelTable::VecAddScaled(u, f, kTableSize, float(v));
        ++periods;
        m += len;
    }
    float peak = 0.0f;
    ippsMaxAbs_32f(u, kTableSize, &peak);
    if (peak > kSilence)
        ippsMulC_32f_I(1.0f / peak, u, kTableSize);
    m_WorkingSample.Setup(1, rate, kTableSize, false);
    std::copy(u, u + kTableSize, m_WorkingSample.GetChannel(0));
    AnalyzeHarmonics(u, SampleMagnitudes, SamplePhases);
    AnalysisResult =
        YFormat(YString("Sample was analyzed successfully.\nDetected pitch {0} Hz ({4}), length of a period {1} samples "
                        "({2}), analyzed {3}"))
            .AddDouble(pitch)
            .AddInteger(len)
            .AddString(FormatTimeMs(len / rate))
            .AddString(FormatTimeMs(double(len) * periods / rate))
            .AddString(NoteNameWithCents(pitch))
            .GetText();
    SampleAvailable = true;
}
