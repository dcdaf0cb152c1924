// A frequency parameter on a logarithmic scale: normalized x and frequency f relate by
// f = exp(ln(min) + x (ln(max) - ln(min))). It is stored, and modulated, as log10 of the
// frequency, so that modulators move it in decades.
#pragma once

#include "parameters/YParameterDouble.h"

class YParameterLogScale : public YParameterDouble
{
public:
    // Hertz over min..max (20..20000 unless given) with the default given; the owner usually
    // sets the real range and default when it registers the parameter.
    explicit YParameterLogScale(double min = 20.0, double max = 20000.0, double defaultValue = 20.0,
                                double* variable = nullptr);
    ~YParameterLogScale() override;

    YValueFrequency& Frequency() { return static_cast<YValueFrequency&>(*m_Value); }

    // log10 of the frequency.
    double ToStorageValue(double value) const override { return ToModulationDomain(value); }
    // 10^y, snapped to min or max within 0.0001 Hz of either.
    double FromStorageValue(double stored) const override { return FromModulationDomain(stored); }
    double ToModulationDomain(double frequency) const;
    double FromModulationDomain(double y) const;

    // Sets range and default together (ranges of this kind are set at registration).
    void SetRangeAndDefault(double min, double max, double defaultValue);
};
