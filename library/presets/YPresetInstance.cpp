#include "presets/YPresetInstance.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "core/YRounding.h"
#include "core/YFormat.h"
#include "core/YMemoryStream.h"
#include "core/YStringCompare.h"
#include "io/YFile.h"
#include "io/YFileFilter.h"
#include "io/YStoreContext.h"
#include "io/YSystemFolders.h"
#include "parameters/YMultiParameter.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginInterface.h"
#include "presets/YPresetLiterals.h"
#include "presets/YPresetTree.h"
#include "runtime/YModule.h"

#include <cmath>

namespace
{
using YPresetLiterals::Key;
using YPresetLiterals::Text;

// The sub-item key of a further preset ID in a whole-instance preset.
YString IDKey(const YString& id)
{
    YString key(id);
    key.KeepAlphanumeric();
    return key;
}

// An optional '-' and decimal digits; reading stops at the first other character.
int32_t ReadInteger(const YString& text)
{
    int32_t i = 0;
    const bool negative = i < text.GetLength() && text[i] == u'-';
    if (negative) ++i;
    int64_t value = 0;
    for (; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        if (value < INT32_MAX) value = value * 10 + (text[i] - u'0');
    if (value > INT32_MAX) value = INT32_MAX;
    return int32_t(negative ? -value : value);
}

YString Trimmed(const YString& text)
{
    YString trimmed(text);
    trimmed.TrimLeft();
    trimmed.TrimRight();
    return trimmed;
}

// A folder or file name that stays inside the preset root when joined to it: no absolute path,
// no parent-folder part, no backslash. The folder may have several parts.
bool StaysInside(const YString& part, bool folder)
{
    if (part.IsEmpty()) return folder;
    if (part[0] == u'/' || part[0] == u'\\') return false;
    int32_t start = 0;
    for (int32_t i = 0; i <= part.GetLength(); ++i)
    {
        const char16_t c = i < part.GetLength() ? part[i] : u'/';
        if (c == u'\\' || c == 0) return false;
        if (c != u'/') continue;
        if (!folder && i < part.GetLength()) return false;
        const YString piece = part.Mid(start, i - start);
        if (piece == ".." || piece == ".") return false;
        start = i + 1;
    }
    return true;
}

// Files directly in the root come before files in folders; otherwise the natural order.
int32_t ComparePresetPaths(const YString& a, const YString& b)
{
    const bool aNested = a.FindChar(u'/') >= 0;
    const bool bNested = b.FindChar(u'/') >= 0;
    if (aNested != bNested) return aNested ? 1 : -1;
    return CompareNatural(a, b);
}

double Clamp(double v, double lo, double hi)
{
    if (!(v >= lo)) v = lo;  // NaN lands at the bottom
    if (v > hi) v = hi;
    return v;
}

double ToSteps(double x, int32_t steps)
{
    if (steps < 3) return x;
    return YRoundHalfEven(x * double(steps - 1)) / double(steps - 1);
}

// A trigger that is running its transition keeps it.
bool IsRunningTrigger(const YMultiParameter& control)
{
    return control.m_Mode == YMultiParameter::kTrigger && control.m_Switching;
}

void SetText(YDataTreeNode& node, const YHashedKey& key, const YString& text)
{
    YVariant value;
    value.SetText(text);
    node.SetAttribute(key, value);
}
}  // namespace

YPresetInstance::YPresetInstance()
    : m_OwnDefinition(std::make_unique<YPluginDefinition>()), m_Definition(m_OwnDefinition.get())
{
}

YPresetInstance::YPresetInstance(DefinitionKeptElsewhere) {}

void YPresetInstance::UseDefinition(YPluginDefinition& definition)
{
    m_Definition = &definition;
    m_OwnDefinition.reset();
}

YPresetInstance::~YPresetInstance() = default;

void YPresetInstance::StoreModule(YAudioPlugin& module, const YStoreContext& context) { module.Store(context); }

void YPresetInstance::UndoStoreSettings() { GetPresetPlugin().UndoStoreSettings(false); }

void YPresetInstance::ResetUnderLocks()
{
    YAudioPlugin& plugin = GetPresetPlugin();
    YLock processing(plugin.GetProcessingLock(), true, YPluginObject::kExclusive);
    YLock block(plugin.GetBlockLock(), true, YPluginObject::kExclusive);
    plugin.SetupAndUpdateLatency();
}

int32_t YPresetInstance::GetPublicMacroCount()
{
    const int32_t n = m_Definition->GetPublicMacroCount();
    const int32_t available = GetMacroControlCount();
    return n < 0 ? 0 : (n > available ? available : n);
}

YString& YPresetInstance::CurrentName(int32_t index) { return m_Definition->CurrentName(m_Definition->GetActiveSlot(), index); }

YString& YPresetInstance::CurrentFolder(int32_t index)
{
    return m_Definition->CurrentFolder(m_Definition->GetActiveSlot(), index);
}

// ---- preset IDs -------------------------------------------------------------------------------------

void YPresetInstance::ReadPresetIDs()
{
    YPluginDefinition& definition = *m_Definition;
    YDataTreeSubItemIterator items;
    items.Begin(definition.GetDescription(), Text("presetid"));
    while (items.Next())
    {
        YDataTreeNode& item = *items.GetCurrent();
        YString id;
        item.GetAttribute(Key("name")).ToString(id);

        std::vector<int32_t> macros;
        YString value;
        item.m_Value.ToString(value);
        YStringArray parts;
        value.Split(u',', parts, YString());
        for (const YString& part : parts)
        {
            const YString trimmed = Trimmed(part);
            if (!trimmed.IsEmpty()) macros.push_back(ReadInteger(trimmed) - 1);
        }

        std::vector<YPluginDefinition::ModuleEntry> modules;
        YStringArray ids;
        item.GetAttributeString(Key("Modules"), YString()).Split(u',', ids, YString());
        for (const YString& part : ids)
        {
            const YString moduleId = Trimmed(part);
            if (moduleId.IsEmpty()) continue;
            modules.push_back(YPluginDefinition::ModuleEntry{moduleId, FindModule(moduleId), 1});
        }

        definition.AddPresetID(id);
        definition.GetMacroLists().push_back(std::move(macros));
        definition.GetModuleLists().push_back(std::move(modules));
    }
}

YString& YPresetInstance::GetCurrentPresetName(const YString& id)
{
    const int32_t index = m_Definition->FindPresetID(id);
    if (index >= m_Definition->CurrentNames(m_Definition->GetActiveSlot()).GetCount())
        throw YException(YString("Internal preset system failure."));
    return CurrentName(index);
}

YString& YPresetInstance::GetCurrentPresetFolder(const YString& id) { return CurrentFolder(m_Definition->FindPresetID(id)); }

// ---- paths ---------------------------------------------------------------------------------------------

YString YPresetInstance::GetPresetRootPath(const YString& id, bool allUsers)
{
    const YString documents =
        GetSystemFolderPath(allUsers ? kSystemFolderCommonDocuments : kSystemFolderDocuments);
    YString company = m_Definition->GetDescriptionText("company", YString("Brackenfold"));
    company.RemoveBlanks();
    const YString name = m_Definition->GetDescriptionText("name", GetPresetPlugin().GetName());
    YString root = YFile::JoinPath(YFile::JoinPath(documents, company), name);
    if (!id.IsEmpty())
    {
        YString folder("@");
        folder.Append(id);
        root = YFile::JoinPath(root, folder);
    }
    if (!allUsers && !YFile::DirectoryExists(root))
    {
        // A new user starts with the presets installed for all users. Where both roots are one
        // folder there is nothing to copy (and copying a folder onto itself would harm it).
        YCatchConvention(
            "YPresetInstance::GetPresetRootPath",
            [&] {
                const YString shared = GetPresetRootPath(id, true);
                if (shared.CompareNoCase(root) == 0) return;
                YFile::CreatePath(root);
                YFile::CopyPath(shared, root);
            },
            [](const YException& e) { ShowWarningBox(e.GetMessage()); });
    }
    YFile::CreatePath(root);
    return root;
}

YString YPresetInstance::GetPresetFilePath(const YString& folder, const YString& name, const YString& id)
{
    // Folders and names also come from stored state and preset files: they must name a file
    // inside the preset root.
    if (!StaysInside(folder, true) || !StaysInside(name, false))
    {
        YFormat text(YString("The preset \"{0}\" in folder \"{1}\" has an invalid name."));
        text.AddString(name).AddString(folder);
        throw YException(text, YException::kInvalidArgument);
    }
    YString path = YFile::JoinPath(YFile::JoinPath(GetPresetRootPath(id, false), folder), name);
    path.Append(YString(".preset"));
    return path;
}

// ---- storing and applying -------------------------------------------------------------------------------

void YPresetInstance::StoreMacroToPreset(YMultiParameter& control, YDataTreeNode& node)
{
    if (!control.m_StorableInPresets) return;
    const YValueDouble& value = control.m_Value.Value();
    double x = 0.0;
    if (value.GetMax() != value.GetMin())
        x = ToSteps(Clamp((value.Get() - value.GetMin()) / (value.GetMax() - value.GetMin()), 0.0, 1.0),
                    control.GetStepCountValue());
    SetText(node, YHashedKey::FromText(YString::FromInteger(control.m_Index + 1)), YString::FromDouble(x, 10));
}

void YPresetInstance::LoadMacroFromPreset(YMultiParameter& control, YDataTreeNode& node, YDoubleArray& values,
                                          bool locked)
{
    if (locked || !control.m_StorableInPresets) return;
    YValueDouble& value = control.m_Value.Value();
    const double lo = value.GetMin(), hi = value.GetMax();
    const YHashedKey key = YHashedKey::FromText(YString::FromInteger(control.m_Index + 1));
    double x;
    if (node.HasAttribute(key))
        x = Clamp(node.GetCachedAttribute().AsDouble(), 0.0, 1.0);
    else
        x = hi > lo ? (Clamp(value.GetDefault(), lo, hi) - lo) / (hi - lo) : 0.0;
    x = ToSteps(x, control.GetStepCountValue());
    if (control.m_Index >= 0 && control.m_Index < values.GetCount()) values[control.m_Index] = x;
    control.SetAutomationTarget(lo + x * (hi - lo));
    control.Refresh();
    if (!IsRunningTrigger(control)) control.Apply(true, true);
}

void YPresetInstance::StoreModuleList(const YStoreContext& context, std::vector<YPluginDefinition::ModuleEntry>& list)
{
    for (YPluginDefinition::ModuleEntry& entry : list)
    {
        if (entry.m_InPresets == 0 && context.IsPresetTree()) continue;
        if (!entry.m_Module) continue;
        StoreModule(*entry.m_Module, context.On(context.m_Node->GetOrAddSubItem(entry.m_Name)));
    }
}

void YPresetInstance::StorePresetNode(YDataTreeNode& node, const YString& id)
{
    YPluginDefinition& definition = *m_Definition;
    const int32_t index = definition.FindPresetID(id);
    const YStoreContext context{YStoreContext::kStore, &node};
    const int32_t controls = GetMacroControlCount();
    if (index >= 1)
    {
        for (int32_t macro : definition.GetMacroLists()[size_t(index - 1)])
            if (macro >= 0 && macro < controls) StoreMacroToPreset(*GetMacroControl(macro), node);
        StoreModuleList(context, definition.GetModuleLists()[size_t(index - 1)]);
        return;
    }
    const int32_t publicCount = GetPublicMacroCount();
    for (int32_t i = 0; i < publicCount; ++i) StoreMacroToPreset(*GetMacroControl(i), node);
    StoreModuleList(context, definition.GetStoreModules());
    if (definition.CurrentNames(definition.GetActiveSlot()).GetCount() < 2) return;
    YDataTreeNode* presets = node.GetOrAddSubItem(Text("Presets"));
    for (int32_t i = 1; i < definition.GetPresetIDCount(); ++i)
    {
        YDataTreeNode* item = presets->GetOrAddSubItem(IDKey(definition.GetPresetID(i)));
        item->m_Value.SetText(CurrentFolder(i));
        SetText(*item, Key("name"), CurrentName(i));
    }
}

void YPresetInstance::ApplyPresetNodeUnsafe(YDataTreeNode& node, int32_t index)
{
    YPluginDefinition& definition = *m_Definition;
    YDoubleArray& values = definition.GetSlotValues(definition.GetActiveSlot());
    const YStoreContext context{0, &node};
    const int32_t controls = GetMacroControlCount();
    if (index >= 1)
    {
        StoreModuleList(context, definition.GetModuleLists()[size_t(index - 1)]);
        for (int32_t macro : definition.GetMacroLists()[size_t(index - 1)])
            if (macro >= 0 && macro < controls)
                LoadMacroFromPreset(*GetMacroControl(macro), node, values, IsMacroControlLocked(macro));
        return;
    }
    StoreModuleList(context, definition.GetStoreModules());
    const int32_t publicCount = GetPublicMacroCount();
    for (int32_t i = 0; i < publicCount; ++i)
        LoadMacroFromPreset(*GetMacroControl(i), node, values, IsMacroControlLocked(i));
}

void YPresetInstance::ApplyPresetNode(YDataTreeNode& node, const YString& id)
{
    YPluginDefinition& definition = *m_Definition;
    const int32_t index = definition.FindPresetID(id);
    UndoStoreSettings();
    YAudioPlugin& plugin = GetPresetPlugin();
    {
        std::unique_ptr<YLock> processing;
        if (definition.GetDescriptionInt("resetonpreset", 0) != 0)
            processing = std::make_unique<YLock>(plugin.GetProcessingLock(), true, YPluginObject::kExclusive);
        // What the preset replaces, so that a failure half-way leaves the settings as they were.
        YDataTreeNode before(Text("preset"));
        YDataTreeNode* top = &node;
        while (top->m_Parent) top = top->m_Parent;
        before.m_Flags = uint8_t(top->m_Flags & YStoreContext::kPresetTreeFlag);
        StorePresetNode(before, id);
        try
        {
            ApplyPresetNodeUnsafe(node, index);
        }
        catch (...)
        {
            YCatchConvention("YPresetInstance::ApplyPresetNode", [&] { ApplyPresetNodeUnsafe(before, index); });
            throw;
        }
        if (processing) ResetUnderLocks();
    }
    // References the preset's links had to rewrite are shown once, now.
    plugin.WriteParameterReplacementLog(true);
    SendAllAutomation();
    if (!plugin.GetOuter())
        if (YAudioPluginInterface* host = plugin.GetHostInterface()) host->NotifyPresetChanged();
}

// ---- preset files -----------------------------------------------------------------------------------------

void YPresetInstance::LoadPreset(const YString& id)
{
    YPluginDefinition& definition = *m_Definition;
    const int32_t index = definition.FindPresetID(id);
    const YString path = GetPresetFilePath(CurrentFolder(index), CurrentName(index), id);
    YDataTreeNode tree;
    YFormat what(YString("The preset file \"{0}\""));
    what.AddString(path);
    LoadPresetTreeFile(path, tree, what.GetText());
    if (!IsPresetNode(tree))
    {
        YFormat text(YString("The file \"{0}\" does not hold a preset."));
        text.AddString(path);
        throw YException(text);
    }
    tree.m_Flags |= YStoreContext::kPresetTreeFlag;
    ApplyPresetNode(tree, id);
    if (index != 0) return;
    YDataTreeNode* presets = tree.GetOrAddSubItem(Text("Presets"));
    const int32_t count = definition.CurrentNames(definition.GetActiveSlot()).GetCount();
    for (int32_t i = 1; i < count && i < definition.GetPresetIDCount(); ++i)
    {
        YDataTreeNode* item = presets->GetOrAddSubItem(IDKey(definition.GetPresetID(i)));
        YString folder, name;
        item->m_Value.ToString(folder);
        name = item->GetAttributeString(Key("name"), YString());
        CurrentFolder(i) = folder;
        CurrentName(i) = name.IsEmpty() ? YString("INIT") : name;
    }
}

void YPresetInstance::SavePreset(const YString& folder, const YString& name, const YString& id)
{
    const int32_t index = m_Definition->FindPresetID(id);
    const YString path = GetPresetFilePath(folder, name, id);
    YDataTreeNode tree(Text("preset"));
    tree.m_Flags |= YStoreContext::kPresetTreeFlag;
    StorePresetNode(tree, id);
    YMemoryStream bytes;
    tree.SaveXML(bytes, false, false);
    YFile::CreatePath(YFile::GetDirectory(path));
    ReplaceFileWith(path, bytes);
    CurrentFolder(index) = folder;
    CurrentName(index) = name;
}

void YPresetInstance::StepPreset(int32_t direction, const YString& id)
{
    const int32_t index = m_Definition->FindPresetID(id);
    const YString root = GetPresetRootPath(id, false);
    YStringArray found;
    YFileFilterList filter(YString(), YString("preset"));
    YFile::GetFileList(false, true, root, root, true, found, &filter, nullptr);
    if (found.GetCount() == 0) return;
    found.SortBy(&ComparePresetPaths);
    // The whole instance does not step into the trees of the further IDs.
    std::vector<YString> list;
    for (const YString& entry : found)
        if (index != 0 || entry.FindChar(u'@') < 0) list.push_back(entry);
    if (list.empty()) return;

    YString current(CurrentName(index));
    current.Append(YString(".preset"));
    current = YFile::JoinPath(CurrentFolder(index), current);
    const int32_t n = int32_t(list.size());
    int32_t next = 0;
    for (int32_t k = 0; k < n; ++k)
        if (list[size_t(k)].CompareNoCase(current) == 0)
        {
            next = int32_t(((int64_t(k) + direction) % n + n) % n);
            break;
        }
    CurrentFolder(index) = YFile::GetDirectory(list[size_t(next)]);
    CurrentName(index) = YFile::GetNameWithoutExtension(list[size_t(next)]);
    LoadPreset(id);
}

void YPresetInstance::RandomizePresetID(const YString& id, bool small)
{
    const int32_t index = m_Definition->FindPresetID(id);
    UndoStoreSettings();
    const int32_t controls = GetMacroControlCount();
    if (index >= 1)
    {
        for (int32_t macro : m_Definition->GetMacroLists()[size_t(index - 1)])
            if (macro >= 0 && macro < controls) GetMacroControl(macro)->Randomize(small);
        return;
    }
    const int32_t publicCount = GetPublicMacroCount();
    for (int32_t i = 0; i < publicCount; ++i) GetMacroControl(i)->Randomize(small);
}
