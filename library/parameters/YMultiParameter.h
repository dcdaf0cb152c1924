// Multiparameters: the instance's macro controls. Each is one value from 0 to 1 that moves any
// number of target parameters through its targets (parameter links with per-bank values), in one of
// five modes: Normal (continuous), Switch (crossfade between off and on), Trigger (runs up and back
// down), Banks (stored target values per bank, blended by position) and Meter (shows the value of
// its first target).
//
// Locks, always taken in this order: the instance's block lock (recursive), then the target lock
// (`TargetLock`, a critical section guarding the target list), then each target's expression lock
// (inside). The dependents lock is taken only after all of them are released, and only to copy the
// dependents list: dependents are applied with no lock of this multiparameter held, so that the
// audio thread (which holds the block lock) and the editor (which may hold a dependents lock while
// waiting for the block lock) can never wait on each other.
//
// The audio thread never waits on a lock that the editor holds for long: the per-block work takes
// the block and target locks without waiting, and a block that finds them taken skips its apply
// and queues a GUI update instead; the next block catches up. The editor holds the target lock
// only for short moments: a target list is loaded outside it and swapped in under it. Expression
// locks are held only for an evaluation or a pointer swap.
//
// The multiparameter's own settings (Enabled, Visible, Value, Speed, Switch time, Step count) are
// parameters of the family, registered without an owner and stored by the multiparameter's
// definition. Their value-changed events drive it: a change of Value applies the multiparameter,
// a change of Enabled, Speed or Switch time re-evaluates the instance's need for per-block work.
#pragma once

#include "core/YCriticalSection.h"
#include "core/YEvent.h"
#include "core/YObjectArray.h"
#include "core/YString.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterLink.h"
#include "io/YStoreContext.h"
#include "parameters/YParameterPhase.h"
#include "parameters/YParameterSwitch.h"
#include "parameters/YRangeLinkList.h"
#include "platform/win32/Win32Sync.h"

#include <atomic>
#include <cstdint>
#include <memory>

class YLockable;
class YMultiParameter;
class YValueModeExpressions;
struct YParameterRangeRecord;

// What the instance's description says about the host numbers of its multiparameters.
struct YMultiParameterRegistration
{
    int32_t m_SpecialCount = 0;     // A: leading multiparameters with a special host number
    int32_t m_NumberFrom = 0;       // B: from this index on ...
    int32_t m_Number = 0;           // V: ... this host number (when above 0)
    bool m_LargerMinimums = false;  // bit 0 of the flag byte: minimums 30 instead of 0 and 3
    bool m_FurtherParameters = false;  // bit 5 of the option byte
    bool m_HasSubObject = false;    // selects -1 instead of -2 for the special ones
};

// What a multiparameter needs of its instance beyond the parameter table.
class YMultiParameterHost : public YParameterLinkHost
{
public:
    // The block lock: recursive; the audio thread holds it while it renders a block.
    virtual YLockable& GetBlockLock() = 0;
    virtual double GetSampleRate() const = 0;
    // The stepped-continuous setting: stepped multiparameters with GUIAllowSteppedContinous move
    // continuously while it is on.
    virtual bool IsSteppedContinuous() const = 0;
    // The same-row default of loaded definitions (set by the modular engine).
    virtual bool GetSameRowDefault() const = 0;
    // Above zero while the instance applies a recorded set of values: random triggers do not fire.
    virtual int32_t GetParameterSnapshotCounter() const = 0;
    // The flag that multiparameters need per-block work.
    virtual void SetMultiParametersNeedBlockWork(bool needed) = 0;
    // The XY pad's weights of n banks at the point (x, y) with the exponent; they sum to 1.
    virtual void GetXYPadWeights(double x, double y, double power, double* weights, int32_t n) = 0;

protected:
    ~YMultiParameterHost() = default;
};

// One target: a link with the target's value for every bank.
class YMultiParameterTarget : public YParameterLink
{
public:
    static constexpr int32_t kMaxBanks = 129;

    explicit YMultiParameterTarget(YParameterLinkHost* owner);

    // Saves or loads the link, the interpolation flag and the bank values (Banks and Meter modes).
    void Store(const YStoreContext& context, const YMultiParameter& multiParameter);

    double m_BankValues[kMaxBanks];
    bool m_Interpolate = true;
};

// The base of objects that drive parameters through a list of links. A listener, so that the
// events of the parameters it owns can reach it.
class YParameterController : public YEventListener, public YRangeLinkList
{
public:
    explicit YParameterController(YMultiParameterHost* owner);
    ~YParameterController() override;
    YParameterController(const YParameterController&) = delete;
    YParameterController& operator=(const YParameterController&) = delete;

