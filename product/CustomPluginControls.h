// The product's macro controls and the parameter table they address.
//
// The table holds every parameter of the chain under its path ("<slot full name> - <group> -
// <name>", nested modular slots adding their own slot names), the own parameters of every macro
// control ("MultiParameters - Param <n> - Enabled", "... - Visible") and the base and high values
// of every macro target ("MultiParameters - Param <n> - Parameter <k> Value", "... MaxValue", k
// counted from 1). The macro controls' values come first and are the only rows a host sees, up
// to the public count.
//
// The table is built in one piece once the chain and the macro controls are loaded; the targets
// are then resolved against it. Names that a target gives are looked up exactly (case and accents
// ignored); a name that is not there is replaced by the most similar path, and every such
// replacement is written to the replacement log.
#pragma once

#include "core/YString.h"
#include "parameters/YMultiParameter.h"
#include "plugin/YHostParameterTable.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class YAudioPlugin;
class YAudioPluginModular;

class CustomPluginControls final : public YMultiParameterHost
{
public:
    explicit CustomPluginControls(YAudioPlugin& plugin);
    ~CustomPluginControls();
    CustomPluginControls(const CustomPluginControls&) = delete;
    CustomPluginControls& operator=(const CustomPluginControls&) = delete;

    // Replaces the macro controls by `count` new ones at their defaults.
    void CreateMultiParameters(int32_t count);
    YMultiParameter& GetMP(int32_t index) { return *m_MultiParameters[size_t(index)]; }

    // Empties the table and fills it from the chain and the macro controls; the first `publicCount`
    // macro values are host-visible. Then every target is resolved again.
    void BuildTable(YAudioPluginModular& chain, int32_t publicCount);
    void ClearTable() { m_Table.Clear(); }
    YHostParameterTable& GetTable() { return m_Table; }
    int32_t GetBuildCount() const { return m_BuildCount; }

    // While lookups are deferred (during a load, before the table exists) names resolve to -1
    // without replacement.
    void SetLookupsDeferred(bool deferred) { m_LookupsDeferred = deferred; }
    const std::vector<YString>& GetReplacementLog() const { return m_ReplacementLog; }
    // The row of an exact path (case and accents ignored), or -1.
    int32_t FindExact(const YString& path);

    // The per-block work of the macro controls, on the audio thread (each piece, before the chain).
    void ProcessBlock(int32_t count);
    // The meter macro controls read their meters (after the chain).
    void UpdateMeters();
    bool NeedsBlockWork() const { return m_NeedsBlockWork.load(std::memory_order_relaxed); }

    // ---- YParameterLinkHost / YMultiParameterHost ------------------------------------------------
    int32_t GetParameterCount() const override;
    YParameterBase* GetParameter(int32_t row) override;
    int32_t FindParameter(const YString& name, YString* update) override;
    int32_t GetMultiParameterCount() const override { return int32_t(m_MultiParameters.size()); }
    YMultiParameter* GetMultiParameter(int32_t number) override;
    YLockable& GetBlockLock() override;
    double GetSampleRate() const override;
    bool IsSteppedContinuous() const override { return false; }
    // The modular engine lays loaded controls out on one row by default.
    bool GetSameRowDefault() const override { return true; }
    int32_t GetParameterSnapshotCounter() const override { return 0; }
    void SetMultiParametersNeedBlockWork(bool needed) override { m_NeedsBlockWork.store(needed); }
    // The product has no XY pad; the weights are shared evenly.
    void GetXYPadWeights(double x, double y, double power, double* weights, int32_t n) override;

private:
    YAudioPlugin& m_Plugin;
    YHostParameterTable m_Table;
    std::vector<std::unique_ptr<YMultiParameter>> m_MultiParameters;
    std::vector<YString> m_ReplacementLog;
    std::atomic<bool> m_NeedsBlockWork{false};
    bool m_LookupsDeferred = false;
    int32_t m_BuildCount = 0;
};
