// The second row of small typed parameters, each changing only how a value is shown, typed or
// curved: phase in degrees, linear gain in decibels, frequency in hertz, signed values, stereo
// positions, log10 frequencies shown in hertz, integers shown as powers of two or with a word at
// their minimum, and the tab parameter that only remembers a selected tab.
#pragma once

#include "parameters/YParameterDouble.h"
#include "parameters/YParameterMenu.h"

// A fraction of a cycle, shown in degrees and percent; typed in degrees.
class YValuePhase : public YValueDouble
{
public:
    using YValueDouble::YValueDouble;
    YString FormatValue() const override;
    bool ParseText(const YString& text) override;
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;
};

class YParameterPhase : public YParameterDouble
{
public:
    YParameterPhase(double min = 0.0, double max = 1.0, double* variable = nullptr);
};

// A linear gain shown in decibels ("silence" at 0); typed in decibels.
class YValueLinearGain : public YValueDouble
{
public:
    using YValueDouble::YValueDouble;
    YString FormatValue() const override;
    bool ParseText(const YString& text) override;
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;
};

class YParameterLinearGain : public YParameterDouble
{
public:
    YParameterLinearGain(double min = 0.0, double max = 1.0, double* variable = nullptr);
};

// A linear gain whose processing ramps it per block: start = previous * g, step towards the
// target * g.
class YParameterLinearGainRamped : public YParameterLinearGain
{
public:
    using YParameterLinearGain::YParameterLinearGain;
    bool ScaleByGain(double gain) override;
    bool GetGainRamp(int32_t n, double* start, double* step, double scale) override;
};

// Hertz on the frequency value's logarithmic curve, typed with ParseFrequencyText. The target
// follows the same curve as the shown value.
class YParameterFrequency : public YParameterFrequencyMinText
{
public:
    using YParameterFrequencyMinText::YParameterFrequencyMinText;
};

// A signed value: "0" without a sign near zero, else the format "{0;+.02}"; origin 0.5.
class YValueSigned : public YValueDouble
{
public:
    YValueSigned(const YValueBinding& binding, double min, double max);
    YString FormatValue() const override;
    YString NormalizedToText(double x) const override;
};

class YParameterSigned : public YParameterDouble
{
public:
    YParameterSigned(double min = -1.0, double max = 1.0, double* variable = nullptr);
};

// A stereo position -1..1: "center", "25% right", "100% left"; typed as percent.
class YValuePan : public YValuePercent
{
public:
    using YValuePercent::YValuePercent;
    YString FormatValue() const override;
    YString NormalizedToText(double x) const override;
};

class YParameterPan : public YParameterDouble
{
public:
    YParameterPan(double min = -1.0, double max = 1.0, double* variable = nullptr);
};

// log10 of a frequency in hertz, shown and typed in hertz. Texts that read as 0 Hz or less are
// refused.
class YValueLogFrequencyHz : public YValueDouble
{
public:
    using YValueDouble::YValueDouble;
    YString FormatValue() const override;
    bool ParseText(const YString& text) override;
    bool SetFromDuration(double seconds) override;
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;
};

// An integer whose minimum shows a word.
class YValueIntMinText : public YValueInt
{
public:
    using YValueInt::YValueInt;
    YString FormatValue() const override;
    YString NormalizedToText(double x) const override;
    void SetMinimumText(const YString& text) { m_MinimumText = text; }
    const YString& GetMinimumText() const { return m_MinimumText; }

private:
    YString m_MinimumText;
};

class YParameterIntMinText : public YParameterInt
{
public:
    YParameterIntMinText(int32_t min, int32_t max, const YString& minimumText);
    YString NormalizedToText(double x) const override;
    YValueIntMinText& MinText() { return static_cast<YValueIntMinText&>(*m_Value); }
};

// An index i shown as 2^i; typed numbers choose floor(log2 n) (0 below 2).
class YParameterPowerOfTwo : public YParameterInt
{
public:
    YParameterPowerOfTwo(int32_t minIndex, int32_t maxIndex);
    // The current value shows its power as well, not the index.
    YString GetValueText() const override { return NormalizedToText(GetNormalized()); }
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;
};

// Remembers the selected tab of a tab set; stored under the reference text + "Tab".
class YParameterTabs : public YParameter
{
public:
    int32_t GetType() const override { return kTypeTabs; }
    void SetTargetNormalized(double) override { NotifyChanged(); }
    bool SetNormalized(double x) override { return PostGUIUpdate(x); }
    void Store(const YStoreContext& context, bool force) override;
    void DetachControl() override
    {
        m_Control = nullptr;
        m_SecondControl = nullptr;
    }

    int32_t GetTab() const { return m_Tab; }
    void SetTab(int32_t tab) { m_Tab = tab; }
    void BindSecondControl(YParameterControl* control) { m_SecondControl = control; }

private:
    int32_t m_Tab = 0;
    YParameterControl* m_SecondControl = nullptr;
};
