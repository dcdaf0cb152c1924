#include "plugin/YSettingsValueParameter.h"

void YSettingsValueParameter::SetTargetNormalized(double x)
{
    m_Source->SetValueTarget(m_Index, x, 0);
    if (HasOption(kOptionMarksOwner) && m_Owner) m_Owner->SetPendingUpdate();
    YEventValue args;
    args.m_Sender = this;
    m_ValueChangedEvent.ExecuteImmediately(args);
}

bool YSettingsValueParameter::SetNormalized(double x)
{
    const bool changed = m_Source->SetValueNormalized(m_Index, x, 0);
    PostGUIUpdate();
    return changed;
}