    YMultiParameterHost* GetOwner() const { return m_Owner; }
    void SetOwner(YMultiParameterHost* owner) { m_Owner = owner; }
    // Deletes every target.
    void ClearTargets();
    // Under the target lock, writes the owner into every target.
    virtual void ConnectTargets();
    // Under the target lock, resolves every target's parameter again.
    void ResolveTargets();

    int32_t GetTargetCount() const { return m_Targets.GetCount(); }
    YMultiParameterTarget* GetTarget(int32_t i) const { return m_Targets[i]; }
    YMultiParameterTarget* AddTarget();
    YCriticalSection& GetTargetLock() { return m_TargetLock; }
    // The targets as the range parameters see them.
    YLockable& GetRangeLinkLock() override { return m_TargetLock; }
    int32_t GetRangeLinkCount() const override { return m_Targets.GetCount(); }
    YParameterLink* GetRangeLink(int32_t index) const override;
    bool IsSuspended() const { return m_Suspended; }
    void SetSuspended(bool on) { m_Suspended = on; }
    bool m_ParameterRangesEnabled = true;

protected:
    // Puts a loaded list in place of the targets under the target lock, which is held only for
    // the exchange of the pointers; the old targets are destroyed after it is released. `loaded`
    // is left empty.
    void ReplaceTargets(YObjectArrayT<YMultiParameterTarget>& loaded);

    YMultiParameterHost* m_Owner;
    YObjectArrayT<YMultiParameterTarget> m_Targets;
    bool m_Suspended = false;
    YCriticalSection m_TargetLock;
};

// The value object of a multiparameter's Value: a plain continuous value that knows its
// multiparameter. Its default is the definition's "DefaultValue", its centre the "Origin".
class YValueMultiParameter : public YValueDouble
{
public:
    explicit YValueMultiParameter(YMultiParameter& multiParameter) : m_MultiParameter(multiParameter) {}
    YMultiParameter& GetMultiParameter() const { return m_MultiParameter; }

    // The multiparameter's own display and entry (value modes, bank names, expressions); every
    // control, host display and edit box of a multiparameter reaches them through here.
    YString FormatValue() const override { return NormalizedToText(GetNormalized()); }
    bool ParseText(const YString& text) override { return SetNormalized(TextToNormalized(text)); }
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;

private:
    YMultiParameter& m_MultiParameter;
};

// The multiparameter's value, range 0 to 1. Its processing target is the automation target:
// hosts, the editor and the per-block work write it, Apply reads it.
class YMultiParameterValue : public YParameterDouble
{
public:
    explicit YMultiParameterValue(YMultiParameter& multiParameter);

    // When x differs from the value by 1e-8 or more: a switch time of 0 moves the switch position
    // to x at once; the value takes x (limited to the range) and a GUI update is posted. True when
    // the stored value changed. Applying follows from the value-changed event of the target.
    bool SetNormalized(double x) override;
    // The value's position, quantised to the value's step count when that is 3 or more.
    double GetNormalized() const override;
    // 2 in Switch and Trigger modes; the bank steps of an item-selecting Banks editor; 0 while
    // stepped multiparameters move continuously; else the step count from 3 on, else 0.
    int32_t GetStepCount() const override;
    bool HasName() const override;
    // Full: group " -> " name; short: the name (empty when it begins with "*") and " (group)".
    YString GetDisplayName(bool full) const override;

    // Display name and id together, keeping the help text and the stored flag.
    void SetName(const YString& name);
    // Writes x (limited to the range) as the automation target with the target-changed and
    // value-changed flags raised, and as the value when it differs. Runs no event (a ramp's
    // SetAutomationTarget, the parameter family's, announces the change and so applies it).
    void WriteAutomationTarget(double x);
    YValueMultiParameter& MultiValue() { return static_cast<YValueMultiParameter&>(*m_Value); }
    const YValueMultiParameter& MultiValue() const { return static_cast<const YValueMultiParameter&>(*m_Value); }

private:
    YMultiParameter& GetMultiParameter() const { return MultiValue().GetMultiParameter(); }
};

class YMultiParameter : public YParameterController
{
public:
    enum Mode : int32_t { kNormal = 0, kSwitch = 1, kTrigger = 2, kBanks = 3, kMeter = 4 };
    enum ValueModes : int32_t { kValueModeExpression = 9 };

    explicit YMultiParameter(YMultiParameterHost* owner);
    ~YMultiParameter() override;

    // Deletes all targets, sets every field to its default and registers the own parameters.
    virtual void Reset();
    // Under the target lock, writes the owner into every target; then sets option bits 0 and 1
    // of the Value parameter from the parameters of the enabled targets (Trigger mode with
    // Randomizer: bit 1 set, bit 0 clear).
    void ConnectTargets() override;
    // Names the Value parameter "Param " + (Index + 1).
    void SetParameterName();
    void ResetBanks();
    void ResizeBanks();

