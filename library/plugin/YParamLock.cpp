#include "plugin/YParamLock.h"

#include "io/YStoreContext.h"
#include "parameters/YParameter.h"
#include "parameters/YParameterLink.h"
#include "parameters/YParameterRangeForward.h"
#include "parameters/YStoreAttributes.h"
#include "parameters/YStoredLinkList.h"

#include <algorithm>
#include <memory>

YParamLock::YParamLock(YParameterLinkHost* owner) : m_Owner(owner) { CreateRangeParameters(); }

bool YParamLock::CreateRangeParameters()
{
    return YParameterRangeRecord::UpdateRecords(m_RangeRecords, this, m_RangesEnabled);
}

YParamLock::~YParamLock() = default;

YParameterLink* YParamLock::AddLink(const YString& parameterId)
{
    auto link = std::make_unique<YParameterLink>(m_Owner);
    link->SetTargetName(parameterId);
    link->ResolveTarget();
    YLock lock(m_Lock, true);
    m_Links.Append(link.get());
    return link.release();
}

void YParamLock::Clear()
{
    YLock lock(m_Lock, true);
    m_Links.Clear();
    m_Enabled = false;
    m_PendingChange = false;
}

void YParamLock::StoreLinks(const YStoreContext& context)
{
    auto create = [this] { return std::make_unique<YParameterLink>(m_Owner); };
    auto store = [](YParameterLink& link, const YStoreContext& c) { link.Store(c); };
    if (context.IsStoring())
    {
        YStoredLinkList::StoreList(context, m_Links, YString("Parameter"), false, create, store);
        return;
    }
    // Loaded aside and swapped in, so that nobody walks a half-loaded list; a link that fails to
    // load is dropped with the links after it, the ones before stay.
    YObjectArrayT<YParameterLink> loaded;
    auto takeOver = [&] {
        YLock lock(m_Lock, true);
        m_Links.Clear();
        for (int32_t i = 0; i < loaded.GetCount(); ++i) m_Links.Append(loaded[i]);
        loaded.Clear(true);
    };
    try
    {
        YStoredLinkList::StoreList(context, loaded, YString("Parameter"), true, create, store);
    }
    catch (...)
    {
        takeOver();
        throw;
    }
    takeOver();
}

void YParamLock::Store(const YStoreContext& context)
{
    YStoreAttributes::Bool(context, "Enabled", m_Enabled, false, m_Enabled);
    StoreLinks(context);
    if (!context.IsStoring()) m_PendingChange = false;
}

void YParamLock::ResolveLinks()
{
    YLock lock(m_Lock, true);
    for (int32_t i = 0; i < m_Links.GetCount(); ++i) m_Links[i]->ResolveTarget();
}

void YParamLock::BeginRestore()
{
    m_Active = m_Enabled;
    if (!m_Active) return;
    if (m_Depth == 0)
    {
        YLock lock(m_Lock, true);
        m_Remembered.clear();
        for (int32_t i = 0; i < m_Links.GetCount(); ++i)
        {
            YParameterLink* link = m_Links[i];
            const YParameterBase* target = link->HasValidTarget() ? m_Owner->GetParameter(link->GetTargetIndex()) : nullptr;
            double value = target ? target->GetNormalized() : 0.0;
            value = std::max(std::min(value, link->GetHigh()), link->GetLow());
            if (value != link->GetValueBackup()) link->SetValueBackup(value);
            if (target) m_Remembered.push_back(Remembered{link->GetTargetName(), value, link->IsEnabled()});
        }
    }
    ++m_Depth;
}

void YParamLock::EndRestore()
{
    if (!m_Active) return;
    if (m_Depth == 1)
    {
        YLock lock(m_Lock, true);
        // The restore may have rebuilt the parameter table: targets are found again by id.
        for (const Remembered& r : m_Remembered)
        {
            if (!r.m_PutBack) continue;
            const int32_t row = m_Owner->FindParameter(r.m_Target, nullptr);
            YParameterBase* target = row >= 0 && row < m_Owner->GetParameterCount() ? m_Owner->GetParameter(row) : nullptr;
            if (target && target->SetNormalized(r.m_Value)) target->SetTargetNormalized(r.m_Value);
        }
        m_Remembered.clear();
    }
    if (m_Depth > 0) --m_Depth;
}
