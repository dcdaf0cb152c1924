// The keys every modulator has, the walk's order, and the target pass. The kind blocks are in
// YModulatorKindStore.cpp.
#include "midi/YModulatorStore.h"

#include "core/YKeywordTableT.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "midi/YLFO.h"
#include "parameters/YStoreAttributes.h"

#include <algorithm>
#include <cmath>

using namespace YStoreAttributes;

const char* const YModulatorStore::kModeTexts[kModeCount] = {"Normal", "Envelope", "MIDI Envelope", "Random",
                                                               "Pitch"};

namespace
{
YKeywordTableT<YModulatorStore::kModeCount> s_ModulatorModes(YModulatorStore::kModeTexts);

const YString& ParameterItemName()
{
    static const YString name("Parameter");
    return name;
}

// A sub-item that holds nothing is not kept.
void RemoveWhenEmpty(YDataTreeNode* node)
{
    if (node->m_Attributes.m_Count == 0 && node->m_SubItems.m_Count == 0) node->Unlink();
}
}  // namespace

YModulatorStore::YModulatorStore(YLFO& lfo, const YStoreContext& context)
    : m_LFO(lfo),
      m_Context(context),
      m_Node(*context.m_Node),
      m_Storing(context.IsStoring()),
      m_InputKind(lfo.GetModulatorOwner().GetInputKind())
{
}

YStoreContext YModulatorStore::On(YDataTreeNode* node) const { return m_Context.On(node); }

void YModulatorStore::Run()
{
    YLFO& lfo = m_LFO;
    // 1.
    StoreFrequency();
    // 2.
    Bool(m_Context, "RestoreWhenDisabled", lfo.m_RestoreWhenDisabled, false, lfo.m_RestoreWhenDisabled);
    // 3. A group the instance does not have would index past its table of groups.
    Int(m_Context, "PhaseSyncGroup", lfo.m_PhaseSyncGroup, 0, lfo.m_PhaseSyncGroup != 0);
    if (!m_Storing && (lfo.m_PhaseSyncGroup < 0 || lfo.m_PhaseSyncGroup > YModulatorOwner::kPhaseSyncGroups))
        lfo.m_PhaseSyncGroup = 0;
    // 4.
    StoreMode();
    // 5. Written from and read into the switch's value directly, without its change event.
    if (m_InputKind == 2) lfo.m_SideChain.StoreAttribute(m_Context, YString("SideChain"), false);
    // 6.
    StoreMIDIReset();
    // 7 to 10.
    StoreFollower();
    StoreEnvelope();
    StoreRandomizer();
    StorePitch();
    // 11, 12. The instance takes restored values without ramps after its whole load.
    lfo.m_Generator.Store(On(m_Node.GetOrAddSubItem(YString("Signal"))));
    lfo.m_TempoSync.Store(On(m_Node.GetOrAddSubItem(YString("Sync"))));
    // 13.
    StoreParameterRanges();
}

void YModulatorStore::StoreFrequency()
{
    YParameterFrequency& frequency = m_LFO.m_Frequency;
    double f = frequency.Value().Get();
    Double(m_Context, "Frequency", f, kStoredFrequencyDefault);
    if (!m_Storing)
    {
        // Taken beyond the range as stored; a value that is no number, or one so large that the
        // phase would run to infinity, would read the shape at no position.
        if (std::isnan(f)) f = kStoredFrequencyDefault;
        f = std::clamp(f, -kMaxStoredFrequency, kMaxStoredFrequency);
        frequency.Value().Set(f);
    }
    const double v = frequency.Value().Get();
    frequency.SetTarget(v);
    frequency.SetPrevious(v);
}

void YModulatorStore::StoreMode()
{
    int32_t mode = int32_t(m_LFO.m_Mode);
    Item(m_Context, "Mode", mode, s_ModulatorModes, 0, true);
    if (!m_Storing) m_LFO.m_Mode = YLFOMode(mode);
}

void YModulatorStore::StoreMIDIReset()
{
    YLFO& lfo = m_LFO;
    YDataTreeNode* reset = m_Node.GetOrAddSubItem(YString("MIDIReset"));
    const YStoreContext context = On(reset);
    lfo.YMIDITrigger::Store(context);
    if (lfo.GetModulatorOwner().HasArpeggiator()) Bool(context, "ArpReset", lfo.m_ArpReset, false, lfo.m_ArpReset);
    RemoveWhenEmpty(reset);
}

void YModulatorStore::StoreParameterRanges()
{
    bool& enabled = m_LFO.m_ParameterRangesEnabled;
    Bool(m_Context, "ParameterRangesEnabled", enabled, true, !enabled);
    // A list without targets has no ranges to show.
    if (!m_Storing && enabled && !m_Node.HasSubItem(ParameterItemName())) enabled = false;
}

void YModulatorStore::RunParameters()
{
    YLFO& lfo = m_LFO;
    if (m_Storing)
    {
        if (lfo.m_Enabled.Get()) WriteBool(m_Node, "Enabled", true);
    }
    else
    {
        const bool on = m_Node.HasAttribute(Key("Enabled")) && m_Node.GetCachedAttribute().AsBool();
        lfo.m_Enabled.Set(on);
    }
    lfo.StoreLinks(m_Context);
    if (m_Storing) return;
    // Loaded, not switched: the restore handling of the enable event has nothing to save or put back.
    lfo.m_PreviousEnabled = lfo.m_Enabled.Get();
    lfo.GetModulatorOwner().UpdateModulatorsActive();
}

// ---- the modulator's entry points ----------------------------------------------------------------

void YLFO::Store(const YStoreContext& context) { YModulatorStore(*this, context).Run(); }

void YLFO::StoreParameters(const YStoreContext& context) { YModulatorStore(*this, context).RunParameters(); }
