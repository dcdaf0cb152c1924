#include "midi/YLFO.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "parameters/YParameterRangeForward.h"

YLFO::YLFO(YModulatorOwner& owner) : YParameterController(&owner), m_ModulatorOwner(owner)
{
    ResetSettings();
    m_TempoSync.SetOptions(uint8_t(m_TempoSync.GetOptions() | YTempoSync::kOptionCount));
    m_TempoSync.RegisterParameters(nullptr);
    m_TempoSync.UpdateLength();
    for (YParameterTime* p : {&m_Follower.m_Attack, &m_Follower.m_Release, &m_Follower.m_Hold,
                              &m_Follower.m_RMSLength, &m_Follower.m_Delay})
        p->m_ValueChangedEvent.Connect(this, &YLFO::OnFollowerTimingChanged);
    for (YParameterTime* p : {&m_Envelope.m_DetectorAttack, &m_Envelope.m_DetectorRelease,
                              &m_Envelope.m_DetectorHold, &m_Envelope.m_RMSLength})
        p->m_ValueChangedEvent.Connect(this, &YLFO::OnEnvelopeTimingChanged);
}

YLFO::~YLFO()
{
    // The handlers above belong to this object: no event may reach it once its members go.
    DisconnectAll();
}

void YLFO::Initialize(const YGeneratorAutomationOptions& options)
{
    m_ShapeParameters.ParameterVersion = std::max(5, m_VersionBase);
    m_ShapeParameters.GroupFlags = uint8_t(m_ShapeParameters.GroupFlags & ~(YGeneratorShapeParameters::kHarmonicsFamilies |
                                                                             YGeneratorShapeParameters::kExposeEnvelopePoints |
                                                                             YGeneratorShapeParameters::kExposePostStage));
    m_ShapeParameters.Initialize(m_Generator, YString(), options);
    YADSRParameters& adsr = m_Envelope.m_ADSRParameters;
    adsr.Automatable = true;
    adsr.Initialize(m_Envelope.m_ADSR, YString());
    m_Envelope.m_ADSR.SetParameterGroup(&adsr.Members());
}

YLFOMode YLFO::GetEffectiveMode() const
{
    if (m_ModulatorOwner.GetInputKind() == 0 && (m_Mode == YLFOMode::Follower || m_Mode == YLFOMode::Pitch))
        return YLFOMode::Shape;
    return m_Mode;
}

void YLFO::OnEnabledChanged(const YEventValue&)
{
    m_ModulatorOwner.UpdateModulatorsActive();
    const bool on = m_Enabled.Get();
    if (on == m_PreviousEnabled) return;
    m_PreviousEnabled = on;
    if (!m_RestoreWhenDisabled) return;
    YLock lock(m_TargetLock);
    YMultiParameterHost& host = m_ModulatorOwner;
    const int32_t count = host.GetParameterCount();
    for (YMultiParameterTarget* target : m_Targets)
    {
        const int32_t index = target->GetTargetIndex();
        const bool valid = index >= 0 && index < count;
        if (on)
        {
            // Switched on: remember where the target was.
            target->SetValueBackup(valid ? host.GetParameter(index)->GetNormalized() : 0.0);
            continue;
        }
        // Switched off: put the target back.
        const double saved = target->GetValueBackup();
        if (!target->IsEnabled() || saved < 0.0 || !valid) continue;
        YParameterBase* parameter = host.GetParameter(index);
        if (parameter->SetNormalized(saved)) parameter->SetTargetNormalized(saved);
    }
}

void YLFO::Trigger()
{
    if (m_Enabled.Get() && !m_Suspended) m_Phase = Phase;
}

bool YLFO::CreateRangeParameters()
{
    return YParameterRangeRecord::UpdateRecords(m_RangeRecords, this, m_ParameterRangesEnabled);
}

bool YLFO::LoadPreset(YDataTreeNode& preset)
{
    YCatchConvention("LoadPreset", [&] {
        YLock lock(&GetBlockLock());
        m_ModulatorOwner.ClearReplacementLog();
        StoreLinks(YStoreContext{YStoreContext::kCurrentKeys, &preset});
    });
    m_ModulatorOwner.WriteReplacementLog();
    return true;
}

void YLFO::StoreLinks(const YStoreContext& context)
{
    static const YString kItem("Parameter");
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
    {
        for (YMultiParameterTarget* target : m_Targets)
            target->StoreWithValueBackup(context.On(node.AddSubItem(kItem)));
        return;
    }
    YObjectArrayT<YMultiParameterTarget> loaded;
    for (YDataTreeNode* item = node.m_SubItems.m_First; item; item = item->m_Next)
    {
        if (item->m_Name.CompareNoCase(kItem) != 0) continue;
        auto target = std::make_unique<YMultiParameterTarget>(m_Owner);
        target->StoreWithValueBackup(context.On(item));
        loaded.Append(target.release());
    }
    ReplaceTargets(loaded);
}

YLockable& YLFO::GetBlockLock() { return m_ModulatorOwner.GetBlockLock(); }
