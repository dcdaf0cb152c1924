// A continuous value that hands its block conversions to another value object: a parameter link
// or a MIDI controller assignment turns a block of normalized positions into the plain values of
// the value it drives, with that value's own curve and range. Without a value to refer to it
// converts with its own range and curve.
//
// Everything but the block conversions is the continuous value's own (its number, range, texts
// and storage). The referred value must outlive the reference or be unlinked first.
#pragma once

#include "parameters/YValueDouble.h"

class YLinkedValue : public YValueDouble
{
public:
    YLinkedValue() = default;
    YLinkedValue(const YValueBinding& binding, double min, double max, const YString4& format)
        : YValueDouble(binding, min, max, format)
    {
    }

    // The value whose conversions are used; null: this value's own.
    void Link(const YValueDouble* referred) { m_Referred = referred; }
    const YValueDouble* GetLinked() const { return m_Referred; }

    // Any thread that may use the referred value; they allocate nothing.
    void NormalizedToValueArray(double* p, int32_t n) const override;
    void NormalizedToValueArrayFloat(float* p, int32_t n) const override;

private:
    const YValueDouble* m_Referred = nullptr;
};
