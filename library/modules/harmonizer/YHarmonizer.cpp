// The harmonizer's class: construction, parameters, stored settings, the coupled below-pitch
// switches, latency and reset. The voices are in YHarmonizerVoices.cpp, the block process and the
// granular engines in YHarmonizerProcess.cpp, the spectral engine in YHarmonizerSpectral.cpp.
#include "modules/harmonizer/YHarmonizer.h"

#include "core/YCriticalSection.h"
#include "core/YVariant.h"
#include "dsp/generator/YADSR.h"
#include "io/YDataTreeNode.h"
#include "modules/YModuleParameters.h"
#include "modules/harmonizer/YHarmonizerSpectral.h"
#include "pitch/YBlockFFT.h"
#include "plugin/YAudioPluginDescriptor.h"

#include <algorithm>
#include <cmath>

namespace
{
YString HarmonizerText(const char* text) { return YString::FromCString(text); }
YHashedKey HarmonizerKey(const char* name) { return YHashedKey::FromText(YString::FromCString(name)); }

const char* const kHarmonizerModeNames[YHarmonizer::kModeCount] = {
    "Granular (adaptive)",    "Granular", "Vocoder (min latency)",    "Vocoder (low latency)",
    "Vocoder",                "Vocoder (high quality)", "Harmonizer (min latency)", "Harmonizer (low latency)",
    "Harmonizer",             "Harmonizer (high quality)"};

const char* const kHarmonizerNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// The pitch tracker of the adaptive mode looks at about 85 ms (4096 samples at 48 kHz).
constexpr double kTrackerSeconds = 0.08533333333333333;
constexpr double kTrackerOverlap = 0.5;

// The power of two nearest to g (the smaller one on a tie); g itself below 3.
int32_t HarmonizerNearestPowerOfTwo(int32_t g)
{
    if (g < 3) return std::max(g, 0);
    int32_t h = 1;
    while (h < g) h <<= 1;
    return (h - g) < (g - h / 2) ? h : h / 2;
}
}  // namespace

// ---- construction and registration --------------------------------------------------------------

YHarmonizer::NoteKeySwitch::NoteKeySwitch() { m_ValueChangedEvent.Connect(this, &NoteKeySwitch::OnChanged); }

void YHarmonizer::NoteKeySwitch::Attach(YHarmonizer* owner, int32_t key)
{
    m_Harmonizer = owner;
    m_Key = key;
}

void YHarmonizer::NoteKeySwitch::OnChanged(const YEventValue&)
{
    if (m_Harmonizer) m_Harmonizer->FollowKeyEnvelope(m_Key);
}

YHarmonizer::YHarmonizer(const YAudioPluginDescriptor& descriptor)
    : YAudioPlugin(descriptor),
      m_DryWet(&m_Mix),
      m_GrainSize(0.0005, 1.0),
      m_Strumming(0.0, kLongestStrumSeconds),
      m_KeepPhase(0.0, 1.0),
      m_Sharpness(-1.0, 1.0),
      m_Tune(0.0, 1.0),
      m_KeepFormants(0.0, 1.0),
      m_Tracker(std::make_unique<YPitchTracker>()),
      m_Envelope(std::make_unique<YADSR>()),
      m_EnvelopeVoices(std::make_unique<std::array<YADSRVoice, kKeyCount>>())
{
    m_DrumVariant = descriptor.m_Name.FindNoCase(YString("YPallowin")) >= 0;
    SetIdentity(HarmonizerText("YHarmonizer"), HarmonizerText("Pitch Shift"));
    m_Strumming.Time().SetShape(YValueTime::Shape::kSquare);
    for (int32_t k = 0; k < kKeyCount; ++k) m_Keys[size_t(k)].Bind(&m_KeyFlags[size_t(k)]);
    m_KeyFlags[kUnisonKey] = 1;
    m_ReportedFlags[kUnisonKey] = 1;
}

YHarmonizer::~YHarmonizer()
{
    // A top-level instance's worker may still ask for the latency: it stops before the members go.
    StopDeferredWorker();
}

std::unique_ptr<YAudioPlugin> YHarmonizer::Create(const YAudioPluginDescriptor& descriptor)
{
    return std::make_unique<YHarmonizer>(descriptor);
}

