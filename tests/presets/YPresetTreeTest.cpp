// The database tree: packing, folder paths, moving sub-items, captions, the name rule, and the
// all-or-nothing reader of stored trees.
#include "PresetTestSupport.h"

#include "core/YException.h"
#include "core/YMemoryStream.h"
#include "core/YRandom48.h"
#include "presets/YPresetTree.h"

#include <gtest/gtest.h>

namespace preset_tree_test
{
using namespace preset_test;

namespace
{
YDataTreeNode* AddFolder(YDataTreeNode& parent, const std::string& name)
{
    YDataTreeNode* folder = parent.AddSubItem(YString("Directory"));
    SetAttribute(*folder, "Name", name);
    return folder;
}

YDataTreeNode* AddPreset(YDataTreeNode& parent, const std::string& name, const char* element = "preset")
{
    YDataTreeNode* preset = parent.AddSubItem(YString::FromCString(element));
    SetAttribute(*preset, "name", name);
    SetAttribute(*preset, "Setting", "value of " + name);
    preset->AddSubItem(YString("Detail"))->m_Value.SetText(Y("detail of " + name));
    return preset;
}

std::vector<std::string> Names(YDataTreeNode& node)
{
    std::vector<std::string> names;
    for (YDataTreeNode* c = node.m_SubItems.m_First; c; c = c->m_Next)
        names.push_back(S(c->m_Name) + ":" + Attribute(*c, "name"));
    return names;
}

std::vector<std::string> AttributeKeys(const YDataTreeNode& node)
{
    std::vector<std::string> keys;
    for (YDataTreeAttribute* a = node.m_Attributes.m_First; a; a = a->m_Next) keys.push_back(S(YString(a->m_Key.GetName())));
    return keys;
}
}  // namespace

TEST(PackPresets, EmptyOrPackedDatabaseWithoutExchangeFolderChangesNothing)
{
    YDataTreeNode root(YString("YADSRpresets"));
    EXPECT_EQ(PackPresets(root), 0);
    AddPreset(*AddFolder(root, "Bass"), "B1");
    EXPECT_EQ(PackPresets(root), 1);
    // The second pass finds every preset packed.
    EXPECT_EQ(PackPresets(root), 0);
}

TEST(PackPresets, PackedPresetHoldsTheWholeFormerNode)
{
    YDataTreeNode root(YString("ycolorpresets"));
    YDataTreeNode* preset = AddPreset(root, "Lead");
    SetAttribute(*preset, "info", "bright");
    SetAttribute(*preset, "Favourite", "1");
    YVariant seven;
    seven.SetInt(7);
    preset->SetAttribute(YHashedKey::FromLiteral("ExchangeIndex"), seven);
    preset->m_Value.SetText(YString("own value"));
    YDataTreeNode former;
    former.Assign(*preset);

    ASSERT_EQ(PackPresets(root), 1);
    EXPECT_EQ(AttributeKeys(*preset), (std::vector<std::string>{"name", "info", "compressed", "Favourite", "ExchangeIndex"}));
    EXPECT_EQ(preset->m_SubItems.m_Count, 0);
    EXPECT_EQ(preset->GetAttribute(YHashedKey::FromLiteral("compressed")).AsInt(), 1);
    EXPECT_EQ(preset->GetAttribute(YHashedKey::FromLiteral("ExchangeIndex")).AsInt(), 0);
    EXPECT_TRUE(preset->m_Value.IsCompressed());

    YDataTreeNode unpacked;
    UnpackPresetValue(*preset, unpacked);
    EXPECT_EQ(unpacked.Compare(former), 0);
    EXPECT_EQ(unpacked.GetAttribute(YHashedKey::FromLiteral("ExchangeIndex")).AsInt(), 7);
}

TEST(PackPresets, EmptyInfoIsLeftOutAndEmptyNameIsKept)
{
    YDataTreeNode root;
    YDataTreeNode* preset = AddPreset(root, "");
    SetAttribute(*preset, "info", "");
    ASSERT_EQ(PackPresets(root), 1);
    EXPECT_EQ(AttributeKeys(*preset), (std::vector<std::string>{"name", "compressed"}));
    EXPECT_EQ(Attribute(*preset, "name"), "");
}

TEST(PackPresets, ExchangeFolderIsFlattenedInOrder)
{
    YDataTreeNode root;
    YDataTreeNode* exchange = AddFolder(root, "ONLINE EXCHANGE");
    YDataTreeNode* a = AddFolder(*exchange, "A");
    AddPreset(*a, "p1");
    AddPreset(*a, "p2");
    AddPreset(*AddFolder(*a, "B"), "p3");
    AddPreset(*exchange, "p4");
    // A folder of the same name deeper down is an ordinary folder.
    AddPreset(*AddFolder(*AddFolder(root, "Keep"), "Sub"), "q");

    EXPECT_EQ(PackPresets(root), 1 + 5);
    EXPECT_EQ(Names(*exchange), (std::vector<std::string>{"preset:p4", "preset:p1", "preset:p2", "preset:p3"}));
    EXPECT_EQ(Names(root)[1], "Directory:Keep");
    EXPECT_EQ(root.m_SubItems.m_Last->m_SubItems.m_First->m_SubItems.m_Count, 1);
}

TEST(PackPresets, EmptyNamelessPresetsAreDroppedAndOtherCaseCounts)
{
    YDataTreeNode root;
    AddPreset(root, "first");
    root.AddSubItem(YString("preset"));
    AddPreset(root, "second", "PRESET");
    EXPECT_EQ(PackPresets(root), 2);
    EXPECT_EQ(Names(root), (std::vector<std::string>{"preset:first", "PRESET:second"}));
    EXPECT_EQ(Attribute(*root.m_SubItems.m_Last, "compressed"), "1");
}

TEST(PackPresets, NamelessPresetWithContentStopsThePass)
{
    YDataTreeNode root;
    YDataTreeNode* before = AddPreset(root, "before");
    YDataTreeNode* damaged = root.AddSubItem(YString("preset"));
    SetAttribute(*damaged, "Setting", "x");
    YDataTreeNode* after = AddPreset(root, "after");

    EXPECT_EQ(PackPresets(root), 0);
    EXPECT_EQ(Attribute(*before, "compressed"), "1");
    EXPECT_EQ(Attribute(*damaged, "Setting"), "x");
    EXPECT_EQ(Attribute(*after, "compressed"), "<none>");
    EXPECT_EQ(root.m_SubItems.m_Count, 3);
}

TEST(GetFolderPath, JoinsFolderNamesBelowTheRoot)
{
    YDataTreeNode root;
    YDataTreeNode* drums = AddFolder(root, "Drums");
    YDataTreeNode* kicks = AddFolder(*drums, "Kicks");
    YDataTreeNode* shortFolder = AddFolder(*kicks, "Short");
    YDataTreeNode* preset = AddPreset(*shortFolder, "Tight");
    EXPECT_EQ(S(GetFolderPath(root)), "");
    EXPECT_EQ(S(GetFolderPath(*drums)), "Drums");
    EXPECT_EQ(S(GetFolderPath(*shortFolder)), "Drums~Kicks~Short");
    EXPECT_EQ(S(GetFolderPath(*preset)), "Drums~Kicks~Short~Tight");
    EXPECT_EQ(S(GetFolderPath(*AddPreset(root, "Top"))), "Top");
}

TEST(MoveSubItem, EndsAtTheTargetClampedToTheList)
{
    struct Case
    {
        int32_t source, target;
        std::vector<std::string> order;
    } cases[] = {
        {0, 99, {"b", "c", "a"}}, {2, -5, {"c", "a", "b"}}, {1, 1, {"a", "b", "c"}},
        {0, 1, {"b", "a", "c"}},  {2, 0, {"c", "a", "b"}},  {0, 2, {"b", "c", "a"}},
        {1, 0, {"b", "a", "c"}},  {2, 1, {"a", "c", "b"}},
    };
    for (const Case& c : cases)
    {
        YDataTreeNode node;
        for (const char* n : {"a", "b", "c"}) node.AddSubItem(YString::FromCString(n));
        node.MoveSubItem(c.source, c.target);
        std::vector<std::string> order;
        const YDataTreeNode* previous = nullptr;
        for (YDataTreeNode* s = node.m_SubItems.m_First; s; s = s->m_Next)
        {
            order.push_back(S(s->m_Name));
            EXPECT_EQ(s->m_Previous, previous);
            EXPECT_EQ(s->m_Parent, &node);
            previous = s;
        }
        EXPECT_EQ(node.m_SubItems.m_Last, previous);
        EXPECT_EQ(node.m_SubItems.m_Count, 3);
        EXPECT_EQ(order, c.order) << c.source << " -> " << c.target;
    }
    YDataTreeNode single;
    single.AddSubItem(YString("only"));
    single.MoveSubItem(0, 5);
    EXPECT_EQ(single.m_SubItems.m_Count, 1);
    YDataTreeNode two;
    two.AddSubItem(YString("a"));
    two.AddSubItem(YString("b"));
    EXPECT_THROW(two.MoveSubItem(2, 0), YException);
}

TEST(PresetTarget, CaptionIsTheNameOrUnnamed)
{
    RecordingTarget target;
    YDataTreeNode preset;
    YString caption("old");
    EXPECT_FALSE(target.GetPresetCaption(preset, caption));
    EXPECT_EQ(S(caption), "old");
    SetAttribute(preset, "name", "");
    EXPECT_TRUE(target.GetPresetCaption(preset, caption));
    EXPECT_EQ(S(caption), "Unnamed preset");
    SetAttribute(preset, "NAME", "Lead");
    EXPECT_TRUE(target.GetPresetCaption(preset, caption));
    EXPECT_EQ(S(caption), "Lead");
}

TEST(PresetNameSet, TakenNamesAreChangedByTheListingRule)
{
    YPresetNameSet set;
    struct Step
    {
        const char16_t* name;
        const char* result;
    } steps[] = {
        {u"Lead Z", "Lead Z"}, {u"lead z", "lead z A"}, {u"Pad 1", "Pad 1"}, {u"Pad 1", "Pad 1 A"},
        {u"Pad 1", "Pad 1 B"}, {u"", ""},               {u"", "X"},          {u"Bass A", "Bass A"},
        {u"BASS A", "BASS B"}, {u"\u00C9nergie", "\xC3\x89nergie"}, {u"energie", "energie A"},
    };
    for (const Step& s : steps)
    {
        YString name = YString::FromUTF16(s.name);
        const std::string before = S(name);
        const bool changed = set.MakeUnique(name);
        EXPECT_EQ(S(name), s.result) << before;
        EXPECT_EQ(changed, before != s.result) << before;
    }
}

namespace
{
// A real stored tree in each of its forms.
std::vector<std::string> StoredForms(YDataTreeNode& tree)
{
    std::vector<std::string> forms;
    for (int form = 0; form < 4; ++form)
    {
        YMemoryStream out;
        if (form < 2)
            tree.SaveYBX(out, form == 1);
        else
            tree.SaveXML(out, form == 3, false);
        forms.emplace_back(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetSize()));
    }
    YString text;
    tree.SaveToText(text);
    forms.push_back(S(text));
    return forms;
}

// Loads bytes; true when a tree came out (which must then equal `whole` when `exact`).
bool LoadsWhole(const std::string& bytes, YDataTreeNode& out)
{
    YMemoryStream in;
    in.Write(bytes.data(), int64_t(bytes.size()));
    in.Seek(0, YStream::kFromStart);
    try
    {
        LoadPresetTree(in, out, YString("Test data"));
        return true;
    }
    catch (const YException&)
    {
        return false;
    }
}
}  // namespace

