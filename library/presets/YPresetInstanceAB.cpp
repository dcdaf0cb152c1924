// The A/B comparison, the oversampling choice and the definition's part of the stored state.
#include "core/YException.h"
#include "core/YMemoryStream.h"
#include "io/YStoreContext.h"
#include "parameters/YMultiParameter.h"
#include "plugin/YAudioPlugin.h"
#include "presets/YPresetInstance.h"
#include "presets/YPresetLiterals.h"

#include <cstring>
#include <vector>

namespace
{
using YPresetLiterals::Key;

double Limit(double v, double lo, double hi)
{
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return v;
}

// The "a" and "b" values: the 8-byte values one after another, zlib-compressed.
void StoreSlot(YDataTreeNode& parent, const char* name, const YDoubleArray& values)
{
    YDataTreeNode* item = parent.GetOrAddSubItem(YString::FromCString(name));
    item->SetValueData(values.GetData(), int64_t(values.GetCount()) * int64_t(sizeof(double)), true);
}

// Reads what the stored value covers; the other entries take the controls' defaults. A stored
// number that is no number is taken as missing, and so is a value that cannot be read at all, so
// that the rest of the state still restores.
void LoadSlot(YDataTreeNode& parent, const char* name, YDoubleArray& values, const std::vector<double>& defaults)
{
    for (int32_t i = 0; i < values.GetCount(); ++i) values[i] = defaults[size_t(i)];
    YDataTreeNode* item = parent.FindSubItem(YString::FromCString(name));
    if (!item) return;
    YMemoryStream bytes;
    try
    {
        item->WriteValueTo(bytes, true);
    }
    catch (const YException&)
    {
        return;
    }
    const int64_t stored = bytes.GetSize() / int64_t(sizeof(double));
    for (int32_t i = 0; i < values.GetCount() && i < stored; ++i)
    {
        double v;
        std::memcpy(&v, bytes.GetData() + size_t(i) * sizeof(double), sizeof(double));
        if (v == v) values[i] = v;
    }
}
}  // namespace

void YPresetInstance::SetupDefinitionControls()
{
    YPluginDefinition& definition = *m_Definition;
    int32_t n = definition.GetPublicMacroCount();
    if (n < 0) n = 0;
    YPluginDefinition::Resize(definition.GetSlotValues(0), n);
    YPluginDefinition::Resize(definition.GetSlotValues(1), n);

    int32_t m = definition.GetDescriptionInt("maxoversampling", 8);
    int32_t largest = 0;
    if (m >= 2)
    {
        largest = 1;
        while (m > 3)
        {
            m /= 2;
            ++largest;
        }
    }
    YValuePowerOfTwo& choice = definition.GetOversamplingChoice();
    choice.SetRange(0, largest);
    choice.Clamp();
    definition.SetResizable(definition.GetDescriptionInt("resizable", 1) != 0);
}

void YPresetInstance::CaptureABSlot()
{
    YPluginDefinition& definition = *m_Definition;
    YDoubleArray& active = definition.GetSlotValues(definition.GetActiveSlot());
    const int32_t controls = GetMacroControlCount();
    for (int32_t i = 0; i < active.GetCount() && i < controls; ++i) active[i] = GetMacroControl(i)->m_Value.Value().Get();
    if (definition.AreSlotsFilled()) return;
    YPluginDefinition::Assign(definition.GetSlotValues(1 - definition.GetActiveSlot()), active);
    definition.SetSlotsFilled(true);
}

void YPresetInstance::ApplyABSlot(bool notify)
{
    YPluginDefinition& definition = *m_Definition;
    const YDoubleArray& active = definition.GetSlotValues(definition.GetActiveSlot());
    const int32_t controls = GetMacroControlCount();
    for (int32_t i = 0; i < active.GetCount() && i < controls; ++i)
    {
        YMultiParameter& control = *GetMacroControl(i);
        if (!control.m_Storable) continue;
        const YValueDouble& value = control.m_Value.Value();
        control.SetAutomationTarget(Limit(active[i], value.GetMin(), value.GetMax()));
        control.Refresh();
        if ((control.m_Mode == YMultiParameter::kTrigger && control.m_Switching) || control.m_ControlsMPs) continue;
        control.m_Value.SetChanged(false, false, true);
        control.Apply(notify, true);
    }
}

void YPresetInstance::UpdateABSwitches() { m_Definition->UpdateABSwitches(); }

