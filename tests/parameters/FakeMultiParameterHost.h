// A stand-in instance for link and multiparameter tests: a table of plain parameters (normalized
// values), a list of multiparameters, a recursive block lock and counters of the notifications.
#pragma once

#include "core/YCriticalSection.h"
#include "parameters/YMultiParameter.h"
#include "parameters/YStoreAttributes.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// A shape that squares its input and stores one attribute.
class SquareShape : public YParameterLinkShape
{
public:
    void ResetToLine(double, double) override {}
    double Evaluate(double x) override { return x * x; }
    void Store(const YStoreContext& context) override
    {
        if (context.IsStoring()) YStoreAttributes::WriteBool(*context.m_Node, "Square", true);
    }
};

class FakeMultiParameterHost : public YMultiParameterHost
{
public:
    struct Parameter
    {
        std::string m_Id;
        double m_Value = 0.0;
        double m_Target = 0.0;
    };

    explicit FakeMultiParameterHost(int parameters = 4, int multiParameters = 0)
    {
        for (int i = 0; i < parameters; ++i) m_Parameters.push_back({"p" + std::to_string(i), 0.0, 0.0});
        for (int i = 0; i < multiParameters; ++i) AddMultiParameter();
    }

    YMultiParameter& AddMultiParameter()
    {
        m_MultiParameters.push_back(std::make_unique<YMultiParameter>(this));
        YMultiParameter& m = *m_MultiParameters.back();
        m.m_Index = int32_t(m_MultiParameters.size() - 1);
        m.SetParameterName();
        return m;
    }
    YMultiParameter& MP(int i) { return *m_MultiParameters[size_t(i)]; }

    int32_t GetParameterCount() const override { return int32_t(m_Parameters.size()); }
    double GetParameterNormalized(int32_t row) const override { return m_Parameters[size_t(row)].m_Value; }
    bool SetParameterNormalized(int32_t row, double x) override
    {
        ++m_Deliveries;
        Parameter& p = m_Parameters[size_t(row)];
        if (p.m_Value == x) return false;
        p.m_Value = x;
        return true;
    }
    void SetParameterTargetNormalized(int32_t row, double x) override { m_Parameters[size_t(row)].m_Target = x; }
    int32_t FindParameter(const YString& name, YString*) override
    {
        for (size_t i = 0; i < m_Parameters.size(); ++i)
            if (YString::FromCString(m_Parameters[i].m_Id.c_str()) == name) return int32_t(i);
        return -1;
    }
    int32_t GetMultiParameterCount() const override { return int32_t(m_MultiParameters.size()); }
    YMultiParameter* GetMultiParameter(int32_t number) override { return m_MultiParameters[size_t(number)].get(); }
    std::unique_ptr<YParameterLinkShape> CreateLinkShape() override { return std::make_unique<SquareShape>(); }

    YLockable& GetBlockLock() override { return m_BlockLock; }
    double GetSampleRate() const override { return m_SampleRate; }
    bool IsSteppedContinuous() const override { return m_SteppedContinuous; }
    bool GetSameRowDefault() const override { return m_SameRowDefault; }
    int32_t GetParameterSnapshotCounter() const override { return m_SnapshotCounter; }
    void SetMultiParametersNeedBlockWork(bool needed) override { m_NeedsBlockWork = needed; }
    void GetXYPadWeights(double x, double y, double, double* weights, int32_t n) override
    {
        for (int32_t k = 0; k < n; ++k) weights[k] = 0.0;
        weights[0] = x;
        weights[1] = 1.0 - x;
        m_LastXY[0] = x;
        m_LastXY[1] = y;
    }
    void PostGUIUpdate(YMultiParameter&) override { ++m_GUIUpdates; }
    void ReportChanged(YMultiParameter&) override { ++m_Reports; }

    std::vector<Parameter> m_Parameters;
    std::vector<std::unique_ptr<YMultiParameter>> m_MultiParameters;
    YCriticalSection m_BlockLock;
    double m_SampleRate = 48000.0;
    bool m_SteppedContinuous = false;
    bool m_SameRowDefault = false;
    int32_t m_SnapshotCounter = 0;
    bool m_NeedsBlockWork = false;
    double m_LastXY[2] = {0, 0};
    std::atomic<int> m_Deliveries{0};
    int m_GUIUpdates = 0;
    int m_Reports = 0;
};
