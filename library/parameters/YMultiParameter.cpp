#include "parameters/YMultiParameter.h"
#include "parameters/YParameterRangeForward.h"
#include "parameters/YValueModeExpressions.h"
#include "parameters/YReentryFlag.h"

#include "core/YRandom48.h"
#include "core/YRounding.h"
#include "core/YLockWait.h"
#include "core/YSRWLockGuard.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kMultiEpsilon = 1e-10;

// Option bits of the own parameters that this class sets or clears. Bit 1 is the family's
// applied-at-once bit; bits 0 and 7 carry no meaning inside this area and are kept for the
// plug-in core and the editor, which read them.
constexpr uint32_t kOptionBit0 = 1u << 0;
constexpr uint32_t kOptionBit7 = 1u << 7;
constexpr uint32_t kConnectedBits = kOptionBit0 | YParameterBase::kOptionAppliedAtOnce;

// Not a number (an expression out of its domain, an empty meter range) counts as 0.
double Clamp01(double v) { return v > 0.0 ? (v > 1.0 ? 1.0 : v) : 0.0; }

// Holds a lock for a scope; without wait it may fail (Held() false).
class ScopedLock
{
public:
    ScopedLock(YLockable& lock, bool wait) : m_Lock(lock), m_Held(lock.Lock(wait, 0, false)) {}
    ~ScopedLock()
    {
        if (m_Held) m_Lock.Unlock(0);
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;
    bool Held() const { return m_Held; }

private:
    YLockable& m_Lock;
    bool m_Held;
};

}  // namespace

// ---- target ----

YMultiParameterTarget::YMultiParameterTarget(YParameterLinkHost* owner) : YParameterLink(owner)
{
    for (double& v : m_BankValues) v = 0.5;
}

// ---- controller ----

YParameterController::YParameterController(YMultiParameterHost* owner) : m_Owner(owner) {}

YParameterController::~YParameterController() = default;

void YParameterController::ClearTargets()
{
    // Without targets there is nothing to guard: the lock is not taken.
    if (m_Targets.GetCount() == 0) return;
    YObjectArrayT<YMultiParameterTarget> none;
    ReplaceTargets(none);
}

void YParameterController::ReplaceTargets(YObjectArrayT<YMultiParameterTarget>& loaded)
{
    YObjectArrayT<YMultiParameterTarget> old;
    {
        YLock lock(m_TargetLock);
        // Room first (the only steps that may fail), so that no object is ever in two lists.
        old.SetCapacity(m_Targets.GetCount());
        if (m_Targets.GetCapacity() < loaded.GetCapacity()) m_Targets.SetCapacity(loaded.GetCapacity());
        for (YMultiParameterTarget* target : m_Targets) old.Append(target);
        m_Targets.Clear(true, loaded.GetCount() == 0);
        for (YMultiParameterTarget* target : loaded) m_Targets.Append(target);
        loaded.Clear(true, true);
    }
    // The old targets (expressions, shapes) are destroyed here, outside the lock.
}

void YParameterController::ConnectTargets()
{
    YLock lock(m_TargetLock);
    for (YMultiParameterTarget* target : m_Targets) target->SetOwner(m_Owner);
}

void YParameterController::ResolveTargets()
{
    YLock lock(m_TargetLock);
    for (YMultiParameterTarget* target : m_Targets) target->ResolveTarget();
}

YParameterLink* YParameterController::GetRangeLink(int32_t index) const { return m_Targets[index]; }

YMultiParameterTarget* YParameterController::AddTarget()
{
    auto target = std::make_unique<YMultiParameterTarget>(m_Owner);
    YLock lock(m_TargetLock);
    m_Targets.Append(target.get());
    return target.release();
}

// ---- value ----

YMultiParameterValue::YMultiParameterValue(YMultiParameter& multiParameter)
    : YParameterDouble(std::make_unique<YValueMultiParameter>(multiParameter))
{
}

