#include "midi/YInstanceModulators.h"

#include "parameters/YParameter.h"
#include "parameters/YParameterLinkHost.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YPluginGlobalOptions.h"

#include <algorithm>

namespace
{
constexpr int32_t kMainAndSideChain = 2;

// Lists rows and clears their host-automatable bit after the list took them.
class NotAutomatable final : public YParameterAutomationList
{
public:
    explicit NotAutomatable(YParameterAutomationList& list) : m_List(list) {}
    void AddAutomationParameter(YParameter& parameter, const YString& group) override
    {
        m_List.AddAutomationParameter(parameter, group);
        parameter.SetOption(YParameterBase::kOptionAutomatable, false);
    }

private:
    YParameterAutomationList& m_List;
};
}  // namespace

YInstanceModulators::YInstanceModulators(YAudioPlugin& owner, YParameterLinkHost& links)
    : m_Owner(owner), m_Links(links)
{
}

YInstanceModulators::~YInstanceModulators() { Clear(); }

void YInstanceModulators::Clear()
{
    for (auto& lfo : m_Modulators) m_Owner.RemoveChild(lfo.get());
    // Last first, as they were made.
    while (!m_Modulators.empty()) m_Modulators.pop_back();
    m_Active.store(false, std::memory_order_relaxed);
    m_Running = false;
}

void YInstanceModulators::Setup(int32_t count, const YGeneratorAutomationOptions& options)
{
    Clear();
    m_Modulators.reserve(size_t(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i)
    {
        m_Modulators.push_back(std::make_unique<YLFO>(*this));
        YLFO& lfo = *m_Modulators.back();
        m_Owner.AddChild(&lfo);
        lfo.m_Index = i;
        lfo.Initialize(options);
    }
    m_Running = count > 0;
    UpdateModulatorsActive();
}

void YInstanceModulators::SetupRun()
{
    for (auto& lfo : m_Modulators) lfo->Setup();
    UpdateModulatorsActive();
    const int32_t channels = GetAnalysedChannelCount();
    if (m_Running)
        for (auto& lfo : m_Modulators)
            if (lfo->IsEnabledOn()) lfo->Process(nullptr, 0, channels);
}

void YInstanceModulators::ProcessUpdate()
{
    for (auto& lfo : m_Modulators) lfo->ProcessUpdate();
}

void YInstanceModulators::Process(float** inputs, int32_t count)
{
    if (!m_Running || !IsModulationEnabled()) return;
    const int32_t channels = m_Owner.GetProcessingChannelCount();
    for (auto& lfo : m_Modulators)
        if (lfo->IsEnabledOn()) lfo->Process(inputs, count, channels);
}

YTempoSync::Transport YInstanceModulators::GetModulatorTransport() const
{
    const YTransportInfo& host = m_Owner.GetTransport();
    YTempoSync::Transport t;
    t.m_Tempo = host.m_Tempo;
    t.m_Position = host.m_MusicalPosition;
    t.m_PositionValid = host.m_MusicalPosition >= 0.0;
    return t;
}

void YInstanceModulators::JoinPhaseGroup(int32_t index, double& phase, double& increment, int32_t n)
{
    if (YPluginGlobalOptions* options = m_Owner.GetProcessingOptions())
        if (index >= 0 && index < YPluginGlobalOptions::kPhaseGroupCount) options->JoinPhaseGroup(index, phase, increment, n);
}

int32_t YInstanceModulators::GetSideChainChannelOffset() const { return m_Owner.GetChannelStride(); }

int32_t YInstanceModulators::GetAnalysedChannelCount() const { return std::max(m_Owner.GetChannelCountInUse(), 1); }

void YInstanceModulators::RegisterParameters(YParameterAutomationList& list)
{
    NotAutomatable rows(list);
    for (auto& lfo : m_Modulators) lfo->RegisterParameters(rows);
}

bool YInstanceModulators::IsInUse(int32_t index)
{
    if (index < 0 || index >= GetCount()) return false;
    YLFO& lfo = Get(index);
    YLock lock(lfo.GetTargetLock());
    for (int32_t i = 0; i < lfo.GetTargetCount(); ++i)
        if (lfo.GetTarget(i)->IsEnabled()) return true;
    return false;
}

int32_t YInstanceModulators::GetInputKind() const { return std::min(m_Owner.GetInputBusCount(), kMainAndSideChain); }

void YInstanceModulators::UpdateModulatorsActive()
{
    bool active = false;
    for (auto& lfo : m_Modulators) active = active || (lfo->IsEnabledOn() && lfo->GetTargetCount() > 0);
    m_Active.store(active, std::memory_order_relaxed);
}

int32_t YInstanceModulators::GetParameterCount() const { return m_Links.GetParameterCount(); }
YParameterBase* YInstanceModulators::GetParameter(int32_t row) { return m_Links.GetParameter(row); }
int32_t YInstanceModulators::FindParameter(const YString& name, YString* update)
{
    return m_Links.FindParameter(name, update);
}
int32_t YInstanceModulators::GetMultiParameterCount() const { return m_Links.GetMultiParameterCount(); }
YMultiParameter* YInstanceModulators::GetMultiParameter(int32_t number) { return m_Links.GetMultiParameter(number); }

YLockable& YInstanceModulators::GetBlockLock()
{
    YLockable* lock = m_Owner.GetBlockLock();
    return lock ? *lock : m_FallbackLock;
}

double YInstanceModulators::GetSampleRate() const { return m_Owner.GetProcessingSampleRate(); }

YLockable* YInstanceModulators::GetGraphLock() { return &m_Owner.GetInlineLock(); }

void YInstanceModulators::GetXYPadWeights(double, double, double, double* weights, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) weights[i] = n > 0 ? 1.0 / n : 0.0;
}

void YInstanceModulators::ClearReplacementLog() { m_Owner.ClearParameterReplacementLog(); }
void YInstanceModulators::WriteReplacementLog() { m_Owner.WriteParameterReplacementLog(true); }
