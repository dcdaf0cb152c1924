#include "io/YDataTreeNode.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YRandom48.h"
#include "core/YSearchTermGroups.h"
#include "core/YMemoryStream.h"

#include <atomic>
#include <cstring>
#include <new>

namespace
{
bool SameName(const YString& a, const YString& b) { return a.CompareNoCase(b) == 0; }

// Releases every node of a sub-item list and of all the lists below it without recursion: the
// sub-items of each node are spliced behind the end of the chain before the node goes, so any
// depth of tree is freed with constant stack.
void ReleaseChain(YDataTreeSubItemList& list)
{
    YDataTreeNode* node = list.m_First;
    YDataTreeNode* tail = list.m_Last;
    list.m_First = list.m_Last = nullptr;
    list.m_Count = 0;
    while (node)
    {
        YDataTreeSubItemList& below = node->m_SubItems;
        if (below.m_First)
        {
            tail->m_Next = below.m_First;
            below.m_First->m_Previous = tail;
            tail = below.m_Last;
            below.m_First = below.m_Last = nullptr;
            below.m_Count = 0;
        }
        YDataTreeNode* next = node->m_Next;
        node->m_Next = node->m_Previous = nullptr;
        YDataTreeNode::Release(node);
        node = next;
    }
}

// Stored keys own their names: a key made from a borrowed 8-bit text is copied out of it.
YHashedKey OwnedKey(const YHashedKey& key)
{
    YHashedKey copy;
    copy.m_Hash = key.m_Hash;
    if (key.m_Name.IsNarrow())
        copy.m_Name = YString24::FromCString(key.m_Name.NarrowData(), key.m_Name.GetLength());
    else
        copy.m_Name = key.m_Name;
    return copy;
}
}

// ---- attribute entries and lists ----

YDataTreeAttribute* YDataTreeAttribute::New(const YHashedKey& key, const YVariant& value)
{
    void* record = YNodePool::Global().Allocate();
    try
    {
        return new (record) YDataTreeAttribute{nullptr, nullptr, OwnedKey(key), value};
    }
    catch (...)
    {
        YNodePool::Global().Release(record);
        throw;
    }
}

void YDataTreeAttribute::Delete(YDataTreeAttribute* entry)
{
    if (!entry) return;
    entry->~YDataTreeAttribute();
    YNodePool::Global().Release(entry);
}

static_assert(sizeof(YDataTreeAttribute) <= size_t(YNodePool::kRecordSize), "attribute entries are YNodePool records");

YDataTreeAttributeList::YDataTreeAttributeList(const YDataTreeAttributeList& other)
{
    for (const YDataTreeAttribute* e = other.m_First; e; e = e->m_Next) Append(YDataTreeAttribute::New(e->m_Key, e->m_Value));
}

void YDataTreeAttributeList::Clear()
{
    YDataTreeAttribute* e = m_First;
    m_First = m_Last = nullptr;
    m_Count = 0;
    while (e)
    {
        YDataTreeAttribute* next = e->m_Next;
        YDataTreeAttribute::Delete(e);
        e = next;
    }
}

void YDataTreeAttributeList::Assign(const YDataTreeAttributeList& other)
{
    if (&other == this) return;
    Clear();
    for (const YDataTreeAttribute* e = other.m_First; e; e = e->m_Next) Append(YDataTreeAttribute::New(e->m_Key, e->m_Value));
}

void YDataTreeAttributeList::Append(YDataTreeAttribute* entry)
{
    entry->m_Next = nullptr;
    entry->m_Previous = m_Last;
    if (m_Last)
        m_Last->m_Next = entry;
    else
        m_First = entry;
    m_Last = entry;
    ++m_Count;
}

void YDataTreeAttributeList::MoveTo(YDataTreeAttributeList& target)
{
    if (&target == this || !m_First) return;
    m_First->m_Previous = target.m_Last;
    if (target.m_Last)
        target.m_Last->m_Next = m_First;
    else
        target.m_First = m_First;
    target.m_Last = m_Last;
    target.m_Count += m_Count;
    m_First = m_Last = nullptr;
    m_Count = 0;
}

void YDataTreeAttributeList::Detach()
{
    YDataTreeAttribute* e = m_First;
    while (e)
    {
        YDataTreeAttribute* next = e->m_Next;
        e->m_Previous = e->m_Next = nullptr;
        e = next;
    }
    m_First = m_Last = nullptr;
    m_Count = 0;
}