bool YMultiParameterValue::SetNormalized(double x)
{
    if (std::fabs(x - m_Value->GetNormalized()) < 1e-8) return false;
    YMultiParameter& m = GetMultiParameter();
    if (!(m.GetSwitchTime() > kMultiEpsilon)) m.m_SwitchPosition = x;
    return YParameterDouble::SetNormalized(x);
}

double YMultiParameterValue::GetNormalized() const
{
    double x = m_Value->GetNormalized();
    const int32_t n = m_Value->m_StepCount;
    if (n >= 3) x = YRoundHalfEven(x * (n - 1)) / (n - 1);
    return x;
}

int32_t YMultiParameterValue::GetStepCount() const
{
    const YMultiParameter& m = GetMultiParameter();
    if (m.m_Mode == YMultiParameter::kSwitch || m.m_Mode == YMultiParameter::kTrigger) return 2;
    // The item-selecting editor modes ("Check-boxes" to "Selector (big)") step by bank.
    if (m.m_Mode == YMultiParameter::kBanks && m.m_GUIEditorMode >= 9 && m.m_GUIEditorMode <= 15)
        return m.m_BankCount + (m.m_CyclicMode ? 1 : 0);
    if (!m.IsStepQuantised()) return 0;
    const int32_t n = m.GetStepCountValue();
    return n >= 3 ? n : 0;
}

bool YMultiParameterValue::HasName() const { return GetMultiParameter().HasName(); }

YString YMultiParameterValue::GetDisplayName(bool full) const
{
    const YMultiParameter& m = GetMultiParameter();
    if (m.m_Name.IsEmpty()) return YString();
    YString text;
    if (full)
    {
        if (m.m_Group.IsEmpty()) return m.m_Name;
        text = m.m_Group;
        text.Append(YString(" -> "));
        text.Append(m.m_Name);
        return text;
    }
    if (m.m_Name[0] == u'*') return YString();
    text = m.m_Name;
    if (!m.m_Group.IsEmpty())
    {
        text.Append(YString(" ("));
        text.Append(m.m_Group);
        text.Append(u')');
    }
    return text;
}

void YMultiParameterValue::SetName(const YString& name)
{
    // The base registration with a proper id sets id and display name and leaves the stored
    // flag, the owner and the target alone.
    YParameter::Register(nullptr, name, name, YString(m_HelpText));
}

void YMultiParameterValue::WriteAutomationTarget(double x)
{
    x = std::max(std::min(x, m_Value->GetMax()), m_Value->GetMin());
    *m_Target = x;
    m_TargetChanged = 1;
    m_Value->m_Changed = 1;
    if (m_Value->Get() != x) *m_Value->GetPointer() = x;
}

// ---- multiparameter ----

YMultiParameter::YMultiParameter(YMultiParameterHost* owner) : YParameterController(owner), m_Value(*this)
{
    Win32::InitializeSRWLock(&m_DependentLock);
    Reset();
    m_Value.m_ValueChangedEvent.Connect(this, &YMultiParameter::OnValueChanged);
    m_Enabled.m_ValueChangedEvent.Connect(this, &YMultiParameter::OnBlockWorkSettingChanged);
    m_Speed.m_ValueChangedEvent.Connect(this, &YMultiParameter::OnBlockWorkSettingChanged);
    m_SwitchTime.m_ValueChangedEvent.Connect(this, &YMultiParameter::OnBlockWorkSettingChanged);
}

YMultiParameter::~YMultiParameter()
{
    // No handler may run on a multiparameter that is half destroyed.
    DisconnectAll();
    Win32::DeleteSRWLock(&m_DependentLock);
}

void YMultiParameter::OnValueChanged(const YEventValue&)
{
    // On the audio thread (host automation playing into the Value) nothing is waited for: a
    // target lock the editor holds leaves the value pending, and the next piece's block work
    // applies it.
    ApplyWith(false, false, !YRealTimeScope::IsCurrentThread());
}

