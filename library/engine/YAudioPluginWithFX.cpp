#include "engine/YAudioPluginWithFX.h"

#include "core/YException.h"
#include "engine/YCustomPluginState.h"
#include "io/YDataTreeNode.h"
#include "parameters/YStoreAttributes.h"

#include <algorithm>
#include <cmath>

namespace
{
struct MeterSpec
{
    YString id;
    double min, max, start;
};
// The slot meters in registration order: linear levels start at 1, decibel levels at their floor
// and the gain reduction at 0 dB.
const MeterSpec kMeterSpecs[YAudioPluginWithFX::Effect::kMeterCount] = {
    {"Meters - In", 0.0, 1.0, 1.0},
    {"Meters - In dB", -80.0, 24.0, -80.0},
    {"Meters - Out", 0.0, 1.0, 1.0},
    {"Meters - Out dB", -80.0, 24.0, -80.0},
    {"Meters - Gain reduction", -40.0, 24.0, 0.0},
    {"Meters - Level detector", 0.0, 1.0, 1.0},
};
}  // namespace

// ---- Effect ---------------------------------------------------------------------------------

YAudioPluginWithFX::Effect::Effect()
{
    for (int32_t m = 0; m < kMeterCount; ++m)
    {
        YValueDouble& value = m_Meters[m].Value();
        value.SetRange(kMeterSpecs[m].min, kMeterSpecs[m].max);
        value.SetDefault(kMeterSpecs[m].start);
        value.Set(kMeterSpecs[m].start);
    }
}

YAudioPluginWithFX::Effect::~Effect()
{
    // The hosted instance stops first; the members then go in reverse order, the instance last.
    if (m_Plugin) m_Plugin->Uninitialize();
}

void YAudioPluginWithFX::Effect::Initialize(YAudioPluginWithFX& owner, const YString& id, const YString& fullName,
                                            const YString& name, std::unique_ptr<YAudioPlugin> plugin)
{
    m_Owner = &owner;
    m_Id = id;
    m_FullName = fullName;
    m_Name = name;
    m_Plugin = std::move(plugin);
    owner.AttachInner(m_Plugin.get(), (owner.m_EffectFlags & kConnectInnerLatency) != 0);
    // A new name of the hosted instance marks the slot; its latency changes make the owner
    // check its own.
    m_Plugin->GetNameChangedEvent().Connect(this, &Effect::OnHostedNameChanged);
    m_Plugin->GetInstanceEvent(kEventLatencyChanged).Connect(this, &Effect::OnHostedLatencyChanged);
    // Registered by id only: the display text "~" keeps them out of the stored settings.
    for (int32_t m = 0; m < kMeterCount; ++m)
    {
        m_Meters[m].Value().Set(kMeterSpecs[m].start);
        m_Meters[m].Register(nullptr, kMeterSpecs[m].id, "~", YString());
    }
}

void YAudioPluginWithFX::Effect::Setup()
{
    if (m_Owner && m_Plugin) m_Owner->CopySetupTo(m_Plugin.get(), true);
}

void YAudioPluginWithFX::Effect::RegisterParameters(YAutomationList& list, const YString& prefix)
{
    if (!m_Owner || !m_Owner->AreMetersEnabled()) return;
    for (Meter m : {kMeterIn, kMeterInDecibels, kMeterOut, kMeterOutDecibels})
        list.AddAutomationParameter(m_Meters[m], prefix);
    if (m_Plugin && m_Plugin->HasGainReductionMeter()) list.AddAutomationParameter(m_Meters[kMeterGainReduction], prefix);
    if (m_Plugin && m_Plugin->HasLevelDetectorMeter()) list.AddAutomationParameter(m_Meters[kMeterLevelDetector], prefix);
}

void YAudioPluginWithFX::Effect::OnHostedLatencyChanged(const YEventValue& args)
{
    if (m_Owner) m_Owner->OnLatencyChanged(args.m_Value != 0);
}

void YAudioPluginWithFX::Effect::OnRenamed(const YEventArgs&) { m_Renamed = 1; }

void YAudioPluginWithFX::Effect::Store(const YStoreContext& context)
{
    bool renamed = m_Renamed != 0;
    YStoreAttributes::Bool(context, "Renamed", renamed, false, renamed);
    m_Renamed = renamed ? 1 : 0;
    YDataTreeNode* settings = context.m_Node->GetOrAddSubItem(YString("PluginSettings"));
    // An element without the child restores the hosted instance from an empty one, and leaves
    // no child behind.
    struct EmptyChildRemover
    {
        YDataTreeNode* node;
        ~EmptyChildRemover()
        {
            if (node->m_Attributes.m_Count == 0 && node->m_SubItems.m_Count == 0) node->Unlink();
        }
    } remover{settings};
    if (m_Plugin) m_Plugin->StoreNested(YStoreContext{uint8_t(context.m_Flags & YStoreContext::kModeBits), settings});
}

// ---- YAudioPluginWithFX ---------------------------------------------------------------------

YAudioPluginWithFX::YAudioPluginWithFX(const YAudioPluginDescriptor& descriptor) : YAudioPlugin(descriptor) {}

YAudioPluginWithFX::~YAudioPluginWithFX() { DeleteEffects(); }

YAudioPluginWithFX::Effect* YAudioPluginWithFX::AppendEffect(std::unique_ptr<Effect> effect)
{
    m_Effects.push_back(std::move(effect));
    return m_Effects.back().get();
}

