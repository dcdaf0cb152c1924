#include "presets/YPresetTree.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YMemoryStream.h"
#include "io/YDataTreeNode.h"
#include "io/YDataTreeWholeLoad.h"
#include "io/YFile.h"
#include "io/YFileStream.h"
#include "presets/YPresetLiterals.h"

#include <string>

namespace
{
using namespace YPresetTreeNames;

using YPresetLiterals::Key;

bool NameIs(const YDataTreeNode& node, const char* name) { return node.m_Name.CompareNoCase(YString::FromCString(name)) == 0; }

// The node after `node` in pre-order when its subtree is skipped; null at the end of the walk
// below `top`.
YDataTreeNode* NextSkippingSubtree(YDataTreeNode* node, const YDataTreeNode* top)
{
    while (node && node != top)
    {
        if (node->m_Next) return node->m_Next;
        node = node->m_Parent;
    }
    return nullptr;
}

// Moves the sub-items of every folder inside the exchange folder to its end until only presets
// are left; true when a folder was dissolved.
bool FlattenExchangeFolder(YDataTreeNode& root)
{
    YVariant exchangeName;
    exchangeName.SetText(YString::FromCString(kExchangeFolder));
    YDataTreeNode* exchange =
        root.FindSubItemByAttribute(YString::FromCString(kFolder), YString::FromCString(kFolderName), exchangeName);
    if (!exchange) return false;
    bool dissolved = false;
    for (;;)
    {
        YDataTreeNode* folder = exchange->FindSubItem(YString::FromCString(kFolder));
        if (!folder) break;
        while (YDataTreeNode* child = folder->m_SubItems.m_First)
        {
            folder->m_SubItems.Remove(child, true);
            child->m_Parent = exchange;
            exchange->m_SubItems.Append(child);
        }
        exchange->m_SubItems.Remove(folder, false);
        dissolved = true;
    }
    return dissolved;
}

// Replaces a preset's settings by its packed form; the node is cleared only once the packed
// bytes exist.
void PackPreset(YDataTreeNode& preset)
{
    const YString name = preset.GetAttributeString(Key(kName), YString());
    const YString info = preset.GetAttributeString(Key(kInfo), YString());
    const bool favourite = preset.HasAttribute(Key(kFavourite));
    const bool exchange = preset.HasAttribute(Key(kExchangeIndex));
    YMemoryStream bytes;
    preset.SaveYBX(bytes, false);

    YDataTreeNode::ClearAttributes(preset.m_Attributes, false);
    YDataTreeNode::ClearSubItems(preset.m_SubItems, false);
    preset.m_AttributeCache = nullptr;
    preset.m_SubItemCache = nullptr;
    YVariant value;
    value.SetText(name);
    preset.SetAttribute(Key(kName), value);
    if (!info.IsEmpty())
    {
        value.SetText(info);
        preset.SetAttribute(Key(kInfo), value);
    }
    value.SetBool(true);
    preset.SetAttribute(Key(kCompressed), value);
    if (favourite) preset.SetAttribute(Key(kFavourite), value);
    if (exchange)
    {
        value.SetInt(0);
        preset.SetAttribute(Key(kExchangeIndex), value);
    }
    preset.SetValueData(bytes.GetData(), bytes.GetSize(), true);
}

}  // namespace

bool IsPresetNode(const YDataTreeNode& node) { return NameIs(node, kPreset); }

bool IsPresetFolder(const YDataTreeNode& node) { return NameIs(node, kFolder); }