void YMultiParameter::OnBlockWorkSettingChanged(const YEventValue&)
{
    if (m_Owner) UpdateNeedsBlockWork(*m_Owner);
}

void YMultiParameter::Reset()
{
    ClearTargets();
    // The own parameters are registered without owner and with the display name "~": only the id
    // is set, and the generic parameter storage leaves them alone (the definition stores them).
    const YString none;
    const YString hidden("~");
    m_Enabled.Register(nullptr, YString("Enabled"), hidden, none, true, 0, false);
    m_Enabled.SetOption(kOptionBit7, false);
    m_Visible.Register(nullptr, YString("Visible"), hidden, none, true, 0, false);
    m_Visible.SetOption(kOptionBit7 | YParameterBase::kOptionAutomatable, false);
    m_AppliedValue = 0.5;
    YValueMultiParameter& value = m_Value.MultiValue();
    value.SetRange(0.0, 1.0);
    value.SetDefault(0.5);
    value.Set(0.5);
    value.m_Origin = 0.0;
    m_Value.Register(nullptr, YString("Value"), hidden, none);
    m_Value.SetOption(kOptionBit0, true);
    SetParameterName();
    m_Speed.Value().SetRange(0.0, 10.0);
    m_Speed.Value().SetDefault(0.0);
    m_Speed.Value().Set(0.0);
    m_Speed.Register(nullptr, YString("Speed"), hidden, none);
    m_Speed.SetOption(kOptionBit7, false);
    m_SwitchTime.Value().SetRange(0.0, 60.0);
    m_SwitchTime.Value().SetDefault(0.0);
    m_SwitchTime.Value().Set(0.0);
    m_SwitchTime.Register(nullptr, YString("Switch time"), hidden, none);
    m_SwitchTime.SetOption(kOptionBit7, false);
    m_StepCount.Value().SetRange(1, 1000);
    m_StepCount.Register(nullptr, YString("Step count"), hidden, none, 1);
    m_StepCount.SetOption(kOptionBit7, false);
    m_Mode = kNormal;
    m_Randomizer = m_ActLikeRandomizer = m_XYPad4Banks = false;
    m_XYRatioPower = 3.0;
    m_BankValuePower = 1.0;
    m_Suspended = false;
    m_Switching = false;
    m_ValueMode = 0;
    m_MinIsOff = m_MaxIsOff = m_OriginIsOff = false;
    m_SwitchPosition = m_SwitchDirection = m_LastTriggerValue = 0.0;
    ResetBanks();
    m_Name.Clear();
    m_Group.Clear();
    m_Info.Clear();
    m_GUIEditorMode = 0;
    m_GUIPanelType = 0;
    m_GUISameRow = m_GUISeparateCollapse = m_GUICollapsed = false;
    m_GUIResizable = true;
    m_GUIResizableY = false;
    m_GUIShowName = true;
    m_GUIAllowSteppedContinous = m_GUIFineControl = m_GUIAdvanced = false;
    const double span = value.GetMax() - value.GetMin();
    value.m_Fine = span * 2.5e-4 > 0.0 ? span * 2.5e-4 : 1.0;
    value.m_Coarse = value.m_Fine * 10.0;
    value.m_StepCount = GetStepCountValue();
    m_PresetLocked = false;
    m_GUIRandomizable = true;
    m_MachineLearningEnable = true;
    m_FollowsEditorSwitch = false;
    m_GUIFuncDisabled = false;
    m_Storable = m_StorableInPresets = true;
    m_ControlsMPs = false;
    m_GenerateDoc = true;
    m_GUIGroupColor = 0x808080;
    m_GUISelectedTab = 0;
    m_GUIColor = 0x808080;
}

void YMultiParameter::SetParameterName()
{
    YString name("Param ");
    name.Append(YString::FromInteger(m_Index + 1));
    m_Value.SetName(name);
}

