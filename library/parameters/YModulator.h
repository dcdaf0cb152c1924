// A modulation source of the plug-in (LFO, envelope, follower ...), as the parameter modulation
// blocks see it. The modulators themselves live with the MIDI and modulator code above this area;
// they derive from this interface so that a block can ask them for values and blocks without
// knowing their kind.
//
// Every call runs on the audio thread for one voice (YModulatorList.h). The state area is the
// voice's per-source state record, or null when the voice keeps none for this source.
#pragma once

#include "core/YString.h"
#include "parameters/YParameter.h"

#include <cstdint>

class YModulationVoice;

class YModulator
{
public:
    YModulator() = default;
    YModulator(const YModulator&) = delete;
    YModulator& operator=(const YModulator&) = delete;
    virtual ~YModulator() = default;

    // Whether every request renders again (false: one rendering serves a voice's whole block).
    virtual bool RendersPerRequest() const { return false; }
    // Whether the source's value stays the same over the next n samples.
    virtual bool IsConstantForBlock(YModulationVoice* voice, void* state, int32_t n) = 0;
    // The source value (0..1) at a sample offset of the current block.
    virtual double GetValue(YModulationVoice* voice, void* state, YParameter* owner, int32_t offset, bool live) = 0;
    // Renders n samples of the source into buffer.
    virtual void RenderBlock(YModulationVoice* voice, void* state, YParameter* owner, float* buffer, int32_t n) = 0;

    const YString& GetName() const { return m_Name; }
    void SetName(const YString& name) { m_Name = name; }
    // Hold for block: the source counts as constant for every block.
    bool IsHeldForBlock() const { return m_HoldForBlock; }
    void SetHeldForBlock(bool hold) { m_HoldForBlock = hold; }
    // The optional enable switch (not owned): a source whose switch exists and is off contributes
    // nothing.
    void SetEnableSwitch(const YParameterBase* enable) { m_EnableSwitch = enable; }
    bool IsSwitchedOff() const { return m_EnableSwitch && m_EnableSwitch->GetNormalized() < 0.5; }

private:
    YString m_Name;
    bool m_HoldForBlock = false;
    const YParameterBase* m_EnableSwitch = nullptr;
};
