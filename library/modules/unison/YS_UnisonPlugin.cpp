#include "modules/unison/YS_UnisonPlugin.h"

#include "modules/YModuleParameters.h"
#include "parameters/YParameter.h"
#include "parameters/YReentryFlag.h"
#include "plugin/YAudioPluginDescriptor.h"

#include <initializer_list>

namespace
{
YString UnisonText(const char* text) { return YString::FromCString(text); }

// Version hints of the parameters added in later releases (stored in the parameters' tags).
constexpr int32_t kUnisonThresholdVersion = 92000;
constexpr int32_t kUnisonHarmonizerSwitchVersion = 92300;
constexpr int32_t kUnisonHarmonizerChannelVersion = 160400;
constexpr int32_t kUnisonVoicingVersion = 92300;
constexpr int32_t kUnisonDefaultHarmonizerChannel = 17;

// Caption colours of the collapsible panels (ARGB).
constexpr uint32_t kUnisonWarmCaption = 0xFF7F0032u;
constexpr uint32_t kUnisonStereoCaption = 0xFF007F7Du;
constexpr uint32_t kUnisonDelayCaption = 0xFF727F00u;

// A panel that folds and starts folded; its folded state is stored with the settings.
void UnisonMakeCollapsible(YParameterGroup& panel, uint32_t caption)
{
    panel.SetPanelOptions(uint8_t(
        panel.GetPanelOptions() | YParameterGroup::kPanelStoreCollapsed | YParameterGroup::kPanelCollapsedByDefault));
    panel.SetCollapsed(1);
    panel.m_Colour = caption;
}

void UnisonSetOrigin(YParameterDouble& parameter, double fraction) { parameter.Value().m_Origin = fraction; }

struct UnisonVariationTexts
{
    const char* shapeId;
    const char* variateId;
    const char* speedId;
};

}  // namespace

YS_UnisonPlugin::YS_UnisonPlugin(const YAudioPluginDescriptor& descriptor)
    : YAudioPlugin(descriptor),
      m_Voices(0.0, 1.0),
      m_KeepFormants(0.0, 1.0),
      m_FormantShift(-12.0, 12.0),
      m_AutoSpeed(0.0, 1.0, UnisonText("Off")),
      m_DryWet(0.0, 1.0),
      m_Threshold(0.0, 1.0),
      m_Gain(-24.0, 24.0),
      m_PitchDepth(0.0, 1.0),
      m_StereoDepth(0.0, 1.0),
      m_FormantDepth(0.0, 1.0),
      m_DelayTime(0.0, 1.0)
{
    m_FollowVoices.Value().SetFormat(YString4(UnisonText("{0.2}")));
    UnisonSetOrigin(m_Gain, 0.5);
    m_Interlock.exchange(0);
    SetIdentity(UnisonText("YUnison"), YString());
    SetOversamplingOffered(false);
    SetTakesMIDIInput(true);
}

YS_UnisonPlugin::~YS_UnisonPlugin() = default;

void YS_UnisonPlugin::RegisterParameters()
{
    YAudioPlugin::RegisterParameters();
    m_FirstOwnParameter = GetParameterCount();
    RegisterGlobals();
    m_Harmonizer.RegisterParameters(this, UnisonText("Harmonizer"),
        YUnisonHelp("Harmonizer",
            "moves the voices onto intervals of the chosen scale instead of only detuning them. "
            "Notes of the two lowest MIDI octaves edit the custom scale and pick the voicing set; "
            "higher notes set the root."),
        kUnisonDefaultHarmonizerChannel, kUnisonHarmonizerSwitchVersion, kUnisonHarmonizerChannelVersion);
    RegisterVariationPanels();
    m_EndPanel.RegisterHidden(this, YString());
    m_Harmonizer.RegisterVoicingSets(this, UnisonText("Level"), kUnisonVoicingVersion);

    // A change of "PitchDepth" alone marks the module modified; the frame process reads the rest
    // directly. The switches are not offered for automation.
    for (int32_t i = m_FirstOwnParameter; i < GetParameterCount(); ++i)
        GetParameter(i)->SetOption(YParameterBase::kOptionMarksOwner, false);
    m_PitchDepth.SetOption(YParameterBase::kOptionMarksOwner, true);
    for (YParameterSwitch* s : {&m_KeepBelowPitch, &m_KillBelowPitch, &m_ProcessDry})
        s->SetOption(YParameterBase::kOptionAutomatable, false);
}

