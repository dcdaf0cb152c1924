// The control base: the tree, visibility and collapse states, placement in a cell, the window
// passes (centring, pushing the rectangle to the window system) and the layouts, the latter as a
// table of small GUI descriptions with every control's resulting rectangle. No display needed.
#include "gui/controls/YControl.h"
#include "gui/controls/YElementRegistry.h"
#include "gui/controls/YGUIContext.h"
#include "gui/controls/YLayout.h"
#include "gui/window/YWin32WindowSystem.h"

#include "core/YException.h"
#include "graphics/YImageRef.h"
#include "io/YDataTreeNode.h"

#include "ControlFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace control_test
{
using namespace ControlFixture;

// ---- tree and states ----

TEST(Control, TheCaptionImageSharesTheCaptionItemOrShowsTheCaptionTextOnOneLine)
{
    Desktop desk;
    YControl* window = desk.NewWindow({10, 10});
    YControl* c = YControl::Create<YControl>(window, YString("c"));
    c->SetCaption(YString("Mixer"), 0);
    const YImageRef plain = c->GetCaptionImage();
    ASSERT_NE(plain.Get(), nullptr);
    EXPECT_EQ(plain.Get()->text, YString("Mixer"));
    EXPECT_EQ(plain.Get()->textAlignment, 24);
    EXPECT_EQ(plain.GetShareCount(), 1);  // a new item each time

    YImageRef item = MakeStdIconRef(30, 0);
    c->SetCaptionItem(item);
    const YImageRef shared = c->GetCaptionImage();
    EXPECT_EQ(shared.Get(), item.Get());
    EXPECT_EQ(item.GetShareCount(), 3);  // ours, the control's and the handle it gave out

    // A new caption drops the item, even when the text compares equal.
    c->SetCaption(YString("MIXER"), 0);
    EXPECT_EQ(item.GetShareCount(), 2);
    EXPECT_EQ(c->GetCaptionImage().Get()->text, YString("Mixer"));
}

TEST(Control, UnderADesktopAControlIsItsOwnWindowUnderAParentItIsAppendedLast)
{
    Desktop desk;
    YControl* window = desk.NewWindow({10, 10});
    EXPECT_TRUE(window->IsWindow());
    EXPECT_EQ(window->GetParent(), nullptr);
    EXPECT_TRUE(desk.desktop.GetSubControls().empty());

    window->colorizeColour = 0x123456;
    YControl* a = YControl::Create<YControl>(window, YString("a"));
    YControl* b = YControl::Create<YControl>(window, YString("b"));
    ASSERT_EQ(window->GetSubControls().size(), 2u);
    EXPECT_EQ(window->GetSubControls().back().get(), b);
    EXPECT_EQ(a->GetParent(), window);
    EXPECT_EQ(b->GetWindow(), window);
    EXPECT_EQ(b->colorizeColour, 0x123456u);
    EXPECT_EQ(a->GetWindowKind(), YControl::kTypeControl);  // the window's own type is a window kind
    YControl* grandchild = YControl::Create<YControl>(a, YString("c"));
    EXPECT_EQ(window->CountDescendants(), 3);

    // Reparenting moves the subtree's window links.
    YControl* other = desk.NewWindow({10, 10});
    a->SetParent(other);
    EXPECT_EQ(grandchild->GetWindow(), other);
    EXPECT_EQ(window->CountDescendants(), 1);
}

TEST(Control, GetWindowKindWithoutAWindowKindAncestorIsWindow)
{
    Desktop desk;
    YControl* window = desk.NewWindow({10, 10});
    window->controlType = 7;
    YControl* child = YControl::Create<YControl>(window, YString("a"));
    EXPECT_EQ(child->GetWindowKind(), YControl::kTypeWindow);
}

TEST(Control, SetVisibleAnswersWhetherItChangedAnything)
{
    Desktop desk;
    YControl* window = desk.NewWindow({10, 10});
    YControl* c = YControl::Create<YControl>(window, YString("a"));
    EXPECT_FALSE(c->SetVisible(true));
    EXPECT_TRUE(c->SetVisible(false));
    EXPECT_FALSE(c->SetVisible(false));
    c->flags.showable = false;
    EXPECT_FALSE(c->SetVisible(true));
    EXPECT_FALSE(c->IsVisible());
    c->flags.showable = true;
    EXPECT_TRUE(c->SetVisible(true));
}

TEST(Control, ControlsSharingACollapseByteCollapseTogetherUntilOneReturnsToItsOwn)
{
    Desktop desk;
    YControl* window = desk.NewWindow({10, 10});
    YControl* a = YControl::Create<YControl>(window, YString("a"));
    YControl* b = YControl::Create<YControl>(window, YString("b"));
    b->SetCollapsed({0, a->GetCollapseByte(), true});
    a->SetCollapsed({1, nullptr, true});
    EXPECT_TRUE(a->IsCollapsed());
    EXPECT_TRUE(b->IsCollapsed());
    b->SetCollapsed({0, nullptr, false});
    EXPECT_FALSE(b->IsCollapsed());
    EXPECT_TRUE(a->IsCollapsed());
    a->SetCollapsed({0, nullptr, true});
    b->SetCollapsed({1, nullptr, true});
    EXPECT_FALSE(a->IsCollapsed());
}

TEST(Control, TheCollapseRingFollowsAndTheNotificationRunsOncePerChange)
{
    struct Counting : YControl
    {
        using YControl::YControl;
        void OnCollapsedChanged() override { ++changes; }
        int changes = 0;
    };
    Desktop desk;
    YControl* window = desk.NewWindow({10, 10});
    Counting* a = YControl::Create<Counting>(window, YString("a"));
    Counting* b = YControl::Create<Counting>(window, YString("b"));
    a->LinkCollapseRing(b);
    a->SetCollapsed({1, nullptr, true});
    EXPECT_TRUE(b->IsCollapsed());
    EXPECT_EQ(a->changes, 1);
    EXPECT_EQ(b->changes, 0);  // only the control asked is told
    a->SetCollapsed({1, nullptr, true});
    EXPECT_EQ(a->changes, 1);  // no change, no notification
}

TEST(Control, CollapsingAChildShrinksTheWindowByExactlyWhatItsExpansionAdded)
{
    class Collapsing : public LayoutStyle
    {
    public:
        YPoint GetCollapsedSize(const YControl*) override { return {0, 8}; }
    };
    Collapsing style;
    Desktop desk;
    desk.context.defaultStyle = &style;
    YControl* window = desk.NewWindow({0, 0});
    window->flags.ignoreResizeDirections = false;
    window->flags.cacheResizeDirections = false;
    auto* stack = new YStackLayout(window, true);
    YControl* a = YControl::Create<YControl>(window, YString("a"));
    YControl* b = YControl::Create<YControl>(window, YString("b"));
    a->SetFixedSize({40, 30});
    b->SetFixedSize({40, 20});
    a->cellRatio = b->cellRatio = {0, 0};
    stack->AddControl(*a);
    stack->AddControl(*b);
    a->SetCollapsed({1, nullptr, true});
    window->RelayoutWindow();
    const YPoint collapsed = window->size;
    EXPECT_EQ(collapsed.y, 8 + 4 + 20);

    a->SetCollapsed({0, nullptr, true});
    EXPECT_EQ(window->size.y, collapsed.y + 22);
    EXPECT_TRUE(a->flags.expandGrewHeight);
    // Growing the window by hand meanwhile is kept: only the child's own growth is taken back.
    window->size.y += 5;
    a->SetCollapsed({1, nullptr, true});
    EXPECT_EQ(window->size.y, collapsed.y + 5);
}

TEST(Control, ComputePlasticSizeIsNotImplementedInTheBase)
{
    Desktop desk;
    YControl* window = desk.NewWindow({10, 10});
    try
    {
        window->ComputePlasticSize(true, 10);
        FAIL() << "no exception";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), "Service \"compute plastic control size\" is not implemented.");
    }
}

