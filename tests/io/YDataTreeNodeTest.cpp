// The data tree's operations: attributes and their cache, sub-items, copies, comparison, value
// bytes, sorting, random merging, iteration and the destruction of deep trees.
#include "TreeTestUtil.h"
#include "core/YRandom48.h"
#include "core/YSearchTermGroups.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace data_tree_node_test
{
namespace
{
std::vector<std::string> Names(const YDataTreeNode& node)
{
    std::vector<std::string> names;
    for (const YDataTreeNode* c = node.m_SubItems.m_First; c; c = c->m_Next) names.push_back(Utf8(c->m_Name));
    return names;
}

// Checks the links of a sub-item list both ways and its count.
void ExpectConsistent(const YDataTreeNode& node)
{
    int count = 0;
    const YDataTreeNode* previous = nullptr;
    for (const YDataTreeNode* c = node.m_SubItems.m_First; c; c = c->m_Next, ++count)
    {
        EXPECT_EQ(c->m_Previous, previous);
        EXPECT_EQ(c->m_Parent, &node);
        previous = c;
    }
    EXPECT_EQ(node.m_SubItems.m_Last, previous);
    EXPECT_EQ(node.m_SubItems.m_Count, count);
}
}

TEST(YDataTreeNode, NewNodeIsEmpty)
{
    YDataTreeNode node;
    EXPECT_EQ(node.m_Value.GetType(), YVariant::kText);
    EXPECT_TRUE(node.m_Value.IsEmpty());
    EXPECT_EQ(node.m_Attributes.m_Count, 0);
    EXPECT_EQ(node.m_SubItems.m_Count, 0);
    EXPECT_EQ(node.m_Flags, 0);
    EXPECT_EQ(YDataTreeNodePool::kRecordSize % 8, 0);
}

TEST(YDataTreeNode, SetAttributeReplacesTheFirstEqualKey)
{
    YDataTreeNode node(S("n"));
    node.SetAttribute(Key("Gain"), Int(1));
    node.SetAttribute(Key("other"), Int(2));
    node.SetAttribute(Key("GAIN"), Int(3));
    ASSERT_EQ(node.m_Attributes.m_Count, 2);
    EXPECT_EQ(Utf8(node.m_Attributes.m_First->m_Key.m_Name), "Gain");  // the name stays as first written
    EXPECT_EQ(node.GetAttribute(Key("gain")).AsInt(), 3);
    // A literal key stored in a node owns its name.
    char name[] = "temp";
    node.SetAttribute(YHashedKey::FromLiteral(name), Int(4));
    std::strcpy(name, "xxxx");
    EXPECT_EQ(Utf8(node.m_Attributes.m_Last->m_Key.m_Name), "temp");
}

TEST(YDataTreeNode, DuplicateKeysAreKeptAndTheFirstIsFound)
{
    YDataTreeNode node;
    node.m_Attributes.Append(YDataTreeAttribute::New(Key("a"), Int(1)));
    node.m_Attributes.Append(YDataTreeAttribute::New(Key("A"), Int(2)));
    EXPECT_EQ(node.GetAttribute(Key("a")).AsInt(), 1);
    node.RemoveAttribute(Key("a"));
    ASSERT_EQ(node.m_Attributes.m_Count, 1);
    EXPECT_EQ(node.GetAttribute(Key("a")).AsInt(), 2);
    node.RemoveAttribute(Key("a"));
    node.RemoveAttribute(Key("a"));  // nothing left: nothing happens
    EXPECT_EQ(node.m_Attributes.m_Count, 0);
    EXPECT_EQ(node.m_Attributes.m_First, nullptr);
    EXPECT_EQ(node.m_Attributes.m_Last, nullptr);
}

TEST(YDataTreeNode, AttributeCache)
{
    YDataTreeNode node;
    node.SetAttribute(Key("x"), Int(7));
    ASSERT_TRUE(node.HasAttribute(Key("X")));
    EXPECT_EQ(node.GetCachedAttribute().AsInt(), 7);
    EXPECT_FALSE(node.HasAttribute(Key("y")));
    EXPECT_EQ(MessageOf(Thrown([&] { node.GetCachedAttribute(); })),
              "There is no attribute in the cache. Previous call to HasAttribute probably did not succeed.");
    // Removing the cached entry empties the cache.
    ASSERT_TRUE(node.HasAttribute(Key("x")));
    node.RemoveAttribute(Key("x"));
    EXPECT_EQ(Thrown([&] { node.GetCachedAttribute(); }).GetCode(), 0);
}

TEST(YDataTreeNode, MissingAttributeAndSubItemMessages)
{
    YDataTreeNode node;
    EXPECT_EQ(MessageOf(Thrown([&] { node.GetAttribute(Key("Depth")); })), "Could not find required attribute (Depth).");
    EXPECT_EQ(MessageOf(Thrown([&] { node.GetSubItem(S("Module")); })), "Could not find required subitem (Module).");
    EXPECT_EQ(MessageOf(Thrown([&] { node.GetCachedSubItem(); })),
              "There is no subitem in the cache. Previous call to HasSubItem probably did not succeed.");
    EXPECT_EQ(Utf8(node.GetAttributeString(Key("a"), S("fallback"))), "fallback");
    node.SetAttribute(Key("a"), Int(-5));
    EXPECT_EQ(Utf8(node.GetAttributeString(Key("a"), S("fallback"))), "-5");
}

TEST(YDataTreeNode, SubItemLookups)
{
    YDataTreeNode root(S("root"));
    YDataTreeNode* a = root.AddSubItem(S("A"));
    YDataTreeNode* grandchild = a->AddSubItem(S("Target"));
    YDataTreeNode* b = root.AddSubItem(S("b"));
    YDataTreeNode* later = root.AddSubItem(S("target"));
    b->SetAttribute(Key("id"), Text(S("x")));
    YDataTreeNode* b2 = root.AddSubItem(S("B"));
    b2->SetAttribute(Key("id"), Int(5));
    b2->m_Value = Text(S("val"));
    ExpectConsistent(root);

    EXPECT_TRUE(root.HasSubItem(S("TARGET")));
    EXPECT_EQ(root.GetCachedSubItem(), later);
    EXPECT_TRUE(root.HasSubItemDeep(S("target")));
    EXPECT_EQ(root.GetCachedSubItem(), grandchild);  // pre-order: the grandchild comes first
    EXPECT_FALSE(root.HasSubItemDeep(S("none")));
    EXPECT_EQ(root.m_SubItemCache, nullptr);
    EXPECT_EQ(root.FindSubItem(S("a")), a);
    EXPECT_EQ(root.GetOrAddSubItem(S("b")), b);
    EXPECT_EQ(root.FindSubItemByAttribute(S("b"), S("ID"), Text(S("5"))), b2);  // 5 and "5" compare equal
    EXPECT_EQ(b2->m_AttributeCache, b2->m_Attributes.m_First);
    EXPECT_EQ(b->m_AttributeCache, b->m_Attributes.m_First);  // examined, value differed
    EXPECT_EQ(root.FindSubItemByAttribute(S("b"), S("id"), Int(6)), nullptr);
    YDataTreeNode* added = root.GetOrAddSubItemByAttribute(S("b"), S("id"), Int(6));
    EXPECT_EQ(root.m_SubItems.m_Last, added);
    EXPECT_EQ(added->GetAttribute(Key("id")).AsInt(), 6);
    EXPECT_EQ(root.FindSubItemByValue(S("B"), S("VAL")), nullptr);  // texts keep case
    EXPECT_EQ(root.FindSubItemByValue(S("B"), S("val")), b2);
    EXPECT_EQ(root.CountSubItemsDeep(S("target")), 2);

    YDataTreeNode* newItem = root.GetOrAddSubItem(S("new"));
    EXPECT_EQ(root.m_SubItems.m_Last, newItem);
    root.RemoveSubItems(S("B"));
    EXPECT_EQ(Names(root), (std::vector<std::string>{"A", "target", "new"}));
    ExpectConsistent(root);
}

TEST(YDataTreeNode, ClearKeepsTheNameAndAssignKeepsTheParent)
{
    YDataTreeNode root(S("root"));
    YDataTreeNode* child = root.AddSubItem(S("child"));
    child->SetAttribute(Key("a"), Int(1));
    child->AddSubItem(S("g"));
    child->m_Value = Int(3);
    child->m_Flags = 3;
    child->HasAttribute(Key("a"));
    child->Clear();
    EXPECT_EQ(Utf8(child->m_Name), "child");
    EXPECT_EQ(child->m_Parent, &root);
    EXPECT_TRUE(child->m_Value.IsEmpty());
    EXPECT_EQ(child->m_Attributes.m_Count, 0);
    EXPECT_EQ(child->m_SubItems.m_Count, 0);
    EXPECT_EQ(child->m_AttributeCache, nullptr);
    EXPECT_EQ(child->m_Flags, 0);

    YDataTreeNode other(S("other"));
    other.SetAttribute(Key("k"), Int(9));
    other.AddSubItem(S("s"))->AddSubItem(S("t"));
    child->Assign(other);
    EXPECT_EQ(child->m_Parent, &root);
    EXPECT_EQ(Utf8(child->m_Name), "other");
    EXPECT_EQ(child->Compare(other), 0);
    EXPECT_EQ(child->m_SubItems.m_First->m_Parent, child);
    EXPECT_EQ(child->m_SubItems.m_First->m_SubItems.m_First->m_Parent, child->m_SubItems.m_First);

    // A node may take over a copy of its own descendant.
    YDataTreeNode* s = child->m_SubItems.m_First;
    child->Assign(*s);
    EXPECT_EQ(Utf8(child->m_Name), "s");
    EXPECT_EQ(Names(*child), std::vector<std::string>{"t"});
}

TEST(YDataTreeNode, DeepCopiesAreIndependent)
{
    YDataTreeNode source(S("src"));
    for (int i = 0; i < 3; ++i)
    {
        YDataTreeNode* c = source.AddSubItem(YString::FromCString(("c" + std::to_string(i)).c_str()));
        c->SetAttribute(Key("first"), Int(i));
        YVariant bytes;
        bytes.SetBinary("abc", 3, false);
        c->SetAttribute(Key("second"), bytes);
    }
    YDataTreeNode copy;
    copy.Assign(source);
    EXPECT_EQ(Names(copy), (std::vector<std::string>{"c0", "c1", "c2"}));
    for (const YDataTreeNode* c = copy.m_SubItems.m_First; c; c = c->m_Next)
    {
        ASSERT_EQ(c->m_Attributes.m_Count, 2);
        EXPECT_EQ(Utf8(c->m_Attributes.m_First->m_Key.m_Name), "first");
        EXPECT_EQ(Utf8(c->m_Attributes.m_Last->m_Key.m_Name), "second");
    }
    EXPECT_NE(copy.m_SubItems.m_First->m_Attributes.m_Last->m_Value.GetBinary()->m_Data,
              source.m_SubItems.m_First->m_Attributes.m_Last->m_Value.GetBinary()->m_Data);
    copy.m_SubItems.m_First->SetAttribute(Key("first"), Int(100));
    EXPECT_EQ(source.m_SubItems.m_First->GetAttribute(Key("first")).AsInt(), 0);
    EXPECT_NE(copy.Compare(source), 0);

    YDataTreeAttributeList empty, target;
    target.Append(YDataTreeAttribute::New(Key("x"), Int(1)));
    target.Assign(empty);
    EXPECT_EQ(target.m_Count, 0);
    EXPECT_EQ(target.m_First, nullptr);
}

TEST(YDataTreeNode, MergeAttributesSetsAttributesAndAppendsCopies)
{
    YDataTreeNode node(S("n")), other(S("o"));
    node.SetAttribute(Key("a"), Int(1));
    node.AddSubItem(S("x"));
    other.SetAttribute(Key("A"), Int(2));
    other.SetAttribute(Key("b"), Int(3));
    other.AddSubItem(S("x"));
    other.AddSubItem(S("y"));
    node.MergeAttributes(other);
    EXPECT_EQ(node.GetAttribute(Key("a")).AsInt(), 2);
    EXPECT_EQ(node.GetAttribute(Key("b")).AsInt(), 3);
    EXPECT_EQ(Names(node), (std::vector<std::string>{"x", "x", "y"}));
    ExpectConsistent(node);
}

TEST(YDataTreeNode, Compare)
{
    YDataTreeNode a(S("Node")), b(S("node"));
    a.SetAttribute(Key("x"), Int(1));
    a.SetAttribute(Key("y"), Text(S("t")));
    b.SetAttribute(Key("Y"), Text(S("t")));
    b.SetAttribute(Key("x"), Text(S("1")));
    EXPECT_EQ(a.Compare(b), 0);  // attribute order and the number's type do not matter
    EXPECT_EQ(b.m_AttributeCache, b.m_Attributes.m_First);
    b.SetAttribute(Key("z"), Int(0));
    EXPECT_EQ(a.Compare(b), 1);  // counts differ
    b.RemoveAttribute(Key("z"));
    b.SetAttribute(Key("Z"), Int(0));
    b.RemoveAttribute(Key("y"));
    a.SetAttribute(Key("q"), Int(0));
    a.RemoveAttribute(Key("y"));
    EXPECT_EQ(a.Compare(b), 1);  // a key that the other lacks
    EXPECT_EQ(b.m_AttributeCache, nullptr);
    YDataTreeNode c(S("n")), d(S("n"));
    c.AddSubItem(S("s"))->m_Value = Int(1);
    d.AddSubItem(S("s"))->m_Value = Int(2);
    EXPECT_NE(c.Compare(d), 0);
    d.m_SubItems.m_First->m_Value = Int(1);
    EXPECT_EQ(c.Compare(d), 0);
    d.m_Name = S("m");
    EXPECT_NE(c.Compare(d), 0);
}

TEST(YDataTreeNode, ValueBytes)
{
    const std::string bytes = "0123456789";
    YDataTreeNode node;
    node.SetValueData(bytes.data(), 10, true);
    EXPECT_TRUE(node.m_Value.IsCompressed());
    YMemoryStream out;
    node.WriteValueTo(out, false);
    EXPECT_EQ(Bytes(out), bytes);
    EXPECT_EQ(out.GetPosition(), 0);

    struct Case { int64_t size; int32_t mode; int64_t result; const char* buffer; };
    const Case cases[] = {
        {10, 0, 10, "0123456789"},
        {4, 0, 4, "0123"},
        {12, 1, 10, "0123456789##"},
        {12, 2, 10, "0123456789\0\0"},
    };
    for (const Case& c : cases)
    {
        std::string buffer(size_t(c.size), '#');
        EXPECT_EQ(node.GetValueData(buffer.data(), c.size, false, c.mode), c.result);
        EXPECT_EQ(buffer, std::string(c.buffer, size_t(c.size))) << c.mode;
    }
    std::string buffer(12, '#');
    EXPECT_EQ(MessageOf(Thrown([&] { node.GetValueData(buffer.data(), 12, false, 0); })), "Value doesn't have correct format.");

    // The value's text forms: "$" Base64 of compressed bytes, inflated on request; hexadecimal.
    YString text;
    node.m_Value.ToString(text);
    YDataTreeNode textual;
    textual.m_Value = Text(text);
    std::string got(10, '#');
    EXPECT_EQ(textual.GetValueData(got.data(), 10, true, 0), 10);
    EXPECT_EQ(got, bytes);
    textual.m_Value = Text(S("41424344"));
    got.assign(4, '#');
    EXPECT_EQ(textual.GetValueData(got.data(), 4, false, 0), 4);
    EXPECT_EQ(got, "ABCD");

    // Empty values: mode 0 leaves the buffer, the others zero it; errors zero it too.
    YDataTreeNode empty;
    got.assign(4, '#');
    EXPECT_EQ(empty.GetValueData(got.data(), 4, false, 0), 0);
    EXPECT_EQ(got, "####");
    EXPECT_EQ(empty.GetValueData(got.data(), 4, false, 1), 0);
    EXPECT_EQ(got, std::string(4, '\0'));
    YMemoryStream nothing;
    empty.WriteValueTo(nothing, true);
    EXPECT_EQ(nothing.GetSize(), 0);
    YDataTreeNode number;
    number.m_Value = Int(5);
    got.assign(4, '#');
    EXPECT_EQ(number.GetValueData(got.data(), 4, false, 2), 0);
    EXPECT_EQ(got, std::string(4, '\0'));
    EXPECT_EQ(MessageOf(Thrown([&] { number.GetValueData(got.data(), 4, false, 0); })), "Not a buffer variant.");
    node.SetValueData(nullptr, 0, false);
    EXPECT_TRUE(node.m_Value.IsEmpty());
}

TEST(YDataTreeNode, SortIsStableAndMatchesAStableSort)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round)
    {
        YDataTreeNode node;
        std::vector<std::pair<std::string, int>> expected;
        const int n = int(rng() % 30);
        for (int i = 0; i < n; ++i)
        {
            YDataTreeNode* c = node.AddSubItem(YString::FromCString(std::to_string(i).c_str()));
            if (rng() % 5)
            {
                const std::string key(1, "aBbAc"[rng() % 5]);
                c->SetAttribute(Key("name"), Text(S(key.c_str())));
                expected.push_back({std::string(1, char(std::tolower(key[0]))), i});
            }
            else
                expected.push_back({"", i});
        }
        std::stable_sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.first < b.first; });
        node.SortSubItems(S("NAME"));
        std::vector<std::string> want;
        for (auto& e : expected) want.push_back(std::to_string(e.second));
        EXPECT_EQ(Names(node), want);
        ExpectConsistent(node);
    }
    // Sub-items that all lack the attribute keep their order.
    YDataTreeNode node;
    for (const char* name : {"c", "a", "b"}) node.AddSubItem(S(name));
    node.SortSubItems(S("missing"));
    EXPECT_EQ(Names(node), (std::vector<std::string>{"c", "a", "b"}));
}

