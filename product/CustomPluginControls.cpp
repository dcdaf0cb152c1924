#include "CustomPluginControls.h"

#include "core/YFormat.h"
#include "core/YStringArray.h"
#include "engine/YAudioPluginModular.h"
#include "engine/YQuintorPlugin.h"
#include "midi/YInstanceMIDI.h"
#include "parameters/YParameter.h"
#include "parameters/YParameterRangeForward.h"
#include "plugin/YAudioPlugin.h"

#include <algorithm>

namespace
{
// Hands a slot's own parameters (meters, "Enabled", "Bank") to the table, by id.
class TableList final : public YAutomationList
{
public:
    explicit TableList(YHostParameterTable& table) : m_Table(table) {}
    void AddAutomationParameter(YParameter& parameter, const YString& prefix) override
    {
        m_Table.AddAutomationParameter(&parameter, prefix, YString(parameter.GetId()), false);
    }

private:
    YHostParameterTable& m_Table;
};

// The macro controls' own rows, as each registers them: the values (empty group) go to the
// table at once, host-visible for the public macros; every grouped row waits until all values
// are in, so that the values stand first and the rows keep the order stored references and
// hosts have always seen.
class MacroRows final : public YParameterAutomationList
{
public:
    MacroRows(YHostParameterTable& table, int32_t publicCount) : m_Table(table), m_PublicCount(publicCount) {}
    void Begin(const YMultiParameter& macro) { m_Public = macro.m_Index < m_PublicCount; }
    void AddAutomationParameter(YParameter& parameter, const YString& group) override
    {
        if (group.IsEmpty())
            m_Table.AddAutomationParameter(&parameter, group, YString(parameter.GetId()), m_Public);
        else
            AddGrouped(parameter, group, YString(parameter.GetId()));
    }
    void AddGrouped(YParameterBase& parameter, const YString& group, const YString& id)
    {
        m_Grouped.push_back({&parameter, group, id});
    }
    // The grouped rows, in the order they came.
    void Flush()
    {
        for (const Grouped& row : m_Grouped)
            m_Table.AddAutomationParameter(row.m_Parameter, row.m_Group, row.m_Id, false);
        m_Grouped.clear();
    }

private:
    struct Grouped
    {
        YParameterBase* m_Parameter;
        YString m_Group;
        YString m_Id;
    };
    YHostParameterTable& m_Table;
    int32_t m_PublicCount;
    bool m_Public = false;
    std::vector<Grouped> m_Grouped;
};

// The name a parameter is addressed by inside its module: its display name, else its id.
YString NameOf(const YParameter& parameter)
{
    const YString display(parameter.GetDisplayNameText());
    return display.IsEmpty() ? YString(parameter.GetId()) : display;
}

// A hosted module's parameters under the slot's prefix: each after the group that precedes it
// (hidden groups add nothing), then the module's bypass. A nested modular module adds its own
// slots under the same prefix.
void AddModule(YHostParameterTable& table, YAudioPlugin& module, const YString& prefix);

void AddChain(YHostParameterTable& table, YAudioPluginModular& chain, const YString& prefix)
{
    TableList list(table);
    for (int32_t i = 0; i < chain.GetEffectCount(); ++i)
    {
        YAudioPluginWithFX::Effect& slot = chain.GetEffect(i);
        const YString slotPrefix = YHostParameterTable::JoinWithDash(prefix, slot.GetFullName());
        slot.RegisterParameters(list, slotPrefix);
        if (slot.GetPlugin()) AddModule(table, *slot.GetPlugin(), slotPrefix);
    }
}

void AddModule(YHostParameterTable& table, YAudioPlugin& module, const YString& prefix)
{
    YString group;
    for (int32_t i = 0; i < module.GetParameterCount(); ++i)
    {
        YParameter& p = *module.GetParameter(i);
        if (p.GetType() == YParameterBase::kTypeGroup)
        {
            const bool hidden = (p.GetDisplayFlags() & YParameterBase::kDisplayHiddenGroup) != 0;
            group = hidden ? YString() : NameOf(p);
            if (!hidden) table.AddAutomationParameter(&p, prefix, group, false);
            continue;
        }
        table.AddAutomationParameter(&p, YHostParameterTable::JoinWithDash(prefix, group), NameOf(p), false);
    }
    table.AddAutomationParameter(&module.GetBypassParameter(), prefix, YString("Bypass"), false);
    if (auto* nested = dynamic_cast<YAudioPluginModular*>(&module)) AddChain(table, *nested, prefix);
}

YString Narrow(int32_t n) { return YString::FromInteger(n); }
}  // namespace

CustomPluginControls::CustomPluginControls(YAudioPlugin& plugin) : m_Plugin(plugin) {}

CustomPluginControls::~CustomPluginControls()
{
    // The targets point into the table's parameters: they go first.
    m_MultiParameters.clear();
    m_Table.Clear();
}

void CustomPluginControls::CreateMultiParameters(int32_t count)
{
    m_Table.Clear();
    m_MultiParameters.clear();
    for (int32_t i = 0; i < count; ++i)
    {
        auto mp = std::make_unique<YMultiParameter>(this);
        mp->m_Index = i;
        mp->SetParameterName();
        m_MultiParameters.push_back(std::move(mp));
    }
}

