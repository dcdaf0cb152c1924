#include "modules/YVelmora.h"

#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "plugin/YAudioPluginDescriptor.h"

#include <algorithm>
#include <cmath>

namespace {
YString S(const char* text) { return YString::FromCString(text); }

const char* const kNoteNames[YVelmora::kNoteClassCount] = {"C", "C#", "D", "D#", "E", "F",
                                                           "F#", "G", "G#", "A", "A#", "B"};
const char* const kDetectionModes[] = {"Robust", "Spectrum", "Loudest frequency"};

constexpr int32_t kTagBase = 120000;
constexpr int32_t kTagDetector = 91400;
constexpr int32_t kTagDetectionMode = 160500;

YHashedKey Key(const char* name) { return YHashedKey::FromText(YString::FromCString(name)); }
}  // namespace

YVelmora::YVelmora(const YAudioPluginDescriptor& descriptor)
    : YAudioPlugin(descriptor),
      m_Depth(0.0, 1.0),
      m_Speed(0.0, 1.0),
      m_KeepFormants(0.0, 1.0),
      m_Threshold(0.0, 1.0),
      m_Stabilization(0.0, 1.0),
      m_MinFrequency(20.0, 20000.0, 20.0),
      m_MaxFrequency(20.0, 20000.0, 1000.0)
{
    std::fill(std::begin(m_StoredScale), std::end(m_StoredScale), uint8_t(1));
    SetIdentity(S("YVelmora"), S("Pitch Shift"));
    m_VariantFlag = descriptor.m_Name.FindNoCase(YString("YPallowin")) >= 0;
    m_Core.variantFlag = m_VariantFlag;
}

YVelmora::~YVelmora()
{
    // A top-level instance's worker asks for the latency, which reads the members: it stops first.
    StopDeferredWorker();
}

std::unique_ptr<YAudioPlugin> YVelmora::Create(const YAudioPluginDescriptor& descriptor)
{
    return std::make_unique<YVelmora>(descriptor);
}

