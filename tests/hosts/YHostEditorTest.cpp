// The editor as the three hosts reach it: sizes, attaching to and detaching from the host's
// window, the size guard while attaching, the VST 3 view's size calls, the parameter under a
// point, the host's run loop and timer that serve our windows, and the host's keys, against a
// recording editor (no window system needed). The probes open the test bundle's real editor in
// X windows.
#include "VST3TestInstance.h"

#include "hosts/aax/YAAXGUI.h"
#include "hosts/aax/YAudioPluginAAXAdapter.h"
#include "hosts/vst2/YAudioPluginVSTAdapter.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst3/YVST3Editor.h"
#include "platform/vst2/Vst2Abi.h"
#include "platform/vst3/Vst3View.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "plugin/YPluginEditor.h"
#include "platform/win32/Win32User.h"
#include "probesupport/Vst3RunLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace YHostEditorTest
{
using namespace Steinberg;

struct EditorLog
{
    std::vector<std::string> calls;
    YPluginEditorSize size{900, 600};
    YPluginEditorSize collapsed{0, 0};  // width and height while collapsed; 0: not collapsed
    YPluginEditorSize minimum{300, 200};
    bool shift = false;
    // Called inside Realise: what the instance asks of its host meanwhile.
    std::function<void()> duringRealise;
    // Rectangles (inclusive) whose controls carry a parameter.
    struct Spot
    {
        int32_t left, top, right, bottom;
        YParameter* parameter;
    };
    std::vector<Spot> spots;
};

class RecordingEditor final : public YPluginEditor
{
public:
    explicit RecordingEditor(EditorLog& log) : m_Log(log) {}
    YPluginEditorSize GetDisplayedSize() override
    {
        if (m_Log.collapsed.height > 0) return {std::max(m_Log.size.width, m_Log.collapsed.width), m_Log.collapsed.height};
        return m_Log.size;
    }
    YPluginEditorSize GetMinimumSize() override { return m_Log.minimum; }
    // Keeps 3:2.
    YPluginEditorSize ConstrainSize(YPluginEditorSize p) override { return {p.width, p.width * 2 / 3}; }
    void SetSize(YPluginEditorSize s) override
    {
        m_Log.size = s;
        Log("size " + std::to_string(s.width) + "x" + std::to_string(s.height));
    }
    bool Realise() override
    {
        Log("realise");
        if (m_Log.duringRealise) m_Log.duringRealise();
        return true;
    }
    void SetHostWindow(uintptr_t w) override { Log("parent " + std::to_string(w)); }
    void Show() override { Log("show"); }
    void Detach() override { Log("detach"); }
    double GetScaleFactor() override { return 1.0; }
    YPluginEditorSize GetWindowSize() override { return m_Log.size; }
    YPluginWorkArea GetWorkArea() override { return {0, 0, 1919, 1079}; }
    void ApplyWindowSize(YPluginEditorSize s) override { m_Log.size = s; }
    uintptr_t GetNativeWindowId() override { return 0; }
    bool IsShiftHeld() override { return m_Log.shift; }
    bool SendCharacterEvent(int32_t c) override
    {
        Log("char " + std::to_string(c));
        return true;
    }
    bool SendKeyEvent(int32_t kind, int32_t code) override
    {
        Log("key " + std::to_string(kind) + " " + std::to_string(code));
        return true;
    }
    YParameter* FindParameterAt(int32_t x, int32_t y) override
    {
        for (const EditorLog::Spot& s : m_Log.spots)
            if (x >= s.left && x <= s.right && y >= s.top && y <= s.bottom) return s.parameter;
        return nullptr;
    }

private:
    void Log(const std::string& s) { m_Log.calls.push_back(s); }
    EditorLog& m_Log;
};

std::unique_ptr<vst3_test::TestInstance> MakeInstance(EditorLog* log)
{
    YAudioPluginDescriptor d;
    d.m_Name = YString("Sirelo");
    auto instance = std::make_unique<vst3_test::TestInstance>(d);
    if (log) instance->makeEditor = [log] { return std::make_unique<RecordingEditor>(*log); };
    return instance;
}

// ---- VST 2 ----------------------------------------------------------------------------------------

struct Vst2Host
{
    static inline bool agreeSize = true;
    static inline int32_t sizeRequests = 0;
    static intptr_t Callback(Vst2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
    {
        if (opcode == Vst2::audioMasterVersion) return 2400;
        if (opcode == Vst2::audioMasterSizeWindow)
        {
            ++sizeRequests;
            return agreeSize ? 1 : 0;
        }
        return 0;
    }
};

class Vst2Editor : public ::testing::Test
{
protected:
    void Open(EditorLog* log)
    {
        Vst2Host::sizeRequests = 0;
        auto instance = MakeInstance(log);
        plugin = instance.get();
        adapter = new YAudioPluginVSTAdapter(&Vst2Host::Callback, std::move(instance), 1);
        effect = adapter->GetAEffect();
    }
    void TearDown() override
    {
        if (effect) Call(Vst2::effClose);
    }
    intptr_t Call(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, 0.0f);
    }
    YAudioPluginVSTAdapter* adapter = nullptr;
    vst3_test::TestInstance* plugin = nullptr;
    Vst2::AEffect* effect = nullptr;
};

TEST_F(Vst2Editor, WithoutAnEditorThereIsNoRectangleAndOpeningFails)
{
    Open(nullptr);
    Vst2::ERect* rect = reinterpret_cast<Vst2::ERect*>(1);
    EXPECT_EQ(Call(Vst2::effEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(rect, nullptr);
    EXPECT_EQ(Call(Vst2::effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(77))), 0);
}

TEST_F(Vst2Editor, TheRectangleFollowsTheDisplayedSize)
{
    struct Case
    {
        YPluginEditorSize size, collapsed;
        int16_t right, bottom;
    };
    const Case cases[] = {
        {{900, 600}, {0, 0}, 900, 600},
        {{900, 600}, {700, 30}, 900, 30},  // collapsed: at least the collapsed width
        {{600, 600}, {700, 30}, 700, 30},
        {{3, 600}, {0, 0}, 0, 600},  // a side of 4 or less reads 0
        {{400, 4}, {0, 0}, 400, 0},
    };
    EditorLog log;
    Open(&log);
    for (const Case& c : cases)
    {
        log.size = c.size;
        log.collapsed = c.collapsed;
        Vst2::ERect* rect = nullptr;
        ASSERT_EQ(Call(Vst2::effEditGetRect, 0, 0, &rect), 1);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->top, 0);
        EXPECT_EQ(rect->left, 0);
        EXPECT_EQ(rect->right, c.right) << c.size.width;
        EXPECT_EQ(rect->bottom, c.bottom) << c.size.height;
    }
}

TEST_F(Vst2Editor, OpenAttachesInOrderAndResizeRequestsDuringItAreRefused)
{
    EditorLog log;
    Open(&log);
    int32_t duringOpen = -1;
    log.duringRealise = [&] { duringOpen = adapter->ChangeEditorSize(500, 400); };
    ASSERT_EQ(Call(Vst2::effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(0x2a00001))), 1);
    EXPECT_EQ(duringOpen, 0);
    EXPECT_EQ(Vst2Host::sizeRequests, 0);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"realise", "parent 44040193", "show"}));
    EXPECT_TRUE(plugin->IsEditorOpen());
    // Open now: a resize reaches the host.
    EXPECT_EQ(adapter->ChangeEditorSize(500, 400), 1);
    EXPECT_EQ(Vst2Host::sizeRequests, 1);
}