void YMultiParameter::ConnectTargets()
{
    YLock lock(m_TargetLock);
    for (YMultiParameterTarget* target : m_Targets) target->SetOwner(m_Owner);
    uint32_t bits = 0;
    if (m_Mode == kTrigger && m_Randomizer)
        bits = YParameterBase::kOptionAppliedAtOnce;
    else
        for (YMultiParameterTarget* target : m_Targets)
            if (target->IsEnabled() && target->HasValidTarget())
                if (YParameterBase* parameter = m_Owner->GetParameter(target->GetTargetIndex()))
                    bits |= parameter->GetOptions() & kConnectedBits;
    m_Value.SetOptions((m_Value.GetOptions() & ~kConnectedBits) | bits);
}

void YMultiParameter::ResetBanks()
{
    m_BankNames.Clear();
    m_BankCheckNames.Clear();
    m_BankCount = 4;
    ResizeBanks();
    m_CyclicMode = false;
}

void YMultiParameter::ResizeBanks()
{
    for (YArrayT<YString>* names : {&m_BankNames, &m_BankCheckNames})
    {
        while (names->GetCount() > m_BankCount) names->Delete(names->GetCount() - 1);
        while (names->GetCount() < m_BankCount) names->Append(YString());
    }
}

void YMultiParameter::DeriveSteps()
{
    YValueMultiParameter& value = m_Value.MultiValue();
    const double span = value.GetMax() - value.GetMin();
    double fine = span * (m_GUIFineControl ? 2.5e-5 : 2.5e-4);
    if (!(fine > 0.0)) fine = 1.0;
    value.m_Fine = fine;
    value.m_Coarse = fine * 10.0;
    value.m_StepCount = IsStepQuantised() ? GetStepCountValue() : 0;
}

double YMultiParameter::RefreshWithSteps()
{
    m_AppliedValue = GetAutomationTarget();
    m_Switching = false;
    m_SwitchPosition = GetAutomationTarget() >= 0.5 ? 1.0 : 0.0;
    DeriveSteps();
    return m_Value.MultiValue().m_Fine * 10.0;
}

void YMultiParameter::Refresh()
{
    m_Suspended = false;
    RefreshWithSteps();
}

// ---- dependents ----

bool YMultiParameter::AddDependent(int32_t index)
{
    YSRWLockGuard guard(&m_DependentLock);
    for (int32_t i : m_DependentIndexes)
        if (i == index) return false;
    m_DependentIndexes.Append(index);
    return true;
}

void YMultiParameter::ClearDependents()
{
    YSRWLockGuard guard(&m_DependentLock);
    m_DependentIndexes.Clear();
}

int32_t YMultiParameter::GetDependentCount()
{
    YSRWLockGuard guard(&m_DependentLock);
    return m_DependentIndexes.GetCount();
}

bool YMultiParameter::ApplyDependents(bool wait)
{
    // Copy a few indexes at a time under the lock and apply them with the lock released, so that
    // no lock of this multiparameter is held while a dependent takes the block lock.
    constexpr int32_t kChunk = 32;
    int32_t copied[kChunk];
    bool complete = true;
    for (int32_t offset = 0;; offset += kChunk)
    {
        int32_t n = 0;
        {
            const YSRWLockGuard guard = YSRWLockGuard::Take(&m_DependentLock, wait);
            if (!guard.IsHeld()) return false;
            while (n < kChunk && offset + n < m_DependentIndexes.GetCount())
            {
                copied[n] = m_DependentIndexes[offset + n];
                ++n;
            }
        }
        for (int32_t i = 0; i < n; ++i)
            if (copied[i] >= 0 && copied[i] < m_Owner->GetMultiParameterCount())
            {
                YMultiParameter& dependent = *m_Owner->GetMultiParameter(copied[i]);
                // A dependent that could not apply now makes up its own apply.
                dependent.ApplyWith(false, false, wait);
                complete = complete && !dependent.IsApplyMissed();
            }
        if (n < kChunk) break;
    }
    return complete;
}

