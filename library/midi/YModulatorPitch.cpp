#include "midi/YModulatorPitch.h"

#include "pitch/YBlockFFT.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kPitchTolerance = 1e-10;
constexpr double kLn10 = 2.302585092994046;
constexpr double kLn2 = 0.6931471805599453;
constexpr double kReferenceRate = 48000.0;
constexpr double kLowestPitch = 20.0;  // below it nothing counts as detected
// The linear mapping's scale and floor (the single-precision 0.9999 and 0.0001).
constexpr double kLinearScale = 0.9998999834060669, kLinearFloor = 0.00009999999747378752;
constexpr double kLinearMinimumWidth = 1e-5;
constexpr int32_t kLargestExponent = 20;

double PowerOfTen(double x) { return std::exp(x * kLn10); }
}  // namespace

YModulatorPitch::YModulatorPitch()
{
    // Every note of the scale is a target.
    m_Quantizer.speed = 0.5;
    m_Quantizer.depth = 0.5;
    for (uint8_t& enabled : m_Quantizer.noteEnabled) enabled = 1;
}
YModulatorPitch::~YModulatorPitch() = default;

int32_t YModulatorPitch::FrameSize(double rate, int32_t exponent)
{
    // Beyond every offered setting and rate: the frame stays within 2^20 samples.
    exponent = std::clamp(exponent, 0, kLargestExponent);
    const double value =
        std::min(double(std::llround(rate * std::ldexp(1.0, exponent) / kReferenceRate)), std::ldexp(1.0, kLargestExponent));
    // A rate so low that a frame would hold fewer than three samples gets no frames: nothing is
    // analysed.
    if (value < 3.0) return 0;
    int64_t g = 1;
    while (double(g) < value) g <<= 1;
    return int32_t(std::fabs(double(g) - value) < std::fabs(double(g) / 2.0 - value) ? g : g / 2);
}

double YModulatorPitch::Overlap(double accuracy)
{
    const double a = 1.0 - accuracy;
    return 0.995 - 0.295 * a * a;
}

std::unique_ptr<YPitchTracker> YModulatorPitch::MakeTracker(double rate, int32_t frameSize, double overlap)
{
    auto tracker = std::make_unique<YPitchTracker>();
    tracker->detector.sampleRate = rate;
    tracker->Prepare(frameSize, overlap);
    return tracker;
}

bool YModulatorPitch::NeedsTracker(double rate, int32_t frameSize, double overlap) const
{
    return !m_Tracker || m_Tracker->GetFrameSize() != frameSize ||
           std::fabs(m_Tracker->GetOverlapRatio() - overlap) >= kPitchTolerance ||
           std::fabs(m_Tracker->detector.sampleRate - rate) >= kPitchTolerance;
}

std::unique_ptr<YPitchTracker> YModulatorPitch::Adopt(std::unique_ptr<YPitchTracker> tracker)
{
    std::swap(m_Tracker, tracker);
    return tracker;
}

void YModulatorPitch::Setup(double rate)
{
    m_Rate = rate;
    // The detector starts again: no pitch, empty frames.
    if (m_Tracker) m_Tracker->Prepare(m_Tracker->GetFrameSize(), m_Tracker->GetOverlapRatio());
    m_Quantizer.rateScale = rate;
    m_Quantizer.UpdateRates();
    m_Last = 0.0;
}

void YModulatorPitch::ApplyDetectorSettings(const Settings& settings)
{
    YPitchDetector& d = m_Tracker->detector;
    d.threshold = settings.m_Threshold * settings.m_Threshold;
    d.minFrequency = PowerOfTen(settings.m_MinRecognized);
    d.maxFrequency = PowerOfTen(settings.m_MaxRecognized);
    d.mode = settings.m_DetectionMode;
    d.UpdateSearchRange();
    if (std::fabs(settings.m_Stabilization - d.stabilizationTime) >= kPitchTolerance)
    {
        d.stabilizationTime = settings.m_Stabilization;
        d.UpdateFrameRate();
    }
    if (std::fabs(settings.m_Speed - d.smoothing) >= kPitchTolerance)
    {
        d.smoothing = settings.m_Speed;
        d.UpdateSmoothing();
    }
}

double YModulatorPitch::Quantize(double f, int32_t n, const Settings& settings)
{
    YPitchQuantizer& q = m_Quantizer;
    if (std::fabs(settings.m_AutoTuneDepth - q.depth) >= kPitchTolerance ||
        std::fabs(settings.m_AutoTuneSpeed - q.speed) >= kPitchTolerance)
    {
        q.depth = settings.m_AutoTuneDepth;
        q.speed = settings.m_AutoTuneSpeed;
        q.UpdateRates();
    }
    q.Process(69.0 + 12.0 * std::log2(f / 440.0), double(n));
    return 440.0 * std::exp2((q.outputNote - 69.0) / 12.0);
}

double YModulatorPitch::Detect(const float* x, int32_t n, const Settings& settings, bool linear)
{
    if (!m_Tracker) return m_Last;
    ApplyDetectorSettings(settings);
    if (n >= 1 && x) m_Tracker->Process(x, n);
    double f = m_Tracker->detector.pitch;
    if (!(f >= kLowestPitch)) return m_Last;
    if (settings.m_AutoTune) f = Quantize(f, n, settings);
    f *= std::exp((settings.m_ShiftCents / 1200.0 + settings.m_ShiftOctaves + settings.m_ShiftSemitones / 12.0) * kLn2);
    double lo = settings.m_MinFrequency, hi = settings.m_MaxFrequency;
    if (!(lo + kPitchTolerance < hi))
    {
        lo = kFallbackMin;
        hi = kFallbackMax;
    }
    if (linear)
    {
        const double low = PowerOfTen(lo), high = PowerOfTen(hi);
        m_Last = std::clamp((f - low) * kLinearScale / (std::max(low + kLinearMinimumWidth, high) - low) + kLinearFloor,
                            0.0, 1.0);
    }
    else
        m_Last = 2.0 * std::clamp((std::log10(f) - lo) / (hi - lo), 0.0, 1.0) - 1.0;
    return m_Last;
}
