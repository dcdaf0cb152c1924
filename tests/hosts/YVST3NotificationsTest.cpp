// What the VST 3 adapter tells its host: gestures, bypass, latency, editor size, outgoing MIDI and
// the host's parameter context menu, through fakes of the host's objects.
#include "VST3Driver.h"
#include "VST3HostFakes.h"
#include "VST3TestInstance.h"

#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst3/YPluginContextMenuTarget.h"
#include "plugin/YParameterTouchEvent.h"

#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/IdleEditor.h"
#include "support/LockWaitCounter.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace vst3_notifications_test
{
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
using vst3_fakes::Changes;
using vst3_fakes::Counted;
using vst3_fakes::Queue;

// Counts its references so that a test can see that every one was given back.
class FakeView final : public Counted<IPlugView>
{
public:
    tresult isPlatformTypeSupported(FIDString) override { return kResultFalse; }
    tresult attached(void*, FIDString) override { return kResultFalse; }
    tresult removed() override { return kResultFalse; }
    tresult onWheel(float) override { return kResultFalse; }
    tresult onKeyDown(char16, int16, int16) override { return kResultFalse; }
    tresult onKeyUp(char16, int16, int16) override { return kResultFalse; }
    tresult getSize(ViewRect*) override { return kResultFalse; }
    tresult onSize(ViewRect*) override { return kResultFalse; }
    tresult onFocus(TBool) override { return kResultFalse; }
    tresult setFrame(IPlugFrame*) override { return kResultFalse; }
    tresult canResize() override { return kResultTrue; }
    tresult checkSizeConstraint(ViewRect*) override { return kResultFalse; }
};

class FakeMenu final : public Counted<IContextMenu>
{
public:
    struct Entry
    {
        std::u16string name;
        int32 tag;
        int32 flags;
    };
    std::vector<Entry> entries;
    std::vector<IContextMenuTarget*> targets;
    std::vector<std::pair<int32, int32>> popups;

    ~FakeMenu()
    {
        for (IContextMenuTarget* t : targets) t->release();
    }
    int32 getItemCount() override { return int32(entries.size()); }
    tresult getItem(int32, Item&, IContextMenuTarget**) override { return kResultFalse; }
    tresult addItem(const Item& item, IContextMenuTarget* target) override
    {
        entries.push_back({std::u16string(item.name), item.tag, item.flags});
        target->addRef();
        targets.push_back(target);
        return kResultOk;
    }
    tresult removeItem(const Item&, IContextMenuTarget*) override { return kResultFalse; }
    tresult popup(UCoord x, UCoord y) override
    {
        popups.emplace_back(x, y);
        return kResultOk;
    }
};

// The host's component handler, with or without the context menu interface.
class FakeHandler final : public IComponentHandler, public IComponentHandler3
{
public:
    explicit FakeHandler(YAudioPluginVST3Adapter*& adapter) : m_Adapter(adapter) {}
    std::vector<std::string> calls;
    std::vector<int32_t> mutesSeen;
    bool offersMenus = true;
    FakeMenu menu;
    bool giveMenu = true;
    IPlugView* menuView = nullptr;
    ParamID menuParameter = 0;
    int32_t references = 1;

    tresult queryInterface(const TUID iid, void** object) override
    {
        *object = nullptr;
        if (IComponentHandler3::iid.Equals(iid) && offersMenus)
        {
            *object = static_cast<IComponentHandler3*>(this);
            ++references;
            return kResultOk;
        }
        return kNoInterface;
    }
    uint32 addRef() override { return uint32(++references); }
    uint32 release() override { return uint32(--references); }
    tresult beginEdit(ParamID id) override
    {
        calls.push_back("begin " + std::to_string(id));
        return kResultOk;
    }
    tresult performEdit(ParamID id, ParamValue v) override
    {
        calls.push_back("perform " + std::to_string(id) + " " + std::to_string(v));
        mutesSeen.push_back(m_Adapter->GetServices().GetHostAutomationMute().load());
        return kResultOk;
    }
    tresult endEdit(ParamID id) override
    {
        calls.push_back("end " + std::to_string(id));
        return kResultOk;
    }
    tresult restartComponent(int32 flags) override
    {
        calls.push_back("restart " + std::to_string(flags));
        restartThreads.push_back(std::this_thread::get_id());
        return kResultOk;
    }
    std::vector<std::thread::id> restartThreads;
    IContextMenu* createContextMenu(IPlugView* view, const ParamID* id) override
    {
        menuView = view;
        menuParameter = *id;
        if (!giveMenu) return nullptr;
        menu.addRef();
        return &menu;
    }

private:
    YAudioPluginVST3Adapter*& m_Adapter;
};

class FakeFrame final : public Counted<IPlugFrame>
{
public:
    std::vector<std::pair<int32, int32>> sizes;
    IPlugView* view = nullptr;
    std::function<void()> during;
    tresult resizeView(IPlugView* v, ViewRect* r) override
    {
        view = v;
        sizes.emplace_back(r->getWidth(), r->getHeight());
        if (during) during();
        return kResultOk;
    }
};

using vst3_drive::Events;

class NotifyFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        YAudioPluginDescriptor d;
        d.m_Name = YString("Sirelo");
        adapter = new YAudioPluginVST3Adapter(std::make_unique<vst3_test::TestInstance>(d));
        plugin = static_cast<vst3_test::TestInstance*>(adapter->GetPlugin());
        adapter->initialize(nullptr);
        adapter->setComponentHandler(&handler);
        handler.calls.clear();
    }
    void TearDown() override
    {
        YAudioPluginInterface::SetMenuModifierOption(false);
        static_cast<IComponent*>(adapter)->release();
        EXPECT_EQ(handler.references, 1);
    }
    // A process call of 64 stereo samples: parameter changes and the hand-over of outgoing events.
    void Process(Events* out, ParamID id = 0, std::vector<std::pair<int32, double>> points = {})
    {
        std::vector<float> left(64, 0.0f), right(64, 0.0f), inLeft(64, 0.0f), inRight(64, 0.0f);
        float* outChannels[2] = {left.data(), right.data()};
        float* inChannels[2] = {inLeft.data(), inRight.data()};
        AudioBusBuffers outputs{};
        outputs.numChannels = 2;
        outputs.channelBuffers32 = outChannels;
        AudioBusBuffers inputs{};
        inputs.numChannels = 2;
        inputs.channelBuffers32 = inChannels;
        Queue q;
        q.id = id;
        q.points = std::move(points);
        Changes changes;
        if (!q.points.empty()) changes.queues = {&q};
        ProcessData data{};
        data.numSamples = 64;
        data.inputParameterChanges = &changes;
        data.outputEvents = out;
        data.numInputs = 1;
        data.inputs = &inputs;
        data.numOutputs = 1;
        data.outputs = &outputs;
        EXPECT_EQ(adapter->process(data), kResultOk);
    }
    // The menu's gesture on row 1 with the editor shown.
    YParameterTouchEvent Click(int32_t kind, uint8_t modifiers)
    {
        YParameterTouchEvent e;
        e.m_Kind = kind;
        e.m_Modifiers = modifiers;
        e.m_X = 12;
        e.m_Y = 34;
        return e;
    }

    YAudioPluginVST3Adapter* adapter = nullptr;
    vst3_test::TestInstance* plugin = nullptr;
    FakeHandler handler{adapter};
    FakeView view;
    FakeFrame frame;
};
}  // namespace

