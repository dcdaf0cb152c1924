// The options of an instance in its settings tree: the global options (states and settings
// files, never presets or undo snapshots), the per-tree options (every tree), the controller
// aliases, and the phase groups that modulators join.
//
// Each option is written only when it differs from the value a restore assumes for a missing
// key, and a restore sets every option, missing ones to that value, which need not be the value
// after construction ("MaxLFOBlockSize": 32 initially, 256 when missing).
#include "plugin/YAudioPlugin.h"

#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YStoreAttributes.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const char* kChannelModeNames[YAudioPlugin::kChannelModeCount] = {
    "Left + Right",       "Left",          "Right",       "Mono",       "Stereo",
    "Mono + Stereo",      "Left + Right (neg)", "Left & zero Right", "Right & zero Left", "Mono & zero Stereo",
    "Stereo & zero Mono", "Surround",      "Ambisonics"};

constexpr int32_t kInitialAliases[YAudioPlugin::kControllerAliasCount] = {1,   2,   11,  135, 135, 135, 135, 135,
                                                                           135, 135, 135, 135, 135, 135, 135, 135};
constexpr int32_t kMissingModulationBlockSize = 256;
constexpr int32_t kDefaultOfflineModulationBlockSize = 2048;

// A mode name, ignoring case; 0 for a name that is not in the table.
int32_t FindChannelMode(const YString& text)
{
    for (int32_t mode = 1; mode < YAudioPlugin::kChannelModeCount; ++mode)
        if (text.CompareNoCase(YString::FromCString(kChannelModeNames[mode])) == 0) return mode;
    return 0;
}

// An oversampling factor to its menu index: exact factors give their own index, factors between
// two entries the next larger one, and factors beyond the table 1x.
int32_t FactorToIndex(int32_t factor)
{
    if (factor < 2 || factor > 1024) return 0;
    for (int32_t index = 1; index < YAudioPlugin::kOversamplingIndexCount; ++index)
        if (factor <= YAudioPlugin::kOversamplingFactors[index]) return index;
    return 0;
}

// A switch: written when it differs from the value a missing key gives.
void Switch(const YStoreContext& context, const char* key, bool& value, bool missing)
{
    YStoreAttributes::Bool(context, key, value, missing, value != missing);
}

void Number(const YStoreContext& context, const char* key, int32_t& value, int32_t missing)
{
    YStoreAttributes::Int(context, key, value, missing, value != missing);
}

void Oversampling(const YStoreContext& context, const char* key, YParameterMenu& menu)
{
    const int32_t index = menu.Value().Get();
    int32_t factor = YAudioPlugin::kOversamplingFactors[std::clamp(index, 0, YAudioPlugin::kOversamplingIndexCount - 1)];
    YStoreAttributes::Int(context, key, factor, 1, index != 0);
    // The value object marks itself changed; the factor follows in UpdateOversamplingFactor.
    if (!context.IsStoring()) menu.Value().Set(FactorToIndex(factor));
}
}  // namespace

void YAudioPlugin::StoreGlobal(const YStoreContext& context)
{
    using namespace YStoreAttributes;
    YDataTreeNode& node = *context.m_Node;
    const bool storing = context.IsStoring();

    // 1-4. Channel mode, its selection, the older surround key, and no surround without room.
    const int32_t defaultMode = IsInner() ? kModeSurround : kModeLeftRight;
    const YHashedKey modeKey = Key("ChannelMode");
    if (storing)
    {
        if (m_ChannelMode != defaultMode && m_ChannelMode >= 0 && m_ChannelMode < kChannelModeCount)
            WriteText(node, modeKey, YString::FromCString(kChannelModeNames[m_ChannelMode]));
    }
    else if (node.HasAttribute(modeKey))
    {
        YString name;
        node.GetCachedAttribute().ToString(name);
        m_ChannelMode = FindChannelMode(name);
    }
    else
        m_ChannelMode = defaultMode;
    if (m_ChannelMode == kModeSurround || m_ChannelMode == kModeAmbisonics) m_ChannelSelection.Store(context);
    if (!storing && node.HasAttribute(Key("EnableSurroundProcessing")))
        m_ChannelMode = node.GetCachedAttribute().AsInt() != 0 ? kModeSurround : kModeLeftRight;
    if (!IsInner() && m_ChannelMode >= kModeSurround && m_MaximumChannelCount <= 2) m_ChannelMode = kModeLeftRight;

    // 5. Bypass, written into the value without a notification: the audio path reads it.
    if (m_FeatureBytes[0] & 0x10)
    {
        bool bypass = m_Bypass.Get();
        Switch(context, "Bypass", bypass, false);
        if (!storing) m_Bypass.Set(bypass);
        Switch(context, "SmartBypass", m_SmartBypass, true);
    }

    // 6-9.
    Number(context, "MaxLFOBlockSizeOffline", GetProcessingOptions()->m_OfflineModulationBlockSize,
           kDefaultOfflineModulationBlockSize);
    Switch(context, "RandomizerCompensation", m_RandomizerCompensation, true);
    if (m_FeatureBytes[0] & 0x20) Switch(context, "AGC", m_AutoGainOption, false);
    if (m_FeatureBytes[0] & 0x40) Switch(context, "Limiter", m_LimiterOption, false);
    if (m_FeatureBytes[0] & 0x80) Switch(context, "AuditionDifference", m_AuditionDifference, false);
    Switch(context, "EnableLatencyReporting", m_LatencyReporting, true);
    Switch(context, "SleepOnSilence", m_SleepOnSilence, true);

    // 10-13. Oversampling, stored as factors.
    Oversampling(context, "Upsampling", m_OversamplingNormal);
    Oversampling(context, "UpsamplingOffline", m_OversamplingOffline);
    bool hq = m_HQOversampling.Get();
    Switch(context, "HQUpsampling", hq, true);
    if (!storing)
    {
        m_HQOversampling.Set(hq);
        UpdateOversamplingFactor();
    }

    // 14.
    StoreControllerAliases(context);
}