// ---- apply ----

double YMultiParameter::Draw() const
{
    const uint32_t v = YRandom48::Next();
    return v == 0xFFFFFFFFu ? 0.0 : double(v) * 2.3283064370807974e-10;
}

YMultiParameter* YMultiParameter::GetXYFirstAxis() const
{
    if (m_Index < 1 || m_Index - 1 >= m_Owner->GetMultiParameterCount()) return nullptr;
    YMultiParameter* previous = m_Owner->GetMultiParameter(m_Index - 1);
    if (previous && previous->m_Mode == kBanks && previous->m_BankCount >= 3 && previous->m_XYPad4Banks &&
        previous->HasXYSuccessor())
        return previous;
    return nullptr;
}

bool YMultiParameter::HasXYSuccessor() const
{
    return m_Index + 1 < m_Owner->GetMultiParameterCount();
}

bool YMultiParameter::Apply(bool notify, bool force)
{
    return ApplyWith(notify, force, true);
}

bool YMultiParameter::FillReferences(bool wait)
{
    const int32_t mpCount = m_Owner->GetMultiParameterCount();
    const int32_t targetCount = m_Targets.GetCount();
    for (YMultiParameterTarget* target : m_Targets)
    {
        if (!target->IsEnabled() || !target->IsExpressionEnabled()) continue;
        const YSRWLockGuard guard = YSRWLockGuard::Take(target->GetLock(), wait);
        if (!guard.IsHeld()) return false;
        YParameterLinkExpression* expression = target->GetExpression();
        if (!expression || expression->IsIdentity() || !expression->HasTree()) continue;
        for (int32_t i = 0; i < expression->GetReferenceCount(); ++i)
        {
            YParameterLinkExpression::Reference& r = expression->GetReference(i);
            r.m_Value = 0.0;
            const int32_t n = r.m_Number;
            if (r.m_MultiParameter)
            {
                if (n >= 0 && n < mpCount) r.m_Value = m_Owner->GetMultiParameter(n)->m_Value.Value().Get();
            }
            else if (n >= 0 && n < targetCount && m_Targets[n]->HasValidTarget())
                r.m_Value = m_Owner->GetParameter(m_Targets[n]->GetTargetIndex())->GetNormalized();
        }
    }
    return true;
}

double YMultiParameter::BankValue(const YMultiParameterTarget& target, int32_t lower, double fraction,
                                  int32_t nearest) const
{
    const int32_t n = m_BankCount;
    const double* bank = target.m_BankValues;
    const bool interpolate = target.m_Interpolate && (!m_GUIAllowSteppedContinous ||
                                                      (m_Owner && m_Owner->IsSteppedContinuous()) ||
                                                      GetStepCountValue() >= 2);
    double v;
    if (interpolate)
    {
        const int32_t first = m_CyclicMode ? lower % n : lower;
        const int32_t second = m_CyclicMode ? (lower + 1) % n : lower + 1;
        v = bank[first];
        if (fraction != 0.0) v += (bank[second] - bank[first]) * fraction;
    }
    else
        v = bank[m_CyclicMode ? nearest % n : nearest];
    if (m_BankValuePower != 1.0) v = std::pow(v, m_BankValuePower);
    return const_cast<YMultiParameterTarget&>(target).ApplyShape(v);
}

double YMultiParameter::BankValueAt(const YMultiParameterTarget& target, double x) const
{
    const double o = x * (m_CyclicMode ? m_BankCount : m_BankCount - 1);
    const int32_t lower = int32_t(o);
    return BankValue(target, lower, o - lower, int32_t(YRoundHalfEven(o)));
}

