// The items a list box or pop-up menu shows, and the named bitmaps of skins and rich text.
//
// YItemArray either owns its items (and deletes them with itself) or only looks at an array
// someone else keeps. YNamedBitmapArray owns its entries; up to four live inside the array.
//
// Threads: GUI thread only.
#pragma once

#include "core/YArray.h"
#include "core/YString.h"

#include <cstdint>
#include <memory>

class YBitmap;

// An entry of a list box or menu; the list controls derive their item kinds from it.
class YListItem
{
public:
    virtual ~YListItem() = default;
    // The item's order against another item of its list: negative, zero or positive. Items
    // without an order of their own are all equal (a sort keeps them as they are).
    virtual int32_t Compare(const YListItem& other) const
    {
        (void)other;
        return 0;
    }
};

using YListItemArray = YArrayT<YListItem*, 0, false>;

// Stable sort of a list's items by their own Compare (a list whose sort option is on).
void SortListItems(YListItemArray& items);

class YItemArray
{
public:
    // An empty array that owns what is added to it.
    YItemArray();
    // Owns the items and the array (each item deleted with it).
    explicit YItemArray(std::unique_ptr<YListItemArray> items);
    // Shows items that the caller keeps (null: none).
    explicit YItemArray(YListItemArray* items);
    YItemArray(const YItemArray&) = delete;
    YItemArray& operator=(const YItemArray&) = delete;
    virtual ~YItemArray();

    // The number of items; 0 without an array.
    virtual int32_t GetCount() const;
    // The item at index; the caller keeps the index below GetCount.
    virtual YListItem* GetItem(int32_t index) const;
    // The index of the first entry equal to item, -1 when none.
    virtual int32_t IndexOf(const YListItem* item) const;
    // Moves an item; both indexes are clamped into the array first; equal indexes do nothing.
    virtual void Move(int32_t from, int32_t to);
    // Owning arrays only: takes the item over.
    void Append(std::unique_ptr<YListItem> item);
    bool OwnsItems() const { return m_Owned != nullptr; }

private:
    std::unique_ptr<YListItemArray> m_Owned;
    YListItemArray* m_Items = nullptr;
};

struct YNamedBitmap
{
    YString name;
    std::unique_ptr<YBitmap> bitmap;
    YNamedBitmap(const YString& name, std::unique_ptr<YBitmap> bitmap);
    ~YNamedBitmap();
};

class YNamedBitmapArray
{
public:
    static constexpr int32_t kInlineRoom = 4;
    YNamedBitmapArray() = default;
    YNamedBitmapArray(const YNamedBitmapArray&) = delete;
    YNamedBitmapArray& operator=(const YNamedBitmapArray&) = delete;
    ~YNamedBitmapArray() { Clear(); }

    int32_t Append(const YString& name, std::unique_ptr<YBitmap> bitmap);
    // Destroys the entry (bitmap, name, entry); "Index out of range." for a bad index, which
    // changes nothing. With shrink the capacity follows the count down.
    void Delete(int32_t index, bool shrink);
    // Takes the entry out without destroying it.
    std::unique_ptr<YNamedBitmap> Detach(int32_t index, bool shrink);
    // Destroys every entry and always frees the storage.
    void Clear();
    // The bitmap of the first entry of that name (case and accents ignored), or null.
    YBitmap* Find(const YString& name) const;

    int32_t GetCount() const { return m_Entries.GetCount(); }
    int32_t GetCapacity() const { return m_Entries.GetCapacity(); }
    bool IsInline() const { return m_Entries.IsInline(); }
    const YNamedBitmap& operator[](int32_t index) const { return *m_Entries[index]; }

private:
    YArrayT<YNamedBitmap*, kInlineRoom, false> m_Entries;
};
