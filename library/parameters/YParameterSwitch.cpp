#include "parameters/YParameterSwitch.h"
#include "parameters/YParameterModulation.h"

#include "core/YVariant.h"
#include "io/YDataTreeNode.h"

namespace
{
bool IsZeroText(const YString& text) { return text.CompareNoCase(YString("0")) == 0; }

void WriteBool(YDataTreeNode& node, const YString& key, bool on)
{
    YVariant value;
    value.SetBool(on);
    node.SetAttribute(YHashedKey::FromText(key), value);
}

// The sub-item key + "PresetManager" in which a group's presets keep their current preset;
// removed again when it is left empty.
void StorePresets(YGroupPresets& presets, const YStoreContext& context, const YString& key)
{
    YString name(key);
    name.Append(YString("PresetManager"));
    YDataTreeNode* sub = context.m_Node->GetOrAddSubItem(name);
    YStoreContext inner;
    inner.m_Flags = uint8_t(context.m_Flags & (YStoreContext::kStore | YStoreContext::kCurrentKeys));
    inner.m_Node = sub;
    presets.StoreCurrentPreset(inner);
    if (sub->m_Attributes.m_Count == 0 && sub->m_SubItems.m_Count == 0) sub->Unlink();
}
}  // namespace

// ---- YParameterSwitch -----------------------------------------------------------------------

YParameterSwitch::~YParameterSwitch() = default;

bool YParameterSwitch::SetNormalized(double x)
{
    const bool on = x >= 0.5;
    if (on == m_State.Get()) return false;
    Set(on);
    PostGUIUpdate(x);
    NotifyChanged();
    return true;
}

YString YParameterSwitch::NormalizedToText(double x) const { return x >= 0.5 ? YString("On") : YString("Off"); }

double YParameterSwitch::TextToNormalized(const YString& text) const { return IsZeroText(text) ? 0.0 : 1.0; }

void YParameterSwitch::Store(const YStoreContext& context, bool force)
{
    if (!MayStore(context)) return;
    if (context.IsStoring())
    {
        if (!force && m_State.Get() == GetDefault()) return;
        WriteBool(*context.m_Node, GetReferenceText(true, false), m_State.Get());
        return;
    }
    const YHashedKey key = YHashedKey::FromText(GetReferenceText(context.IsCurrentFormat(), false));
    const bool on = context.m_Node->HasAttribute(key) ? context.m_Node->GetAttribute(key).AsInt() != 0 : GetDefault();
    m_State.m_Changed = 1;
    if (on != m_State.Get()) *m_State.m_Value = on ? 1 : 0;
}

void YParameterSwitch::Register(YParameterOwner* owner, const YString& id, const YString& displayName,
                                const YString& helpText, bool value, int32_t intOption, bool flag)
{
    YParameter::Register(owner, id, displayName, helpText);
    SetOption(kOptionAppliedAtOnce, true);
    m_State.m_Default = value ? 1 : 0;
    Set(value);
    m_SwitchOptions = uint8_t((m_SwitchOptions & 0xF0) | (flag ? 0x01 : 0x04) | 0x08);
    m_SecondValue = intOption;
    m_Reserved64 = 0;
}

void YParameterSwitch::StoreAttribute(const YStoreContext& context, const YString& key, bool defaultValue)
{
    const YHashedKey hashed = YHashedKey::FromText(key);
    if (context.IsStoring())
    {
        if (m_State.Get() != defaultValue) WriteBool(*context.m_Node, key, m_State.Get());
        return;
    }
    const bool on =
        context.m_Node->HasAttribute(hashed) ? context.m_Node->GetAttribute(hashed).AsBool() : defaultValue;
    *m_State.m_Value = on ? 1 : 0;
}

// ---- YParameterGroup ------------------------------------------------------------------------

YParameterGroup::~YParameterGroup() = default;

bool YParameterGroup::SetNormalized(double x)
{
    const bool on = x >= 0.5;
    if (on == m_State.Get()) return false;
    Set(on);
    PostGUIUpdate(x);
    return true;
}

YString YParameterGroup::NormalizedToText(double x) const { return x >= 0.5 ? YString("On") : YString("Off"); }

double YParameterGroup::TextToNormalized(const YString& text) const { return IsZeroText(text) ? 0.0 : 1.0; }

void YParameterGroup::RandomizePanel()
{
    if (m_Randomizer) m_Randomizer->Randomize();
}