double YMultiParameter::MapThroughFirstTarget(double x)
{
    if (m_Mode == kBanks) return x;
    YMultiParameterTarget& first = *m_Targets[0];
    return Clamp01(first.MapRange(first.ApplyShape(x), first));
}

bool YMultiParameter::ApplyWith(bool notify, bool force, bool wait)
{
    if (m_Suspended) return false;
    YReentryFlag guard(m_ApplyGuard);
    // Another thread's apply is under way: on the audio thread this one is made up later, so
    // that the value that thread read is not the last one delivered.
    if (!guard.Entered())
    {
        if (!wait) m_ApplyMissed.store(true, std::memory_order_relaxed);
        return false;
    }
    // Whatever an earlier skipped apply owed is delivered now or owed again below.
    m_ApplyMissed.store(false, std::memory_order_relaxed);
    auto missed = [this] {
        m_ApplyMissed.store(true, std::memory_order_relaxed);
        return false;
    };
    if (m_Mode == kMeter) return false;
    if (!m_GUIFuncDisabled && !IsEnabled()) return false;

    if (YMultiParameter* first = GetXYFirstAxis())
    {
        // The second axis of an XY pad re-applies the first one, which reads both targets.
        first->ApplyWith(false, force, wait);
        m_AppliedValue = GetAutomationTarget();
    }
    else
    {
        double l;
        if (m_Mode == kSwitch)
            l = GetSwitchTime() > kMultiEpsilon ? m_SwitchPosition : m_Value.Value().Get();
        else if (m_Mode == kTrigger)
            l = m_SwitchPosition;
        else
        {
            const double t = GetAutomationTarget();
            if (!force && std::fabs(m_AppliedValue - t) >= kMultiEpsilon && GetSpeed() > kMultiEpsilon)
                l = m_AppliedValue;
            else
                l = m_AppliedValue = t;
        }
        const int32_t steps = GetStepCountValue();
        if (IsStepQuantised() && steps >= 2) l = YRoundHalfEven(l * (steps - 1)) / (steps - 1);

        // Lock order: block lock, then the target lock, then each target's expression lock.
        ScopedLock block(m_Owner->GetBlockLock(), wait);
        if (!block.Held()) return missed();
        ScopedLock targets(m_TargetLock, wait);
        if (!targets.Held()) return missed();

        const int32_t n = m_BankCount;
        if (m_Mode != kBanks)
        {
            const bool randomTrigger = m_Mode == kTrigger && m_Randomizer;
            bool deliver = true;
            if (randomTrigger)
            {
                const double previous = m_LastTriggerValue;
                m_LastTriggerValue = l;
                deliver = m_Owner->GetParameterSnapshotCounter() <= 0 && !(previous > 0.5) && l > 0.5;
            }
            if (deliver)
            {
                if (!FillReferences(wait)) return missed();
                YMultiParameterTarget* first = m_Targets.GetCount() ? m_Targets[0] : nullptr;
                for (YMultiParameterTarget* target : m_Targets)
                {
                    if (!target->IsEnabled()) continue;
                    const double x = randomTrigger ? Draw() : l;
                    const YParameterLink& range = target != first && target->UsesFirstRange() ? *first : *target;
                    // A busy expression: the targets before it have the value, the rest get it
                    // when the apply is made up.
                    double mapped = 0.0;
                    if (!target->Map(x, range, wait, mapped)) return missed();
                    target->Deliver(mapped);
                }
            }
        }
        else if (n >= 3 && m_XYPad4Banks && HasXYSuccessor())
        {
            double weights[YMultiParameterTarget::kMaxBanks];
            const double x = GetAutomationTarget();
            const double y = 1.0 - m_Owner->GetMultiParameter(m_Index + 1)->GetAutomationTarget();
            m_Owner->GetXYPadWeights(x, y, m_XYRatioPower, weights, n);
            for (YMultiParameterTarget* target : m_Targets)
            {
                if (!target->IsEnabled()) continue;
                double v = 0.0;
                for (int32_t k = 0; k < n; ++k) v += target->m_BankValues[k] * weights[k];
                if (m_BankValuePower != 1.0) v = std::pow(v, m_BankValuePower);
                target->Deliver(target->ApplyShape(v));
            }
        }
        else
        {
            const double o = l * (m_CyclicMode ? n : n - 1);
            const int32_t lower = int32_t(o);
            const double fraction = o - lower;
            const int32_t nearest = int32_t(YRoundHalfEven(o));
            for (YMultiParameterTarget* target : m_Targets)
                if (target->IsEnabled()) target->Deliver(BankValue(*target, lower, fraction, nearest));
        }
    }

    if (notify) ReportChanged();
    m_Value.PostGUIUpdate();
    if (!ApplyDependents(wait)) m_ApplyMissed.store(true, std::memory_order_relaxed);
    return true;
}

