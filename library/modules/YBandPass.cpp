#include "modules/YBandPass.h"

#include "modules/eq/YButterworthTable.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "plugin/YChannelHelpers.h"
#include "simd/YSimdFilterKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
YString BandPassText(const char* text) { return YString::FromCString(text); }

constexpr double kLn10 = 2.302585092994046;
constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kRampThreshold = 1e-10;
// Within this distance of the Butterworth value a ramped Q gives the first section the table's
// quality itself.
constexpr double kExactQWindow = 0.001;
constexpr double kSectionLimit = 100000.0;
constexpr double kDefaultLogFrequency = 2.6434526764861874;  // log10(440)
constexpr double kMinLogFrequency = 1.3010299956639813;       // 20 Hz
constexpr double kMaxLogFrequency = 4.301029995663981;        // 20000 Hz
constexpr double kMinQ = 0.05;
constexpr double kMaxQ = 100.0;

// Parameter settings the registration keeps (what they do is the parameter base's).
constexpr uint32_t kGainOptionClear = 1u << 7;
constexpr uint32_t kGainOptionSet = 1u << 13;

const char* const kHighPassSlopes[YBandPass::kSlopeCount] = {"Off",   "HP 6",  "HP 12", "HP 24", "HP 36",  "HP 48",
                                                             "HP 60", "HP 72", "HP 84", "HP 96", "HP 108", "HP 120"};
const char* const kLowPassSlopes[YBandPass::kSlopeCount] = {"Off",   "LP 6",  "LP 12", "LP 24", "LP 36",  "LP 48",
                                                            "LP 60", "LP 72", "LP 84", "LP 96", "LP 108", "LP 120"};

std::unique_ptr<YValueDouble> MakeQuarticQ()
{
    auto value = std::make_unique<YValueQuarticMaxText>();
    YValueDouble::ConstructRanged(*value, BindValue(nullptr, YBandPass::kButterworthQ), 0.0, 1.0);
    value->SetRange(kMinQ, kMaxQ);
    return value;
}

// One sample through the sections in use, section by section in double precision.
inline float RunSectionsOnce(const YBiquadDesign* sections, YBiquadState* states, int32_t count, float input)
{
    double x = input;
    for (int32_t s = 0; s < count; ++s)
    {
        const YBiquadDesign& d = sections[s];
        YBiquadState& m = states[s];
        double y = d.b0 * x + d.b1 * m.x1 + d.b2 * m.x2 + d.a1n * m.y1 + d.a2n * m.y2;
        y = std::clamp(y, -kSectionLimit, kSectionLimit);
        m.x2 = m.x1;
        m.x1 = x;
        m.y2 = m.y1;
        m.y1 = y;
        x = y;
    }
    return float(x);
}

// The ramp of one parameter over a block: from its previous block value to its target.
struct BandPassRamp
{
    double start = 0.0;
    double step = 0.0;
    bool ramping = false;
};

BandPassRamp TakeBandPassRamp(YParameterDouble& parameter, int32_t count)
{
    BandPassRamp r;
    const double now = parameter.GetTarget(), previous = parameter.GetPrevious();
    if (std::fabs(now - previous) >= kRampThreshold && count > 0)
    {
        r.start = previous;
        r.step = (now - previous) / double(count);
        r.ramping = true;
        parameter.SetPrevious(now);
    }
    else
        r.start = now;
    return r;
}
}  // namespace

YBandPass::FilterParameters::FilterParameters()
    : frequency(kMinLogFrequency, kMaxLogFrequency), q(MakeQuarticQ())
{
    // The value object starts at 440 Hz; registration sets the filter's own default.
    frequency.Value().SetDefault(kDefaultLogFrequency);
    frequency.Value().Set(kDefaultLogFrequency);
    frequency.ResetTarget();
}

YBandPass::YBandPass(const YAudioPluginDescriptor& descriptor)
    : YAudioPlugin(descriptor), m_DryWet(0.0, 1.0), m_Gain(-24.0, 24.0), m_HighPass(), m_LowPass()
{
    for (YFilterCascade* cascade : {&m_HighPassCascade, &m_LowPassCascade})
    {
        for (YBiquadDesign& section : cascade->sections)
        {
            section.b0 = section.b1 = section.b2 = section.a1n = section.a2n = 0.0;
        }
        cascade->count = YFilterCascade::kSections;
    }
    SetIdentity(BandPassText("YBandPass"), BandPassText("Filter"));
}

YBandPass::~YBandPass()
{
    m_HighPassStates.Free();
    m_LowPassStates.Free();
}

std::unique_ptr<YAudioPlugin> YBandPass::Create(const YAudioPluginDescriptor& descriptor)
{
    return std::make_unique<YBandPass>(descriptor);
}

