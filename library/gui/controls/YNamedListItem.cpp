#include "gui/controls/YNamedListItem.h"

#include "parameters/YValue.h"

bool YNamedListItem::SetFlags(uint32_t value)
{
    m_Flags = value;
    m_Changed = 1;
    const uint8_t on = value != 0 ? 1 : 0;
    if (*m_Switch != on) *m_Switch = on;
    return on != 0;
}

YImageRef YNamedListItem::GetLabel() const { return YImageRef(m_Name, YImageRef::kSingleLineCentred); }

int32_t YNamedListItem::Compare(const YListItem& other) const
{
    // Lists hold one kind of item; another kind has no name to compare with.
    const auto* named = dynamic_cast<const YNamedListItem*>(&other);
    return named ? m_Name.CompareNoCase(named->m_Name) : 0;
}

void YNamedListItem::SetValue(YValue* value, bool owned)
{
    if (m_OwnedValue.get() == value)
    {
        if (!owned) (void)m_OwnedValue.release();
    }
    else
        m_OwnedValue.reset(owned ? value : nullptr);
    m_Value = value;
}

void YImageListItem::SetValue(int32_t slot, YValue* value, bool owned)
{
    if (slot < 0 || slot > 1) return;
    if (m_OwnedValues[slot].get() == value)
    {
        if (!owned) (void)m_OwnedValues[slot].release();
    }
    else
        m_OwnedValues[slot].reset(owned ? value : nullptr);
    m_Values[slot] = value;
}
