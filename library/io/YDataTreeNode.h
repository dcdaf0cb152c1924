// The framework's structured data: a tree of named nodes, each with one value, an ordered list
// of attributes (key and value) and an ordered list of sub-items.
//
// Settings, presets, the host state chunk, configuration, window state, the editor and product
// descriptions and the index of a resource library are all data trees. A tree is stored as XML
// or in the YBX binary form (either one optionally zlib-compressed) or as a one-line "$" Base64
// text, and YDataTreeNode::Load reads every one of these forms.
//
// Ownership: a node owns its attribute entries and its sub-items, recursively. Sub-items are
// records of the process-wide node pool; a root is a member, a local or made with new. Attribute
// entries come from YNodePool and binary values hold YBufferPool records. Lists keep insertion
// order; duplicate keys and names are allowed and every look-up finds the first.
//
// Names and keys compare without regard to case (A..Z) and accents. Attribute keys carry their
// name hash, which is compared before any text.
//
// Each node caches the attribute entry and the sub-item found by its last look-up
// (HasAttribute, HasSubItem): callers read the cache right after the look-up, before anything is
// removed from the tree.
//
// Trees are not locked: one thread uses a tree at a time. The record pools lock themselves.
#pragma once

#include "core/YException.h"
#include "core/YHashedKey.h"
#include "core/YRecordPool.h"
#include "core/YString.h"
#include "core/YVariant.h"

#include <cstdint>

class YDataTreeLoadBudget;
class YSearchTermGroups;
class YStream;
class YStreamWriteBuffer;
class YTextWriter;
class YXMLEntityTable;
class YDataTreeNode;

// One attribute: a record of YNodePool.
struct YDataTreeAttribute
{
    YDataTreeAttribute* m_Previous;
    YDataTreeAttribute* m_Next;
    YHashedKey m_Key;
    YVariant m_Value;

    // A new unlinked entry from YNodePool holding copies of the key (with its hash) and value.
    static YDataTreeAttribute* New(const YHashedKey& key, const YVariant& value);
    // Destroys the entry's contents (value, then key name) and returns the record to the pool.
    static void Delete(YDataTreeAttribute* entry);
};

class YDataTreeAttributeList
{
public:
    YDataTreeAttributeList() = default;
    // Entry-by-entry copies of the other list, in order.
    YDataTreeAttributeList(const YDataTreeAttributeList& other);
    YDataTreeAttributeList& operator=(const YDataTreeAttributeList& other)
    {
        Assign(other);
        return *this;
    }
    ~YDataTreeAttributeList() { Clear(); }

    // Destroys every entry and returns it to the pool; the list ends empty.
    void Clear();
    // Clear, then appends copies of the other list's entries in order.
    void Assign(const YDataTreeAttributeList& other);
    // Appends an unlinked entry at the end; the list owns it.
    void Append(YDataTreeAttribute* entry);
    // Moves every entry, in order, to the end of target; this list ends empty.
    void MoveTo(YDataTreeAttributeList& target);
    // Unlinks every entry without destroying it (the caller owns them); the list ends empty.
    void Detach();
    // The first entry with an equal key, or null.
    YDataTreeAttribute* Find(const YHashedKey& key) const;

    YDataTreeAttribute* m_First = nullptr;
    YDataTreeAttribute* m_Last = nullptr;
    int32_t m_Count = 0;
};

struct YDataTreeSubItemList
{
    // Unlinks the node (its links become null). Unless keep is set, the node's contents are
    // destroyed and its record returned to the node pool; with keep the caller owns it.
    void Remove(YDataTreeNode* node, bool keep);
    // Appends an unlinked node at the end; the list owns it.
    void Append(YDataTreeNode* node);
    // Compares the two nodes' values of the named attribute as texts, without regard to case and
    // accents (a missing attribute reads as the empty text).
    static int32_t CompareByAttribute(const YHashedKey& key, YDataTreeNode* a, YDataTreeNode* b);
    // Stable in-place sort by that comparison (alternating passes that swap neighbours).
    void SortByAttribute(const YHashedKey& key);

    YDataTreeNode* m_First = nullptr;
    YDataTreeNode* m_Last = nullptr;
    int32_t m_Count = 0;
};

// What loading one stored tree may cost. The defaults lie far above any real state, preset or
// resource library, and far below what a small hostile file could otherwise unpack into: a 2 MB
// compressed file can hold a 2 GB tree. Loads that pass a bound are refused with a YException.
struct YDataTreeLoadLimits
{
    // Bytes that the zlib forms may inflate to (each attempt at a compressed form, and each
    // compressed resource of a library, on its own).
    static constexpr int64_t kMaxInflatedBytes = int64_t(256) << 20;
    // Nodes and attribute entries of the tree together: both are pool records that a few bytes
    // of input can create.
    static constexpr int64_t kMaxNodes = int64_t(1) << 20;

