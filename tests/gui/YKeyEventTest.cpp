// The keyboard-shortcut event: which handlers a key matches under exact and inclusive masks,
// that only matching keys are queued, that every matching handler runs with its own value even
// when one throws, cancelling, listener removal with owned values, and the event relay.
#include "gui/controls/YKeyEvent.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace key_event_test
{
namespace
{
constexpr uint8_t kCtrl = 0x08;

class Recorder : public YEventListener
{
public:
    ~Recorder() override { DisconnectAll(); }
    void OnKey(const YKeyArgs& args)
    {
        calls.push_back(args.m_Handler.pointer);
        modifiers.push_back(args.m_Modifiers);
    }
    void Throw(const YKeyArgs&)
    {
        ++thrown;
        throw std::runtime_error("handler failed");
    }
    void OnValue(const YEventValue& args) { values.push_back(args.m_Value); }
    std::vector<void*> calls;
    std::vector<uint8_t> modifiers;
    std::vector<int64_t> values;
    int thrown = 0;
};

YKeyArgs Key(int32_t code, uint8_t modifiers, uint8_t kind = 0)
{
    YKeyArgs args;
    args.m_KeyCode = code;
    args.m_Modifiers = modifiers;
    args.m_Kind = kind;
    return args;
}

struct Counted : YKeyHandlerData
{
    explicit Counted(int& live) : live(live) { ++live; }
    ~Counted() override { --live; }
    int& live;
};
}  // namespace

TEST(KeyEvent, ExactAndInclusiveMasks)
{
    const struct
    {
        const char* what;
        uint8_t mask, mode, pressed;
        int32_t key, pressedKey;
        uint8_t kind, pressedKind;
        bool matches;
    } cases[] = {
        {"Shift against no modifiers, exact", 0, YKeyEvent::kExact, YKeyEvent::kShift, 'A', 'A', 0, 0, false},
        {"Shift against no modifiers, inclusive", 0, YKeyEvent::kInclusive, YKeyEvent::kShift, 'A', 'A', 0, 0, true},
        {"Shift against Shift, exact", YKeyEvent::kShift, YKeyEvent::kExact, YKeyEvent::kShift, 'A', 'A', 0, 0, true},
        {"Shift+Ctrl against Shift, exact", YKeyEvent::kShift, YKeyEvent::kExact, YKeyEvent::kShift | kCtrl, 'A', 'A', 0, 0, false},
        {"Shift+Ctrl against Shift, inclusive", YKeyEvent::kShift, YKeyEvent::kInclusive, YKeyEvent::kShift | kCtrl, 'A', 'A', 0, 0, true},
        {"Ctrl against Shift, inclusive", YKeyEvent::kShift, YKeyEvent::kInclusive, kCtrl, 'A', 'A', 0, 0, false},
        {"bits 0 to 2 take no part", 0, YKeyEvent::kExact, 0x07, 'A', 'A', 0, 0, true},
        {"another key", 0, YKeyEvent::kExact, 0, 'A', 'B', 0, 0, false},
        {"another kind", 0, YKeyEvent::kExact, 0, 'A', 'A', 0, 1, false},
    };
    for (const auto& c : cases)
    {
        Recorder r;
        YKeyEvent event;
        event.Connect(&r, &Recorder::OnKey, c.key, c.mask, c.mode, c.kind);
        EXPECT_EQ(event.Matches(Key(c.pressedKey, c.pressed, c.pressedKind)), c.matches) << c.what;
        YEventQueue queue;
        YKeyArgs args = Key(c.pressedKey, c.pressed, c.pressedKind);
        EXPECT_EQ(event.ExecuteDelayed(&queue, args), c.matches) << c.what;
        queue.ExecutePending();
        EXPECT_EQ(r.calls.size(), c.matches ? 1u : 0u) << c.what;
    }
}

TEST(KeyEvent, AnUnmatchedKeyIsNotQueued)
{
    Recorder r;
    YKeyEvent event;
    event.Connect(&r, &Recorder::OnKey, 'Z', kCtrl);
    YEventQueue queue;
    YKeyArgs args = Key('Z', 0);
    EXPECT_FALSE(event.ExecuteDelayed(&queue, args));
    EXPECT_EQ(event.GetPendingCount(), 0);
    EXPECT_EQ(queue.GetCount(), 0);
    // Queued records keep only the modifier bits 3 to 7.
    args = Key('Z', kCtrl | 0x05);
    EXPECT_TRUE(event.ExecuteDelayed(&queue, args));
    EXPECT_EQ(event.GetPending()[0].m_Modifiers, kCtrl);
    EXPECT_EQ(event.GetPending()[0].m_Queue, &queue);
}

TEST(KeyEvent, EveryMatchingHandlerRunsWithItsOwnValueAfterOneThrows)
{
    Recorder r;
    YKeyEvent event;
    int one = 0, two = 0, three = 0;
    event.Connect(&r, &Recorder::OnKey, 'A', 0, YKeyEvent::kExact, 0, {1, &one});
    event.Connect(&r, &Recorder::Throw, 'A');
    event.Connect(&r, &Recorder::OnKey, 'B', 0, YKeyEvent::kExact, 0, {1, &two});
    event.Connect(&r, &Recorder::OnKey, 'A', 0, YKeyEvent::kInclusive, 0, {1, &three});
    YEventQueue queue;
    YKeyArgs args = Key('A', 0);
    ASSERT_TRUE(event.ExecuteDelayed(&queue, args));
    queue.ExecutePending();
    EXPECT_EQ(r.thrown, 1);
    EXPECT_EQ(r.calls, (std::vector<void*>{&one, &three}));
}

TEST(KeyEvent, CancelDropsPendingRecordsOnly)
{
    Recorder r;
    YKeyEvent event;
    event.Connect(&r, &Recorder::OnKey, 'A');
    YEventQueue queue;
    for (int i = 0; i < 3; ++i)
    {
        YKeyArgs args = Key('A', 0);
        ASSERT_TRUE(event.ExecuteDelayed(&queue, args));
    }
    EXPECT_EQ(event.GetPendingCount(), 3);
    event.CancelPending();
    EXPECT_EQ(event.GetPendingCount(), 0);
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(event.GetHandlerCount(), 1);
    queue.ExecutePending();
    EXPECT_TRUE(r.calls.empty());
    YKeyArgs args = Key('A', 0);
    ASSERT_TRUE(event.ExecuteDelayed(&queue, args));
    queue.ExecutePending();
    EXPECT_EQ(r.calls.size(), 1u);
}

TEST(KeyEvent, RemovingAListenerDeletesTheValuesItsEntriesOwn)
{
    int live = 0;
    Recorder a, b;
    {
        YKeyEvent event;
        event.Connect(&a, &Recorder::OnKey, 'A', 0, YKeyEvent::kExact, 0, {YKeyHandlerValue::kOwned, new Counted(live)});
        event.Connect(&b, &Recorder::OnKey, 'A', 0, YKeyEvent::kExact, 0, {YKeyHandlerValue::kOwned, new Counted(live)});
        event.Connect(&a, &Recorder::OnKey, 'B', 0, YKeyEvent::kExact, 0, {YKeyHandlerValue::kOwned, new Counted(live)});
        EXPECT_EQ(live, 3);
        event.RemoveListener(&a);
        EXPECT_EQ(live, 1);
        EXPECT_EQ(event.GetHandlerCount(), 1);
        EXPECT_EQ(a.GetConnectedEventCount(), 0);
        // The remaining binding still belongs to b's handler.
        YEventQueue queue;
        YKeyArgs args = Key('A', 0);
        ASSERT_TRUE(event.ExecuteDelayed(&queue, args));
        queue.ExecutePending();
        EXPECT_TRUE(a.calls.empty());
        EXPECT_EQ(b.calls.size(), 1u);
        args = Key('B', 0);
        EXPECT_FALSE(event.ExecuteDelayed(&queue, args));
    }
    EXPECT_EQ(live, 0);  // the event's destruction deletes the rest
    EXPECT_EQ(b.GetConnectedEventCount(), 0);
}

TEST(KeyEvent, ADestroyedListenerIsNotCalled)
{
    YKeyEvent event;
    YEventQueue queue;
    {
        Recorder gone;
        event.Connect(&gone, &Recorder::OnKey, 'A');
        YKeyArgs args = Key('A', 0);
        ASSERT_TRUE(event.ExecuteDelayed(&queue, args));
    }
    EXPECT_EQ(event.GetHandlerCount(), 0);
    queue.ExecutePending();  // nothing left to call; must not touch the destroyed listener
    EXPECT_EQ(event.GetPendingCount(), 0);
}

TEST(EventRelay, PassesRecordsOnAtOnceOrThroughTheSameQueue)
{
    Recorder r;
    YEventOfValue source, target;
    YEventRelay<YEventValue> relay(target);
    source.Connect(&relay, &YEventRelay<YEventValue>::Relay);
    target.Connect(&r, &Recorder::OnValue);
    YEventValue args;
    args.m_Value = 5;
    source.ExecuteImmediately(args);
    EXPECT_EQ(r.values, (std::vector<int64_t>{5}));

    YEventQueue queue;
    args.m_Value = 6;
    ASSERT_TRUE(source.ExecuteDelayed(&queue, args));
    queue.ExecutePending();  // the source runs and queues the target on the same queue
    EXPECT_EQ(r.values.size(), 1u);
    EXPECT_EQ(target.GetPendingCount(), 1);
    queue.ExecutePending();
    EXPECT_EQ(r.values, (std::vector<int64_t>{5, 6}));
}
}  // namespace key_event_test