TEST(Control, APlasticAdaptSizeSearchTakesFourRounds)
{
    // A plastic control of constant area 20000 on the 1920 x 1080 monitor (target aspect 1).
    // Worked by hand from the search's rules: A starts at 0 x 20000, B at 1111 x 18 (height
    // for the monitor's 1080); the rounds replace A with 20000 x 1, 9 x 2222, 1176 x 17 and
    // 17 x 1176, each time because A's aspect is further off than B's, so B is the result.
    class Constant : public YControl
    {
    public:
        using YControl::YControl;
        int32_t ComputePlasticSize(bool, int32_t extent) override { return 20000 / std::max(1, extent); }
    };
    Desktop desk;
    YControl* window = desk.NewWindow({10, 10});
    YControl* c = YControl::Create<Constant>(window, YString("c"));
    c->flags.plasticAdaptSize = true;
    c->ComputeSizes();
    EXPECT_EQ(c->minimumSize, (YPoint{1111, 18}));
    EXPECT_FALSE(c->flags.plastic);  // plastic only for the search
}

// ---- placement in a cell ----

TEST(Control, PlaceInRectangle)
{
    const struct
    {
        const char* what;
        YPoint size, ratio, border, minimum;
        uint8_t placement;
        bool keepAspect;
        YRect cell;
        YPoint wantPosition, wantSize;
    } cases[] = {
        {"right,bottom without ratio", {20, 10}, {0, 0}, {2, 3}, {0, 0}, 10, false, {0, 0, 99, 49}, {78, 37}, {20, 10}},
        {"default ratio fills", {20, 10}, {100, 100}, {2, 3}, {0, 0}, 10, false, {0, 0, 99, 49}, {2, 3}, {96, 44}},
        {"centre without ratio", {20, 10}, {0, 0}, {0, 0}, {0, 0}, 0, false, {0, 0, 99, 49}, {40, 20}, {20, 10}},
        {"keep aspect", {5, 5}, {0, 0}, {0, 0}, {40, 20}, 1, true, {0, 0, 99, 99}, {0, 24}, {100, 50}},
        {"fill code", {5, 5}, {0, 0}, {1, 1}, {0, 0}, 16, false, {10, 10, 29, 19}, {11, 11}, {18, 8}},
    };
    for (const auto& c : cases)
    {
        Desktop desk;
        YControl* window = desk.NewWindow({200, 200});
        YControl* control = YControl::Create<YControl>(window, YString("a"));
        control->size = c.size;
        control->cellRatio = c.ratio;
        control->effectiveBorder = c.border;
        control->minimumSize = c.minimum;
        control->placement = c.placement;
        control->flags.keepAspectX = control->flags.keepAspectY = c.keepAspect;
        control->PlaceInRectangle(c.cell);
        EXPECT_EQ(control->position, c.wantPosition) << c.what;
        EXPECT_EQ(control->size, c.wantSize) << c.what;
    }
}

