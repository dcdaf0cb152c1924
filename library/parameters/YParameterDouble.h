// Continuous parameters: plain numbers, percentages, times, frequencies, levels, ratios, decibel
// values, log frequencies and quality factors. Each pairs YParameterDouble's target handling
// with a value object (YValueDouble.h) that decides the curve and the texts.
//
// The processing target is a double that the target pointer points to: the parameter's own
// storage or a variable of the owning module. The previous value is where the next block's ramp
// starts. Reading the target and the gain ramps take no lock and allocate nothing.
#pragma once

#include "parameters/YParameter.h"
#include "parameters/YValueDouble.h"

#include <memory>

class YParameterDouble : public YParameterWithValue
{
public:
    // A plain value 0..1.
    YParameterDouble();
    explicit YParameterDouble(std::unique_ptr<YValueDouble> value);
    ~YParameterDouble() override;

    YValue* GetValueObject() override { return m_Value.get(); }
    const YValue& GetValue() const override { return *m_Value; }
    YValueDouble& Value() { return *m_Value; }
    const YValueDouble& Value() const { return *m_Value; }
    double GetRangeMin() const override { return m_Value->GetMin(); }
    double GetRangeMax() const override { return m_Value->GetMax(); }

    void SetTargetNormalized(double x) override;
    bool SetNormalized(double x) override;
    double GetTargetNormalized() const override;
    double GetNormalized() const override { return m_Value->GetNormalized(); }
    void ResetTarget() override;
    void ResetRamp() override { m_Previous = m_Value->Get(); }
    double GetDefaultNormalized() const override;
    void Clamp() override { m_Value->Clamp(); }
    bool ScaleByGain(double gain) override;
    YString GetValueText() const override { return m_Value->FormatValue(); }
    YString NormalizedToText(double x) const override { return m_Value->NormalizedToText(x); }
    double TextToNormalized(const YString& text) const override { return m_Value->TextToNormalized(text); }
    void Store(const YStoreContext& context, bool generic) override;
    bool GetGainRamp(int32_t n, double* start, double* step, double scale) override;
    // The number written to storage for a value, and back.
    virtual double ToStorageValue(double value) const { return value; }
    virtual double FromStorageValue(double stored) const { return stored; }

    // Registration: as YParameter::Register, then the parameter is interpolated (not applied at
    // once), its ramp bits are cleared and target and previous value start at the default.
    void Register(YParameterOwner* owner, const YString& id, const YString& displayName, const YString& helpText);
    // Stores under a key and default the caller gives; loading sets value and target.
    void StoreAttribute(const YStoreContext& context, const YString& key, double defaultValue);
    // StoreAttribute with the id (the display name when the id is empty) and the value's default.
    void StoreByName(const YStoreContext& context);

    // Host audio thread: the value at a sample offset of the current block for a voice. Without
    // a modulation block or with modulation inactive, the target untouched; otherwise the
    // block's start value, normalized through the curve, moved by the modulation in its domain
    // (wrapped or limited to 0..1) and mapped back into the range. No lock, no allocation.
    double GetModulatedValue(YModulationVoice* voice, int32_t offset);

    // The processing target and where it lives.
    double GetTarget() const { return *m_Target; }
    void SetTarget(double value) { *m_Target = value, m_TargetChanged = 1; }
    void BindTarget(double* variable) { m_Target = variable ? variable : &m_TargetStorage; }
    double GetPrevious() const { return m_Previous; }
    // Where the next block's ramp starts (the block helpers of the instances keep it here).
    void SetPrevious(double value) { m_Previous = value; }
    bool IsTargetChanged() const { return m_TargetChanged != 0; }
    void ClearTargetChanged() { m_TargetChanged = 0; }
    uint8_t GetRampBits() const { return m_RampBits; }
    void SetRampBits(uint8_t bits) { m_RampBits = uint8_t(bits & 7); }

protected:
    // How ScaleByGain and GetGainRamp treat the value: not at all, as decibels or as the square
    // root of a linear gain.
    enum class GainKind { kNone, kDecibels, kLevel };
    // Whether the target follows the value's own normalized mapping (the logarithmic frequency
    // kinds) instead of min + (max - min) curve(x).
    bool m_LogarithmicTarget = false;
    GainKind m_GainKind = GainKind::kNone;

