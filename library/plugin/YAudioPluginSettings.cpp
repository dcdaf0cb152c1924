// The settings tree of an instance: what YAudioPlugin::Store writes into a node and reads back
// from it, section by section, and what follows a restore.
//
// Key order is fixed (marker, parameters, version, global options, sections, per-tree options),
// values equal to their defaults are not written, and a restore gives every missing key its
// default, so that storing, restoring and storing again gives the same bytes.
#include "plugin/YAudioPlugin.h"

#include "core/YException.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "parameters/YParameterLinkHost.h"
#include "parameters/YStoreAttributes.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/YHostInstanceServices.h"
#include "plugin/YHostParameterTable.h"
#include "plugin/YParamLock.h"
#include "plugin/YPluginSettingsSections.h"

namespace
{
// A section node that holds nothing is not kept, after a store or a restore.
void RemoveIfEmpty(YDataTreeNode* node)
{
    if (node && node->m_Attributes.m_Count == 0 && node->m_SubItems.m_Count == 0) node->Unlink();
}

YString Numbered(const char* prefix, int32_t index)
{
    YString name = YString::FromCString(prefix);
    name.Append(YString::FromInteger(index));
    return name;
}

// One numbered section ("MultiParameters" or "LFOs"): a restore reads every item whose node is
// there and resets the others; a store writes the items in use.
template <class StoreItem>
void WalkSection(const YStoreContext& context, YPluginSettingsSections& sections, int32_t kind, YDataTreeNode& section,
                 const char* itemPrefix, StoreItem&& storeItem)
{
    const int32_t count = sections.GetItemCount(kind);
    for (int32_t k = 0; k < count; ++k)
    {
        const YString name = Numbered(itemPrefix, k);
        if (context.IsStoring())
        {
            if (!sections.IsItemInUse(kind, k)) continue;
            YDataTreeNode* item = section.GetOrAddSubItem(name);
            storeItem(k, YStoreContext{YStoreContext::kStore, item});
            continue;
        }
        if (section.HasSubItem(name))
            storeItem(k, context.On(section.GetCachedSubItem()));
        else
            sections.ResetItem(kind, k);
    }
}

// "Enabled" of "LFOs": written only as false, missing means on.
void StoreLFOSwitch(const YStoreContext& context, YPluginSettingsSections& sections, YDataTreeNode& section)
{
    bool on = sections.AreLFOsEnabled();
    YStoreAttributes::Bool(context.On(&section), "Enabled", on, true, !on);
    if (!context.IsStoring()) sections.SetLFOsEnabled(on);
}
}  // namespace

YAudioPlugin* YAudioPlugin::GetOutermost()
{
    YAudioPlugin* top = this;
    while (top->m_Outer) top = top->m_Outer;
    return top;
}

void YAudioPlugin::SetParamLock(std::unique_ptr<YParamLock> lock) { m_ParamLock = std::move(lock); }

