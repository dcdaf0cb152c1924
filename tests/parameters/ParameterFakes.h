// Small fakes for the narrow interfaces that owners, controls and modulation blocks fill.
#pragma once

#include "core/YEvent.h"
#include "parameters/YParameter.h"

#include <string>
#include <vector>

// An owner that lists its parameters and counts the pending-update marks.
class FakeOwner : public YParameterOwner
{
public:
    void AddParameter(YParameter& parameter) override { m_Parameters.push_back(&parameter); }
    void SetPendingUpdate() override { ++m_PendingUpdates; }

    std::vector<YParameter*> m_Parameters;
    int m_PendingUpdates = 0;
};

// Counts the calls of one event's handler and remembers the last sender.
class EventCounter : public YEventListener
{
public:
    void OnValue(const YEventValue& args)
    {
        ++m_Count;
        m_Sender = args.m_Sender;
    }
    template <class E>
    void Listen(E& event)
    {
        event.Connect(this, &EventCounter::OnValue);
    }

    int m_Count = 0;
    void* m_Sender = nullptr;
};

class FakeControl : public YParameterControl
{
public:
    void Enable(bool enabled) override { m_Log += enabled ? "enable;" : "disable;"; }
    void SetEnabledBit(bool enabled) override { m_Log += enabled ? "bit-on;" : "bit-off;"; }
    void SetVisible(bool visible) override { m_Log += visible ? "show;" : "hide;"; }
    void SetStateBit(int32_t bit, bool on) override { m_Log += "state" + std::to_string(bit) + (on ? "=1;" : "=0;"); }

    std::string m_Log;
};