    int64_t m_MaxInflatedBytes = kMaxInflatedBytes;
    int64_t m_MaxNodes = kMaxNodes;
};

// A load refused for passing a bound (inflated size, node count, nesting depth): what every
// loader throws then, so that callers that try several forms can tell it from "not this form".
class YDataTreeRefusal : public YException
{
public:
    using YException::YException;
    explicit YDataTreeRefusal(const YException& e) : YException(e) {}
};

class YDataTreeNode
{
public:
    // An empty node: empty name (or the given one), value the empty text, no attributes and no
    // sub-items, caches null, flags clear.
    YDataTreeNode() = default;
    explicit YDataTreeNode(const YString& name) : m_Name(name) {}
    YDataTreeNode(const YDataTreeNode&) = delete;
    YDataTreeNode& operator=(const YDataTreeNode&) = delete;
    // Destroys the contents (attributes, value, name and every sub-item).
    virtual ~YDataTreeNode();

    // ---- node records ----

    // An uninitialised record from the node pool; construct a node in it.
    static void* New();
    // Gives a record back to the pool; its contents must already be destroyed.
    static void Free(void* record);
    // A new empty node with the given name in a record of the node pool.
    static YDataTreeNode* Create(const YString& name);
    // Destroys a pooled node (contents and sub-items) and gives its record back.
    static void Release(YDataTreeNode* node);

    // ---- life cycle ----

    // Destroys the contents (attributes, value, name, every sub-item); the node stays a valid,
    // empty node without a name.
    void Destroy();
    // A node with a parent is removed from the parent's sub-items and released to the pool. A
    // root (no parent) may be a member or a local, so it is only destroyed (Destroy) and its
    // owner frees it.
    void Unlink();
    // Value the empty text, no attributes, no sub-items, caches null, flags 0 and 1 clear. The
    // name and the parent link stay.
    void Clear();
    // Every sub-item destroyed and released; the list ends empty.
    void ClearChildren();
    void DeleteSubItems() { ClearChildren(); }
    // With detach only unlinks every sub-item (the caller owns them); without it releases them.
    static void ClearSubItems(YDataTreeSubItemList& list, bool detach);
    // The same for attribute entries.
    static void ClearAttributes(YDataTreeAttributeList& list, bool detach);
    // Clear, then takes over the other's name, value, attributes and deep copies of its
    // sub-items. The node keeps its own parent.
    YDataTreeNode& Assign(const YDataTreeNode& other);
    // Sets each of the other's attributes in order, then appends deep copies of all its
    // sub-items after the node's own.
    void MergeAttributes(const YDataTreeNode& other);
    // 0 when both trees hold the same names, values, attributes (in any order, first of each key)
    // and sub-items (in order); otherwise non-zero. Fills the other's attribute cache, which is
    // why the other is not const.
    int32_t Compare(YDataTreeNode& other);
    // Sets target's parent and appends deep copies of source's sub-items to target's.
    static void CopyChildren(YDataTreeNode& target, const YDataTreeNode& source, YDataTreeNode* parent);

    // ---- attributes ----

    // Assigns the value to the first entry with an equal key, or appends a new entry; returns the
    // stored value.
    YVariant& SetAttribute(const YHashedKey& key, const YVariant& value);
    // Whether an entry with an equal key exists; the attribute cache holds it (or null).
    bool HasAttribute(const YHashedKey& key);
    // The cached entry's value; throws when the cache is empty.
    YVariant& GetCachedAttribute() const;
    // The first equal key's value; throws "Could not find required attribute ({0})." without one.
    YVariant& GetAttribute(const YHashedKey& key) const;
    // The value as text, or the default when the attribute is missing.
    YString GetAttributeString(const YHashedKey& key, const YString& defaultText) const;
    // Removes the first entry with that key, if any.
    void RemoveAttribute(const YHashedKey& key);
    // Unlinks the entry from the list; unless keep is set it is also destroyed and released.
    static void RemoveAttributeEntry(YDataTreeAttributeList& list, YDataTreeAttribute* entry, bool keep);

    // ---- the value as bytes ----