TEST_F(NotifyFixture, BypassReachesTheHostAsAnEditOfTheBypassId)
{
    // A restore is under way: host automation is muted, but bypass is not.
    plugin->HostAutomationMute().fetch_add(1);
    adapter->SendBypassAutomation(true);
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"perform 32767 1.000000"}));
    EXPECT_EQ(handler.mutesSeen, (std::vector<int32_t>{2}));
    EXPECT_EQ(plugin->HostAutomationMute().load(), 1);
    // The host's echo takes effect; an ordinary parameter's echo does not.
    Process(nullptr, 32767, {{0, 1.0}});
    EXPECT_TRUE(plugin->IsBypassed());
    const size_t before = plugin->HostCalls().size();
    Process(nullptr, 1, {{0, 0.9}});
    EXPECT_EQ(plugin->HostCalls().size(), before);
    plugin->HostAutomationMute().store(0);
    adapter->SendBypassAutomation(false);
    EXPECT_EQ(handler.calls.back(), "perform 32767 0.000000");
    EXPECT_EQ(plugin->HostAutomationMute().load(), 0);
}

TEST_F(NotifyFixture, GesturesAndValuesReachTheComponentHandler)
{
    adapter->SendAutomation(1, 0.25);
    adapter->SendAutomation(1, 0.5);
    adapter->EndAllTouches();
    EXPECT_EQ(handler.calls,
              (std::vector<std::string>{"begin 1", "perform 1 0.250000", "perform 1 0.500000", "end 1"}));
    EXPECT_EQ(handler.mutesSeen, (std::vector<int32_t>{1, 1}));
}