TEST(YDataTreeNode, CountMatchingSubItems)
{
    YDataTreeNode root;
    for (const char* n : {"Bright Lead", "Soft Pad", "Lead Bass"})
    {
        YDataTreeNode* p = root.AddSubItem(S("Preset"));
        p->SetAttribute(Key("Name"), Text(S(n)));
        p->SetAttribute(Key("Author"), Text(S("Ann")));
        p->AddSubItem(S("Preset"))->SetAttribute(Key("Name"), Text(S("inner lead")));
    }
    root.AddSubItem(S("Other"))->SetAttribute(Key("Name"), Text(S("lead")));
    YSearchTermGroups none;
    EXPECT_EQ(root.CountMatchingSubItems(S("preset"), Key("Name"), Key("Author"), none), 6);
    YSearchTermGroups lead;
    lead.Set(S("lead"));
    EXPECT_EQ(root.CountMatchingSubItems(S("preset"), Key("Name"), Key("Author"), lead), 5);
    YSearchTermGroups both;
    both.Set(S("lead&ann|pad"));
    EXPECT_EQ(root.CountMatchingSubItems(S("preset"), Key("Name"), Key("Author"), both), 3);
}

TEST(YDataTreeNode, RandomMergeConsumesMatchedSubItems)
{
    for (uint64_t seed = 1; seed < 200; ++seed)
    {
        YRandom48::SetState(seed);
        YDataTreeNode node(S("n")), other(S("o"));
        node.AddSubItem(S("a"))->AddSubItem(S("deep"));
        node.AddSubItem(S("b"));
        other.AddSubItem(S("a"))->AddSubItem(S("deepOther"));
        other.AddSubItem(S("c"));
        YDataTreeNode* extra = other.AddSubItem(S("a"));
        extra->m_Value = Int(42);
        extra->AddSubItem(S("lost"));
        other.SetAttribute(Key("k"), Int(1));
        node.RandomMerge(other, true);
        // The first "a" of other was matched and removed; the second "a" and "c" remain.
        EXPECT_EQ(Names(other), (std::vector<std::string>{"c", "a"}));
        ExpectConsistent(node);
        for (const YDataTreeNode* c = node.m_SubItems.m_First; c; c = c->m_Next)
            if (c->m_Value.AsInt() == 42)
            {
                EXPECT_EQ(c->m_SubItems.m_Count, 0);  // appended without sub-items
            }
    }
    // The draws follow the shared generator: with a fixed state the result repeats.
    auto merged = [](uint64_t seed) {
        YRandom48::SetState(seed);
        YDataTreeNode node(S("n")), other(S("o"));
        for (int i = 0; i < 6; ++i)
        {
            node.AddSubItem(S("x"))->m_Value = Int(i);
            other.AddSubItem(S("x"))->m_Value = Int(100 + i);
        }
        other.AddSubItem(S("y"));
        node.RandomMerge(other, false);
        std::string s;
        for (const YDataTreeNode* c = node.m_SubItems.m_First; c; c = c->m_Next) s += TextOf(c->m_Value) + ",";
        return s;
    };
    EXPECT_EQ(merged(99), merged(99));
}

