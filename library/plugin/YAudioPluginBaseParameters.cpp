// The instance's parameter list as one stored whole or one panel at a time, the list-wide switch
// of the mark-the-owner option, and the release of the list.
#include "plugin/YAudioPluginBase.h"

#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "parameters/YParameter.h"
#include "parameters/YParameterSwitch.h"

namespace
{
// Stored forms drop the blanks from attribute keys when they load (a blank cannot stand in an
// XML name): a parameter whose key has blanks finds its value under the key without them, and
// takes that key back before it loads.
void FindKeyWithoutBlanks(YDataTreeNode& node, const YString& key)
{
    bool blank = false;
    for (int32_t i = 0; i < key.GetLength() && !blank; ++i) blank = key[i] <= u' ';
    if (!blank || node.HasAttribute(YHashedKey::FromText(key))) return;
    YString stripped(key);
    stripped.RemoveBlanks();
    if (node.HasAttribute(YHashedKey::FromText(stripped))) node.m_AttributeCache->m_Key.Set(key);
}

void StoreOne(YParameter& parameter, const YStoreContext& context, bool generic)
{
    if (!context.IsStoring())
        FindKeyWithoutBlanks(*context.m_Node, parameter.GetReferenceText(context.IsCurrentFormat(), generic));
    parameter.Store(context, generic);
}

// Whether a parameter starts a panel of its own: a tab set that is marked as a panel start, or a
// group switch that ends the run of parameters before it.
bool StartsPanel(YParameter& parameter)
{
    const int32_t type = parameter.GetType();
    if (type == YParameterBase::kTypeTabs)
        return (parameter.GetDisplayFlags() & YParameterBase::kDisplayPanelBoundary) != 0;
    if (type != YParameterBase::kTypeGroup) return false;
    const auto* group = dynamic_cast<const YParameterGroup*>(&parameter);
    return !group || (group->GetGroupOptions() & YParameterGroup::kGroupNotBoundary) == 0;
}
}  // namespace

void YAudioPluginBase::StoreParameters(YStoreContext& context)
{
    context.StoreParameterMarker();
    for (int32_t i = 0; i < GetParameterCount(); ++i)
    {
        YParameter* parameter = GetParameter(i);
        if (parameter->HasOption(YParameterBase::kOptionStored)) StoreOne(*parameter, context, false);
    }
}

bool YAudioPluginBase::StorePanel(YParameter& header, const YStoreContext& context)
{
    YStoreContext c = context;
    c.StoreParameterMarker();
    const int32_t count = GetParameterCount();
    int32_t first = 0;
    while (first < count && GetParameter(first) != &header) ++first;
    if (first == count) return false;
    const bool headerGeneric = header.HasOption(YParameterBase::kOptionGenericInPanels);
    for (int32_t i = first; i < count; ++i)
    {
        YParameter& parameter = *GetParameter(i);
        if (i > first && StartsPanel(parameter)) break;
        StoreOne(parameter, c, headerGeneric && parameter.HasOption(YParameterBase::kOptionGenericInPanels));
    }
    return true;
}

void YAudioPluginBase::SetMarkOwnerOnChange(bool on)
{
    for (int32_t i = 0; i < GetParameterCount(); ++i) GetParameter(i)->SetOption(YParameterBase::kOptionMarksOwner, on);
}
