#include "engine/YCustomPluginState.h"

#include "core/YException.h"

YCustomPluginState::~YCustomPluginState()
{
    // The displays go first, under no lock: nothing feeds a state object that is being deleted.
    ClearDisplays();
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