    // n <= 0 clears the value; else it becomes binary holding the bytes (compressed on request).
    void SetValueData(const void* bytes, int64_t n, bool compress);
    // Writes the value's bytes (binary as stored or inflated, text decoded from its "$" Base64 or
    // hexadecimal form and inflated on request) to the stream, then rewinds the stream. An empty
    // value writes nothing.
    void WriteValueTo(YStream& stream, bool inflate) const;
    // Reads at most n of those bytes into buffer. mode 0: errors pass, a short non-empty value
    // throws "Value doesn't have correct format.", an empty one leaves the buffer. mode 1: a short
    // value leaves the rest; errors and empty values zero the buffer. Other modes: a short value
    // zeroes the rest; errors and empty values zero the buffer. Returns the bytes delivered.
    int64_t GetValueData(void* buffer, int64_t n, bool inflate, int32_t mode) const;

    // ---- sub-items (first match in list order) ----

    // Whether a sub-item has the name; the sub-item cache holds it (or null).
    bool HasSubItem(const YString& name);
    // The same over all descendants in pre-order.
    bool HasSubItemDeep(const YString& name);
    // The cached sub-item; throws when the cache is empty.
    YDataTreeNode* GetCachedSubItem() const;
    YDataTreeNode* FindSubItem(const YString& name) const;
    // Throws "Could not find required subitem ({0})." when there is none.
    YDataTreeNode* GetSubItem(const YString& name) const;
    // The first match, or a new empty sub-item of that name appended at the end.
    YDataTreeNode* GetOrAddSubItem(const YString& name);
    // Appends a new empty sub-item of that name and returns it.
    YDataTreeNode* AddSubItem(const YString& name);
    // The first sub-item of that name with an attribute of that key whose value compares equal.
    YDataTreeNode* FindSubItemByAttribute(const YString& name, const YString& key, const YVariant& value) const;
    // The same, or a new sub-item of that name with that attribute.
    YDataTreeNode* GetOrAddSubItemByAttribute(const YString& name, const YString& key, const YVariant& value);
    // The first sub-item of that name whose value compares equal to the text.
    YDataTreeNode* FindSubItemByValue(const YString& name, const YString& text) const;
    // Releases every sub-item with that name.
    void RemoveSubItems(const YString& name);
    // Moves the sub-item at source so that it ends at target, clamped to the list (0 or less:
    // the front; the count or more: the end). Nothing happens when source equals target or
    // there are fewer than 2 sub-items; a source outside the list throws "Index out of range.".
    void MoveSubItem(int32_t source, int32_t target);
    // Descendants at any depth with that name.
    int32_t CountSubItemsDeep(const YString& name) const;
    // Descendants with that name whose text "attribute A, blank, attribute B" the groups match.
    int32_t CountMatchingSubItems(const YString& name, const YHashedKey& keyA, const YHashedKey& keyB,
                                  const YSearchTermGroups& groups) const;
    // Sorts the sub-items by the text of the named attribute (stable).
    void SortSubItems(const YString& key);
    // Mixes other into this node at random (the preset randomizer); other is consumed.
    void RandomMerge(YDataTreeNode& other, bool recursive);

    // ---- stored forms ----

    // Reads a tree in any stored form: compressed or plain YBX, compressed or plain XML, or the
    // "$" Base64 line of any of them. Data that is none of them leaves the node as the plain XML
    // attempt left it and throws nothing; a stream without a first byte throws.
    // Every loader here keeps to the limits: data that passes one is refused at once (no other
    // form is tried) and leaves the node empty, and so does a failed allocation, which throws
    // "Not enough memory to load the data tree." instead of std::bad_alloc.
    void Load(YStream& stream, const YDataTreeLoadLimits& limits = YDataTreeLoadLimits());
    void LoadFile(const YString& path, const YDataTreeLoadLimits& limits = YDataTreeLoadLimits());

    // YBX: compressed (zlib) or plain; XML instead while YBX is disabled.
    void SaveYBX(YStream& stream, bool compress) const;
    // Serialises into memory first, then replaces the file.
    void SaveYBXFile(const YString& path, bool compress) const;
    // "$" and the framework Base64 of the compressed YBX, on one line.
    void SaveToText(YString& text) const;
    void WriteYBXBody(YStreamWriteBuffer& buffer, int32_t depth) const;
    // Compressed YBX first, then plain YBX; reports the failure of the plain attempt.
    void LoadYBX(YStream& stream, const YDataTreeLoadLimits& limits = YDataTreeLoadLimits());
    // Plain YBX from the stream's position to its end.
    void ReadYBX(YStream& stream, const YDataTreeLoadLimits& limits = YDataTreeLoadLimits());
    // Builds the tree from YBX commands that start at offset in data.
    void ParseYBX(const YBuffer& data, int64_t offset, const YDataTreeLoadLimits& limits = YDataTreeLoadLimits());

