#include "modules/delay/YDelayTap.h"

#include "dsp/YCrossfadeDelayLine.h"
#include "plugin/YAudioPluginDescriptor.h"

#include <algorithm>
#include <cmath>

namespace
{
YString TapText(const char* text) { return YString::FromCString(text); }

const char* const kTapAlgorithmItems[] = {"Tape", "Modern"};
const char* const kTapConvertItems[] = {"Off", "From 44100 Hz", "From 48000 Hz", "From 48000 Hz, 2^n round down",
                                     "From 48000 Hz, 2^n round up"};
const char* const kTapSyncItems[YDelayTap::kSyncItemCount] = {
    "Off",      "1/128 T", "1/128", "1/128 D", "1/64 T", "1/64", "1/64 D", "1/32 T", "1/32", "1/32 D",
    "1/16 T",   "1/16",    "1/16 D", "1/8 T",  "1/8",    "1/8 D", "1/4 T", "1/4",    "1/4 D", "1/2 T",
    "1/2",      "1/2 D",   "1 T",    "1",      "1 D",    "2 T",  "2",     "2 D",    "4 T",   "4",
    "4 D",      "8 T",     "8",      "8 D",    "16 T",   "16",   "16 D",  "32 T",   "32",    "32 D"};
// Note divisors (notes per whole note) of the thirteen values "1/128" .. "32".
const double kTapNoteDivisors[] = {128, 64, 32, 16, 8, 4, 2, 1, 0.5, 0.25, 0.125, 0.0625, 0.03125};

constexpr int32_t kTapMostSamples = 1000000;
constexpr int32_t kTapMostSyncMul = 64;
constexpr double kTapFrom44100 = 2.2675736961451248e-05;  // 1 / 44100
constexpr double kTapFrom48000 = 2.0833333333333333e-05;  // 1 / 48000

// The nearest integer, ties to even.
double TapNearest(double x) { return std::nearbyint(x); }

// The sample part after the "Convert" item.
double TapConvertSamples(int32_t samples, int32_t convert, double sampleRate)
{
    const double n = double(samples);
    switch (convert)
    {
    case YDelayTap::kFrom44100:
        return TapNearest(kTapFrom44100 * sampleRate * n);
    case YDelayTap::kFrom48000:
        return TapNearest(kTapFrom48000 * sampleRate * n);
    case YDelayTap::kFrom48000PowerDown:
    {
        const double v = TapNearest(kTapFrom48000 * sampleRate * n);
        return v < 2.0 ? v : std::exp2(std::floor(std::log2(v)));
    }
    case YDelayTap::kFrom48000PowerUp:
    {
        const double v = TapNearest(kTapFrom48000 * sampleRate * n);
        return v < 3.0 ? v : std::exp2(std::ceil(std::log2(v)));
    }
    default:
        return n;
    }
}
}  // namespace

const char* const* YDelaySyncItems() { return kTapSyncItems; }

// ---- lines ------------------------------------------------------------------------------------

void YDelayTap::LineState::Prepare(int32_t channels, double sampleRate, int32_t longest)
{
    m_Lines.Prepare(channels, int32_t(TapNearest(kFadeSeconds * sampleRate)), longest);
}

void YDelayTap::LineState::Process(float** channels, int32_t channelCount, int32_t count, int32_t length, bool modern)
{
    const int32_t lines = std::min(channelCount, m_Lines.GetCount());
    for (int32_t c = 0; c < lines; ++c)
    {
        YFractionalDelayLine& line = m_Lines[c];
        if (modern)
            YCrossfadeDelayLine::SetLength(line, length);
        else
            line.SetLength(length);
        if (!channels[c])
            continue;
        if (line.GetKind() == YFractionalDelayLine::kKindCrossfade)
            YCrossfadeDelayLine::ProcessBlock(line, channels[c], count);
        else
            line.ProcessBlock(channels[c], count);
    }
}

// ---- the module ---------------------------------------------------------------------------------

YDelayTap::YDelayTap(const YAudioPluginDescriptor& descriptor)
    : YAudioPlugin(descriptor),
      m_Volume(0.0, 1.0),
      m_Gain(-24.0, 24.0),
      m_Panorama(-1.0, 1.0),
      m_PanoramaLaw(-12.0, 12.0),
      m_Delay(0.0, kLongestSeconds),
      m_DelaySub(0.0, kLongestSeconds)
{
    SetIdentity(TapText("YDelayTap"), TapText("Delay"));
}

YDelayTap::~YDelayTap() = default;

std::unique_ptr<YAudioPlugin> YDelayTap::Create(const YAudioPluginDescriptor& descriptor)
{
    return std::make_unique<YDelayTap>(descriptor);
}

