#include "core/YSearchTermGroups.h"

#include "TestText.h"
#include "core/YStringSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace search_term_groups_test
{
namespace
{
YString W(const std::u16string& s) { return YString::FromUTF16(s.data(), int32_t(s.size())); }

// The groups as lists of their prepared patterns.
std::vector<std::vector<std::string>> Layout(const YSearchTermGroups& groups)
{
    std::vector<std::vector<std::string>> out;
    for (int32_t g = 0; g < groups.GetGroupCount(); ++g)
    {
        out.emplace_back();
        for (const YStringSearch* term : *groups.GetGroup(g))
            out.back().emplace_back(reinterpret_cast<const char*>(term->GetPattern().m_Data), size_t(term->GetPattern().m_Size));
    }
    return out;
}
}  // namespace

TEST(YSearchTermGroups, SetCutsGroupsAndTerms)
{
    using L = std::vector<std::vector<std::string>>;
    struct Case
    {
        std::u16string text;
        L layout;
    };
    const Case cases[] = {
        {u"drum&kick|snare", L{{"drum", "kick"}, {"snare"}}},
        {u"a||b", L{{"a"}, {"b"}}},
        {u"DRUM&K\u00efck", L{{"drum", "kick"}}},
        {u"", L{}},
        {u"|", L{}},
        {u"a&", L{{"a"}}},
        {u"&a", L{{"", "a"}}},
        {u"a&&b|", L{{"a", "", "b"}}},
    };
    for (const Case& c : cases)
    {
        YSearchTermGroups groups;
        groups.Set(W(c.text));
        EXPECT_EQ(Layout(groups), c.layout) << Utf8Of(c.text);
        for (int32_t g = 0; g < groups.GetGroupCount(); ++g)
            for (const YStringSearch* term : *groups.GetGroup(g)) EXPECT_FALSE(term->IsCaseSensitive());
    }
}

TEST(YSearchTermGroups, Matches)
{
    YSearchTermGroups groups;
    EXPECT_TRUE(groups.Matches(YString("anything")));  // no groups

    groups.Set(YString("drum&kick|snare"));
    struct Case
    {
        std::u16string text;
        bool matches;
    };
    const Case cases[] = {
        {u"Kick Drum Heavy", true},
        {u"Snare Roll", true},
        {u"Sn\u00e4re", true},
        {u"Drum only", false},
        {u"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(groups.Matches(W(c.text)), c.matches) << Utf8Of(c.text);

    // An empty term is found in every text, so its group matches alone.
    groups.Set(YString("zzz|&"));
    EXPECT_TRUE(groups.Matches(YString("abc")));

    // Set replaces everything that was there.
    groups.Set(YString("snare"));
    EXPECT_EQ(Layout(groups), (std::vector<std::vector<std::string>>{{"snare"}}));
    EXPECT_FALSE(groups.Matches(YString("drum kick")));
}

TEST(YSearchTermGroups, Clear)
{
    YSearchTermGroups groups;
    groups.Set(YString("a&b|c|d"));
    groups.Clear(false, false);
    EXPECT_EQ(groups.GetGroupCount(), 0);
    groups.Set(YString("a|b"));
    groups.Clear(false, true);
    EXPECT_EQ(groups.GetGroupCount(), 0);

    // With keepTerms the caller owns the groups it took out before.
    groups.Set(YString("x&y|z"));
    std::vector<YSearchTermGroups::Group*> taken;
    for (int32_t g = 0; g < groups.GetGroupCount(); ++g) taken.push_back(groups.GetGroup(g));
    groups.Clear(true, true);
    EXPECT_EQ(groups.GetGroupCount(), 0);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ((*taken[0])[1]->Find(YString("..Y"), 0), 2);
    for (YSearchTermGroups::Group* group : taken)
    {
        for (YStringSearch* term : *group) delete term;
        delete group;
    }
}
}  // namespace search_term_groups_test
