// The per-instance state of a plug-in built from a description (the product, or any instance
// given a custom editor). Everything the description, the A/B comparison, the preset IDs with
// their current presets, the oversampling choice and the stored modules need is the presets'
// definition object, which this class is; it adds the custom editor's analyser and tuner displays
// with the lock that guards them against the audio path that feeds them.
#pragma once

#include "core/YCriticalSection.h"
#include "presets/YPluginDefinition.h"

#include <cstdint>
#include <memory>

// A display control of the custom editor (analyser or tuner) that the state object owns.
class YStateDisplay
{
public:
    virtual ~YStateDisplay() = default;
};

class YCustomPluginState : public YPluginDefinition
{
public:
    static constexpr int32_t kDisplayCount = 16;

    YCustomPluginState() = default;
    ~YCustomPluginState() override;

    // ---- displays of the custom editor ------------------------------------------------------
    YCriticalSection& GetDisplayLock() { return m_DisplayLock; }
    bool AreDisplaysActive() const { return m_DisplaysActive != 0; }
    void SetDisplaysActive(bool on) { m_DisplaysActive = on ? 1 : 0; }
    // Source numbers 1..16; null where none is registered.
    YStateDisplay* GetAnalyzerDisplay(int32_t source) const { return m_Analyzers[size_t(source - 1)].get(); }
    YStateDisplay* GetTunerDisplay(int32_t source) const { return m_Tuners[size_t(source - 1)].get(); }
    void SetAnalyzerDisplay(int32_t source, std::unique_ptr<YStateDisplay> display);
    void SetTunerDisplay(int32_t source, std::unique_ptr<YStateDisplay> display);
    // Deletes every display of both tables (tuners first, each from the last entry to the first).
    void ClearDisplays();

private:
    using DisplayTable = std::unique_ptr<YStateDisplay>[kDisplayCount];
    static void ClearTable(DisplayTable& table);

    uint8_t m_DisplaysActive = 0;
    YCriticalSection m_DisplayLock;
    DisplayTable m_Analyzers;
    DisplayTable m_Tuners;
};
