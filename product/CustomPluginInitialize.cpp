// The product's initialisation: its options, the built-in modular settings (the chain and the
// macro controls), the description's bindings to that chain, and the host parameter table.
#include "CustomPlugin.h"
#include "CustomPluginControls.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YHashedKey.h"
#include "core/YMemoryStream.h"
#include "core/YStringArray.h"
#include "core/YVariant.h"
#include "engine/YCustomPluginState.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

namespace
{
YHashedKey Key(const YString& name) { return YHashedKey::FromText(name); }
YHashedKey Key(const char* name) { return Key(YString::FromCString(name)); }

template <class K>
bool Has(YDataTreeNode& node, const K& key)
{
    return node.HasAttribute(Key(key));
}
template <class K>
int32_t Int(YDataTreeNode& node, const K& key, int32_t fallback)
{
    return Has(node, key) ? node.GetAttribute(Key(key)).AsInt() : fallback;
}
template <class K>
int64_t Int64(YDataTreeNode& node, const K& key, int64_t fallback)
{
    return Has(node, key) ? node.GetAttribute(Key(key)).AsInt64() : fallback;
}
YString Text(const YDataTreeNode& node, const char* key) { return node.GetAttributeString(Key(key), YString()); }
YString Numbered(const char* word, int32_t n)
{
    YString text = YString::FromCString(word);
    text.Append(YString::FromInteger(n));
    return text;
}

struct TreeRelease
{
    void operator()(YDataTreeNode* node) const { YDataTreeNode::Release(node); }
};

// Puts the bulk-update flag back on every way out; a clear flag before means the table is
// rebuilt once now.
class BulkUpdateGuard
{
public:
    BulkUpdateGuard(bool& flag, std::function<void()> rebuild) : m_Flag(flag), m_Previous(flag), m_Rebuild(std::move(rebuild))
    {
        m_Flag = true;
    }
    ~BulkUpdateGuard()
    {
        if (m_Held) Release();
    }
    void Release()
    {
        m_Held = false;
        m_Flag = m_Previous;
        if (!m_Previous) m_Rebuild();
    }
    BulkUpdateGuard(const BulkUpdateGuard&) = delete;
    BulkUpdateGuard& operator=(const BulkUpdateGuard&) = delete;

private:
    bool& m_Flag;
    bool m_Previous;
    bool m_Held = true;
    std::function<void()> m_Rebuild;
};
}  // namespace

int32_t CustomPlugin::ReadPublicMulti(const YDataTreeNode& description)
{
    return Int(const_cast<YDataTreeNode&>(description), "publicmulti", 0);
}

int32_t CustomPlugin::ReadPresetFolders(const YDataTreeNode& description)
{
    return Int(const_cast<YDataTreeNode&>(description), "presetfolders", 1);
}

int32_t CustomPlugin::GetMultiParameterCountInUse() const { return m_Controls->GetMultiParameterCount(); }

YMultiParameter& CustomPlugin::GetMultiParameterAt(int32_t index) { return m_Controls->GetMP(index); }

YHostParameterTable& CustomPlugin::GetHostParameterTable() { return m_Controls->GetTable(); }

void CustomPlugin::RegisterParameters()
{
    YCustomPluginState& state = *GetCustomState();
    YQuintorPlugin::RegisterParameters();
    SetMinimumChannelCount(1);
    SetMaximumChannelCount(2);
    YEngineEditionSettings& edition = EditionSettings();
    edition.AutomatableMultiParameterLimit = INT32_MAX;
    edition.MultiParametersReplaceHostParameters = true;
    edition.MultiParameterCount = Int(state, "multi", 0);
    edition.LFOCount = Int(state, "mod", 0);
    edition.MIDILearnCount = Int(state, "midi", 0);
    const int32_t inputs = Int(state, "sidechain", 0) != 0 ? 2 : 1;
    SetBusCounts(inputs, GetOutputBusCount());

    // The A/B arrays, the oversampling range and the resizable editor.
    SetupDefinitionControls();
    m_SmartInterpolation = Int(state, "smartinterpolation", 32);
}

