#include "modules/eq/EqBandDesign.h"

#include "dsp/YDynamicsCore.h"
#include "dsp/YLevelDetector.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kBandSqrtHalf = 0.7071067811865476;
constexpr double kSemitoneLog = 0.057762265046662105;  // ln(2) / 12
constexpr double kLowEdgeLog = 1.3010299956639813;      // log10(20)
constexpr double kHighEdgeLog = 4.301029995563981;      // log10(20000) - 1e-10
constexpr double kLowDepthA = 2.290308998699194, kLowDepthB = 0.3;
constexpr double kHighDepthA = 0.4145365019512084, kHighDepthB = 0.45;
constexpr int32_t kMaxHarmonics = 16;

// Band types whose detector listens lower (the low shelves and slope) or higher.
bool IsLowType(int32_t type) { return type == 4 || type == 6 || type == 8; }
bool IsHighType(int32_t type) { return type == 5 || type == 7 || type == 9; }

// Makes `list` exactly n + 1 long, keeping the first n + 1 entries (and their storage).
template <class T>
void ResizeExactly(std::vector<std::unique_ptr<T>>& list, int32_t n)
{
    const size_t wanted = size_t(n) + 1;
    while (list.size() < wanted) list.push_back(std::make_unique<T>());
    list.resize(wanted);
}
}  // namespace

double EqBandDesign::ShapeGain(double value, double shaping)
{
    const double u = std::fabs(value) / 24.0;
    const double b = shaping;
    const double k = b > 0.0 ? b : 3.0 * b;
    const double c2 = b > 0.0 ? 0.0 : 6.0 * b;
    const double c3 = b > 0.0 ? 0.0 : -4.0 * b;
    const double y = 24.0 * (b * u * u * u * u + c3 * u * u * u + c2 * u * u + (1.0 - k) * u);
    return value < 0.0 ? -y : y;
}

bool EqBandDesign::IsGainless(int32_t kind)
{
    switch (kind)
    {
    case 8: case 9: case 10: case 13: case 14: case 15: case 16: case 17: return true;
    default: return false;
    }
}

EqDesignModel::EqDesignModel() = default;
EqDesignModel::~EqDesignModel() = default;

EqDesignedBand::EqDesignedBand()
{
    TransientAverageA.SetLength(1.0);
    TransientAverageB.SetLength(1.0);
}

EqDesignedBand::~EqDesignedBand() = default;

void EqDesignedBand::Design(EqBandDynamics& dynamics, int32_t type, double gain, double depth, double currentGain,
                            const std::vector<float>* channelGains, double frequency, int32_t channels,
                            double sampleRate, double q, double normalizedQ, double order, bool left, bool right,
                            double detectorFrequency, double detectorQ, double detectorNormalizedQ)
{
    const int32_t kind = EqBandNames::DesignerKindOf(type);
    // 1.
    Mode = dynamics.Mode;
    Shape = dynamics.Shape;
    Gain = gain;
    LinkChannels = dynamics.LinkChannels;
    LinkGridEnabled = dynamics.LinkGridEnabled;
    if (LinkGridEnabled) LinkGrid = dynamics.LinkGrid;
    ChannelOn[0] = left;
    ChannelOn[1] = right;
    PerChannel = dynamics.LinkGridEnabled || std::fabs(dynamics.LinkChannels - 1.0) >= 1e-10;
    DetectorDelay = int32_t(dynamics.DetectorDelay * sampleRate);
    Band = dynamics.Band;
    // 2.
    if (EqBandDesign::IsGainless(kind)) depth = 0.0;
    Depth = RawDepth = depth;
    Dynamic = !EqBandDesign::IsGainless(kind) && std::fabs(depth) >= 0.0001;
    const double filterGain = Dynamic ? currentGain : gain;
    const std::vector<float>* gains = Dynamic ? channelGains : nullptr;
    // 3.
    const double t = dynamics.Threshold;
    float threshold = float(t * t);
    if (Shape == 2)
        threshold = std::log(std::clamp(threshold, 1e-10f, 0.99999f));
    else if (Shape == 1)
        threshold = std::sqrt(threshold);
    Threshold = threshold;
    // 4.
    Listen = false;
    SideChain = dynamics.SideChain;
    InputMeasurement = dynamics.InputMeasurement;
    // 5.
    const int32_t filters = PerChannel ? std::max(channels, 1) : 1;
    ChannelFilters.resize(size_t(filters));
    ChannelFilters[0].Design(kind, filterGain, frequency, sampleRate, q, normalizedQ, order);
    for (int32_t c = 1; c < filters; ++c)
    {
        if (gains && size_t(c) < gains->size())
            ChannelFilters[size_t(c)].Design(kind, (*gains)[size_t(c)], frequency, sampleRate, q, normalizedQ, order);
        else
            ChannelFilters[size_t(c)].AssignFrom(ChannelFilters[0]);
    }
    // 6.
    if (Dynamic) DesignDynamics(dynamics, type, kind, sampleRate, order, detectorFrequency, detectorQ, detectorNormalizedQ);
}

