#include "parameters/YEnvelopePointParameters.h"

#include "core/YCriticalSection.h"
#include "core/YLockWait.h"
#include "core/YValueText.h"
#include "envelope/YEnvelope.h"
#include "envelope/YEnvelopePublishedPoints.h"
#include "parameters/YAssignAllOption.h"

#include <algorithm>

namespace
{
constexpr int32_t kExclusive = 1;
constexpr int32_t kShared = 0;

double NormalizedIn(double value, double low, double high)
{
    const double span = high - low;
    if (span == 0.0) return 0.0;
    return std::clamp((value - low) / span, 0.0, 1.0);
}

// "Point <n>" followed by the field's word.
const char* const kPointFieldSuffixes[YSettingsObject::kFieldCount] = {" X", " Y", " curvature", " smoothness"};
}  // namespace

// ---- the parameter -----------------------------------------------------------------------------

void YEnvelopePointParameter::SetTargetNormalized(double x)
{
    m_Object.SetPointValueRealtime(m_Index, x);
    NotifyChanged();
}

bool YEnvelopePointParameter::SetNormalized(double x)
{
    const bool changed = m_Object.SetPointValue(m_Index, x);
    PostGUIUpdate();
    return changed;
}

double YEnvelopePointParameter::GetTargetNormalized() const { return m_Object.GetPointValueRealtime(m_Index); }
double YEnvelopePointParameter::GetNormalized() const { return m_Object.GetPointValue(m_Index); }
void YEnvelopePointParameter::ResetTarget() { m_Object.ResetPointAutomation(); }
YString YEnvelopePointParameter::GetName(bool) const { return m_Object.GetParameterName(m_Index); }
YString YEnvelopePointParameter::GetValueText() const { return m_Object.GetValueText(m_Index); }
YString YEnvelopePointParameter::NormalizedToText(double x) const { return m_Object.NormalizedToText(m_Index, x); }
double YEnvelopePointParameter::TextToNormalized(const YString& text) const
{
    return m_Object.TextToNormalized(m_Index, text);
}

// ---- the object --------------------------------------------------------------------------------

YSettingsObject::~YSettingsObject() = default;

void YSettingsObject::Bind(YEnvelope& envelope, const YString& name)
{
    m_Envelope = &envelope;
    m_Name = name;
    envelope.OnChange().ConnectUnique(this, &YSettingsObject::OnEnvelopeChanged);
    UpdateParameters();
}

bool YSettingsObject::UpdateParameters()
{
    const bool wanted = (m_Envelope && m_Envelope->GetAssignable()) || YAssignAllOption::IsOn();
    const bool present = !m_Parameters.empty();
    if (wanted == present) return wanted;
    if (!wanted)
    {
        m_Parameters.clear();
        m_Parameters.shrink_to_fit();
        return true;
    }
    ResizeParameters(kFieldCount * std::max(m_MaxPoints, 0), true);
    const int32_t exposed = kFieldCount * m_ExposedPoints;
    for (const auto& parameter : m_Parameters)
    {
        parameter->SetOption(YParameterBase::kOptionAutomatable, m_Automatable && parameter->GetIndex() < exposed);
        parameter->SetTag(m_VersionTag);
    }
    return true;
}

void YSettingsObject::ResizeParameters(int32_t count, bool shrink)
{
    const int32_t current = GetParameterCount();
    if (count < current)
    {
        if (shrink) m_Parameters.resize(size_t(count));
        return;
    }
    m_Parameters.reserve(size_t(count));
    for (int32_t i = current; i < count; ++i) m_Parameters.push_back(std::make_unique<YEnvelopePointParameter>(*this, i));
}

bool YSettingsObject::CheckInUse(const YParameterTargetQuery& plugin) const
{
    if (!m_Envelope || !m_Envelope->GetAssignable()) return false;
    for (const auto& parameter : m_Parameters)
        if (plugin.IsParameterTarget(*parameter)) return true;
    return false;
}

void YSettingsObject::RegisterAutomation(YParameterAutomationList& plugin)
{
    if (m_Envelope) m_Envelope->SetOptions(uint8_t(m_Envelope->GetOptions() | YEnvelope::UsePublished));
    for (const auto& parameter : m_Parameters) plugin.AddAutomationParameter(*parameter, m_Name);
}

void YSettingsObject::ApplyToPoint(YEnvelopePoint& record, int32_t point, int32_t index, double v) const
{
    if (m_Parameters.empty() || index < 0) return;
    if (record.m_Flags & YEnvelopePoint::Locked) return;
    const YEnvelope& e = *m_Envelope;
    switch (index % kFieldCount)
    {
    case kFieldX:
    {
        if (record.m_Flags & YEnvelopePoint::FixedX) return;
        double x = e.GetMinX() + (e.GetMaxX() - e.GetMinX()) * v;
        if (point > 0) x = std::max(x, e.GetPoint(point - 1).m_X + kNeighbourGap);
        if (point < e.GetPointCount() - 1) x = std::min(x, e.GetPoint(point + 1).m_X - kNeighbourGap);
        record.m_X = x;
        break;
    }
    case kFieldY:
        if (record.m_Flags & YEnvelopePoint::FixedY) return;
        record.m_Y = e.GetMinY() + (e.GetMaxY() - e.GetMinY()) * v;
        break;
    case kFieldCurvature:
        record.m_Curvature = 2.0 * v - 1.0;
        break;
    default:
        record.m_SmoothX1 = v;
        record.m_SmoothX2 = v;
        break;
    }
}

