// Window life on the headless back-end: the window system's pointer shapes and message loops,
// the rest of input dispatch (hover, pointer shapes, shortcuts, default buttons, help key),
// windows shown, hidden, closed and run modally, pop-up placement, drag and drop, dropped files,
// resize edges and window-state files.
#include "gui/controls/YControl.h"
#include "gui/controls/YGUIContext.h"
#include "gui/controls/YInformationBox.h"
#include "gui/controls/YDetachedPanel.h"
#include "gui/controls/YLayout.h"
#include "gui/controls/YInputEvent.h"
#include "gui/window/YCursorImage.h"
#include "gui/window/YGlobalGUISettings.h"
#include "gui/window/YNativeWindow.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "gui/window/YWindowsModule.h"

#include "core/YException.h"
#include "core/YHashedKey.h"
#include "core/YVariant.h"
#include "graphics/YImageRef.h"
#include "io/YDataTreeNode.h"
#include "io/YFile.h"
#include "parameters/YParameter.h"
#include "platform/headless/HeadlessScreen.h"
#include "platform/win32/Win32MessageBox.h"
#include "platform/win32/Win32User.h"
#include "platform/win32/Win32WindowInternal.h"

#include "support/PathText.h"
#include "support/TempUserFolders.h"
#include "support/TestStyle.h"
#include "graphics/RichTextTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace YWindowLifeTest
{
using namespace Win32;

namespace
{
constexpr UINT kEndFromQueue = WM_USER + 50;

void Drain()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

int CountQueued(UINT message)
{
    std::vector<MSG> taken;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, message, message, PM_REMOVE)) taken.push_back(msg);
    for (const MSG& m : taken) PostMessageW(m.hwnd, m.message, m.wParam, m.lParam);
    return int(taken.size());
}

// A plain window class: counts what reaches it; WM_PAINT is never validated (it comes again and
// again), and kEndFromQueue ends the modal loop of the control in lparam with wparam.
int g_Dispatched = 0;
LRESULT CountingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    ++g_Dispatched;
    if (message == WM_PAINT) return 0;
    if (message == kEndFromQueue)
    {
        reinterpret_cast<YControl*>(lparam)->EndModal(int32_t(wparam));
        return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

HWND CountingWindow()
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &CountingProc;
    wc.lpszClassName = u"SireloCounting";
    RegisterClassExW(&wc);
    return CreateWindowExW(0, u"SireloCounting", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// A control that records the events reaching it (types in `types`, or all) and answers them.
class Probe : public YControl
{
public:
    using YControl::YControl;
    int32_t OnInputEvent(YInputEvent& event) override
    {
        seen.push_back(event.type);
        const int32_t base = YControl::OnInputEvent(event);
        return event.type == handled ? 1 : base;
    }
    bool AcceptDrop(YControl*, const YString& text, YPoint) override
    {
        dropped = text;
        return acceptDrops;
    }
    void OnDragDropFinished(YControl* target, const YString& text, YPoint, bool accepted) override
    {
        finished.push_back({target, accepted});
        finishedText = text;
    }
    bool AcceptFiles(const std::vector<YString>& paths) override
    {
        files = paths;
        return true;
    }
    int32_t OnWindowMouseDown(YInputEvent& event) override
    {
        if (defaultKey && event.type == YInputEvent::kKeyDown && event.keyCode == defaultKey)
        {
            ++defaultPresses;
            return 1;
        }
        return YControl::OnWindowMouseDown(event);
    }
    bool Seen(int32_t type) const { return std::find(seen.begin(), seen.end(), type) != seen.end(); }
    std::vector<int32_t> seen;
    int32_t handled = -100;
    bool acceptDrops = false;
    YString dropped, finishedText;
    std::vector<std::pair<YControl*, bool>> finished;
    std::vector<YString> files;
    int32_t defaultKey = 0;
    int32_t defaultPresses = 0;
};

class Shortcuts : public YEventListener
{
public:
    void OnKey(const YKeyArgs&) { ++calls; }
    int calls = 0;
};


class WindowLifeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SIRELO_HEADLESS", "1", 1);
        ASSERT_TRUE(ResetBackend());
        Headless::ResetScreens();
        g_GPUAcceleration = 0;
        g_Dispatched = 0;
        guiSystem = std::make_unique<YWindows>();
        YWindows::Set(guiSystem.get());
        guiSystem->EnsureWindowSystem(nullptr);
        system = guiSystem->GetWindowSystem();
        context.windowSystem = system;
        context.defaultStyle = &style;
        context.eventQueue = &queue;
        desktop = std::make_unique<YControl>(nullptr, YString("Desktop"), &context);
        desktop->flags.isDesktop = true;
    }
    void TearDown() override
    {
        windows.clear();
        desktop.reset();
        YWindows::Set(nullptr);
        guiSystem.reset();
        Drain();
        Headless::ResetScreens();
        unsetenv("SIRELO_HEADLESS");
        ResetBackend();
    }
    // A window of that size made a native window (hidden), without a state file.
    Probe* NewWindow(const char* name, YPoint size = {200, 100}, YControl* owner = nullptr)
    {
        windows.emplace_back(YControl::Create<Probe>(desktop.get(), YString::FromCString(name)));
        auto* w = static_cast<Probe*>(windows.back().get());
        w->flags.autoSaveState = false;
        w->flags.moveToScreenCenter = false;
        w->flags.sizesComputed = true;  // the size below stays
        w->size = size;
        w->minimumSize = {16, 16};
        w->InitWindow(owner, YString::FromCString(name), false, {100, 100}, {0, 0}, false);
        w->visibleRect = {0, 0, size.x - 1, size.y - 1};
        return w;
    }
    // A window taken as shown and active without the window operations (its children keep the
    // places the test gave them).
    Probe* ShownWindow(const char* name, YPoint size = {200, 100})
    {
        Probe* w = NewWindow(name, size);
        w->flags.visible = true;
        w->flags.windowActive = true;
        return w;
    }
    Probe* NewChild(YControl* parent, const char* name, YPoint at, YPoint size)
    {
        auto* c = YControl::Create<Probe>(parent, YString::FromCString(name));
        c->absolutePosition = at;
        c->size = size;
        c->frameRect = c->visibleRect = {0, 0, size.x - 1, size.y - 1};
        return c;
    }
    HWND Handle(YControl* w) const { return system->GetNativeHandle(w); }
    YInputEvent Event(YControl* w, int32_t type, YPoint at = {0, 0}, uint8_t buttons = 0)
    {
        YInputEvent e;
        e.window = w;
        e.type = type;
        e.position = at;
        e.buttons = buttons;
        return e;
    }

    std::unique_ptr<YWindows> guiSystem;
    YWin32WindowSystem* system = nullptr;
    TestStyle style;
    YEventQueue queue;
    YGUIContext context;
    std::unique_ptr<YControl> desktop;
    std::vector<std::unique_ptr<YControl>> windows;
};
}  // namespace

// ---- message loops ----