YDataTreeAttribute* YDataTreeAttributeList::Find(const YHashedKey& key) const
{
    for (YDataTreeAttribute* e = m_First; e; e = e->m_Next)
        if (e->m_Key.m_Hash == key.m_Hash && e->m_Key.m_Name.CompareNoCase(key.m_Name) == 0) return e;
    return nullptr;
}

// ---- sub-item lists ----

void YDataTreeSubItemList::Append(YDataTreeNode* node)
{
    node->m_Next = nullptr;
    node->m_Previous = m_Last;
    if (m_Last)
        m_Last->m_Next = node;
    else
        m_First = node;
    m_Last = node;
    ++m_Count;
}

void YDataTreeSubItemList::Remove(YDataTreeNode* node, bool keep)
{
    if (node->m_Previous)
        node->m_Previous->m_Next = node->m_Next;
    else
        m_First = node->m_Next;
    if (node->m_Next)
        node->m_Next->m_Previous = node->m_Previous;
    else
        m_Last = node->m_Previous;
    --m_Count;
    node->m_Previous = node->m_Next = nullptr;
    // A parent's cache never points at a node that has left it.
    if (YDataTreeNode* parent = node->m_Parent)
        if (parent->m_SubItemCache == node) parent->m_SubItemCache = nullptr;
    if (!keep) YDataTreeNode::Release(node);
}

int32_t YDataTreeSubItemList::CompareByAttribute(const YHashedKey& key, YDataTreeNode* a, YDataTreeNode* b)
{
    const YString empty;
    return a->GetAttributeString(key, empty).CompareNoCase(b->GetAttributeString(key, empty));
}

void YDataTreeSubItemList::SortByAttribute(const YHashedKey& key)
{
    if (m_Count < 2) return;
    // Swaps a node with its next neighbour.
    auto swapWithNext = [this](YDataTreeNode* a) {
        YDataTreeNode* b = a->m_Next;
        YDataTreeNode* before = a->m_Previous;
        YDataTreeNode* after = b->m_Next;
        if (before)
            before->m_Next = b;
        else
            m_First = b;
        if (after)
            after->m_Previous = a;
        else
            m_Last = a;
        b->m_Previous = before;
        b->m_Next = a;
        a->m_Previous = b;
        a->m_Next = after;
    };
    for (;;)
    {
        bool swapped = false;
        // Forward: a greater node keeps moving towards the end.
        for (YDataTreeNode* node = m_First->m_Next; node;)
        {
            YDataTreeNode* previous = node->m_Previous;
            if (CompareByAttribute(key, previous, node) > 0)
            {
                swapWithNext(previous);
                swapped = true;
                node = previous->m_Next;
            }
            else
                node = node->m_Next;
        }
        if (!swapped) return;
        swapped = false;
        // Backward: a smaller node keeps moving towards the front.
        for (YDataTreeNode* node = m_Last->m_Previous; node;)
        {
            YDataTreeNode* next = node->m_Next;
            if (CompareByAttribute(key, node, next) > 0)
            {
                swapWithNext(node);
                swapped = true;
                node = next->m_Previous;
            }
            else
                node = node->m_Previous;
        }
        if (!swapped) return;
    }
}

// ---- node records and life cycle ----

YDataTreeNodePool& YDataTreeNodePool::Global()
{
    static YDataTreeNodePool* pool = new YDataTreeNodePool();
    return *pool;
}

void* YDataTreeNode::New() { return YDataTreeNodePool::Global().Allocate(); }

void YDataTreeNode::Free(void* record) { YDataTreeNodePool::Global().Release(record); }

YDataTreeNode* YDataTreeNode::Create(const YString& name)
{
    void* record = New();
    try
    {
        return new (record) YDataTreeNode(name);
    }
    catch (...)
    {
        Free(record);
        throw;
    }
}

void YDataTreeNode::Release(YDataTreeNode* node)
{
    if (!node) return;
    node->~YDataTreeNode();
    Free(node);
}

YDataTreeNode::~YDataTreeNode() { ReleaseChain(m_SubItems); }

void YDataTreeNode::DestroyOwn()
{
    m_Attributes.Clear();
    m_Value.Clear();
    m_AttributeCache = nullptr;
    m_SubItemCache = nullptr;
}