    // XML: with compress the compact form through zlib; else compact or indented.
    void SaveXML(YStream& stream, bool compress, bool compact) const;
    void SaveXMLFile(const YString& path, bool compress) const;
    void WriteXMLIndented(YTextWriter& writer, const YXMLEntityTable& table, int32_t depth) const;
    void WriteXMLCompact(YTextWriter& writer, const YXMLEntityTable& table, int32_t depth) const;
    // Compressed XML first, then plain XML; reports the failure of the plain attempt.
    void LoadXML(YStream& stream, const YDataTreeLoadLimits& limits = YDataTreeLoadLimits());
    // Plain XML in UTF-8 (or the encoding the document names).
    void ReadXML(YStream& stream, const YDataTreeLoadLimits& limits = YDataTreeLoadLimits());

    // The process-wide switch that makes the YBX writers write XML (off at start; the window
    // system sets it from the global configuration key "DisableYBX").
    static void SetDisableYBX(bool disable);
    static bool IsYBXDisabled();

    // Loaded trees nest at most this deep: deeper data refuses the load ("The data tree is nested
    // more than {0} levels deep.", 256), so that no recursive walk over a loaded tree can exhaust
    // the stack.
    static constexpr int32_t kMaxLoadDepth = 256;

    // ---- fields ----

    YDataTreeNode* m_Previous = nullptr;
    YDataTreeNode* m_Next = nullptr;
    YDataTreeNode* m_Parent = nullptr;
    YDataTreeSubItemList m_SubItems;
    YString m_Name;
    YVariant m_Value;
    YDataTreeAttributeList m_Attributes;
    YDataTreeAttribute* m_AttributeCache = nullptr;
    YDataTreeNode* m_SubItemCache = nullptr;
    // Bits 0 and 1 belong to the tree's users (set and read on a root).
    uint8_t m_Flags = 0;

private:
    // The loaders within one budget: what the public loaders above run.
    void Load(YStream& stream, YDataTreeLoadBudget& budget);
    void LoadYBX(YStream& stream, YDataTreeLoadBudget& budget);
    void ReadYBX(YStream& stream, YDataTreeLoadBudget& budget);
    void ParseYBX(const YBuffer& data, int64_t offset, YDataTreeLoadBudget& budget);
    void LoadXML(YStream& stream, YDataTreeLoadBudget& budget);
    void ReadXML(YStream& stream, YDataTreeLoadBudget& budget);

    // The node's own contents without the sub-items.
    void DestroyOwn();
    int32_t CountDeep(const YString& name, const YHashedKey* keyA, const YHashedKey* keyB,
                      const YSearchTermGroups* groups) const;
    YDataTreeNode* FindDeep(const YString& name);
};

// The process-wide pool of node records, in 1 MiB blocks.
class YDataTreeNodePool : public YRecordPool
{
public:
    static constexpr int32_t kRecordSize = int32_t((sizeof(YDataTreeNode) + 7) / 8 * 8);
    static constexpr int32_t kBlockSize = 1048576;
    YDataTreeNodePool() : YRecordPool(kRecordSize, kBlockSize) {}

    // Never destroyed, so that trees held by static objects stay valid at exit.
    static YDataTreeNodePool& Global();
};

// Visits the sub-items of one node whose names match a filter.
class YDataTreeSubItemIterator
{
public:
    void Begin(YDataTreeNode& node, const YString& name);
    // Moves to the next sub-item whose name equals the filter; false at the end.
    bool Next();
    // Moves to the next sub-item whose name begins with the filter; false at the end.
    bool NextWithPrefix();
    YDataTreeNode* GetCurrent() const { return m_Current; }

    YDataTreeSubItemList* m_List = nullptr;
    YDataTreeNode* m_Current = nullptr;
    bool m_First = true;
    YString m_Name;

private:
    bool Advance(bool prefix);
};

// Walks a whole tree in pre-order: the root, then each node followed by its subtree.
class YDataTreeWalker
{
public:
    YDataTreeWalker() = default;
    YDataTreeWalker(const YDataTreeWalker&) = delete;
    YDataTreeWalker& operator=(const YDataTreeWalker&) = delete;
    ~YDataTreeWalker() { Clear(); }

    void Begin(YDataTreeNode& root);
    // Moves to the next node; false when the walk is over (current null).
    bool Next();
    void Clear();
    YDataTreeNode* GetCurrent() const { return m_Current; }

private:
    struct Frame
    {
        YDataTreeSubItemList* m_List;
        YDataTreeNode* m_Current;
        bool m_First;
        Frame* m_Below;
    };
    void Push(YDataTreeSubItemList* list);

    Frame* m_Top = nullptr;
    YDataTreeNode* m_Root = nullptr;
    YDataTreeNode* m_Current = nullptr;
    bool m_RootPending = false;
};
