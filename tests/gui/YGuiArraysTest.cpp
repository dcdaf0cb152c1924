// The arrays of the GUI: capacities as elements are deleted with shrinking (inline room and
// heap), a bad index that changes nothing, the aligned pending records of the key event, the
// named-bitmap array, and the list items' array with its clamped move.
#include "gui/controls/YItemArray.h"
#include "gui/controls/YKeyEvent.h"

#include "core/YException.h"
#include "core/YStringArray.h"
#include "graphics/YBitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gui_arrays_test
{
namespace
{
template <class Array>
std::vector<int> Values(const Array& a)
{
    return std::vector<int>(a.begin(), a.end());
}

std::string Message(const YException& e)
{
    std::string out;
    for (int32_t i = 0; i < e.GetMessage().GetLength(); ++i) out.push_back(char(e.GetMessage()[i]));
    return out;
}

struct Item : YListItem
{
    Item(char n, int& live) : name(n), live(live) { ++live; }
    ~Item() override { --live; }
    char name;
    int& live;
};

std::string Names(const YItemArray& items)
{
    std::string out;
    for (int32_t i = 0; i < items.GetCount(); ++i) out.push_back(static_cast<Item*>(items.GetItem(i))->name);
    return out;
}
}  // namespace

TEST(GuiArrays, ShrinkingDeletesFollowTheCount)
{
    // The only element of an array with one inline slot: nothing left, no storage.
    YArrayT<int, 1, true> one;
    one.Append(7);
    ASSERT_TRUE(one.IsInline());
    one.Delete(0, false, true);
    EXPECT_EQ(one.GetCapacity(), 0);
    EXPECT_EQ(one.GetData(), nullptr);

    // 5 -> 4 on the heap: capacity 4.
    YArrayT<int> heap;
    for (int i = 0; i < 5; ++i) heap.Append(i);
    ASSERT_EQ(heap.GetCapacity(), 8);
    heap.Delete(4, false, true);
    EXPECT_EQ(heap.GetCapacity(), 4);

    // 3 -> 2 with inline room 2: capacity 2, back in the inline room, order kept.
    YArrayT<int, 2> two;
    for (int i = 0; i < 3; ++i) two.Append(i);
    ASSERT_FALSE(two.IsInline());
    two.Delete(0, false, true);
    EXPECT_EQ(two.GetCapacity(), 2);
    EXPECT_TRUE(two.IsInline());
    EXPECT_EQ(Values(two), (std::vector<int>{1, 2}));
}

TEST(GuiArrays, DeletingAtTheCountThrowsAndChangesNothing)
{
    YArrayT<int, 2> a;
    for (int i = 0; i < 3; ++i) a.Append(i);
    const int32_t capacity = a.GetCapacity();
    for (int32_t bad : {3, -1})
    {
        try
        {
            a.Delete(bad, false, true);
            FAIL() << "no exception for " << bad;
        }
        catch (const YException& e)
        {
            EXPECT_EQ(Message(e), "Index out of range.");
        }
        EXPECT_EQ(Values(a), (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(a.GetCapacity(), capacity);
    }
}

TEST(GuiArrays, CopiedTextArraysRoundTheirCapacityUpToAPowerOfTwo)
{
    const struct
    {
        int count;
        int32_t capacity;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {8, 8}};
    for (const auto& c : cases)
    {
        YStringArray texts;
        for (int i = 0; i < c.count; ++i) texts.Add(YString::FromCString(std::to_string(i).c_str()));
        const YStringArray copy(texts);
        EXPECT_EQ(copy.GetCapacity(), c.capacity) << c.count;
        ASSERT_EQ(copy.GetCount(), c.count);
        for (int i = 0; i < c.count; ++i) EXPECT_EQ(copy[i].CompareNoCase(texts[i]), 0);
    }
}

TEST(GuiArrays, PendingKeyRecordsBeyondTheInlineOneAreAligned)
{
    class Listener : public YEventListener
    {
    public:
        ~Listener() override { DisconnectAll(); }
        void OnKey(const YKeyArgs&) {}
    } listener;
    YKeyEvent event;
    event.Connect(&listener, &Listener::OnKey, 'A');
    YEventQueue queue;
    YKeyArgs args;
    args.m_KeyCode = 'A';
    ASSERT_TRUE(event.ExecuteDelayed(&queue, args));
    EXPECT_TRUE(event.GetPending().IsInline());
    ASSERT_TRUE(event.ExecuteDelayed(&queue, args));
    EXPECT_FALSE(event.GetPending().IsInline());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(event.GetPending().GetData()) % 32, 0u);
    event.CancelPending();
}

TEST(GuiArrays, NamedBitmapsOwnTheirBitmapsAndClearFreesTheStorage)
{
    YNamedBitmapArray a;
    for (const char* name : {"knob", "slider", "led", "frame", "shadow"}) a.Append(YString::FromCString(name), std::make_unique<YBitmap>());
    EXPECT_EQ(a.GetCapacity(), 8);
    EXPECT_NE(a.Find(YString("LED")), nullptr);
    a.Delete(4, true);
    EXPECT_EQ(a.GetCapacity(), 4);
    EXPECT_TRUE(a.IsInline());
    std::unique_ptr<YNamedBitmap> taken = a.Detach(0, false);
    EXPECT_EQ(taken->name.CompareNoCase(YString("knob")), 0);
    EXPECT_EQ(a.Find(YString("knob")), nullptr);
    EXPECT_THROW(a.Delete(3, false), YException);
    EXPECT_EQ(a.GetCount(), 3);
    a.Clear();
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetCapacity(), 0);
}

TEST(ItemArray, MoveClampsBothIndexes)
{
    const struct
    {
        int32_t from, to;
        const char* want;
    } cases[] = {{5, 1, "acb"}, {0, 2, "bca"}, {2, 0, "cab"}, {-4, 9, "bca"}, {1, 1, "abc"}, {7, 8, "abc"}};
    for (const auto& c : cases)
    {
        int live = 0;
        {
            YItemArray items;
            for (char n : {'a', 'b', 'c'}) items.Append(std::make_unique<Item>(n, live));
            items.Move(c.from, c.to);
            EXPECT_EQ(Names(items), c.want) << c.from << " -> " << c.to;
        }
        EXPECT_EQ(live, 0);  // an owning array deletes its items
    }
}

TEST(ItemArray, AViewFindsItemsAndDeletesNothing)
{
    int live = 0;
    Item a('a', live), b('b', live);
    YListItemArray kept;
    kept.Append(&a);
    kept.Append(&b);
    {
        YItemArray view(&kept);
        EXPECT_FALSE(view.OwnsItems());
        EXPECT_EQ(view.IndexOf(&b), 1);
        EXPECT_EQ(view.IndexOf(nullptr), -1);
        view.Move(1, 0);
    }
    EXPECT_EQ(live, 2);
    EXPECT_EQ(kept[0], &b);
    EXPECT_EQ(YItemArray(static_cast<YListItemArray*>(nullptr)).GetCount(), 0);
}
}  // namespace gui_arrays_test