TEST(Control, ACollapsedControlIsPlacedWithItsCollapsedHeightAndKeepsItsOwn)
{
    Desktop desk;
    YControl* window = desk.NewWindow({200, 200});
    YControl* control = YControl::Create<YControl>(window, YString("a"));
    control->size = {20, 30};
    control->collapsedSize = {10, 8};
    control->cellRatio = {0, 0};
    control->placement = YControl::kPlaceLeft | YControl::kPlaceBottom;
    control->SetCollapsed({1, nullptr, true});
    control->PlaceInRectangle({0, 0, 99, 99});
    EXPECT_EQ(control->position, (YPoint{0, 92}));
    EXPECT_EQ(control->size, (YPoint{20, 30}));
    EXPECT_EQ(control->GetDisplayedSize(), (YPoint{20, 8}));
}

// ---- windows ----

TEST(Control, PushWindowRectFitsTheMonitorAndRoundsToTheSizeStep)
{
    const struct
    {
        YPoint position, size;
        int32_t step;
        YRect want;
    } cases[] = {
        {{100, 0}, {2000, 50}, 1, {0, 0, 1919, 49}},
        {{0, 1000}, {50, 200}, 1, {0, 880, 49, 1079}},
        {{10, 10}, {801, 100}, 8, {10, 10, 817, 113}},
        {{10, 10}, {800, 96}, 8, {10, 10, 809, 105}},
    };
    for (const auto& c : cases)
    {
        Desktop desk;
        desk.context.sizeStep = c.step;
        YControl* window = desk.NewWindow(c.size);
        window->position = c.position;
        window->flags.hasNativeWindow = true;
        window->PushWindowRect();
        ASSERT_EQ(desk.system.rects.size(), 1u);
        EXPECT_EQ(desk.system.rects[0], c.want);
        EXPECT_EQ(window->size, (YPoint{c.want.Width(), c.want.Height()}));
        EXPECT_EQ(window->layoutGuard.load(), 0);
    }
}