void YVelmora::RegisterParameters()
{
    YAudioPlugin::RegisterParameters();
    m_FirstOwnParameter = GetParameterCount();

    auto setRange = [](YParameterDouble& p, double min, double max, double defaultValue, const char* format) {
        p.Value().SetRange(min, max);
        p.Value().SetDefault(defaultValue);
        p.Value().Set(defaultValue);
        if (format) p.Value().SetFormat(YString4(YString::FromCString(format)));
        p.ResetTarget();
    };

    m_AutoTune.Register(this, S("AutoTune"), S("Automatic tuning"),
        S("<name>Tuning panel</name> contains parameters controlling the automatic tuning algorithm. Most of them "
          "affect the natural sound quality of the output."),
        false);
    setRange(m_Depth, 0.0, 1.0, 0.5, nullptr);
    m_Depth.Register(this, S("AutoTuneDepth"), S("Depth"),
        S("<name>Depth</name> defines how accurate the output should be. With 100% depth the output usually sounds "
          "\"machine-like\", exactly in tune. With lower depth the plugin tolerates more deviations."));
    setRange(m_Speed, 0.0, 1.0, 0.5, nullptr);
    m_Speed.Register(this, S("AutoTuneSpeed"), S("Speed"),
        S("<name>Speed</name> defines how quickly the plugin adjusts, when a note has been changed. Higher speed "
          "makes the results immediately in tune, but can cause less natural results."));
    setRange(m_Detune, -100.0, 100.0, 0.0, "{+0.1} cents");
    m_Detune.Register(this, S("Detune"), S("Detune"),
        S("<name>Detune</name> defines global pitch change in cents (100 cents is one semitone)."));
    setRange(m_Base, 400.0, 480.0, 440.0, "{0.2} Hz");
    m_Base.Register(this, S("Base"), S("Base frequency"),
        S("<name>Base frequency</name> defines the pitch standard, the predefined middle A frequency, which is "
          "normally 440Hz, but you may want to define it differently for specific musical purposes."));
    m_Base.SetShortName(S("Base"));
    m_Base.SetTag(kTagBase);

    m_Effects.Register(this, S("Effects"), S("Effects"),
        S("<name>Effects panel</name> contains additional parameters that affect the resulting sound."), false);
    m_DryWet.SetRangeAndDefault(0.0, 2.0, 2.0);
    m_DryWet.Register(this, S("DryWet"), S("Dry/Wet"),
        S("<name>Dry/Wet</name> defines amount of the dry & wet signals. Please note that if you don't apply any "
          "global pitch shifting and leave C0 key enabled, than the C0 will basically contain the dry signal."));
    setRange(m_Width, -100.0, 100.0, 0.0, "{+0.1} cents");
    m_Width.Register(this, S("Width"), S("Width"),
        S("<name>Width</name> defines pitch difference between channels. This can generally be used to perform a "
          "kind of stereo expansion or make the track sound as if it had been recorded twice and panned hard left "
          "and hard right."));
    setRange(m_KeepFormants, 0.0, 1.0, 1.0, nullptr);
    m_KeepFormants.Register(this, S("KeepFormants"), S("Keep formants"),
        S("<name>Keep formants</name> makes the algorithm try to reduce the altering of the spectral envelope. Most "
          "natural instruments including the human voice do not change the complete spectrum when changing pitch. "
          "However the pitch shifting algorithm does that since it does not follow the complex physical laws, which "
          "results in the typical mickey-mouse effect etc. Keep formats tries to approximate these physical laws "
          "and usually results in more natural results."));
    setRange(m_FormantShift, -12.0, 12.0, 0.0, "{+0.02}");
    m_FormantShift.Register(this, S("FormantShift"), S("Formant shift"),
        S("<name>Formant shift</name> lets you manually alter the formant information (in semitones), which "
          "generally results in no pitch shifting, but can create the mickey-mouse effect for example."));

    m_Detector.Register(this, S("Detector"), S("Detector"),
        S("<name>Detector panel</name> contains advanced settings for the pitch detector that the plugin uses. Use "
          "the parameters to adjust it to your audio material."),
        false);
    m_Detector.SetPanelOptions(uint8_t(m_Detector.GetPanelOptions() | YParameterGroup::kPanelCollapsedByDefault));
    m_Detector.SetCollapsed(1);
    m_Detector.SetTag(kTagDetector);
    m_PitchDetectionMode.Value().SetItems(kDetectionModes, 3);
    m_PitchDetectionMode.Register(this, S("PitchDetectionMode"), S("Pitch detection mode"),
        S("<name>Pitch detection mode</name> controls the way the pitch is detected. By default the "
          "<value>Robust</value> algorithm is used, which takes into account both spectrum and time properties of "
          "the audio signal. In most signals the fundamental frequency is related to the loudest harmonics as well, "
          "so normally the engine analyses these relations to find the most probable fundamental. However in some "
          "instruments such as bells, there may be lots of inharmonic content available and not so many harmonics, "
          "which may confuse the engine. In that case try some of the other modes to see which works the best."),
        0);
    m_PitchDetectionMode.SetTag(kTagDetectionMode);
    setRange(m_Threshold, 0.0, 1.0, 0.0, nullptr);
    m_Threshold.Register(this, S("Threshold"), S("Threshold"),
        S("<name>Threshold</name> determines the minimal signal level to be detected by the pitch detector. Many "
          "natural instruments, such as vocals, contain noise-like gaps, which could confuse the pitch detector. "
          "Since these sounds are usually quite low in level, you can simply use this parameter to exclude these "
          "sections from the processing."));
    m_Threshold.SetTag(kTagDetector);
    setRange(m_Stabilization, 0.0, 1.0, 0.0, nullptr);
    m_Stabilization.Register(this, S("Stabilization"), S("Stabilization"),
        S("<name>Stabilization</name> specifies how quickly can the pitch make bigger changes. This can be useful "
          "for more complicated material, such as voice, which often contains short pieces of inharmonic material, "
          "which would normally make the detector jump too quickly."));
    m_Stabilization.SetTag(kTagDetector);
    m_MinFrequency.SetRangeAndDefault(20.0, 20000.0, 20.0);
    m_MinFrequency.Register(this, S("MinFrequency"), S("Min frequency"),
        S("<name>Min frequency</name> controls the minimum frequency the pitch detector can calculate. Most signals "
          "contain lots of noise, low-frequency rumble, high frequency harmonics and other components, which may "
          "make the detector report incorrect fundamental pitch. This limit helps the detector ignore the "
          "irrelevant components and ensure the processor works quickly with maximum accuracy with all reasonable "
          "signals."));
    m_MinFrequency.SetTag(kTagDetector);
    m_MaxFrequency.SetRangeAndDefault(20.0, 20000.0, 1000.0);
    m_MaxFrequency.Register(this, S("MaxFrequency"), S("Max frequency"),
        S("<name>Max frequency</name> controls the maximum frequency the pitch detector can calculate. Most signals "
          "contain lots of noise, low-frequency rumble, high frequency harmonics and other components, which may "
          "make the detector report incorrect fundamental pitch. This limit helps the detector ignore the "
          "irrelevant components and ensure the processor works quickly with maximum accuracy with all reasonable "
          "signals."));
    m_MaxFrequency.SetTag(kTagDetector);

    if (!m_VariantFlag)
    {
        m_HiddenGroup.RegisterHidden(this, S("~"));
        // The switches write the quantizer's enabled bytes directly: the editor changes the
        // active scale at once. Registration sets them to their default (on), as a new instance
        // starts with every class enabled.
        for (int32_t i = 0; i < kNoteClassCount; ++i)
        {
            m_NoteSwitches[i].Bind(&m_Core.quantizer.noteEnabled[i]);
            const bool on = m_Core.quantizer.noteEnabled[i] != 0;
            m_NoteSwitches[i].Register(this, S("~"), S(kNoteNames[i]), YString(), true, 0, false);
            m_NoteSwitches[i].Set(on);
        }
    }
}

