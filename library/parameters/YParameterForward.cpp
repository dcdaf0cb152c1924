#include "parameters/YParameterForward.h"

#include "core/YCriticalSection.h"
#include "parameters/YReentryFlag.h"

namespace
{
// The guard taken for one forwarded call, and the lock once it is taken; both given back on
// every way out.
class ForwardScope
{
public:
    explicit ForwardScope(std::atomic<int32_t>& guard) : m_Guard(guard) {}
    ~ForwardScope()
    {
        if (m_Locked) m_Locked->Unlock(0);
    }
    ForwardScope(const ForwardScope&) = delete;
    ForwardScope& operator=(const ForwardScope&) = delete;

    bool Entered() const { return m_Guard.Entered(); }
    bool Lock(YLockable* lockable, bool wait)
    {
        if (!lockable) return true;
        if (!lockable->Lock(wait, 0, false)) return false;
        m_Locked = lockable;
        return true;
    }

private:
    YReentryFlag m_Guard;
    YLockable* m_Locked = nullptr;
};
}

YParameterForward::YParameterForward() = default;

YParameterForward::~YParameterForward() = default;

template <class Result, class Call>
Result YParameterForward::Forward(std::atomic<int32_t>& guard, Result neutral, Call&& call) const
{
    ForwardScope scope(guard);
    if (!scope.Entered()) return neutral;
    const bool nonBlocking = IsNonBlocking(1);
    if (!scope.Lock(GetForwardLock(), !nonBlocking)) return neutral;
    YParameterBase* target = GetForwardTarget();
    if (!target) return neutral;
    return call(*target);
}

void YParameterForward::SetTargetNormalized(double x)
{
    Forward(m_OperationGuard, false, [&](YParameterBase& t) {
        t.SetTargetNormalized(x);
        NotifyChanged();
        return true;
    });
}

bool YParameterForward::SetNormalized(double x)
{
    const bool changed = Forward(m_OperationGuard, false, [&](YParameterBase& t) { return t.SetNormalized(x); });
    if (changed) PostGUIUpdate(x);
    return changed;
}

double YParameterForward::GetTargetNormalized() const
{
    return Forward(m_OperationGuard, 0.0, [](YParameterBase& t) { return t.GetTargetNormalized(); });
}

double YParameterForward::GetNormalized() const
{
    return Forward(m_OperationGuard, 0.0, [](YParameterBase& t) { return t.GetNormalized(); });
}

double YParameterForward::GetDefaultNormalized() const
{
    return Forward(m_OperationGuard, 0.0, [](YParameterBase& t) { return t.GetDefaultNormalized(); });
}

void YParameterForward::ResetTarget()
{
    Forward(m_OperationGuard, false, [](YParameterBase& t) { return t.ResetTarget(), true; });
}

void YParameterForward::ResetRamp()
{
    Forward(m_OperationGuard, false, [](YParameterBase& t) { return t.ResetRamp(), true; });
}

void YParameterForward::Clamp()
{
    Forward(m_OperationGuard, false, [](YParameterBase& t) { return t.Clamp(), true; });
}

void YParameterForward::RandomizePanel()
{
    Forward(m_OperationGuard, false, [](YParameterBase& t) { return t.RandomizePanel(), true; });
}

bool YParameterForward::ScaleByGain(double gain)
{
    return Forward(m_OperationGuard, false, [&](YParameterBase& t) { return t.ScaleByGain(gain); });
}

YString YParameterForward::GetName(bool) const { return m_OwnName; }

YString YParameterForward::GetValueText() const
{
    return Forward(m_TextGuard, YString(), [](YParameterBase& t) { return t.GetValueText(); });
}

YString YParameterForward::NormalizedToText(double x) const
{
    return Forward(m_TextGuard, YString(), [&](YParameterBase& t) { return t.NormalizedToText(x); });
}

double YParameterForward::TextToNormalized(const YString& text) const
{
    return Forward(m_TextGuard, 0.0, [&](YParameterBase& t) { return t.TextToNormalized(text); });
}