void YS_UnisonPlugin::RegisterGlobals()
{
    using YModuleParameter::SetRange;
    m_Globals.Register(this, UnisonText("Globals"), UnisonText("Globals"),
        YUnisonHelp("Globals", "holds the settings that apply to every voice."), false);
    m_KeepBelowPitch.Register(this, UnisonText("KeepBelowPitch"), UnisonText("Keep below pitch"),
        YUnisonHelp("Keep below pitch", "passes the spectrum below the sung fundamental to the voices unshifted."),
        true, 0, false);
    m_KillBelowPitch.Register(this, UnisonText("KillBelowPitch"), UnisonText("Kill below pitch"),
        YUnisonHelp("Kill below pitch", "leaves the spectrum below the sung fundamental out of the voices."), false, 0,
        false);
    m_KeepBelowPitch.m_ValueChangedEvent.Connect(this, &YS_UnisonPlugin::OnKeepBelowPitchChanged);
    m_KillBelowPitch.m_ValueChangedEvent.Connect(this, &YS_UnisonPlugin::OnKillBelowPitchChanged);
    m_ProcessDry.Register(this, UnisonText("ProcessDry"), UnisonText("Process dry"),
        YUnisonHelp("Process dry", "sends the dry signal through the automatic tuning and the formant shift too."),
        false, 0, false);
    SetRange(m_Voices, 0.0, 50.0, 4.0);
    m_Voices.Value().SetFormat(YString4(UnisonText("{0.2}")));
    m_Voices.Register(this, UnisonText("Voices"), UnisonText("Voices"),
        YUnisonHelp("Voices", "defines the number of artificial voices; a fractional count fades the last one in."));
    SetRange(m_KeepFormants, 0.0, 1.0, 1.0);
    m_KeepFormants.Register(this, UnisonText("KeepFormants"), UnisonText("Keep formants"),
        YUnisonHelp("Keep formants", "keeps the spectral envelope of the voice while its pitch moves."));
    SetRange(m_FormantShift, -12.0, 12.0, 0.0);
    m_FormantShift.Register(this, UnisonText("FormantShift"), UnisonText("Formant shift"),
        YUnisonHelp("Formant shift", "moves the formants of every voice, in semitones."));
    SetRange(m_AutoSpeed, 0.0, 1.0, 0.0);
    m_AutoSpeed.Register(this, UnisonText("AutoSpeed"), UnisonText("Auto speed"),
        YUnisonHelp("Auto speed", "tunes the voices to the nearest note of the scale at this speed; Off leaves them."));
    SetRange(m_FollowVoices, 1.0, 5.0, 2.5);
    m_FollowVoices.Value().SetFormat(YString4(UnisonText("{0.2}x")));
    m_FollowVoices.Register(this, UnisonText("FollowVoices"), UnisonText("Follow voices"),
        YUnisonHelp("Follow voices", "widens the detuning and formant spread as the number of voices grows."));
    SetRange(m_DryWet, 0.0, 1.0, 0.5);
    m_DryWet.Register(this, UnisonText("DryWet"), UnisonText("Dry/Wet"),
        YUnisonHelp("Dry/Wet", "mixes the dry signal and the voices at equal power."));
    SetRange(m_Threshold, 0.0, 1.0, 0.01);
    m_Threshold.Register(this, UnisonText("Threshold"), UnisonText("Threshold"),
        YUnisonHelp("Threshold", "defines the level below which a frame gets no voices."));
    m_Threshold.SetTag(kUnisonThresholdVersion);
    SetRange(m_Gain, -24.0, 24.0, 0.0);
    m_Gain.Register(this, UnisonText("Gain"), UnisonText("Gain"), YUnisonHelp("Gain", "defines the output gain."));
    m_Gain.SetShortName(UnisonText("Output"));
}

