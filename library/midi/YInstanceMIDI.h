// The MIDI layer of one instance: its MIDI-learn assignments and note controllers and, when the
// instance class asks for one, its arpeggiator. It is the instance's MIDI hook, so the
// instance's MIDI operations reach it in this order for a played note: the arpeggiator's routing,
// the instance's attached MIDI processors, the instance's note core, then the controller
// assignments and the note controllers. Controllers, pressure and pitch bend reach the
// assignments after the instance's base handling.
//
// Its settings (the MIDI-learn keys and the "Arp" item) are sections of the instance's settings
// tree: it offers them through the instance's settings-sections face. A layer that owns more
// sections (multiparameters, LFOs) takes that face over and forwards the MIDI ones here.
//
// Made on the set-up thread (Attach), owned and destroyed by the instance.
#pragma once

#include "midi/YInstanceModulators.h"
#include "midi/YMIDILearn.h"
#include "plugin/YInstanceMIDIHook.h"
#include "plugin/YPluginSettingsSections.h"

#include <cstdint>
#include <memory>

class YArp;
class YAudioPlugin;
class YHostParameterTable;
struct YStoreContext;

class YInstanceMIDI : public YInstanceMIDIHook, public YPluginSettingsSections
{
public:
    // Makes the layer with count assignments and count note controllers (none for an inner
    // instance) and an arpeggiator when asked, and hands it to the instance, replacing any
    // earlier one; it becomes the instance's settings sections.
    static YInstanceMIDI& Attach(YAudioPlugin& owner, int32_t count, bool withArpeggiator);

    YInstanceMIDI(YAudioPlugin& owner, int32_t count, bool withArpeggiator);
    ~YInstanceMIDI() override;

    YMIDILearn& GetLearn() { return m_Learn; }
    // The instance's modulators (none until the instance class sets them up with its count).
    YInstanceModulators& GetModulators() { return m_Modulators; }
    // Null when the instance has none.
    YArp* GetArp() const { return m_Arp.get(); }

    // Publishes the arpeggiator's parameters (inside the host table's rebuild).
    void RegisterParameters(YHostParameterTable& table, int32_t baseTag);
    // Publishes the MIDI-learn rows (YMIDILearn::RegisterControllerParameters), after the
    // instance's other extra rows.
    void RegisterControllerParameters(YHostParameterTable& table) { m_Learn.RegisterControllerParameters(table); }

    // ---- YInstanceMIDIHook ----------------------------------------------------------------------
    void ProcessNotePerform(YMIDINoteEvent& event, bool perform) override;
    void ProcessSustainPedal(int32_t sampleOffset, double time, int32_t channel, bool pressed, double value) override;
    void ProcessNote(YMIDINoteEvent& event) override;
    void ProcessAftertouch(const YMIDINoteEvent& event) override;
    void ProcessPitchBend(int32_t channel, double bend) override;
    void ProcessMIDIController(int32_t channel, int32_t number, double value) override;
    void ProcessBlock(int32_t count) override;
    void Reset() override;
    bool UpdateModulationSources(int32_t) override { return m_Modulators.AreModulatorsActive(); }
    void ProcessModulationSources(float** inputs, int32_t count) override { m_Modulators.Process(inputs, count); }
    void SetupModulationSources() override { m_Modulators.SetupRun(); }
    void UpdateModulationSourcesEditor() override { m_Modulators.ProcessUpdate(); }
    // The learnt values' host reports and undo steps (YMIDILearn::DeliverReports).
    void DeliverReports() override { m_Learn.DeliverReports(); }

    // ---- YPluginSettingsSections: the MIDI sections ------------------------------------------------
    // Every assignment emptied (not from a preset tree when they ask to keep theirs), every note
    // controller reset, every modulator's targets removed.
    void ResetBeforeRestore(bool presetTree) override;
    // The modulators ("LFOs"): one item per modulator, its settings then its targets.
    int32_t GetItemCount(int32_t kind) override;
    bool IsItemInUse(int32_t kind, int32_t index) override;
    void StoreItemSettings(int32_t kind, int32_t index, const YStoreContext& context) override;
    void StoreItemParameters(int32_t kind, int32_t index, const YStoreContext& context) override;
    void ResetItem(int32_t kind, int32_t index) override;
    bool AreLFOsEnabled() override { return m_Modulators.IsModulationEnabled(); }
    void SetLFOsEnabled(bool on) override { m_Modulators.SetModulationEnabled(on); }
    void StoreControllers(const YStoreContext& context) override;
    bool HasArpeggiator() override { return m_Arp != nullptr; }
    // The "Arp" item's contents, Enabled included.
    void StoreArpeggiator(const YStoreContext& context) override;

private:
    // The pedal to the instance's attached processors only.
    void ForwardSustainPedal(int32_t sampleOffset, double time, int32_t channel, bool pressed, double value);
    // The arpeggiator when it is on; null otherwise.
    YArp* ActiveArp() const;

    YAudioPlugin& m_Owner;
    YMIDILearn m_Learn;
    // After the links it reaches its targets through; destroyed before them.
    YInstanceModulators m_Modulators{m_Owner, m_Learn};
    std::unique_ptr<YArp> m_Arp;
};
