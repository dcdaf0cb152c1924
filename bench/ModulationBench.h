// What the modulation benchmarks share: a source that renders a slow sine per request, and an
// instance side that holds the sources without drift.
#pragma once

#include "parameters/YModulator.h"
#include "parameters/YModulatorList.h"
#include "parameters/YParameterModulation.h"

#include <cmath>

class BenchSine : public YModulator
{
public:
    bool IsConstantForBlock(YModulationVoice*, void*, int32_t) override { return false; }
    double GetValue(YModulationVoice*, void*, YParameter*, int32_t offset, bool) override
    {
        return 0.5 + 0.5 * std::sin(offset * 0.01);
    }
    void RenderBlock(YModulationVoice*, void*, YParameter*, float* buffer, int32_t n) override
    {
        for (int32_t i = 0; i < n; ++i) buffer[i] = float(0.5 + 0.5 * std::sin(i * 0.01));
    }
};

class BenchModulationHost : public YModulationHost
{
public:
    YModulatorList* GetModulatorList() override { return &m_List; }
    DriftSettings GetDriftSettings() const override { return DriftSettings(); }
    YModulatorList m_List;
};