const YADSRVoice& YHarmonizer::GetEnvelopeVoice(int32_t key) const { return (*m_EnvelopeVoices)[size_t(key)]; }

void YHarmonizer::RegisterParameters()
{
    YAudioPlugin::RegisterParameters();
    m_FirstOwnParameter = GetParameterCount();
    using YModuleParameter::SetRange;
    auto setInt = [](YParameterInt& p, int32_t min, int32_t max) {
        p.Value().SetRange(min, max);
        p.Value().SetDefault(0);
        p.Value().Set(0);
        p.Value().SetFormat(YString4("{+0}"));
        p.Value().UpdateSteps();
    };
    auto signedFormat = [](YParameterDouble& p) { p.Value().SetFormat(YString4("{0;+.02}")); };
    // Read directly while processing: no pass of ApplyParameterChanges.
    auto quiet = [](YParameter& p) { p.SetOption(YParameter::kOptionMarksOwner, false); };

    m_SoundSettings.Register(this, HarmonizerText("SoundSettings"), HarmonizerText("Sound settings"),
        HarmonizerText("<name>Sound settings panel</name> contains properties of the algorithms used for pitch "
                       "shifting and harmonization. They affect CPU consumption and sound quality."),
        false);
    m_KeepBelowPitch.Register(this, HarmonizerText("KeepBelowPitch"), HarmonizerText("Keep below"),
        HarmonizerText("<name>Keep below pitch</name> option enables the integrated pitch detector and makes sure "
                       "nothing below the current pitch gets processed. This is known to vastly improve basic pitch "
                       "shifting for monophonic instruments such as vocals, where there is often lots of rumble below "
                       "the pitch, which only produce artifacts when shifted. This option makes a difference only in "
                       "vocoder and harmonizer modes."),
        false, 0, false);
    quiet(m_KeepBelowPitch);
    m_KillBelowPitch.Register(this, HarmonizerText("KillBelowPitch"), HarmonizerText("Kill below"),
        HarmonizerText("<name>Kill below pitch</name> is a stronger alternative to <reference>Keep below "
                       "pitch</reference>, which doesn't let anything below the fundamental frequency pass through at "
                       "all. In essence this should clear any potential low-frequency rumble. This option makes a "
                       "difference only in vocoder and harmonizer modes."),
        false, 0, false);
    quiet(m_KillBelowPitch);
    m_KeepBelowPitch.m_ValueChangedEvent.Connect(this, &YHarmonizer::OnKeepBelowPitchChanged);
    m_KillBelowPitch.m_ValueChangedEvent.Connect(this, &YHarmonizer::OnKillBelowPitchChanged);

    m_DryWet.SetRangeAndDefault(0.0, 2.0, 2.0);
    m_DryWet.Register(this, HarmonizerText("DryWet"), HarmonizerText("Dry/Wet"),
        HarmonizerText("<name>Dry/Wet</name> defines amount of the dry & wet signals. Please note that if you don't "
                       "apply any global pitch shifting and leave C0 key enabled, than the C0 will basically contain "
                       "the dry signal."));
    m_DryWet.ResetTarget();
    m_MixStart = m_DryWet.GetTarget();

    m_Mode.Value().SetItems(kHarmonizerModeNames, kModeCount);
    m_Mode.Register(this, HarmonizerText("Mode"), YString(),
        HarmonizerText(
            "<name>Mode</name> defines the pitch shifting algorithm. <value>Granular</value> mode is suitable for "
            "single-voice audio sources, such as a guitar solo track. It also provides a strumming feature. On the "
            "other hand it exhibits several audio artifacts, especially for polyphonic audio.<p><value>Adaptive "
            "granular</value> mode detects the pitch of the audio varying the grain size to eliminate several "
            "artifacts, however it also exhibits another set of problems. One particular advantage though, is that "
            "you can set a very small grain size, which serves here as size of the largest grain, which results in a "
            "very low latency.<p><value>Vocoder</value> modes can process polyphonic sources, but take more CPU, have "
            "worse transient response and generally produce different artifacts from grains. The vocoder modes are "
            "the most universal and usually provide better audio quality. <p>Pitch shifting cannot be done without "
            "latency. There are 4 vocoder modes, which differ in latency setting (how much the processed sound is "
            "delayed). The higher the latency, the more accurate the pitch shifting, but also the more delayed it "
            "gets and you may notice a form of transient smearing. Lower latency makes the plugin react faster, but "
            "may also cause distortion of phasing artifacts due to lower resolution.<p><value>Harmonizer</value> "
            "modes are special vocoder modes, which automatically detect the pitch of the audio and synthesize other "
            "voices exactly at those notes set using the MIDI keyboard (as opposed to normal vocoder modes, which "
            "synthesize other voices only by transposing the audio by a fixed amount). Harmonizing modes are "
            "especially useful to generate additional voices by playing them via MIDI input. These modes are "
            "generally useless on polyphonic audio or audio without pitch, e.g. drums. Again, you have 4 choices of "
            "latency."),
        m_DrumVariant ? kVocoderLowLatency : kVocoder);
    m_Mode.m_ValueChangedEvent.Connect(this, &YHarmonizer::OnModeChanged);

    SetRange(m_GrainSize, 0.0005, kLongestGrainSeconds, m_DrumVariant ? 0.005 : 0.05);
    m_GrainSize.Register(this, HarmonizerText("GrainSize"), HarmonizerText("Grain size"),
        HarmonizerText("<name>Grain size</name> defines the size of the grain used to granularize the audio signal in "
                       "order to do pitch shifting. A shorter time provides a better response to transients, but a "
                       "worse frequency response and vice versa."));
    SetRange(m_Strumming, 0.0, kLongestStrumSeconds, 0.0);
    m_Strumming.Register(this, HarmonizerText("Strumming"), YString(),
        HarmonizerText("<name>Strumming</name> defines the delay for each voice, which results in a guitar-like "
                       "strumming effect."));
    SetRange(m_KeepPhase, 0.0, 1.0, 1.0);
    m_KeepPhase.Register(this, HarmonizerText("KeepPhase"), HarmonizerText("Keep phase"),
        HarmonizerText("<name>Keep phase</name> makes the phase vocoder try to improve phase coherence between "
                       "channels. Stereophonic audio signals make the vocoder lose phase stability creating a very "
                       "wide stereo image, which may not be desirable. Keep phase and the <reference>reset phases "
                       "button</reference> improve the phase stability. For monophonic sources this doesn't have any "
                       "effect unless you have previously plugged in a stereo source. It is set to 100% by default, "
                       "but for certain audio material such as drum loops it may be desirable to lower it."));
    quiet(m_KeepPhase);
    SetRange(m_Sharpness, -1.0, 1.0, 0.0);
    m_Sharpness.Register(this, HarmonizerText("Sharpness"), YString(),
        HarmonizerText("<name>Sharpness</name> lets the phase vocoder increase or decrease differences between "
                       "dominant and subtle frequencies. It can be used to improve the natural quality of the sound, "
                       "but mostly it serves for creative purposes."));
    quiet(m_Sharpness);
    SetRange(m_Tune, 0.0, 1.0, 0.5);
    m_Tune.Register(this, HarmonizerText("Tune"), YString(),
        HarmonizerText("<name>Tune</name> makes the harmonizer notes either exactly at generated notes (100%), "
                       "perfectly in tune with equal temperament, or out of tune in the same way the original voice "
                       "is (0%)."));
    quiet(m_Tune);
    if (!m_DrumVariant)
    {
        SetRange(m_PitchBendRange, 0.0, 24.0, 2.0);
        m_PitchBendRange.Register(this, HarmonizerText("PitchBendRange"), HarmonizerText("Pitch-bend range"),
            HarmonizerText("<name>Pitch-bend range</name> controls the range in semitones of the global pitch shift "
                           "you can use MIDI pitch-bend to control."));
        quiet(m_PitchBendRange);
    }
    else
        SetRange(m_PitchBendRange, 0.0, 24.0, 0.0);

    m_GlobalPitch.Register(this, HarmonizerText("GlobalPitch"), HarmonizerText("Global pitch"),
        HarmonizerText("<name>Global pitch panel</name> lets you shift the entire harmony upwards or downwards. If "
                       "the harmony is left positioned on the middle C, thus no harmony at all, then this panel "
                       "simply lets you shift the pitch of the audio."),
        false);
    setInt(m_Octaves, -3, 3);
    m_Octaves.Register(this, HarmonizerText("Octaves"), YString(),
        HarmonizerText("<name>Octaves</name> defines the global pitch change in octaves."), 0);
    setInt(m_Semitones, -12, 12);
    m_Semitones.Register(this, HarmonizerText("Semitones"), YString(),
        HarmonizerText("<name>Semitones</name> defines the global pitch change in semitones."), 0);
    SetRange(m_Cents, -100.0, 100.0, 0.0);
    signedFormat(m_Cents);
    m_Cents.Register(this, HarmonizerText("Cents"), YString(),
        HarmonizerText("<name>Cents</name> defines the global pitch change (in cents of a semitone). The actual pitch "
                       "change is the sum of these 3 control values."));
    SetRange(m_Pitch, -24.0, 24.0, 0.0);
    signedFormat(m_Pitch);
    m_Pitch.Register(this, HarmonizerText("Pitch"), YString(),
        HarmonizerText("<name>Pitch</name> defines the global pitch change (in semitones), not limited to any units. "
                       "It can be manipulated using MIDI pitch-bend controller."));
    SetRange(m_Width, -12.0, 12.0, 0.0);
    signedFormat(m_Width);
    m_Width.Register(this, HarmonizerText("Width"), YString(),
        HarmonizerText("<name>Width</name> defines the pitch difference (in semitones) between channels. This can "
                       "generally be used to perform a kind of stereo expansion or make the track sound like it has "
                       "been recorded twice and panned hard left and hard right."));
    SetRange(m_KeepFormants, 0.0, 1.0, 1.0);
    m_KeepFormants.Register(this, HarmonizerText("KeepFormants"), HarmonizerText("Keep formants"),
        HarmonizerText("<name>Keep formants</name> makes the algorithm try to reduce the altering of the spectral "
                       "envelope. Most natural instruments including the human voice do not change the complete "
                       "spectrum when changing pitch. However the pitch shifting algorithm does that since it does "
                       "not follow the complex physical laws, which results in the typical mickey-mouse effect etc. "
                       "Keep formats tries to approximate these physical laws and usually results in more natural "
                       "results."));
    quiet(m_KeepFormants);
    SetRange(m_FormantShift, -12.0, 12.0, 0.0);
    signedFormat(m_FormantShift);
    m_FormantShift.Register(this, HarmonizerText("FormantShift"), HarmonizerText("Formant shift"),
        HarmonizerText("<name>Formant shift</name> lets you manually alter the formant information (in semitones), "
                       "which generally results in no pitch shifting, but can create the mickey-mouse effect for "
                       "example."));
    quiet(m_FormantShift);

    if (!m_DrumVariant)
    {
        m_KeyPanel.RegisterHidden(this, YString());
        for (int32_t k = 0; k < kKeyCount; ++k)
        {
            const YString octave = YString::FromInteger(k / 12 - 2);
            YString first = HarmonizerText("Octave ");
            first.Append(octave);
            YString second = HarmonizerText(kHarmonizerNoteNames[k % 12]);
            second.Append(HarmonizerText(" "));
            second.Append(octave);
            NoteKeySwitch& key = m_Keys[size_t(k)];
            key.Register(this, HarmonizerText("~"), JoinWithDash(first, second), YString(), true, 0, false);
            key.Bind(&m_KeyFlags[size_t(k)]);
            key.Attach(this, k);
        }
    }
    // The initial harmony: middle C alone.
    m_KeyFlags.fill(0);
    m_ReportedFlags.fill(0);
    m_KeyFlags[kUnisonKey] = 1;
    m_ReportedFlags[kUnisonKey] = 1;
    m_PitchBendOffset = 0.0;
    m_EnvelopeEnabled = false;
    m_EnvelopeLatched = false;
    m_ChordType = m_ChordSpread = 0;
    m_Enable9 = m_Enable11 = m_Enable13 = false;
}