TEST_F(NotifyFixture, LatencyRestartsTheComponentUnlessAnotherCallIsBusy)
{
    adapter->ReportLatency(64);
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"restart 8"}));
    EXPECT_EQ(adapter->GetLatency(), 64);
    // setActive holds the busy flag while it sets up: its latency is read when it is done.
    handler.calls.clear();
    adapter->setActive(true);
    EXPECT_TRUE(handler.calls.empty());
}

// VST 3 hosts want restartComponent on their UI thread: a latency the instance's worker finds is
// left pending, and the next tick of the UI thread (the adapter's timer or the editor's) reports it.
TEST_F(NotifyFixture, LatencyFoundByTheWorkerRestartsTheComponentOnTheUIThread)
{
    // With an open editor its tick runs on the UI thread.
    plugin->makeEditor = [] { return std::make_unique<IdleEditor>(); };
    ASSERT_NE(plugin->CreateEditor(), nullptr);
    plugin->SetEditorOpen(true);
    // Set-up starts the instance's worker.
    ProcessSetup setup{kRealtime, kSample32, 4096, 48000.0};
    adapter->setupProcessing(setup);
    adapter->setActive(true);
    adapter->setProcessing(true);
    plugin->SetSleepOnSilence(false);
    Process(nullptr);
    // What this fixture's own buffers cost a block, to tell the adapter's allocations from them.
    int64_t fixtureAllocations = 0;
    {
        AllocationCounter allocations;
        Process(nullptr);
        fixtureAllocations = allocations.Count();
    }
    handler.calls.clear();
    plugin->latency = 96;
    plugin->OnLatencyChanged(false);
    {
        LockWaitCounter waits;
        AllocationCounter allocations;
        Process(nullptr);  // hands the re-check to the worker
        EXPECT_EQ(waits.Count(), 0);
        EXPECT_EQ(allocations.Count(), fixtureAllocations);
    }
    plugin->WaitForDeferredWork();
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_TRUE(adapter->IsLatencyPending());

    const auto tick = [&](int which) {
        if (which == 0)
            adapter->OnTimer();
        else
            plugin->UpdateEditorIfOpen();
    };
    for (int which : {0, 1})
    {
        SCOPED_TRACE(which == 0 ? "adapter's timer" : "editor's tick");
        handler.calls.clear();
        handler.restartThreads.clear();
        plugin->latency = 96 + 32 * which;
        plugin->OnLatencyChanged(false);
        Process(nullptr);
        plugin->WaitForDeferredWork();
        EXPECT_TRUE(handler.calls.empty());
        std::thread ui([&] {
            tick(which);
            tick(which);  // reported once
        });
        const std::thread::id uiThread = ui.get_id();
        ui.join();
        EXPECT_EQ(handler.calls, (std::vector<std::string>{"restart 8"}));
        ASSERT_EQ(handler.restartThreads.size(), 1u);
        EXPECT_EQ(handler.restartThreads[0], uiThread);
        EXPECT_EQ(adapter->GetLatency(), 96 + 32 * which);
        EXPECT_FALSE(adapter->IsLatencyPending());
    }

    // Closed, nothing ticks there: the worker restarts the component itself rather than leave
    // the host on the old latency.
    plugin->SetEditorOpen(false);
    handler.calls.clear();
    handler.restartThreads.clear();
    plugin->latency = 200;
    plugin->OnLatencyChanged(false);
    Process(nullptr);
    plugin->WaitForDeferredWork();
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"restart 8"}));
    ASSERT_EQ(handler.restartThreads.size(), 1u);
    EXPECT_NE(handler.restartThreads[0], std::this_thread::get_id());
    EXPECT_EQ(adapter->GetLatency(), 200);
}