void YAudioPlugin::StoreControllerAliases(const YStoreContext& context)
{
    for (int32_t i = 0; i < kControllerAliasCount; ++i)
    {
        YString key("MC");
        key.Append(YString::FromInteger(i + 1));
        const YHashedKey hashed = YHashedKey::FromText(key);
        YDataTreeNode& node = *context.m_Node;
        if (context.IsStoring())
        {
            if (m_ControllerAliases[i] == kInitialAliases[i]) continue;
            YVariant v;
            v.SetInt(m_ControllerAliases[i]);
            node.SetAttribute(hashed, v);
        }
        else
            m_ControllerAliases[i] = node.HasAttribute(hashed) ? node.GetCachedAttribute().AsInt() : kInitialAliases[i];
    }
    if (!(m_OptionBytes[0] & 0x01)) return;
    for (int32_t i = 0; i < kControllerAliasCount; ++i)
    {
        YString key("MCmpe");
        key.Append(YString::FromInteger(i + 1));
        const YHashedKey hashed = YHashedKey::FromText(key);
        YDataTreeNode& node = *context.m_Node;
        if (context.IsStoring())
        {
            if (!m_AliasFlags[i]) continue;
            YVariant v;
            v.SetBool(true);
            node.SetAttribute(hashed, v);
        }
        else
            m_AliasFlags[i] = node.HasAttribute(hashed) && node.GetCachedAttribute().AsBool() ? 1 : 0;
    }
}

void YAudioPlugin::StorePerTreeOptions(const YStoreContext& context)
{
    YPluginGlobalOptions& options = *GetProcessingOptions();
    // A preset neither carries nor changes the modulation block size and the parallelization.
    if (context.IsStoring() || !context.IsPresetTree())
    {
        Number(context, "MaxLFOBlockSize", options.m_ModulationBlockSize, kMissingModulationBlockSize);
        if (m_OptionBytes[2] & 0x10) Switch(context, "Parallelization", m_Parallelization, false);
    }
    Switch(context, "SampleAccurateEvents", m_SampleAccurateEvents, true);
    if (!IsInner() && (m_InputBusCount == 0 || (m_ConfigurationBytes[0] & 0x02))) Switch(context, "MIDIThru", m_MIDIThru, false);
    if (m_FeatureBytes[2] & 0x80)
    {
        bool sinc = options.m_Sinc != 0;
        Switch(context, "Sinc", sinc, false);
        options.m_Sinc = sinc ? 1 : 0;
    }
    if ((m_FeatureBytes[2] & 0x40) && !(m_OptionBytes[0] & 0x08))
    {
        // Written in every case; a restore changes it only when the key is there.
        bool sync = options.m_SynchronizePhase != 0;
        YStoreAttributes::Bool(context, "SynchronizePhase", sync, sync, true);
        options.m_SynchronizePhase = sync ? 1 : 0;
    }
}

bool YAudioPlugin::SyncModulatorPhase(double& phase, double& rate, int32_t pieceLength, YParameterDouble* rateParameter)
{
    YPluginGlobalOptions& options = *GetProcessingOptions();
    const int32_t group = options.m_SynchronizePhase ? 0 : m_PhaseGroupIndex;
    if (group < 0) return false;
    // True only for a follower that took another rate: it shows that rate on its rate parameter,
    // in hertz.
    const bool changed = options.JoinPhaseGroup(group, phase, rate, pieceLength);
    if (!rateParameter || !changed) return changed;
    YValueDouble& value = rateParameter->Value();
    const double hertz = std::clamp(rate * m_ProcessingSampleRate, value.GetMin(), value.GetMax());
    if (hertz != value.Get())
    {
        value.Set(hertz);
        rateParameter->SetChanged(false, false, true);
    }
    return true;
}
