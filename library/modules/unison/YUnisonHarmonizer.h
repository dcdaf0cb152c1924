// The unison module's harmonizer: its panel ("Harmonizer" with its enable switch, MIDI channel,
// scale root and type, voicing set, "Select lower", "Toggle voices"), the twelve voicing sets of
// eight (interval, level) entries, the scale tables, its own tuning table, the MIDI control
// (low notes edit the custom scale and pick the voicing set, higher notes set the root) and its
// stored keys ("CustomScale", "VSCount", the older "Voice" sub-items, "Tuning").
//
// Threads: registration and the panel handlers run on the host main (editor) thread; ProcessNote
// and the frame process's reads (SnapToScale, the sets) on the host audio thread, without locks.
// The active scale is written by both (a whole-byte write per flag); the voicing counts are
// written only by Store, under the instance's locks.
#pragma once

#include "core/YEvent.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterMenu.h"
#include "parameters/YParameterSwitch.h"
#include "plugin/YAudioPluginEnvironment.h"

#include <cstdint>

class YAudioPlugin;
class YParameterControl;
struct YMIDINoteEvent;
struct YStoreContext;

// The stored lists of the harmonizer: 12 flags or 8 integers as attributes name + (first + i); a
// load reads the "value" of a sub-item so named before the attribute. Flags: empty or "0..." is
// off. Integers: an optional '-' and the leading decimal digits (none: 0).
void StoreFlagList(const YStoreContext& context, uint8_t* flags, const YString& name, int32_t first);
void StoreIntList(const YStoreContext& context, int32_t* values, const YString& name, int32_t first);

class YUnisonHarmonizer : public YEventListener
{
public:
    static constexpr int32_t kSetCount = 12;
    static constexpr int32_t kEntryCount = 8;
    static constexpr int32_t kNoteClassCount = 12;
    static constexpr int32_t kIntervalRange = 12;
    // SnapToScale's answer when no scale note lies within six semitones.
    static constexpr int32_t kNoNote = -256;
    // "MIDI Channel" items: "None", "1" to "16", "All Channels".
    static constexpr int32_t kMIDIChannelNone = 0;
    static constexpr int32_t kMIDIChannelAll = 17;
    // "Type" items.
    enum ScaleType : int32_t { kChromatic = 0, kMajor = 1, kMinor = 2, kCustom = 3 };

    struct VoicingSet
    {
        YParameterInt intervals[kEntryCount];
        YParameterVolume levels[kEntryCount];
        // Entries 0 .. count - 1 are in use; 1..8.
        int32_t count = kEntryCount;
    };

    YUnisonHarmonizer();
    ~YUnisonHarmonizer() override;

    // Host main thread, once: the panel and its six parameters, the scale tables; the owner is
    // remembered for the editor repaint. useOwnTuning follows the owner's environment (its
    // tuning reference zero: the harmonizer's own table).
    void RegisterParameters(YAudioPlugin* owner, const YString& panelName, const YString& helpText,
        int32_t defaultMIDIChannel, int32_t switchVersion, int32_t channelVersion);
    // Host main thread, once, after the module's hidden end panel: the 192 entry parameters.
    void RegisterVoicingSets(YAudioPlugin* owner, const YString& levelName, int32_t version);

    // The note that a base note plus an interval snaps to in the active scale at the root: the note
    // itself when in the scale, else the nearest scale note within five semitones (the lower one
    // first with selectLower), else six away, else kNoNote. Audio thread.
    int32_t SnapToScale(int32_t note, int32_t root, bool selectLower) const;

    // MIDI control (audio thread): true when the note was taken.
    bool ProcessNote(const YMIDINoteEvent& event);

    // Editor side (host main thread): bind the voice-count value and the entry controls to the
    // selected set and enable the entries in use; the panel handlers.
    void UpdateEntryControls();
    // The custom-scale control is enabled exactly with the type Custom.
    void UpdateCustomScaleControl();
    void OnScaleTypeChanged(const YEventValue& args);
    void OnVoicingChanged(const YEventValue& args);
    void RefreshEntryControls(const YEventValue& args);
    // The controls the editor binds (null: none).
    void SetCustomScaleControl(YParameterControl* control) { m_CustomScaleControl = control; }
    void SetEntryControl(int32_t entry, YParameterControl* interval, YParameterControl* level);

    // The custom scale, set counts, older voicing layout and tuning table of the stored settings.
    // Under the instance's locks.
    void Store(const YStoreContext& context);

    // ---- state the frame process reads --------------------------------------------------------
    bool IsEnabled() const { return m_Panel.Get(); }
    int32_t GetRoot() const;
    bool SelectsLower() const { return m_SelectLower.Get(); }
    // The selected set (the "Voicing" value limited to 1..12).
    const VoicingSet& GetSelectedSet() const;
    const VoicingSet& GetSet(int32_t index) const { return m_Sets[index]; }
    VoicingSet& GetSet(int32_t index) { return m_Sets[index]; }
    const uint8_t* GetActiveScale() const { return m_ActiveScale; }
    void SetActiveScaleFlag(int32_t i, uint8_t value) { m_ActiveScale[i] = value; }
    bool IsScaleChanged() const { return m_ScaleChanged != 0; }
    void ClearScaleChanged() { m_ScaleChanged = 0; }
    bool UsesOwnTuning() const { return m_UseOwnTuning != 0; }
    const YTuningTable& GetTuning() const { return m_Tuning; }
    YTuningTable& GetTuning() { return m_Tuning; }
    const YValueInt& GetVoiceCountValue() const { return m_VoiceCount; }

    // ---- parameters, in registration order ----------------------------------------------------
    YParameterMenu m_MIDIChannel;
    YParameterGroup m_Panel;
    YParameterMenu m_Scale;
    YParameterMenu m_Type;
    YParameterInt m_Voicing;
    YParameterSwitch m_SelectLower;
    YParameterSwitch m_ToggleVoices;

private:
    void RegisterVoicingSet(VoicingSet& set, YAudioPlugin* owner, int32_t index, int32_t count,
        const int32_t* intervals, const YString& levelName, int32_t version);
    void ApplyScaleType();
    void LoadOlderVoicings(const YStoreContext& context);

    uint8_t m_ActiveScale[kNoteClassCount] = {};
    VoicingSet m_Sets[kSetCount];
    // Not a parameter: pointed at the selected set's count, so that one control edits it.
    YValueInt m_VoiceCount;
    YParameterControl* m_IntervalControls[kEntryCount] = {};
    YParameterControl* m_LevelControls[kEntryCount] = {};
    YParameterControl* m_CustomScaleControl = nullptr;
    YTuningTable m_Tuning = YTuningTable::EqualTemperament();
    uint8_t m_ScaleChanged = 0;
    uint8_t m_UseOwnTuning = 1;
    YAudioPlugin* m_Owner = nullptr;
};
