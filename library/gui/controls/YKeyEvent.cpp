#include "gui/controls/YKeyEvent.h"

#include <optional>

namespace
{
// Holds the framework's global event lock for a scope.
struct KeyEventLock
{
    KeyEventLock() { YEventLockEnter(); }
    ~KeyEventLock() { YEventLockLeave(); }
    KeyEventLock(const KeyEventLock&) = delete;
    KeyEventLock& operator=(const KeyEventLock&) = delete;
};
}  // namespace

YKeyEvent::~YKeyEvent()
{
    // Off its queue and listeners before the owned values go; the base then finds nothing left.
    Detach(m_Pending.GetCount());
    KeyEventLock lock;
    m_Pending.Clear(false, true);
    for (Binding& b : m_Bindings) ReleaseValue(b);
    m_Bindings.Clear(false, true);
}

bool YKeyEvent::Match(const Binding& binding, const YKeyArgs& args)
{
    if (binding.kind != args.m_Kind || binding.keyCode != args.m_KeyCode) return false;
    const uint8_t considered = binding.maskMode != kExact ? binding.mask : kModifierBits;
    return (args.m_Modifiers & kModifierBits & considered) == binding.mask;
}

void YKeyEvent::ReleaseValue(Binding& binding)
{
    if (binding.value.kind == YKeyHandlerValue::kOwned) delete static_cast<YKeyHandlerData*>(binding.value.pointer);
    binding.value = {};
}

void YKeyEvent::AddKeyHandler(const YEventHandler& handler, const Binding& binding)
{
    KeyEventLock lock;
    try
    {
        m_Bindings.Append(binding);
    }
    catch (...)
    {
        Binding lost = binding;
        ReleaseValue(lost);
        throw;
    }
    try
    {
        YEvent::Connect(handler, false);
    }
    catch (...)
    {
        ReleaseValue(m_Bindings[m_Bindings.GetCount() - 1]);
        m_Bindings.Delete(m_Bindings.GetCount() - 1, false, true);
        throw;
    }
}

bool YKeyEvent::Matches(const YKeyArgs& args) const
{
    KeyEventLock lock;
    for (const Binding& b : m_Bindings)
        if (Match(b, args)) return true;
    return false;
}

bool YKeyEvent::MatchesAllBits(const YKeyArgs& args) const
{
    KeyEventLock lock;
    for (const Binding& b : m_Bindings)
    {
        if (b.kind != args.m_Kind || b.keyCode != args.m_KeyCode) continue;
        const uint8_t considered = b.maskMode != kExact ? b.mask : uint8_t(0xFF);
        if ((args.m_Modifiers & considered) == b.mask) return true;
    }
    return false;
}

bool YKeyEvent::ExecuteDelayed(YEventQueue* queue, YKeyArgs& args)
{
    KeyEventLock lock;
    args.m_Modifiers &= kModifierBits;
    if (!Matches(args)) return false;
    return YEventT<YKeyArgs>::ExecuteDelayed(queue, args);
}

void YKeyEvent::ExecutePendingEvent()
{
    std::optional<YKeyArgs> record;
    YArrayT<YEventHandler, 2, false> handlers;
    YArrayT<YKeyHandlerValue, 2, false> values;
    try
    {
        KeyEventLock lock;
        ReleasePin();
        if (m_Pending.GetCount() == 0) return;
        record.emplace(m_Pending[0]);
        m_Pending.Delete(0);
        record->m_Modifiers &= kModifierBits;
        // The handlers that match, as connected at this moment.
        for (int32_t i = 0; i < m_Handlers.GetCount(); ++i)
            if (Match(m_Bindings[i], *record))
            {
                handlers.Append(m_Handlers[i]);
                values.Append(m_Bindings[i].value);
            }
    }
    catch (...)
    {
        // No memory to take the record: it is lost, as one whose handlers are gone.
        return;
    }
    // Each matching handler runs as a call of its own, so that it gets its own value and a
    // handler removed meanwhile is skipped.
    for (int32_t j = 0; j < handlers.GetCount(); ++j)
    {
        YEventCall call;
        bool connected = false;
        try
        {
            KeyEventLock lock;
            BeginCall(call);
            for (YEventHandler& h : call.m_Handlers)
            {
                if (!connected && h.IsSameAs(handlers[j])) connected = true;
                else h.m_Listener = nullptr;
            }
        }
        catch (...)
        {
            Unlist(call);
            continue;
        }
        record->m_Handler = values[j];
        RunCall(call, &*record, "YEvent::ExecutePendingEvent");
    }
}

void YKeyEvent::RemoveListener(YEventListener* listener)
{
    KeyEventLock lock;
    // The bindings follow the handler list, which the base thins out the same way.
    int32_t b = 0;
    for (int32_t i = 0; i < m_Handlers.GetCount(); ++i)
    {
        if (m_Handlers[i].m_Listener != listener)
        {
            ++b;
            continue;
        }
        ReleaseValue(m_Bindings[b]);
        m_Bindings.Delete(b, false, true);
    }
    YEvent::RemoveListener(listener);
}
