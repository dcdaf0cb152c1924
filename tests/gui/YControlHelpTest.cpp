// Help documents of controls: which help text a control shows, which parts its page lists, the
// page's markup, and how the information box receives it.
#include "gui/controls/YControl.h"
#include "gui/controls/YGUIContext.h"
#include "gui/controls/YInformationBox.h"

#include "graphics/YImageRef.h"
#include "graphics/YRichText.h"
#include "io/YDataTreeNode.h"

#include "gui/ControlFixture.h"
#include "graphics/RichTextTestUtil.h"
#include "support/TreeText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace YControlHelpTest
{
using ControlFixture::Desktop;
using ControlFixture::Text;

// The help tag sets head every page (their markup is checked with the rich text).
const std::string kTagSets = kRichTextHelpTagSets;
const std::string kHint = "<p/><p><i><cgreen>Move mouse cursor on a control and press F1 to get detailed info about "
                          "it. If the F1 key is captured by another application, try using Ctrl+F1 or Ctrl+H."
                          "</cgreen></i>";

// The page of a help text (empty: none) and a list of entries.
std::string Page(const std::string& info, const std::vector<std::string>& entries)
{
    std::string page = kTagSets;
    if (!info.empty()) page += "<p><s/>" + info;
    for (const std::string& entry : entries) page += "<p><s/><left>" + entry;
    if (!entries.empty()) page += kHint;
    return page;
}

YControl* Child(YControl* parent, const char* name, const char* help = "")
{
    YControl* c = YControl::Create<YControl>(parent, YString::FromCString(name));
    if (*help) c->SetHelp(YString::FromCString(help));
    return c;
}

class Box : public YInformationBox
{
public:
    void ShowInformation(YControl* owner, const YString& title, const YImageRef& content) override
    {
        owners.push_back(owner);
        titles.push_back(Text(title));
        documents.push_back(content);
    }
    std::vector<YControl*> owners;
    std::vector<std::string> titles;
    std::vector<YImageRef> documents;
};

TEST(ControlHelpTest, APanelListsItsVisiblePartsAfterItsOwnTextAndInvitesToPressF1)
{
    Desktop desk;
    YControl* window = desk.NewWindow({200, 100});
    YControl* panel = Child(window, "Panel", "Sets the <name>Gain</name>.");
    Child(panel, "A", "Turns it up");
    Child(panel, "B", "Turns it down");
    Child(panel, "Silent");
    Child(panel, "Hidden", "Never listed")->SetVisible(false);
    EXPECT_EQ(Text(YControl::BuildHelpDocument(panel)),
              Page("Sets the <name>Gain</name>.", {"Turns it up", "Turns it down"}));

    // The page as the box shows it: the help text's tag set in the large font and red (colour 2),
    // the hint green (colour 3) and italic (font 2).
    Box box;
    desk.context.informationBox = &box;
    YControl::ShowControlHelp(&desk.context, panel);
    ASSERT_EQ(box.owners, std::vector<YControl*>{window});
    EXPECT_EQ(box.titles, std::vector<std::string>{"Help"});
    const std::string tree = rich_text_test_util::Tree(*box.documents[0].Get()->GetRichText());
    EXPECT_NE(tree.find("\"Gain\"{f4,c2} \".\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("\"Turns it up\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("try using Ctrl+F1 or Ctrl+H.\"{f2,c3}"), std::string::npos) << tree;
    EXPECT_EQ(tree.find("Never listed"), std::string::npos) << tree;
}

TEST(ControlHelpTest, WhichTextAndWhichPartsAControlShows)
{
    struct Case
    {
        const char* what;
        // Builds under the window and returns the control F1 is pressed over.
        std::function<YControl*(YControl* window)> build;
        std::string page;  // empty: nothing is shown
    };
    const Case cases[] = {
        {"uses its parent's text when the parent has one",
         [](YControl* w) {
             YControl* child = Child(Child(w, "Parent", "Parent text"), "Child", "Child text");
             child->flags.useParentHelp = true;
             return child;
         },
         Page("Parent text", {})},
        {"keeps its own text when the parent has none",
         [](YControl* w) {
             YControl* child = Child(Child(w, "Parent"), "Child", "Child text");
             child->flags.useParentHelp = true;
             return child;
         },
         Page("Child text", {})},
        {"climbs past parents that use their own parent's help",
         [](YControl* w) {
             YControl* top = Child(w, "Top", "Top text");
             YControl* middle = Child(top, "Middle");
             middle->flags.useParentHelp = true;
             YControl* child = Child(middle, "Child", "Child text");
             child->flags.useParentHelp = true;
             return child;
         },
         Page("Top text", {})},
        {"a merged part lists its own parts in its place",
         [](YControl* w) {
             YControl* panel = Child(w, "Panel");
             YControl* group = Child(panel, "Group", "Group text");
             group->flags.mergeChildHelp = true;
             Child(group, "X", "X text");
             Child(group, "Y", "Y text");
             Child(panel, "Z", "Z text");
             return panel;
         },
         Page("", {"X text", "Y text", "Z text"})},
        {"a part kept out of its parent's list",
         [](YControl* w) {
             YControl* panel = Child(w, "Panel", "Panel text");
             Child(panel, "Out", "Out text")->flags.helpInParent = false;
             return panel;
         },
         Page("Panel text", {})},
        {"a control that does not collect its parts",
         [](YControl* w) {
             YControl* panel = Child(w, "Panel", "Panel text");
             panel->flags.collectsHelp = false;
             Child(panel, "A", "A text");
             return panel;
         },
         Page("Panel text", {})},
        {"nothing anywhere", [](YControl* w) { return Child(Child(w, "Panel"), "Bare"); }, ""},
        {"only hidden parts have help",
         [](YControl* w) {
             YControl* panel = Child(w, "Panel");
             Child(panel, "Hidden", "Hidden text")->SetVisible(false);
             return panel;
         },
         ""},
    };
    for (const Case& c : cases)
    {
        Desktop desk;
        Box box;
        desk.context.informationBox = &box;
        YControl* window = desk.NewWindow({200, 100});
        YControl* target = c.build(window);
        EXPECT_EQ(Text(YControl::BuildHelpDocument(target)), c.page) << c.what;
        target->ShowHelpFrom(target);
        EXPECT_EQ(box.owners.size(), c.page.empty() ? 0u : 1u) << c.what;
    }
}

TEST(ControlHelpTest, HelpTextAndItsAttributes)
{
    Desktop desk;
    YControl* window = desk.NewWindow({200, 100});
    YControl* c = Child(window, "C");
    c->optionFlags = 0;
    c->flags.useParentHelp = true;
    c->SetHelp(YString());
    EXPECT_TRUE(c->flags.useParentHelp);  // an empty text changes nothing else
    EXPECT_EQ(c->optionFlags, 0);
    c->SetHelp(YString("Text"));
    EXPECT_FALSE(c->flags.useParentHelp);
    EXPECT_EQ(c->optionFlags, YControl::kOptionShowHelp);

    // From a description: the help text, then the explicit flags over what it implied.
    YControl* d = Child(window, "D");
    d->optionFlags = 0;
    YDataTreeNode node;
    LoadXML(node, "<control help=\"Described\" useparenthelp=\"1\"/>");
    d->LoadAttributes(node);
    EXPECT_EQ(Text(d->help), "Described");
    EXPECT_TRUE(d->flags.useParentHelp);
    EXPECT_EQ(d->optionFlags, YControl::kOptionShowHelp);
}

TEST(ControlHelpTest, AFaultyHelpTextStillShowsWhatWasReadAndNothingWithoutABox)
{
    Desktop desk;
    YControl* window = desk.NewWindow({200, 100});
    YControl* c = Child(window, "C", "Good start</li> lost");
    YControl::ShowControlHelp(&desk.context, c);  // no box: nothing, no fault
    Box box;
    desk.context.informationBox = &box;
    YControl::ShowControlHelp(&desk.context, c);
    YControl::ShowControlHelp(&desk.context, nullptr);
    ASSERT_EQ(box.documents.size(), 1u);
    const std::string tree = rich_text_test_util::Tree(*box.documents[0].Get()->GetRichText());
    EXPECT_NE(tree.find("\"Good start\""), std::string::npos) << tree;
}
}  // namespace YControlHelpTest
