// The product's stored state: its own keys, the settings of the modules it stores itself and the
// A/B values of the public macro controls. The chain is not part of it: it is the built-in one.
#include "CustomPlugin.h"
#include "CustomPluginControls.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YHashedKey.h"
#include "core/YVariant.h"
#include "engine/YCustomPluginState.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"

#include <algorithm>

namespace
{
YHashedKey Key(const YString& name) { return YHashedKey::FromText(name); }

// An 8-bit attribute written when non-zero; restore gives 0 when it is missing.
uint8_t StoreByte(const YStoreContext& context, const char* name, uint8_t value)
{
    YDataTreeNode& node = *context.m_Node;
    const YHashedKey key = Key(YString::FromCString(name));
    if (context.IsStoring())
    {
        if (value != 0)
        {
            YVariant v;
            v.SetInt8(int8_t(value));
            node.SetAttribute(key, v);
        }
        return value;
    }
    return node.HasAttribute(key) && node.GetAttribute(key).AsBool() ? 1 : 0;
}

// A text attribute written when not empty; restore gives the empty text when it is missing.
void StoreText(const YStoreContext& context, const YString& name, YString& text)
{
    YDataTreeNode& node = *context.m_Node;
    const YHashedKey key = Key(name);
    if (context.IsStoring())
    {
        if (!text.IsEmpty())
        {
            YVariant v;
            v.SetText(text);
            node.SetAttribute(key, v);
        }
        return;
    }
    text.Clear();
    if (node.HasAttribute(key)) node.GetAttribute(key).GetText(text);
}

YString Suffixed(const char* word, const YString& suffix)
{
    YString text = YString::FromCString(word);
    text.Append(suffix);
    return text;
}
}  // namespace

void CustomPlugin::Store(const YStoreContext& context)
{
    if (!context.m_Node) return;
    YCustomPluginState& state = *GetCustomState();
    YDataTreeNode& node = *context.m_Node;
    const bool storing = context.IsStoring();
    try
    {
        // Bypass and oversampling.
        const uint8_t bypass = StoreByte(context, "Bypass", IsBypassed() ? 1 : 0);
        if (!storing) SetBypass(bypass != 0);
        YValuePowerOfTwo& oversampling = state.GetOversampling();
        const YHashedKey oversamplingKey = Key(YString("Oversampling"));
        if (storing)
        {
            if (oversampling.Get() != 0)
            {
                YVariant v;
                v.SetInt(oversampling.Get());
                node.SetAttribute(oversamplingKey, v);
            }
        }
        else
            oversampling.Set(node.HasAttribute(oversamplingKey) ? node.GetAttribute(oversamplingKey).AsInt() : 0);
        const int64_t factor = int64_t(1) << (uint32_t(oversampling.Get()) % 32u);
        for (int32_t i = 0; i < kOversamplingIndexCount; ++i)
            if (kOversamplingFactors[i] == factor && GetOversamplingIndex() != i) SetOversamplingIndex(i);

        // The A/B slot.
        const uint8_t slot = StoreByte(context, "AB", state.GetCurrentSlot());
        if (!storing) state.SetCurrentSlot(slot);
        state.UpdateABSwitches();

        // The editor size, only for a resizable editor.
        if (m_EditorResizable)
        {
            const YHashedKey key = Key(YString("EditorSize2"));
            if (storing)
            {
                YFormat text(YString("{0.6},{1.6}"));
                text.AddInteger(m_EditorWidth).AddInteger(m_EditorHeight);
                YVariant v;
                v.SetText(text.GetText());
                node.SetAttribute(key, v);
            }
            else if (node.HasAttribute(key))
            {
                YString text;
                node.GetAttribute(key).GetText(text);
                int32_t size[2] = {0, 0};
                {
                    YFormatScanner scan(YString("{0},{1}"), text);
                    scan.ReadInt(size[0]).ReadInt(size[1]);
                    if (scan.GetFieldCount() != 2)
                    {
                        size[0] = size[1] = 0;
                        YFormatScanner again(YString("{0};{1}"), text);
                        again.ReadInt(size[0]).ReadInt(size[1]);
                    }
                }
                SetEditorSize(size[0], size[1]);
            }
        }

        // Preset folders and names of every preset manager.
        const bool folders = ReadPresetFolders(state) != 0;
        for (int32_t m = 0; m < state.GetPresetManagerCount(); ++m)
        {
            const YString suffix = m == 0 ? YString() : state.GetPresetId(m);
            if (folders)
                for (int32_t s = 0; s < 2; ++s)
                {
                    YString text = state.GetPresetFolder(s, m);
                    StoreText(context, Suffixed(s == 0 ? "PresetFolderA" : "PresetFolderB", suffix), text);
                    if (!storing) state.SetPresetFolder(s, m, text);
                }
            for (int32_t s = 0; s < 2; ++s)
            {
                YString text = state.GetPresetName(s, m);
                StoreText(context, Suffixed(s == 0 ? "PresetNameA" : "PresetNameB", suffix), text);
                if (!storing) state.SetPresetName(s, m, text);
            }
        }

        // The modules the product stores itself.
        for (const YCustomPluginState::StoredModule& entry : state.GetStoredModules())
        {
            if (!entry.inPresets && context.IsPresetTree()) continue;
            YDataTreeNode* sub = node.GetOrAddSubItem(entry.name);
            if (entry.module) entry.module->Store(context.On(sub));
        }

        // The A/B values of the public macro controls.
        const int32_t publicCount = std::min<int32_t>(int32_t(state.GetSlotValues(0).size()), GetMultiParameterCountInUse());
        if (storing)
        {
            std::vector<double>& current = state.GetSlotValues(state.GetCurrentSlot());
            for (int32_t i = 0; i < publicCount; ++i)
                current[size_t(i)] = GetMultiParameterAt(i).m_Value.Value().Get();
            if (!state.AreSlotsInitialized())
            {
                state.GetSlotValues(1 - state.GetCurrentSlot()) = current;
                state.SetSlotsInitialized(true);
            }
        }
        for (int32_t s = 0; s < 2; ++s)
        {
            std::vector<double>& values = state.GetSlotValues(s);
            YDataTreeNode* sub = node.GetOrAddSubItem(YString::FromCString(s == 0 ? "a" : "b"));
            if (storing)
            {
                sub->SetValueData(values.data(), int64_t(values.size() * sizeof(double)), true);
                continue;
            }
            const int64_t read = values.empty() ? 0 : sub->GetValueData(values.data(), int64_t(values.size() * sizeof(double)), true, 2);
            for (int32_t i = int32_t(read / 8); i < publicCount; ++i)
                values[size_t(i)] = GetMultiParameterAt(i).m_Value.Value().GetDefault();
        }

        if (!storing)
        {
            const std::vector<double>& values = state.GetSlotValues(state.GetCurrentSlot());
            for (int32_t i = 0; i < publicCount; ++i)
            {
                YMultiParameter& mp = GetMultiParameterAt(i);
                if (!mp.m_Storable) continue;
                mp.SetAutomationTarget(values[size_t(i)]);
                mp.Apply(false, true);
            }
        }
        state.SetSlotsInitialized(true);
    }
    catch (const YException&)
    {
        // Ends the store; the keys handled so far keep their values.
    }
    catch (...)
    {
        YFormat text(YString("SYSTEM EXCEPTION! {0}"));
        text.AddString(YString("CustomPlugin::Store"));
        YDebugLog(text.GetText());
    }
}

void CustomPlugin::StoreEngineSettings(const YStoreContext& context) { YAudioPluginModular::Store(context); }
