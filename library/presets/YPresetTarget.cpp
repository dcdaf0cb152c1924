#include "presets/YPresetTarget.h"

#include "io/YDataTreeNode.h"

YPresetTarget::~YPresetTarget() = default;

bool YPresetTarget::GetPresetCaption(YDataTreeNode& preset, YString& caption)
{
    const YHashedKey key = YHashedKey::FromLiteral("name");
    if (!preset.HasAttribute(key)) return false;
    YString name;
    preset.GetCachedAttribute().ToString(name);
    caption = name.IsEmpty() ? YString("Unnamed preset") : name;
    return true;
}
