// A parameter that stands for one value of a settings object (generators, modulation effects),
// so that such values can enter the host parameter table. Every value operation goes to the
// source object with the parameter's index; the parameter adds no checks of its own.
#pragma once

#include "parameters/YParameter.h"

#include <cstdint>

// What a settings object answers for each of its values.
class YSettingsValueSource
{
public:
    virtual int32_t GetValueType(int32_t index) const = 0;
    virtual void SetValueTarget(int32_t index, double normalized, int32_t flags) = 0;
    virtual bool SetValueNormalized(int32_t index, double normalized, int32_t flags) = 0;
    virtual double GetValueNormalizedTarget(int32_t index) const = 0;
    virtual double GetValueNormalized(int32_t index) const = 0;
    virtual void ResetValueAutomation(int32_t index) = 0;
    virtual void ResetValueRamp(int32_t index) = 0;
    virtual YString GetValueId(int32_t index) const = 0;
    virtual YString GetValueText(int32_t index) const = 0;
    virtual YString ValueNormalizedToText(int32_t index, double normalized) const = 0;
    virtual double ValueTextToNormalized(int32_t index, const YString& text) const = 0;

protected:
    ~YSettingsValueSource() = default;
};

class YSettingsValueParameter : public YParameter
{
public:
    // The source is not owned: the settings object owns its parameters.
    YSettingsValueParameter(YSettingsValueSource* source, int32_t index) : m_Source(source), m_Index(index) {}

    int32_t GetType() const override { return m_Source->GetValueType(m_Index); }
    YValue* GetValueObject() override { return nullptr; }
    // The target; the owner recomputes before its next block when the parameter marks it, and
    // the listeners hear of it at once.
    void SetTargetNormalized(double x) override;
    // The value; the editor is told on its own thread.
    bool SetNormalized(double x) override;
    double GetTargetNormalized() const override { return m_Source->GetValueNormalizedTarget(m_Index); }
    double GetNormalized() const override { return m_Source->GetValueNormalized(m_Index); }
    void ResetTarget() override { m_Source->ResetValueAutomation(m_Index); }
    void ResetRamp() override { m_Source->ResetValueRamp(m_Index); }
    int32_t GetStepCount() const override { return 0; }
    YString GetName(bool) const override { return m_Source->GetValueId(m_Index); }
    YString GetValueText() const override { return m_Source->GetValueText(m_Index); }
    YString NormalizedToText(double x) const override { return m_Source->ValueNormalizedToText(m_Index, x); }
    double TextToNormalized(const YString& text) const override { return m_Source->ValueTextToNormalized(m_Index, text); }

    int32_t GetIndex() const { return m_Index; }

private:
    YSettingsValueSource* m_Source;
    int32_t m_Index;
};