TEST(YDataTreeNode, Iterators)
{
    YDataTreeNode root(S("r"));
    for (const char* n : {"Band1", "x", "band2", "Band", "Ban"}) root.AddSubItem(S(n))->AddSubItem(S("in"));
    YDataTreeSubItemIterator it;
    it.Begin(root, S("band"));
    std::vector<std::string> seen;
    while (it.Next()) seen.push_back(Utf8(it.GetCurrent()->m_Name));
    EXPECT_EQ(seen, std::vector<std::string>{"Band"});
    EXPECT_FALSE(it.Next());
    it.Begin(root, S("BAND"));
    seen.clear();
    while (it.NextWithPrefix()) seen.push_back(Utf8(it.GetCurrent()->m_Name));
    EXPECT_EQ(seen, (std::vector<std::string>{"Band1", "band2", "Band"}));

    YDataTreeWalker walker;
    walker.Begin(root);
    seen.clear();
    while (walker.Next()) seen.push_back(Utf8(walker.GetCurrent()->m_Name));
    EXPECT_EQ(seen, (std::vector<std::string>{"r", "Band1", "in", "x", "in", "band2", "in", "Band", "in", "Ban", "in"}));
    EXPECT_EQ(walker.GetCurrent(), nullptr);
}

TEST(YDataTreeNode, UnlinkAndDetach)
{
    YDataTreeNode root(S("r"));
    YDataTreeNode* a = root.AddSubItem(S("a"));
    YDataTreeNode* b = root.AddSubItem(S("b"));
    root.HasSubItem(S("a"));
    a->Unlink();
    EXPECT_EQ(root.m_SubItemCache, nullptr);
    EXPECT_EQ(Names(root), std::vector<std::string>{"b"});
    ExpectConsistent(root);
    // A root may be a member or a local: Unlink only empties it, and its owner frees it.
    YDataTreeNode local(S("local"));
    local.SetAttribute(Key("k"), Int(1));
    local.AddSubItem(S("c"))->AddSubItem(S("d"));
    local.Unlink();
    EXPECT_EQ(local.m_SubItems.m_Count, 0);
    EXPECT_EQ(local.m_Attributes.m_Count, 0);
    EXPECT_TRUE(local.m_Name.IsEmpty());
    local.AddSubItem(S("again"));  // still a valid node
    EXPECT_EQ(Names(local), std::vector<std::string>{"again"});
    auto heap = std::make_unique<YDataTreeNode>(S("heap"));
    heap->AddSubItem(S("c"));
    heap->Unlink();
    EXPECT_EQ(heap->m_SubItems.m_Count, 0);

    YDataTreeNode::ClearSubItems(root.m_SubItems, true);
    EXPECT_EQ(root.m_SubItems.m_Count, 0);
    EXPECT_EQ(b->m_Parent, nullptr);
    YDataTreeNode::Release(b);  // the caller owns a detached sub-item
}

TEST(YDataTreeNode, VeryDeepTreesAreFreedWithoutRecursion)
{
    // Far deeper than the stack would allow for a recursive destructor.
    YDataTreeNode* root = new YDataTreeNode(S("r"));
    YDataTreeNode* node = root;
    for (int i = 0; i < 1000000; ++i)
    {
        node = node->AddSubItem(S("d"));
        if (i % 1000 == 0) node->SetAttribute(Key("i"), Int(i));
    }
    root->AddSubItem(S("sibling"));
    delete root;
    YDataTreeNode another(S("r"));
    node = &another;
    for (int i = 0; i < 200000; ++i) node = node->AddSubItem(S("d"));
    another.Clear();
    EXPECT_EQ(another.m_SubItems.m_Count, 0);
}
}  // namespace data_tree_node_test