void YDataTreeNode::Destroy()
{
    DestroyOwn();
    m_Name.Clear();
    ReleaseChain(m_SubItems);
}

void YDataTreeNode::Unlink()
{
    if (m_Parent)
        m_Parent->m_SubItems.Remove(this, false);
    else
        Destroy();
}

void YDataTreeNode::Clear()
{
    DestroyOwn();
    ReleaseChain(m_SubItems);
    m_Flags &= uint8_t(~3u);
}

void YDataTreeNode::ClearChildren()
{
    ReleaseChain(m_SubItems);
    m_SubItemCache = nullptr;
}

void YDataTreeNode::ClearSubItems(YDataTreeSubItemList& list, bool detach)
{
    if (!detach)
    {
        ReleaseChain(list);
        return;
    }
    YDataTreeNode* node = list.m_First;
    while (node)
    {
        YDataTreeNode* next = node->m_Next;
        node->m_Previous = node->m_Next = nullptr;
        node->m_Parent = nullptr;
        node = next;
    }
    list.m_First = list.m_Last = nullptr;
    list.m_Count = 0;
}

void YDataTreeNode::ClearAttributes(YDataTreeAttributeList& list, bool detach)
{
    if (detach)
        list.Detach();
    else
        list.Clear();
}

YDataTreeNode& YDataTreeNode::Assign(const YDataTreeNode& other)
{
    if (&other == this) return *this;
    // A source inside this tree would be destroyed by the Clear below: copy it out first.
    for (const YDataTreeNode* p = other.m_Parent; p; p = p->m_Parent)
        if (p == this)
        {
            YDataTreeNode copy;
            copy.Assign(other);
            return Assign(copy);
        }
    Clear();
    m_Name = other.m_Name;
    m_Value = other.m_Value;
    m_Attributes.Assign(other.m_Attributes);
    CopyChildren(*this, other, m_Parent);
    return *this;
}

void YDataTreeNode::CopyChildren(YDataTreeNode& target, const YDataTreeNode& source, YDataTreeNode* parent)
{
    target.m_Parent = parent;
    // Counted first, so that copying a node's sub-items into itself ends.
    int32_t count = source.m_SubItems.m_Count;
    for (const YDataTreeNode* child = source.m_SubItems.m_First; child && count > 0; child = child->m_Next, --count)
    {
        YDataTreeNode* copy = Create(child->m_Name);
        try
        {
            copy->m_Value = child->m_Value;
            copy->m_Attributes.Assign(child->m_Attributes);
        }
        catch (...)
        {
            Release(copy);
            throw;
        }
        target.m_SubItems.Append(copy);
        CopyChildren(*copy, *child, &target);
    }
}

void YDataTreeNode::MergeAttributes(const YDataTreeNode& other)
{
    if (&other == this) return;
    for (const YDataTreeAttribute* e = other.m_Attributes.m_First; e; e = e->m_Next) SetAttribute(e->m_Key, e->m_Value);
    YDataTreeNode* parent = m_Parent;
    CopyChildren(*this, other, parent);
}

int32_t YDataTreeNode::Compare(YDataTreeNode& that)
{
    if (m_Attributes.m_Count != that.m_Attributes.m_Count || m_SubItems.m_Count != that.m_SubItems.m_Count) return 1;
    if (const int32_t c = m_Name.CompareNoCase(that.m_Name)) return c;
    if (const int32_t c = m_Value.Compare(that.m_Value)) return c;
    for (const YDataTreeAttribute* e = m_Attributes.m_First; e; e = e->m_Next)
    {
        that.m_AttributeCache = that.m_Attributes.Find(e->m_Key);
        if (!that.m_AttributeCache) return 1;
        if (const int32_t c = e->m_Value.Compare(that.m_AttributeCache->m_Value)) return c;
    }
    YDataTreeNode* b = that.m_SubItems.m_First;
    for (YDataTreeNode* a = m_SubItems.m_First; a && b; a = a->m_Next, b = b->m_Next)
        if (const int32_t c = a->Compare(*b)) return c;
    return 0;
}

// ---- attributes ----

