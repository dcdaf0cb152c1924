// The grid and corner layouts beyond what the description table shows: the grid's cursor and
// cells, a control displaced from its cell, resize directions, cell limits; the corner layout's
// target errors and a replaced corner control.
#include "gui/controls/YCornerLayout.h"
#include "gui/controls/YGridLayout.h"

#include "core/YException.h"

#include "ControlFixture.h"

#include <gtest/gtest.h>

namespace grid_corner_layout_test
{
using namespace ControlFixture;

namespace
{
YControl* Child(YControl* parent, const char* name, YPoint size = {10, 10})
{
    YControl* c = YControl::Create<YControl>(parent, YString::FromCString(name));
    c->size = size;
    return c;
}

// The message of the YException that building the description throws, or "" when none.
std::string PlaceError(const std::string& xml)
{
    try
    {
        Place(xml);
    }
    catch (const YException& e)
    {
        return Text(e.GetMessage());
    }
    return "";
}
}  // namespace

TEST(GridLayout, FiveControlsInTwoColumnsLeaveTheCursorAtRowTwoColumnOne)
{
    Desktop desk;
    YControl* window = desk.NewWindow({100, 100});
    auto* grid = new YGridLayout(window, 2);
    for (const char* name : {"a", "b", "c", "d", "e"}) grid->PlaceAtCursor(*Child(window, name));
    EXPECT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(grid->GetCursorRow(), 2);
    EXPECT_EQ(grid->GetCursorColumn(), 1);
    EXPECT_EQ(Text(grid->GetCell(2, 0)->GetName()), "e");
    EXPECT_EQ(grid->GetCell(2, 1), nullptr);
    // A skipped cell stays empty; the next control goes to the following row.
    grid->SkipCell();
    grid->PlaceAtCursor(*Child(window, "f"));
    EXPECT_EQ(Text(grid->GetCell(3, 0)->GetName()), "f");
}

TEST(GridLayout, ColumnsEmptiesTheTableAndKeepsTheCursorInsideARow)
{
    Desktop desk;
    YControl* window = desk.NewWindow({100, 100});
    YDataTreeNode root;
    LoadXML(root, R"(<window><grid columns="2"><control name="a"/></grid></window>)");
    CreateChildElements(*window, root);
    auto* grid = static_cast<YGridLayout*>(window->GetLayouts().front().get());
    EXPECT_EQ(grid->GetCursorColumn(), 1);

    // One column now: the cell of a is gone, a stays listed, and the cursor, which stood past
    // the last column, moves to the next row instead of pointing into it.
    YDataTreeNode one;
    LoadXML(one, R"(<grid columns="1"/>)");
    grid->LoadAttributes(one);
    EXPECT_EQ(grid->GetColumns(), 1);
    EXPECT_EQ(grid->GetCell(0, 0), nullptr);
    EXPECT_EQ(grid->GetControls().size(), 1u);
    EXPECT_EQ(grid->GetCursorRow(), 1);
    EXPECT_EQ(grid->GetCursorColumn(), 0);
    YControl* b = Child(window, "b");
    grid->PlaceAtCursor(*b);
    EXPECT_EQ(grid->GetRowCount(), 2);
    EXPECT_EQ(grid->GetCell(1, 0), b);
}

TEST(GridLayout, OnlyVerticalFillLetsTheGridGrowVertically)
{
    Desktop desk;
    YControl* window = desk.NewWindow({100, 100});
    class Growing : public YControl
    {
    public:
        using YControl::YControl;
        int32_t GetResizeDirections() override { return kResizeX | kResizeY; }
    };
    auto* grid = new YGridLayout(window, 2);
    grid->PlaceAtCursor(*YControl::Create<Growing>(window, YString("a")));
    EXPECT_EQ(grid->GetResizeDirections(), YControl::kResizeX);
    grid->verticalFill = true;
    EXPECT_EQ(grid->GetResizeDirections(), YControl::kResizeX | YControl::kResizeY);
    window->GetSubControls()[0]->cellRatio = {0, 0};
    EXPECT_EQ(grid->GetResizeDirections(), 0);
}

TEST(GridLayout, TooManyCellsAreRefusedBeforeAnythingIsBuilt)
{
    Desktop desk;
    YControl* window = desk.NewWindow({100, 100});
    EXPECT_THROW((void)new YGridLayout(window, 2000000000), YException);
    EXPECT_TRUE(window->GetLayouts().empty());
    EXPECT_EQ(PlaceError(R"(<grid columns="2000000000"><control name="a"/></grid>)"), "Grid layout has too many cells.");
    // Huge vertical spans are only limited to the rows there are.
    EXPECT_EQ(Place(R"(<grid><control name="a" vspan="2000000000" sizex="10" sizey="10"
                       layoutratiox="0" layoutratioy="0"/></grid>)"),
              "a 0,0 10x10");
}

TEST(GridLayout, SizePassTakesColumnsAndRowsWithTheirGaps)
{
    Desktop desk;
    YControl* window = desk.NewWindow({0, 0});
    window->flags.ignoreResizeDirections = false;
    window->flags.cacheResizeDirections = false;
    auto* grid = new YGridLayout(window, 2);
    for (const char* name : {"a", "b", "c"})
    {
        YControl* c = Child(window, name, {name[0] == 'b' ? 30 : 10, name[0] == 'c' ? 20 : 10});
        c->cellRatio = {0, 0};
        grid->PlaceAtCursor(*c);
    }
    window->RelayoutWindow();
    // Columns 10 and 30 with a gap of 2; rows 10 and 20 with a gap of 4. The trailing row gap
    // is dropped because nothing follows the grid.
    EXPECT_EQ(window->size, (YPoint{42, 34}));
}

TEST(CornerLayout, TargetErrors)
{
    EXPECT_EQ(PlaceError(R"(<corner><control name="a"/></corner>)"), "Could not find required attribute (target).");
    EXPECT_EQ(PlaceError(R"(<corner><control name="a" target="middle"/></corner>)"), "Invalid target for corner layout.");
    EXPECT_EQ(PlaceError(R"(<corner><control name="a" target="corner4"/></corner>)"), "Invalid target for corner layout.");
}

TEST(CornerLayout, ASecondControlForACornerReplacesTheFirst)
{
    Desktop desk;
    YControl* window = desk.NewWindow({100, 100});
    YDataTreeNode root;
    LoadXML(root, R"(<window><corner><control name="a" target="corner1"/><control name="b" target="CORNER1"/>
                     </corner></window>)");
    CreateChildElements(*window, root);
    auto* corner = static_cast<YCornerLayout*>(window->GetLayouts().front().get());
    YControl* a = window->GetSubControls()[0].get();
    YControl* b = window->GetSubControls()[1].get();
    EXPECT_EQ(corner->GetCorner(1), b);
    EXPECT_EQ(a->GetOwnerLayout(), nullptr);
    EXPECT_FALSE(a->flags.managed);
    EXPECT_EQ(corner->GetControls().size(), 1u);
    // A corner control that goes away empties its slot.
    b->SetParent(desk.NewWindow({10, 10}));
    EXPECT_EQ(corner->GetCorner(1), nullptr);
}
}  // namespace grid_corner_layout_test
