// On/off parameters: the plain switch and the group switch that heads a panel of parameters
// (which can own the panel's randomizer and preset record). Neither has a separate processing
// target: the shown value is what processing reads, and a change applies at once.
#pragma once

#include "parameters/YParameter.h"

#include <memory>

// A switch's or group's stored state: the value, its default and the changed mark, over a bound
// boolean (the parameter's own or a module variable).
struct YSwitchState
{
    uint8_t m_Own = 0;
    uint8_t* m_Value = &m_Own;
    uint8_t m_Changed = 0;
    uint8_t m_Default = 0;

    bool Get() const { return *m_Value != 0; }
};

class YParameterSwitch : public YParameter
{
public:
    YParameterSwitch() = default;
    ~YParameterSwitch() override;

    int32_t GetType() const override { return kTypeSwitch; }
    void SetTargetNormalized(double) override { NotifyChanged(); }
    // On when x >= 0.5; a change runs the GUI update and the value-changed event.
    bool SetNormalized(double x) override;
    double GetNormalized() const override { return m_State.Get() ? 1.0 : 0.0; }
    double GetDefaultNormalized() const override { return m_State.m_Default ? 1.0 : 0.0; }
    int32_t GetStepCount() const override { return 2; }
    YParameterModulation* GetModulationBlock() const override { return m_Modulation.get(); }
    YString GetValueText() const override { return NormalizedToText(GetNormalized()); }
    YString NormalizedToText(double x) const override;
    // Only the text "0" reads as off.
    double TextToNormalized(const YString& text) const override;
    void Store(const YStoreContext& context, bool force) override;

    // Registration: applied at once; default and value = value; the option bits from flag.
    void Register(YParameterOwner* owner, const YString& id, const YString& displayName, const YString& helpText,
                  bool value, int32_t intOption, bool flag);
    // Stores under a key and default the caller gives (an 8-bit 0 or 1); no flags, no events.
    void StoreAttribute(const YStoreContext& context, const YString& key, bool defaultValue);

    bool Get() const { return m_State.Get(); }
    void Set(bool on) { *m_State.m_Value = on ? 1 : 0, m_State.m_Changed = 1; }
    void Bind(uint8_t* variable) { m_State.m_Value = variable ? variable : &m_State.m_Own; }
    bool GetDefault() const { return m_State.m_Default != 0; }
    bool IsChanged() const { return m_State.m_Changed != 0; }
    uint8_t GetSwitchOptions() const { return m_SwitchOptions; }
    int32_t GetSecondValue() const { return m_SecondValue; }

protected:
    YSwitchState m_State;
    YParameterModulationPtr m_Modulation;
    uint8_t m_SwitchOptions = 0;
    int32_t m_SecondValue = 0;
    int64_t m_Reserved64 = 0;
};

// The panel's preset manager of a group: saves and loads the group's current preset and follows
// the preset folder. Built by the editor's preset layer.
class YGroupPresets
{
public:
    virtual ~YGroupPresets() = default;
    // Saves or loads the current preset ("CurrentPresetID", "CurrentPresetName") in the node.
    virtual void StoreCurrentPreset(const YStoreContext& context) = 0;
    // Preset files may have changed.
    virtual void NotifyPresetFiles() = 0;
    // Reloads the folder's index and refreshes the manager's state.
    virtual void Reload() = 0;
};

// The panel record of a group: its randomizer.
class YPanelRandomizer
{
public:
    virtual ~YPanelRandomizer() = default;
    virtual void Randomize() = 0;
};

class YParameterGroup : public YParameter
{
public:
    enum : uint8_t
    {
        kGroupNotBoundary = 1u << 2,  // the group does not end a panel's run of parameters
        kGroupShowValue = 1u << 4,    // UpdateControl also shows the value on the control
        kGroupOption = 1u << 5,       // the registration's option argument
    };
    enum : uint8_t
    {
        kPanelStoreValue = 1u << 0,
        kPanelStoreCollapsed = 1u << 1,
        kPanelCollapsedByDefault = 1u << 2,
    };

    YParameterGroup() = default;
    ~YParameterGroup() override;

    int32_t GetType() const override { return kTypeGroup; }
    void SetTargetNormalized(double) override { NotifyChanged(); }
    // As the switch's, without the value-changed event.
    bool SetNormalized(double x) override;
    double GetNormalized() const override { return m_State.Get() ? 1.0 : 0.0; }
    double GetDefaultNormalized() const override { return m_State.m_Default ? 1.0 : 0.0; }
    int32_t GetStepCount() const override { return 2; }
    void RandomizePanel() override;
    YString GetValueText() const override { return NormalizedToText(GetNormalized()); }
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;
    void Store(const YStoreContext& context, bool force) override;
    void DetachControl() override;
    void UpdateControl() override;
    void RefreshControl() override;
    // Reloads the group's presets (nothing without presets).
    void ReloadPresets();

    // Registration: the value is not stored; default and value off.
    void Register(YParameterOwner* owner, const YString& id, const YString& displayName, const YString& helpText,
                  bool option);
    // Registration with a stored value that is also the default.
    void RegisterWithValue(YParameterOwner* owner, const YString& id, const YString& displayName,
                           const YString& helpText, bool option, bool value);
    // A group that is never stored and shown hidden.
    void RegisterHidden(YParameterOwner* owner, const YString& displayName);

    void SetPresets(std::unique_ptr<YGroupPresets> presets) { m_Presets = std::move(presets); }
    YGroupPresets* GetPresets() const { return m_Presets.get(); }
    void SetRandomizer(std::unique_ptr<YPanelRandomizer> randomizer) { m_Randomizer = std::move(randomizer); }
    void SetPanelControl(YParameterControl* control) { m_PanelControl = control; }
    YParameterControl* GetPanelControl() const { return m_PanelControl; }

    bool Get() const { return m_State.Get(); }
    void Set(bool on) { *m_State.m_Value = on ? 1 : 0, m_State.m_Changed = 1; }
    void Bind(uint8_t* variable) { m_State.m_Value = variable ? variable : &m_State.m_Own; }
    bool GetDefault() const { return m_State.m_Default != 0; }
    uint8_t GetGroupFlags() const { return m_GroupFlags; }
    uint8_t GetGroupOptions() const { return m_GroupOptions; }
    void SetGroupOption(uint8_t bit, bool on) { m_GroupOptions = uint8_t(on ? m_GroupOptions | bit : m_GroupOptions & ~bit); }
    uint8_t GetPanelOptions() const { return m_PanelOptions; }
    void SetPanelOptions(uint8_t options) { m_PanelOptions = options; }
    uint8_t GetCollapsed() const { return m_Collapsed; }
    void SetCollapsed(uint8_t collapsed) { m_Collapsed = collapsed; }
    // How many columns the editor lays the panel's parameters out in (0: its own choice).
    uint8_t GetPanelColumns() const { return m_PanelColumns; }
    void SetPanelColumns(uint8_t columns) { m_PanelColumns = columns; }

private:
    void ResetPanelState();

    YSwitchState m_State;
    uint8_t m_GroupFlags = 0;
    uint8_t m_GroupOptions = 0;
    uint8_t m_PanelOptions = 0;
    uint8_t m_Collapsed = 0;
    uint8_t m_PanelColumns = 0;
    std::unique_ptr<YPanelRandomizer> m_Randomizer;
    std::unique_ptr<YGroupPresets> m_Presets;
    YParameterControl* m_PanelControl = nullptr;
};
