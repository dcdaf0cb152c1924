#include "engine/YQuintorPlugin.h"

#include "midi/YInstanceMIDI.h"
#include "plugin/YAudioPluginDescriptor.h"

YQuintorPlugin::YQuintorPlugin(const YAudioPluginDescriptor& descriptor, int32_t busCount) : YQuintorEngine(descriptor)
{
    m_SideChainName = YString("Sidechain");
    SetIdentity(YString("Quintor"), YString());
    SetIdentityText(kEditionText, YString("Quintor"));
    SetBusCount(busCount);
    m_Edition.MultiParameterCount = 32;
    m_Edition.LFOCount = 4;
    SetEffectFlag(kMetersEnabled, true);
    SetBusCounts(2, GetOutputBusCount());
}

YQuintorPlugin::YQuintorPlugin(const YAudioPluginDescriptor& descriptor) : YQuintorPlugin(descriptor, kDefaultBusCount)
{
    SetIdentity(YString("Quintor"), YString());
    SetIdentityText(kEditionText, YString("Quintor1"));
    m_Edition.MIDILearnCount = 128;
    m_Edition.MultiParameterCount = 100;
    m_Edition.MultiParameterCountOverride = 128;
    m_Edition.LFOCount = 16;
    m_Edition.AutomatableMultiParameterLimit = INT32_MAX;
    m_Edition.MultiParametersReplaceHostParameters = true;
    m_Edition.OffersSincAndSynchronizePhase = true;
    SetBusCounts(2, GetOutputBusCount());
}

YQuintorPlugin::~YQuintorPlugin() = default;

void YQuintorPlugin::RegisterParameters()
{
    if (GetOuter())
    {
        const YFeatureFlags& features = GetFeatures();
        m_Edition.LFOCount = features.ModularExMods;
        m_Edition.MultiParameterCount = features.ModularExMPs;
    }
    if (m_Edition.MultiParameterCountOverride > 0) m_Edition.MultiParameterCount = m_Edition.MultiParameterCountOverride;
    YQuintorEngine::RegisterParameters();
}

void YQuintorPlugin::SetupChannels()
{
    // The names describe the buses as they are now, so a second set-up does not repeat them.
    std::vector<YString>& names = InputBusNames();
    names.clear();
    names.push_back(YString("Input"));
    if (GetInputBusCount() > 1) names.push_back(m_SideChainName);
    YQuintorEngine::SetupChannels();
    // The instance's MIDI layer: the edition's MIDI-learn slots (none without own modulation;
    // an inner instance leaves them to its outer one) and the arpeggiator when the instance's
    // features ask for one.
    YInstanceMIDI::Attach(*this, GetMIDILearnCount(), (GetFeatureByte(1) & kArpeggiatorFeature) != 0);
}

int32_t YQuintorPlugin::GetArpeggiatorTagBase()
{
    return YString(GetName()).CompareNoCase(YString("Quintor")) == 0 ? 91100 : 0;
}

namespace
{
std::unique_ptr<YAudioPlugin> MakeNested(const YAudioPluginDescriptor& descriptor, int32_t buses, bool ownModulation)
{
    auto engine = std::make_unique<YQuintorPlugin>(descriptor, buses);
    engine->EditionSettings().NoOwnModulation = !ownModulation;
    return engine;
}
}  // namespace

std::unique_ptr<YAudioPlugin> YQuintorPlugin::CreateModularModule(const YAudioPluginDescriptor& descriptor)
{
    return MakeNested(descriptor, 6, false);
}

std::unique_ptr<YAudioPlugin> YQuintorPlugin::CreateModular16Module(const YAudioPluginDescriptor& descriptor)
{
    return MakeNested(descriptor, 16, false);
}

std::unique_ptr<YAudioPlugin> YQuintorPlugin::CreateModular32Module(const YAudioPluginDescriptor& descriptor)
{
    return MakeNested(descriptor, 32, false);
}

std::unique_ptr<YAudioPlugin> YQuintorPlugin::CreateModularExModule(const YAudioPluginDescriptor& descriptor)
{
    return MakeNested(descriptor, 6, true);
}