int32_t PackPresets(YDataTreeNode& root)
{
    int32_t changes = FlattenExchangeFolder(root) ? 1 : 0;
    YDataTreeNode* node = &root;
    while (node)
    {
        bool descend = true;
        if (IsPresetNode(*node))
        {
            if (!node->HasAttribute(Key(kName)))
            {
                if (node->m_Attributes.m_Count != 0 || node->m_SubItems.m_Count != 0) return 0;
                if (node->m_Parent)
                {
                    YDataTreeNode* next = NextSkippingSubtree(node, &root);
                    node->m_Parent->m_SubItems.Remove(node, false);
                    node = next;
                    continue;
                }
                descend = false;
            }
            else
            {
                descend = false;
                if (!node->HasAttribute(Key(kCompressed)))
                {
                    PackPreset(*node);
                    ++changes;
                }
            }
        }
        if (descend && node->m_SubItems.m_First)
            node = node->m_SubItems.m_First;
        else
            node = NextSkippingSubtree(node, &root);
    }
    return changes;
}

YString GetFolderPath(const YDataTreeNode& folder)
{
    if (!folder.m_Parent) return YString();
    YString path = folder.GetAttributeString(Key(kFolderName), YString());
    for (const YDataTreeNode* node = folder.m_Parent; node && node->m_Parent; node = node->m_Parent)
    {
        YString outer = node->GetAttributeString(Key(kFolderName), YString());
        outer.Append(u'~');
        outer.Append(path);
        path = outer;
    }
    return path;
}

void LoadPresetTree(YStream& stream, YDataTreeNode& out, const YString& what) { YLoadDataTreeWhole(stream, out, what); }

void LoadPresetTreeFile(const YString& path, YDataTreeNode& out, const YString& what)
{
    YFileStream file(path, YFileStream::kRead);
    LoadPresetTree(file, out, what);
    file.Close();
}

void UnpackPresetValue(const YDataTreeNode& packed, YDataTreeNode& out)
{
    YMemoryStream bytes;
    packed.WriteValueTo(bytes, true);
    if (bytes.GetSize() == 0)
        throw YException(YString("Preset could not be read: the data is damaged or of another kind."));
    LoadPresetTree(bytes, out, YString("Preset"));
}

void ReplaceFileWith(const YString& path, YStream& bytes)
{
    YString fresh(path);
    fresh.Append(YString(".new~"));
    YString previous(path);
    previous.Append(YString(".old~"));
    // Leftovers of an interrupted write are ours to remove.
    for (const YString* leftover : {&fresh, &previous})
        if (YFile::FileExists(*leftover)) YFile::DeleteFile(*leftover);
    try
    {
        YFileStream file;
        file.Open(fresh, YFileStream::kWrite | YFileStream::kCreate);
        bytes.Seek(0, YStream::kFromStart);
        YStream::CopyTo(bytes, file, bytes.GetSize());
        file.Close();
    }
    catch (const YException&)
    {
        YCatchConvention("ReplaceFileWith", [&] { YFile::DeleteFile(fresh); });
        throw;
    }
    const bool replacing = YFile::FileExists(path);
    if (replacing) YFile::RenameFile(path, previous);
    try
    {
        YFile::RenameFile(fresh, path);
    }
    catch (const YException&)
    {
        if (replacing) YCatchConvention("ReplaceFileWith", [&] { YFile::RenameFile(previous, path); });
        throw;
    }
    if (replacing) YCatchConvention("ReplaceFileWith", [&] { YFile::DeleteFile(previous); });
}

std::u16string YPresetNameSet::Folded(const YString& name)
{
    YString folded(name);
    folded.FoldDiacritics();
    folded.ToLower();
    std::u16string key(size_t(folded.GetLength()), u'\0');
    folded.CopyChars(key.data(), 0, folded.GetLength());
    return key;
}

bool YPresetNameSet::MakeUnique(YString& name)
{
    bool changed = false;
    for (int32_t attempt = 0; attempt < 100 && m_Names.count(Folded(name)) != 0; ++attempt)
    {
        changed = true;
        const char16_t last = name.Last();
        if (name.IsEmpty())
            name = YString("X");
        else if (last >= u'A' && last <= u'Y')
        {
            YString raised = name.Left(name.GetLength() - 1);
            raised.Append(char16_t(last + 1));
            name = raised;
        }
        else
            name.Append(YString(" A"));
    }
    m_Names.insert(Folded(name));
    return changed;
}
