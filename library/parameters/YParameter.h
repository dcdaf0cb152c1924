// The parameter family's roots: every automatable control of the product and of every module.
//
// Two values matter for every parameter: the value that the editor shows and edits, and the
// target that the signal processing reads and ramps towards. Hosts and automation set the target
// (SetTargetNormalized), the editor sets the value (SetNormalized). Values cross this interface
// as normalized numbers in 0..1; the value object's curve maps them to the value's own units.
//
// A parameter is a member of its owner (module, modulator, plug-in), constructed in place and
// then registered (Register: owner, id, display name, help text). A change is announced to the
// owner (its pending-update flag), to the listeners of the value-changed event at once, and to
// the editor as at most one queued GUI update per parameter.
//
// The owner, the editor's control and the modulation block are reached through the narrow
// interfaces below, which the plug-in, the editor and the modulators implement.
#pragma once

#include "core/YEvent.h"
#include "core/YString.h"
#include "io/YStoreContext.h"
#include "parameters/YAutomationTarget.h"

#include <cstdint>
#include <memory>

class YParameter;
class YValue;

// The object that registers parameters: it lists them in registration order and recomputes its
// processing state before the next block when a parameter marked it.
class YParameterOwner
{
public:
    // Appends the parameter to the owner's parameter list.
    virtual void AddParameter(YParameter& parameter) = 0;
    // Sets the pending-update flag that the owner's next block consumes.
    virtual void SetPendingUpdate() = 0;

protected:
    ~YParameterOwner() = default;
};

// The editor control bound to a parameter.
class YParameterControl
{
public:
    // Enables the control (with the focus handling of an ordinary enable).
    virtual void Enable(bool enabled) = 0;
    // Sets the enabled state bit directly, without focus handling.
    virtual void SetEnabledBit(bool enabled) = 0;
    virtual void SetVisible(bool visible) = 0;
    // Sets or clears one state bit (bit 1 shows a switch position).
    virtual void SetStateBit(int32_t bit, bool on) = 0;

protected:
    ~YParameterControl() = default;
};

// A parameter's modulation block (parameters/YParameterModulation.h), owned by the parameter;
// the instance's modulation sources reach it through the host, the voice context per call.
class YParameterModulation;
class YModulationHost;
class YModulationVoice;
// Deletes a block where its class is complete, so that headers holding one need not include it.
struct YParameterModulationDeleter
{
    void operator()(YParameterModulation* block) const;
};
using YParameterModulationPtr = std::unique_ptr<YParameterModulation, YParameterModulationDeleter>;

// Where parameters are listed for host automation under a group name (the instance's automation
// list implements it).
class YParameterAutomationList
{
public:
    virtual void AddAutomationParameter(YParameter& parameter, const YString& group) = 0;

protected:
    ~YParameterAutomationList() = default;
};

// A callable that the owner attaches to one of a parameter's callback slots.
class YParameterCallback
{
public:
    virtual ~YParameterCallback() = default;
};

// Where GUI updates are queued: the editor's event queue, run on the GUI thread. Set by the
// window system when it starts (null: no editor, nothing is queued).
namespace YParameterGUI
{
void SetUpdateQueue(YEventQueue* queue);
YEventQueue* GetUpdateQueue();
}  // namespace YParameterGUI

// The abstract root: events, flags, id, help text, owner and the normalized operations. An
// automation ramp reaches every parameter through its YAutomationTarget face, which lands in the
// parameter's own SetTargetNormalized.
class YParameterBase : public YEventListener, public YAutomationTarget
{
public:
    // Option flags (32-bit set).
    enum : uint32_t
    {
        kOptionAppliedAtOnce = 1u << 1,   // switches, groups, menus; clear for continuous kinds
        kOptionGroupSwitch = 1u << 2,
        kOptionAutomatable = 1u << 4,
        kOptionInHostTable = 1u << 5,
        kOptionMarksOwner = 1u << 6,
        kOptionEnabled = 1u << 10,
        kOptionStored = 1u << 15,
        kOptionStoredInPresets = 1u << 16,
        kOptionModulatable = 1u << 20,
        kOptionHasShortName = 1u << 21,
        kOptionGenericInPanels = 1u << 22,
        kOptionKeepLast = 1u << 23,
        kOptionKeepSecondLast = 1u << 24,
        kInitialOptions = 0x004F85D8u,
    };
    // Display flags (16-bit set).
    enum : uint16_t
    {
        kDisplayHiddenGroup = 1u << 0,
        kDisplayVisible = 1u << 1,
        kDisplayPanelBoundary = 1u << 3,
        kDisplayGenericKeys = 1u << 4,
        kInitialDisplay = 0x005E,
    };
    // Type codes of GetType.
    enum : int32_t { kTypeContinuous = 1, kTypeInteger = 2, kTypeMenu = 3, kTypeSwitch = 4, kTypeGroup = 7, kTypeTabs = 8 };

