// The delay's parameters (ids, ranges, defaults, texts and the order of its parameter list), their
// application to the tap engine, "Set delay by sync", and its stored settings with the keys of the
// older settings form.
#include "modules/delay/YDelay.h"

#include "core/YCriticalSection.h"
#include "modules/YModuleParameters.h"
#include "modules/delay/YDelayFeedback.h"
#include "modules/delay/YDelayTapEngine.h"
#include "parameters/YStoreAttributes.h"

#include <algorithm>
#include <cmath>

namespace
{
YString DelayParameterText(const char* text) { return YString::FromCString(text); }

const char* const kDelayModeItems[] = {"Parallel", "Serial"};
const char* const kFilterModeItems[] = {"Input filter", "Feedback filter"};
const char* const kDelayAlgorithmItems[] = {"Tape", "Modern"};
const char* const kDelayTapModeItems[] = {"Default", "Classic", "PingPong"};

// A fresh tap runs "Classic".
constexpr int32_t kDelayDefaultTapMode = 1;
// The tap's defaults: feedback 0.16 and output gain 0.5 as linear gains.
constexpr double kDelayDefaultFeedback = 0.4;
constexpr double kDelayDefaultGain = 0.707106781186;
constexpr double kDelayDefaultSeconds = 0.1;
constexpr double kDelayShuffleRange = 2.0;
constexpr double kDelayLowestFrequency = 20.0, kDelayHighestFrequency = 20000.0;

// Colours of the controls (ARGB).
constexpr uint32_t kDelayFilterColour = 0xff007f1bu;
constexpr uint32_t kDelaySaturationColour = 0xff7f0000u;
constexpr uint32_t kDelayPanoramaColour = 0xff007f7du;
// Fill origins: the top of the range, and its middle.
constexpr double kDelayFillFromTop = 1.0, kDelayFillFromMiddle = 0.5;

// The creation name of the multiband delay's bands, which start without dry signal.
const char* const kDelayBandCreationName = "YDelayMB";

const char* const kDryHelp =
    "<name>Dry</name> controls the amount of the dry signal in the output. Use <reference>Gain</reference> to "
    "control each of the tap outputs, thus the amount of wet signal.";
const char* const kDelayModeHelp =
    "<name>Delay mode</name> defines how the separate taps are processed. <value>Serial</value> mode produces a "
    "higher density of echoes when both tap are used, because it makes the second tap process the signal output "
    "from the first one.";
const char* const kFilterModeHelp =
    "<name>Mode</name> determines which signal is being processed by the band-pass, if enabled. <value>Input "
    "filter</value> makes the filter process the input directly. <value>Feedback filter</value> performs "
    "processing in the feedback loop, which processes every echo again. This results in the typical tape sound, "
    "where the echoes become less and less similar to the original sound due to imperfections of the tape.";
const char* const kMinFrequencyHelp =
    "<name>Min frequency</name> defines the minimal frequency passed into the delay taps.";
const char* const kMaxFrequencyHelp =
    "<name>Max frequency</name> defines the maximal frequency passed into the delay taps.";
const char* const kResonanceHelp = "<name>Resonance</name> defines the bandpass filter resonance.";
const char* const kSaturationHelp =
    "<name>Saturation</name> defines the amount of saturation applied to the delayed signal. Please note that it "
    "is applied in the feedback, therefore the signal is saturated more and more on each echo.";
const char* const kTapPanelHelp = "<name>Tap panel</name> determines the properties of one delay tap.";
const char* const kFeedbackHelp =
    "<name>Feedback</name> determines how much of the signal is returned to the input after the delay time.";
const char* const kGainHelp =
    "<name>Gain</name> defines the amount of signal created by particular tap. It affects only the volume of the "
    "delayed signal.";
const char* const kPanoramaHelp = "<name>Panorama</name> determines the tap panorama.";
const char* const kDelayHelp =
    "<name>Delay</name> determines how long it takes to pass the signal from the output back to the input, thus "
    "how long it takes to the sound to be played again.";
const char* const kLeftOffsetHelp =
    "<name>Left offset</name> determines the predelay of the left channel. When negative, the predelay is applied "
    "to the right channel similarly. This effect can be useful for controlling stereo spread. It can also be used "
    "to make the delay \"slightly off-sync\". Please note that this is actually applied to stereo signals only.";
const char* const kRightOffsetHelp =
    "<name>Right offset</name> determines the predelay of the right channel. When negative, the predelay is "
    "applied to the left channel similarly. This effect can be useful for controlling stereo spread. It can also "
    "be used to make the delay \"slightly off-sync\". Please note that this is actually applied to stereo signals "
    "only.";
const char* const kAlgorithmHelp =
    "<name>Algorithm</name> controls the way the delay handles changing the delay time. By default "
    "<value>Tape</value> algorithm is used, which causes pitch changes typically for tapes changing the playback "
    "speed. <value>Modern</value> algorithm performs a purely digital processing, which avoids the pitch changing "
    "effect.";
const char* const kTapModeHelp =
    "<name>Mode</name> determines way the delay works. <value>Default</value> mode makes the first echo dependent "
    "on the feedback. Conversely <value>classic</value> mode makes the first echo independent on the feedback "
    "setting. Finally <value>ping-pong</value> mode is similar to classic mode, but it switches between the "
    "channels in stereo, so you can use it to get the typical left-right Ping-Pong echoes with nonzero panorama.";
const char* const kFreezeHelp =
    "<name>Freeze</name> switch enables the freeze mode, which stops changing the delay buffer completely, so that "
    "it is played over and over again. On its own it is useless, but it may be creatively useful if you automate "
    "or modulate it.";
const char* const kSilenceHelp =
    "<name>Silence</name> switch makes the contents of the delay feedback buffer silent whenever enabled. While it "
    "isn't too useful manually, it may be handy for creating rhythmical effects via modulators or automation.";
const char* const kShuffleHelp =
    "<name>Shuffle</name> simulates shuffling using 2 delays. The default 0% means no shuffling is performed and "
    "the processing can be considerably faster.";

// The id of a tap's parameter: the stem, then "1" for the second tap.
YString TapId(const char* stem, int32_t tap)
{
    YString id = DelayParameterText(stem);
    if (tap > 0) id.Append(YString::FromInteger(tap));
    return id;
}

// A continuous parameter before it registers: range, default and value, and whether its change
// asks for the parameter application before the next block.
void RegisterDelayContinuous(YParameterOwner* owner, YParameterDouble& p, const YString& id, const char* name,
                             const char* help, double min, double max, double defaultValue, bool reapply)
{
    YModuleParameter::SetRange(p, min, max, defaultValue);
    p.Register(owner, id, DelayParameterText(name), DelayParameterText(help));
    p.SetOption(YParameterBase::kOptionMarksOwner, reapply);
}

void RegisterDelayMenu(YParameterOwner* owner, YParameterMenu& p, const YString& id, const char* name,
                       const char* help, const char* const* items, int32_t count, int32_t index, bool reapply)
{
    p.Value().SetItems(items, count);
    p.Register(owner, id, DelayParameterText(name), DelayParameterText(help), index);
    p.SetOption(YParameterBase::kOptionMarksOwner, reapply);
}

// An index the older settings form gave a menu: limited to its items and marked changed.
void SetStoredIndex(YParameterMenu& menu, int32_t index)
{
    menu.Value().Set(index);
    menu.Value().Clamp();
}

// The older form's text of an index: an optional leading "-", then decimal digits up to the first
// other character; no digits give 0. Long runs of digits stop growing past the int32 range.
int32_t LeadingStoredInteger(const YString& text)
{
    int32_t at = 0;
    const bool negative = text.GetLength() > 0 && text[0] == u'-';
    if (negative) at = 1;
    int64_t value = 0;
    for (; at < text.GetLength() && text[at] >= u'0' && text[at] <= u'9'; ++at)
        value = std::min<int64_t>(value * 10 + int64_t(text[at] - u'0'), int64_t(INT32_MAX));
    return int32_t(negative ? -value : value);
}
}  // namespace

