#include "io/YStoreContext.h"

#include "io/YDataTreeNode.h"

#include <cmath>

bool YStoreContext::IsPresetTree() const
{
    const YDataTreeNode* root = m_Node;
    if (!root) return false;
    while (root->m_Parent) root = root->m_Parent;
    return (root->m_Flags & kPresetTreeFlag) != 0;
}

void YStoreContext::StoreNumberedDoubles(double* values, int32_t count, const YString& prefix, int32_t first,
                                         double fallback) const
{
    for (int32_t i = 0; i < count; ++i)
    {
        YString name(prefix);
        name.Append(YString::FromInteger(first + i));
        const YHashedKey key = YHashedKey::FromText(name);
        if (IsStoring())
        {
            if (std::fabs(values[i] - fallback) < 1e-10) continue;
            YVariant v;
            v.SetDouble(values[i]);
            m_Node->SetAttribute(key, v);
            continue;
        }
        // A text parses with a decimal comma too; a stored double keeps every bit.
        if (m_Node->HasSubItem(name))
            values[i] = m_Node->GetCachedSubItem()->GetAttribute(YHashedKey::FromLiteral("value")).AsDouble();
        else if (m_Node->HasAttribute(key))
            values[i] = m_Node->GetCachedAttribute().AsDouble();
        else
            values[i] = fallback;
    }
}

void YStoreContext::StoreNumberedInts(int32_t* values, int32_t count, const YString& prefix, int32_t first,
                                      int32_t fallback) const
{
    for (int32_t i = 0; i < count; ++i)
    {
        YString name(prefix);
        name.Append(YString::FromInteger(first + i));
        const YHashedKey key = YHashedKey::FromText(name);
        if (IsStoring())
        {
            if (values[i] == fallback) continue;
            YVariant v;
            v.SetInt(values[i]);
            m_Node->SetAttribute(key, v);
            continue;
        }
        if (m_Node->HasSubItem(name))
            values[i] = m_Node->GetCachedSubItem()->GetAttribute(YHashedKey::FromLiteral("value")).AsInt();
        else if (m_Node->HasAttribute(key))
            values[i] = m_Node->GetCachedAttribute().AsInt();
        else
            values[i] = fallback;
    }
}