    YParameterBase() = default;
    YParameterBase(const YParameterBase&) = delete;
    YParameterBase& operator=(const YParameterBase&) = delete;
    ~YParameterBase() override = default;

    virtual int32_t GetType() const { return kTypeContinuous; }
    virtual YValue* GetValueObject() { return nullptr; }
    virtual YString GetHelpText() const { return YString(m_HelpText); }
    // Sets the processing target (hosts, automation).
    virtual void SetTargetNormalized(double x) = 0;
    // The ramp face: the same as SetTargetNormalized, for every kind of parameter.
    void SetAutomationTarget(double normalized) final { SetTargetNormalized(normalized); }
    // Sets the value the editor shows; true when it changed.
    virtual bool SetNormalized(double x) = 0;
    virtual double GetTargetNormalized() const { return GetNormalized(); }
    virtual double GetNormalized() const { return 0.0; }
    virtual void ResetTarget() {}
    virtual void ResetRamp() {}
    virtual double GetDefaultNormalized() const { return 0.5; }
    virtual int32_t GetStepCount() const { return 0; }
    virtual void Clamp() {}
    virtual void RandomizePanel() {}
    virtual void Randomize() {}
    virtual bool ScaleByGain(double) { return false; }
    virtual YParameterModulation* GetModulationBlock() const { return nullptr; }
    virtual YString GetName(bool shortForm) const;
    virtual bool HasName() const { return false; }
    virtual YString GetDisplayName(bool) const { return YString(); }
    virtual YString GetValueText() const { return NormalizedToText(GetNormalized()); }
    virtual YString NormalizedToText(double) const { return YString(); }
    virtual double TextToNormalized(const YString& text) const { return text.ToDouble(); }
    // Saves into or loads from the context's node; generic keys drop the id's number.
    virtual void Store(const YStoreContext&, bool) {}

    uint32_t GetOptions() const { return m_Options; }
    void SetOptions(uint32_t options) { m_Options = options; }
    bool HasOption(uint32_t bit) const { return (m_Options & bit) != 0; }
    void SetOption(uint32_t bit, bool on) { m_Options = on ? m_Options | bit : m_Options & ~bit; }
    uint16_t GetDisplayFlags() const { return m_DisplayFlags; }
    void SetDisplayFlag(uint16_t bit, bool on)
    {
        m_DisplayFlags = uint16_t(on ? m_DisplayFlags | bit : m_DisplayFlags & ~bit);
    }
    const YString4& GetId() const { return m_Id; }
    void SetHelpText(const YString& text) { m_HelpText = YString4(text); }
    YParameterOwner* GetOwner() const { return m_Owner; }
    YParameterBase* GetRingLink() const { return m_RingLink; }
    void SetRingLink(YParameterBase* next) { m_RingLink = next; }
    int32_t GetHostIndex() const { return m_HostIndex; }
    void SetHostIndex(int32_t index) { m_HostIndex = index; }
    // The integer tag: an editor and version hint that owners set at registration.
    int32_t GetTag() const { return m_Tag; }
    void SetTag(int32_t tag) { m_Tag = tag; }

    // Events, each run with {queue, the parameter as sender, 0}.
    YEventOfValue m_GUIUpdateEvent;       // queued for the GUI thread by PostGUIUpdate
    YEventOfValue m_ValueChangedEvent;    // run at once by NotifyChanged
    YEventOfValue m_EditedEvent;          // run at once by SetChanged for an edit
    YEventOfValue m_DirectChangeEvent;    // run by SetChanged instead of re-applying the target
    YEventOfValue m_HostAutomationEvent;  // connected by the host-parameter table
    YEventOfValue2 m_TouchEvent;          // touch automation

protected:
    int32_t m_Tag = 0;
    uint32_t m_Options = kInitialOptions;
    YParameterOwner* m_Owner = nullptr;
    YParameterBase* m_RingLink = nullptr;
    int32_t m_HostIndex = 0;
    YString4 m_Id;
    YString4 m_HelpText;
    uint16_t m_DisplayFlags = kInitialDisplay;
};

class YParameter : public YParameterBase
{
public:
    static constexpr int32_t kCallbackSlots = 8;

    YParameter() = default;
    ~YParameter() override;

    YString GetName(bool shortForm) const override;
    virtual void DetachControl() { m_Control = nullptr; }
    // Pushes the enabled and visible flags to the bound control.
    virtual void UpdateControl();
    virtual void RefreshControl() { UpdateControl(); }
    virtual double GetLimit() const { return 1.7e308; }

    // ---- registration and change notification ----