    // The target in normalized form, and the reverse, under the class's mapping.
    double TargetOf(double x) const;
    double NormalizedOfValue(double v) const;
    double Gain(double v) const;
    // Loads v (limited to the range; the default when v is no number) into target and value
    // without running any event.
    void LoadValue(double v);

    std::unique_ptr<YValueDouble> m_Value;
    double m_Previous = 0.0;
    double m_TargetStorage = 0.0;
    double* m_Target = &m_TargetStorage;
    uint8_t m_TargetChanged = 0;
    uint8_t m_RampBits = 0;
};

// Decibels, with ScaleByGain and GetGainRamp in decibels (format "{+0.2} dB", -24..24 by default).
class YParameterDoubleRamped : public YParameterDouble
{
public:
    YParameterDoubleRamped(double min = -24.0, double max = 24.0, double* variable = nullptr);
};

class YParameterPercent : public YParameterDouble
{
public:
    YParameterPercent(double min = 0.0, double max = 1.0, double* variable = nullptr);
    YValuePercent& Percent() { return static_cast<YValuePercent&>(*m_Value); }
};

class YParameterTime : public YParameterDouble
{
public:
    YParameterTime(double min = 0.0, double max = 1.0, double* variable = nullptr);
    YValueTime& Time() { return static_cast<YValueTime&>(*m_Value); }
};

// Seconds on a square curve whose minimum shows its text: "Peak" as this constructor builds it.
class YParameterTimeMinText : public YParameterTime
{
public:
    YParameterTimeMinText();
};

// Seconds on a quartic curve whose minimum shows its text ("Off" unless set).
class YParameterTimeQuarticMinText : public YParameterTime
{
public:
    YParameterTimeQuarticMinText(double min = 0.0, double max = 1.0, const YString& minimumText = YString("Off"));
};

// Hertz with a logarithmic target and a minimum (or maximum) text.
class YParameterFrequencyMinText : public YParameterDouble
{
public:
    YParameterFrequencyMinText(double min = 20.0, double max = 20000.0, double defaultValue = 1000.0,
                               double* variable = nullptr);
    YValueFrequency& Frequency() { return static_cast<YValueFrequency&>(*m_Value); }
};

class YParameterFrequencyMaxText : public YParameterFrequencyMinText
{
public:
    YParameterFrequencyMaxText(double min = 20.0, double max = 20000.0, double defaultValue = 1000.0,
                               double* variable = nullptr);
};

// The same, storing log10 of the value; loading snaps to the range ends within 0.0001 Hz.
class YParameterFrequencyMinTextLog : public YParameterFrequencyMinText
{
public:
    using YParameterFrequencyMinText::YParameterFrequencyMinText;
    double ToStorageValue(double value) const override;
    double FromStorageValue(double stored) const override;
};

class YParameterFrequencyMaxTextLog : public YParameterFrequencyMaxText
{
public:
    using YParameterFrequencyMaxText::YParameterFrequencyMaxText;
    double ToStorageValue(double value) const override;
    double FromStorageValue(double stored) const override;
};

// The square root of a linear gain, shown in decibels.
class YParameterVolume : public YParameterDouble
{
public:
    YParameterVolume(double min = 0.0, double max = 1.0, double* variable = nullptr);
};

// A volume with ScaleByGain and GetGainRamp on linear gains (the square of the value).
class YParameterVolumeRamped : public YParameterVolume
{
public:
    YParameterVolumeRamped(double min = 0.0, double max = 1.0, double* variable = nullptr);
};

// A compression ratio, 20 meaning infinity (range 0..20 by default).
class YParameterRatio : public YParameterDouble
{
public:
    YParameterRatio(double min = 0.0, double max = 20.0, double* variable = nullptr);
};

// Decibels on a quartic curve whose maximum shows its text.
class YParameterDecibel : public YParameterDouble
{
public:
    YParameterDecibel(double min, double max, const YString& maximumText, double* variable = nullptr);
};

class YParameterDecibelRamped : public YParameterDecibel
{
public:
    YParameterDecibelRamped(double min, double max, const YString& maximumText, double* variable = nullptr);
};

// log10 of hertz, shown in hertz.
class YParameterLogFrequency : public YParameterDouble
{
public:
    YParameterLogFrequency(double min = 1.3010299956639813, double max = 4.301029995663981, double* variable = nullptr);
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;
};

// The normalized position of a quality factor, shown through FormatQ.
class YParameterQ : public YParameterDouble
{
public:
    YParameterQ();
};