void YAudioPluginWithFX::DeleteEffect(Effect* effect)
{
    auto it = std::find_if(m_Effects.begin(), m_Effects.end(), [effect](const auto& e) { return e.get() == effect; });
    if (it == m_Effects.end()) return;
    std::unique_ptr<Effect> doomed = std::move(*it);
    m_Effects.erase(it);
}

void YAudioPluginWithFX::DeleteEffects()
{
    // In list order; the list is emptied first so that nothing sees a half-deleted slot.
    std::vector<std::unique_ptr<Effect>> doomed;
    doomed.swap(m_Effects);
    for (auto& effect : doomed) effect.reset();
}

void YAudioPluginWithFX::Uninitialize()
{
    YAudioPlugin::Uninitialize();
    DeleteEffects();
}

void YAudioPluginWithFX::Setup_Locked()
{
    YAudioPlugin::Setup_Locked();
    for (size_t i = 0; i < m_Effects.size(); ++i)
    {
        m_Effects[i]->m_Position = int32_t(i);
        m_Effects[i]->Setup();
    }
    AfterEffectsSetup();
}

void YAudioPluginWithFX::ResetBasic()
{
    for (auto& effect : m_Effects)
        if (effect->GetPlugin()) effect->GetPlugin()->ResetProcessing();
    YAudioPlugin::ResetBasic();
}

bool YAudioPluginWithFX::CanSleep()
{
    for (auto& effect : m_Effects)
    {
        YAudioPlugin* plugin = effect->GetPlugin();
        if (!plugin || !effect->IsActive() || !effect->GetEnabled().Get() || plugin->IsBypassed()) continue;
        if (!plugin->CanSleep()) return false;
    }
    return true;
}

int32_t YAudioPluginWithFX::GetSleepTail()
{
    int32_t tail = 0;
    for (auto& effect : m_Effects)
        if (effect->GetPlugin() && effect->IsActive()) tail = std::max(tail, effect->GetPlugin()->GetSleepTail());
    return tail;
}

void YAudioPluginWithFX::CancelLatencyCheck()
{
    YAudioPlugin::CancelLatencyCheck();
    for (auto& effect : m_Effects)
        if (effect->GetPlugin()) effect->GetPlugin()->CancelLatencyCheck();
}

int32_t YAudioPluginWithFX::UpdateMaxBlockSize()
{
    int32_t limit = YAudioPlugin::UpdateMaxBlockSize();
    YCatchConvention("YAudioPluginWithFX::UpdateMaxBlockSize", [&] {
        int32_t least = limit;
        for (auto& effect : m_Effects)
            if (YAudioPlugin* plugin = effect->GetPlugin()) least = std::min(least, plugin->UpdateMaxBlockSize());
        limit = std::max(least, 1);
        SetEffectiveMaxBlockSize(limit);
    });
    return GetEffectiveMaxBlockSize();
}

YAudioPluginWithFX::Effect* YAudioPluginWithFX::FindEffect(const YAudioPlugin* hosted) const
{
    for (auto& effect : m_Effects)
        if (effect->GetPlugin() == hosted) return effect.get();
    return nullptr;
}

void YAudioPluginWithFX::ReportGainReduction(YAudioPlugin* reporter, float** channels, int32_t count, int32_t channelCount)
{
    Effect* effect = FindEffect(reporter);
    if (!effect) return;
    float least = 1.0f;
    for (int32_t c = 0; channels && c < channelCount; ++c)
        if (const float* x = channels[c])
            for (int32_t i = 0; i < count; ++i) least = std::min(least, x[i]);
    UpdateMeterReduction(*this, effect->GetMeter(Effect::kMeterGainReduction), least, count);
}

void YAudioPluginWithFX::ReportLevelDetector(YAudioPlugin* reporter, float** channels, int32_t count, int32_t channelCount)
{
    Effect* effect = FindEffect(reporter);
    if (!effect) return;
    float peak = 0.0f;
    for (int32_t c = 0; channels && c < channelCount; ++c)
        if (const float* x = channels[c])
            for (int32_t i = 0; i < count; ++i) peak = std::max(peak, std::fabs(x[i]));
    UpdateMeterLinear(*this, effect->GetMeter(Effect::kMeterLevelDetector), peak, count);
}

void YAudioPluginWithFX::CollectInstances(std::vector<YAudioPlugin*>& list)
{
    list.push_back(this);
    for (auto& effect : m_Effects)
        if (effect->GetPlugin()) list.push_back(effect->GetPlugin());
}

void YAudioPluginWithFX::BuildEffectAutomation(YAutomationList& list)
{
    for (auto& effect : m_Effects) effect->RegisterParameters(list, effect->GetFullName());
}

void YAudioPluginWithFX::SetCustomState(std::unique_ptr<YCustomPluginState> state)
{
    m_CustomState.reset();
    m_CustomState = std::move(state);
}

YAudioPlugin* YAudioPluginWithFX::GetRoot()
{
    YAudioPlugin* root = this;
    while (root->GetOuter()) root = root->GetOuter();
    return root;
}

const YFeatureFlags& YAudioPluginWithFX::GetFeatures() const
{
    // The outermost plug-in with an effect chain along the outer pointers holds the record.
    const YAudioPluginWithFX* holder = this;
    for (const YAudioPlugin* p = GetOuter(); p; p = p->GetOuter())
        if (auto* withFX = dynamic_cast<const YAudioPluginWithFX*>(p)) holder = withFX;
    return holder->m_Features;
}