void EqDesignedBand::DesignDynamics(EqBandDynamics& dynamics, int32_t type, int32_t kind, double sampleRate,
                                    double order, double detectorFrequency, double detectorQ,
                                    double detectorNormalizedQ)
{
    HasLevelGain = std::fabs(dynamics.LevelGain) >= 1e-10;
    if (HasLevelGain) LevelGainFactor = float(std::pow(10.0, dynamics.LevelGain / 20.0));
    if (Mode != 2)
    {
        DetectorFilter.DesignDetector(kind, 0.0, detectorFrequency, sampleRate, detectorQ, detectorNormalizedQ, order,
                                      false);
        if (Mode == 0)
        {
            // The depth is compensated for how much of the level the detector filter passes.
            if (type == 0 || type == 1)
                Depth *= 2.0 * std::sqrt(std::max(detectorQ, 0.25));
            else if (IsLowType(type))
                Depth *= kLowDepthA - kLowDepthB * std::log10(detectorFrequency);
            else if (IsHighType(type))
                Depth *= kHighDepthA + kHighDepthB * std::log10(detectorFrequency);
        }
    }
    HasDetectorHighPass = HasDetectorLowPass = false;
    if (dynamics.BandPassEnabled)
    {
        HasDetectorHighPass = dynamics.HighPass - 1e-10 > kLowEdgeLog;
        if (HasDetectorHighPass)
        {
            DetectorHighPass.SetFilter(YBiquadDesign::kHighPass, 0.0, std::pow(10.0, dynamics.HighPass), sampleRate,
                                       EqQuality::FactorOf(dynamics.HighPassQ));
            Depth *= kHighDepthB * dynamics.HighPass + kHighDepthA;
        }
        HasDetectorLowPass = dynamics.LowPass < kHighEdgeLog;
        if (HasDetectorLowPass)
        {
            DetectorLowPass.SetFilter(YBiquadDesign::kLowPass, 0.0, std::pow(10.0, dynamics.LowPass), sampleRate,
                                      EqQuality::FactorOf(dynamics.LowPassQ));
            Depth *= kLowDepthA - kLowDepthB * dynamics.LowPass;
        }
    }
    Transient = float(dynamics.Transient);
    HasTransient = Transient >= 1e-8f;
    if (HasTransient)
    {
        SampleRate = sampleRate;
        RateFactor = sampleRate * 2.2675736961451248e-05;
        TransientAverageA.SetLength(std::max(TransientWindow, 0.01) * sampleRate);
        TransientAverageB.SetLength(TransientWindow * sampleRate);
        const double w = TransientWindow, w2 = w * w;
        TransientConstant = w * ((-4340.17949486 * w2 - 139.423931897) * w2 - 0.354776623542) +
                            ((6571.60321045 * w2 + 1110.73858786) * w2 + 9.19609538838) * w2 + 0.010402976880000026;
    }
    HasGainShape = dynamics.GainShapeEnabled;
    if (HasGainShape)
    {
        if (std::fabs(dynamics.GainShapeShift) >= 1e-10 || std::fabs(dynamics.GainShapeScale - 1.0) >= 1e-10)
        {
            dynamics.GainShape.BumpChangeCounter();
            YEnvelope moved;
            moved.Assign(dynamics.GainShape);
            moved.Offset(0.0, dynamics.GainShapeShift, true);
            moved.ScaleY(dynamics.GainShapeScale, true);
            GainShapeEvaluator.Build(moved, false, true);
        }
        else
            GainShapeEvaluator.Build(dynamics.GainShape, false, false);
    }
}