TEST_F(Vst2Editor, CloseDetachesAndReopenKeepsTheEditor)
{
    EditorLog log;
    Open(&log);
    Call(Vst2::effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(5)));
    YPluginEditor* first = plugin->GetEditor();
    Call(Vst2::effEditClose);
    EXPECT_FALSE(plugin->IsEditorOpen());
    EXPECT_EQ(log.calls.back(), "detach");
    EXPECT_EQ(adapter->ChangeEditorSize(500, 400), 0);  // closed: nothing to resize
    Call(Vst2::effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(6)));
    EXPECT_EQ(plugin->GetEditor(), first);
    EXPECT_EQ(log.calls.back(), "show");
}

TEST_F(Vst2Editor, KeysReachTheEditorTranslated)
{
    struct Case
    {
        int32_t character, virtualKey;
        bool shift, down;
        std::vector<std::string> calls;
        intptr_t handled;
    };
    const Case cases[] = {
        {'1', 0, true, true, {"char 33"}, 1},
        {'a', 0, true, true, {"char 65", "key 13 65"}, 1},
        {'a', 0, false, false, {"key 14 65"}, 1},
        {0, 3, false, true, {}, 0},  // clear: not handled
    };
    EditorLog log;
    Open(&log);
    plugin->CreateEditor();
    for (const Case& c : cases)
    {
        log.calls.clear();
        log.shift = c.shift;
        EXPECT_EQ(Call(c.down ? Vst2::effEditKeyDown : Vst2::effEditKeyUp, c.character, c.virtualKey), c.handled);
        EXPECT_EQ(log.calls, c.calls) << c.character;
    }
}