void YBandPass::RegisterParameters()
{
    YAudioPlugin::RegisterParameters();

    auto setRange = [](YParameterDouble& p, double min, double max, double defaultValue) {
        p.Value().SetRange(min, max);
        p.Value().SetDefault(defaultValue);
        p.Value().Set(defaultValue);
        p.ResetTarget();
    };

    setRange(m_DryWet, 0.0, 1.0, 1.0);
    m_DryWet.Register(this, BandPassText("depth"), BandPassText("Dry/Wet"),
        BandPassText("<name>Dry/Wet</name> defines ratio between dry and wet signals. 100% means fully processed, 0% "
                     "means no processing at all. Please note that values in between may causes some phase shifting "
                     "effects."));
    // The block process reads the mix directly: its changes need no parameter update.
    m_DryWet.SetOption(YParameterBase::kOptionMarksOwner, false);

    setRange(m_Gain, -24.0, 24.0, 0.0);
    m_Gain.Value().m_Origin = 0.0;  // the middle of -24..24
    m_Gain.Register(this, BandPassText("gain"), BandPassText("Gain"),
                    BandPassText("<name>Output gain</name> defines output gain."));
    m_Gain.SetShortName(BandPassText("Output"));
    m_Gain.SetOption(kGainOptionClear, false);
    m_Gain.SetOption(kGainOptionSet, true);

    struct FilterTexts
    {
        const char* enableId;
        const char* enableName;
        const char* enableHelp;
        const char* frequencyId;
        const char* qId;
        const char* slopeId;
        const char* const* slopes;
        double defaultLogFrequency;
    };
    const FilterTexts texts[2] = {
        {"HPEnable", "High-pass filter",
         "<name>High-pass filter panel</name> contains high-pass filter parameters.", "HPF", "HPQ", "HPSlope",
         kHighPassSlopes, kMinLogFrequency},
        {"LPEnable", "Low-pass filter",
         "<name>Low-pass filter panel</name> contains low-pass filter parameters.", "LPF", "LPQ", "LPSlope",
         kLowPassSlopes, kMaxLogFrequency},
    };
    FilterParameters* filters[2] = {&m_HighPass, &m_LowPass};
    for (int32_t i = 0; i < 2; ++i)
    {
        const FilterTexts& t = texts[i];
        FilterParameters& f = *filters[i];
        f.enable.RegisterWithValue(this, BandPassText(t.enableId), BandPassText(t.enableName),
                                   BandPassText(t.enableHelp), false, false);
        setRange(f.frequency, kMinLogFrequency, kMaxLogFrequency, t.defaultLogFrequency);
        // The low-pass frequency's display origin is the top of the range.
        f.frequency.Value().m_Origin = i == 0 ? kMinLogFrequency : kMaxLogFrequency;
        f.frequency.Register(this, BandPassText(t.frequencyId), BandPassText("Frequency"),
                             BandPassText("<name>Frequency</name> defines filter cut-off frequency."));
        setRange(f.q, kMinQ, kMaxQ, kButterworthQ);
        f.q.Register(this, BandPassText(t.qId), BandPassText("Q"),
                     BandPassText("<name>Q</name> defines resonance of the filter."));
        f.slope.Value().SetItems(t.slopes, kSlopeCount);
        f.slope.Register(this, BandPassText(t.slopeId), BandPassText("Slope"),
                         BandPassText("<name>Slope</name> defines slope of the filter."), 2);
    }
}

void YBandPass::DesignCascade(YFilterCascade& cascade, bool highPass, double logFrequency, double sampleRate,
                              double q, int32_t slope, bool exactFirstQ)
{
    const double f = std::min(std::exp(logFrequency * kLn10), kMaxFrequencyShare * sampleRate);
    YBiquadDesign* sections = cascade.sections;
    slope = std::clamp(slope, 0, kSlopeCount - 1);
    if (slope == 0)
    {
        cascade.count = 0;
        return;
    }
    if (slope == 1)
    {
        sections[0].SetFilter(highPass ? YBiquadDesign::kHighPass6 : YBiquadDesign::kLowPass6, 0.0, f, sampleRate,
                              kButterworthQ);
        cascade.count = 1;
        return;
    }
    const int32_t type = highPass ? YBiquadDesign::kHighPass : YBiquadDesign::kLowPass;
    if (slope == 2)
    {
        sections[0].SetFilter(type, 0.0, f, sampleRate, q);
        cascade.count = 1;
        return;
    }
    const int32_t row = slope - 2;
    const int32_t n = YButterworthTable::SectionCount(row);
    const double* qualities = YButterworthTable::Row(row);
    // Q scales the first, sharpest section only: the default Q leaves the Butterworth cascade.
    const double first = exactFirstQ && std::fabs(q - kButterworthQ) < kExactQWindow
                             ? qualities[0]
                             : q * kSqrt2 * qualities[0];
    sections[0].SetFilter(type, 0.0, f, sampleRate, first);
    for (int32_t s = 1; s < n; ++s) sections[s].SetFilter(type, 0.0, f, sampleRate, qualities[s]);
    cascade.count = n;
}