void CustomPluginControls::BuildTable(YAudioPluginModular& chain, int32_t publicCount)
{
    m_Table.Clear();
    m_Table.Rebuild(
        [&](YHostParameterTable& table) {
            // Every macro shows its target ranges and its speed settings to stored references
            // (never to hosts); targets past the range records keep rows of their own.
            YMultiParameterRegistration settings;
            settings.m_FurtherParameters = true;
            MacroRows rows(table, publicCount);
            for (const auto& mp : m_MultiParameters)
            {
                mp->CreateRangeParameters();
                rows.Begin(*mp);
                mp->RegisterParameters(rows, settings);
                const YString group = YHostParameterTable::JoinWithDash(YString("MultiParameters"),
                                                                         YString(mp->m_Value.GetId()));
                for (int32_t k = mp->HasRangeParameters() ? YParameterRangeRecord::kRecordCount : 0;
                     k < mp->GetTargetCount(); ++k)
                {
                    YMultiParameterTarget& target = *mp->GetTarget(k);
                    YString name("Parameter ");
                    name.Append(Narrow(k + 1));
                    YString value = name, high = name;
                    value.Append(YString(" Value"));
                    high.Append(YString(" MaxValue"));
                    rows.AddGrouped(target.GetBaseValue(), group, value);
                    rows.AddGrouped(target.GetHighValue(), group, high);
                }
            }
            rows.Flush();
            // The arpeggiator's rows follow the instance's own controls (none when it has none).
            if (auto* midi = dynamic_cast<YInstanceMIDI*>(chain.GetMIDIHook()))
            {
                auto* engine = dynamic_cast<YQuintorPlugin*>(&chain);
                midi->RegisterParameters(table, engine ? engine->GetArpeggiatorTagBase() : 0);
                midi->RegisterControllerParameters(table);
            }
            AddChain(table, chain, YString());
        },
        false);
    ++m_BuildCount;
    for (const auto& mp : m_MultiParameters) mp->ResolveTargets();
}

int32_t CustomPluginControls::FindExact(const YString& path)
{
    const int32_t row = m_Table.LookupAutomationParameter(path);
    if (row >= 0) return row;
    for (int32_t i = 0; i < m_Table.GetRowCount(); ++i)
        if (m_Table.GetAutomationParameterId(i).CompareNoCase(path) == 0) return i;
    return -1;
}

int32_t CustomPluginControls::GetParameterCount() const { return const_cast<YHostParameterTable&>(m_Table).GetRowCount(); }

YParameterBase* CustomPluginControls::GetParameter(int32_t row) { return m_Table.GetParameter(row); }

int32_t CustomPluginControls::FindParameter(const YString& name, YString* update)
{
    if (m_LookupsDeferred || name.IsEmpty()) return -1;
    int32_t row = FindExact(name);
    if (row < 0)
    {
        // The most similar path, by the words they share.
        YStringArray words;
        name.Split(u' ', words, YString());
        int32_t best = 0;
        for (int32_t i = 0; i < m_Table.GetRowCount(); ++i)
        {
            YStringArray other;
            m_Table.GetAutomationParameterId(i).Split(u' ', other, YString());
            const int32_t score = words.Similarity(other);
            if (score > best)
            {
                best = score;
                row = i;
            }
        }
        if (row < 0) return -1;
        YFormat line(YString("Parameter \"{0}\" was not found; the most similar \"{1}\" is used."));
        line.AddString(name).AddString(m_Table.GetAutomationParameterId(row));
        m_ReplacementLog.push_back(line.GetText());
    }
    if (update) *update = m_Table.GetAutomationParameterId(row);
    return row;
}

YMultiParameter* CustomPluginControls::GetMultiParameter(int32_t number)
{
    return number >= 0 && number < GetMultiParameterCount() ? m_MultiParameters[size_t(number)].get() : nullptr;
}

YLockable& CustomPluginControls::GetBlockLock() { return *m_Plugin.GetBlockLock(); }

double CustomPluginControls::GetSampleRate() const
{
    const double rate = m_Plugin.GetProcessingSampleRate();
    return rate > 0.0 ? rate : 48000.0;
}

void CustomPluginControls::GetXYPadWeights(double, double, double, double* weights, int32_t n)
{
    for (int32_t k = 0; k < n; ++k) weights[k] = 1.0 / double(n);
}

void CustomPluginControls::ProcessBlock(int32_t count)
{
    // Every piece: a macro control that moves by itself (speed, switch, trigger) advances, and
    // one whose automated value has not reached its targets yet (its apply skipped a busy lock, or
    // host automation moved it inside this block) applies it now, at the piece's first sample.
    const bool moving = NeedsBlockWork();
    for (const auto& mp : m_MultiParameters)
    {
        const bool trails = mp->m_Mode == YMultiParameter::kNormal || mp->m_Mode == YMultiParameter::kBanks;
        if ((moving || trails || mp->IsApplyMissed()) && mp->NeedsBlockWork()) mp->AdvanceBlock(count);
    }
}

void CustomPluginControls::UpdateMeters()
{
    for (const auto& mp : m_MultiParameters)
        if (mp->m_Mode == YMultiParameter::kMeter) mp->UpdateMeter();
}