// ---- registration -------------------------------------------------------------------------------

void YDelay::RegisterParameters()
{
    YAudioPlugin::RegisterParameters();
    m_FirstOwnParameter = GetParameterCount();

    const YString& creationName = GetName();
    const YString band = DelayParameterText(kDelayBandCreationName);
    const bool isBand = creationName.GetLength() == band.GetLength() &&
                        creationName.CompareNoAccent(0, band, 0, band.GetLength()) == 0;
    RegisterDelayContinuous(this, m_Dry, DelayParameterText("Dry"), "Dry", kDryHelp, 0.0, 1.0, isBand ? 0.0 : 1.0, true);
    RegisterDelayMenu(this, m_DelayMode, DelayParameterText("DelayMode"), "Delay mode", kDelayModeHelp,
                      kDelayModeItems, 2, kParallel, false);
    RegisterDelayMenu(this, m_FilterMode, DelayParameterText("FilterMode"), "Filter mode", kFilterModeHelp,
                      kFilterModeItems, 2, kInputFilter, true);

    m_MinFrequency.Frequency().SetMinimumText(DelayParameterText("Off"));
    RegisterDelayContinuous(this, m_MinFrequency, DelayParameterText("MinFrequency"), "Min frequency",
                            kMinFrequencyHelp, kDelayLowestFrequency, kDelayHighestFrequency, kDelayLowestFrequency,
                            true);
    m_MinFrequency.SetShortName(DelayParameterText("Min"));
    m_MinFrequency.m_Colour = kDelayFilterColour;
    m_MaxFrequency.Frequency().SetMaximumText(DelayParameterText("Off"));
    RegisterDelayContinuous(this, m_MaxFrequency, DelayParameterText("MaxFrequency"), "Max frequency",
                            kMaxFrequencyHelp, kDelayLowestFrequency, kDelayHighestFrequency, kDelayHighestFrequency,
                            true);
    m_MaxFrequency.Value().m_Origin = kDelayFillFromTop;
    m_MaxFrequency.SetShortName(DelayParameterText("Max"));
    m_MaxFrequency.m_Colour = kDelayFilterColour;
    RegisterDelayContinuous(this, m_Resonance, DelayParameterText("Resonance"), "Resonance", kResonanceHelp, 0.0, 1.0,
                            0.5, true);
    m_Resonance.m_Colour = kDelayFilterColour;
    RegisterDelayContinuous(this, m_Saturation, DelayParameterText("Saturation"), "Saturation", kSaturationHelp, 0.0,
                            1.0, 0.0, true);
    m_Saturation.m_Colour = kDelaySaturationColour;
    if (m_ParameterModulation)
        YModuleParameter::EnableModulation(*this, {&m_Dry, &m_MinFrequency, &m_MaxFrequency, &m_Resonance, &m_Saturation});

    for (int32_t tap = 0; tap < kTapCount; ++tap) RegisterTap(tap);
    for (int32_t tap = 0; tap < kTapCount; ++tap) RegisterTapSync(tap);
}

