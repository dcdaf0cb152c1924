#include "presets/YPresetTree.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YMemoryStream.h"
#include "io/YDataTreeNode.h"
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

// One stored form into a fresh node; false when the bytes are not in that form.
template <class Loader>
bool TryForm(YStream& stream, int64_t start, YDataTreeNode& out, Loader load)
{
    stream.Seek(start, YStream::kFromStart);
    out.Destroy();
    try
    {
        load(out);
        return true;
    }
    catch (const YException&)
    {
        out.Destroy();
        return false;
    }
}

// Whether plain XML text ends where its root element ends. The XML reader takes a document whose
// end is missing for one whose open elements close there, so a cut file would read as a smaller
// tree; a stored tree ends with the root's closing tag, or is one empty element.
bool EndsWithRoot(const uint8_t* data, int64_t size, const YDataTreeNode& root)
{
    std::string text;
    text.reserve(size_t(size));
    for (int64_t i = 0; i < size; ++i)
        if (data[i] != 0) text.push_back(char(data[i]));  // UTF-16 documents: the ASCII marks stay
    auto trimEnd = [&text] {
        while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.pop_back();
    };
    trimEnd();
    // Comments after the root.
    while (text.size() >= 3 && text.compare(text.size() - 3, 3, "-->") == 0)
    {
        const size_t open = text.rfind("<!--");
        if (open == std::string::npos) return false;
        text.resize(open);
        trimEnd();
    }
    if (text.empty() || text.back() != '>') return false;
    if (root.m_SubItems.m_Count == 0 && root.m_Value.IsEmpty() && text.size() >= 2 && text[text.size() - 2] == '/')
        return true;
    const size_t close = text.rfind("</");
    if (close == std::string::npos) return false;
    std::string name = text.substr(close + 2, text.size() - close - 3);
    while (!name.empty() && static_cast<unsigned char>(name.back()) <= 32) name.pop_back();
    return YString::FromCString(name.c_str()).CompareNoCase(root.m_Name) == 0;
}

bool LooksCompressed(const uint8_t* data, int64_t size)
{
    return size >= 2 && (data[0] & 0x0F) == 8 && ((unsigned(data[0]) << 8) | data[1]) % 31 == 0;
}

bool TryLoad(YMemoryStream& bytes, YDataTreeNode& out, int32_t depth)
{
    if (bytes.GetSize() == 0) YStream::ThrowReadError();
    if (TryForm(bytes, 0, out, [&](YDataTreeNode& n) { n.LoadYBX(bytes); })) return true;
    if (TryForm(bytes, 0, out, [&](YDataTreeNode& n) { n.LoadXML(bytes); }))
    {
        if (LooksCompressed(bytes.GetData(), bytes.GetSize()) || EndsWithRoot(bytes.GetData(), bytes.GetSize(), out))
            return true;
        out.Destroy();
    }
    // The "$" text form holds one of the other forms; it does not nest further.
    if (bytes.GetData()[0] != '$' || depth > 0) return false;
    bytes.Seek(1, YStream::kFromStart);
    YString text("$");
    YString line;
    if (YStream::TryReadTextLine(bytes, line)) text.Append(line);
    YMemoryStream decoded;
    try
    {
        YStream::WriteFromText(decoded, text, true);
    }
    catch (const YException&)
    {
        return false;
    }
    if (decoded.GetSize() == 0) return false;
    decoded.Seek(0, YStream::kFromStart);
    return TryLoad(decoded, out, depth + 1);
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

void LoadPresetTree(YStream& stream, YDataTreeNode& out, const YString& what)
{
    // The whole stored form is read first; the forms are then tried on the bytes in memory.
    YMemoryStream bytes;
    int64_t start = 0;
    try
    {
        start = stream.GetPosition();
    }
    catch (const YException&)
    {
    }
    const int64_t size = stream.GetSize() - start;
    // No stored tree is larger than what a load may unpack to.
    const bool fits = size <= YDataTreeLoadLimits::kMaxInflatedBytes;
    if (size > 0 && fits) YStream::CopyTo(stream, bytes, size);
    YDataTreeNode loaded;
    if (!fits || !TryLoad(bytes, loaded, 0))
    {
        YFormat text(YString("{0} could not be read: the data is damaged or of another kind."));
        text.AddString(what);
        throw YException(text);
    }
    // The caller's node keeps its parent and flags; it takes the loaded tree whole.
    const uint8_t flags = out.m_Flags;
    out.Assign(loaded);
    out.m_Flags = flags;
}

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