void YMultiParameter::ReportChanged()
{
    YEventValue args;
    args.m_Sender = &m_Value;
    m_Value.m_EditedEvent.ExecuteImmediately(args);
    m_Value.PostGUIUpdate();
}

// ---- block work ----

void YMultiParameter::UpdateNeedsBlockWork(YMultiParameterHost& host)
{
    bool needed = false;
    for (int32_t i = 0; i < host.GetMultiParameterCount() && !needed; ++i)
    {
        const YMultiParameter& m = *host.GetMultiParameter(i);
        if (m.GetTargetCount() == 0) continue;
        switch (m.m_Mode)
        {
        case kNormal:
        case kBanks: needed = m.GetSpeed() > kMultiEpsilon; break;
        case kSwitch: needed = m.GetSwitchTime() > kMultiEpsilon; break;
        case kTrigger:
        case kMeter: needed = true; break;
        default: break;
        }
    }
    host.SetMultiParametersNeedBlockWork(needed);
}

bool YMultiParameter::NeedsBlockWork()
{
    if (m_Mode == kSwitch || m_Mode == kTrigger)
    {
        const bool high = m_Switching ? m_SwitchDirection > 0.0 : m_SwitchPosition >= 0.5;
        const double t = GetAutomationTarget();
        if ((t >= 0.5) != high)
        {
            m_Switching = true;
            const bool up = m_Value.Value().Get() >= 0.5;
            m_SwitchDirection = up ? 1.0 : -1.0;
            SetAutomationTarget(up ? 1.0 : 0.0);
        }
        return m_Switching && !m_Suspended;
    }
    if (m_ApplyMissed.load(std::memory_order_relaxed) && !m_Suspended && m_Mode != kMeter) return true;
    if (m_Mode == kNormal || m_Mode == kBanks) return std::fabs(m_AppliedValue - GetAutomationTarget()) >= kMultiEpsilon;
    return false;
}

void YMultiParameter::AdvanceBlock(int32_t n)
{
    if (m_Suspended || m_Mode == kMeter) return;
    const double rate = m_Owner->GetSampleRate();
    // An apply that skipped a busy lock is made up now, whether or not the value moves on.
    const bool owed = m_ApplyMissed.load(std::memory_order_relaxed);
    if (m_Switching)
    {
        // Never waits: while the editor holds the target lock (a target list being replaced) the
        // transition pauses for this block and resumes with the next one.
        ScopedLock lock(m_TargetLock, false);
        if (!lock.Held())
        {
            m_ApplyMissed.store(true, std::memory_order_relaxed);
            m_Value.PostGUIUpdate();
            return;
        }
        double span = rate * GetSwitchTime();
        if (span < kMultiEpsilon) span = kMultiEpsilon;
        m_SwitchPosition += n * m_SwitchDirection / span;
        if (m_SwitchPosition < 0.0)
        {
            m_SwitchPosition = 0.0;
            m_Switching = false;
        }
        else if (m_SwitchPosition > 1.0)
        {
            m_SwitchPosition = 1.0;
            if (m_Mode == kTrigger)
            {
                m_SwitchDirection = -m_SwitchDirection;
                SetAutomationTarget(0.0);
            }
            else if (m_Mode == kSwitch)
                m_Switching = false;
        }
    }
    else if (m_Mode == kNormal || m_Mode == kBanks)
    {
        const double t = GetAutomationTarget();
        if (std::fabs(m_AppliedValue - t) < kMultiEpsilon && !owed) return;
        const double speed = GetSpeed();
        if (speed > kMultiEpsilon)
        {
            const double step = n / (speed * rate);
            double d = t - m_AppliedValue;
            if (d > step) d = step;
            if (d < -step) d = -step;
            m_AppliedValue += d;
        }
    }
    else if (!owed)
        return;
    if (!ApplyWith(false, false, false)) m_Value.PostGUIUpdate();
}