void YDelay::RegisterTap(int32_t tap)
{
    TapParameters& t = m_Taps[tap];
    YString panel = DelayParameterText("Tap ");
    panel.Append(YString::FromInteger(tap + 1));
    t.m_TapSwitch.RegisterWithValue(this, TapId("tap", tap), panel, DelayParameterText(kTapPanelHelp), false, tap == 0);

    RegisterDelayContinuous(this, t.m_Feedback, TapId("feedback", tap), "Feedback", kFeedbackHelp, 0.0, 1.0,
                            kDelayDefaultFeedback, false);
    RegisterDelayContinuous(this, t.m_Gain, TapId("gain", tap), "Gain", kGainHelp, 0.0, 1.0, kDelayDefaultGain, false);
    RegisterDelayContinuous(this, t.m_Panorama, TapId("panorama", tap), "Panorama", kPanoramaHelp, -1.0, 1.0, 0.0, false);
    t.m_Panorama.Value().m_Origin = kDelayFillFromMiddle;
    t.m_Panorama.m_Colour = kDelayPanoramaColour;
    RegisterDelayContinuous(this, t.m_Delay, TapId("delay", tap), "Delay", kDelayHelp, 0.0, kLongestSeconds,
                            kDelayDefaultSeconds, false);
    if (m_ParameterModulation)
        YModuleParameter::EnableModulation(*this, {&t.m_Feedback, &t.m_Gain, &t.m_Panorama, &t.m_Delay});

    struct Offset
    {
        YParameterTime& parameter;
        const char* stem;
        const char* name;
        const char* shortName;
        const char* help;
    };
    for (const Offset& o : {Offset{t.m_LeftOffset, "LeftOffset", "Left offset", "Left", kLeftOffsetHelp},
                            Offset{t.m_RightOffset, "RightOffset", "Right offset", "Right", kRightOffsetHelp}})
    {
        o.parameter.Time().SetShape(YValueTime::Shape::kLinear);
        RegisterDelayContinuous(this, o.parameter, TapId(o.stem, tap), o.name, o.help, -kOffsetSeconds, kOffsetSeconds,
                                0.0, true);
        o.parameter.SetShortName(DelayParameterText(o.shortName));
        o.parameter.Value().m_Origin = kDelayFillFromMiddle;
    }

    RegisterDelayMenu(this, t.m_Algorithm, TapId("Algorithm", tap), "Algorithm", kAlgorithmHelp, kDelayAlgorithmItems,
                      2, 0, false);
    RegisterDelayMenu(this, t.m_Mode, TapId("mode", tap), "Mode", kTapModeHelp, kDelayTapModeItems, 3,
                      kDelayDefaultTapMode, false);
    t.m_Freeze.Register(this, TapId("Freeze", tap), DelayParameterText("Freeze"), DelayParameterText(kFreezeHelp),
                        false, 1, false);
    t.m_Freeze.SetOption(YParameterBase::kOptionMarksOwner, false);
    t.m_Silence.Register(this, TapId("Silence", tap), DelayParameterText("Silence"), DelayParameterText(kSilenceHelp),
                         false, 1, false);
    t.m_Silence.SetOption(YParameterBase::kOptionMarksOwner, false);
    RegisterDelayContinuous(this, t.m_Shuffle, TapId("Shuffle", tap), "Shuffle", kShuffleHelp, -kDelayShuffleRange,
                            kDelayShuffleRange, 0.0, false);
    t.m_Shuffle.Value().m_Origin = kDelayFillFromMiddle;

    // Both taps' switches share the id "X"; neither is saved nor loaded.
    YParameterSwitch& bySync = t.m_SetDelayBySyncSwitch;
    bySync.Register(this, DelayParameterText("X"), DelayParameterText("Set delay by sync"), YString(), false, 0, false);
    bySync.SetOption(YParameterBase::kOptionMarksOwner, false);
    bySync.SetOption(YParameterBase::kOptionStored, false);
    bySync.m_GUIUpdateEvent.Connect(this, &YDelay::OnSetDelayBySyncUpdate);
}

