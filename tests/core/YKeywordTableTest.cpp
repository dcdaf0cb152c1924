#include "core/YKeywordTableT.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <string>

namespace keyword_table_test
{
namespace
{
YString W(const std::u16string& s) { return YString::FromUTF16(s.data(), int32_t(s.size())); }

const char* const kMultiParameterModes[] = {"Normal", "Switch", "Trigger", "Banks", "Meter"};
const char* const kAlignments[] = {"center,center", "left,center", "right,center", "yyy",
                                   "center,top",    "left,top",    "right,top",    "xxx",
                                   "center,bottom", "left,bottom", "right,bottom"};
const char* const kPanelTypes[] = {"Panel 1",   "Panel 2",   "Panel 3",   "Panel no title",   "Control 1",
                                   "Control 2", "Control 3", "Control no title", "Display 1", "Display 2",
                                   "Display 3", "Display no title", "Edit 1", "Edit 2", "Edit 3",
                                   "Edit no title", "Color", "Rectangle", "None"};
const char* const kFollowerModes[] = {"Linear", "Squared", "Logarithmic", "Direct"};
const char* const kReleaseModes[] = {"Manual", "Automatic", "Automatic fast", "Linear 1", "Linear 2", "Opto"};
const char* const kLinkModes[] = {"Key",      "Key (in octave)", "Linear", "Logarithmic", "On/Off",
                                  "On/Off (all octaves)", "Switch", "Switch (all octaves)", "Velocity",
                                  "Velocity (on)", "Velocity (off)"};

// Every keyword is found as itself, upper-cased, lower-cased and as UTF-16; a text that only
// starts with a keyword, or has a blank after it, is not.
template <int N>
void ExpectEveryKeywordFound(YKeywordTableT<N>& table)
{
    for (int32_t k = 0; k < N; ++k)
    {
        const std::string keyword = table.GetKeyword(k);
        std::string upper = keyword, lower = keyword;
        for (char& c : upper) c = char(toupper(c));
        for (char& c : lower) c = char(tolower(c));
        std::u16string wide(keyword.begin(), keyword.end());
        EXPECT_EQ(table.Find(YString::FromCString(keyword.c_str())), k) << keyword;
        EXPECT_EQ(table.Find(YString::FromCString(upper.c_str())), k) << upper;
        EXPECT_EQ(table.Find(YString::FromCString(lower.c_str())), k) << lower;
        EXPECT_EQ(table.Find(W(wide)), k) << keyword;
        EXPECT_EQ(table.Find(YString::FromCString((keyword + " ").c_str())), -1) << keyword;
        EXPECT_EQ(table.Find(W(wide + u"x")), -1) << keyword;
    }
    EXPECT_EQ(table.Find(YString()), -1);
}
}  // namespace

TEST(YKeywordTableT, MultiParameterModesIgnoreCaseButNotBlanks)
{
    static YKeywordTableT<5> table(kMultiParameterModes);
    EXPECT_EQ(table.Find(YString("normal")), 0);
    EXPECT_EQ(table.Find(YString("NORMAL")), 0);
    EXPECT_EQ(table.Find(YString("Normal")), 0);
    EXPECT_EQ(table.Find(YString("Normal ")), -1);
    EXPECT_EQ(table.Find(W(u"mEtEr")), 4);
    EXPECT_EQ(table.Find(YString("Met")), -1);
    ExpectEveryKeywordFound(table);
}

TEST(YKeywordTableT, BuildChoosesTheHashLengths)
{
    static YKeywordTableT<5> modes(kMultiParameterModes);
    static YKeywordTableT<11> alignments(kAlignments);
    static YKeywordTableT<19> panels(kPanelTypes);
    modes.Build();
    alignments.Build();
    panels.Build();
    EXPECT_EQ(modes.GetHashLength(), 2);
    EXPECT_EQ(alignments.GetHashLength(), 8);
    EXPECT_EQ(panels.GetHashLength(), 9);
    ExpectEveryKeywordFound(alignments);
    ExpectEveryKeywordFound(panels);

    // A text longer than the hashed prefix is found only when the whole text matches; the prefix
    // only chooses the chain.
    EXPECT_EQ(panels.Find(YString("panel no title")), 3);
    EXPECT_EQ(panels.Find(YString("panel no titles")), -1);
    EXPECT_EQ(panels.Find(YString("panel no")), -1);
}

TEST(YKeywordTableT, OtherTablesOfThePartsFindEveryKeyword)
{
    static YKeywordTableT<4> followers(kFollowerModes);
    static YKeywordTableT<6> releases(kReleaseModes);
    static YKeywordTableT<11> links(kLinkModes);
    ExpectEveryKeywordFound(followers);
    ExpectEveryKeywordFound(releases);
    ExpectEveryKeywordFound(links);
}

TEST(YKeywordTableT, NarrowAndWideTextsHashAlike)
{
    for (const char* keyword : kPanelTypes)
    {
        const std::string s = keyword;
        const std::u16string w(s.begin(), s.end());
        for (int32_t length = 0; length <= int32_t(s.size()) + 1; ++length)
        {
            EXPECT_EQ(YKeywords::Hash(YString::FromCString(keyword), length), YKeywords::Hash(keyword, length));
            EXPECT_EQ(YKeywords::Hash(W(w), length), YKeywords::Hash(keyword, length));
        }
    }
    EXPECT_EQ(YKeywords::Hash(YString(), 5), 1);
    // Worked by hand: 'A' folds to 97; 1 ^ (97 * 5) = 484.
    EXPECT_EQ(YKeywords::Hash("A", 1), 484);
    // A byte from 128 up that has no base letter counts as a negative byte.
    EXPECT_EQ(YKeywords::Hash("\x80", 1), 1 ^ (-128 * 5));
}

TEST(YKeywordTableT, AllEmptyKeywordsGetHashLengthOne)
{
    static const char* const kEmpty[] = {"", "", ""};
    static YKeywordTableT<3> table(kEmpty);
    EXPECT_EQ(table.Find(YString("")), 0);
    EXPECT_EQ(table.GetHashLength(), 1);
    EXPECT_EQ(table.Find(YString("x")), -1);
}

TEST(YKeywordTableT, LookupsAfterTheBuildAllocateNothing)
{
    static YKeywordTableT<19> table(kPanelTypes);
    table.Build();
    const YString narrow("display no title");
    const YString wide = W(u"EDIT 3");
    AllocationCounter counter;
    EXPECT_EQ(table.Find(narrow), 11);
    EXPECT_EQ(table.Find(wide), 14);
    EXPECT_EQ(counter.Count(), 0);
}
}  // namespace keyword_table_test
