// The modular plug-in's settings entry: the output switches and the grid of slots, and the
// conversion of other products' settings trees into a one-slot chain.
#include "engine/YAudioPluginModular.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "parameters/YStoreAttributes.h"
#include "runtime/YModule.h"

#include <algorithm>

namespace
{
using YStoreAttributes::Key;

YString NumberedName(const char* word, int32_t number)
{
    YString name = YString::FromCString(word);
    name.Append(YString::FromInteger(number));
    return name;
}

bool IsEmptyElement(const YDataTreeNode& node) { return node.m_Attributes.m_Count == 0 && node.m_SubItems.m_Count == 0; }

// Removes every occurrence of word (case ignored), resuming the search where it was removed.
void RemoveAll(YString& text, const YString& word)
{
    for (int32_t at = text.FindNoCase(word, 0); at >= 0; at = text.FindNoCase(word, at)) text.Delete(at, word.GetLength());
}
}  // namespace

void YAudioPluginModular::StoreOutputEnabled(uint8_t& flag, const YStoreContext& context)
{
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
    {
        if (flag == 0)
        {
            YVariant zero;
            zero.SetInt8(0);
            node.SetAttribute(Key("Enabled"), zero);
        }
        return;
    }
    flag = node.HasAttribute(Key("Enabled")) ? (node.GetCachedAttribute().AsBool() ? 1 : 0) : 1;
}

void YAudioPluginModular::Store(const YStoreContext& context)
{
    YDataTreeNode& node = *context.m_Node;
    const int32_t rows = std::min<int32_t>(m_BusCount, int32_t(m_OutputEnabled.size()));
    if (context.IsStoring())
    {
        const YStoreContext nested{YStoreContext::kStore, nullptr};
        for (int32_t n = 0; n < rows; ++n)
        {
            YDataTreeNode* output = node.GetOrAddSubItem(NumberedName("Output", n));
            StoreOutputEnabled(m_OutputEnabled[size_t(n)], nested.On(output));
            if (IsEmptyElement(*output)) output->Unlink();
        }
        YDataTreeNode* plugins = node.GetOrAddSubItem(YString("Plugins"));
        plugins->Clear();
        for (int32_t y = 0; y < m_ColumnCount; ++y)
            for (int32_t x = 0; x < int32_t(m_Slots.size()); ++x)
            {
                Processor* slot = GetSlot({x, y});
                if (!slot) continue;
                YDataTreeNode* element = plugins->AddSubItem(YString("Plugin"));
                YStoreAttributes::WriteInt(*element, "X", x);
                YStoreAttributes::WriteInt(*element, "Y", y);
                slot->Store(nested.On(element));
            }
        YAudioPlugin::Store(context);
        return;
    }

    // Restore. The first band of a stored multiband container is read as the chain.
    YDataTreeNode* settings = &node;
    if (!node.FindSubItem(YString("Plugins")))
        if (YDataTreeNode* band = node.FindSubItem(YString("band0")))
            if (band->FindSubItem(YString("Plugins"))) settings = band;
    YDataTreeNode* root = &node;
    while (root->m_Parent) root = root->m_Parent;

    YString failure;
    try
    {
        ClearChain();
        // The drum-strip product's settings are foreign to any other plug-in.
        const bool foreign = settings->m_Name.CompareNoCase(YString("YCobbrethsettings")) == 0 &&
                             GetIdentityText(1).CompareNoCase(YString("YCobbreth")) != 0;
        if (settings->FindSubItem(YString("Plugins")) && !foreign)
            RestoreSlots(*settings);
        else
            ConvertForeignSettings(*settings, *root);
    }
    catch (const YException& e)
    {
        ShowWarningBox(e.GetMessage());
        ClearChain();
        failure = e.GetMessage();
    }

    // Slot names are made unique, in creation order.
    for (int32_t j = 0; j + 1 < GetEffectCount(); ++j)
        for (int32_t k = j + 1; k < GetEffectCount(); ++k)
        {
            Effect& later = GetEffect(k);
            if (later.GetFullName().CompareNoCase(GetEffect(j).GetFullName()) != 0) continue;
            auto* processor = dynamic_cast<Processor*>(&later);
            const YString base = processor && processor->GetType() ? processor->GetType()->DisplayName : later.GetName();
            later.SetFullName(MakeUniqueName(base));
        }
    RebuildChain(RebuildMode::kFull);
    if (!failure.IsEmpty()) AddLoadMessage(failure, YString());

    YAudioPlugin::Store(context);
}

void YAudioPluginModular::RestoreSlots(YDataTreeNode& settings)
{
    const int32_t rows = std::min<int32_t>(m_BusCount, int32_t(m_OutputEnabled.size()));
    const YStoreContext nested{0, nullptr};
    for (int32_t n = 0; n < rows; ++n)
        StoreOutputEnabled(m_OutputEnabled[size_t(n)], nested.On(settings.GetOrAddSubItem(NumberedName("Output", n))));

    YDataTreeNode* plugins = settings.FindSubItem(YString("Plugins"));
    for (YDataTreeNode* element = plugins->m_SubItems.m_First; element; element = element->m_Next)
    {
        if (element->m_Name.CompareNoCase(YString("Plugin")) != 0) continue;
        const int32_t x = element->GetAttribute(Key("X")).AsInt();
        const int32_t y = element->GetAttribute(Key("Y")).AsInt();
        YString name;
        element->GetAttribute(Key("Name")).ToString(name);
        const YModuleType* type = GetRegistry().FindTypeWithAliases(name);
        if (!type)
        {
            YString text = YString("Module not found: ");
            text.Append(name);
            ShowWarningBox(text);
            continue;
        }
        // A stored cell outside the grid is reported and left out; the other elements load.
        if (x < 0 || x >= int32_t(m_Slots.size()) || y < 0 || y >= int32_t(m_Slots[size_t(x)].size()))
        {
            ShowWarningBox(YFormat(YString("Module {0} lies outside the grid ({1}, {2}).")).AddString(name).AddInteger(x).AddInteger(y).GetText());
            continue;
        }
        Processor& slot = CreateProcessor({x, y}, *type);
        slot.Store(nested.On(element));
    }
}

void YAudioPluginModular::ConvertForeignSettings(YDataTreeNode& settings, YDataTreeNode& root)
{
    ShowWarningBox(YString("Modular with incorrect settings."));
    std::fill(m_OutputEnabled.begin(), m_OutputEnabled.end(), uint8_t(1));

    YString name = root.m_Name;
    if (name.IsEmpty()) return;
    if (name[0] == u'Y') name.Delete(0, 1);
    const YString& identifier = GetIdentityText(1);
    if (identifier.GetLength() > 0 && name.CompareNoCase(identifier.Mid(1, identifier.GetLength() - 1)) == 0) return;
    RemoveAll(name, YString("MultiBand"));
    RemoveAll(name, YString("settings"));
    const int32_t length = name.GetLength();
    if (length >= 3 && name[length - 2] == u'M' && name[length - 1] == u'B') name.Delete(length - 2, 2);
    if (const YString* alias = GetRegistry().GetSettingsRootAliasMap().Find(name)) name = *alias;

    const YModuleType* type = GetRegistry().FindTypeWithAliases(name);
    if (!type) return;
    Processor& slot = CreateProcessor({0, 1}, *type);
    if (YAudioPlugin* hosted = slot.GetPlugin()) hosted->StoreState(YStoreContext{0, &settings});
    if (type->InputCount == 2 && slot.m_Routing.InputIndex.size() >= 2) slot.m_Routing.InputIndex[1] = m_BusCount - 1;
}
