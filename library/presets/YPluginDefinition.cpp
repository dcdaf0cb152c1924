#include "presets/YPluginDefinition.h"

#include "core/YException.h"

YPluginDefinition::YPluginDefinition()
{
    m_ASwitch.SetName(YString4("value"));
    m_BSwitch.SetName(YString4("value"));
    m_ASwitch.SetRange(0, 1);
    m_BSwitch.SetRange(0, 1);
    m_OversamplingChoice.SetName(YString4("value"));
    m_OversamplingChoice.SetRange(0, 3);
    AddPresetID(YString());
}

YPluginDefinition::~YPluginDefinition() = default;

int32_t YPluginDefinition::GetDescriptionInt(const char* key, int32_t defaultValue) const
{
    const YDataTreeAttribute* entry = m_Attributes.Find(YHashedKey::FromLiteral(key));
    return entry ? entry->m_Value.AsInt() : defaultValue;
}

YString YPluginDefinition::GetDescriptionText(const char* key, const YString& defaultValue) const
{
    return GetAttributeString(YHashedKey::FromLiteral(key), defaultValue);
}

void YPluginDefinition::UpdateABSwitches()
{
    m_ASwitch.Set(m_ActiveSlot == 0 ? 1 : 0);
    m_BSwitch.Set(m_ActiveSlot == 1 ? 1 : 0);
}

void YPluginDefinition::AddPresetID(const YString& id)
{
    m_PresetIDs.Add(id);
    for (int32_t slot = 0; slot < 2; ++slot)
    {
        m_CurrentFolders[slot].Add(YString());
        m_CurrentNames[slot].Add(YString("INIT"));
    }
}

int32_t YPluginDefinition::FindPresetID(const YString& id) const
{
    for (int32_t i = 0; i < m_PresetIDs.GetCount(); ++i)
        if (m_PresetIDs[i].CompareNoCase(id) == 0) return i;
    throw YException(YString("Unknown preset ID."));
}

namespace
{
int32_t CapacityFor(int32_t count)
{
    if (count <= 2) return count;
    int32_t capacity = 1;
    while (capacity < count) capacity <<= 1;
    return capacity;
}
}  // namespace

void YPluginDefinition::Resize(YDoubleArray& array, int32_t count)
{
    if (count < 0) count = 0;
    array.Clear(false, true);
    array.SetCapacity(CapacityFor(count));
    for (int32_t i = 0; i < count; ++i) array.Append(0.0);
}

void YPluginDefinition::Assign(YDoubleArray& destination, const YDoubleArray& source)
{
    if (&destination == &source) return;
    Resize(destination, source.GetCount());
    for (int32_t i = 0; i < source.GetCount(); ++i) destination[i] = source[i];
}

void YPluginDefinition::Assign(YStringArray& destination, const YStringArray& source)
{
    if (&destination == &source) return;
    destination.Clear(false, true);
    destination.SetCapacity(CapacityFor(source.GetCount()));
    for (int32_t i = 0; i < source.GetCount(); ++i) destination.Add(source[i]);
}