TEST_F(WindowLifeTest, PendingMessagesStopAfter1024AndAfterElevenPaintsOrTimers)
{
    HWND h = CountingWindow();
    for (int i = 0; i < 2000; ++i) PostMessageW(h, WM_USER + 1, 0, 0);
    EXPECT_EQ(system->ProcessPendingMessages(), 1024);
    EXPECT_EQ(CountQueued(WM_USER + 1), 976);
    Drain();

    // A window whose paints never validate and a due timer: only paint and timer messages.
    ShowWindow(h, SW_SHOWNORMAL);
    InvalidateRect(h, nullptr, FALSE);
    g_Dispatched = 0;
    EXPECT_EQ(system->ProcessPendingMessages(), 11);
    EXPECT_EQ(g_Dispatched, 11);

    // A restyle closes the gate.
    system->LowerPendingGate();
    EXPECT_EQ(system->ProcessPendingMessages(), 0);
    system->RaisePendingGate();
    EXPECT_EQ(system->ProcessPendingMessages(), 11);
    DestroyWindow(h);
}

TEST_F(WindowLifeTest, EndModalLoopKeepsTheFirstResultAndPostsOnce)
{
    Probe* w = NewWindow("Dialog");
    system->EndModalLoop(w, 1);
    system->EndModalLoop(w, 2);
    EXPECT_EQ(w->modalResult, 1);
    EXPECT_EQ(CountQueued(WM_USER), 1);
}

TEST_F(WindowLifeTest, ModalLoopWithAResultEndsOnTheFirstMessageWithoutDispatchingIt)
{
    Probe* w = NewWindow("Dialog");
    HWND h = CountingWindow();
    g_Dispatched = 0;
    PostMessageW(h, WM_USER + 7, 0, 0);
    PostMessageW(h, WM_USER + 8, 0, 0);
    w->modalResult = 1;
    system->RunModalLoop(w);
    EXPECT_EQ(g_Dispatched, 0);
    EXPECT_EQ(CountQueued(WM_USER + 7), 0);  // taken
    EXPECT_EQ(CountQueued(WM_USER + 8), 1);

    // The quit request ends the modal loop and stays for the loop outside.
    w->modalResult = 0;
    Drain();
    PostQuitMessage(3);
    system->RunModalLoop(w);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    DestroyWindow(h);
}

// ---- pointer shapes ----

TEST_F(WindowLifeTest, StandardShapesHiddenPointerAndPin)
{
    Probe* w = NewWindow("Main");
    struct Case
    {
        int32_t shape;
        uint16_t cursor;  // 0: hidden
    };
    const Case cases[] = {{0, IDC_ARROW}, {3, IDC_IBEAM}, {6, IDC_ARROW}, {7, IDC_ARROW}, {8, IDC_ARROW},
                          {12, IDC_SIZEWE}, {13, 0},      {14, IDC_PIN},  {15, IDC_HAND}};
    for (const Case& c : cases)
    {
        system->SetCursorShape(w, nullptr, c.shape);
        HCURSOR now = GetCursor();
        if (c.cursor == 0)
            EXPECT_EQ(now, nullptr) << c.shape;
        else
            EXPECT_TRUE(now && now->standardId == c.cursor) << c.shape;
    }
}