TEST(Control, ANestedPushWindowRectReturnsAtOnce)
{
    Desktop desk;
    YControl* window = desk.NewWindow({50, 50});
    window->flags.hasNativeWindow = true;
    window->layoutGuard = 1;
    window->PushWindowRect();
    EXPECT_TRUE(desk.system.rects.empty());
}

TEST(Control, RelayoutWindowCentresOnlyOnce)
{
    Desktop desk;
    YControl* window = desk.NewWindow({100, 50});
    window->flags.hasNativeWindow = true;
    window->RelayoutWindow();
    EXPECT_EQ(window->position, (YPoint{909, 514}));
    ASSERT_EQ(desk.system.moves.size(), 1u);
    window->position = {5, 5};
    window->RelayoutWindow();
    EXPECT_EQ(window->position, (YPoint{5, 5}));
    EXPECT_EQ(desk.system.moves.size(), 1u);
}

// ---- layouts from descriptions ----

// Attributes of a control that keeps its size in any cell (FIXED10: at 10 x 10).
#define FIXED R"(layoutratiox="0" layoutratioy="0")"
#define FIXED10 R"(sizex="10" sizey="10" )" FIXED

TEST(Layouts, DescriptionsPlaceEveryControl)
{
    const struct
    {
        const char* what;
        const char* xml;
        const char* want;
        YPoint window = {100, 100};
    } cases[] = {
        {"side layout with every child hidden takes nothing",
         R"(<left><control name="a" visible="0" sizex="10"/></left><vertical><control name="b"/></vertical>)",
         "b 0,0 100x100"},
        {"column of weights 1, 1, 2 with gap 4",
         R"(<vertical><control name="a" layoutratioy="1"/><control name="b" layoutratioy="1"/>
            <control name="c" layoutratioy="2"/></vertical>)",
         "a 0,0 100x23; b 0,27 100x23; c 0,54 100x46"},
        {"row with a fixed control",
         R"(<horizontal><control name="a" sizex="30" layoutratiox="0"/><control name="b" layoutratiox="1"/></horizontal>)",
         "a 0,0 30x100; b 34,0 66x100"},
        {"top strip, then the rest",
         R"(<top><control name="a" sizey="10" layoutratiox="1"/></top><vertical><control name="b"/></vertical>)",
         "a 0,0 100x10; b 0,14 100x86"},
        {"right strip", R"(<right><control name="a" sizex="10"/></right><vertical><control name="b"/></vertical>)",
         "a 90,0 10x100; b 0,0 86x100"},
        {"a stack leaves nothing for later layouts",
         R"(<vertical><control name="a"/></vertical><left><control name="b" sizex="10"/></left>)",
         "a 0,0 100x100; b 0,0 10x0"},
        {"overlay with the first child hidden",
         R"(<overlay><control name="a" visible="0"/><control name="b"/></overlay>)", "b 0,0 100x100"},
        {"occupied border reads all four margins",
         R"(<occupyborder x1="5" y1="6" x2="7" y2="8"/><vertical><control name="a"/></vertical>)", "a 5,6 88x86"},
        {"margins never invert",
         R"(<occupyborder x1="80" y1="10" x2="80" y2="200"/><vertical><control name="a"/></vertical>)",
         "a 80,10 1x1"},
        {"layout borders", R"(<vertical deflayoutborderx="3"><control name="a" layoutbordery="2"/></vertical>)",
         "a 3,2 94x96"},
        {"unknown elements are skipped", R"(<nosuch><control name="x"/></nosuch><vertical><control name="a"/></vertical>)",
         "a 0,0 100x100"},
        {"five children in two columns fill in reading order; the rest lies below",
         R"(<grid columns="2"><control name="a" )" FIXED10 R"(/><control name="b" )" FIXED10 R"(/>
            <control name="c" )" FIXED10 R"(/><control name="d" )" FIXED10 R"(/><control name="e" )" FIXED10 R"(/>
            </grid><vertical><control name="f"/></vertical>)",
         "a 0,0 10x10; b 12,0 10x10; c 0,14 10x10; d 12,14 10x10; e 0,28 10x10; f 0,42 100x58"},
        {"hspan 2 takes a whole row and weights the first column",
         R"(<grid columns="2"><control name="a" hspan="2" sizey="10" layoutratiox="1" layoutratioy="0"/>
            <control name="b" )" FIXED10 R"(/><control name="c" )" FIXED10 R"(/></grid>)",
         "a 0,0 100x10; b 0,14 10x10; c 90,14 10x10"},
        {"an hspan past the row is cut; the next child starts the next row",
         R"(<grid columns="2"><control name="a" hspan="2000000000" )" FIXED10 R"(/><control name="b" )" FIXED10 R"(/></grid>)",
         "a 0,0 10x10; b 0,14 10x10"},
        {"columns 0 counts as one column",
         R"(<grid columns="0"><control name="a" )" FIXED10 R"(/><control name="b" )" FIXED10 R"(/></grid>)",
         "a 0,0 10x10; b 0,14 10x10"},
        {"columns -5 counts as one column",
         R"(<grid columns="-5"><control name="a" )" FIXED10 R"(/><control name="b" )" FIXED10 R"(/></grid>)",
         "a 0,0 10x10; b 0,14 10x10"},
        {"verticalfill shares 100 free pixels 1 : 3",
         R"(<grid verticalfill="1"><control name="a" layoutratioy="1"/><control name="b" layoutratioy="3"/></grid>)",
         "a 0,0 100x25; b 0,29 100x75", {100, 104}},
        {"a weighted column never narrower than its preferred width",
         R"(<grid columns="2"><control name="z" sizex="40" sizey="10" )" FIXED R"(/><control name="x" sizex="80" sizey="10" )" FIXED R"(/>
            <control name="w" )" FIXED10 R"(/><control name="y" sizey="10" layoutratiox="1" layoutratioy="0"/></grid>)",
         "z 0,0 40x10; x 42,0 80x10; w 0,14 10x10; y 42,14 80x10"},
        {"a weighted column takes what the rectangle leaves",
         R"(<grid columns="2"><control name="z" sizex="40" sizey="10" )" FIXED R"(/><control name="x" sizex="80" sizey="10" )" FIXED R"(/>
            <control name="w" )" FIXED10 R"(/><control name="y" sizey="10" layoutratiox="1" layoutratioy="0"/></grid>)",
         "z 0,0 40x10; x 42,0 80x10; w 0,14 10x10; y 42,14 158x10", {200, 100}},
        {"an empty grid leaves the whole rectangle",
         R"(<grid columns="3"/><vertical><control name="a"/></vertical>)", "a 0,0 100x100"},
        {"corner bands and a corner control frame the centre; targets in any case",
         R"(<corner><control name="h" target="Bottom" sizey="6" layoutratioy="0"/>
            <control name="v" target="RIGHT" sizex="6" layoutratiox="0"/>
            <control name="k" target="Corner3" sizex="6" sizey="6" minclientsizex="6" minclientsizey="6"
             layoutratiox="0" layoutratioy="0"/></corner><vertical><control name="c"/></vertical>)",
         "h 0,92 86x6; v 90,0 6x86; k 92,92 6x6; c 0,0 86x86"},
        {"without corner controls the bands meet at the corners",
         R"(<corner><control name="t" target="top" sizey="6" layoutratioy="0"/>
            <control name="l" target="left" sizex="6" layoutratiox="0"/></corner>)",
         "t 10,2 90x6; l 0,10 6x90"},
    };
    for (const auto& c : cases) EXPECT_EQ(Place(c.xml, c.window), c.want) << c.what;
}

