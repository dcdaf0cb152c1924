// The keyboard-shortcut event every control carries. Its handlers are registered for one key
// with a set of modifier keys; a key record is queued only when some handler matches it, and
// when it runs only the matching handlers are called, each with its own handler value written
// into the record first.
//
// Matching: a handler matches a record when the kinds and key codes are equal and
// (record modifiers & 0xf8 & k) equals the handler's mask, where k is the mask itself in
// inclusive mode and 0xf8 in exact mode. Bit 6 of the modifiers is Shift.
//
//     control.keyShortcuts.Connect(&editor, &Editor::OnUndo, 'Z', YKeyEvent::kControl);
//     control.keyShortcuts.ExecuteDelayed(queue, record);   // on key down, GUI thread
//
// Threads: connecting, queueing, cancelling and removal hold the framework's global event lock;
// handlers run outside it on the thread that runs the queue (the GUI thread).
#pragma once

#include "core/YArray.h"
#include "core/YEvent.h"

#include <cstdint>

// An object a handler entry may own (handler value kind 2): deleted with the entry.
class YKeyHandlerData
{
public:
    virtual ~YKeyHandlerData() = default;
};

// The value a handler entry hands its handler in the record's last two fields.
struct YKeyHandlerValue
{
    static constexpr int32_t kOwned = 2;  // the pointer is a YKeyHandlerData the entry owns
    int32_t kind = 0;
    void* pointer = nullptr;
};

struct YKeyArgs : YEventArgs
{
    int64_t m_Value = 0;
    int32_t m_KeyCode = 0;   // the window system's virtual key code
    uint8_t m_Modifiers = 0; // bits 3 to 7 take part in matching
    int64_t m_WindowValue = 0;
    uint8_t m_Kind = 0;      // 0 for the key presses controls forward
    YKeyHandlerValue m_Handler;
};

class YKeyEvent : public YEventT<YKeyArgs>
{
public:
    static constexpr uint8_t kModifierBits = 0xf8;
    static constexpr uint8_t kShift = 0x40;
    // Mask modes.
    static constexpr uint8_t kExact = 0;
    static constexpr uint8_t kInclusive = 1;

    YKeyEvent() = default;
    ~YKeyEvent() override;

    // Registers a handler for a key; value (its pointer owned when its kind is kOwned) is
    // handed to the handler with every matching record.
    template <class L, class C>
    void Connect(L* listener, void (C::*function)(const YKeyArgs&), int32_t keyCode, uint8_t mask = 0,
                 uint8_t maskMode = kExact, uint8_t kind = 0, YKeyHandlerValue value = {})
    {
        static_assert(std::is_base_of_v<C, L>, "the function must be a member of the listener");
        AddKeyHandler(YEventHandler::Make<L, YKeyArgs>(listener, function), {keyCode, mask, maskMode, kind, value});
    }

    // Every handler needs its key: the plain connections of other events are not offered.
    template <class L, class C>
    void ConnectUnique(L*, void (C::*)(const YKeyArgs&)) = delete;
    template <class L, class C>
    void ConnectHandler(L*, void (C::*)(const YKeyArgs&)) = delete;

    // Whether some handler matches the record (the key-up test uses the same rule).
    bool Matches(const YKeyArgs& args) const;
    // The same with every modifier bit of the record taking part: an exact handler then fails
    // while a mouse button is held.
    bool MatchesAllBits(const YKeyArgs& args) const;
    // Queues the record on queue when some handler matches it (modifiers masked to bits 3-7);
    // false, and nothing queued, otherwise. CancelPending drops every pending record and keeps
    // the handlers.
    bool ExecuteDelayed(YEventQueue* queue, YKeyArgs& args);

    void ExecutePendingEvent() override;
    void RemoveListener(YEventListener* listener) override;

    const YArrayT<YKeyArgs, 1, true>& GetPending() const { return m_Pending; }

private:
    struct Binding
    {
        int32_t keyCode = 0;
        uint8_t mask = 0;
        uint8_t maskMode = kExact;
        uint8_t kind = 0;
        YKeyHandlerValue value;
    };
    static bool Match(const Binding& binding, const YKeyArgs& args);
    static void ReleaseValue(Binding& binding);
    void AddKeyHandler(const YEventHandler& handler, const Binding& binding);

    // Parallel to the handler list: entry i holds what handler i is registered for.
    YArrayT<Binding, 2, false> m_Bindings;
};

// A handler that passes what one event delivers on to another of the same record type: queued
// on the same queue when the record came through one, else at once. The owner keeps the relay
// as long as the connection lives:
//     source.Connect(&relay, &YEventRelay<YEventValue>::Relay);
template <class Args>
class YEventRelay : public YEventListener
{
public:
    explicit YEventRelay(YEventT<Args>& target) : m_Target(target) {}
    ~YEventRelay() override { DisconnectAll(); }
    void Relay(const Args& args)
    {
        Args copy = args;
        if (copy.m_Queue) m_Target.ExecuteDelayed(copy.m_Queue, copy);
        else m_Target.ExecuteImmediately(copy);
    }

private:
    YEventT<Args>& m_Target;
};
