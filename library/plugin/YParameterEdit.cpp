#include "plugin/YParameterEdit.h"

#include <algorithm>

bool YParameterEdit::AddPoint(int32_t offset, double value)
{
    if (m_PointCount >= kMaxPoints) return false;
    m_Points[m_PointCount++] = YParameterEditPoint{offset, value};
    return true;
}

void YParameterEdit::DropFirstPoint()
{
    if (m_PointCount == 0) return;
    std::copy(m_Points + 1, m_Points + m_PointCount, m_Points);
    --m_PointCount;
}

void YParameterEdit::InsertPoint(int32_t position, double value)
{
    if (position == kEndOfBlock && m_PointCount >= 2)
    {
        // Later points would lie before the end of the block and then win over it.
        m_Points[1] = YParameterEditPoint{position, value};
        m_PointCount = 2;
        return;
    }
    int32_t k = 0;
    while (k < m_PointCount && m_Points[k].m_Offset < position) ++k;
    if (k < m_PointCount - 1 && m_Points[k].m_Offset == position) ++k;
    if (k >= kMaxPoints) k = kMaxPoints - 1;
    m_Points[k] = YParameterEditPoint{position, value};
    m_PointCount = k + 1;
}

double YParameterEdit::GetValue() const
{
    if (m_PointCount == 0) return 0.0;
    const YParameterEditPoint& p0 = m_Points[0];
    const YParameterEditPoint& p1 = m_Points[m_PointCount > 1 ? 1 : 0];
    const double c = p0.m_Offset, e = p1.m_Offset;
    if (c > 0) return p0.m_Value;
    // A ramp whose points coincide has arrived.
    if (e - c <= 0) return std::clamp(p1.m_Value, 0.0, 1.0);
    const double t = std::min(e - c, -c);
    return std::clamp(p0.m_Value + t * (p1.m_Value - p0.m_Value) / (e - c), 0.0, 1.0);
}

int32_t YParameterEdit::GetNextPointOffset() const
{
    if (m_PointCount == 0) return kEndOfBlock;
    if (m_Points[0].m_Offset > 0 || m_PointCount == 1) return m_Points[0].m_Offset;
    return m_Points[1].m_Offset;
}

void YParameterEdit::Clear()
{
    m_Target = nullptr;
    m_Row = -1;
    m_Smooth = false;
    m_PointCount = 0;
    m_Previous = nullptr;
    m_Next = nullptr;
}

void YParameterEditList::Reserve(int32_t count)
{
    while (int32_t(m_Storage.size()) < count)
    {
        m_Storage.push_back(std::make_unique<YParameterEdit>());
        YParameterEdit* edit = m_Storage.back().get();
        edit->m_Next = m_Free;
        m_Free = edit;
        ++m_FreeCount;
    }
}

YParameterEdit* YParameterEditList::TakeFree(YAutomationTarget* target, int32_t row, bool smooth)
{
    if (!m_Free) Reserve(int32_t(m_Storage.size()) + 1);
    YParameterEdit* edit = m_Free;
    m_Free = edit->m_Next;
    --m_FreeCount;
    edit->Clear();
    edit->m_Target = target;
    edit->m_Row = row;
    edit->m_Smooth = smooth;
    return edit;
}

YParameterEdit* YParameterEditList::AddFirst(YAutomationTarget* target, int32_t row, bool smooth)
{
    YParameterEdit* edit = TakeFree(target, row, smooth);
    edit->m_Next = m_Head;
    if (m_Head)
        m_Head->m_Previous = edit;
    else
        m_Tail = edit;
    m_Head = edit;
    ++m_Count;
    return edit;
}

YParameterEdit* YParameterEditList::Find(int32_t row) const
{
    for (YParameterEdit* e = m_Head; e; e = e->m_Next)
        if (e->m_Row == row) return e;
    return nullptr;
}

YParameterEdit* YParameterEditList::Add(YAutomationTarget* target, int32_t row, bool smooth)
{
    YParameterEdit* edit = TakeFree(target, row, smooth);
    edit->m_Previous = m_Tail;
    if (m_Tail)
        m_Tail->m_Next = edit;
    else
        m_Head = edit;
    m_Tail = edit;
    ++m_Count;
    return edit;
}

void YParameterEditList::Recycle(YParameterEdit* edit)
{
    if (edit->m_Previous)
        edit->m_Previous->m_Next = edit->m_Next;
    else
        m_Head = edit->m_Next;
    if (edit->m_Next)
        edit->m_Next->m_Previous = edit->m_Previous;
    else
        m_Tail = edit->m_Previous;
    --m_Count;
    edit->m_Previous = nullptr;
    edit->m_Next = m_Free;
    m_Free = edit;
    ++m_FreeCount;
}

void YParameterEditList::RecycleAll()
{
    while (m_Head) Recycle(m_Head);
}