    // Names the parameter and appends it to the owner's list:
    // - display name "~": the id is set, the display name stays empty, and the parameter is not
    //   stored;
    // - id "~": the display name is set, the id stays empty, and the parameter is not stored;
    // - otherwise a non-empty id is set with the display name (the id when that is empty); an
    //   empty id changes neither.
    // The help text is always replaced; with an owner the parameter is appended to its list.
    void Register(YParameterOwner* owner, const YString& id, const YString& displayName, const YString& helpText);
    // Marks the owner (pending update) when the option asks for it, then runs the value-changed
    // event at once; returns the event's result.
    bool NotifyChanged();
    // Queues the GUI-update event unless it has no handler or one update is pending already;
    // returns true.
    bool PostGUIUpdate(double x = 0.0);
    // Announces a value that the caller already wrote: re-applies it as the target (or, for a
    // parameter in the host table that is not applied at once, runs the direct-change event),
    // then the edited event when edited, then a GUI update when asked.
    void SetChanged(bool edited, bool force, bool postGUIUpdate);

    // The attribute key: "#" + id (or "parameter" + id for the older form); generic keys lose
    // the leading and trailing blanks and digits of the id.
    YString GetReferenceText(bool storeFormat, bool generic) const;

    void SetShortName(const YString& name);
    const YString4& GetDisplayNameText() const { return m_DisplayName; }

    // Callback slots: index -1 marks an empty slot; an owned callable is deleted when the slot is
    // cleared or the parameter destroyed.
    void SetCallback(int32_t slot, int32_t index, std::unique_ptr<YParameterCallback> callback);
    void SetCallback(int32_t slot, int32_t index, YParameterCallback* borrowed);
    void ClearCallback(int32_t slot);
    YParameterCallback* GetCallback(int32_t slot) const { return m_Callbacks[slot].m_Pointer; }
    int32_t GetCallbackIndex(int32_t slot) const { return m_Callbacks[slot].m_Index; }

    // Appends the parameter to the list under group, then, when it has a modulation block, the
    // block's controls.
    void AddToAutomationList(YParameterAutomationList& list, const YString& group);

    void BindControl(YParameterControl* control) { m_Control = control; }
    YParameterControl* GetControl() const { return m_Control; }

    // Editor hints carried for the controls.
    uint8_t m_EditorKind = 0;
    uint8_t m_EditorSubKind = 0;
    uint8_t m_EditorOption = 1;
    int32_t m_EditorSize = 100;
    uint32_t m_Colour = 0x80808000u;

protected:
    // Whether Store takes part in this context: the stored flag, and for preset trees the
    // stored-in-presets flag.
    bool MayStore(const YStoreContext& context) const;

    YString4 m_DisplayName;
    YString4 m_ShortName;

    struct CallbackSlot
    {
        int32_t m_Index = -1;
        int32_t m_Kind = 0;  // 2: owned
        YParameterCallback* m_Pointer = nullptr;
    };
    CallbackSlot m_Callbacks[kCallbackSlots];
    YParameterControl* m_Control = nullptr;
};

// The base of the parameters that keep a separate value object: ramp state, limit, modulation
// block and the per-block rendering of the parameter's values.
class YParameterWithValue : public YParameter
{
public:
    ~YParameterWithValue() override;

    YParameterModulation* GetModulationBlock() const override { return m_Modulation.get(); }
    double GetLimit() const override { return m_Limit; }
    // The gain ramp of one block: start and step for sample i's factor start + i step; true when
    // the block ramps. The base answers no ramp.
    virtual bool GetGainRamp(int32_t n, double* start, double* step, double scale);

    // Gives the parameter its modulation block once, for the instance's modulation host, and
    // marks it modulatable; the block registers its controls with the parameter's owner. A
    // parameter that has a block keeps it: later calls do nothing. Runs where the owner builds
    // its parameters (a module's construction).
    void EnableModulation(YModulationHost* host);

    // The plain values of one block into out: a ramp from the block start to the block end
    // value in the value's interpolation domain (or a constant when they differ by less than
    // 1e-10 there), plus the voice's modulation when active, then through the curve and the
    // range. Takes no lock and allocates nothing.
    void RenderBlock(YModulationVoice* voice, int32_t n, float* out) const;

    // The block's values in value units (set by the plug-in's per-block interpolation).
    void SetBlockValues(double start, double end) { m_RampStart = start, m_RampEnd = end; }
    double GetBlockStart() const { return m_RampStart; }
    double GetBlockEnd() const { return m_RampEnd; }
    void SetModulationActive(bool active) { m_ModulationPresent = active; }
    void SetSmoothUnderModulation(bool smooth) { m_RampEnabled = smooth; }
    bool IsModulationActive() const { return m_ModulationPresent; }
    bool IsSmoothUnderModulation() const { return m_RampEnabled; }
    void SetLimit(double limit) { m_Limit = limit; }

    // The value object's range, for the block rendering.
    virtual double GetRangeMin() const = 0;
    virtual double GetRangeMax() const = 0;
    virtual const YValue& GetValue() const = 0;

protected:
    bool m_RampEnabled = false;
    bool m_ModulationPresent = false;
    double m_RampStart = 0.0;
    double m_RampEnd = 0.0;
    double m_Limit = 1.7e308;
    YParameterModulationPtr m_Modulation;
    int64_t m_Reserved64 = 0;
};

// FormatFrequency of 10^x: the value text of graphs whose axis is log10 of hertz.
YString FormatLogFrequency(double x);
