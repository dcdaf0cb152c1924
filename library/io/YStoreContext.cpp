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

void YStoreContext::StoreParameterMarker()
{
    const YHashedKey key = YHashedKey::FromLiteral("#");
    if (IsStoring())
    {
        YVariant v;
        v.SetBool(true);
        m_Node->SetAttribute(key, v);
        return;
    }
    const bool current = m_Node->HasAttribute(key) && m_Node->GetCachedAttribute().AsBool();
    m_Flags = uint8_t(current ? m_Flags | kCurrentKeys : m_Flags & ~kCurrentKeys);
}

namespace
{
// The numbered-list walk of both element types: differs decides whether a value is written, set
// fills the attribute, get reads a stored value (an attribute or an older sub-item's "value").
template <class T, class Differs, class Set, class Get>
void StoreNumbered(const YStoreContext& context, T* values, int32_t count, const YString& prefix, int32_t first,
                   T fallback, Differs differs, Set set, Get get)
{
    YDataTreeNode& node = *context.m_Node;
    for (int32_t i = 0; i < count; ++i)
    {
        YString name(prefix);
        name.Append(YString::FromInteger(first + i));
        const YHashedKey key = YHashedKey::FromText(name);
        if (context.IsStoring())
        {
            if (!differs(values[i], fallback)) continue;
            YVariant v;
            set(v, values[i]);
            node.SetAttribute(key, v);
            continue;
        }
        if (node.HasSubItem(name))
            values[i] = get(node.GetCachedSubItem()->GetAttribute(YHashedKey::FromLiteral("value")));
        else if (node.HasAttribute(key))
            values[i] = get(node.GetCachedAttribute());
        else
            values[i] = fallback;
    }
}
}  // namespace

void YStoreContext::StoreNumberedDoubles(double* values, int32_t count, const YString& prefix, int32_t first,
                                         double fallback) const
{
    // A text parses with a decimal comma too; a stored double keeps every bit.
    StoreNumbered(
        *this, values, count, prefix, first, fallback, [](double a, double b) { return std::fabs(a - b) >= 1e-10; },
        [](YVariant& v, double x) { v.SetDouble(x); }, [](const YVariant& v) { return v.AsDouble(); });
}

void YStoreContext::StoreNumberedInts(int32_t* values, int32_t count, const YString& prefix, int32_t first,
                                      int32_t fallback) const
{
    StoreNumbered(
        *this, values, count, prefix, first, fallback, [](int32_t a, int32_t b) { return a != b; },
        [](YVariant& v, int32_t x) { v.SetInt(x); }, [](const YVariant& v) { return v.AsInt(); });
}