void YDelay::RegisterTapSync(int32_t tap)
{
    YTempoSync& sync = m_TapSync[tap];
    // The Length labels run 64 .. 1 / 256: the delay is half the synchronised period, so a label
    // names the delay in whole notes.
    sync.SetOptions(YTempoSync::kOptionCount | YTempoSync::kOptionModify | YTempoSync::kOptionLongLengths);
    sync.SetName(YString::FromInteger(tap + 1));
    sync.RegisterParameters(this);
    sync.UpdateLength();
}

// ---- application ---------------------------------------------------------------------------------

void YDelay::ApplyParameterChanges()
{
    for (YTempoSync& sync : m_TapSync) sync.UpdateLength();
    // The modulated process sets the offset lines and designs the sections itself.
    if (m_ParameterModulation) return;
    TapEngine& engine = *m_Engine;
    engine.SetOffsetLineLengths(*this);

    // The feedback path's design rules decide which sections are on and design them; an unknown
    // rate (0) leaves both off.
    const YDelayFeedback::SectionSwitches on = YDelayFeedback::DesignSections(
        engine.m_HighPass, engine.m_LowPass, m_MinFrequency.GetTarget(), m_MaxFrequency.GetTarget(),
        m_Resonance.GetTarget(), GetProcessingSampleRate(), m_FilterMode.Value().Get() == kFeedbackFilter);
    engine.m_HighPassOn = on.HighPassOn;
    engine.m_LowPassOn = on.LowPassOn;
    engine.m_FeedbackFilter = on.FeedbackFilter;
}