// ---- the below-pitch switches and the mode ---------------------------------------------------------

void YHarmonizer::ExcludeOther(YParameterSwitch& other)
{
    int32_t expected = 0;
    // A change that the other handler makes comes back here: the guard ends it.
    if (!m_BelowPitchGuard.compare_exchange_strong(expected, 1)) return;
    struct Release
    {
        std::atomic<int32_t>& guard;
        ~Release()
        {
            int32_t one = 1;
            guard.compare_exchange_strong(one, 0);
        }
    } release{m_BelowPitchGuard};
    if (other.Get()) other.Set(false);
    other.SetChanged(false, false, true);
}

void YHarmonizer::OnKeepBelowPitchChanged(const YEventValue&) { ExcludeOther(m_KillBelowPitch); }
void YHarmonizer::OnKillBelowPitchChanged(const YEventValue&) { ExcludeOther(m_KeepBelowPitch); }

void YHarmonizer::OnModeChanged(const YEventValue&)
{
    // An outer instance asks for the new latency (it takes effect at the next block).
    GetInstanceEvent(kEventLatencyChanged).ExecuteImmediately(YEventValue());
}


// ---- stored settings -------------------------------------------------------------------------------

void YHarmonizer::Store(const YStoreContext& context)
{
    YAudioPlugin::Store(context);
    if (!context.m_Node) return;
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
    {
        char16_t harmony[kKeyCount];
        for (int32_t k = 0; k < kKeyCount; ++k) harmony[k] = m_KeyFlags[size_t(k)] ? u'1' : u'0';
        YVariant text;
        text.SetText(YString::FromUTF16(harmony, kKeyCount));
        node.SetAttribute(HarmonizerKey("Harmony"), text);
        auto storeInt = [&](const char* key, int32_t value) {
            if (value == 0) return;
            YVariant v;
            v.SetInt(value);
            node.SetAttribute(HarmonizerKey(key), v);
        };
        auto storeBool = [&](const char* key, bool value) {
            if (!value) return;
            YVariant v;
            v.SetBool(true);
            node.SetAttribute(HarmonizerKey(key), v);
        };
        storeInt("ChordType", m_ChordType);
        storeInt("ChordSpread", m_ChordSpread);
        storeBool("Enable9", m_Enable9);
        storeBool("Enable11", m_Enable11);
        storeBool("Enable13", m_Enable13);
        if (!m_DrumVariant)
        {
            storeBool("ADSREnabled", m_EnvelopeEnabled);
            m_Envelope->Store(context.On(node.GetOrAddSubItem(YString("ADSR"))));
        }
        return;
    }

    if (node.HasAttribute(HarmonizerKey("Harmony")))
    {
        const YString harmony = node.GetAttributeString(HarmonizerKey("Harmony"), YString());
        // Any other length is no harmony: the keys stay.
        if (harmony.GetLength() == kKeyCount)
            for (int32_t k = 0; k < kKeyCount; ++k)
            {
                const uint8_t on = harmony[k] == u'1' ? 1 : 0;
                m_KeyFlags[size_t(k)] = on;
                m_ReportedFlags[size_t(k)] = on;
            }
    }
    auto loadInt = [&](const char* key) {
        return node.HasAttribute(HarmonizerKey(key)) ? node.GetAttribute(HarmonizerKey(key)).AsInt() : 0;
    };
    auto loadBool = [&](const char* key) {
        return node.HasAttribute(HarmonizerKey(key)) && node.GetAttribute(HarmonizerKey(key)).AsBool();
    };
    m_ChordType = loadInt("ChordType");
    m_ChordSpread = loadInt("ChordSpread");
    m_Enable9 = loadBool("Enable9");
    m_Enable11 = loadBool("Enable11");
    m_Enable13 = loadBool("Enable13");
    if (!m_DrumVariant)
    {
        m_EnvelopeEnabled = loadBool("ADSREnabled");
        if (YDataTreeNode* item = node.FindSubItem(YString("ADSR"))) m_Envelope->Store(context.On(item));
        // A restored curve may need more room in the voices than the last one.
        if (GetProcessingSampleRate() > 0.0)
            for (YADSRVoice& v : *m_EnvelopeVoices) m_Envelope->PrepareVoice(v);
        if (m_EnvelopeEnabled) RestartEnvelopes();
    }
    SetPendingUpdate();
}