YVariant& YDataTreeNode::SetAttribute(const YHashedKey& key, const YVariant& value)
{
    if (YDataTreeAttribute* e = m_Attributes.Find(key))
    {
        if (&e->m_Value != &value) e->m_Value = value;
        return e->m_Value;
    }
    YDataTreeAttribute* e = YDataTreeAttribute::New(key, value);
    m_Attributes.Append(e);
    return e->m_Value;
}

bool YDataTreeNode::HasAttribute(const YHashedKey& key)
{
    m_AttributeCache = m_Attributes.Find(key);
    return m_AttributeCache != nullptr;
}

YVariant& YDataTreeNode::GetCachedAttribute() const
{
    if (!m_AttributeCache)
        throw YException(YString("There is no attribute in the cache. Previous call to HasAttribute probably did not succeed."));
    return m_AttributeCache->m_Value;
}

YVariant& YDataTreeNode::GetAttribute(const YHashedKey& key) const
{
    if (YDataTreeAttribute* e = m_Attributes.Find(key)) return e->m_Value;
    throw YException(YFormat(YString("Could not find required attribute ({0}).")).AddString(key.m_Name));
}

YString YDataTreeNode::GetAttributeString(const YHashedKey& key, const YString& defaultText) const
{
    const YDataTreeAttribute* e = m_Attributes.Find(key);
    if (!e) return defaultText;
    YString text;
    e->m_Value.ToString(text);
    return text;
}

void YDataTreeNode::RemoveAttribute(const YHashedKey& key)
{
    if (YDataTreeAttribute* e = m_Attributes.Find(key))
    {
        if (m_AttributeCache == e) m_AttributeCache = nullptr;
        RemoveAttributeEntry(m_Attributes, e, false);
    }
}

void YDataTreeNode::RemoveAttributeEntry(YDataTreeAttributeList& list, YDataTreeAttribute* entry, bool keep)
{
    if (entry->m_Previous)
        entry->m_Previous->m_Next = entry->m_Next;
    else
        list.m_First = entry->m_Next;
    if (entry->m_Next)
        entry->m_Next->m_Previous = entry->m_Previous;
    else
        list.m_Last = entry->m_Previous;
    --list.m_Count;
    entry->m_Previous = entry->m_Next = nullptr;
    if (!keep) YDataTreeAttribute::Delete(entry);
}

// ---- the value as bytes ----

void YDataTreeNode::SetValueData(const void* bytes, int64_t n, bool compress)
{
    if (n <= 0)
        m_Value.Clear();
    else
        m_Value.SetBinary(bytes, n, compress);
}

void YDataTreeNode::WriteValueTo(YStream& stream, bool inflate) const
{
    if (m_Value.IsEmpty()) return;
    m_Value.WriteBinaryTo(stream, inflate, true, INT64_MAX);
    try
    {
        stream.Seek(0, YStream::kFromStart);
    }
    catch (const YException&)
    {
    }
}

int64_t YDataTreeNode::GetValueData(void* buffer, int64_t n, bool inflate, int32_t mode) const
{
    if (n <= 0) return 0;
    if (m_Value.IsEmpty())
    {
        if (mode != 0) std::memset(buffer, 0, size_t(n));
        return 0;
    }
    YMemoryStream stream;
    stream.Attach(buffer, n);
    if (mode == 0)
    {
        const int64_t got = m_Value.WriteBinaryTo(stream, inflate, true, n);
        if (got < n) throw YException(YString("Value doesn't have correct format."));
        return got;
    }
    try
    {
        const int64_t got = m_Value.WriteBinaryTo(stream, inflate, true, n);
        if (got < n && mode != 1) std::memset(static_cast<uint8_t*>(buffer) + got, 0, size_t(n - got));
        return got;
    }
    catch (const YException&)
    {
        std::memset(buffer, 0, size_t(n));
        return 0;
    }
}

// ---- sub-items ----

bool YDataTreeNode::HasSubItem(const YString& name)
{
    m_SubItemCache = FindSubItem(name);
    return m_SubItemCache != nullptr;
}

YDataTreeNode* YDataTreeNode::FindDeep(const YString& name)
{
    for (YDataTreeNode* c = m_SubItems.m_First; c; c = c->m_Next)
    {
        if (SameName(c->m_Name, name)) return c;
        if (c->HasSubItemDeep(name)) return c->m_SubItemCache;
    }
    return nullptr;
}

