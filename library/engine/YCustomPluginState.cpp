#include "engine/YCustomPluginState.h"

#include "core/YException.h"

YCustomPluginState::YCustomPluginState()
{
    m_AActive.SetRange(0, 1);
    m_BActive.SetRange(0, 1);
    m_Oversampling.SetRange(0, 3);
    RegisterPresetManager(YString());
}

YCustomPluginState::~YCustomPluginState()
{
    // The displays go first, under no lock: nothing feeds a state object that is being deleted.
    ClearDisplays();
}

void YCustomPluginState::RegisterPresetManager(const YString& id)
{
    m_PresetIds.push_back(id);
    for (int32_t slot = 0; slot < 2; ++slot)
    {
        m_PresetFolders[slot].push_back(YString());
        m_PresetNames[slot].push_back(YString("INIT"));
    }
}

int32_t YCustomPluginState::FindPresetManager(const YString& id) const
{
    for (size_t i = 0; i < m_PresetIds.size(); ++i)
        if (m_PresetIds[i].CompareNoCase(id) == 0) return int32_t(i);
    throw YException(YString("Unknown preset ID."));
}

void YCustomPluginState::UpdateABSwitches()
{
    m_AActive.Set(m_CurrentSlot == 0 ? 1 : 0);
    m_BActive.Set(m_CurrentSlot == 1 ? 1 : 0);
}

void YCustomPluginState::SetAnalyzerDisplay(int32_t source, std::unique_ptr<YStateDisplay> display)
{
    if (source < 1 || source > kDisplayCount) throw YException(YString("Analyzer has invalid source."));
    m_Analyzers[size_t(source - 1)] = std::move(display);
}

void YCustomPluginState::SetTunerDisplay(int32_t source, std::unique_ptr<YStateDisplay> display)
{
    if (source < 1 || source > kDisplayCount) throw YException(YString("Analyzer has invalid source."));
    m_Tuners[size_t(source - 1)] = std::move(display);
}

void YCustomPluginState::ClearTable(DisplayTable& table)
{
    for (int32_t i = kDisplayCount - 1; i >= 0; --i) table[i].reset();
}

void YCustomPluginState::ClearDisplays()
{
    ClearTable(m_Tuners);
    ClearTable(m_Analyzers);
}