// ---- reset -----------------------------------------------------------------------------------------

int32_t YHarmonizer::SpectralFrameSize(int32_t mode, double sampleRate, bool drumVariant)
{
    static constexpr int32_t kNormal[kModeCount] = {0, 0, 512, 1024, 2048, 2048, 512, 1024, 2048, 2048};
    static constexpr int32_t kDrum[kModeCount] = {0, 0, 256, 512, 1024, 2048, 512, 1024, 2048, 2048};
    if (mode < kVocoderMinLatency || mode >= kModeCount || !(sampleRate > 0.0)) return 0;
    const int32_t size = drumVariant ? kDrum[mode] : kNormal[mode];
    const double g = std::rint(double(size) * sampleRate * 2.0833333333333333e-05);
    const int32_t frame = HarmonizerNearestPowerOfTwo(int32_t(std::min(g, 1073741824.0)));
    return std::min(frame, kMaxFrameSize);
}

double YHarmonizer::SpectralOverlap(int32_t mode)
{
    static constexpr int32_t kOverlapFactor[kModeCount] = {4, 4, 4, 4, 4, 8, 4, 4, 8, 32};
    const int32_t k = kOverlapFactor[std::clamp(mode, int32_t(0), kModeCount - 1)];
    return 1.0 - 1.0 / double(k);
}