TEST_F(NotifyFixture, OutgoingMIDIBecomesHostEvents)
{
    const uint8_t messages[][4] = {
        {0x93, 0x3C, 0x00, 0}, {0x81, 0x40, 127, 0}, {0xB2, 7, 100, 5}, {0xE4, 0x11, 0x22, 0}, {0xD0, 0x55, 0, 0}, {0xF8, 1, 2, 3},
    };
    for (const auto& m : messages) adapter->GenerateMIDIEvent(7, m);
    Events out;
    Process(&out);
    ASSERT_EQ(out.events.size(), 6u);
    const Event& on = out.events[0];
    EXPECT_EQ(on.type, Event::kNoteOnEvent);  // a velocity of 0 stays a note-on
    EXPECT_EQ(on.sampleOffset, 7);
    EXPECT_EQ(on.noteOn.channel, 3);
    EXPECT_EQ(on.noteOn.pitch, 60);
    EXPECT_EQ(on.noteOn.velocity, 0.0f);
    EXPECT_EQ(on.noteOn.noteId, -1);
    EXPECT_EQ(out.events[1].type, Event::kNoteOffEvent);
    EXPECT_NEAR(out.events[1].noteOff.velocity, 1.0f, 1e-6);
    const Event& cc = out.events[2];
    EXPECT_EQ(cc.type, Event::kLegacyMIDICCOutEvent);
    EXPECT_EQ(cc.midiCCOut.controlNumber, 7);
    EXPECT_EQ(cc.midiCCOut.channel, 2);
    EXPECT_EQ(cc.midiCCOut.value, 100);
    EXPECT_EQ(cc.midiCCOut.value2, 5);
    const Event& bend = out.events[3];
    EXPECT_EQ(bend.midiCCOut.controlNumber, kPitchBend);
    EXPECT_EQ(bend.midiCCOut.channel, 4);
    EXPECT_EQ(bend.midiCCOut.value, 0x11);
    EXPECT_EQ(bend.midiCCOut.value2, 0x22);
    // Channel pressure and everything else travel as 4-byte data, readable after the call.
    for (int i : {4, 5})
    {
        const Event& data = out.events[size_t(i)];
        EXPECT_EQ(data.type, Event::kDataEvent);
        EXPECT_EQ(data.data.size, 4u);
        EXPECT_EQ(data.data.type, DataEvent::kMidiSysEx);
        EXPECT_EQ(std::vector<uint8>(data.data.bytes, data.data.bytes + 4),
                  std::vector<uint8>(messages[i], messages[i] + 4));
    }
    // The queue was handed over once.
    Events again;
    Process(&again);
    EXPECT_TRUE(again.events.empty());
}

TEST_F(NotifyFixture, TheEditorSizeIsAskedForAtTheContentScale)
{
    plugin->editor = true;
    adapter->SetEditorView(&view);
    EXPECT_EQ(adapter->ChangeEditorSize(800, 600), 0);  // no frame yet
    adapter->SetPlugFrame(&frame);
    adapter->SetContentScale(1.5);
    EXPECT_EQ(adapter->ChangeEditorSize(800, 600), 1);
    EXPECT_EQ(frame.sizes, (std::vector<std::pair<int32, int32>>{{1200, 900}}));
    EXPECT_EQ(frame.view, &view);
    // Asked again from inside the host's resize: true at once, no second request.
    int32_t inner = -1;
    frame.during = [&] { inner = adapter->ChangeEditorSize(10, 10); };
    EXPECT_EQ(adapter->ChangeEditorSize(801, 601), 1);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(frame.sizes.back(), (std::pair<int32, int32>{1202, 902}));  // 1201.5 and 901.5 round to even
    EXPECT_EQ(frame.sizes.size(), 2u);
    frame.during = nullptr;
    // While the host's own onSize runs, nothing is asked; while an attach holds the guard, false.
    adapter->SetResizeAllowed(false);
    EXPECT_EQ(adapter->ChangeEditorSize(700, 500), 1);
    EXPECT_EQ(frame.sizes.size(), 2u);
    adapter->SetResizeAllowed(true);
    ASSERT_TRUE(adapter->TryTakeEditorSizeGuard());
    EXPECT_EQ(adapter->ChangeEditorSize(700, 500), 0);
    adapter->ReleaseEditorSizeGuard();
    plugin->editor = false;
    EXPECT_EQ(adapter->ChangeEditorSize(700, 500), 0);
    EXPECT_EQ(frame.sizes.size(), 2u);
}