bool YDataTreeNode::HasSubItemDeep(const YString& name)
{
    m_SubItemCache = FindDeep(name);
    return m_SubItemCache != nullptr;
}

YDataTreeNode* YDataTreeNode::GetCachedSubItem() const
{
    if (!m_SubItemCache)
        throw YException(YString("There is no subitem in the cache. Previous call to HasSubItem probably did not succeed."));
    return m_SubItemCache;
}

YDataTreeNode* YDataTreeNode::FindSubItem(const YString& name) const
{
    for (YDataTreeNode* c = m_SubItems.m_First; c; c = c->m_Next)
        if (SameName(c->m_Name, name)) return c;
    return nullptr;
}

YDataTreeNode* YDataTreeNode::GetSubItem(const YString& name) const
{
    if (YDataTreeNode* c = FindSubItem(name)) return c;
    throw YException(YFormat(YString("Could not find required subitem ({0}).")).AddString(name));
}

YDataTreeNode* YDataTreeNode::AddSubItem(const YString& name)
{
    YDataTreeNode* node = Create(name);
    node->m_Parent = this;
    m_SubItems.Append(node);
    return node;
}

YDataTreeNode* YDataTreeNode::GetOrAddSubItem(const YString& name)
{
    if (YDataTreeNode* c = FindSubItem(name)) return c;
    return AddSubItem(name);
}

YDataTreeNode* YDataTreeNode::FindSubItemByAttribute(const YString& name, const YString& key, const YVariant& value) const
{
    YHashedKey hashed;
    hashed.Set(key);
    for (YDataTreeNode* c = m_SubItems.m_First; c; c = c->m_Next)
    {
        if (!SameName(c->m_Name, name)) continue;
        if (c->HasAttribute(hashed) && c->m_AttributeCache->m_Value.Compare(value) == 0) return c;
    }
    return nullptr;
}

YDataTreeNode* YDataTreeNode::GetOrAddSubItemByAttribute(const YString& name, const YString& key, const YVariant& value)
{
    if (YDataTreeNode* c = FindSubItemByAttribute(name, key, value)) return c;
    YHashedKey hashed;
    hashed.Set(key);
    YDataTreeNode* node = AddSubItem(name);
    node->SetAttribute(hashed, value);
    return node;
}

YDataTreeNode* YDataTreeNode::FindSubItemByValue(const YString& name, const YString& text) const
{
    YVariant value;
    value.SetText(text);
    for (YDataTreeNode* c = m_SubItems.m_First; c; c = c->m_Next)
        if (SameName(c->m_Name, name) && c->m_Value.Compare(value) == 0) return c;
    return nullptr;
}

void YDataTreeNode::RemoveSubItems(const YString& name)
{
    YDataTreeNode* c = m_SubItems.m_First;
    while (c)
    {
        YDataTreeNode* next = c->m_Next;
        if (SameName(c->m_Name, name)) m_SubItems.Remove(c, false);
        c = next;
    }
}

int32_t YDataTreeNode::CountDeep(const YString& name, const YHashedKey* keyA, const YHashedKey* keyB,
                                 const YSearchTermGroups* groups) const
{
    int32_t count = 0;
    for (const YDataTreeNode* c = m_SubItems.m_First; c; c = c->m_Next)
    {
        if (SameName(c->m_Name, name))
        {
            if (!groups)
                ++count;
            else
            {
                const YString empty;
                YString text = c->GetAttributeString(*keyA, empty);
                text.Append(u' ');
                text.Append(c->GetAttributeString(*keyB, empty));
                if (groups->Matches(text)) ++count;
            }
        }
        count += c->CountDeep(name, keyA, keyB, groups);
    }
    return count;
}

int32_t YDataTreeNode::CountSubItemsDeep(const YString& name) const { return CountDeep(name, nullptr, nullptr, nullptr); }

int32_t YDataTreeNode::CountMatchingSubItems(const YString& name, const YHashedKey& keyA, const YHashedKey& keyB,
                                             const YSearchTermGroups& groups) const
{
    return CountDeep(name, &keyA, &keyB, &groups);
}

void YDataTreeNode::SortSubItems(const YString& key)
{
    YHashedKey hashed;
    hashed.Set(key);
    m_SubItems.SortByAttribute(hashed);
}