void YDelayTap::RegisterParameters()
{
    YAudioPlugin::RegisterParameters();
    m_FirstOwnParameter = GetParameterCount();

    auto setRange = [](YParameterDouble& p, double min, double max, double defaultValue) {
        p.Value().SetRange(min, max);
        p.Value().SetDefault(defaultValue);
        if (p.Value().Get() != defaultValue)
            p.Value().Set(defaultValue);
        p.ResetTarget();
    };
    auto setIntRange = [](YParameterInt& p, int32_t min, int32_t max, int32_t defaultValue) {
        p.Value().SetRange(min, max);
        p.Value().UpdateSteps();
        p.Value().SetDefault(defaultValue);
        if (p.Value().Get() != defaultValue)
            p.Value().Set(defaultValue);
    };
    // The parameters under the captions change only what the next block reads.
    auto quiet = [](YParameter& p) { p.SetOption(YParameter::kOptionMarksOwner, false); };

    m_BasicPanel.Register(this, TapText("Basic"), TapText("Basic"),
        TapText("<name>Basic panel</name> contains basic audio processing features."), false);
    setRange(m_Volume, 0.0, 1.0, 1.0);
    m_Volume.Register(this, TapText("Volume"), TapText("Volume"),
        TapText("<name>Volume</name> defines the input volume adjustment, which is an alternative to gain with a "
                "different range."));
    quiet(m_Volume);
    setRange(m_Gain, -24.0, 24.0, 0.0);
    m_Gain.Register(this, TapText("Gain"), TapText("Gain"), TapText("<name>Input gain</name> defines the input gain."));
    m_Gain.SetShortName(TapText("Input"));
    quiet(m_Gain);
    setRange(m_Panorama, -1.0, 1.0, 0.0);
    m_Panorama.Register(this, TapText("panorama"), TapText("Panorama"),
        TapText("<name>Panorama</name> defines the panorama applied to the input."));
    quiet(m_Panorama);
    setRange(m_PanoramaLaw, -12.0, 12.0, 6.0);
    m_PanoramaLaw.Register(this, TapText("panlaw2"), TapText("Panorama law"), YString());
    quiet(m_PanoramaLaw);
    m_Algorithm.Value().SetItems(kTapAlgorithmItems, 2);
    m_Algorithm.Register(this, TapText("Algorithm"), TapText("Algorithm"),
        TapText("<name>Algorithm</name> controls the way the delay handles changing the delay time. By default "
                "<value>Tape</value> algorithm is used, which causes pitch changes typically for tapes changing the "
                "playback speed. <value>Modern</value> algorithm performs a purely digital processing, which avoids "
                "the pitch changing effect."),
        kTape);
    quiet(m_Algorithm);

    m_MusicalDelayPanel.Register(this, TapText("MusicalDelay"), TapText("Musical delay"),
        TapText("<name>Musical delay panel</name> contains musical length controls for the delay length. Please "
                "note that the actual delay length is the sum of all lengths - time, synchronization and samples."),
        false);
    setRange(m_Delay, 0.0, kLongestSeconds, 0.0);
    m_Delay.Register(this, TapText("Delay"), TapText("Delay"),
        TapText("<name>Delay</name> defines the delay time in seconds."));
    quiet(m_Delay);
    setRange(m_DelaySub, 0.0, kLongestSeconds, 0.0);
    m_DelaySub.Register(this, TapText("DelaySub"), TapText("Delay subtract"),
        TapText("<name>Delay subtract</name> defintes the delay time in seconds to SUBTRACT from the actual delay."));
    quiet(m_DelaySub);
    m_DelaySync.Value().SetItems(kTapSyncItems, kSyncItemCount);
    m_DelaySync.Register(this, TapText("DelaySync"), TapText("Sync"),
        TapText("<name>Sync</name> defines the delay time in musical units."), 0);
    quiet(m_DelaySync);
    setIntRange(m_SyncMul, 1, kTapMostSyncMul, 1);
    m_SyncMul.Register(this, TapText("SyncMul"), TapText("Sync mul"),
        TapText("<name>Sync mul</name> defines the multiply of the sync unit. For example if the "
                "<reference>Sync</reference> is set to 1/4 and this is 7, then the delay length will be 7/4."),
        1);
    quiet(m_SyncMul);

    m_ScientificDelayPanel.Register(this, TapText("ScientificDelay"), TapText("Scientific delay"),
        TapText("<name>Scientific delay panel</name> contains scientific length controls for the delay length. You "
                "can use them to perform a delay defined by actual number of samples, for latency compensation for "
                "example. Please note that the actual delay length is the sum of all lengths - time, "
                "synchronization and samples."),
        false);
    setIntRange(m_DelaySamples, 0, kTapMostSamples, 0);
    m_DelaySamples.Register(this, TapText("DelaySamples"), TapText("Samples"),
        TapText("<name>Samples</name> defines the delay time in samples."), 0);
    quiet(m_DelaySamples);
    m_DelaySamplesConvert.Value().SetItems(kTapConvertItems, kConvertItemCount);
    m_DelaySamplesConvert.Register(this, TapText("DelaySamplesConvert"), TapText("Convert"),
        TapText("<name>Convert</name> lets you specify how the number of samples should change for different "
                "sampling rates. It's often useful for latency compensation."),
        kConvertOff);
    quiet(m_DelaySamplesConvert);
    setIntRange(m_DelaySamplesSub, 0, kTapMostSamples, 0);
    m_DelaySamplesSub.Register(this, TapText("DelaySamplesSub"), TapText("Samples subtract"),
        TapText("<name>Samples subtract</name> defintes the delay time in samples to SUBTRACT from the actual delay. "
                "This may be useful in specific cases when you want to lower the delay by latency of some module "
                "for example. Note that <reference>Convert</reference> mode is not applied here."),
        0);
    quiet(m_DelaySamplesSub);
}

