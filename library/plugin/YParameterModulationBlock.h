// A parameter's modulation block in the form the generators' and modulation effects' settings
// use: the modulation signal of a block (ProcessBlock, the modulation classes') is added to the
// parameter's per-sample normalized values, in the log-frequency domain for frequency
// parameters, and the result is wrapped into [0, 1) or clamped to [0, 1]. It is the last step of
// YParameterWithValue::RenderBlock (through ApplyBlock).
#pragma once

#include "parameters/YParameter.h"

#include <cstdint>

class YParameterModulationBlock : public YParameterModulation
{
public:
    // Mode values: 1 adds the modulation to a frequency (20 Hz to 20 kHz, logarithmic values).
    static constexpr int32_t kModeLogFrequency = 1;

    // ApplyBlock's body: applies the block's modulation to n normalized values in place.
    void ModulateBlock(void* context, float* values, int32_t n);
    void ApplyBlock(void* context, float* block, int32_t n) override { ModulateBlock(context, block, n); }
    void Store(const YStoreContext&) override {}

    // The modulation signal of the next n samples (the sources' sum times the amount).
    virtual void ProcessBlock(void* context, float* modulation, int32_t n) = 0;
    // Without assigned sources the block still modulates while the owner's modulation is on, not
    // suspended, and the amount is above 1e-8.
    virtual bool IsActive(void* context) const { return context != nullptr && m_Amount > 1e-8; }

    bool m_Enabled = true;
    int32_t m_SourceCount = 0;
    int32_t m_Mode = 0;
    bool m_Wrap = false;
    double m_Amount = 0.0;
};