void YDataTreeNode::RandomMerge(YDataTreeNode& other, bool recursive)
{
    if (&other == this) return;
    if (YRandom48::Next() & 1) m_Value = other.m_Value;
    for (YDataTreeNode* c = m_SubItems.m_First; c;)
    {
        bool twin = false;
        for (const YDataTreeNode* s = c->m_Next; s && !twin; s = s->m_Next) twin = SameName(s->m_Name, c->m_Name);
        YDataTreeNode* match = other.FindSubItem(c->m_Name);
        if (!match)
        {
            c = c->m_Next;
            continue;
        }
        YDataTreeNode* next = nullptr;
        bool removed = false;
        const uint32_t k = YRandom48::Next() & 7;
        if (k == 1)
            c->Assign(*match);
        else if (k == 2 && twin)
        {
            if (YRandom48::Next() & 1)
            {
                next = c->m_Next;
                m_SubItems.Remove(c, false);
                removed = true;
            }
            else
                AddSubItem(c->m_Name)->Assign(*match);
        }
        else if (k >= 2 && recursive)
            c->RandomMerge(*match, recursive);
        other.m_SubItems.Remove(match, false);
        c = removed ? next : c->m_Next;
    }
    for (const YDataTreeNode* s = other.m_SubItems.m_First; s; s = s->m_Next)
    {
        if (!(YRandom48::Next() & 1)) continue;
        YDataTreeNode* node = AddSubItem(s->m_Name);
        node->m_Value = s->m_Value;
        node->m_Attributes.Assign(s->m_Attributes);
    }
    for (const YDataTreeAttribute* e = other.m_Attributes.m_First; e; e = e->m_Next)
        if (YRandom48::Next() % 3 == 0) SetAttribute(e->m_Key, e->m_Value);
}

// ---- the YBX switch ----

namespace
{
std::atomic<bool> g_DisableYBX{false};
}

void YDataTreeNode::SetDisableYBX(bool disable) { g_DisableYBX.store(disable, std::memory_order_relaxed); }

bool YDataTreeNode::IsYBXDisabled() { return g_DisableYBX.load(std::memory_order_relaxed); }

// ---- iterators ----

void YDataTreeSubItemIterator::Begin(YDataTreeNode& node, const YString& name)
{
    m_List = &node.m_SubItems;
    m_Current = nullptr;
    m_First = true;
    m_Name = name;
}

bool YDataTreeSubItemIterator::Advance(bool prefix)
{
    if (!m_List) return false;
    YDataTreeNode* node = m_First ? m_List->m_First : (m_Current ? m_Current->m_Next : nullptr);
    m_First = false;
    const int32_t n = m_Name.GetLength();
    for (; node; node = node->m_Next)
    {
        const bool match = prefix ? node->m_Name.CompareNoCase(0, m_Name, 0, n) == 0 : SameName(node->m_Name, m_Name);
        if (match) break;
    }
    m_Current = node;
    return node != nullptr;
}

bool YDataTreeSubItemIterator::Next() { return Advance(false); }

bool YDataTreeSubItemIterator::NextWithPrefix() { return Advance(true); }

void YDataTreeWalker::Push(YDataTreeSubItemList* list) { m_Top = new Frame{list, nullptr, true, m_Top}; }

void YDataTreeWalker::Begin(YDataTreeNode& root)
{
    Clear();
    m_Root = &root;
    Push(&root.m_SubItems);
    m_RootPending = true;
}

bool YDataTreeWalker::Next()
{
    if (m_RootPending)
    {
        m_RootPending = false;
        m_Current = m_Root;
        return true;
    }
    while (m_Top)
    {
        Frame& frame = *m_Top;
        YDataTreeNode* node = frame.m_First ? frame.m_List->m_First : (frame.m_Current ? frame.m_Current->m_Next : nullptr);
        frame.m_First = false;
        frame.m_Current = node;
        if (!node)
        {
            Frame* below = frame.m_Below;
            delete m_Top;
            m_Top = below;
            continue;
        }
        m_Current = node;
        if (node->m_SubItems.m_Count) Push(&node->m_SubItems);
        return true;
    }
    m_Current = nullptr;
    return false;
}

void YDataTreeWalker::Clear()
{
    while (m_Top)
    {
        Frame* below = m_Top->m_Below;
        delete m_Top;
        m_Top = below;
    }
    m_Current = nullptr;
    m_RootPending = false;
}