void CustomPlugin::SetupChannels()
{
    YQuintorPlugin::SetupChannels();
    const int32_t count = GetMultiParameterCount();
    m_Controls->CreateMultiParameters(count);

    YCustomPluginState& state = *GetCustomState();
    m_IgnoredMultiParameters.clear();
    YDataTreeNode* ignore = state.FindSubItem(YString("ignoremultiparameters"));
    if (!ignore) return;
    for (int32_t i = 0; i < count; ++i) m_Controls->GetMP(i).m_Storable = true;
    YString text;
    ignore->m_Value.ToString(text);
    YStringArray pieces;
    text.Split(u',', pieces, YString());
    for (int32_t k = 0; k < pieces.GetCount(); ++k)
    {
        // An optional '-' and decimal digits; reading stops at the first other character.
        const YString& piece = pieces[k];
        int64_t n = 0;
        int32_t i = 0;
        const bool negative = piece.GetLength() > 0 && piece[0] == u'-';
        if (negative) ++i;
        for (; i < piece.GetLength() && piece[i] >= u'0' && piece[i] <= u'9'; ++i)
            n = std::min<int64_t>(n * 10 + (piece[i] - u'0'), int64_t(INT32_MAX) + 1);
        if (negative) n = -n;
        if (n < 1 || n > count) throw YException(YString("Incorrect ignore multiparameters settings."));
        m_IgnoredMultiParameters.push_back(int32_t(n - 1));
        ApplyIgnoredMultiParameters();
    }
}

void CustomPlugin::ApplyIgnoredMultiParameters()
{
    for (int32_t index : m_IgnoredMultiParameters)
    {
        YMultiParameter& mp = m_Controls->GetMP(index);
        mp.m_Storable = false;
        mp.m_StorableInPresets = false;
    }
}

void CustomPlugin::ClearParameters() { m_Controls->ClearTable(); }

void CustomPlugin::RebuildParameterTable(bool)
{
    if (m_BulkUpdate) return;
    m_Controls->BuildTable(*this, ReadPublicMulti(*GetCustomState()));
    WatchMeteredSlots();
}

void CustomPlugin::WatchMeteredSlots()
{
    std::vector<const YParameterBase*> read;
    for (int32_t i = 0; i < m_Controls->GetMultiParameterCount(); ++i)
    {
        YMultiParameter& mp = m_Controls->GetMP(i);
        if (mp.m_Mode != YMultiParameter::kMeter) continue;
        for (int32_t k = 0; k < mp.GetTargetCount(); ++k)
            if (const YMultiParameterTarget* target = mp.GetTarget(k); target && target->HasValidTarget())
                read.push_back(m_Controls->GetParameter(target->GetTargetIndex()));
    }
    auto isRead = [&](const YParameterBase& meter) { return std::find(read.begin(), read.end(), &meter) != read.end(); };
    for (int32_t i = 0; i < GetEffectCount(); ++i)
        if (auto* slot = dynamic_cast<Processor*>(&GetEffect(i)))
        {
            slot->SetMeterWatched(0, isRead(slot->GetMeter(Effect::kMeterIn)) || isRead(slot->GetMeter(Effect::kMeterInDecibels)));
            slot->SetMeterWatched(1, isRead(slot->GetMeter(Effect::kMeterOut)) || isRead(slot->GetMeter(Effect::kMeterOutDecibels)));
        }
}

int32_t CustomPlugin::Initialize()
{
    int32_t result = 0;
    BulkUpdateGuard guard(m_BulkUpdate, [this] { RebuildParameterTable(true); });
    result = YQuintorPlugin::Initialize();

    const DescriptionBytes bytes = GetBuiltInModularSettings();
    YMemoryStream stream;
    stream.Attach(const_cast<void*>(bytes.data), bytes.size);
    std::unique_ptr<YDataTreeNode, TreeRelease> root(YDataTreeNode::Create(YString()));
    root->Load(stream);
    LoadBuiltInSettings(*root);
    // The loaded definitions carry their own storable flags; the description's list wins.
    ApplyIgnoredMultiParameters();

    SetBypass(false);
    BindDescriptionItems();
    guard.Release();

    // The targets are resolved against the table just built; every macro control then carries its
    // value to them.
    CustomPluginControls& controls = *m_Controls;
    for (int32_t i = 0; i < controls.GetMultiParameterCount(); ++i)
    {
        controls.GetMP(i).ConnectTargets();
        controls.GetMP(i).Apply(false, true);
    }
    YMultiParameter::UpdateNeedsBlockWork(controls);
    if (!m_CeilingId.IsEmpty() || m_HasCeilingId)
    {
        const int32_t row = m_CeilingId.IsEmpty() ? (controls.GetTable().GetRowCount() > 0 ? 0 : -1)
                                                  : controls.FindExact(m_CeilingId);
        if (row < 0) throw YException(YString("Ceiling parameter has not been found."));
        m_CeilingParameter = controls.GetTable().GetParameter(row);
    }
    return result;
}

