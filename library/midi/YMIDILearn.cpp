#include "midi/YMIDILearn.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "dsp/YMIDIProcessorBase.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "midi/YMIDIController.h"
#include "midi/YMIDINoteController.h"
#include "parameters/YParameterLink.h"
#include "parameters/YParameterSwitch.h"
#include "parameters/YStoreAttributes.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/YHostParameterTable.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

YMIDILearn::YMIDILearn(YAudioPlugin& owner) : m_Owner(owner) {}

YMIDILearn::~YMIDILearn() = default;

void YMIDILearn::CreateControllers(int32_t count)
{
    m_Controllers.clear();
    m_Controllers.reserve(size_t(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i) m_Controllers.push_back(std::make_unique<YMIDIController>(*this, i));
    m_NoteControllers.clear();
    m_NoteControllers.reserve(size_t(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i)
        m_NoteControllers.push_back(std::make_unique<YMIDINoteController>(*this, i));
}

double YMIDILearn::GetPitchBend() const { return m_Owner.GetLastPitchBend(); }

void YMIDILearn::ResolveParameterTargets()
{
    SizeReportSlots(m_Owner.GetParameterCount());
    for (auto& c : m_Controllers) c->SetTargetIndex(FindParameterIndex(c->GetTargetName()));
    for (auto& n : m_NoteControllers) n->SetTargetIndex(FindParameterIndex(n->GetTargetName()));
}

// ---- the owner's parameter table --------------------------------------------------------------

int32_t YMIDILearn::GetParameterCount() const { return m_Owner.GetParameterCount(); }

YParameterBase* YMIDILearn::GetParameter(int32_t row)
{
    return row >= 0 && row < m_Owner.GetParameterCount() ? m_Owner.GetParameter(row) : nullptr;
}

int32_t YMIDILearn::FindParameterIndex(const YString& name) const
{
    if (name.IsEmpty()) return -1;
    const int32_t n = m_Owner.GetParameterCount();
    for (int32_t i = 0; i < n; ++i)
        if (YString(m_Owner.GetParameter(i)->GetId()) == name) return i;
    return -1;
}

int32_t YMIDILearn::FindParameter(const YString& name, YString* update)
{
    const int32_t row = FindParameterIndex(name);
    if (row >= 0 && update) *update = YString(m_Owner.GetParameter(row)->GetId());
    return row;
}

// ---- routing ----------------------------------------------------------------------------------

int32_t YMIDILearn::GetControllerIndex(const YMIDIController& controller) const
{
    const int32_t index = controller.GetController();
    if (index >= YMIDIController::kMain1 && index < YMIDIController::kMain1 + kMainControllerCount)
        return m_MainControllers[index - YMIDIController::kMain1];
    // Beyond the main table (a stored index past the menu): matches no event.
    if (index >= YMIDIController::kMain1) return -1;
    return index;
}

bool YMIDILearn::AcceptsChannel(int32_t c, int32_t ch) const
{
    if (c == ch + 1) return true;
    return c == 0 && (!m_SingleChannel || m_RememberedChannel == -1 || m_RememberedChannel == ch);
}

void YMIDILearn::ApplyToMatching(int32_t source, int32_t channel, double value)
{
    if (!m_ControllersEnabled) return;
    for (auto& c : m_Controllers)
        if (c->IsEnabled() && GetControllerIndex(*c) == source && AcceptsChannel(c->m_Channel, channel))
            ApplyController(*c, value, channel, source);
}

void YMIDILearn::ProcessMIDIController(int32_t channel, int32_t number, double value)
{
    try
    {
        ApplyToMatching(number, channel, value);
    }
    catch (const YException&)
    {
        // Ends the handling of this event; the block goes on.
    }
}

void YMIDILearn::ProcessAftertouch(const YMIDINoteEvent& event)
{
    try
    {
        ApplyToMatching(YMIDIController::kAftertouch, event.m_Channel, event.m_Velocity);
    }
    catch (const YException&)
    {
    }
}

void YMIDILearn::ProcessPitchBend(int32_t channel, double bend)
{
    try
    {
        ApplyToMatching(YMIDIController::kPitchBend, channel, bend * 0.5 + 0.5);
        if (!m_NoteControllersEnabled || m_HeldNotes <= 0) return;
        for (auto& n : m_NoteControllers)
        {
            if (!n->IsEnabled() || (n->m_Channel != 0 && n->m_Channel != channel + 1) || !n->FollowsPitch())
                continue;
            double v;
            if (n->MapNote(m_LastNote, GetPitchBend(), v)) ApplyNoteValue(n->GetTargetIndex(), v);
        }
    }
    catch (const YException&)
    {
    }
}

void YMIDILearn::ProcessNote(const YMIDINoteEvent& event)
{
    const bool on = event.m_Kind == YMIDINoteEvent::kNoteOn;
    if (event.m_Kind != YMIDINoteEvent::kNoteOn && event.m_Kind != YMIDINoteEvent::kNoteOff) return;
    if (on) m_RememberedChannel = event.m_Channel;
    try
    {
        for (auto& c : m_Controllers)
        {
            // Notes use the plain channel rule.
            if (!m_ControllersEnabled) break;
            if (!c->IsEnabled() || (c->m_Channel != 0 && c->m_Channel != event.m_Channel + 1)) continue;
            const int32_t index = GetControllerIndex(*c);
            double input;
            switch (index)
            {
            case YMIDIController::kVelocityOnOff: input = event.m_Velocity; break;
            case YMIDIController::kVelocityOn:
                if (!on) continue;
                input = event.m_Velocity;
                break;
            case YMIDIController::kNoteOnOff: input = on ? 1.0 : 0.0; break;
            case YMIDIController::kNoteIndex: input = event.m_Note / 127.0; break;
            case YMIDIController::kNoteIndexOn:
                if (!on) continue;
                input = event.m_Note / 127.0;
                break;
            default: continue;
            }
            ApplyController(*c, input, event.m_Channel, index);
        }
        if (!m_NoteControllersEnabled) return;
        m_HeldNotes += on ? 1 : -1;
        for (auto& n : m_NoteControllers)
            if (n->IsEnabled() && (n->m_Channel == 0 || n->m_Channel == event.m_Channel + 1)) n->ProcessNote(event);
    }
    catch (const YException&)
    {
    }
}

// ---- mapping ----------------------------------------------------------------------------------

void YMIDILearn::ApplyController(YMIDIController& c, double x, int32_t channel, int32_t number)
{
    const int32_t row = c.GetTargetIndex();
    YParameterBase* target = GetParameter(row);
    if (c.m_Toggle)
    {
        if (!c.m_Trigger)
        {
            const bool old = c.m_ToggleState;
            c.m_ToggleState = x >= 0.5;
            if (old || x < 0.5) return;
        }
        const double v = target && target->GetNormalized() >= 0.5 ? 0.0 : 1.0;
        ApplyValue(row, v, false);
        return;
    }
    if (c.m_Trigger)
    {
        const bool press = x >= 0.5;
        double e = press ? 1.0 : -1.0;
        if (c.IsInverted()) e = -e;
        const double v = c.Shape(e);
        if (press)
        {
            // Tells the controller's lamp (or motor fader) that the press was taken.
            const uint8_t echo[4] = {uint8_t(0xB0 + (channel & 0x0F)), uint8_t(number & 0x7F), 0, 1};
            m_Owner.ScheduleMIDIEvent(1024, echo);
        }
        ApplyValue(row, v, false);
        return;
    }
    double e = 2.0 * x - 1.0;
    if (c.IsInverted()) e = -e;
    ApplyValue(row, c.Shape(e), c.m_Interpolated);
}

void YMIDILearn::ApplyValue(int32_t row, double v, bool scheduled)
{
    YParameterBase* target = GetParameter(row);
    if (!target) return;
    const double before = target->GetNormalized();
    const ControllerRoad road = FindControllerRoad(*target);
    if (scheduled)
    {
        // The instance glides to the value from 20 ms into a coming block; a target no host table
        // holds has no such road and takes the value at once.
        if (road.m_Instance)
            road.m_Instance->SetParameterByController(road.m_Row, v);
        else
            target->SetAutomationTarget(v);
        target->SetNormalized(v);
    }
    else if (target->SetNormalized(v))
        target->SetAutomationTarget(v);
    LeaveReport(row, v, before);
}

YMIDILearn::ControllerRoad YMIDILearn::FindControllerRoad(const YParameterBase& target, bool wait)
{
    for (YAudioPlugin* instance = &m_Owner; instance; instance = instance->GetOuter())
    {
        YHostParameterTable* table = instance->GetHostParameterTable();
        if (!table) continue;
        // Only tried on the audio thread: a table being rebuilt cannot be read, and the value is
        // not held back for it.
        YCriticalSection& lock = table->GetLock();
        if (!lock.Lock(wait)) return {};
        const int32_t hostRow = table->FindAutomationRow(&target);
        lock.Unlock();
        if (hostRow >= 0) return {instance, hostRow};
    }
    return {};
}

// ---- reports ----------------------------------------------------------------------------------

namespace
{
// Values closer than this to the last one left or sent are not reported again.
constexpr double kReportEpsilon = 1e-8;

bool SameReport(double last, double v) { return !std::isnan(last) && std::fabs(v - last) < kReportEpsilon; }
}  // namespace

void YMIDILearn::LeaveReport(int32_t row, double v, double before)
{
    if (row < 0 || row >= m_ReportSlotCount.load())
    {
        // A row added since the slots were made: DeliverReports makes its slot.
        m_RefusedReports.Add();
        return;
    }
    ReportSlot& slot = m_ReportSlots[size_t(row)];
    if (SameReport(slot.m_LastLeft, v)) return;
    slot.m_LastLeft = v;
    slot.m_Value.store(v);
    if (!slot.m_Pending.load())
    {
        slot.m_Before.store(before);
        slot.m_Pending.store(true);
    }
    m_ReportsPending.store(true);
}

void YMIDILearn::SizeReportSlots(int32_t count)
{
    const int32_t current = m_ReportSlotCount.load();
    // Without assignments and note controllers (an inner instance's, or an edition without MIDI
    // learn) nothing is ever reported.
    if (count <= current || (m_Controllers.empty() && m_NoteControllers.empty())) return;
    auto slots = std::make_unique<ReportSlot[]>(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        slots[size_t(i)].m_LastLeft = std::numeric_limits<double>::quiet_NaN();
        slots[size_t(i)].m_LastDelivered = std::numeric_limits<double>::quiet_NaN();
    }
    if (current == 0)
    {
        // Nothing to move and nothing the events use: they look at the slots only once the count
        // says they exist.
        m_ReportSlots = std::move(slots);
        m_ReportSlotCount.store(count);
        return;
    }
    // The events run under the block lock, so slots they may be using are replaced under it. Only
    // tried: this thread waits for no block, and a busy lock leaves the growth to the next call.
    YLockable* block = m_Owner.GetBlockLock();
    if (block && !block->Lock(false, YAudioPlugin::kExclusive, false)) return;
    for (int32_t i = 0; i < current; ++i)
    {
        const ReportSlot& from = m_ReportSlots[size_t(i)];
        ReportSlot& to = slots[size_t(i)];
        to.m_LastLeft = from.m_LastLeft;
        to.m_LastDelivered = from.m_LastDelivered;
        to.m_Value.store(from.m_Value.load());
        to.m_Before.store(from.m_Before.load());
        to.m_Pending.store(from.m_Pending.load());
    }
    std::swap(m_ReportSlots, slots);
    m_ReportSlotCount.store(count);
    if (block) block->Unlock(YAudioPlugin::kExclusive);
    // The old slots go here, outside the lock.
}

void YMIDILearn::DeliverReports()
{
    SizeReportSlots(m_Owner.GetParameterCount());
    m_RefusedReports.Report("MIDI learn report slots");
    if (!m_ReportsPending.exchange(false)) return;
    const int32_t slotCount = m_ReportSlotCount.load();
    for (int32_t row = 0; row < slotCount; ++row)
    {
        ReportSlot& slot = m_ReportSlots[size_t(row)];
        if (!slot.m_Pending.load()) continue;
        const double before = slot.m_Before.load();
        slot.m_Pending.store(false);
        const double v = slot.m_Value.load();
        // A value left again as the flag fell was sent already.
        if (SameReport(slot.m_LastDelivered, v)) continue;
        slot.m_LastDelivered = v;
        YCatchConvention("YMIDILearn::DeliverReports", [&] { DeliverReport(row, v, before); });
    }
}

void YMIDILearn::DeliverReport(int32_t row, double v, double before)
{
    YParameterBase* target = GetParameter(row);
    if (!target) return;
    // Hosts address the table's row, and see only its host-visible rows.
    const ControllerRoad road = FindControllerRoad(*target, true);
    if (road.m_Instance)
    {
        YAudioPluginInterface* host = road.m_Instance->GetHostInterface();
        if (host && road.m_Row < road.m_Instance->GetHostParameterCount()) host->SendParameterChange(road.m_Row, v);
    }
    else if (YAudioPluginInterface* host = m_Owner.GetHostInterface())
        host->SendParameterChange(row, v);
    // Moves that came back to where they started leave nothing to undo.
    if (!SameReport(before, v)) RecordUndo(*target, before);
}

void YMIDILearn::RecordUndo(const YParameterBase& target, double before)
{
    // The outermost instance keeps the history (inner ones never record).
    YAudioPlugin& top = *m_Owner.GetOutermost();
    YHostParameterTable* table = top.GetHostParameterTable();
    if (!table) return;
    int32_t row;
    {
        YLock lock(table->GetLock());
        row = table->FindAutomationRow(&target);
    }
    if (row >= 0) top.UndoStore(row, before);
}

// ---- stored form ------------------------------------------------------------------------------

bool YMIDILearn::StoreTargetSettings(const YStoreContext& context, YParameterSwitch& enabled, YString& targetName,
                                     int32_t& targetIndex, YParameterTargetValue& value,
                                     YParameterTargetValue& maxValue)
{
    using namespace YStoreAttributes;
    enabled.StoreAttribute(context, YString("Enabled"), false);
    Text(context, "ParameterName", targetName, !targetName.IsEmpty());
    if (targetName.IsEmpty()) return false;
    if (!context.IsStoring()) targetIndex = FindParameterIndex(targetName);
    value.StoreAttribute(context, YString("Value"), 0.0);
    maxValue.StoreAttribute(context, YString("MaxValue"), 1.0);
    return true;
}

void YMIDILearn::ResetBeforeLoad(const YStoreContext& context) { ResetBeforeLoad(context.IsPresetTree()); }

void YMIDILearn::ResetBeforeLoad(bool presetTree)
{
    for (auto& n : m_NoteControllers) n->Reset();
    if (presetTree && m_DoNotLoadFromPresets) return;
    for (auto& c : m_Controllers) c->Reset();
}

namespace
{
bool IsEmptyNode(const YDataTreeNode& node) { return node.m_Attributes.m_Count == 0 && node.m_SubItems.m_Count == 0; }

YString ItemName(const char* prefix, int32_t position)
{
    YString name = YString::FromCString(prefix);
    name.Append(YString::FromInteger(position));
    return name;
}
}  // namespace

namespace
{
// Writes the records that have a target as items named prefix + position, or reads every record
// back from its item (a missing item resets the record). The list node is removed again when it
// ends up empty after writing.
template <class Record>
void StoreRecords(const YStoreContext& context, YDataTreeNode* list, std::vector<std::unique_ptr<Record>>& records,
                  const char* prefix)
{
    for (auto& r : records)
    {
        if (context.IsStoring())
        {
            if (!r->GetTargetName().IsEmpty())
                r->Store(context.On(list->GetOrAddSubItem(ItemName(prefix, r->GetPosition()))));
            continue;
        }
        YDataTreeNode* item = list ? list->FindSubItem(ItemName(prefix, r->GetPosition())) : nullptr;
        if (item)
            r->Store(context.On(item));
        else
            r->Reset();
    }
}
}  // namespace

void YMIDILearn::StoreControllers(const YStoreContext& context)
{
    using namespace YStoreAttributes;
    YDataTreeNode& node = *context.m_Node;
    const bool storing = context.IsStoring();
    try
    {
        Bool(context, "NoteControllersEnabled", m_NoteControllersEnabled, false, m_NoteControllersEnabled);
        // A preset may be told to leave the assignments alone; their targets are looked up again.
        const bool keepAssignments = !storing && context.IsPresetTree() && m_DoNotLoadFromPresets;
        if (keepAssignments)
            for (auto& c : m_Controllers) c->SetTargetIndex(FindParameterIndex(c->GetTargetName()));
        else
        {
            Bool(context, "ControllersEnabled", m_ControllersEnabled, true, !m_ControllersEnabled);
            if (!m_Controllers.empty())
            {
                const YString name("Controllers");
                YDataTreeNode* list = storing ? node.GetOrAddSubItem(name) : node.FindSubItem(name);
                StoreRecords(context, list, m_Controllers, "Controller");
                if (list)
                {
                    const YStoreContext listContext = context.On(list);
                    Bool(listContext, "DoNotLoadFromPresets", m_DoNotLoadFromPresets, false, m_DoNotLoadFromPresets);
                    Bool(listContext, "SingleChannel", m_SingleChannel, true, !m_SingleChannel);
                    if (storing && IsEmptyNode(*list)) list->Unlink();
                }
                else
                {
                    m_DoNotLoadFromPresets = false;
                    m_SingleChannel = true;
                }
            }
        }
        if (!m_NoteControllers.empty())
        {
            const YString name("NoteControllers");
            YDataTreeNode* list = storing ? node.GetOrAddSubItem(name) : node.FindSubItem(name);
            StoreRecords(context, list, m_NoteControllers, "NoteController");
            if (storing && IsEmptyNode(*list)) list->Unlink();
        }
    }
    catch (const YException&)
    {
        // What was handled keeps its new state, the rest what the reset before loading gave it.
    }
}

// ---- publication to the host ------------------------------------------------------------------

namespace
{
// One published row: the parameter's version tag raised to at least `tag`, not automatable.
void PublishControllerRow(YHostParameterTable& table, YParameter& parameter, const YString& group, int32_t tag)
{
    parameter.SetTag(std::max(parameter.GetTag(), tag));
    parameter.SetOption(YParameterBase::kOptionAutomatable, false);
    table.AddAutomationParameter(&parameter, group, YString(parameter.GetId()), true);
}
}

void YMIDILearn::RegisterControllerParameters(YHostParameterTable& table)
{
    const YString controllers("MIDI controllers"), notes("MIDI note controllers");
    const int32_t controllerCount = std::min(GetControllerCount(), kPublishedCount);
    for (int32_t i = 0; i < controllerCount; ++i)
    {
        YMIDIController& c = GetController(i);
        for (YParameter* p : std::initializer_list<YParameter*>{&c.GetEnabledParameter(), &c.GetValueParameter(),
                                                                &c.GetMaxValueParameter(), &c.GetRangeParameter(),
                                                                &c.GetInvertParameter()})
            PublishControllerRow(table, *p, controllers, kRangeVersionTag);
        PublishControllerRow(table, c.GetControllerParameter(), controllers, kControllerVersionTag);
    }
    const int32_t noteCount = std::min(GetNoteControllerCount(), kPublishedCount);
    for (int32_t i = 0; i < noteCount; ++i)
    {
        YMIDINoteController& n = GetNoteController(i);
        for (YParameter* p : std::initializer_list<YParameter*>{&n.GetEnabledParameter(), &n.GetValueParameter(),
                                                                &n.GetMaxValueParameter()})
            PublishControllerRow(table, *p, notes, kRangeVersionTag);
        PublishControllerRow(table, n.GetShiftParameter(), notes, kShiftVersionTag);
    }
}