// ---- VST 3 ----------------------------------------------------------------------------------------

class Frame final : public IPlugFrame
{
public:
    tresult queryInterface(const TUID, void** object) override
    {
        *object = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult resizeView(IPlugView*, ViewRect* r) override
    {
        sizes.push_back({r->getWidth(), r->getHeight()});
        return kResultOk;
    }
    std::vector<YPluginEditorSize> sizes;
};

class Vst3Editor : public ::testing::Test
{
protected:
    void Open(EditorLog* log)
    {
        adapter = new YAudioPluginVST3Adapter(MakeInstance(log));
        adapter->initialize(nullptr);
        plugin = static_cast<vst3_test::TestInstance*>(adapter->GetPlugin());
        view = adapter->createView(Vst::ViewType::kEditor);
    }
    void TearDown() override
    {
        if (view) view->release();
        static_cast<Vst::IComponent*>(adapter)->release();
    }
    YAudioPluginVST3Adapter* adapter = nullptr;
    vst3_test::TestInstance* plugin = nullptr;
    IPlugView* view = nullptr;
};

TEST_F(Vst3Editor, NoEditorNoView)
{
    Open(nullptr);
    EXPECT_EQ(view, nullptr);
}

TEST_F(Vst3Editor, TheViewTakesX11WindowsAndAttaches)
{
    EditorLog log;
    Open(&log);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultFalse);
    log.collapsed = {700, 30};
    ViewRect rect{};
    ASSERT_EQ(view->getSize(&rect), kResultOk);
    EXPECT_EQ(rect.right, 900);
    EXPECT_EQ(rect.bottom, 30);
    log.collapsed = {};
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(9)), "X11EmbedWindowID"), kResultOk);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"realise", "parent 9", "show"}));
    EXPECT_EQ(view->removed(), kResultFalse);
    EXPECT_EQ(log.calls.back(), "detach");
    EXPECT_FALSE(plugin->IsEditorOpen());
}

TEST_F(Vst3Editor, SizeConstraintOnSizeAndContentScale)
{
    EditorLog log;
    Open(&log);
    ViewRect small{10, 20, 110, 70};
    ASSERT_EQ(view->checkSizeConstraint(&small), kResultOk);
    // The minimum width 300, then the editor's own 3:2.
    EXPECT_EQ(small.left, 10);
    EXPECT_EQ(small.top, 20);
    EXPECT_EQ(small.getWidth(), 300);
    EXPECT_EQ(small.getHeight(), 200);

    auto* scale = static_cast<IPlugViewContentScaleSupport*>(nullptr);
    ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid.Data(), reinterpret_cast<void**>(&scale)), kResultOk);
    EXPECT_EQ(scale->setContentScaleFactor(2.0f), kResultFalse);  // no frame yet
    Frame frame;
    view->setFrame(&frame);
    EXPECT_EQ(scale->setContentScaleFactor(2.0f), kResultOk);
    ASSERT_EQ(frame.sizes.size(), 1u);
    EXPECT_EQ(frame.sizes[0], (YPluginEditorSize{900, 600}));  // the editor's own pixels
    scale->release();

    view->attached(reinterpret_cast<void*>(uintptr_t(9)), "X11EmbedWindowID");
    ViewRect host{0, 0, 640, 480};
    EXPECT_EQ(view->onSize(&host), kResultFalse);
    EXPECT_EQ(log.size, (YPluginEditorSize{640, 480}));
    view->setFrame(nullptr);
}