    // ---- storage ----
    // The definition (name, group, modes, value display, editor settings, banks).
    void Store(const YStoreContext& context);
    // The targets as "Parameter" sub-items; loading replaces the whole list.
    void StoreTargets(const YStoreContext& context);
    void StoreTargetsAndRefresh(const YStoreContext& context);
    // Cancels transitions and derives the steps (after loads).
    void Refresh();
    double RefreshWithSteps();

    // ---- apply ----
    // Carries the value to the targets (waits for the block and target locks). notify reports the
    // value as changed; force makes AppliedValue jump to the automation target. False when nothing
    // was propagated (suspended, already running, meter, disabled).
    bool Apply(bool notify, bool force);
    double BankValue(const YMultiParameterTarget& target, int32_t lower, double fraction, int32_t nearest) const;
    double BankValueAt(const YMultiParameterTarget& target, double x) const;
    double MapThroughFirstTarget(double x);

    // ---- dependents ----
    bool AddDependent(int32_t index);
    void ClearDependents();
    int32_t GetDependentCount();

    // ---- registration (YMultiParameterRegistration.cpp; set-up thread) ----
    // Puts the multiparameter's own parameters into the instance's automation list: Value (empty
    // group), then under "MultiParameters - <id>" Enabled (not automatable) and Visible, and with
    // the further-parameters switch the range parameters of target 0, SwitchTime, Speed,
    // StepCount and the range parameters of targets 1 to 7 (all not automatable). Each gets its
    // host number as its tag; a larger tag a parameter already holds stays.
    void RegisterParameters(YParameterAutomationList& list, const YMultiParameterRegistration& settings);
    // With ParameterRangesEnabled or the process-wide "ACM" option: makes the eight per-target
    // range records (once), names their parameters "Parameter <n> Value", "... MaxValue",
    // "... Range" (records 5 to 8: host number 120000, not automatable) and lets a change of any
    // of them apply the multiparameter. Otherwise drops records that exist. True when it made or
    // dropped them.
    bool CreateRangeParameters();
    bool HasRangeParameters() const { return m_ParameterRanges != nullptr; }
    YParameterRangeRecord& GetRangeRecord(int32_t n);

    // ---- value display and entry (YMultiParameterText.cpp; editor and host main threads) ----
    // The display text of the normalized value x by the value mode ("Off" markers, steps,
    // percentages, the first target's text, bank names and numbers, interpolated bank numbers,
    // expression templates). A nested or concurrent call shows the plain percentage.
    YString& NormalizedToText(YString& out, double x);
    // The normalized value a typed text stands for (bank-name match, bank number, interpolated
    // number, first target's value, expression); a nested or concurrent call gives 0.
    double TextToNormalized(const YString& text);
    // The bank span: BankCount - 1, or BankCount in cyclic mode; 0 when there is no span (one
    // bank without cyclic mode, or none), in which case every bank position is bank 0.
    int32_t GetBankSpan() const;

    // ---- block work (audio thread) ----
    // Sets the instance's flag from all its multiparameters.
    static void UpdateNeedsBlockWork(YMultiParameterHost& host);
    // Also true while an apply on the audio thread found a lock busy: the next piece makes it up.
    bool NeedsBlockWork();
    // Audio thread: whether an apply skipped a busy lock (block, target, expression or dependents
    // lock, or another thread's apply) and waits to be made up by AdvanceBlock.
    bool IsApplyMissed() const { return m_ApplyMissed.load(std::memory_order_relaxed); }
    // Audio thread, once per piece of n samples, never waits: moves a gliding value n samples'
    // travel towards the automation target (which the instance has set to its value at the
    // piece's end) and applies it at the piece's start. A glide therefore follows the host's
    // block starts a little: a point inside a block ramps the target from the block's first
    // sample, so the glide may turn up to a block plus a piece earlier than with one-sample
    // blocks; the paths meet again once the glide arrives.
    void AdvanceBlock(int32_t n);
    void UpdateMeter();
    // The editor's randomize command.
    void Randomize(bool vary);

    // ---- queries ----
    int32_t GetStepCount() const { return m_Value.GetStepCount(); }
    bool IsStepQuantised() const { return !(m_GUIAllowSteppedContinous && m_Owner && m_Owner->IsSteppedContinuous()); }
    YString GetDisplayName(bool full) const { return m_Value.GetDisplayName(full); }
    bool HasName() const { return !m_Name.IsEmpty(); }
    // The automation target (Value's processing target) and setting it without events.
    double GetAutomationTarget() const { return m_Value.GetTarget(); }
    void SetAutomationTarget(double x) { m_Value.WriteAutomationTarget(x); }
    bool IsEnabled() const { return m_Enabled.Get(); }
    double GetSpeed() const { return m_Speed.Value().Get(); }
    double GetSwitchTime() const { return m_SwitchTime.Value().Get(); }
    int32_t GetStepCountValue() const { return m_StepCount.Value().Get(); }

