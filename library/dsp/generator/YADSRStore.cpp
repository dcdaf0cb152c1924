// The stored form of an ADSR: one walk for both directions. Values equal to their defaults are
// not written; a missing key reads as the default; sync settings are stored by name.
#include "dsp/generator/YADSR.h"

#include "core/YKeywordTableT.h"
#include "dsp/generator/YSignalGenerator.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "parameters/YStoreAttributes.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace YStoreAttributes;

YKeywordTableT<YADSR::kTempoSyncCount> s_TempoSync(YADSR::kTempoSyncNames);
YKeywordTableT<YADSR::kStageSyncCount> s_StageSync(YADSR::kStageSyncNames);

// A boolean written only away from its default.
void Flag(const YStoreContext& context, const char* key, bool& value, bool fallback)
{
    Bool(context, key, value, fallback, value != fallback);
}

// A choice stored by its name when not 0; a missing, empty or unknown name reads as 0. A value
// outside the table (set by code) is written as 0's absence.
template <int N>
void Choice(const YStoreContext& context, const char* key, int32_t& index, YKeywordTableT<N>& table)
{
    if (context.IsStoring())
    {
        if (index > 0 && index < N) WriteText(*context.m_Node, key, YString::FromCString(table.GetKeyword(index)));
        return;
    }
    YString name;
    Text(context, key, name, false);
    index = std::max(table.Find(name), 0);
}

// Removes a sub-item that a walk left without attributes and sub-items.
void RemoveIfEmpty(YDataTreeNode* item)
{
    if (item->m_Attributes.m_Count == 0 && item->m_SubItems.m_Count == 0) item->Unlink();
}

// The settings that are times in seconds.
bool IsTime(int32_t k) { return k <= YADSRSettings::kTremoloFadeIn; }
}  // namespace

void YADSR::Store(const YStoreContext& context)
{
    YDataTreeNode& node = *context.m_Node;
    const Settings defaults;
    Settings& s = PendingSettings;
    // A stored number that is not finite reads as its default, and no time is negative, so that
    // no stage boundary of a loaded envelope is lost.
    auto number = [&](const char* key, int32_t k) {
        double& v = s.At(k);
        Double(context, key, v, defaults.At(k));
        if (context.IsStoring()) return;
        if (!std::isfinite(v)) v = defaults.At(k);
        if (IsTime(k)) v = std::max(v, 0.0);
    };

    number("Attack", YADSRSettings::kAttack);
    number("Release", YADSRSettings::kRelease);
    Flag(context, "CustomShape", CustomShape, false);
    Flag(context, "ImmediateRelease", ImmediateRelease, true);

    if (!CustomShape)
    {
        number("Delay", YADSRSettings::kDelay);
        number("Hold", YADSRSettings::kHold);
        number("HoldLevel", YADSRSettings::kHoldLevel);
        number("Decay", YADSRSettings::kDecay);
        number("AttackShape", YADSRSettings::kAttackShape);
        number("DecayShape", YADSRSettings::kDecayShape);
        number("ReleaseShape", YADSRSettings::kReleaseShape);
        number("Sustain", YADSRSettings::kSustain);
        number("Smoothing", YADSRSettings::kSmoothing);
        if (!context.IsStoring())
        {
            EnvelopeAttack.BumpChangeCounter();
            EnvelopeRelease.BumpChangeCounter();
            ResetDrawnCurves();
        }
    }
    else
    {
        EnvelopeAttack.Store(context.On(node.GetOrAddSubItem(YString("EnvelopeAttack"))), false);
        EnvelopeRelease.Store(context.On(node.GetOrAddSubItem(YString("EnvelopeRelease"))), false);
    }

    number("Tremolo", YADSRSettings::kTremolo);
    number("TremoloRate", YADSRSettings::kTremoloRate);
    number("TremoloFadeIn", YADSRSettings::kTremoloFadeIn);
    Flag(context, "TremoloInDecayStage", TremoloInDecayStage, false);
    Flag(context, "TremoloInReleaseStage", TremoloInReleaseStage, false);
    Flag(context, "TremoloRandomPhase", TremoloRandomPhase, false);
    Flag(context, "TremoloBySustain", TremoloBySustain, false);
    Choice(context, "TempoSync", TempoSync, s_TempoSync);
    Choice(context, "ADSRTempoSync", ADSRTempoSync, s_StageSync);

    YDataTreeNode* shape = node.GetOrAddSubItem(YString("TremoloShape"));
    TremoloShape().Store(context.On(shape));
    RemoveIfEmpty(shape);

    ActiveSettings = PendingSettings;
    if (m_PresetStore) m_PresetStore->StoreCurrentPreset(context);
    if (!context.IsStoring())
    {
        UpdatePending = true;
        Update();
    }
}