TEST_F(WindowLifeTest, AnImageMakesOneSystemCursorAndTheThresholdAlphaIsOpaque)
{
    Probe* w = NewWindow("Main");
    YCursorImage image;
    image.bitmap.SetSize(3, 1);
    image.alphaThreshold = 100;
    image.bitmap.GetPixels()[0] = 0x64FF0000u;  // alpha 100: drawn
    image.bitmap.GetPixels()[1] = 0x6300FF00u;  // alpha 99: transparent
    image.bitmap.GetPixels()[2] = 0xFF0000FFu;
    image.hotX = 1;
    system->SetCursorShape(w, &image, 20);
    HCURSOR first = GetCursor();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->standardId, 0);
    EXPECT_EQ(first->opaque, (std::vector<uint8_t>{1, 0, 1}));
    EXPECT_EQ(first->colors[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(first->hotX, 1);
    EXPECT_EQ(image.slots.Find(YCursorImage::kSystemCursorTag, YCursorImage::kHomeSlot), 3);
    system->SetCursorShape(w, nullptr, 0);
    system->SetCursorShape(w, &image, 20);
    EXPECT_EQ(GetCursor(), first);  // the same cursor, not a second one

    // With system cursors off even the standard shapes take the picture.
    system->SetSystemCursors(false);
    system->SetCursorShape(w, &image, 4);
    EXPECT_EQ(GetCursor(), first);
    system->SetSystemCursors(true);

    YCursorImage empty;
    EXPECT_THROW(YWin32WindowSystem::CreateSystemCursor(empty), YException);
}

TEST_F(WindowLifeTest, PointerShapesFollowTheControlsEdgesAndActivation)
{
    Probe* w = ShownWindow("Main");
    Probe* button = NewChild(w, "Button", {50, 30}, {40, 20});
    button->flags.pressable = true;
    auto shapeAt = [&](YControl* c, YPoint p) {
        c->SetCursorForPoint(p);
        HCURSOR now = GetCursor();
        return now ? now->standardId : uint16_t(0);
    };
    EXPECT_EQ(shapeAt(button, {5, 5}), IDC_HAND);
    EXPECT_EQ(shapeAt(w, {199, 50}), IDC_SIZEWE);
    EXPECT_EQ(shapeAt(w, {100, 99}), IDC_SIZENS);
    EXPECT_EQ(shapeAt(w, {199, 99}), IDC_SIZENWSE);
    EXPECT_EQ(shapeAt(w, {100, 50}), IDC_ARROW);
    // The busy pointer replaces every shape; an inactive window shows the arrow.
    system->BeginBusyPointer();
    EXPECT_EQ(shapeAt(button, {5, 5}), IDC_WAIT);
    system->EndBusyPointer();
    w->flags.windowActive = false;
    EXPECT_EQ(shapeAt(button, {5, 5}), IDC_ARROW);
}

// ---- dispatch ----

TEST_F(WindowLifeTest, HoverChainEntersAndLeavesChildren)
{
    Probe* w = ShownWindow("Main");
    Probe* a = NewChild(w, "A", {10, 10}, {40, 20});
    Probe* b = NewChild(w, "B", {100, 10}, {40, 20});
    YInputEvent move = Event(w, YInputEvent::kMove, {20, 15});
    w->DispatchEvent(move);
    EXPECT_EQ(w->GetHoverChild(), a);
    EXPECT_TRUE(a->flags.hovered);
    EXPECT_TRUE(a->Seen(YInputEvent::kEnter));
    move.position = {110, 15};
    w->DispatchEvent(move);
    EXPECT_EQ(w->GetHoverChild(), b);
    EXPECT_FALSE(a->flags.hovered);
    EXPECT_TRUE(a->Seen(YInputEvent::kLeave));
    // While a press holds the capture chain, the hover stays where the press began.
    YInputEvent press = Event(w, YInputEvent::kLeftPress, {110, 15}, YInputEvent::kButtonLeft);
    w->DispatchEvent(press);
    move.position = {20, 15};
    w->DispatchEvent(move);
    EXPECT_EQ(w->GetHoverChild(), b);
    // A synthetic (touch) move does not touch the hover chain.
    YInputEvent release = Event(w, YInputEvent::kLeftRelease, {110, 15});
    w->DispatchEvent(release);
    move.position = {110, 15};
    w->DispatchEvent(move);
    ASSERT_EQ(w->GetHoverChild(), b);
    YInputEvent touch = Event(w, YInputEvent::kMove, {20, 15});
    touch.synthetic = 1;
    w->DispatchEvent(touch);
    EXPECT_EQ(w->GetHoverChild(), b);
}

TEST_F(WindowLifeTest, ShortcutsOnTheWayDownAndBackUp)
{
    Probe* w = ShownWindow("Main");
    Probe* edit = NewChild(w, "Edit", {10, 10}, {40, 20});
    edit->SetFocus();
    ASSERT_EQ(w->GetFocusControl(), edit);
    Shortcuts back, down;
    w->keyShortcuts.Connect(&back, &Shortcuts::OnKey, 'S', YInputEvent::kModifierCtrl);
    w->keyShortcuts.Connect(&down, &Shortcuts::OnKey, 'P', 0, YKeyEvent::kExact, 1);

    // On the way back up: only when the focused control declined; mouse buttons are ignored.
    YInputEvent key = Event(w, YInputEvent::kKeyDown, {}, YInputEvent::kModifierCtrl | YInputEvent::kButtonLeft);
    key.keyCode = 'S';
    EXPECT_EQ(w->DispatchEvent(key), 1);
    edit->handled = YInputEvent::kKeyDown;
    EXPECT_EQ(w->DispatchEvent(key), 1);
    queue.ExecutePending();
    EXPECT_EQ(back.calls, 1);
    // Its key up is swallowed only when the modifiers match with the mouse bits.
    YInputEvent up = key;
    up.type = YInputEvent::kKeyUp;
    EXPECT_EQ(w->DispatchEvent(up), 0);
    up.buttons = YInputEvent::kModifierCtrl;
    EXPECT_EQ(w->DispatchEvent(up), 1);

    // A preemptive entry is taken before the focused control sees the key.
    edit->seen.clear();
    YInputEvent p = Event(w, YInputEvent::kKeyDown);
    p.keyCode = 'P';
    EXPECT_EQ(w->DispatchEvent(p), 1);
    EXPECT_TRUE(edit->seen.empty());
    queue.ExecutePending();
    EXPECT_EQ(down.calls, 1);
}

TEST_F(WindowLifeTest, DefaultButtonsTakeWhatNobodyTook)
{
    Probe* w = ShownWindow("Main");
    Probe* ok = NewChild(w, "OK", {10, 10}, {40, 20});
    NewChild(w, "Field", {100, 10}, {40, 20});
    ok->defaultKey = 13;
    w->defaultButtons.push_back(ok);
    YInputEvent enter = Event(w, YInputEvent::kKeyDown);
    enter.keyCode = 13;
    EXPECT_EQ(w->DispatchEvent(enter), 1);
    EXPECT_EQ(ok->defaultPresses, 1);
}

// The information box: records whose help it was asked to show (the window it belongs to and
// the title) and the document's first help line.
class HelpBox : public YInformationBox
{
public:
    void ShowInformation(YControl* owner, const YString& title, const YImageRef& content) override
    {
        owners.push_back(owner);
        titles.push_back(title);
        documents.push_back(content);
    }
    std::vector<YControl*> owners;
    std::vector<YString> titles;
    std::vector<YImageRef> documents;
};

bool g_HelpMenuChosen = false;
std::vector<YControl*> g_HelpMenus;
bool RunHelpMenu(YControl* control)
{
    g_HelpMenus.push_back(control);
    return g_HelpMenuChosen;
}

TEST_F(WindowLifeTest, F1AndCtrlHShowTheHelpOfTheControlUnderThePointerEvenWhenDisabled)
{
    HelpBox box;
    context.informationBox = &box;
    Probe* w = ShownWindow("Main");
    Probe* ok = NewChild(w, "OK", {10, 10}, {40, 20});
    Probe* field = NewChild(w, "Field", {100, 10}, {40, 20});
    Probe* bare = NewChild(w, "Bare", {150, 10}, {40, 20});
    ok->SetHelp(YString("Accepts"));
    field->SetHelp(YString("Takes a number"));
    field->Enable(false);

    w->flags.helpKeyEnabled = false;
    YInputEvent f1 = Event(w, YInputEvent::kKeyDown, {110, 15});
    f1.keyCode = 112;
    w->DispatchEvent(f1);
    EXPECT_TRUE(box.owners.empty());  // the help key is off

    w->flags.helpKeyEnabled = true;
    w->DispatchEvent(f1);
    YInputEvent ctrlH = Event(w, YInputEvent::kKeyDown, {20, 15}, YInputEvent::kModifierCtrl);
    ctrlH.keyCode = 'H';
    w->DispatchEvent(ctrlH);
    YInputEvent plainH = Event(w, YInputEvent::kKeyDown, {20, 15});
    plainH.keyCode = 'H';
    w->DispatchEvent(plainH);
    YInputEvent overBare = Event(w, YInputEvent::kKeyDown, {160, 15});
    overBare.keyCode = 112;
    w->DispatchEvent(overBare);  // no help anywhere: nothing shown
    (void)bare;
    // A key some control or shortcut took is not the help key.
    Shortcuts onF1;
    w->keyShortcuts.Connect(&onF1, &Shortcuts::OnKey, 112, 0);
    w->DispatchEvent(f1);
    w->handled = YInputEvent::kKeyDown;
    w->DispatchEvent(f1);

    ASSERT_EQ(box.owners.size(), 2u);
    EXPECT_EQ(box.owners[0], w);
    EXPECT_EQ(box.owners[1], w);
    EXPECT_EQ(box.titles[0], YString("Help"));
    // The disabled field's help first (F1), then the button's (Ctrl+H), each a rich-text page.
    const char* const expected[] = {"\"Takes a number\"", "\"Accepts\""};
    for (size_t i = 0; i < 2; ++i)
    {
        const YTextItem* item = box.documents[i].Get();
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->GetRichText(), nullptr);
        const std::string tree = rich_text_test_util::Tree(*item->GetRichText());
        EXPECT_NE(tree.find(expected[i]), std::string::npos) << tree;
    }
}

TEST_F(WindowLifeTest, RightReleaseOffersTheHelpMenuOnlyForAControlWithHelpText)
{
    HelpBox box;
    context.informationBox = &box;
    context.runHelpMenu = &RunHelpMenu;
    g_HelpMenus.clear();
    Probe* w = ShownWindow("Main");
    Probe* plain = NewChild(w, "Plain", {10, 10}, {40, 20});
    Probe* helped = NewChild(w, "Helped", {100, 10}, {40, 20});
    helped->SetHelp(YString("Explains"));

    g_HelpMenuChosen = false;
    YInputEvent release = Event(w, YInputEvent::kRightRelease);
    EXPECT_EQ(plain->OnInputEvent(release), 0);
    EXPECT_TRUE(g_HelpMenus.empty());
    EXPECT_EQ(helped->OnInputEvent(release), 1);
    EXPECT_EQ(g_HelpMenus, std::vector<YControl*>{helped});
    EXPECT_TRUE(box.owners.empty());  // the menu was closed without a choice

    g_HelpMenuChosen = true;
    helped->OnInputEvent(release);
    ASSERT_EQ(box.owners.size(), 1u);
    EXPECT_EQ(box.owners[0], w);
    context.runHelpMenu = nullptr;
}