void EqDesignedBand::DesignListen(EqBandDynamics& dynamics, int32_t type, double gain, double frequency,
                                  double sampleRate, double q, double normalizedQ, double order)
{
    Gain = gain;
    Depth = RawDepth = 0.0;
    LinkChannels = 1.0;
    ChannelOn[0] = ChannelOn[1] = true;
    LinkGridEnabled = false;
    Listen = true;
    SideChain = dynamics.SideChain;
    InputMeasurement = false;
    Dynamic = false;
    ChannelFilters.resize(1);
    ChannelFilters[0].DesignDetector(EqBandNames::DesignerKindOf(type), gain, frequency, sampleRate, q, normalizedQ,
                                     order, true);
    DetectorFilter.AssignFrom(ChannelFilters[0]);
    PerChannel = false;
    HasDetectorHighPass = HasDetectorLowPass = false;
    HasGainShape = false;
}

void EqDesignedBand::DesignListenKind(bool sideChain, int32_t kind, double gain, double frequency, double sampleRate,
                                      double q, double normalizedQ, int32_t order)
{
    Gain = gain;
    Depth = RawDepth = 0.0;
    LinkChannels = 1.0;
    ChannelOn[0] = ChannelOn[1] = true;
    LinkGridEnabled = false;
    Listen = false;
    SideChain = sideChain;
    InputMeasurement = false;
    Dynamic = false;
    ChannelFilters.resize(1);
    ChannelFilters[0].Design(kind, gain, frequency, sampleRate, q, normalizedQ, order);
    DetectorFilter.AssignFrom(ChannelFilters[0]);
    PerChannel = false;
    HasDetectorHighPass = HasDetectorLowPass = false;
    HasGainShape = false;
}

