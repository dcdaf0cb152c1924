// What a Linux VST 3 host gives a view through its frame: a run loop that watches the view's file
// descriptors and calls its timers from the host's GUI thread. The probe and the tests run this
// one in place of a host's event loop: RunFor polls the registered descriptors and fires due
// timers for a while. The loop lives on the host's stack; it counts the references taken on it,
// so that a test can see that a view gives back every one.
#pragma once

#include "platform/vst3/Vst3View.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace probe
{
class Vst3RunLoop final : public Steinberg::Linux::IRunLoop
{
public:
    using Clock = std::chrono::steady_clock;
    struct EventEntry
    {
        Steinberg::Linux::IEventHandler* handler;
        Steinberg::Linux::FileDescriptor fd;
    };
    struct TimerEntry
    {
        Steinberg::Linux::ITimerHandler* handler;
        Steinberg::Linux::TimerInterval interval;
        Clock::time_point due;
    };

    Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** object) override
    {
        if (IRunLoop::iid.Equals(iid) || Steinberg::FUnknown::iid.Equals(iid))
        {
            *object = static_cast<IRunLoop*>(this);
            addRef();
            return Steinberg::kResultOk;
        }
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 addRef() override { return Steinberg::uint32(++references); }
    Steinberg::uint32 release() override { return Steinberg::uint32(--references); }

    Steinberg::tresult registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                            Steinberg::Linux::FileDescriptor fd) override
    {
        if (!handler || fd < 0) return Steinberg::kInvalidArgument;
        events.push_back({handler, fd});
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override
    {
        const size_t before = events.size();
        std::erase_if(events, [&](const EventEntry& e) { return e.handler == handler; });
        return events.size() < before ? Steinberg::kResultTrue : Steinberg::kResultFalse;
    }
    Steinberg::tresult registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                     Steinberg::Linux::TimerInterval milliseconds) override
    {
        if (!handler || milliseconds == 0) return Steinberg::kInvalidArgument;
        timers.push_back({handler, milliseconds, Clock::now() + std::chrono::milliseconds(milliseconds)});
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override
    {
        const size_t before = timers.size();
        std::erase_if(timers, [&](const TimerEntry& t) { return t.handler == handler; });
        return timers.size() < before ? Steinberg::kResultTrue : Steinberg::kResultFalse;
    }

    // Serves the registered descriptors and timers for milliseconds, as the host's GUI loop would
    // between its own work. A handler may unregister (itself or others) from inside a call.
    void RunFor(int milliseconds)
    {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
        for (Clock::time_point now = Clock::now(); now < end; now = Clock::now())
        {
            Clock::time_point wake = end;
            for (const TimerEntry& t : timers) wake = std::min(wake, t.due);
            std::vector<pollfd> fds;
            for (const EventEntry& e : events) fds.push_back({e.fd, POLLIN, 0});
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count();
            if (poll(fds.data(), nfds_t(fds.size()), int(std::max<int64_t>(wait, 0))) > 0)
            {
                const std::vector<EventEntry> ready = events;
                for (size_t i = 0; i < fds.size(); ++i)
                    if ((fds[i].revents & POLLIN) && IsRegistered(ready[i]))
                    {
                        ++fdCalls;
                        ready[i].handler->onFDIsSet(ready[i].fd);
                    }
            }
            const Clock::time_point after = Clock::now();
            const std::vector<TimerEntry> due = timers;
            for (const TimerEntry& t : due)
            {
                if (t.due > after) continue;
                auto it = std::find_if(timers.begin(), timers.end(), [&](const TimerEntry& e) { return e.handler == t.handler; });
                if (it == timers.end()) continue;
                it->due = after + std::chrono::milliseconds(it->interval);
                ++timerCalls;
                t.handler->onTimer();
            }
        }
    }

    std::vector<EventEntry> events;
    std::vector<TimerEntry> timers;
    int32_t references = 0;
    int32_t fdCalls = 0;
    int32_t timerCalls = 0;

private:
    bool IsRegistered(const EventEntry& entry) const
    {
        return std::any_of(events.begin(), events.end(),
                           [&](const EventEntry& e) { return e.handler == entry.handler && e.fd == entry.fd; });
    }
};
}  // namespace probe