void YBandPass::ApplyParameterChanges()
{
    m_HighPassActive = m_HighPass.enable.Get();
    m_LowPassActive = m_LowPass.enable.Get();
    const double rate = GetProcessingSampleRate();
    if (rate <= 0.0) return;
    const bool active[2] = {m_HighPassActive, m_LowPassActive};
    FilterParameters* filters[2] = {&m_HighPass, &m_LowPass};
    YFilterCascade* cascades[2] = {&m_HighPassCascade, &m_LowPassCascade};
    for (int32_t i = 0; i < 2; ++i)
    {
        if (!active[i]) continue;  // a filter that is off keeps its sections
        FilterParameters& f = *filters[i];
        DesignCascade(*cascades[i], i == 0, f.frequency.GetTarget(), rate, f.q.GetTarget(), f.slope.Value().Get(),
                      false);
    }
}

void YBandPass::ResetProcessing()
{
    ResetBasic();
    const int32_t channels = std::max(std::min(GetProcessingChannelCount(), GetChannelStride()), 0);
    for (YFilterStateArrayT<ChannelState>* states : {&m_HighPassStates, &m_LowPassStates})
    {
        states->SizeForChannels(channels);
        states->ZeroInUse();
    }
    // A new sample rate needs new coefficients, not only when a parameter moves next.
    ApplyParameterChanges();
}

void YBandPass::RunFilter(FilterParameters& parameters, YFilterCascade& cascade,
                          YFilterStateArrayT<ChannelState>& states, bool highPass, float** source,
                          float** destination, int32_t channels, int32_t count)
{
    const BandPassRamp frequency = TakeBandPassRamp(parameters.frequency, count);
    const BandPassRamp q = TakeBandPassRamp(parameters.q, count);
    channels = std::min(channels, states.GetCount());
    if (!frequency.ramping && !q.ramping)
    {
        for (int32_t c = 0; c < channels; ++c)
        {
            if (!source[c] || !destination[c]) continue;
            YSimdKernelTable::VecBiquadCascade(cascade.sections, states[c].sections, cascade.count, source[c],
                                               destination[c], count, false);
        }
        return;
    }
    // A moving cut-off or resonance: the sections follow it sample by sample, the frequency on a
    // straight line in log10.
    const double rate = GetProcessingSampleRate();
    const int32_t slope = parameters.slope.Value().Get();
    for (int32_t m = 0; m < count; ++m)
    {
        DesignCascade(cascade, highPass, frequency.start + m * frequency.step, rate, q.start + m * q.step, slope,
                      !q.ramping);
        for (int32_t c = 0; c < channels; ++c)
        {
            if (!source[c] || !destination[c]) continue;
            destination[c][m] = RunSectionsOnce(cascade.sections, states[c].sections, cascade.count, source[c][m]);
        }
    }
    // The glide ends on the new values: the next block runs at them, not at the last sample's
    // (1/count of the step short).
    DesignCascade(cascade, highPass, frequency.start + count * frequency.step, rate, q.start + count * q.step, slope,
                  !q.ramping);
}

void YBandPass::ProcessBasicPlugin(float** inputs, float** outputs, int32_t count)
{
    if (!outputs || count <= 0) return;
    // Without inputs the outputs hold the block in place.
    float** source = inputs ? inputs : outputs;
    const int32_t channels = std::min(GetProcessingChannelCount(), GetChannelStride());
    if (!m_HighPassActive && !m_LowPassActive)
    {
        GetChannelHelpers().ApplyGainTo(m_Gain, source, outputs, count, false);
        return;
    }
    float** filterSource = source;
    if (m_HighPassActive)
    {
        RunFilter(m_HighPass, m_HighPassCascade, m_HighPassStates, true, filterSource, outputs, channels, count);
        filterSource = outputs;
    }
    if (m_LowPassActive)
        RunFilter(m_LowPass, m_LowPassCascade, m_LowPassStates, false, filterSource, outputs, channels, count);
    GetChannelHelpers().ApplyGainTo(m_Gain, outputs, outputs, count, false);
    GetChannelHelpers().MixDryWet(m_DryWet, source, outputs, count, false);
}