double YDelayTap::GetSyncNotes(int32_t item)
{
    if (item < 1 || item >= kSyncItemCount)
        return 0.0;
    const int32_t q = (item - 1) / 3, r = (item - 1) % 3;
    double divisor = kTapNoteDivisors[q];
    if (r == 0)
        divisor *= 1.5;  // triplet
    else if (r == 2)
        divisor *= 0.6666666666666666;  // dotted
    return 1.0 / divisor;
}

int32_t YDelayTap::GetLongestLength(double sampleRate)
{
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate))
        return 0;
    const double longest = TapNearest(kLongestSeconds * sampleRate);
    return int32_t(std::min(longest, double(YFractionalDelayLine::kLongestReservable)));
}

int32_t YDelayTap::GetDelaySamples(double sampleRate, double tempo) const
{
    const int32_t longest = GetLongestLength(sampleRate);
    if (longest <= 0)
        return 0;
    // Every part in double: stored settings may hold anything, and no sum may wrap an int32.
    auto seconds = [](double value) { return std::isfinite(value) ? std::clamp(value, 0.0, kLongestSeconds) : 0.0; };
    double total = TapNearest(sampleRate * seconds(m_Delay.Value().Get()));
    const double notes = GetSyncNotes(m_DelaySync.Value().Get());
    if (notes > 0.0 && tempo > 0.0 && std::isfinite(tempo))
    {
        const double multiple = std::clamp(m_SyncMul.Value().Get(), int32_t(1), kTapMostSyncMul);
        // Whole notes x 240 / tempo seconds; beyond the longest it is limited below anyway.
        total += std::min(TapNearest(double(multiple) * 240.0 * sampleRate * notes / tempo), double(longest) + 1.0);
    }
    const int32_t samples = std::clamp(m_DelaySamples.Value().Get(), int32_t(0), kTapMostSamples);
    if (samples > 0)
        total += TapConvertSamples(samples, m_DelaySamplesConvert.Value().Get(), sampleRate);
    total -= TapNearest(sampleRate * seconds(m_DelaySub.Value().Get())) +
             double(std::clamp(m_DelaySamplesSub.Value().Get(), int32_t(0), kTapMostSamples));
    if (!(total > 0.0))
        return 0;
    return int32_t(std::min(total, double(longest)));
}

void YDelayTap::ProcessBasicPlugin(float** inputs, float** outputs, int32_t count)
{
    const int32_t channels = std::min(GetChannelCountInUse(), GetChannelStride());
    if (channels <= 0 || !outputs || count <= 0)
        return;
    YChannelHelpers& helpers = GetChannelHelpers();
    helpers.ApplyGainTo(m_Volume, inputs, outputs, count, false);
    helpers.ApplyGain(m_Gain, outputs, count);
    if (channels == 2)
        helpers.MixDryWetLevel(m_Panorama, m_PanoramaLaw, outputs, outputs, count, false);
    const int32_t length = GetDelaySamples(GetProcessingSampleRate(), GetTransport().m_Tempo);
    m_State.Process(outputs, channels, count, length, m_Algorithm.Value().Get() != kTape);
}

void YDelayTap::ResetProcessing()
{
    ResetBasic();
    const double rate = GetProcessingSampleRate();
    m_State.Prepare(std::max(GetProcessingChannelCount(), int32_t(0)), rate, GetLongestLength(rate));
}