bool DesignEqBand(EqDesignModel& model, EqShapeGraphDynamic& band, float amount)
{
    // 1.
    double g = band.AppliedGain, d = band.AppliedDynamicsDepth;
    if (model.Shaping != 0.0)
    {
        g = EqBandDesign::ShapeGain(g, model.Shaping);
        d = EqBandDesign::ShapeGain(d, model.Shaping);
    }
    double gain = g * amount;
    double depth = band.Dynamics.Enabled ? d * amount : 0.0;
    // 2.
    const int32_t kind = EqBandNames::DesignerKindOf(band.Type);
    const bool gainless = EqBandDesign::IsGainless(kind);
    const bool listening = (model.AutoListenEnabled || model.Listening) && model.ListenBand >= 0;
    if (std::fabs(gain) < 1e-10 && std::fabs(depth) < 1e-10 && !gainless && !listening) return false;
    // 3.
    const double fs = model.SampleRate;
    const double f = std::pow(10.0, band.AppliedFrequency) * model.FrequencyFactor;
    const double fc = std::max(std::min(f, fs / 2.0 - 1.0), 20.0);
    double q = band.AppliedQuality;
    double quality = EqQuality::FactorOf(q);
    band.Dynamics.Band = &band;
    // 4.
    YLevelDetector detector;
    detector.SetDefaults();
    detector.Mix = 1.0;
    detector.InputGain = detector.OutputGain = detector.GainFactor = 1.0;
    detector.AutoMakeUp = 0.0;
    detector.Invert = false;
    detector.CurveDomain = 1;
    detector.SecondCurve = false;
    if (!gainless)
    {
        detector.SampleRate = fs;
        detector.RMSLength = band.Dynamics.RMSLength;
        detector.PeakHold = band.Dynamics.PeakHold;
        double attack = band.Dynamics.Attack;
        if (std::fabs(attack) < 1e-10)
        {
            const double listen = (band.Type == 4 || band.Type == 6 || band.Type == 8) ? fc / 2.0 : fc;
            attack = 1.0 / std::clamp(listen, 40.0, 1000.0);
        }
        detector.Attack = attack;
        detector.Release = band.Dynamics.Release;
        if (std::fabs(detector.Release) < 1e-10)
        {
            detector.Release = 5.0 * std::max(attack, 0.001);
            detector.Threshold = 0.0;
            detector.ReleaseTimeMode = 5;  // "Opto"
        }
    }
    const bool result = !gainless && std::fabs(depth) >= 1e-10;
    // 5.
    if (listening)
    {
        ResizeExactly(model.Filters, model.FilterCount);
        model.Filters[size_t(model.FilterCount)]->DesignListen(band.Dynamics, band.Type, gain, fc, fs, quality, q,
                                                                band.Order);
        ++model.FilterCount;
        return result;
    }
    // 6.
    const int32_t n = std::min(band.HarmonicsMaxCount, kMaxHarmonics);
    if (gainless) gain = 0.01;
    double frequency = fc;
    double detectorFrequency = fc, detectorQuality = quality, detectorQ = q;
    for (int32_t i = 0; i <= n; ++i)
    {
        if (i == 0 || band.HarmonicSwitches[i - 1])
        {
            ResizeExactly(model.Filters, model.FilterCount);
            std::vector<std::vector<float>>& gains = model.EntryChannelGains;
            if (int32_t(gains.size()) <= model.FilterCount || gains[0].size() != size_t(std::max(model.Channels, 0)))
            {
                gains.assign(size_t(model.FilterCount) + 1, std::vector<float>(size_t(std::max(model.Channels, 0)), 0.0f));
            }
            std::vector<float>& own = gains[size_t(model.FilterCount)];
            const bool ran = model.DetectorsRan && !own.empty();
            model.Filters[size_t(model.FilterCount)]->Design(
                band.Dynamics, band.Type, gain, depth, ran ? own[0] : gain, ran ? &own : nullptr, frequency,
                model.Channels, fs, quality, q, band.Order, band.L, band.R, detectorFrequency, detectorQuality,
                detectorQ);
            if (!gainless)
            {
                ResizeExactly(model.DynamicsCores, model.FilterCount);
                model.DynamicsCores[size_t(model.FilterCount)]->UpdateDetector(detector);
            }
            ++model.FilterCount;
        }
        gain *= band.HarmonicsDepth;
        depth *= band.HarmonicsDepth;
        if (std::fabs(gain) < 0.001 && std::fabs(depth) < 0.001) break;
        const double s = band.HarmonicsSemitones;
        const bool octave = std::fabs(s - 12.0) < 1e-10;
        if (!band.HarmonicsLinear)
            frequency *= octave ? 2.0 : std::exp(s * kSemitoneLog);
        else
        {
            const double h = i + 2;
            frequency = octave ? h * fc : std::pow(h, std::exp(s * kSemitoneLog) / 2.0) * fc;
            const double next = 0.9 * quality + 2.0;
            q = std::max(0.0, q * quality / next);
            quality = next;
        }
        if (frequency >= fs / 2.0) break;
        if (!band.Dynamics.HarmonicsByFundamental)
        {
            detectorFrequency = frequency;
            detectorQuality = quality;
            detectorQ = q;
        }
    }
    return result;
}