TEST_F(WindowLifeTest, UnhandledPressesCountAsHandledOnlyWhereTheyShould)
{
    Probe* w = ShownWindow("Main");
    Probe* c = NewChild(w, "C", {50, 30}, {40, 20});
    struct Case
    {
        int32_t type;
        bool styleDragArea;
        int32_t result;
    };
    const Case cases[] = {{YInputEvent::kRightPress, false, 1}, {YInputEvent::kMiddlePress, false, 1},
                          {YInputEvent::kLeftPress, true, 1},   {YInputEvent::kLeftPress, false, 0}};
    for (const Case& k : cases)
    {
        w->flags.styleDragArea = k.styleDragArea;
        YInputEvent e = Event(w, k.type, {60, 35});
        EXPECT_EQ(c->DispatchEvent(e), k.result) << k.type << " " << k.styleDragArea;
        YInputEvent r = Event(w, k.type + 3, {60, 35});
        w->DispatchEvent(r);
    }
}

// ---- windows ----

TEST_F(WindowLifeTest, ModalResultsOfUnrealisedCloseButtonAndEndModal)
{
    auto* never = YControl::Create<YControl>(desktop.get(), YString("Never"));
    windows.emplace_back(never);
    EXPECT_EQ(never->ShowModal(), 2);

    Probe* dialog = NewWindow("Dialog");
    PostMessageW(Handle(dialog), WM_CLOSE, 0, 0);
    EXPECT_EQ(dialog->ShowModal(), 2);
    EXPECT_FALSE(dialog->flags.visible);
    EXPECT_FALSE(dialog->flags.modalRunning);

    HWND helper = CountingWindow();
    PostMessageW(helper, kEndFromQueue, 1, reinterpret_cast<LPARAM>(dialog));
    PostMessageW(helper, kEndFromQueue, 2, reinterpret_cast<LPARAM>(dialog));
    EXPECT_EQ(dialog->ShowModal(), 1);
    Drain();
    DestroyWindow(helper);
}

TEST_F(WindowLifeTest, SaveOnlyWhenAcceptedWritesAfterOkButNotAfterCancel)
{
    Probe* dialog = NewWindow("AcceptedOnly");
    dialog->flags.autoSaveState = true;
    dialog->flags.saveOnlyWhenAccepted = true;
    const YString path = dialog->GetStateFilePath();
    HWND helper = CountingWindow();
    for (int32_t result : {2, 1})
    {
        if (YFile::Exists(path)) YFile::DeleteFile(path);
        PostMessageW(helper, kEndFromQueue, WPARAM(result), reinterpret_cast<LPARAM>(dialog));
        EXPECT_EQ(dialog->ShowModal(), result);
        EXPECT_EQ(YFile::Exists(path), result == 1) << result;
    }
    DestroyWindow(helper);
}

TEST_F(WindowLifeTest, OwnedWindowsReturnWithTheirOwnerButAClosedOneDoesNot)
{
    Probe* owner = NewWindow("Owner");
    Probe* kept = NewWindow("Kept", {50, 50}, owner);
    Probe* closed = NewWindow("Closed", {50, 50}, owner);
    ASSERT_EQ(owner->GetOwnedWindows().size(), 2u);
    owner->Show();
    kept->Show();
    closed->Show();
    closed->Close();
    owner->HideWindow();
    EXPECT_FALSE(system->IsWindowShown(kept));
    owner->Show();
    EXPECT_TRUE(system->IsWindowShown(kept));
    EXPECT_FALSE(system->IsWindowShown(closed));
}

TEST_F(WindowLifeTest, AModalDialogRefusesInputAndDroppedFilesToItsOwner)
{
    Probe* owner = NewWindow("Owner");
    Probe* dialog = NewWindow("Dialog", {50, 50}, owner);
    owner->flags.acceptFiles = true;
    owner->Show();
    dialog->ShowModalAsync();
    EXPECT_FALSE(owner->IsInputAllowed());
    EXPECT_TRUE(dialog->IsInputAllowed());
    const std::vector<YString> paths{YString("/tmp/a.wav")};
    EXPECT_FALSE(owner->OnDropFiles(paths));
    EXPECT_TRUE(owner->files.empty());
    // Activating the owner activates the dialog instead.
    owner->ActivateWindow();
    EXPECT_EQ(GetFocus(), Handle(dialog));
    dialog->EndModal(1);
    EXPECT_EQ(dialog->modalResult, 1);
    EXPECT_TRUE(owner->IsInputAllowed());
    EXPECT_TRUE(owner->OnDropFiles(paths));
    EXPECT_EQ(owner->files.size(), 1u);
}

TEST_F(WindowLifeTest, APopupStaysInsideTheWorkAreaAndKeepsItsSize)
{
    auto* host = YControl::Create<YControl>(desktop.get(), YString("Host"));
    windows.emplace_back(host);
    auto* anchor = YControl::Create<YControl>(host, YString("Anchor"));
    anchor->absolutePosition = {100, 1050};
    anchor->size = {40, 20};
    struct Case
    {
        YPoint popupSize;
        YPoint expected;
    };
    // Below the anchor would pass the screen's bottom: the pop-up moves up to end on its last
    // row; one wider than the work area starts at its left edge.
    const Case cases[] = {{{200, 100}, {20, 980}}, {{2500, 60}, {0, 1020}}};
    context.allowOffscreen = true;  // what the window system would do with it is not asked here
    for (const Case& c : cases)
    {
        Probe* popup = NewWindow("Popup", c.popupSize);
        popup->SetFixedSize(c.popupSize);
        popup->PlacePopupNear(anchor, true);
        EXPECT_EQ(popup->position.x, c.expected.x);
        EXPECT_EQ(popup->position.y, c.expected.y);
        EXPECT_EQ(popup->size.x, c.popupSize.x);
        EXPECT_EQ(popup->size.y, c.popupSize.y);
    }
}

TEST_F(WindowLifeTest, WindowPositionsNearTheEndsOfTheIntegerRangeStayExact)
{
    Headless::SetScreens({{{2000000000, 0, 2000001000, 800}, {2000000000, 0, 2000001000, 800}, 96}});
    Probe* w = NewWindow("Far", {300, 200});
    w->SetWindowPosition({2147483000, 700});
    EXPECT_EQ(w->position.x, 2000000700);
    EXPECT_EQ(w->position.y, 600);
}

// ---- drag and drop, resize edges ----

TEST_F(WindowLifeTest, ARefusedDropStillTellsTheSourceAndEscapeCancels)
{
    Probe* w = ShownWindow("Main");
    Probe* source = NewChild(w, "Source", {10, 10}, {40, 20});
    Probe* target = NewChild(w, "Target", {100, 10}, {40, 20});
    YInputEvent press = Event(w, YInputEvent::kLeftPress, {20, 15}, YInputEvent::kButtonLeft);
    w->DispatchEvent(press);
    ASSERT_TRUE(source->leftPressed);
    source->StartDragDrop(YString("preset"));
    YInputEvent release = Event(w, YInputEvent::kLeftRelease, {110, 15});
    w->DispatchEvent(release);
    EXPECT_EQ(Bytes(target->dropped), "preset");
    ASSERT_EQ(source->finished.size(), 1u);
    EXPECT_EQ(source->finished[0].first, target);
    EXPECT_FALSE(source->finished[0].second);
    EXPECT_FALSE(source->leftPressed);
    EXPECT_FALSE(target->leftPressed);
    EXPECT_EQ(guiSystem->m_DragSource, nullptr);

    // Escape cancels a drag and does not close the window, which closes on Escape otherwise.
    w->Show();
    source->SetFocus();
    source->StartDragDrop(YString("again"));
    YInputEvent escape = Event(w, YInputEvent::kKeyDown);
    escape.keyCode = 27;
    EXPECT_EQ(w->DispatchEvent(escape), 1);
    ASSERT_EQ(source->finished.size(), 2u);
    EXPECT_FALSE(source->finished[1].second);
    EXPECT_EQ(guiSystem->m_DragSource, nullptr);
    EXPECT_TRUE(system->IsWindowShown(w));

    // A new press drops an armed drag without telling anybody.
    source->StartDragDrop(YString("third"));
    w->DispatchEvent(press);
    EXPECT_EQ(guiSystem->m_DragSource, nullptr);
    EXPECT_EQ(source->finished.size(), 2u);
}