TEST(Layouts, AWeightCappedByTheMaximumLeavesItsRestEmpty)
{
    Desktop desk;
    YControl* window = desk.NewWindow({100, 100});
    auto* stack = new YStackLayout(window, true);
    YControl* a = YControl::Create<YControl>(window, YString("a"));
    YControl* b = YControl::Create<YControl>(window, YString("b"));
    a->cellRatio = b->cellRatio = {100, 1};
    a->maximumSize.y = 20;
    stack->AddControl(*a);
    stack->AddControl(*b);
    window->RelayoutWindow();
    EXPECT_EQ(a->size.y, 20);
    EXPECT_EQ(b->position.y, 24);
    EXPECT_EQ(b->size.y, 76);

    // Reverse order keeps the visual order, packed against the far end.
    stack->reverse = true;
    b->maximumSize.y = 30;
    a->maximumSize.y = 20;
    window->UpdatePlacement();
    EXPECT_EQ(b->position.y + b->size.y - 1, 99);
    EXPECT_EQ(b->size.y, 30);
    EXPECT_EQ(a->position.y + a->size.y - 1, 99 - 30 - 4);
}

TEST(Layouts, RemovingAControlNotListedStillClearsItsLayoutLink)
{
    Desktop desk;
    YControl* window = desk.NewWindow({100, 100});
    auto* stack = new YStackLayout(window, true);
    YControl* a = YControl::Create<YControl>(window, YString("a"));
    a->flags.managed = true;
    a->SetOwnerLayout(stack);
    EXPECT_EQ(stack->RemoveControl(*a), 0);
    EXPECT_FALSE(a->flags.managed);
    EXPECT_EQ(a->GetOwnerLayout(), nullptr);
}

