// Fakes for the modulation side: sources whose values a test sets, and an instance that holds
// them with its drift settings.
#pragma once

#include "parameters/YModulator.h"
#include "parameters/YModulatorList.h"
#include "parameters/YParameterModulation.h"

#include <functional>

// A source whose value at a sample offset is given by a function (constant by default); it
// counts its renderings.
class FakeModulator : public YModulator
{
public:
    explicit FakeModulator(const char* name, double value = 0.0, bool constant = true)
        : m_Constant(constant), m_Function([value](int32_t) { return value; })
    {
        SetName(YString::FromCString(name));
    }
    void SetFunction(std::function<double(int32_t)> f, bool constant)
    {
        m_Function = std::move(f);
        m_Constant = constant;
    }
    bool IsConstantForBlock(YModulationVoice*, void*, int32_t) override { return m_Constant; }
    double GetValue(YModulationVoice*, void*, YParameter*, int32_t offset, bool) override { return m_Function(offset); }
    void RenderBlock(YModulationVoice*, void*, YParameter*, float* buffer, int32_t n) override
    {
        ++m_Renders;
        for (int32_t i = 0; i < n; ++i) buffer[i] = float(m_Function(i));
    }

    bool m_Constant;
    std::function<double(int32_t)> m_Function;
    int m_Renders = 0;
};

class FakeModulationHost : public YModulationHost
{
public:
    YModulatorList* GetModulatorList() override { return &m_List; }
    DriftSettings GetDriftSettings() const override { return m_Drift; }

    YModulatorList m_List;
    DriftSettings m_Drift;
};