TEST_F(NotifyFixture, TheHostsContextMenuOpensForTheRightClicks)
{
    plugin->editor = true;
    adapter->SetEditorView(&view);
    struct Case
    {
        const char* host;
        int32_t kind;
        uint8_t modifiers;
        bool option;
        bool opens;
    } cases[] = {
        {"Reaper", YParameterTouchEvent::kRightDown, 0x00, false, true},
        {"Reaper", YParameterTouchEvent::kRightDown, 0x00, true, false},
        {"Reaper", YParameterTouchEvent::kRightDown, 0x20, true, true},
        {"Reaper", YParameterTouchEvent::kRightDown, 0x40, false, false},
        {"Reaper", YParameterTouchEvent::kMiddleDown, 0x70, false, true},
        {"Reaper", YParameterTouchEvent::kLeftDown, 0x00, false, false},
        {"Reaper", YParameterTouchEvent::kRightUp, 0x00, false, false},
        {"my bitwig studio", YParameterTouchEvent::kRightDown, 0x00, false, false},
    };
    for (const Case& c : cases)
    {
        adapter->SetHostApplicationName(YString::FromCString(c.host));
        YAudioPluginInterface::SetMenuModifierOption(c.option);
        handler.menu.popups.clear();
        YParameterTouchEvent e = Click(c.kind, c.modifiers);
        adapter->TouchAutomation(1, e);
        EXPECT_EQ(handler.menu.popups.size(), c.opens ? 1u : 0u) << c.host << " " << c.kind << " " << int(c.modifiers);
        EXPECT_EQ(e.m_Kind, c.opens ? YParameterTouchEvent::kHandled : c.kind);
    }
    // The adapter's own reference stays; the menu's are all given back.
    EXPECT_EQ(handler.references, 2);
    EXPECT_EQ(handler.menu.references, 1);
}

TEST_F(NotifyFixture, TheMenuIsFilledFromTheParameterMenuAndAnswersThroughItsTarget)
{
    plugin->editor = true;
    adapter->SetEditorView(&view);
    plugin->menuItems = {{YString("Default value"), 3}, {YString("-"), -1}, {YString::FromCString(std::string(200, 'x').c_str()), 9}};
    YParameterTouchEvent e = Click(YParameterTouchEvent::kMiddleDown, 0);
    adapter->TouchAutomation(2, e);
    EXPECT_EQ(handler.menuView, &view);
    EXPECT_EQ(handler.menuParameter, 2u);
    ASSERT_EQ(handler.menu.entries.size(), 3u);
    EXPECT_EQ(handler.menu.entries[0].name, u"Default value");
    EXPECT_EQ(handler.menu.entries[0].tag, 3);
    EXPECT_EQ(handler.menu.entries[0].flags, 0);
    EXPECT_EQ(handler.menu.entries[1].name, u"");
    EXPECT_EQ(handler.menu.entries[1].flags, IContextMenuItem::kIsSeparator);
    EXPECT_EQ(handler.menu.entries[2].name.size(), 127u);
    EXPECT_EQ(handler.menu.popups, (std::vector<std::pair<int32, int32>>{{12, 34}}));
    // The menu holds the only references to its target; picking an entry reaches the instance.
    IContextMenuTarget* target = handler.menu.targets[0];
    void* face = nullptr;
    ASSERT_EQ(target->queryInterface(IContextMenuTarget::iid.Data(), &face), kResultOk);
    EXPECT_EQ(face, target);
    target->release();
    EXPECT_EQ(target->executeMenuItem(9), kResultOk);
    ASSERT_EQ(plugin->picks.size(), 1u);
    EXPECT_EQ(plugin->picks[0].row, 2);
    EXPECT_EQ(plugin->picks[0].tag, 9);
    EXPECT_EQ(plugin->picks[0].flags, 0);
}

TEST_F(NotifyFixture, NoMenuWithoutEditorViewHandlerInterfaceOrRow)
{
    YParameterTouchEvent e = Click(YParameterTouchEvent::kMiddleDown, 0);
    adapter->TouchAutomation(1, e);  // no editor
    plugin->editor = true;
    adapter->TouchAutomation(1, e);  // no view
    adapter->SetEditorView(&view);
    adapter->TouchAutomation(3, e);  // row 3 is not host-visible
    adapter->TouchAutomation(-1, e);
    handler.offersMenus = false;
    adapter->TouchAutomation(1, e);
    handler.offersMenus = true;
    handler.giveMenu = false;
    adapter->TouchAutomation(1, e);
    EXPECT_EQ(e.m_Kind, YParameterTouchEvent::kMiddleDown);
    EXPECT_TRUE(handler.menu.popups.empty());
    EXPECT_EQ(handler.references, 2);
}

TEST_F(NotifyFixture, NamesKnownAtInitialisationAreNotSentAgain)
{
    plugin->SetupGUI();
    EXPECT_TRUE(handler.calls.empty());
    plugin->CheckParameterNames(true);
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"restart 20"}));
    // The host sees the short names.
    ParameterInfo info{};
    ASSERT_EQ(adapter->getParameterInfo(0, info), kResultTrue);
    EXPECT_EQ(std::u16string(info.title), u"Gain");
}
}  // namespace vst3_notifications_test