void YMultiParameter::UpdateMeter()
{
    if (m_Mode != kMeter || m_Suspended) return;
    YMultiParameterTarget* target = nullptr;
    for (YMultiParameterTarget* t : m_Targets)
        if (t->IsEnabled())
        {
            target = t;
            break;
        }
    if (!target) return;
    double e;
    {
        // On the audio thread a busy expression (an editor swapping it in) skips this reading;
        // the next block reads the meter again.
        const YSRWLockGuard guard = YSRWLockGuard::Take(target->GetLock(), !YRealTimeScope::IsCurrentThread());
        if (!guard.IsHeld()) return;
        YParameterLinkExpression* expression = target->GetExpression();
        const bool active = target->IsExpressionEnabled() && expression && !expression->IsIdentity() && expression->HasTree();
        if (active)
        {
            const int32_t mpCount = m_Owner->GetMultiParameterCount();
            for (int32_t i = 0; i < expression->GetReferenceCount(); ++i)
            {
                YParameterLinkExpression::Reference& r = expression->GetReference(i);
                r.m_Value = 0.0;
                if (r.m_MultiParameter && r.m_Number >= 0 && r.m_Number < mpCount)
                    r.m_Value = m_Owner->GetMultiParameter(r.m_Number)->m_Value.Value().Get();
                else if (!r.m_MultiParameter && r.m_Number >= 0 && r.m_Number < m_Targets.GetCount() &&
                         m_Targets[r.m_Number]->HasValidTarget())
                    r.m_Value = m_Owner->GetParameter(m_Targets[r.m_Number]->GetTargetIndex())->GetNormalized();
            }
        }
        double w = target->HasValidTarget() ? m_Owner->GetParameter(target->GetTargetIndex())->GetNormalized() : 0.0;
        if (active && !target->IsPostProcessing()) w = Clamp01(expression->Evaluate(w));
        e = Clamp01((w - target->GetLow()) / (target->GetHigh() - target->GetLow()));
        if (active && target->IsPostProcessing()) e = Clamp01(expression->Evaluate(e));
    }
    SetAutomationTarget(e);
    m_Value.PostGUIUpdate();
}

void YMultiParameter::Randomize(bool vary)
{
    if (!m_GUIRandomizable) return;
    const uint32_t v = YRandom48::Next();
    double x;
    if (vary)
        x = Clamp01(GetAutomationTarget() + (v == 0xFFFFFFFFu ? 0.0 : double(v) * 4.656612874161595e-11) - 0.1);
    else
        x = v == 0xFFFFFFFFu ? 0.0 : double(v) * 2.3283064370807974e-10;
    SetAutomationTarget(x);
    m_Suspended = false;
    m_AppliedValue = GetAutomationTarget();
    m_Switching = false;
    m_SwitchPosition = GetAutomationTarget() >= 0.5 ? 1.0 : 0.0;
    DeriveSteps();
    ReportChanged();
    Apply(true, true);
}
