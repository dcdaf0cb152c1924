// Parameters bound to a settings owner (YSettingsOwner.h): the typed continuous parameters with
// two operations extended. Setting an automation target also marks the owner's settings changed;
// ResetTarget also copies the owner's whole value block over its target block, so every
// parameter of the owner gets its target back at its current value.
//
// The binding operations give such a parameter its names, range, default, its value and target
// pointers into the owner's record and its event connections: a change of the owner's setting
// made elsewhere re-applies the parameter (OnSourceChanged), and a change of the parameter raises
// the owner's settings event (ForwardChange).
//
// Threads: SetTargetNormalized on the thread that delivers automation (host audio or GUI); the
// binding on the host main thread while the owner's parameters are built; ResetTarget where the
// owner does not render (state loading, reset).
#pragma once

#include "parameters/YParameterDouble.h"
#include "parameters/YParameterPhase.h"
#include "parameters/YSettingsOwner.h"

#include <cstdint>

// The parameter set that holds owned parameters: it names their settings owner and the version
// tag every member takes.
struct YOwnedParameterSet
{
    YSettingsOwner* SettingsOwner = nullptr;
    int32_t VersionTag = 0;
};

// The face the binding operations use; every owned parameter class has it.
class YOwnedParameter
{
public:
    virtual YParameterDouble& AsParameter() = 0;
    YSettingsOwner* GetSettingsOwner() const { return m_SettingsOwner; }
    void SetSettingsOwner(YSettingsOwner* owner) { m_SettingsOwner = owner; }
    // Points the value at v and the target at t (the target-changed flag set when it moved).
    virtual void BindPointers(double* v, double* t) = 0;
    // Connects the handlers of the binding (see the file comment).
    virtual void ConnectSource(YEventT<YEventArgs>& source) = 0;
    virtual void ConnectForward() = 0;

protected:
    ~YOwnedParameter() = default;
    // The owner's part of the two extended operations.
    void OwnerTargetSet()
    {
        if (m_SettingsOwner) m_SettingsOwner->MarkSettingsChanged();
    }
    void OwnerReset()
    {
        if (m_SettingsOwner) m_SettingsOwner->CopyValuesToTargets();
    }

    YSettingsOwner* m_SettingsOwner = nullptr;
};

template <class Base>
class YOwnedParameterT final : public Base, public YOwnedParameter
{
public:
    using Base::Base;

    YParameterDouble& AsParameter() override { return *this; }
    void SetTargetNormalized(double x) override
    {
        Base::SetTargetNormalized(x);
        OwnerTargetSet();
    }
    void ResetTarget() override
    {
        Base::ResetTarget();
        OwnerReset();
    }
    void BindPointers(double* v, double* t) override
    {
        this->Value().m_Value = v;
        this->Value().m_Changed = 1;
        if (this->m_Target != t)
        {
            this->BindTarget(t);
            this->m_TargetChanged = 1;
        }
    }
    void ConnectSource(YEventT<YEventArgs>& source) override { source.Connect(this, &YOwnedParameterT::OnSourceChanged); }
    void ConnectForward() override { this->m_ValueChangedEvent.Connect(this, &YOwnedParameterT::ForwardChange); }

    // The owner changed the setting: re-apply it as an edit, with a GUI update.
    void OnSourceChanged(const YEventArgs&) { this->SetChanged(true, false, true); }
    // The parameter changed: the owner's settings event runs through the same queue (at once
    // without one).
    void ForwardChange(const YEventValue& args)
    {
        if (!m_SettingsOwner) return;
        YEventT<YEventArgs>& event = m_SettingsOwner->SettingsChangedEvent();
        YEventArgs forwarded;
        forwarded.m_Sender = args.m_Sender;
        if (args.m_Queue)
            event.ExecuteDelayed(args.m_Queue, forwarded);
        else
            event.ExecuteImmediately(forwarded);
    }
};

using YParameterTimeOwned = YOwnedParameterT<YParameterTime>;
using YParameterLinearGainOwned = YOwnedParameterT<YParameterLinearGainRamped>;
using YParameterPercentOwned = YOwnedParameterT<YParameterPercent>;
using YParameterLogFrequencyOwned = YOwnedParameterT<YParameterLogFrequency>;

// The binding operations. first is the readable name ("Attack shape"), second the compact one the
// storage key is built from ("AttackShape"; empty: the first serves for both; "~": not stored).
namespace YModulatorParameter
{
// Range min(a, b)..max(a, b) with new steps, default and value *v; registered without owner;
// then bound to v and t, connected to the source event (when given) and forwarding to the owner.
void BindRanged(YOwnedParameter& p, const YOwnedParameterSet& set, const YString& first, const YString& second,
                double a, double b, double* v, double* t, YEventT<YEventArgs>* source = nullptr);
// The same keeping the constructed range and default.
void Bind(YOwnedParameter& p, const YOwnedParameterSet& set, const YString& first, const YString& second, double* v,
          double* t, YEventT<YEventArgs>* source = nullptr);
// Only the owner, the names and the tag: a place in the host's list, the parameter's own storage.
void Register(YOwnedParameter& p, const YOwnedParameterSet& set, const YString& first, const YString& second);
// The owner's value block over its target block, then its settings marked changed.
void CommitOwnerSettings(YSettingsOwner& owner);
}  // namespace YModulatorParameter

// The shape-morph grid: value snapped to steps of 0.01 (floor(v 100 + 0.5) 0.01), then limited to
// min..max.
double SnapShapeMorph(double value, double min, double max);