void YHarmonizer::ResetProcessing()
{
    ResetBasic();
    const double fs = GetProcessingSampleRate();
    const int32_t channels = std::max(std::min(GetProcessingChannelCount(), GetChannelStride()), int32_t(0));
    const size_t n = size_t(channels);
    const bool rated = fs >= 1.0 && std::isfinite(fs);
    // The longest grain of either granular mode and the longest strum delay at this rate.
    const int32_t longestGrain =
        std::max(YHarmonizerGrainCapture::kFirstGrainLength,
                 rated ? int32_t(std::min(fs * kLongestGrainSeconds, 67108864.0)) + 2 : 0);
    const int32_t longestStrum =
        1 + (kKeyCount - 1) * (rated ? int32_t(std::min(fs * kLongestStrumSeconds, 1048576.0)) : 0);
    {
        YLock lock(GetBlockLock(), true, 1);
        m_Grains.resize(n);
        for (std::unique_ptr<GrainChannel>& g : m_Grains)
        {
            if (!g) g = std::make_unique<GrainChannel>();
            g->ring.Allocate(longestGrain);
            g->capture.Allocate(longestGrain);
            g->strum.Allocate(longestStrum);
            for (YHarmonizerGrainHead& h : g->heads) h.Reset();
            // The capture starts over, holding no references: the heads let theirs go.
            for (YHarmonizerAdaptiveHead& h : g->adaptiveHeads) h.Reset(nullptr);
        }
        m_Latency = 0;
        BuildSpectralSets(channels, rated ? fs : 0.0);
        for (std::vector<double>& ratios : m_Ratios) ratios.assign(n, 1.0);
        m_SpectralWork.SetCount(3 * kSpectralPiece);
    }
    UpdateSpectralFrames();

    if (!m_DrumVariant)
    {
        m_Envelope->SetLock(GetBlockLock());
        m_Envelope->SampleRate = rated ? fs : 0.0;
        m_Envelope->Update();
        m_Envelope->UpdatePending = false;
        for (YADSRVoice& v : *m_EnvelopeVoices) m_Envelope->PrepareVoice(v);
        if (m_EnvelopeEnabled) RestartEnvelopes();
    }
    if (rated)
    {
        const int32_t frame = HarmonizerNearestPowerOfTwo(int32_t(std::rint(fs * kTrackerSeconds)));
        m_Tracker->detector.sampleRate = fs;
        m_Tracker->Prepare(frame, kTrackerOverlap);
        m_Tracker->detector.Initialize(kTrackerOverlap, fs, frame);
        m_Tracker->Clear();
    }
    m_SetupMode = -1;
    m_NormGain = 0.0;
    m_MixStart = m_DryWet.GetTarget();
    ApplyParameterChanges();
}