void YS_UnisonPlugin::RegisterVariationPanels()
{
    using YModuleParameter::SetRange;
    auto variation = [this](YUnisonVariation& v, const UnisonVariationTexts& t, bool shapeOrigin, double variate) {
        SetRange(v.shape, -1.0, 1.0, 0.0);
        if (shapeOrigin) UnisonSetOrigin(v.shape, 0.5);
        v.shape.Register(this, UnisonText(t.shapeId), UnisonText("Shape"),
            YUnisonHelp("Shape", "bends how the spread is shared out between the voices."));
        SetRange(v.variate, 0.0, 1.0, variate);
        v.variate.Register(this, UnisonText(t.variateId), UnisonText("Variate"),
            YUnisonHelp("Variate", "defines how far the random variation moves each voice."));
        SetRange(v.speed, 0.0, 1.0, 0.2);
        v.speed.Register(this, UnisonText(t.speedId), UnisonText("Speed"),
            YUnisonHelp("Speed", "defines how quickly the random variation wanders."));
    };

    m_PitchPanel.Register(
        this, UnisonText("Pitch"), UnisonText("Pitch"), YUnisonHelp("Pitch", "spreads the voices' pitch."), false);
    UnisonMakeCollapsible(m_PitchPanel, kUnisonWarmCaption);
    SetRange(m_PitchDepth, 0.0, 1.0, 0.1);
    m_PitchDepth.Value().SetFormat(YString4(UnisonText("{0.2}")));
    m_PitchDepth.Register(this, UnisonText("PitchDepth"), UnisonText("Depth"),
        YUnisonHelp("Depth", "defines the largest detuning of a voice, in semitones."));
    variation(m_Pitch, {"PitchShape", "PitchVariate", "PitchVariateSpeed"}, true, 0.5);

    m_StereoPanel.Register(this, UnisonText("Stereo"), UnisonText("Stereo"),
        YUnisonHelp("Stereo", "spreads the voices across the stereo field."), true);
    UnisonMakeCollapsible(m_StereoPanel, kUnisonStereoCaption);
    SetRange(m_StereoDepth, 0.0, 1.0, 1.0);
    m_StereoDepth.Register(this, UnisonText("StereoDepth"), UnisonText("Depth"),
        YUnisonHelp("Depth", "defines how far apart the voices are placed."));
    variation(m_Stereo, {"StereoShape", "StereoVariate", "StereoVariateSpeed"}, false, 0.0);

    m_FormantsPanel.Register(this, UnisonText("Formants"), UnisonText("Formants"),
        YUnisonHelp("Formants", "spreads the voices' formants."), false);
    UnisonMakeCollapsible(m_FormantsPanel, kUnisonWarmCaption);
    SetRange(m_FormantDepth, 0.0, 1.0, 0.2);
    m_FormantDepth.Register(this, UnisonText("FormantDepth"), UnisonText("Depth"),
        YUnisonHelp("Depth", "defines the largest formant shift of a voice."));
    variation(m_Formant, {"FormantShape", "FormantVariate", "FormantVariateSpeed"}, true, 0.5);

    m_DelayPanel.Register(this, UnisonText("Delay"), UnisonText("Delay"),
        YUnisonHelp("Delay", "delays the voices against each other."), true);
    UnisonMakeCollapsible(m_DelayPanel, kUnisonDelayCaption);
    SetRange(m_DelayTime, 0.0, 1.0, 0.04);
    m_DelayTime.Register(this, UnisonText("DelayTime"), UnisonText("Time"),
        YUnisonHelp("Time", "defines the longest delay of a voice."));
    variation(m_Delay, {"DelayShape", "DelayVariate", "DelayVariateSpeed"}, false, 0.0);
}

void YS_UnisonPlugin::AddAutomationParameters(YParameterAutomationList& list, const YString& group)
{
    for (int32_t i = m_FirstOwnParameter; i < GetParameterCount(); ++i)
    {
        YParameter& parameter = *GetParameter(i);
        if (parameter.GetType() == YParameterBase::kTypeGroup) continue;
        if (parameter.HasOption(YParameterBase::kOptionAutomatable)) parameter.AddToAutomationList(list, group);
    }
}

// ---- the interlock of the two "below pitch" switches ---------------------------------------

void YS_UnisonPlugin::ExcludeOther(YParameterSwitch& other)
{
    // The change this handler causes runs the other handler, which finds the flag taken.
    YReentryFlag entry(m_Interlock);
    if (!entry.Entered()) return;
    if (other.Get()) other.Set(false);
    other.SetChanged(false, false, true);
}

void YS_UnisonPlugin::OnKeepBelowPitchChanged(const YEventValue&) { ExcludeOther(m_KillBelowPitch); }

void YS_UnisonPlugin::OnKillBelowPitchChanged(const YEventValue&) { ExcludeOther(m_KeepBelowPitch); }