void YPresetInstance::ToggleAB()
{
    CaptureABSlot();
    m_Definition->SetActiveSlot(uint8_t(1 - m_Definition->GetActiveSlot()));
    UpdateABSwitches();
    ApplyABSlot(true);
}

void YPresetInstance::CopyABSlot()
{
    CaptureABSlot();
    YPluginDefinition& definition = *m_Definition;
    const int32_t active = definition.GetActiveSlot();
    YPluginDefinition::Assign(definition.GetSlotValues(1 - active), definition.GetSlotValues(active));
    YPluginDefinition::Assign(definition.CurrentNames(1 - active), definition.CurrentNames(active));
    YPluginDefinition::Assign(definition.CurrentFolders(1 - active), definition.CurrentFolders(active));
}

void YPresetInstance::ApplyOversamplingChoice(bool setUp)
{
    YAudioPlugin& plugin = GetPresetPlugin();
    const int32_t choice = m_Definition->GetOversamplingChoice().Get();
    plugin.SetOversamplingFactor(choice >= 0 && choice < 31 ? int32_t(1) << choice : 1);
    if (setUp) plugin.SetupAndUpdateLatency();
}

void YPresetInstance::StoreDefinitionState(const YStoreContext& context)
{
    YPluginDefinition& definition = *m_Definition;
    YDataTreeNode& node = *context.m_Node;
    const bool storing = context.IsStoring();
    YVariant value;

    YValuePowerOfTwo& choice = definition.GetOversamplingChoice();
    if (storing)
    {
        if (choice.Get() != 0)
        {
            value.SetInt(choice.Get());
            node.SetAttribute(Key("Oversampling"), value);
        }
    }
    else
    {
        choice.Set(node.HasAttribute(Key("Oversampling")) ? node.GetCachedAttribute().AsInt() : 0);
        choice.Clamp();
    }
    // Both ways: the factor follows the choice once it is stored or loaded.
    ApplyOversamplingChoice(false);

    if (storing)
    {
        if (definition.GetActiveSlot() != 0)
        {
            value.SetInt8(int8_t(definition.GetActiveSlot()));
            node.SetAttribute(Key("AB"), value);
        }
    }
    else
        definition.SetActiveSlot(node.HasAttribute(Key("AB")) && node.GetCachedAttribute().AsInt() != 0 ? 1 : 0);
    UpdateABSwitches();
    StoreInstanceKeys(context);

    // The current presets of every ID in both slots.
    const bool folders = definition.GetDescriptionInt("presetfolders", 1) != 0;
    static const char* const kFolderKeys[2] = {"PresetFolderA", "PresetFolderB"};
    static const char* const kNameKeys[2] = {"PresetNameA", "PresetNameB"};
    // Per ID: the folders of both slots, then the names of both slots.
    for (int32_t i = 0; i < definition.GetPresetIDCount(); ++i)
        for (int32_t kind = folders ? 0 : 1; kind < 2; ++kind)
        {
            for (int32_t slot = 0; slot < 2; ++slot)
            {
                YString keyText = YString::FromCString(kind == 0 ? kFolderKeys[slot] : kNameKeys[slot]);
                keyText.Append(definition.GetPresetID(i));
                const YHashedKey key = YHashedKey::FromText(keyText);
                YString& text = kind == 0 ? definition.CurrentFolder(slot, i) : definition.CurrentName(slot, i);
                if (storing)
                {
                    if (text.IsEmpty()) continue;
                    value.SetText(text);
                    node.SetAttribute(key, value);
                }
                else
                    text = node.GetAttributeString(key, kind == 0 ? YString() : YString("INIT"));
            }
        }

    StoreModuleList(context, definition.GetStoreModules());

    if (storing)
    {
        CaptureABSlot();
        StoreSlot(node, "a", definition.GetSlotValues(0));
        StoreSlot(node, "b", definition.GetSlotValues(1));
    }
    else
    {
        const int32_t controls = GetMacroControlCount();
        std::vector<double> defaults(size_t(definition.GetSlotValues(0).GetCount()), 0.0);
        for (size_t i = 0; i < defaults.size() && int32_t(i) < controls; ++i)
            defaults[i] = GetMacroControl(int32_t(i))->m_Value.Value().GetDefault();
        LoadSlot(node, "a", definition.GetSlotValues(0), defaults);
        LoadSlot(node, "b", definition.GetSlotValues(1), defaults);
        ApplyABSlot(false);
    }
    definition.SetSlotsFilled(true);
}