TEST_F(WindowLifeTest, ResizeEdgesAreNarrowMidSideAndFullInTheCorners)
{
    Probe* w = NewWindow("Main", {200, 100});
    w->windowMetric = 8;
    struct Case
    {
        YPoint at;
        uint8_t edges;
    };
    const Case cases[] = {{{199, 50}, YControl::kEdgeRight},
                          {{198, 50}, 0},
                          {{1, 50}, YControl::kEdgeLeft},
                          {{2, 50}, 0},
                          {{100, 0}, YControl::kEdgeTop},
                          {{100, 99}, YControl::kEdgeBottom},
                          {{193, 93}, YControl::kEdgeRight | YControl::kEdgeBottom},
                          {{192, 93}, 0},
                          {{7, 7}, YControl::kEdgeLeft | YControl::kEdgeTop},
                          {{100, 50}, 0}};
    for (const Case& c : cases) EXPECT_EQ(w->GetResizeEdgesAt(c.at), c.edges) << c.at.x << "," << c.at.y;
    w->flags.embedded = true;
    EXPECT_EQ(w->GetResizeEdgesAt({1, 50}), 0);
    EXPECT_EQ(w->GetResizeEdgesAt({199, 50}), YControl::kEdgeRight);
    // Controls win over the border.
    w->flags.embedded = false;
    NewChild(w, "Corner", {190, 90}, {10, 10});
    EXPECT_EQ(w->GetResizeEdgesAt({195, 95}), 0);
}

TEST_F(WindowLifeTest, DraggingTheLeftEdgeStopsAtTheMinimumWidth)
{
    Probe* w = NewWindow("Main", {200, 100});
    w->position = {500, 300};
    w->minimumSize = {120, 80};
    w->resizeEdges = YControl::kEdgeLeft;
    w->ComputeDragRect({150, 10});
    EXPECT_EQ(w->dragPosition.x, 580);
    EXPECT_EQ(w->dragSize.x, 120);
    // Only vertically resizable: the height follows, the width is the minimum.
    w->flags.resizableX = false;
    w->resizeEdges = YControl::kEdgeBottom;
    w->StartMoveResize({100, 99}, YControl::kEdgeBottom);
    w->ComputeDragRect({100, 140});
    EXPECT_EQ(w->dragSize.x, 120);
    EXPECT_EQ(w->dragSize.y, 141);
}

// ---- window-state files ----

namespace
{
std::unique_ptr<YDataTreeNode> StateNode(const char* pos, const char* windowSize = nullptr)
{
    auto made = std::make_unique<YDataTreeNode>(YString("ControlState"));
    YDataTreeNode& node = *made;
    YVariant v;
    v.SetText(YString::FromCString(pos));
    node.SetAttribute(YHashedKey::FromLiteral("WindowPos"), v);
    if (windowSize)
    {
        v.SetText(YString::FromCString(windowSize));
        node.SetAttribute(YHashedKey::FromLiteral("WindowSize"), v);
    }
    return made;
}
}  // namespace

TEST_F(WindowLifeTest, StateFileRoundTripAndSemicolonForm)
{
    Probe* w = NewWindow("RoundTrip", {400, 300});
    w->flags.minimumFixed = false;
    w->minimumSize = {100, 100};
    w->position = {300, 200};
    ASSERT_EQ(w->SaveStateFile(), 0);
    w->position = {0, 0};
    w->size = {150, 150};
    ASSERT_EQ(w->LoadStateFile(), 0);
    EXPECT_EQ(w->position.x, 300);
    EXPECT_EQ(w->position.y, 200);
    EXPECT_EQ(w->size.x, 400);
    EXPECT_EQ(w->size.y, 300);
    EXPECT_TRUE(w->flags.positionRestored);

    auto node = StateNode("40;50", "300;200");
    w->LoadState(*node);
    EXPECT_EQ(w->position.x, 40);
    EXPECT_EQ(w->size.x, 300);
    EXPECT_EQ(w->size.y, 200);
}

TEST_F(WindowLifeTest, APositionOnAMonitorThatIsGoneMovesIntoTheNearestWorkArea)
{
    Probe* w = NewWindow("Gone", {400, 300});
    w->minimumSize = {100, 100};
    auto node = StateNode("5000,900", "2500,300");
    w->LoadState(*node);
    EXPECT_EQ(w->position.x, 0);  // cut to the work area's width, at its left
    EXPECT_EQ(w->size.x, 1920);
    EXPECT_EQ(w->position.y, 780);
}

TEST_F(WindowLifeTest, WindowSizeIsStoredInStyleUnits)
{
    Probe* w = NewWindow("Scaled", {300, 150});
    w->minimumSize = {10, 10};
    style.zoom = 1.5;
    YDataTreeNode saved(YString("ControlState"));
    w->SaveState(saved);
    YString text;
    saved.GetAttribute(YHashedKey::FromLiteral("WindowSize")).ToString(text);
    EXPECT_EQ(Bytes(text), "200,100");
    style.zoom = 1.0;
    w->LoadState(saved);
    EXPECT_EQ(w->size.x, 200);
    EXPECT_EQ(w->size.y, 100);
}

TEST_F(WindowLifeTest, AMaximizedWindowIsRestoredMaximizedWithoutItsPosition)
{
    Probe* w = NewWindow("Big", {400, 300});
    w->Show();
    w->Maximize();
    YDataTreeNode saved(YString("ControlState"));
    w->SaveState(saved);
    EXPECT_EQ(saved.GetAttribute(YHashedKey::FromLiteral("maximized")).AsInt64(), 1);
    w->RestoreWindow();
    w->position = {7, 8};
    w->LoadState(saved);
    EXPECT_TRUE(w->IsMaximized());
    EXPECT_EQ(w->position.x, 0);  // the work area, not the stored position
    w->RestoreWindow();
    YDataTreeNode again(YString("ControlState"));
    w->SaveState(again);
    EXPECT_FALSE(again.HasAttribute(YHashedKey::FromLiteral("maximized")));
}

TEST_F(WindowLifeTest, HostileStateValuesLeaveTheDefaultLayout)
{
    Probe* w = NewWindow("Hostile", {400, 300});
    const std::pair<const char*, const char*> cases[] = {{"99999999999999999999999,5", nullptr},
                                                         {"300,200", "-400,300"},
                                                         {"300,200", "0,0"},
                                                         {"300,200", "4000000000,300"},
                                                         {"abc", nullptr},
                                                         {"12,34,56", nullptr},
                                                         {"300,200", "wide,tall"}};
    for (const auto& c : cases)
    {
        w->position = {100, 100};
        w->size = {400, 300};
        w->flags.positionRestored = false;
        auto node = StateNode(c.first, c.second);
        w->LoadState(*node);
        EXPECT_EQ(w->position.x, 100) << c.first;
        EXPECT_EQ(w->size.x, 400) << c.first;
        EXPECT_FALSE(w->flags.positionRestored) << c.first;
    }
}