double YSettingsObject::ReadPoint(const YEnvelopePoint& record, int32_t index) const
{
    const YEnvelope& e = *m_Envelope;
    switch (index % kFieldCount)
    {
    case kFieldX: return NormalizedIn(record.m_X, e.GetMinX(), e.GetMaxX());
    case kFieldY: return NormalizedIn(record.m_Y, e.GetMinY(), e.GetMaxY());
    case kFieldCurvature: return 0.5 * record.m_Curvature + 0.5;
    default: return record.m_SmoothX1;
    }
}

void YSettingsObject::PublishAndBump()
{
    m_Envelope->Publish();
    m_Envelope->BumpChangeCounter();
}

void YSettingsObject::SetPointValueRealtime(int32_t index, double x)
{
    if (m_Parameters.empty() || index < 0) return;
    YEnvelope& e = *m_Envelope;
    // A real-time thread never waits for the editor: when the lock is busy this value is skipped
    // and the next automation value (or the editor's own republish) takes its place.
    YLockable* lock = e.GetOwnerLock();
    if (lock && !lock->Lock(!YRealTimeScope::IsCurrentThread(), kExclusive, false)) return;
    const int32_t point = index / kFieldCount;
    if (point < e.GetPointCount() && point < YEnvelope::kPublishedCount)
    {
        ApplyToPoint(YEnvelopePublishedPoints::Edit(e, point), point, index, x);
        e.BumpChangeCounter();
    }
    if (lock) lock->Unlock(kExclusive);
}

bool YSettingsObject::SetPointValue(int32_t index, double x)
{
    if (m_Parameters.empty() || index < 0) return false;
    YEnvelope& e = *m_Envelope;
    const int32_t point = index / kFieldCount;
    {
        YLock lock(e.GetOwnerLock(), true, kExclusive);
        if (point >= e.GetPointCount()) return false;
        ApplyToPoint(e.GetPoint(point), point, index, x);
        if (!e.HasOption(YEnvelope::DeferPublish)) PublishAndBump();
    }
    // Queued after the owner lock is released, so that the event lock is never taken inside it.
    YEventQueue* queue = YParameterGUI::GetUpdateQueue();
    YEventLockScope events;
    if (queue && events.IsHeld() && e.OnChange().GetHandlerCount() > 0 && e.OnChange().GetPendingCount() == 0)
    {
        YEventValue args;
        args.m_Sender = &e;
        args.m_Value = point;
        e.OnChange().ExecuteDelayed(queue, args);
    }
    return true;
}

double YSettingsObject::GetPointValueRealtime(int32_t index) const
{
    if (m_Parameters.empty() || index < 0) return 0.0;
    const int32_t point = index / kFieldCount;
    if (point >= YEnvelope::kPublishedCount) return 0.0;
    return ReadPoint(m_Envelope->GetPublishedPoint(point), index);
}

double YSettingsObject::GetPointValue(int32_t index) const
{
    if (m_Parameters.empty() || index < 0) return 0.0;
    const YEnvelope& e = *m_Envelope;
    YLock lock(e.GetOwnerLock(), true, kShared);
    const int32_t point = index / kFieldCount;
    if (point >= e.GetPointCount()) return 0.0;
    return ReadPoint(e.GetPoint(point), index);
}

void YSettingsObject::ResetPointAutomation()
{
    if (m_Envelope) m_Envelope->Publish();
}

YString YSettingsObject::GetParameterName(int32_t index) const
{
    if (m_Parameters.empty() || index < 0) return YString();
    YString name("Point ");
    name.Append(YString::FromInteger(index / kFieldCount + 1));
    name.Append(YString::FromCString(kPointFieldSuffixes[index % kFieldCount]));
    return name;
}

YString YSettingsObject::GetValueText(int32_t index) const
{
    if (m_Parameters.empty() || index < 0) return YString();
    const YEnvelope& e = *m_Envelope;
    YLock lock(e.GetOwnerLock(), true, kShared);
    const int32_t point = index / kFieldCount;
    if (point >= e.GetPointCount()) return YString();
    const YEnvelopePoint& record = e.GetPoint(point);
    // The curvature reads in its own -1..1 range, the other fields as their normalised value.
    const double shown = index % kFieldCount == kFieldCurvature ? record.m_Curvature : ReadPoint(record, index);
    return FormatPercent(shown);
}

YString YSettingsObject::NormalizedToText(int32_t index, double x) const
{
    if (m_Parameters.empty() || index < 0) return YString();
    return FormatPercent(index % kFieldCount == kFieldCurvature ? 2.0 * x - 1.0 : x);
}

double YSettingsObject::TextToNormalized(int32_t index, const YString& text) const
{
    if (m_Parameters.empty() || index < 0) return 0.0;
    const double v = text.ToDouble();
    return index % kFieldCount == kFieldCurvature ? 0.005 * v + 0.5 : 0.01 * v;
}

void YSettingsObject::OnEnvelopeChanged(const YEventValue& args)
{
    if (!m_Envelope) return;
    YEnvelope& e = *m_Envelope;
    if (m_Parameters.empty())
    {
        YLock lock(e.GetOwnerLock(), true, kExclusive);
        PublishAndBump();
        return;
    }
    const int64_t k = args.m_Value;
    int32_t first = 0;
    int32_t end = 0;
    if (k < 0)
        end = kFieldCount * std::min(e.GetPointCount(), m_MaxPoints);
    else if (k < GetParameterCount() / kFieldCount)
    {
        first = int32_t(k) * kFieldCount;
        end = first + kFieldCount;
    }
    end = std::min(end, GetParameterCount());
    for (int32_t i = first; i < end; ++i) m_Parameters[size_t(i)]->SetChanged(true, false, true);
    if (!e.HasOption(YEnvelope::DeferPublish))
    {
        YLock lock(e.GetOwnerLock(), true, kExclusive);
        PublishAndBump();
    }
}