TEST_F(Vst3Editor, FindParameterAnswersTheHostRowOfTheControlUnderThePoint)
{
    EditorLog log;
    Open(&log);
    plugin->RebuildParameterTable(false);
    YParameterDouble stray;  // carried by a control but registered with no host row
    log.spots = {{0, 0, 99, 49, &plugin->Gain()},
                 {100, 0, 199, 49, &plugin->Mute()},
                 {0, 50, 99, 99, &stray},
                 {100, 50, 199, 99, nullptr}};
    // "Hidden" is in the table but past the host-visible rows.
    log.spots.push_back({200, 0, 299, 99, plugin->GetParameter(plugin->GetParameterCount() - 1)});
    ASSERT_EQ(plugin->GetParameter(plugin->GetParameterCount() - 1)->GetName(false), YString("Hidden"));
    auto* finder = static_cast<Vst::IParameterFinder*>(nullptr);
    ASSERT_EQ(view->queryInterface(Vst::IParameterFinder::iid.Data(), reinterpret_cast<void**>(&finder)), kResultOk);
    const int32 gainRow = plugin->GetHostParameterTable().FindAutomationRow(&plugin->Gain());
    const int32 muteRow = plugin->GetHostParameterTable().FindAutomationRow(&plugin->Mute());
    ASSERT_GE(gainRow, 0);
    ASSERT_GE(muteRow, 0);
    struct Case
    {
        int32 x, y;
        tresult result;
        int32 row;
    };
    const Case cases[] = {
        {10, 10, kResultOk, gainRow}, {150, 20, kResultOk, muteRow}, {50, 70, kResultFalse, -1},
        {150, 70, kResultFalse, -1},  {250, 50, kResultFalse, -1},   {500, 500, kResultFalse, -1},
    };
    for (const Case& c : cases)
    {
        uint32 tag = 4242;
        EXPECT_EQ(finder->findParameter(c.x, c.y, tag), c.result) << c.x << "," << c.y;
        EXPECT_EQ(tag, c.result == kResultOk ? uint32(c.row) : 4242u) << c.x << "," << c.y;
    }
    finder->release();
}

TEST_F(Vst3Editor, FindParameterWithoutAnEditorFindsNothing)
{
    EditorLog log;
    Open(&log);  // the view exists, the editor is not made until it is needed
    plugin->DestroyPluginWindow();
    auto* finder = static_cast<Vst::IParameterFinder*>(nullptr);
    ASSERT_EQ(view->queryInterface(Vst::IParameterFinder::iid.Data(), reinterpret_cast<void**>(&finder)), kResultOk);
    uint32 tag = 7;
    EXPECT_EQ(finder->findParameter(10, 10, tag), kResultFalse);
    EXPECT_EQ(tag, 7u);
    finder->release();
}

// ---- the host's run loop --------------------------------------------------------------------------

// A frame that hands out the host's run loop, as Linux hosts' frames do.
class LoopFrame final : public IPlugFrame
{
public:
    explicit LoopFrame(probe::Vst3RunLoop& loop) : m_Loop(loop) {}
    tresult queryInterface(const TUID iid, void** object) override
    {
        if (Linux::IRunLoop::iid.Equals(iid)) return m_Loop.queryInterface(iid, object);
        *object = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult resizeView(IPlugView*, ViewRect*) override { return kResultOk; }

private:
    probe::Vst3RunLoop& m_Loop;
};

int g_TimerProcCalls = 0;
void CountTimerProc(Win32::HWND, Win32::UINT, Win32::UINT_PTR, Win32::DWORD) { ++g_TimerProcCalls; }

TEST_F(Vst3Editor, WhileAttachedTheHostsRunLoopServesOurDescriptorAndTimer)
{
    EditorLog log;
    Open(&log);
    probe::Vst3RunLoop loop;
    LoopFrame frame(loop);
    view->setFrame(&frame);
    EXPECT_TRUE(loop.events.empty());  // not before the view is attached
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(9)), "X11EmbedWindowID"), kResultOk);
    ASSERT_EQ(loop.events.size(), 1u);
    EXPECT_EQ(loop.events[0].fd, Win32::PlatformEventFd());
    ASSERT_EQ(loop.timers.size(), 1u);
    EXPECT_EQ(loop.timers[0].interval, YAudioPluginVST3Adapter::YEditor::kPumpIntervalMs);
    EXPECT_EQ(loop.references, 1);

    // Our windows' timers and messages run only when the host's loop calls us: a window-less
    // timer of this thread fires through the descriptor, the editor updates on the host's timer.
    g_TimerProcCalls = 0;
    const Win32::UINT_PTR timer = Win32::SetTimer(nullptr, 0, 20, &CountTimerProc);
    ASSERT_NE(timer, 0u);
    const int32_t updatesBefore = plugin->editorUpdates;
    loop.RunFor(300);
    EXPECT_GT(loop.fdCalls, 0);
    EXPECT_LT(loop.fdCalls, 100);  // each call drains what woke it: the loop does not spin
    EXPECT_GE(g_TimerProcCalls, 3);
    EXPECT_GT(loop.timerCalls, 0);
    EXPECT_GT(plugin->editorUpdates, updatesBefore);

    // Removed: both are given back, with the reference, and nothing of ours runs any more.
    EXPECT_EQ(view->removed(), kResultFalse);
    EXPECT_TRUE(loop.events.empty());
    EXPECT_TRUE(loop.timers.empty());
    EXPECT_EQ(loop.references, 0);
    const int32_t firedWhileAttached = g_TimerProcCalls;
    loop.RunFor(100);
    EXPECT_EQ(g_TimerProcCalls, firedWhileAttached);
    Win32::KillTimer(nullptr, timer);
    view->setFrame(nullptr);
}

