#include "plugin/YAudioPluginBase.h"
#include "plugin/YUndoHistory.h"

#include "core/YException.h"
#include "plugin/YHostAutomationQueue.h"
#include "plugin/YPluginClock.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{
// Ramp records made at construction; more are made only when a block needs them.
constexpr int32_t kReservedRamps = 16;
// Edits the audio thread can hand to the next block while another thread holds the block lock.
constexpr uint32_t kDeferredEditRoom = 256;
// Program changes the audio thread can hand to the worker before it has queued them.
constexpr uint32_t kProgramCommandRoom = 64;
}  // namespace

YAudioPluginBase::YAudioPluginBase(const YAudioPluginDescriptor& descriptor)
    : YPluginObject(descriptor), m_MIDIQueue(std::make_unique<YScheduledMIDIEvent[]>(kMIDIQueueLimit)),
      m_UndoHistory(std::make_unique<YUndoHistory>()), m_HostAutomation(std::make_unique<YHostAutomationQueue>()),
      m_DeferredEdits(std::make_unique<YHostAutomationQueue>(kDeferredEditRoom)),
      m_ProgramCommands(std::make_unique<YHostAutomationQueue>(kProgramCommandRoom))
{
    m_LastBlockTime = YPluginClock::Milliseconds();
    m_Busy = 1;
    m_ParameterEdits.Reserve(kReservedRamps);
    m_Events[kEventParametersCleared].Connect(this, &YAudioPluginBase::OnParametersClearedEvent);
    m_Events[kEventParameterListChanged].Connect(this, &YAudioPluginBase::OnParameterListChangedEvent);
    m_Events[kEventSetupGUI].Connect(this, &YAudioPluginBase::OnSetupGUIEvent);
    m_Events[5].Connect(this, &YAudioPluginBase::OnEvent5);
    m_Events[kEventSetupDone].Connect(this, &YAudioPluginBase::OnSetupDoneEvent);
    m_Events[kEventCommand].Connect(this, &YAudioPluginBase::OnCommandEvent);
}

// The handlers use the derived parts: disconnect before they go.
YAudioPluginBase::~YAudioPluginBase() { DisconnectAll(); }

bool YAudioPluginBase::FireInstanceEvent(int32_t index, int64_t value)
{
    YEventValue args;
    args.m_Sender = this;
    args.m_Value = value;
    return m_Events[index].ExecuteImmediately(args);
}

void YAudioPluginBase::OnParametersClearedEvent(const YEventValue&)
{
    YLock processing(GetProcessingLock(), true, kExclusive);
    YLock block(GetBlockLock(), true, kExclusive);
    ClearParameters();
    ClearReferenceWordCache();
    ResetBasic();
}

void YAudioPluginBase::OnParameterListChangedEvent(const YEventValue&)
{
    if (m_StatusFlags & kStatusNoTableRebuild) return;
    YLock processing(GetProcessingLock(), true, kExclusive);
    YLock block(GetBlockLock(), true, kExclusive);
    // The log tells of the rewrites made against one table.
    ClearParameterReplacementLog();
    RebuildParameterTable(true);
}


void YAudioPluginBase::ScheduleMIDIEvent(int32_t offset, const uint8_t* message)
{
    YCatchConvention("ScheduleMIDIEvent", [&] {
        if (m_MIDIThru) SendMIDIEvent(offset, message);
        // Offsets arrive in host samples; the block is cut at the processing rate.
        const int32_t position = offset * m_OversamplingFactorCopy;
        if (m_MIDIQueueCount >= kMIDIQueueLimit) m_MIDIQueueCount = 0;
        YScheduledMIDIEvent& entry = m_MIDIQueue[m_MIDIQueueCount];
        entry.m_Offset = position;
        std::memcpy(entry.m_Bytes, message, 4);
        ++m_MIDIQueueCount;
    });
}

// ---- automation ramps ---------------------------------------------------------------------

void YAudioPluginBase::EndRamp(YParameterEdit* edit) { m_ParameterEdits.Recycle(edit); }

int32_t YAudioPluginBase::InterpolationPrepare(int32_t count, int32_t* maximumPiece, int32_t modulationPiece)
{
    int32_t result = std::min(count, *maximumPiece);
    const bool finished = YCatchConvention("YAudioPluginBase::InterpolationPrepare", [&] {
        if (m_FlushRamps || m_ParameterEdits.IsEmpty())
        {
            m_FlushRamps = false;
            for (YParameterEdit* e = m_ParameterEdits.GetHead(); e; e = YParameterEditList::GetNext(e))
                if (e->m_Target) e->m_Target->SetAutomationTarget(e->GetLastValue());
            m_ParameterEdits.RecycleAll();
            return;
        }
        const bool newRamp = m_NewRamp;
        m_NewRamp = false;
        bool smooth = false;
        for (YParameterEdit* e = m_ParameterEdits.GetHead(); e; e = YParameterEditList::GetNext(e))
        {
            if (newRamp && e->GetPointCount() > 1 && e->GetPoint(1).m_Offset == YParameterEdit::kEndOfBlock)
                e->GetPoint(1).m_Offset = count;
            result = std::min(result, e->GetNextPointOffset());
            smooth = smooth || e->m_Smooth;
        }
        if (smooth)
        {
            *maximumPiece = modulationPiece;
            result = std::min(result, modulationPiece);
        }
        for (YParameterEdit* e = m_ParameterEdits.GetHead(); e; e = YParameterEditList::GetNext(e))
            if (e->m_Target) e->m_Target->SetAutomationTarget(e->GetValue());
        m_PendingSplitLength = result < count ? count : 0;
    });
    if (!finished)
    {
        // The block is then cut only at MIDI events.
        m_PendingSplitLength = 0;
        return INT32_MAX;
    }
    return result;
}

int32_t YAudioPluginBase::InterpolationProcess(int32_t pieceLength, int32_t maximumPiece)
{
    YCatchConvention("YAudioPluginBase::InterpolationProcess", [&] {
        YParameterEdit* e = m_ParameterEdits.GetHead();
        while (e)
        {
            YParameterEdit* next = YParameterEditList::GetNext(e);
            for (int32_t i = 0; i < e->GetPointCount(); ++i) e->GetPoint(i).m_Offset -= pieceLength;
            if (e->m_Target) e->m_Target->SetAutomationTarget(e->GetValue());
            bool ended = false;
            while (e->GetPointCount() < 2 || e->GetPoint(1).m_Offset <= 0)
            {
                if (e->GetPointCount() >= 3)
                {
                    e->DropFirstPoint();
                    continue;
                }
                if (e->m_Target) e->m_Target->SetAutomationTarget(e->GetValue());
                EndRamp(e);
                ended = true;
                break;
            }
            if (!ended) maximumPiece = std::min(maximumPiece, e->GetNextPointOffset());
            e = next;
        }
    });
    m_PendingSplitLength -= pieceLength;
    return maximumPiece;
}

void YAudioPluginBase::InterpolationFinish()
{
    YCatchConvention("YAudioPluginBase::InterpolationFinish", [&] {
        YParameterEdit* e = m_ParameterEdits.GetHead();
        while (e)
        {
            YParameterEdit* next = YParameterEditList::GetNext(e);
            if (e->m_Target) e->m_Target->SetAutomationTarget(e->GetValue());
            if (e->GetPointCount() <= 2 && (e->GetPointCount() < 2 || e->GetPoint(1).m_Offset <= 0)) EndRamp(e);
            e = next;
        }
    });
    m_PendingSplitLength = 0;
}
