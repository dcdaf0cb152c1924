#include "midi/YInstanceMIDI.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "io/YStoreContext.h"
#include "midi/YArp.h"
#include "plugin/YAudioPlugin.h"

YInstanceMIDI& YInstanceMIDI::Attach(YAudioPlugin& owner, int32_t count, bool withArpeggiator)
{
    auto layer = std::make_unique<YInstanceMIDI>(owner, count, withArpeggiator);
    YInstanceMIDI& result = *layer;
    owner.SetSettingsSections(&result);
    owner.SetMIDIHook(std::move(layer));
    return result;
}

YInstanceMIDI::YInstanceMIDI(YAudioPlugin& owner, int32_t count, bool withArpeggiator)
    : m_Owner(owner), m_Learn(owner)
{
    // An inner instance (a module of another instance) leaves MIDI learn to its outer one.
    m_Learn.CreateControllers(owner.GetOuter() ? 0 : count);
    m_Learn.ResolveParameterTargets();
    if (withArpeggiator) m_Arp = std::make_unique<YArp>(owner);
    m_Modulators.SetHasArpeggiator(withArpeggiator);
}

YInstanceMIDI::~YInstanceMIDI() = default;

YArp* YInstanceMIDI::ActiveArp() const { return m_Arp && m_Arp->IsOn() ? m_Arp.get() : nullptr; }

void YInstanceMIDI::RegisterParameters(YHostParameterTable& table, int32_t baseTag)
{
    if (m_Arp) m_Arp->RegisterParameters(table, baseTag);
}

void YInstanceMIDI::ResetBeforeRestore(bool presetTree)
{
    m_Learn.ResetBeforeLoad(presetTree);
    for (int32_t k = 0; k < m_Modulators.GetCount(); ++k) m_Modulators.Get(k).ClearTargets();
    m_Modulators.UpdateModulatorsActive();
}

// ---- the modulators' sections -------------------------------------------------------------------

int32_t YInstanceMIDI::GetItemCount(int32_t kind) { return kind == kLFOs ? m_Modulators.GetCount() : 0; }

bool YInstanceMIDI::IsItemInUse(int32_t kind, int32_t index) { return kind == kLFOs && m_Modulators.IsInUse(index); }

void YInstanceMIDI::StoreItemSettings(int32_t kind, int32_t index, const YStoreContext& context)
{
    if (kind == kLFOs && index >= 0 && index < m_Modulators.GetCount()) m_Modulators.Get(index).Store(context);
}

void YInstanceMIDI::StoreItemParameters(int32_t kind, int32_t index, const YStoreContext& context)
{
    if (kind == kLFOs && index >= 0 && index < m_Modulators.GetCount()) m_Modulators.Get(index).StoreParameters(context);
}

void YInstanceMIDI::ResetItem(int32_t kind, int32_t index)
{
    if (kind != kLFOs || index < 0 || index >= m_Modulators.GetCount()) return;
    m_Modulators.Get(index).ResetSettings();
    m_Modulators.UpdateModulatorsActive();
}

void YInstanceMIDI::StoreControllers(const YStoreContext& context) { m_Learn.StoreControllers(context); }

void YInstanceMIDI::StoreArpeggiator(const YStoreContext& context)
{
    if (m_Arp) m_Arp->Store(context, true);
}

// ---- routing --------------------------------------------------------------------------------------

void YInstanceMIDI::ProcessNotePerform(YMIDINoteEvent& event, bool perform)
{
    YArp* arp = perform ? ActiveArp() : nullptr;
    if (!arp)
    {
        m_Owner.YMIDIProcessorBase::ProcessNotePerform(event, perform);
        return;
    }
    // With a channel of its own the arpeggiator lets the played notes through as well; with
    // "Off" only the notes it generates reach the instance.
    if (arp->GetChannel() > 0) m_Owner.YMIDIProcessorBase::ProcessNotePerform(event, perform);
    arp->ProcessNoteCore(event, perform);
}

void YInstanceMIDI::ForwardSustainPedal(int32_t sampleOffset, double time, int32_t channel, bool pressed,
                                        double value)
{
    YLock guard(m_Owner.GetLock());
    for (int32_t i = 0; i < m_Owner.GetChildCount(); ++i)
    {
        YMIDIProcessorBase* child = m_Owner.GetChild(i);
        const bool listens = channel >= 0 && channel < 32 && (child->GetChannelMask() >> channel & 1u) != 0;
        if (child->IsEnabled() && listens) child->ProcessSustainPedal(sampleOffset, time, channel, pressed, value);
    }
}

void YInstanceMIDI::ProcessSustainPedal(int32_t sampleOffset, double time, int32_t channel, bool pressed,
                                        double value)
{
    YArp* arp = ActiveArp();
    if (!arp)
    {
        m_Owner.YMIDIProcessorBase::ProcessSustainPedal(sampleOffset, time, channel, pressed, value);
        return;
    }
    if (arp->GetChannel() > 0)
    {
        m_Owner.YMIDIProcessorBase::ProcessSustainPedal(sampleOffset, time, channel, pressed, value);
        arp->ProcessSustainCore(sampleOffset, time, channel, pressed);
        return;
    }
    // The attached processors hear the pedal up: they only get the generated notes, which the
    // arpeggiator ends itself.
    ForwardSustainPedal(sampleOffset, time, channel, false, value);
    arp->ProcessSustainCore(sampleOffset, time, channel, pressed);
    m_Owner.ProcessSustainState(sampleOffset, time, channel, pressed);
}

// ---- after the base handling ------------------------------------------------------------------

void YInstanceMIDI::ProcessNote(YMIDINoteEvent& event) { m_Learn.ProcessNote(event); }

void YInstanceMIDI::ProcessAftertouch(const YMIDINoteEvent& event) { m_Learn.ProcessAftertouch(event); }

void YInstanceMIDI::ProcessPitchBend(int32_t channel, double bend) { m_Learn.ProcessPitchBend(channel, bend); }

void YInstanceMIDI::ProcessMIDIController(int32_t channel, int32_t number, double value)
{
    m_Learn.ProcessMIDIController(channel, number, value);
}

void YInstanceMIDI::ProcessBlock(int32_t count)
{
    if (m_Arp) m_Arp->Process(count);
}

void YInstanceMIDI::Reset()
{
    if (m_Arp) m_Arp->ResetSequencer();
}