TEST_F(WindowLifeTest, AWindowNameCannotLeadTheStateFileOutOfItsFolder)
{
    Probe* plain = NewWindow("Plain");
    Probe* w = NewWindow("../../outside");
    const std::string folder = Bytes(YFile::GetDirectory(plain->GetStateFilePath()));
    const std::string path = Bytes(w->GetStateFilePath());
    EXPECT_EQ(Bytes(YFile::GetDirectory(w->GetStateFilePath())), folder);
    EXPECT_EQ(path.find("/../"), std::string::npos) << path;
    EXPECT_EQ(w->SaveStateFile(), 0);
    EXPECT_TRUE(YFile::Exists(w->GetStateFilePath()));
}
}  // namespace YWindowLifeTest

// ---- styles ----

namespace YWindowLifeTest
{
namespace
{
std::vector<std::string> g_Applied;

// A style whose settings are its name, its size factor and the default-colours switch; a
// window's minimum size grows with the factor (the plain style "Duvu" is small).
class SettingsStyle : public TestStyle
{
public:
    std::string name = "Textured";
    double resize = 1.0;
    bool defaultColors = false;
    int initialized = 0;

    double GetZoom() const override { return resize; }
    YPoint GetMinimumSize(const YControl* control) override
    {
        if (!control || !control->IsWindow()) return {0, 0};
        const int32_t base = name == "Duvu" ? 500 : 50000;
        return {int32_t(std::lround(base * resize)), int32_t(std::lround(400 * resize))};
    }
    void LoadSettings(const YDataTreeNode& node) override
    {
        auto& n = const_cast<YDataTreeNode&>(node);
        if (n.HasAttribute(YHashedKey::FromLiteral("Style")))
        {
            YString text;
            n.GetAttribute(YHashedKey::FromLiteral("Style")).ToString(text);
            name = Bytes(text);
        }
        if (n.HasAttribute(YHashedKey::FromLiteral("Resize"))) resize = n.GetAttribute(YHashedKey::FromLiteral("Resize")).AsDouble();
        defaultColors = n.HasAttribute(YHashedKey::FromLiteral("SetDefaultColors")) &&
                        n.GetAttribute(YHashedKey::FromLiteral("SetDefaultColors")).AsInt64() == 1;
        char text[64];
        std::snprintf(text, sizeof text, "%s %.2f%s", name.c_str(), resize, defaultColors ? " default colours" : "");
        g_Applied.push_back(text);
    }
    void StoreSettings(YDataTreeNode& node) override
    {
        YVariant v;
        v.SetText(YString::FromCString(name.c_str()));
        node.SetAttribute(YHashedKey::FromLiteral("Style"), v);
        v.SetDouble(resize);
        node.SetAttribute(YHashedKey::FromLiteral("Resize"), v);
    }
    bool MatchesSettings(const YDataTreeNode& node) override
    {
        auto& n = const_cast<YDataTreeNode&>(node);
        YString text;
        n.GetAttribute(YHashedKey::FromLiteral("Style")).ToString(text);
        return Bytes(text) == name;
    }
    std::unique_ptr<YStyle> Clone() override { return std::make_unique<SettingsStyle>(); }
    void Initialize(YWindowsModule* module) override
    {
        m_Module = module;
        ++initialized;
    }
};

std::unique_ptr<YStyle> MakeSettingsStyle() { return std::make_unique<SettingsStyle>(); }

std::unique_ptr<YDataTreeNode> StyleSettings(const char* name, double resize)
{
    auto node = std::make_unique<YDataTreeNode>(YString("StyleConfiguration"));
    YVariant v;
    v.SetText(YString::FromCString(name));
    node->SetAttribute(YHashedKey::FromLiteral("Style"), v);
    v.SetDouble(resize);
    node->SetAttribute(YHashedKey::FromLiteral("Resize"), v);
    return node;
}

class StyleTest : public WindowLifeTest
{
protected:
    void SetUp() override
    {
        WindowLifeTest::SetUp();
        previousFactory = YWindows::SetStyleFactory(&MakeSettingsStyle);
        g_Applied.clear();
    }
    void TearDown() override
    {
        YWindows::SetStyleFactory(previousFactory);
        WindowLifeTest::TearDown();
    }
    YWindows::StyleFactory previousFactory = nullptr;
};
}  // namespace

TEST_F(StyleTest, MatchingSettingsShareOneStyleUntilItIsMadeUnique)
{
    auto settings = StyleSettings("Textured", 1.0);
    YStyle* first = guiSystem->FindOrCreateStyle(nullptr, *settings);
    YStyle* second = guiSystem->FindOrCreateStyle(nullptr, *settings);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetReferenceCount(), 2);
    EXPECT_EQ(guiSystem->GetStyles().size(), 1u);

    YStyle* own = guiSystem->MakeStyleUnique(second);
    ASSERT_NE(own, first);
    EXPECT_EQ(own->GetReferenceCount(), 1);
    EXPECT_EQ(first->GetReferenceCount(), 1);
    EXPECT_EQ(static_cast<SettingsStyle*>(own)->name, "Textured");
    EXPECT_EQ(guiSystem->GetStyles().size(), 2u);
    // An unshared style stays itself.
    EXPECT_EQ(guiSystem->MakeStyleUnique(own), own);

    auto other = StyleSettings("Other", 1.0);
    YStyle* third = guiSystem->FindOrCreateStyle(nullptr, *other);
    EXPECT_NE(third, first);
    for (YStyle* s : {first, own, third}) guiSystem->ReleaseStyle(s);
    EXPECT_TRUE(guiSystem->GetStyles().empty());
}

TEST_F(StyleTest, AWindowTooLargeShrinksTheStyleStepByStepThenTakesThePlainStyle)
{
    guiSystem->m_RefCount = 1;  // the module below must not take the GUI system down with it
    struct Case
    {
        double factor;
        std::vector<std::string> tried;
    };
    const Case cases[] = {{2.0,
                           {"Textured 1.80", "Textured 1.60", "Textured 1.40", "Textured 1.20", "Textured 1.00",
                            "Duvu 1.00 default colours"}},
                          {0.05, {"Duvu 0.05 default colours"}}};
    for (const Case& c : cases)
    {
        YWindowsModule module;
        auto settings = StyleSettings("Textured", c.factor);
        YStyle* style = guiSystem->FindOrCreateStyle(&module, *settings);
        module.SetStyle(style);
        Probe* w = NewWindow("Big");
        w->SetStyle(style);
        g_Applied.clear();
        EXPECT_TRUE(module.EnsureWindowFitsTheScreen(w, false, 0, 50)) << c.factor;
        EXPECT_EQ(g_Applied, c.tried) << c.factor;
        guiSystem->ReleaseStyle(module.GetStyle());
        module.SetStyle(nullptr);
        windows.clear();
    }
}