void YAudioPlugin::Store(const YStoreContext& context)
{
    using namespace YStoreAttributes;
    YStoreContext c = context;
    YDataTreeNode& node = *c.m_Node;
    const bool storing = c.IsStoring();
    const bool preset = c.IsPresetTree();
    YPluginSettingsSections* sections = m_SettingsSections;
    try
    {
        // 1, 2. The marker (trees without it are of the older key form, "parameter" + id), then
        // the parameters in list order.
        StoreParameters(c);

        // 3. What a restore starts from.
        if (!storing && sections && !m_SubEngine) sections->ResetBeforeRestore(preset);

        // 4, 5.
        if (!m_SubEngine)
        {
            int32_t version = kSettingsVersion;
            Int(c, "Version", version, 0, true);
            if (!storing) m_RestoredVersion = version;
        }
        if (!preset) YCatchConvention("YAudioPlugin::StoreGlobal", [&] { StoreGlobal(c); });

        if (!m_SubEngine)
        {
            // 7, 8. Definitions of the multiparameters and settings of the LFOs.
            if (sections)
            {
                YCatchConvention("YAudioPlugin::StoreMultiParameters settings", [&] {
                    if (sections->GetItemCount(YPluginSettingsSections::kMultiParameters) == 0) return;
                    YDataTreeNode* section = node.GetOrAddSubItem(YString("MultiParameters"));
                    WalkSection(c, *sections, YPluginSettingsSections::kMultiParameters, *section, "MultiParameter",
                                [&](int32_t k, const YStoreContext& sub) {
                                    sections->StoreItemSettings(YPluginSettingsSections::kMultiParameters, k, sub);
                                });
                    RemoveIfEmpty(section);
                });
                YCatchConvention("YAudioPlugin::StoreLFO settings", [&] {
                    if (sections->GetItemCount(YPluginSettingsSections::kLFOs) == 0) return;
                    YDataTreeNode* section = node.GetOrAddSubItem(YString("LFOs"));
                    WalkSection(c, *sections, YPluginSettingsSections::kLFOs, *section, "LFO",
                                [&](int32_t k, const YStoreContext& sub) {
                                    sections->StoreItemSettings(YPluginSettingsSections::kLFOs, k, sub);
                                });
                    StoreLFOSwitch(c, *sections, *section);
                    RemoveIfEmpty(section);
                });
            }

            // 9. The parameter list follows the loaded modulators.
            if (storing)
                RebuildParameterTable(false);
            else
            {
                if (sections && sections->ClearAndCheckModulators()) FireInstanceEvent(kEventParametersCleared);
                RebuildParameterTable(false);
                FireInstanceEvent(kEventParameterListChanged);
            }

            // 10, 11. The parameters of the multiparameters and LFOs.
            if (sections)
            {
                YCatchConvention("YAudioPlugin::StoreMultiParameters parameters", [&] {
                    if (sections->GetItemCount(YPluginSettingsSections::kMultiParameters) > 0)
                    {
                        YDataTreeNode* section = node.GetOrAddSubItem(YString("MultiParameters"));
                        WalkSection(c, *sections, YPluginSettingsSections::kMultiParameters, *section, "MultiParameter",
                                    [&](int32_t k, const YStoreContext& sub) {
                                        sections->StoreItemParameters(YPluginSettingsSections::kMultiParameters, k, sub);
                                    });
                        RemoveIfEmpty(section);
                    }
                    sections->RefreshMultiParameterLinks();
                });
                YCatchConvention("YAudioPlugin::StoreLFO parameters", [&] {
                    if (sections->GetItemCount(YPluginSettingsSections::kLFOs) == 0) return;
                    YDataTreeNode* section = node.GetOrAddSubItem(YString("LFOs"));
                    WalkSection(c, *sections, YPluginSettingsSections::kLFOs, *section, "LFO",
                                [&](int32_t k, const YStoreContext& sub) {
                                    sections->StoreItemParameters(YPluginSettingsSections::kLFOs, k, sub);
                                });
                    StoreLFOSwitch(c, *sections, *section);
                    RemoveIfEmpty(section);
                });

                // 12, 13. Controllers and the arpeggiator.
                sections->StoreControllers(c);
                YCatchConvention("YAudioPlugin::StoreArp", [&] {
                    if (!sections->HasArpeggiator()) return;
                    YDataTreeNode* section = node.GetOrAddSubItem(YString("Arp"));
                    sections->StoreArpeggiator(c.On(section));
                    RemoveIfEmpty(section);
                });
            }

            // 14. The locked parameters: never written into or read from a preset; a preset load
            // only finds the links' parameters again.
            YCatchConvention("YAudioPlugin::StoreParamLock", [&] {
                if (!m_ParamLock) return;
                if (preset)
                {
                    if (!storing) m_ParamLock->ResolveLinks();
                    return;
                }
                YDataTreeNode* section = node.GetOrAddSubItem(YString("ParamLock"));
                m_ParamLock->Store(c.On(section));
                RemoveIfEmpty(section);
            });
        }

        // 15, 16.
        StorePerTreeOptions(c);
        if (!storing)
        {
            // The restored values are taken at once, without ramps.
            SetFlushRamps();
            Setup();
        }
    }
    catch (const YException&)
    {
        // A failure outside the guarded sections ends the store; what was restored stays.
    }
}

void YAudioPlugin::OnSettingsRestored()
{
    YAudioPlugin* top = GetOutermost();
    if (!(top->m_ConfigurationBytes[2] & 0x01)) return;
    Setup();
    if (m_HostInterface) m_HostInterface->SetLatencyPending();
    // The host learns the restored values (and its open gestures end) before the rows' caches
    // take them over: a value the host already has is not sent again.
    YAudioPluginInterface::SendAllAutomation(*this);
    if (auto* services = dynamic_cast<YHostInstanceServices*>(this))
    {
        YHostParameterTable& table = services->GetHostParameterTable();
        YLock lock(table.GetLock(), true);
        for (int32_t row = 0; row < table.GetRowCount(); ++row)
            if (const YParameterBase* p = table.GetParameter(row)) table.GetRow(row).m_LastSentValue = p->GetNormalized();
    }
}