void YParameterGroup::Store(const YStoreContext& context, bool force)
{
    if (!MayStore(context)) return;
    const YString key = GetReferenceText(context.IsStoring() || context.IsCurrentFormat(), false);
    YString collapsedKey(key);
    collapsedKey.Append(YString("Collapsed"));
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
    {
        if ((m_PanelOptions & kPanelStoreValue) && (force || m_State.Get() != GetDefault()))
            WriteBool(node, key, m_State.Get());
        if ((m_PanelOptions & kPanelStoreCollapsed) && (m_Collapsed != 0 || (m_PanelOptions & kPanelCollapsedByDefault)))
            WriteBool(node, collapsedKey, m_Collapsed != 0);
    }
    else
    {
        if (m_PanelOptions & kPanelStoreValue)
        {
            const YHashedKey hashed = YHashedKey::FromText(key);
            *m_State.m_Value = (node.HasAttribute(hashed) ? node.GetAttribute(hashed).AsInt() != 0 : GetDefault()) ? 1 : 0;
            m_State.m_Changed = 1;
        }
        // A preset tree keeps the editor's panel layout as it is.
        if ((m_PanelOptions & kPanelStoreCollapsed) && !context.IsPresetTree())
        {
            const YHashedKey hashed = YHashedKey::FromText(collapsedKey);
            m_Collapsed = node.HasAttribute(hashed) ? uint8_t(node.GetAttribute(hashed).AsInt())
                          : (m_PanelOptions & kPanelCollapsedByDefault) ? 255
                                                                         : 0;
        }
    }
    if (m_Presets) StorePresets(*m_Presets, context, GetReferenceText(true, false));
}

void YParameterGroup::DetachControl()
{
    m_Control = nullptr;
    m_PanelControl = nullptr;
}

void YParameterGroup::UpdateControl()
{
    if (!m_Control) return;
    if ((m_GroupOptions & kGroupShowValue) || (m_PanelOptions & kPanelStoreValue))
        m_Control->SetStateBit(1, m_State.Get());
    m_Control->SetEnabledBit(HasOption(kOptionEnabled));
    m_Control->SetVisible((m_DisplayFlags & kDisplayVisible) != 0);
}

void YParameterGroup::RefreshControl()
{
    UpdateControl();
    if (m_Presets) m_Presets->NotifyPresetFiles();
}

void YParameterGroup::ReloadPresets()
{
    if (m_Presets) m_Presets->Reload();
}

void YParameterGroup::ResetPanelState()
{
    m_PanelOptions = uint8_t(m_PanelOptions & ~(kPanelStoreCollapsed | kPanelCollapsedByDefault));
    m_Collapsed = 0;
    m_GroupOptions = uint8_t(m_GroupOptions & ~0x3F);
    m_GroupFlags = 0x50;
    m_EditorKind = 2;
    SetOption(1u << 17, false);
}

void YParameterGroup::Register(YParameterOwner* owner, const YString& id, const YString& displayName,
                               const YString& helpText, bool option)
{
    ResetPanelState();
    YParameter::Register(owner, id, displayName, helpText);
    SetOption(kOptionAppliedAtOnce, true);
    m_PanelOptions = uint8_t(m_PanelOptions & ~kPanelStoreValue);
    m_GroupOptions = uint8_t(option ? m_GroupOptions | kGroupOption : m_GroupOptions & ~kGroupOption);
    m_State.m_Default = 0;
    Set(false);
    SetOption(kOptionGroupSwitch, true);
}

void YParameterGroup::RegisterWithValue(YParameterOwner* owner, const YString& id, const YString& displayName,
                                        const YString& helpText, bool option, bool value)
{
    ResetPanelState();
    YParameter::Register(owner, id, displayName, helpText);
    SetOption(kOptionAppliedAtOnce, true);
    m_PanelOptions = uint8_t(m_PanelOptions | kPanelStoreValue);
    m_GroupOptions = uint8_t(option ? m_GroupOptions | kGroupOption : m_GroupOptions & ~kGroupOption);
    m_State.m_Default = value ? 1 : 0;
    Set(value);
}

void YParameterGroup::RegisterHidden(YParameterOwner* owner, const YString& displayName)
{
    Register(owner, YString("~"), displayName, YString(), false);
    SetDisplayFlag(kDisplayHiddenGroup, true);
}