TEST_F(StyleTest, AWindowThatFitsLeavesTheStyleAlone)
{
    guiSystem->m_RefCount = 1;
    YWindowsModule module;
    auto settings = StyleSettings("Duvu", 1.0);
    YStyle* style = guiSystem->FindOrCreateStyle(&module, *settings);
    module.SetStyle(style);
    Probe* w = NewWindow("Small");
    w->SetStyle(style);
    g_Applied.clear();
    EXPECT_TRUE(module.EnsureWindowFitsTheScreen(w, true, 0, 50));
    EXPECT_TRUE(g_Applied.empty());
    EXPECT_FALSE(YFile::Exists(module.GetStyleSettingsPath(true)));
    guiSystem->ReleaseStyle(style);
    module.SetStyle(nullptr);
}
}  // namespace YWindowLifeTest

// ---- coordinates near the ends of the range ----

namespace YWindowLifeTest
{
TEST_F(WindowLifeTest, RectanglesNearTheEndsOfTheCoordinateRangeSaturateInsteadOfWrapping)
{
    Probe* w = ShownWindow("Main", {400, 300});
    w->clientRect = {1000, 1000, 399, 299};
    auto* far = YControl::Create<Probe>(w, YString("Far"));
    far->position = {2147483000, -2147483000};
    far->size = {50000, 50000};
    far->UpdateRectangles();
    EXPECT_EQ(far->absolutePosition.x, INT32_MAX);
    EXPECT_EQ(far->absolutePosition.y, -2147482000);
    EXPECT_TRUE(far->visibleRect.IsEmpty());
    EXPECT_EQ(w->FindChildAt({2147483600, 10}, true), nullptr);

    // A window pushed to the system near the end of the range keeps a rectangle that ends there.
    context.allowOffscreen = true;
    w->position = {2147483000, 0};
    w->size = {5000, 300};
    w->PushWindowRect();
    EXPECT_EQ(w->size.x, INT32_MAX - 2147483000);
    const YRect bounds = system->GetWindowBounds(w);
    EXPECT_EQ(bounds.left, 2147483000);
    EXPECT_EQ(bounds.right, INT32_MAX - 1);
}
}  // namespace YWindowLifeTest

namespace YWindowLifeTest
{
TEST_F(WindowLifeTest, AFramelessPopupEndsWithCancelWhenItLosesTheActivation)
{
    Probe* owner = NewWindow("Owner");
    owner->Show();
    auto* popup = new YEditorWindow(desktop.get(), owner, YString("Menu"));
    windows.emplace_back(popup);
    EXPECT_EQ(popup->GetOwnerWindow(), owner);
    EXPECT_EQ(popup->controlType, 23);
    EXPECT_EQ(popup->GetCaptionType(), 0);
    popup->SetFixedSize({80, 40});
    popup->ShowModalAsync();
    YInputEvent lost;
    lost.window = popup;
    lost.type = YInputEvent::kFocus;
    lost.focusGained = false;
    popup->DispatchEvent(lost);
    EXPECT_EQ(popup->modalResult, 2);
    EXPECT_FALSE(system->IsWindowShown(popup));
}

TEST_F(WindowLifeTest, MovingThePointerDropsWaitingMovesAndIsRefusedDuringTouch)
{
    Probe* w = NewWindow("Main");
    w->Show();
    HWND h = Handle(w);
    PostMessageW(h, WM_MOUSEMOVE, 0, 0);
    EXPECT_TRUE(system->SetCursorWindowPos(w, {30, 40}));
    EXPECT_EQ(CountQueued(WM_MOUSEMOVE), 0);
    const YPoint at = system->GetCursorWindowPos(w);
    EXPECT_EQ(at.x, 30);
    EXPECT_EQ(at.y, 40);
    // Where the pointer already is nothing moves and nothing is dropped.
    PostMessageW(h, WM_MOUSEMOVE, 0, 0);
    EXPECT_TRUE(system->SetCursorWindowPos(w, {30, 40}));
    EXPECT_EQ(CountQueued(WM_MOUSEMOVE), 1);
    system->SetPointerMovesAllowed(false);
    EXPECT_FALSE(system->SetCursorWindowPos(w, {50, 50}));
    EXPECT_EQ(w->SetCursorPosition({50, 50}, {7, 7}, false).x, 7);
    system->SetPointerMovesAllowed(true);
}
}  // namespace YWindowLifeTest

