// Attribute helpers of the stores that serve both directions with one key order: storing writes
// an attribute only when the caller says so (usually when the value differs from its default),
// loading gives the default for a missing attribute. Keys are literals.
#pragma once

#include "core/YKeywordTableT.h"
#include "core/YString.h"
#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"

#include <cmath>
#include <cstdint>

namespace YStoreAttributes
{
inline YHashedKey Key(const char* literal) { return YHashedKey::FromLiteral(literal); }

inline void WriteBool(YDataTreeNode& node, const char* key, bool value)
{
    YVariant v;
    v.SetBool(value);
    node.SetAttribute(Key(key), v);
}
inline void WriteInt(YDataTreeNode& node, const char* key, int32_t value)
{
    YVariant v;
    v.SetInt(value);
    node.SetAttribute(Key(key), v);
}
inline void WriteDouble(YDataTreeNode& node, const char* key, double value)
{
    YVariant v;
    v.SetDouble(value);
    node.SetAttribute(Key(key), v);
}
inline void WriteText(YDataTreeNode& node, const YHashedKey& key, const YString& value)
{
    YVariant v;
    v.SetText(value);
    node.SetAttribute(key, v);
}
inline void WriteText(YDataTreeNode& node, const char* key, const YString& value) { WriteText(node, Key(key), value); }

// Boolean: an int8 0 or 1, written when write is set; read through AsBool.
inline void Bool(const YStoreContext& context, const char* key, bool& value, bool fallback, bool write)
{
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
    {
        if (write) WriteBool(node, key, value);
    }
    else
        value = node.HasAttribute(Key(key)) ? node.GetCachedAttribute().AsBool() : fallback;
}
inline void Int(const YStoreContext& context, const char* key, int32_t& value, int32_t fallback, bool write)
{
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
    {
        if (write) WriteInt(node, key, value);
    }
    else
        value = node.HasAttribute(Key(key)) ? node.GetCachedAttribute().AsInt() : fallback;
}
// Real: a double, written when it differs from fallback by 1e-10 or more.
inline void Double(const YStoreContext& context, const char* key, double& value, double fallback)
{
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
    {
        if (std::fabs(value - fallback) >= 1e-10) WriteDouble(node, key, value);
    }
    else
        value = node.HasAttribute(Key(key)) ? node.GetCachedAttribute().AsDouble() : fallback;
}
// Text: written when write is set.
inline void Text(const YStoreContext& context, const YHashedKey& key, YString& value, bool write)
{
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
    {
        if (write) WriteText(node, key, value);
    }
    else if (node.HasAttribute(key))
        node.GetCachedAttribute().ToString(value);
    else
        value.Clear();
}
inline void Text(const YStoreContext& context, const char* key, YString& value, bool write)
{
    Text(context, Key(key), value, write);
}
// A name from a list of count names, stored as its text: name(i) gives item i's text and find
// maps a stored text to an index (negative: unknown). Written when write is set (an index outside
// the list writes nothing); read back, a missing key gives missing and an empty or unknown text
// gives foreign.
template <class Name, class Find>
void NamedItem(const YStoreContext& context, const char* key, int32_t& index, int32_t count, Name name, Find find,
               bool write, int32_t missing, int32_t foreign)
{
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
    {
        if (write && index >= 0 && index < count) WriteText(node, key, YString::FromCString(name(index)));
        return;
    }
    if (!node.HasAttribute(Key(key)))
    {
        index = missing;
        return;
    }
    YString text;
    node.GetCachedAttribute().ToString(text);
    const int32_t found = text.IsEmpty() ? -1 : find(text);
    index = found < 0 ? foreign : found;
}
// Item text: an index into a keyword table, written as its keyword when write is set; read back
// through the table (case and accents ignored), a missing key giving fallback and an empty or
// unknown text item 0.
template <int N>
void Item(const YStoreContext& context, const char* key, int32_t& index, YKeywordTableT<N>& table, int32_t fallback,
          bool write)
{
    NamedItem(
        context, key, index, N, [&](int32_t i) { return table.GetKeyword(i); },
        [&](const YString& text) { return table.Find(text); }, write, fallback, 0);
}
}  // namespace YStoreAttributes