TEST(LoadPresetTree, EveryPrefixGivesTheWholeTreeOrAnError)
{
    YDataTreeNode tree(YString("preset"));
    SetAttribute(tree, "1", "0.25");
    SetAttribute(tree, "2", "0.75");
    YDataTreeNode* module = tree.AddSubItem(YString("Voice"));
    SetAttribute(*module, "Drive", "0.125");
    module->AddSubItem(YString("Detail"))->m_Value.SetText(YString("some text"));

    for (const std::string& form : StoredForms(tree))
    {
        YDataTreeNode whole;
        ASSERT_TRUE(LoadsWhole(form, whole));
        ASSERT_EQ(whole.Compare(tree), 0);
        for (size_t n = 0; n < form.size(); ++n)
        {
            YDataTreeNode out(YString("untouched"));
            if (LoadsWhole(form.substr(0, n), out))
                EXPECT_EQ(out.Compare(tree), 0) << "prefix " << n << " of " << form.size() << " read as part of a tree";
            else
                EXPECT_EQ(S(out.m_Name), "untouched");
        }
    }
}

TEST(LoadPresetTree, ForeignBytesAreRefusedWithAClearMessage)
{
    for (const std::string& bytes : {std::string("hello world"), std::string("\x1f\x8b\x08\x00garbage", 12),
                                    std::string("$AAAA"), std::string("<notclosed attr=\"1\">")})
    {
        YMemoryStream in;
        in.Write(bytes.data(), int64_t(bytes.size()));
        in.Seek(0, YStream::kFromStart);
        YDataTreeNode out;
        try
        {
            LoadPresetTree(in, out, YString("The preset file"));
            ADD_FAILURE() << "read: " << bytes;
        }
        catch (const YException& e)
        {
            EXPECT_EQ(S(e.GetMessage()), "The preset file could not be read: the data is damaged or of another kind.");
        }
    }
}
}  // namespace preset_tree_test