TEST(Layouts, AnInvalidSideThrowsBeforeMovingAnything)
{
    Desktop desk;
    YControl* window = desk.NewWindow({100, 100});
    auto* side = new YSideLayout(window, 7);
    YControl* a = YControl::Create<YControl>(window, YString("a"));
    side->AddControl(*a);
    a->position = {3, 3};
    try
    {
        side->Arrange(*window, {0, 0, 99, 99});
        FAIL() << "no exception";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), "Invalid side-layout direction.");
    }
    EXPECT_EQ(a->position, (YPoint{3, 3}));
}

TEST(Layouts, DeepDescriptionsLoadOrAreRefusedWhole)
{
    auto nested = [](int depth) {
        std::string xml;
        for (int i = 0; i < depth; ++i) xml += "<vertical><control name=\"n\">";
        for (int i = 0; i < depth; ++i) xml += "</control></vertical>";
        return xml;
    };
    const std::string placed = Place(nested(100));
    EXPECT_EQ(placed.substr(0, 15), "n 0,0 100x100; ");
    EXPECT_EQ(std::count(placed.begin(), placed.end(), ';'), 99);
    // Deeper than a data tree may nest: the description is refused before any control exists.
    std::string refused;
    try
    {
        refused = Place(nested(1000));
    }
    catch (const YException&)
    {
    }
    EXPECT_EQ(refused, "");
}

TEST(Layouts, HostileGridValuesPlaceWithoutOverflow)
{
    // Spaces, spans and weights near the int32 limit in a grid: placing may give odd rectangles,
    // but no arithmetic overflows (the sanitizer build stops on one).
    const char* cases[] = {
        R"(<grid columns="3" layoutspace="2000000000"><control name="a" sizex="5" layoutratiox="0"/>
           <control name="b" hspan="2000000000" vspan="2000000000" sizex="7"/><control name="c" sizex="5"/></grid>)",
        R"(<grid verticalfill="1"><control name="a" layoutratioy="2000000000"/><control name="b" layoutratioy="2000000000"/></grid>)",
        R"(<grid columns="2"><control name="a" layoutratiox="2000000000"/><control name="b" layoutratiox="2000000000"/>
           <control name="c" hspan="2" layoutratiox="2000000000" minclientsizex="50"/></grid>)",
    };
    for (const char* xml : cases)
    {
        std::string placed;
        EXPECT_NO_THROW(placed = Place(xml)) << xml;
    }
}

TEST(Layouts, DeepGridsAndCornersLoadAndPlace)
{
    // Every level is a grid of two columns with a spanning child, or a corner band, holding the
    // next level: all 100 levels are placed, each inside the one above.
    for (const char* open : {R"(<grid columns="2" verticalfill="1"><control name="n" hspan="7" layoutratioy="1">)",
                             R"(<corner><control name="n" target="left">)"})
    {
        const bool grid = std::string(open).find("grid") != std::string::npos;
        std::string xml;
        for (int i = 0; i < 100; ++i) xml += open;
        for (int i = 0; i < 100; ++i) xml += grid ? "</control></grid>" : "</control></corner>";
        const std::string placed = Place(xml);
        EXPECT_EQ(std::count(placed.begin(), placed.end(), ';'), 99) << open;
    }
}
}  // namespace control_test

#undef FIXED10
#undef FIXED
