// The control base: the tree, visibility and collapse states, placement in a cell, the window
// passes (centring, pushing the rectangle to the window system) and the layouts, the latter as a
// table of small GUI descriptions with every control's resulting rectangle. No display needed.
#include "gui/controls/YControl.h"
#include "gui/controls/YElementRegistry.h"
#include "gui/controls/YGUIContext.h"
#include "gui/controls/YLayout.h"
#include "gui/window/YWin32WindowSystem.h"

#include "core/YException.h"
#include "io/YDataTreeNode.h"

#include "support/TestStyle.h"
#include "support/TreeText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace control_test
{
namespace
{
// The test style with no control frame and a spacing of 4 between controls.
class LayoutStyle : public TestStyle
{
public:
    LayoutStyle() { frame = 0; }
    int32_t GetMetric(int32_t index) override { return index == 4 ? 4 : 0; }
};

// A window system that records what the passes hand it, on a 1920 x 1080 monitor.
class RecordingWindowSystem : public YWin32WindowSystem
{
public:
    YRect GetMonitorWorkArea(YControl*) override { return {0, 0, 1919, 1079}; }
    void MoveWindow(YControl*, YPoint p) override { moves.push_back(p); }
    void SetWindowRect(YControl*, const YRect& rect) override { rects.push_back(rect); }
    std::vector<YPoint> moves;
    std::vector<YRect> rects;
};

struct Desktop
{
    Desktop()
    {
        context.defaultStyle = &style;
        context.windowSystem = &system;
        desktop.flags.isDesktop = true;
    }
    YControl* NewWindow(YPoint size)
    {
        windows.emplace_back(YControl::Create<YControl>(&desktop, YString("Window")));
        YControl* w = windows.back().get();
        w->size = size;
        w->flags.ignoreResizeDirections = true;
        return w;
    }
    LayoutStyle style;
    RecordingWindowSystem system;
    YGUIContext context;
    YControl desktop{nullptr, YString("Desktop"), &context};
    std::vector<std::unique_ptr<YControl>> windows;
};

std::string Text(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out.push_back(char(s[i]));
    return out;
}

// "name x,y wxh" for every visible descendant, in tree order.
void Describe(const YControl& control, std::string& out)
{
    for (const auto& child : control.GetSubControls())
    {
        if (child->IsVisible())
        {
            if (!out.empty()) out += "; ";
            out += Text(child->GetName()) + " " + std::to_string(child->position.x) + "," +
                   std::to_string(child->position.y) + " " + std::to_string(child->size.x) + "x" +
                   std::to_string(child->size.y);
        }
        Describe(*child, out);
    }
}

std::string Place(const std::string& xml, YPoint windowSize = {100, 100})
{
    Desktop desk;
    YControl* window = desk.NewWindow(windowSize);
    window->flags.applyComputedSize = false;  // the window keeps the size the case gives it
    YDataTreeNode description;
    LoadXML(description, "<window>" + xml + "</window>");
    CreateChildElements(*window, description);
    window->RelayoutWindow();
    std::string out;
    Describe(*window, out);
    return out;
}
}  // namespace

// ---- tree and states ----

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

TEST(Layouts, DescriptionsPlaceEveryControl)
{
    const struct
    {
        const char* what;
        const char* xml;
        const char* want;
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
    };
    for (const auto& c : cases) EXPECT_EQ(Place(c.xml), c.want) << c.what;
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
}  // namespace control_test