void YVelmora::ApplyParameterChanges()
{
    m_Core.ApplyChannelFactors(m_Detune.Value().Get(), m_Width.Value().Get());
}

double YVelmora::TakeDryWet()
{
    const double value = m_DryWet.Value().Get();
    const double target = m_DryWet.GetTarget();
    if (std::fabs(target - value) >= 1e-10)
    {
        m_DryWet.SetTarget(value);
        return target;
    }
    return value;
}

void YVelmora::ProcessBasicPlugin(float** inputs, float** outputs, int32_t count)
{
    // 1. Mix gains.
    m_Core.SetMix(TakeDryWet());
    // 2. Speed and depth.
    m_Core.SetSpeedAndDepth(m_Speed.Value().Get(), m_Depth.Value().Get());
    // 3. Detector settings and the corrector's per-frame settings.
    const double threshold = m_Threshold.Value().Get();
    m_Core.SetDetector(m_MinFrequency.Value().Get(), m_MaxFrequency.Value().Get(), m_Stabilization.Value().Get(),
        threshold * threshold, m_PitchDetectionMode.Value().Get());
    m_Core.baseFrequency = m_Base.Value().Get();
    m_Core.keepFormants = m_KeepFormants.Value().Get();
    m_Core.formantShift = m_FormantShift.Value().Get();
    // 4, 5. The block: mid/side for two channels without width; the variant adds its dry input.
    const int32_t channels = std::min(GetProcessingChannelCount(), GetChannelStride());
    if (channels <= 0 || !outputs)
        return;
    m_Core.Process(inputs, outputs, channels, count);
}

void YVelmora::ResetProcessing()
{
    ResetBasic();
    const int32_t channels = std::min(GetProcessingChannelCount(), GetChannelStride());
    m_Core.Reset(std::max(channels, 0), GetProcessingSampleRate(), GetBlockLock());
    ApplyParameterChanges();
}

void YVelmora::ProcessNote(YMIDINoteEvent& event)
{
    const bool noteOff = event.m_Kind == YMIDINoteEvent::kNoteOff || event.m_Velocity <= 0.0;
    if (event.m_Kind == YMIDINoteEvent::kPressure)
        return;
    // A note off while another key still holds the note changes nothing here.
    if (noteOff && event.m_NoteCount > 0)
    {
        YAudioPlugin::ProcessNote(event);
        return;
    }
    const int32_t noteClass = event.m_Note % kNoteClassCount;
    m_Core.quantizer.noteEnabled[noteClass] = noteOff ? 0 : 1;
    if (!m_VariantFlag)
        m_NoteSwitches[noteClass].SetChanged(true, false, true);
}

void YVelmora::Store(const YStoreContext& context)
{
    if (!context.m_Node)
        return;
    // The common sections first: the parameters (under "#" keys, or the older "parameter" keys of
    // a tree without the marker), the version and the options.
    YAudioPlugin::Store(context);
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
    {
        char16_t scale[kNoteClassCount];
        for (int32_t i = 0; i < kNoteClassCount; ++i)
            scale[i] = m_Core.quantizer.noteEnabled[i] ? u'1' : u'0';
        YVariant text;
        text.SetText(YString::FromUTF16(scale, kNoteClassCount));
        node.SetAttribute(Key("Scale"), text);
        YVariant number;
        if (m_ScaleType != 0)
        {
            number.SetInt(m_ScaleType);
            node.SetAttribute(Key("ScaleType"), number);
        }
        if (m_ScaleNote != 0)
        {
            number.SetInt(m_ScaleNote);
            node.SetAttribute(Key("ScaleNote"), number);
        }
        return;
    }
    if (node.HasAttribute(Key("Scale")))
    {
        const YString scale = node.GetAttributeString(Key("Scale"), YString());
        // Any other length is not a scale: nothing changes.
        if (scale.GetLength() == kNoteClassCount)
            for (int32_t i = 0; i < kNoteClassCount; ++i)
            {
                const uint8_t on = scale[i] == u'1' ? 1 : 0;
                m_Core.quantizer.noteEnabled[i] = on;
                m_StoredScale[i] = on;
            }
    }
    m_ScaleType = node.HasAttribute(Key("ScaleType")) ? node.GetAttribute(Key("ScaleType")).AsInt() : 0;
    m_ScaleNote = node.HasAttribute(Key("ScaleNote")) ? node.GetAttribute(Key("ScaleNote")).AsInt() : 0;
}