TEST_F(Vst3Editor, ANewFrameOrTheViewsEndLeavesTheRunLoop)
{
    EditorLog log;
    Open(&log);
    probe::Vst3RunLoop loop;
    LoopFrame frame(loop);
    view->setFrame(&frame);
    view->attached(reinterpret_cast<void*>(uintptr_t(9)), "X11EmbedWindowID");
    ASSERT_EQ(loop.events.size(), 1u);
    Frame plain;  // a frame without a run loop
    view->setFrame(&plain);
    EXPECT_TRUE(loop.events.empty());
    EXPECT_TRUE(loop.timers.empty());
    EXPECT_EQ(loop.references, 0);
    view->removed();

    // Attached again under the loop's frame, then released while still attached.
    view->setFrame(&frame);
    view->attached(reinterpret_cast<void*>(uintptr_t(9)), "X11EmbedWindowID");
    ASSERT_EQ(loop.timers.size(), 1u);
    view->release();
    view = nullptr;
    EXPECT_TRUE(loop.events.empty());
    EXPECT_TRUE(loop.timers.empty());
    EXPECT_EQ(loop.references, 0);
}

// ---- AAX ------------------------------------------------------------------------------------------

TEST(AAXEditor, TheViewBindsOnceEmbedsNativeViewsAndReportsItsSize)
{
    EditorLog log;
    auto* adapter = new YAudioPluginAAXAdapter(MakeInstance(&log));
    auto* plugin = static_cast<vst3_test::TestInstance*>(adapter->GetPlugin());
    auto* gui = new YAAXGUI();
    Aax::ViewSize size;
    EXPECT_EQ(gui->GetViewSize(&size), Aax::kErrorNullObject);
    gui->Initialize(adapter, nullptr);
    gui->CreateViewContents();
    YPluginEditor* editor = plugin->GetEditor();
    gui->CreateViewContents();
    EXPECT_EQ(plugin->GetEditor(), editor);
    log.size = {800, 500};
    log.collapsed = {600, 40};
    ASSERT_EQ(gui->GetViewSize(&size), Aax::kSuccess);
    EXPECT_EQ(size.horizontal, 800.0f);
    EXPECT_EQ(size.vertical, 40.0f);

    log.calls.clear();
    gui->CreateViewContainer(2, reinterpret_cast<void*>(uintptr_t(12)));  // not a native window
    EXPECT_TRUE(log.calls.empty());
    gui->CreateViewContainer(Aax::kViewContainerTypeNative, reinterpret_cast<void*>(uintptr_t(12)));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"realise", "parent 12", "show"}));
    gui->DeleteViewContainer();
    EXPECT_EQ(log.calls.back(), "detach");
    gui->Release();
    EXPECT_EQ(plugin->GetEditor(), nullptr);  // the view's end destroys the editor
    adapter->Release();
}

// No host loop pumps our windows here: the host's GUI timer does, and updates an open editor.
TEST(AAXEditor, TheHostsTimerUpdatesTheEditorOnlyWhileItIsOpen)
{
    EditorLog log;
    auto* adapter = new YAudioPluginAAXAdapter(MakeInstance(&log));
    auto* plugin = static_cast<vst3_test::TestInstance*>(adapter->GetPlugin());
    auto* gui = new YAAXGUI();
    gui->Initialize(adapter, nullptr);
    const int32_t before = plugin->editorUpdates;
    EXPECT_EQ(gui->TimerWakeup(), Aax::kSuccess);  // not bound yet
    EXPECT_EQ(plugin->editorUpdates, before);
    gui->CreateViewContainer(Aax::kViewContainerTypeNative, reinterpret_cast<void*>(uintptr_t(12)));
    gui->TimerWakeup();
    EXPECT_EQ(plugin->editorUpdates, before + 1);
    gui->DeleteViewContainer();
    gui->TimerWakeup();
    EXPECT_EQ(plugin->editorUpdates, before + 1);
    gui->Release();
    adapter->Release();
}

TEST(AAXEditor, AViewWithoutContentsLeavesTheInstanceAlone)
{
    EditorLog log;
    auto* adapter = new YAudioPluginAAXAdapter(MakeInstance(&log));
    auto* gui = new YAAXGUI();
    gui->Initialize(adapter, nullptr);
    gui->DeleteViewContainer();
    gui->Release();
    EXPECT_TRUE(log.calls.empty());
    adapter->Release();
}
}  // namespace YHostEditorTest
