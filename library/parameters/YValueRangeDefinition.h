// The range part of a value object's definition node, the same for every numeric width: "min",
// "max", "default" and "value", each taken only when present. "default" also sets the value;
// "value" without "default" becomes the default as well.
#pragma once

#include "core/YHashedKey.h"
#include "core/YString.h"
#include "io/YDataTreeNode.h"

// read turns an attribute's variant into the value's type; value offers Get and Set.
template <typename T, typename Read, typename Value>
void LoadRangeDefinition(YDataTreeNode& node, Read read, T& min, T& max, T& defaultValue, Value& value)
{
    auto has = [&node](const char* name) { return node.HasAttribute(YHashedKey::FromLiteral(name)); };
    auto get = [&](const char* name) { return T(read(node.GetAttribute(YHashedKey::FromLiteral(name)))); };
    if (has("min")) min = get("min");
    if (has("max")) max = get("max");
    const bool hasDefault = has("default");
    if (hasDefault)
    {
        defaultValue = get("default");
        value.Set(defaultValue);
    }
    if (has("value"))
    {
        value.Set(get("value"));
        if (!hasDefault) defaultValue = value.Get();
    }
}

// The "format" attribute of a definition node, when present, into format (a short string type).
template <typename Format>
void LoadFormatDefinition(YDataTreeNode& node, Format& format)
{
    const YHashedKey key = YHashedKey::FromLiteral("format");
    if (!node.HasAttribute(key)) return;
    YString text;
    node.GetAttribute(key).ToString(text);
    format = Format(text);
}
