// The base's set-up hooks (the locked set-up step, the editor set-up, program changes, the shared
// buffer store) and the ballistics of the level meters of effect-chain instances.
#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "core/YLockWait.h"
#include "parameters/YParameterDouble.h"
#include "plugin/YAudioPluginBase.h"
#include "plugin/YHostAutomationQueue.h"
#include "plugin/YHostParameterTable.h"
#include "plugin/YSharedBufferStore.h"

#include <algorithm>
#include <cmath>

namespace
{
// ln(10) / 20 and 20 / ln(10): decibels to linear and back.
constexpr double kDecibelToLinear = 0.11512925464970228;
constexpr double kLinearToDecibel = 8.685889638065037;
// A meter falls by this many dB a second.
constexpr double kMeterFallDecibelsPerSecond = 40.0;

// Queues an event on the editor's queue when it has handlers and no call is pending.
void QueueOnce(YEventOfValue& event, void* sender)
{
    YEventQueue* queue = YParameterGUI::GetUpdateQueue();
    if (!queue) return;
    YEventLockScope lock;
    if (!lock.IsHeld() || event.GetHandlerCount() < 1 || event.GetPendingCount() > 0) return;
    YEventValue args;
    args.m_Sender = sender;
    event.ExecuteDelayed(queue, args);
}

// The common end of the three meter updates.
void ShowMeter(YParameterDouble& meter, double v)
{
    meter.SetTarget(v);
    meter.Value().m_Changed = 1;
    if (meter.Value().Get() != v) meter.Value().Set(v);
    meter.PostGUIUpdate();
}
}  // namespace

void YAudioPluginBase::SetupBase()
{
    // 1. The transport is not known until the host gives one.
    m_Transport.SetUnknown();
    m_TwentyMilliseconds = int32_t(m_ProcessingSampleRate * 0.02);
    // 2. Meter falloff for the processing rate.
    const double r = m_ProcessingSampleRate;
    m_MeterDecayFactor = std::fabs(r) >= 1e-10 ? std::exp(-1.0 / r) : 0.0;
    m_MeterFallPerSample = kMeterFallDecibelsPerSecond / r;
    // 3, 4. Ramps start again from the values as they are.
    if (m_HostParameterTable)
        for (int32_t row = 0; row < m_HostParameterTable->GetRowCount(); ++row)
            if (YParameterBase* p = m_HostParameterTable->GetParameter(row)) p->ResetTarget();
    for (int32_t i = 0; i < GetParameterCount(); ++i) GetParameter(i)->ResetRamp();
    m_ParameterEdits.RecycleAll();
    // A ramp record for every host row, so that automating all of them in one block allocates
    // nothing on the audio thread.
    if (m_HostParameterTable) m_ParameterEdits.Reserve(m_HostParameterTable->GetHostParameterCount());
    // 5, 6. The next block recomputes its state; the editor refreshes on its own thread.
    SetPendingUpdate();
    QueueOnce(m_Events[kEventSetupGUI], this);
    QueueOnce(GetChangeEvent(), nullptr);
}

void YAudioPluginBase::SetupGUI()
{
    for (int32_t i = 0; i < GetParameterCount(); ++i) GetParameter(i)->RefreshControl();
    int32_t position = 0, count = 0;
    GetUndoState(position, count);
    if (m_UndoButton) m_UndoButton->Enable(position > 1 || (position == 1 && count == 1));
    if (m_RedoButton) m_RedoButton->Enable(position < count);
    CheckParameterNames(false);
}

void YAudioPluginBase::ProcessProgramChange(int32_t sampleOffset, double time, int32_t channel, uint8_t program)
{
    YMIDIProcessor::ProcessProgramChange(sampleOffset, time, channel, program);
    if (!m_MIDIActivity || !YParameterGUI::GetUpdateQueue()) return;
    // The handler calls the program-change hook on the event queue's thread. Queueing it may
    // allocate (the event's pending records, the queue's entries): the audio thread hands it on.
    if (!m_ProgramCommands->Push(program, channel, 0.0)) OnQueueRefused();
    if (YRealTimeScope::IsCurrentThread() && RequestCommandDelivery()) return;
    DeliverQueuedCommands();
}

void YAudioPluginBase::DeliverQueuedCommands()
{
    YEventQueue* queue = YParameterGUI::GetUpdateQueue();
    m_ProgramCommands->Drain([&](const YHostAutomationQueue::Point& p, int32_t) {
        if (!queue) return true;
        YEventValue args;
        args.m_Sender = this;
        args.m_Value = (int64_t(p.m_Row) << 8) | p.m_Offset;
        // Only tried on the audio thread (an instance without a worker delivers there): a busy
        // lock keeps this command and the ones after it for the next delivery.
        YEventLockScope lock;
        if (!lock.IsHeld()) return false;
        m_Events[kEventCommand].ExecuteDelayed(queue, args);
        return true;
    });
}

void YAudioPluginBase::CreateSharedSettings()
{
    if (!m_SharedBuffers) m_SharedBuffers = std::make_shared<YSharedBufferStore>();
}

// ---- meters ---------------------------------------------------------------------------------

void YAudioPluginBase::UpdateMeterLinear(YAudioPluginBase& instance, YParameterDouble& meter, double x, int32_t n)
{
    const double old = meter.Value().Get();
    const double decayed = old * std::pow(instance.m_MeterDecayFactor, double(n));
    ShowMeter(meter, std::clamp(std::max(decayed, x), meter.GetRangeMin(), meter.GetRangeMax()));
}

void YAudioPluginBase::UpdateMeterDecibel(YAudioPluginBase& instance, YParameterDouble& meter, double x, int32_t n)
{
    const double old = meter.Value().Get();
    // No samples mean no fall (and no 0 × infinity at a rate of 0).
    const double fallen = n > 0 ? old - double(n) * instance.m_MeterFallPerSample : old;
    ShowMeter(meter, std::clamp(std::max(fallen, x), meter.GetRangeMin(), meter.GetRangeMax()));
}

void YAudioPluginBase::UpdateMeterReduction(YAudioPluginBase& instance, YParameterDouble& meter, double x, int32_t n)
{
    const double old = meter.Value().Get();
    const double reduction = 1.0 - std::exp(old * kDecibelToLinear);
    const double next = std::max(reduction * std::pow(instance.m_MeterDecayFactor, double(n)), 1.0 - x);
    const double v = kLinearToDecibel * std::log(std::max(1.0 - next, 1e-10));
    ShowMeter(meter, std::clamp(v, meter.GetRangeMin(), meter.GetRangeMax()));
}