    // ---- fields (the definition; see Store for their keys) ----
    YString m_Name, m_Group, m_Info;
    int32_t m_GUIEditorMode = 0;
    int32_t m_GUIPanelType = 0;
    bool m_GUISameRow = false, m_GUISeparateCollapse = false, m_GUICollapsed = false, m_GUIResizable = true,
         m_GUIResizableY = false, m_GUIShowName = true, m_GUIAllowSteppedContinous = false, m_GUIFineControl = false,
         m_GUIAdvanced = false;
    bool m_PresetLocked = false, m_GUIRandomizable = true, m_MachineLearningEnable = true,
         m_FollowsEditorSwitch = false, m_GUIFuncDisabled = false, m_Storable = true, m_StorableInPresets = true,
         m_ControlsMPs = false, m_GenerateDoc = true;
    uint32_t m_GUIColor = 0x808080, m_GUIGroupColor = 0x808080;
    int32_t m_GUISelectedTab = 0;
    double m_AppliedValue = 0.5;
    YParameterSwitch m_Enabled;  // id "Enabled", stored under "GUIEnabled"
    YParameterSwitch m_Visible;  // id "Visible", stored under "GUIVisible"
    YMultiParameterValue m_Value;
    int32_t m_ValueMode = 0;
    bool m_MinIsOff = false, m_MaxIsOff = false, m_OriginIsOff = false;
    YString m_VMExpression, m_VMExpressionToValue;
    int32_t m_Mode = kNormal;
    bool m_Randomizer = false, m_ActLikeRandomizer = false, m_XYPad4Banks = false;
    double m_XYRatioPower = 3.0, m_BankValuePower = 1.0;
    bool m_Switching = false;
    double m_SwitchPosition = 0.0, m_SwitchDirection = 0.0, m_LastTriggerValue = 0.0;
    YParameterTime m_Speed{0.0, 10.0};       // seconds for a full 0-to-1 travel of AppliedValue
    YParameterTime m_SwitchTime{0.0, 60.0};  // seconds of a switch or trigger transition
    YParameterIntMinText m_StepCount{1, 1000, YString("Off")};  // 2 or more quantises the value
    int32_t m_Index = 0;
    bool m_CyclicMode = false;
    int32_t m_BankCount = 4;
    YArrayT<YString> m_BankNames, m_BankCheckNames;

private:
    // Apply with the lock behaviour of its caller: wait (editor) or try (audio thread).
    bool ApplyWith(bool notify, bool force, bool wait);
    // Fills the expression references of every enabled target (under each one's lock; with wait
    // false only tried: false when one is busy).
    bool FillReferences(bool wait);
    double Draw() const;
    void DeriveSteps();
    // Applies the multiparameters whose expressions read this one; false when wait is false and
    // the dependents lock or one of their applies was busy.
    bool ApplyDependents(bool wait);
    // The edited event and a GUI update of Value, without applying again.
    void ReportChanged();
    // The XY pad partner: this multiparameter is the second axis of the previous one.
    YMultiParameter* GetXYFirstAxis() const;
    bool HasXYSuccessor() const;

    // Handlers of the own parameters' value-changed events.
    void OnValueChanged(const YEventValue& args);
    void OnBlockWorkSettingChanged(const YEventValue& args);
    void OnRangeChanged(const YEventValue& args);

    // Value-mode text helpers (YMultiParameterText.cpp).
    YString BankName(int32_t bank) const;
    YString FirstTargetText(double x, bool banks);
    double FirstTargetParameterValue(const YString& text);
    double BankTextToNormalized(const YString& text, bool& handled);
    double GeneralTextToNormalized(const YString& text);
    YValueModeExpressions& GetValueModeExpressions();

    std::atomic<int32_t> m_ApplyGuard{0};
    // Set by an apply that could not take a lock without waiting; taken by the next block work.
    std::atomic<bool> m_ApplyMissed{false};
    // Re-entry flags of NormalizedToText and TextToNormalized (0 free, 1 busy).
    std::atomic<int32_t> m_DisplayGuard{0}, m_EntryGuard{0};
    std::unique_ptr<YValueModeExpressions> m_ValueModeExpressions;
    std::unique_ptr<YParameterRangeRecord[]> m_ParameterRanges;
    YArrayT<int32_t, 0, true> m_DependentIndexes;
    Win32::SRWLOCK m_DependentLock;
};