// ---- "Set delay by sync" -------------------------------------------------------------------------

void YDelay::OnSetDelayBySyncUpdate(const YEventValue& args)
{
    for (int32_t tap = 0; tap < kTapCount; ++tap)
    {
        YParameterSwitch& sw = m_Taps[tap].m_SetDelayBySyncSwitch;
        if (args.m_Sender == static_cast<void*>(static_cast<YParameter*>(&sw)) && sw.Get()) SetDelayBySync(tap);
    }
}

void YDelay::SetDelayBySync(int32_t tap)
{
    if (tap < 0 || tap >= kTapCount) return;
    const double fs = GetProcessingSampleRate();
    if (!(fs > 0.0)) return;
    TapParameters& t = m_Taps[tap];
    int64_t length = 0;
    {
        // No block runs through the tap's lines meanwhile.
        YLock processing(GetProcessingLock(), true, kExclusive);
        TapEngine::Tap& lines = m_Engine->m_Taps[tap];
        if (m_ParameterModulation)
        {
            if (!m_TapSync[tap].IsEnabled()) return;
            m_Engine->SetTapLineLengths(*this, t.m_Algorithm.Value().Get(), tap,
                                        GetTapLength(tap, fs, GetTransport().m_Tempo));
        }
        if (lines.m_MainLines.GetCount() > 0) length = lines.m_MainLines[0].GetLength();
        // A shuffled tap splits twice its delay between its pair of lines: half the pair is the
        // delay the tap keeps once synchronisation is off.
        if (lines.m_ShuffleOn && lines.m_ShuffleLines.GetCount() > 0)
            length = (length + lines.m_ShuffleLines[0].GetLength()) / 2;
    }
    const double seconds = std::max(std::min(double(length) / fs, kLongestSeconds), 0.0);
    YParameterTime& delay = t.m_Delay;
    delay.Value().Set(seconds);
    delay.SetTarget(seconds);
    delay.SetChanged(true, false, true);
}

// ---- stored settings -------------------------------------------------------------------------------

void YDelay::Store(const YStoreContext& context)
{
    YAudioPlugin::Store(context);
    // The older keys are read, never written; they win over the parameters' own ids.
    if (context.IsStoring()) return;
    YDataTreeNode& node = *context.m_Node;
    if (node.HasAttribute(YStoreAttributes::Key("parameterclassicmode")))
    {
        SetStoredIndex(m_Taps[0].m_Mode, node.GetCachedAttribute().AsInt());
        const YString second = node.GetAttributeString(YStoreAttributes::Key("parameterclassicmode1"), YString());
        SetStoredIndex(m_Taps[1].m_Mode, LeadingStoredInteger(second));
    }
    if (node.HasAttribute(YStoreAttributes::Key("parameterserialmode")))
        SetStoredIndex(m_DelayMode, node.GetCachedAttribute().AsInt());
}
