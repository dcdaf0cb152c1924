// The control base beyond layout: attributes read from descriptions, the tab ring, focus moving
// away from hidden or disabled controls, destroying children, closing windows and window trees,
// unregistering, screenshots under the busy pointer, the drag defaults, and the change event
// containers queue when their collapse state changes.
#include "gui/controls/YControl.h"
#include "gui/controls/YElementRegistry.h"
#include "gui/controls/YGUIContext.h"

#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "graphics/YDrawerToYBitmap.h"
#include "io/YDataTreeNode.h"

#include "ControlFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace control_window_test
{
using namespace ControlFixture;

namespace
{
YControl* Build(Desktop& desk, const std::string& xml, YPoint size = {100, 100})
{
    YControl* window = desk.NewWindow(size);
    YDataTreeNode root;
    LoadXML(root, "<window>" + xml + "</window>");
    CreateChildElements(*window, root);
    return window;
}

YControl* Find(YControl* root, const char* name)
{
    if (Text(root->GetName()) == name) return root;
    for (const auto& child : root->GetSubControls())
        if (YControl* found = Find(child.get(), name)) return found;
    return nullptr;
}

std::string Ring(YControl* window)
{
    std::string out = Text(window->GetName());
    for (YControl* c = window->GetTabNext(); c && c != window; c = c->GetTabNext()) out += " " + Text(c->GetName());
    return out;
}

class Listener : public YEventListener
{
public:
    ~Listener() override { DisconnectAll(); }
    void OnValue(const YEventValue& args)
    {
        senders.push_back(args.m_Sender);
        ++calls;
    }
    std::vector<void*> senders;
    int calls = 0;
};
}  // namespace

TEST(ControlAttributes, DescriptionAttributesReachTheFields)
{
    Desktop desk;
    YControl* window = Build(desk, R"(<panel name="p" controltype="Knob" font="LARGE2" captiontype="large"
        caption="Gain" layoutplacement="right,bottom" tabstop="0" closeonescape="0" plastic="1"
        help="Turns it up" showhelp="0" colorize="4660" savewindowpos="0" autosavestate="0"/>
        <control name="u" controltype="nosuch" font="nosuch" captiontype="" layoutplacement="middle"/>
        <control name="d"/>)");
    YControl* p = Find(window, "p");
    EXPECT_EQ(p->controlType, 14);
    EXPECT_EQ(p->fontIndex, 5);
    EXPECT_EQ(p->GetCaptionType(), 3);
    EXPECT_EQ(Text(p->GetCaption()), "Gain");
    EXPECT_EQ(p->placement, 10);
    EXPECT_FALSE(p->flags.tabStop);
    EXPECT_FALSE(p->flags.closeOnEscape);
    EXPECT_TRUE(p->flags.plastic);
    EXPECT_EQ(Text(p->help), "Turns it up");
    EXPECT_EQ(p->optionFlags, YControl::kDefaultOptions & ~YControl::kOptionShowHelp);
    EXPECT_EQ(p->colorizeColour, 4660u);
    EXPECT_FALSE(p->flags.saveWindowPos);
    EXPECT_FALSE(p->flags.autoSaveState);
    // Unknown or empty keywords: a window, font 0, no caption type, centred.
    YControl* u = Find(window, "u");
    EXPECT_EQ(u->controlType, YControl::kTypeWindow);
    EXPECT_EQ(u->fontIndex, 0);
    EXPECT_EQ(u->GetCaptionType(), 0);
    EXPECT_EQ(u->placement, 0);
    // Without the attributes the defaults stay.
    YControl* d = Find(window, "d");
    EXPECT_EQ(d->controlType, YControl::kTypeControl);
    EXPECT_EQ(d->placement, YControl::kPlaceLeft);
    EXPECT_EQ(d->GetWindowMetric(), 24);
}

TEST(ControlAttributes, KeywordTables)
{
    const struct
    {
        int32_t (*lookup)(const YString&);
        const char* text;
        int32_t index;
    } cases[] = {
        {LookupCaptionType, "Normal", 2}, {LookupCaptionType, "huge", -1},   {LookupFont, "blue", 12},
        {LookupFont, "Large4", 7},        {LookupFont, "", -1},              {LookupPlacement, "CENTER,TOP", 4},
        {LookupPlacement, "yyy", 3},      {LookupPlacement, "left, top", -1}, {LookupControlType, "Value", 19},
        {LookupControlType, "values", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.lookup(YString::FromCString(c.text)), c.index) << c.text;
}

TEST(Control, TheTabRingRunsDepthFirstInCreationOrder)
{
    Desktop desk;
    YControl* window = Build(desk, R"(<control name="a"><control name="a1"/><control name="a2"/></control>
                                      <control name="b"/>)");
    window->BuildTabRing();
    EXPECT_EQ(Ring(window), "Window a a1 a2 b");
    EXPECT_EQ(window->GetTabPrevious(), Find(window, "b"));
    // Destroyed controls leave the ring closed around what remains.
    Find(window, "a")->DestroyChildren(false);
    EXPECT_EQ(Ring(window), "Window a b");
}

TEST(Control, ReparentingTakesTheSubtreeOutOfTheOldWindowsRingAndFocus)
{
    Desktop desk;
    YControl* window = Build(desk, R"(<control name="a"><control name="a1"/></control><control name="b"/>)");
    window->BuildTabRing();
    YControl* a = Find(window, "a");
    Find(window, "a1")->SetFocus();
    YControl* other = desk.NewWindow({10, 10}, "other");
    a->SetParent(other);
    EXPECT_EQ(window->GetFocusControl(), nullptr);
    EXPECT_EQ(Ring(window), "Window b");
    EXPECT_EQ(Ring(other), "other a a1");
    EXPECT_EQ(Find(other, "a1")->GetWindow(), other);
}

TEST(Control, FocusMovesOnWhenItsControlIsHiddenOrDisabled)
{
    Desktop desk;
    YControl* window = Build(desk, R"(<control name="a"><control name="a1"/></control><control name="b" tabstop="0"/>
                                      <control name="c"/>)");
    window->RelayoutWindow();
    YControl* a1 = Find(window, "a1");
    a1->SetFocus();
    EXPECT_TRUE(a1->HasFocus());
    Find(window, "a")->SetVisible(false);  // focus inside the hidden control: the next focusable
    EXPECT_EQ(window->GetFocusControl(), Find(window, "c"));
    Find(window, "c")->Enable(false);  // nothing else can take it
    EXPECT_EQ(window->GetFocusControl(), nullptr);
}

TEST(Control, DestroyChildrenTellsWhetherTheFocusWasAmongThem)
{
    Desktop desk;
    YControl* window = Build(desk, R"(<vertical><control name="a"><control name="a1"/></control></vertical>
                                      <control name="b"/>)");
    YControl* a = Find(window, "a");
    Find(window, "b")->SetFocus();
    EXPECT_FALSE(a->DestroyChildren(false));
    EXPECT_EQ(window->GetFocusControl(), nullptr);  // cleared either way
    Find(window, "b")->SetFocus();
    EXPECT_TRUE(window->DestroyChildren(true));
    EXPECT_TRUE(window->GetSubControls().empty());
    EXPECT_TRUE(window->GetLayouts().empty());
    EXPECT_EQ(window->GetClientControl(), nullptr);
}

TEST(Control, ResetStateExpandsEnablesAndReachesEveryChild)
{
    Desktop desk;
    YControl* window = Build(desk, R"(<control name="a" collapsed="1" enabled="0"><control name="a1" enabled="0"/></control>)");
    YControl* a = Find(window, "a");
    EXPECT_TRUE(a->IsCollapsed());
    window->ResetState();
    EXPECT_FALSE(a->IsCollapsed());
    EXPECT_TRUE(a->IsEnabled());
    EXPECT_TRUE(Find(window, "a1")->IsEnabled());
    EXPECT_FALSE(window->flags.autoSaveState);
}

TEST(Control, ADrawerAskingForFontMinusOneGetsTheControlsFont)
{
    // A style answers font requests through ResolveFontIndex, as the concrete styles do.
    class FontStyle : public TestStyle
    {
    public:
        YFont* GetFont(const YControl* control, uint8_t, int32_t index) override
        {
            asked = YControl::ResolveFontIndex(control, index);
            return nullptr;
        }
        int32_t asked = -100;
    };
    Desktop desk;
    YControl* window = desk.NewWindow({10, 10});
    YControl* c = YControl::Create<YControl>(window, YString("c"));
    c->SetFont(7);
    FontStyle style;
    YBitmap target;
    YDrawerToYBitmap(&target, {c, 1, &style}).GetFont(-1);
    EXPECT_EQ(style.asked, 7);
    YDrawerToYBitmap(&target, {nullptr, 1, &style}).GetFont(-1);
    EXPECT_EQ(style.asked, 0);
    YDrawerToYBitmap(&target, {c, 1, &style}).GetFont(3);
    EXPECT_EQ(style.asked, 3);
}

TEST(Control, DragsAreAskedUpTheParentsAndRefusedAtTheTop)
{
    class Accepting : public YControl
    {
    public:
        using YControl::YControl;
        bool DragOver(YControl*, const YString&, YPoint) override { return true; }
    };
    Desktop desk;
    YControl* window = desk.NewWindow({10, 10});
    YControl* plain = YControl::Create<YControl>(window, YString("plain"));
    EXPECT_FALSE(plain->DragOver(nullptr, YString("x"), {1, 1}));
    EXPECT_FALSE(plain->AcceptDrop(nullptr, YString("x"), {1, 1}));
    YControl* accepting = YControl::Create<Accepting>(window, YString("acc"));
    YControl* inner = YControl::Create<YControl>(accepting, YString("inner"));
    EXPECT_TRUE(inner->DragOver(nullptr, YString("x"), {1, 1}));
}

TEST(Windows, CloseClosesOwnedWindowsFirstAndEndsWithTheLastVisible)
{
    Desktop desk;
    desk.context.endWithLastWindow = true;
    YControl* main = desk.NewWindow({10, 10}, "main");
    YControl* tool = desk.NewWindow({10, 10}, "tool");
    tool->SetOwnerWindow(main);
    for (YControl* w : {main, tool})
    {
        w->flags.hasNativeWindow = true;
        desk.context.windows.push_back(w);
        desk.system.shown.push_back(w);
    }
    Listener closed;
    main->closeEvent.Connect(&closed, &Listener::OnValue);
    tool->closeEvent.Connect(&closed, &Listener::OnValue);
    main->Close();
    EXPECT_EQ(desk.system.log, (std::vector<std::string>{"hide tool", "activate main", "hide main", "quit"}));
    EXPECT_EQ(closed.senders, (std::vector<void*>{tool, main}));
}

TEST(Windows, CloseTreeEndsModalWindowsWithCancel)
{
    Desktop desk;
    YControl* main = desk.NewWindow({10, 10}, "main");
    YControl* dialog = desk.NewWindow({10, 10}, "dialog");
    YControl* async = desk.NewWindow({10, 10}, "async");
    dialog->SetOwnerWindow(main);
    async->SetOwnerWindow(main);
    for (YControl* w : {main, dialog, async}) w->flags.hasNativeWindow = true;
    dialog->flags.modalRunning = true;
    async->flags.modalRunning = async->flags.asyncModal = true;
    main->CloseTree();
    // The modal dialog's loop is ended; closing main then closes its owned windows (the dialog
    // is still visible, the asynchronous one already hidden).
    EXPECT_EQ(desk.system.log, (std::vector<std::string>{"end 2 dialog", "hide async", "activate main", "hide dialog",
                                                         "activate main", "hide main"}));
    EXPECT_EQ(async->modalResult, YControl::kModalCancelled);
    EXPECT_EQ(dialog->modalResult, 0);
}

TEST(Windows, UnregisterLeavesTheModuleAndTheOwner)
{
    Desktop desk;
    YControl* main = desk.NewWindow({10, 10}, "main");
    YControl* tool = desk.NewWindow({10, 10}, "tool");
    tool->SetOwnerWindow(main);
    tool->Unregister();  // no native window: nothing
    EXPECT_TRUE(desk.system.log.empty());
    tool->flags.hasNativeWindow = true;
    desk.context.windows = {main, tool};
    tool->Unregister();
    EXPECT_FALSE(tool->flags.hasNativeWindow);
    EXPECT_EQ(desk.context.windows, (std::vector<YControl*>{main}));
    EXPECT_TRUE(main->GetOwnedWindows().empty());
    EXPECT_EQ(desk.system.log, (std::vector<std::string>{"destroy tool"}));
}

TEST(Windows, AScreenShotRestoresThePointerAlsoWhenRenderingFails)
{
    Desktop desk;
    YControl* main = desk.NewWindow({10, 10}, "main");
    YBitmap bitmap;
    main->GetScreenShot(bitmap);
    EXPECT_EQ(desk.system.busy, 0);
    desk.system.renderThrows = true;
    EXPECT_THROW(main->GetScreenShot(bitmap), YException);
    EXPECT_EQ(desk.system.busy, 0);
    EXPECT_EQ(desk.system.log, (std::vector<std::string>{"render main", "render main"}));
}

TEST(Windows, ACaptionChangeRetitlesANativeWindowOnce)
{
    Desktop desk;
    YControl* main = desk.NewWindow({10, 10}, "main");
    main->flags.hasNativeWindow = true;
    main->SetCaption(YString("Sirelo"), 2);
    main->SetCaption(YString("SIRELO"), 2);  // equal ignoring case
    EXPECT_EQ(desk.system.log, (std::vector<std::string>{"title main"}));
    main->SetCaption(YString("SIRELO"), 1);
    EXPECT_EQ(desk.system.log.size(), 2u);
}

TEST(ContainerCollapse, TheChangeEventRunsOnceAfterSetCollapsedReturned)
{
    Desktop desk;
    YEventQueue queue;
    desk.context.eventQueue = &queue;
    YControl* window = Build(desk, R"(<panel name="p"/><control name="c"/><container name="k"/>)");
    window->RelayoutWindow();
    Listener heard;
    YControl* p = Find(window, "p");
    p->changeEvent.Connect(&heard, &Listener::OnValue);
    p->SetCollapsed({1, nullptr, true});
    EXPECT_EQ(heard.calls, 0);  // not inside the collapse operation
    EXPECT_EQ(queue.GetCount(), 1);
    queue.ExecutePending();
    EXPECT_EQ(heard.senders, (std::vector<void*>{p}));

    // Without a handler nothing is queued; a plain control queues nothing either.
    Find(window, "k")->SetCollapsed({1, nullptr, true});
    YControl* c = Find(window, "c");
    c->changeEvent.Connect(&heard, &Listener::OnValue);
    c->SetCollapsed({1, nullptr, true});
    EXPECT_EQ(queue.GetCount(), 0);
}
}  // namespace control_window_test