namespace YWindowLifeTest
{
namespace
{
// A style that takes every left press itself.
class PressTakingStyle : public TestStyle
{
public:
    int32_t HandleInput(YControl*, YInputEvent& event) override { return event.type == YInputEvent::kLeftPress ? 7 : 0; }
};
}  // namespace

TEST_F(WindowLifeTest, TheStylesInputHookSeesEventsBeforeTheControls)
{
    PressTakingStyle taking;
    context.defaultStyle = &taking;
    Probe* w = ShownWindow("Main");
    Probe* c = NewChild(w, "C", {10, 10}, {40, 20});
    YInputEvent press = Event(w, YInputEvent::kLeftPress, {20, 15});
    EXPECT_EQ(w->DispatchEvent(press), 7);
    EXPECT_TRUE(c->seen.empty());
    EXPECT_FALSE(c->leftPressed);
    YInputEvent right = Event(w, YInputEvent::kRightPress, {20, 15});
    w->DispatchEvent(right);
    EXPECT_TRUE(c->Seen(YInputEvent::kRightPress));
    context.defaultStyle = &style;
}
// ---- detached panels and display scale ----

namespace
{
std::string Names(const std::vector<YControl*>& controls)
{
    std::string out;
    for (YControl* c : controls) out += (out.empty() ? "" : ",") + rich_text_test_util::Narrow(c->GetName());
    return out;
}
}  // namespace

TEST_F(WindowLifeTest, APanelDetachesAndComesBackToItsPlaceAndOpensAgainWhereItWasMoved)
{
    Probe* w = NewWindow("Main", {300, 200});
    auto* column = new YStackLayout(w, true);
    YControl* panel = nullptr;
    for (const char* name : {"A", "B", "Panel", "D"})
    {
        Probe* c = NewChild(w, name, {0, 0}, {40, 20});
        column->AddControl(*c);
        if (std::string(name) == "Panel") panel = c;
    }
    panel->flags.autoSaveState = false;
    panel->SetCaption(YString("Mixer"), panel->GetCaptionType());
    const int32_t captionType = panel->GetCaptionType();
    const int32_t controlType = panel->controlType;

    YDetachedPanel record;
    record.Detach(*panel, w, YString());
    EXPECT_EQ(record.GetPanel(), panel);
    EXPECT_TRUE(panel->IsWindow());
    EXPECT_EQ(panel->GetParent(), nullptr);
    EXPECT_TRUE(panel->flags.hasNativeWindow);
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_EQ(panel->GetOwnerWindow(), w);
    EXPECT_EQ(panel->GetCaption(), YString("Mixer"));
    EXPECT_TRUE(panel->flags.mergeChildHelp);
    EXPECT_FALSE(panel->flags.saveSubControlState);
    EXPECT_EQ(Names(column->GetControls()), "A,B,D");
    record.Detach(*w->GetSubControls()[0], w, YString());  // the record is taken: nothing
    EXPECT_EQ(Names(column->GetControls()), "A,B,D");

    // The user moves the floating window; back in the window it is the third control again.
    panel->SetWindowPosition({400, 300});
    const YPoint floatingSize = panel->size;
    record.Reattach();
    EXPECT_EQ(record.GetPanel(), nullptr);
    EXPECT_EQ(panel->GetParent(), w);
    EXPECT_FALSE(panel->IsWindow());
    EXPECT_FALSE(panel->flags.hasNativeWindow);
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_TRUE(panel->flags.managed);
    EXPECT_EQ(panel->GetCaptionType(), captionType);
    EXPECT_EQ(panel->controlType, controlType);
    EXPECT_EQ(Names(column->GetControls()), "A,B,Panel,D");
    ASSERT_TRUE(record.HasFloatRect());
    EXPECT_EQ(record.GetFloatRect().left, 400);
    EXPECT_EQ(record.GetFloatRect().top, 300);
    record.Reattach();  // nothing detached: nothing happens
    EXPECT_EQ(panel->GetParent(), w);

    // Detached again it opens where it was, with the same size.
    record.Detach(*panel, w, YString("Floating"));
    EXPECT_EQ(panel->GetCaption(), YString("Floating"));
    EXPECT_EQ(panel->position.x, 400);
    EXPECT_EQ(panel->position.y, 300);
    EXPECT_EQ(panel->size.x, floatingSize.x);
    EXPECT_EQ(panel->size.y, floatingSize.y);
    const YRect bounds = system->GetWindowBounds(panel);
    EXPECT_EQ(bounds.left, 400);
    EXPECT_EQ(bounds.top, 300);

    // Meanwhile the layout lost two controls: the panel comes back at the end.
    column->RemoveControl(*w->GetSubControls()[0]);
    column->RemoveControl(*w->GetSubControls()[1]);
    record.Reattach();
    EXPECT_EQ(Names(column->GetControls()), "D,Panel");
}

TEST_F(WindowLifeTest, AHiddenPanelStaysHiddenAndAClientPanelBecomesTheClientAgain)
{
    Probe* w = NewWindow("Main", {300, 200});
    Probe* panel = NewChild(w, "Panel", {0, 0}, {40, 20});
    panel->flags.autoSaveState = false;
    w->SetClientControl(panel);
    panel->SetVisible(false);

    YDetachedPanel record;
    record.Detach(*panel, desktop.get(), YString());
    EXPECT_EQ(w->GetClientControl(), nullptr);
    EXPECT_TRUE(panel->IsVisible());  // the floating window is shown
    EXPECT_EQ(panel->GetOwnerWindow(), nullptr);  // a desktop object owns nothing
    record.Reattach();
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_EQ(w->GetClientControl(), panel);
    EXPECT_TRUE(panel->flags.managed);
}

TEST_F(WindowLifeTest, ADetachedPanelIsFreedWithItsRecord)
{
    Probe* w = NewWindow("Main", {300, 200});
    Probe* panel = NewChild(w, "Panel", {0, 0}, {40, 20});
    panel->flags.autoSaveState = false;
    {
        YDetachedPanel record;
        record.Detach(*panel, w, YString());
        EXPECT_EQ(w->GetSubControls().size(), 0u);
        EXPECT_EQ(w->GetOwnedWindows().size(), 1u);
    }
    EXPECT_EQ(w->GetOwnedWindows().size(), 0u);
}

namespace
{
class ScaledWindow : public Probe
{
public:
    using Probe::Probe;
    void OnWindowResized(YPoint newSize) override { resized.push_back(newSize); }
    std::vector<YPoint> resized;
};
}  // namespace

TEST_F(WindowLifeTest, AWindowTakesItsSizeTimesTheScaleRatioTruncated)
{
    windows.emplace_back(YControl::Create<ScaledWindow>(desktop.get(), YString("Scaled")));
    auto* w = static_cast<ScaledWindow*>(windows.back().get());
    w->flags.autoSaveState = false;
    w->flags.moveToScreenCenter = false;
    w->size = {100, 80};
    w->InitWindow(nullptr, YString("Scaled"), false, {100, 100}, {0, 0}, false);

    // The monitor goes to 144 DPI: the window system reports the change once.
    Headless::SetScreens({{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 144}});
    system->UpdateWindowScale(w);
    EXPECT_EQ(w->size.x, 150);
    EXPECT_EQ(w->size.y, 120);

    struct Case
    {
        double from, to;
        YPoint size, expected;
    };
    const Case cases[] = {
        {1.5, 1.25, {101, 80}, {84, 66}},    // 84.17 and 66.67 truncated
        {1.0, 2.0, {100, 80}, {200, 160}},
        {2.0, 1.0, {3, 3}, {1, 1}},          // 1.5 truncated
        {1.0, 1.0 + 1e-9, {100, 80}, {100, 80}},
    };
    for (const Case& c : cases)
    {
        w->size = c.size;
        w->resized.clear();
        w->flags.sizesComputed = true;
        w->Rescale(c.from, c.to);
        EXPECT_EQ(w->size.x, c.expected.x) << c.from << " -> " << c.to;
        EXPECT_EQ(w->size.y, c.expected.y) << c.from << " -> " << c.to;
        EXPECT_FALSE(w->flags.sizesComputed);
        ASSERT_EQ(w->resized.size(), 1u);
        EXPECT_EQ(w->resized[0].x, c.expected.x);
    }
    // A collapsed window scales the size it shows: the collapsed height.
    w->size = {100, 80};
    w->collapsedSize = {60, 20};
    w->SetCollapsed({1, nullptr, true});
    w->Rescale(1.0, 1.5);
    EXPECT_EQ(w->size.x, 150);
    EXPECT_EQ(w->size.y, 30);
}

TEST_F(WindowLifeTest, AStyleChangeClearsManagedSizesAndPlacements)
{
    Probe* w = NewWindow("Main", {300, 200});
    auto* column = new YStackLayout(w, true);
    Probe* managed = NewChild(w, "Managed", {0, 0}, {40, 20});
    column->AddControl(*managed);
    Probe* fixed = NewChild(w, "Fixed", {0, 0}, {40, 20});
    column->AddControl(*fixed);
    fixed->flags.applyComputedSize = false;
    Probe* free = NewChild(w, "Free", {0, 0}, {40, 20});
    for (YControl* c : {static_cast<YControl*>(w), static_cast<YControl*>(managed), static_cast<YControl*>(free)})
        c->flags.rectanglesValid = true;
    w->flags.sizesComputed = true;

    w->StyleChanged();
    EXPECT_EQ(managed->size.x, 0);
    EXPECT_EQ(managed->size.y, 0);
    EXPECT_EQ(fixed->size.x, 40);
    EXPECT_EQ(free->size.x, 40);
    EXPECT_EQ(w->size.x, 300);  // a window is not managed
    EXPECT_FALSE(w->flags.sizesComputed);
    for (YControl* c : {static_cast<YControl*>(w), static_cast<YControl*>(managed), static_cast<YControl*>(free)})
        EXPECT_FALSE(c->flags.rectanglesValid);
}
TEST_F(WindowLifeTest, WhileAWindowIsDocumentedTheOthersTakeNoMessages)
{
    Probe* documented = NewWindow("Documented");
    Probe* other = NewWindow("Other");
    const LPARAM at = LPARAM(33 | (44 << 16));
    context.documentedWindow = documented;
    SendMessageW(Handle(other), WM_MOVE, 0, at);
    EXPECT_NE(other->position.x, 33);
    SendMessageW(Handle(documented), WM_MOVE, 0, at);
    EXPECT_EQ(documented->position.x, 33);
    EXPECT_EQ(documented->position.y, 44);
    context.documentedWindow = nullptr;
    SendMessageW(Handle(other), WM_MOVE, 0, at);
    EXPECT_EQ(other->position.y, 44);
}
}  // namespace YWindowLifeTest
