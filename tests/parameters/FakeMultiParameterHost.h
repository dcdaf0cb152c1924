// A stand-in instance for link and multiparameter tests: a parameter table of real parameters
// (plain continuous ones 0..1 with ids "p0", "p1", ..., and any others a test adds, such as a
// multiparameter's Value), a list of multiparameters and a recursive block lock.
#pragma once

#include "core/YCriticalSection.h"
#include "envelope/YEnvelope.h"
#include "parameters/YMultiParameter.h"
#include "ParameterFakes.h"
#include "parameters/YStoreAttributes.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Bends a link's shape (the line from (0, 0) to (1, 1)) into the Mode 1 quadratic with curvature 1:
// it starts flat, so the curve is exactly x * x; and enables it.
inline void SquareTheShape(YParameterLink& link)
{
    YEnvelopePoint& start = link.GetShape().GetPoint(0);
    start.m_Type = YEnvelopeCurveType::Mode1;
    start.m_Curvature = 1.0;
    link.GetShape().Update();
    link.RebuildShape();
    link.SetShapeEnabled(true);
}

class FakeMultiParameterHost;

// A plain continuous parameter of the table that tells its host about every delivery.
class TableParameter : public YParameterDouble
{
public:
    TableParameter(FakeMultiParameterHost& host, int32_t row) : m_Host(host), m_Row(row) {}
    bool SetNormalized(double x) override;

private:
    FakeMultiParameterHost& m_Host;
    int32_t m_Row;
};

class FakeMultiParameterHost : public YMultiParameterHost
{
public:
    explicit FakeMultiParameterHost(int parameters = 4, int multiParameters = 0)
    {
        for (int i = 0; i < parameters; ++i)
        {
            m_Owned.push_back(std::make_unique<TableParameter>(*this, int32_t(m_Table.size())));
            const YString id = YString::FromCString(("p" + std::to_string(i)).c_str());
            m_Owned.back()->Register(nullptr, id, id, YString());
            m_Table.push_back(m_Owned.back().get());
        }
        for (int i = 0; i < multiParameters; ++i) AddMultiParameter();
    }
    virtual ~FakeMultiParameterHost() = default;

    YMultiParameter& AddMultiParameter()
    {
        m_MultiParameters.push_back(std::make_unique<YMultiParameter>(this));
        YMultiParameter& m = *m_MultiParameters.back();
        m.m_Index = int32_t(m_MultiParameters.size() - 1);
        m.SetParameterName();
        return m;
    }
    YMultiParameter& MP(int i) { return *m_MultiParameters[size_t(i)]; }
    // Appends a parameter that the test owns to the table; returns its row.
    int32_t AddRow(YParameterBase& parameter)
    {
        m_Table.push_back(&parameter);
        return int32_t(m_Table.size() - 1);
    }

    // The value the editor shows, and the processing target, of a plain row.
    double Value(int row) const { return Plain(row).Value().Get(); }
    double Target(int row) const { return Plain(row).GetTarget(); }
    void SetValue(int row, double v) { Plain(row).Value().Set(v); }

    // Called by every delivery to a plain row, before it is stored.
    virtual void OnDeliver(int32_t) { ++m_Deliveries; }

    int32_t GetParameterCount() const override { return int32_t(m_Table.size()); }
    YParameterBase* GetParameter(int32_t row) override { return m_Table[size_t(row)]; }
    int32_t FindParameter(const YString& name, YString*) override
    {
        if (m_OnFind) m_OnFind();
        for (size_t i = 0; i < m_Table.size(); ++i)
            if (YString(m_Table[i]->GetId()) == name) return int32_t(i);
        return -1;
    }
    int32_t GetMultiParameterCount() const override { return int32_t(m_MultiParameters.size()); }
    YMultiParameter* GetMultiParameter(int32_t number) override { return m_MultiParameters[size_t(number)].get(); }
    YLockable& GetBlockLock() override { return m_BlockLock; }
    double GetSampleRate() const override { return m_SampleRate; }
    bool IsSteppedContinuous() const override { return m_SteppedContinuous; }
    bool GetSameRowDefault() const override { return m_SameRowDefault; }
    int32_t GetParameterSnapshotCounter() const override { return m_SnapshotCounter; }
    void SetMultiParametersNeedBlockWork(bool needed) override
    {
        m_NeedsBlockWork = needed;
        ++m_BlockWorkChecks;
    }
    void GetXYPadWeights(double x, double y, double, double* weights, int32_t n) override
    {
        for (int32_t k = 0; k < n; ++k) weights[k] = 0.0;
        weights[0] = x;
        weights[1] = 1.0 - x;
        m_LastXY[0] = x;
        m_LastXY[1] = y;
    }

    YCriticalSection m_BlockLock;
    double m_SampleRate = 48000.0;
    bool m_SteppedContinuous = false;
    bool m_SameRowDefault = false;
    int32_t m_SnapshotCounter = 0;
    bool m_NeedsBlockWork = false;
    int m_BlockWorkChecks = 0;
    double m_LastXY[2] = {0, 0};
    std::atomic<int> m_Deliveries{0};
    // Called by every name lookup (a link resolving its target while it loads, among others).
    std::function<void()> m_OnFind;

private:
    TableParameter& Plain(int row) const { return static_cast<TableParameter&>(*m_Table[size_t(row)]); }

    std::vector<std::unique_ptr<TableParameter>> m_Owned;
    std::vector<YParameterBase*> m_Table;
    // Last: multiparameters may hold links into the table while they are destroyed.
    std::vector<std::unique_ptr<YMultiParameter>> m_MultiParameters;
};

inline bool TableParameter::SetNormalized(double x)
{
    m_Host.OnDeliver(m_Row);
    return YParameterDouble::SetNormalized(x);
}

// Installs a GUI update queue for a test's lifetime.
struct ScopedGUIQueue
{
    YEventQueue m_Queue;
    ScopedGUIQueue() { YParameterGUI::SetUpdateQueue(&m_Queue); }
    ~ScopedGUIQueue() { YParameterGUI::SetUpdateQueue(nullptr); }
    ScopedGUIQueue(const ScopedGUIQueue&) = delete;
    ScopedGUIQueue& operator=(const ScopedGUIQueue&) = delete;
};