void CustomPlugin::LoadBuiltInSettings(YDataTreeNode& root)
{
    if (root.m_Name.CompareNoCase(YString("Quintorsettings")) != 0)
        throw YException(YString("The built-in modular moduleSettings could not be read."));
    // The chain (rows, slots, their routing and module settings, the nested chain) through the
    // engine's settings entry.
    YAudioPluginModular::Store(YStoreContext{0, &root});
    if (!GetLoadMessages().IsEmpty()) throw YException(GetLoadMessages());

    // The targets name parameters of the table, which is built once everything it holds exists
    // (the base and high values of the targets among them): until then they resolve to nothing.
    CustomPluginControls& controls = *m_Controls;
    YDataTreeNode* list = root.FindSubItem(YString("MultiParameters"));
    controls.SetLookupsDeferred(true);
    try
    {
        for (int32_t i = 0; list && i < controls.GetMultiParameterCount(); ++i)
        {
            YDataTreeNode* node = list->FindSubItem(Numbered("MultiParameter", i));
            if (!node) continue;
            YMultiParameter& mp = controls.GetMP(i);
            mp.Store(YStoreContext{0, node});
            // A host shows a control's default on a fresh insert and resets to it: the default is
            // the position the control starts at (several definitions start elsewhere than their
            // stored default, and a stepped control's position is its nearest step).
            YValueDouble& value = mp.m_Value.Value();
            value.SetDefault(value.NormalizedToValue(mp.m_Value.GetNormalized()));
            mp.StoreTargetsAndRefresh(YStoreContext{0, node});
        }
    }
    catch (...)
    {
        controls.SetLookupsDeferred(false);
        throw;
    }
    controls.SetLookupsDeferred(false);
}

void CustomPlugin::BindDescriptionItems()
{
    YCustomPluginState& state = *GetCustomState();
    if (Has(state, "latencyreporting")) SetLatencyReporting(uint8_t(Int(state, "latencyreporting", 1)) != 0);

    std::vector<YPluginDefinition::ModuleEntry>& stored = state.GetStoreModules();
    stored.clear();
    for (YDataTreeNode* item = state.m_SubItems.m_First; item; item = item->m_Next)
    {
        if (item->m_Name.CompareNoCase(YString("storemodule")) != 0) continue;
        YString fullName;
        item->m_Value.ToString(fullName);
        YPluginDefinition::ModuleEntry entry;
        entry.m_Name = item->GetAttributeString(Key("id"), fullName);
        entry.m_Module = FindProcessor(fullName).GetPlugin();
        entry.m_InPresets = uint8_t(Int(*item, "presets", 1));
        stored.push_back(entry);
    }
    // The further preset IDs name modules of the chain, which exists from here on. The table is
    // filled once and never shrinks.
    if (state.GetPresetIDCount() == 1) ReadPresetIDs();

    // Bound once the table exists, at the end of the initialisation.
    m_HasCeilingId = Has(state, "CeilingParam");
    m_CeilingId = Text(state, "CeilingParam");
}

double CustomPlugin::GetOutputCeiling()
{
    if (auto* p = dynamic_cast<YParameterWithValue*>(m_CeilingParameter))
    {
        double start = 1.0, step = 0.0;
        p->GetGainRamp(1, &start, &step, 1.0);
        return start;
    }
    return YQuintorPlugin::GetOutputCeiling();
}

void CustomPlugin::ProcessBasicPlugin(float** inputs, float** outputs, int32_t count)
{
    m_Controls->ProcessBlock(count);
    YQuintorPlugin::ProcessBasicPlugin(inputs, outputs, count);
    // The decibel meters that the meter macros read follow the block peaks.
    for (int32_t i = 0; i < GetEffectCount(); ++i)
    {
        auto* slot = static_cast<Processor*>(&GetEffect(i));
        if (!slot || !slot->IsActiveInPlan()) continue;
        for (int32_t which = 0; which < 2; ++which)
        {
            if (!slot->IsMeterWatched(which)) continue;
            YValueDouble& meter = slot->GetMeter(which == 0 ? Effect::kMeterInDecibels : Effect::kMeterOutDecibels).Value();
            const double peak = slot->GetMeterPeak(which);
            const double db = peak > 1e-9 ? 20.0 * std::log10(peak) : meter.GetMin();
            meter.Set(std::clamp(db, meter.GetMin(), meter.GetMax()));
        }
    }
    m_Controls->UpdateMeters();
}
