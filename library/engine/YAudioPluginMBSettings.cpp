// The multiband container's stored settings: the crossover choice (with the older key sets),
// the container's switches, the crossover and dry/wet parameters, the analyser's child, the band
// layout, the master and every active band processor, then the instance's own settings.
#include "engine/YAudioPluginMB.h"

#include "core/YVariant.h"
#include "engine/YCrossoverNames.h"
#include "io/YStoreContext.h"
#include "parameters/YStoreAttributes.h"

#include <algorithm>

namespace
{
using namespace YStoreAttributes;

YString TextOf(const YVariant& value)
{
    YString text;
    value.ToString(text);
    return text;
}

bool LegacyFlag(YDataTreeNode& node, const char* key) { return node.HasAttribute(Key(key)) && node.GetCachedAttribute().AsBool(); }

// The crossover type that the keys of older versions describe.
int32_t LegacyCrossoverType(YDataTreeNode& node)
{
    if (LegacyFlag(node, "CrossoverDisabled")) return YAudioPluginMB::kParallel;
    if (LegacyFlag(node, "CrossoverLevel")) return YAudioPluginMB::kLevel;
    if (LegacyFlag(node, "LinearPhaseCrossover"))
        return LegacyFlag(node, "LinearPhaseCrossoverFixedQ") ? YAudioPluginMB::kHybrid : YAudioPluginMB::kLinearPhase;
    return YAudioPluginMB::kAnalog;
}

YString BandChildName(int32_t band)
{
    YString name("band");
    name.Append(YString::FromInteger(band));
    return name;
}

void SetMenu(YParameterMenu& menu, int32_t index)
{
    menu.Value().m_Changed = 1;
    if (menu.Value().Get() != index) *menu.Value().m_Index = index;
}
}  // namespace

void YAudioPluginMB::StoreBands(const YStoreContext& context)
{
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
    {
        if (m_ActiveBandCount != 1) WriteInt(node, "BandCount", m_ActiveBandCount);
    }
    else
    {
        // A stored count outside 1 .. band processors is limited to it.
        const int32_t stored = node.HasAttribute(Key("BandCount")) ? node.GetCachedAttribute().AsInt() : 1;
        m_ActiveBandCount = std::clamp(stored, 1, std::max(GetBandProcessorCount(), 1));
    }
    for (int32_t k = 0; k + 1 < m_ActiveBandCount && k < GetBandLimitCount(); ++k)
        m_BandLimits[size_t(k)]->StoreAttribute(context, YString(m_BandLimits[size_t(k)]->GetId()),
                                                m_BandLimits[size_t(k)]->Value().GetDefault());
    for (int32_t b = 0; b < m_ActiveBandCount && b < GetBandParameterCount(); ++b)
    {
        m_BandGains[size_t(b)]->StoreByName(context);
        m_BandPans[size_t(b)]->StoreByName(context);
        m_BandMutes[size_t(b)]->StoreAttribute(context, YString(m_BandMutes[size_t(b)]->GetId()), false);
        m_BandBypasses[size_t(b)]->StoreAttribute(context, YString(m_BandBypasses[size_t(b)]->GetId()), false);
    }
}

void YAudioPluginMB::Store(const YStoreContext& context)
{
    YDataTreeNode& node = *context.m_Node;
    const bool storing = context.IsStoring();

    // "CrossoverMode": the slope's text; missing, empty or unknown gives "24dB/oct".
    if (storing)
        WriteText(node, "CrossoverMode", YString::FromCString(YCrossoverNames::kSlopes[std::clamp(CrossoverAnalogModeParameter.Value().Get(), 0, kSlopeCount - 1)]));
    else
    {
        int32_t slope = kDefaultSlope;
        if (node.HasAttribute(Key("CrossoverMode")))
        {
            const YString text = TextOf(node.GetCachedAttribute());
            const int32_t found = text.IsEmpty() ? -1 : YCrossoverNames::FindSlope(text);
            if (found >= 0) slope = found;
        }
        SetMenu(CrossoverAnalogModeParameter, slope);
    }

    // "CrossoverType": its text; "Disabled" of older versions is repaired to "Parallel"; without
    // it the older keys decide.
    if (storing)
        WriteText(node, "CrossoverType",
                  YString::FromCString(YCrossoverNames::kTypes[std::clamp(CrossoverTypeParameter.Value().Get(), 0, kCrossoverTypeCount - 1)]));
    else if (!node.HasAttribute(Key("CrossoverType")))
    {
        const int32_t type = LegacyCrossoverType(node);
        SetMenu(CrossoverTypeParameter, type);
        CrossoverTypeParameter.NotifyChanged();
    }
    else
    {
        YString text = TextOf(node.GetCachedAttribute());
        if (text.CompareNoCase(YString("Disabled")) == 0)
        {
            text = YString("Parallel");
            WriteText(node, "CrossoverType", text);
        }
        const int32_t found = YCrossoverNames::FindType(text);
        SetMenu(CrossoverTypeParameter, found > 0 ? found : 0);
    }

    Bool(context, "DryWetAffectsInputGain", DryWetAffectsInputGain, false, DryWetAffectsInputGain);
    Bool(context, "DryWetAffectsInputPan", DryWetAffectsInputPan, true, !DryWetAffectsInputPan);
    const bool defaultMBInput = (FeatureFlags2 & kDefaultMBDryWetAffectsInputGain) != 0;
    const bool defaultMBOutput = (FeatureFlags2 & kDefaultMBDryWetAffectsOutputGain) != 0;
    Bool(context, "MBDryWetAffectsInputGain", MBDryWetAffectsInputGain, defaultMBInput, MBDryWetAffectsInputGain != defaultMBInput);
    Bool(context, "MBDryWetAffectsOutputGain", MBDryWetAffectsOutputGain, defaultMBOutput,
         MBDryWetAffectsOutputGain != defaultMBOutput);
    Bool(context, "FilterSideChain", FilterSideChain, true, !FilterSideChain);
    Bool(context, "CollapsedBandEditor", CollapsedBandEditor, false, CollapsedBandEditor);
    Bool(context, "CollapsedMultiBandMeters", CollapsedMultiBandMeters, true, !CollapsedMultiBandMeters);

    for (YParameterDouble* p : {static_cast<YParameterDouble*>(&CrossoverLevelSlopeParameter),
                                static_cast<YParameterDouble*>(&CrossoverLevelValueParameter),
                                static_cast<YParameterDouble*>(&CrossoverSpectralResolutionParameter),
                                static_cast<YParameterDouble*>(&CrossoverToneParameter),
                                static_cast<YParameterDouble*>(&CrossoverSmoothingParameter),
                                static_cast<YParameterDouble*>(&CrossoverTransientResolutionParameter),
                                static_cast<YParameterDouble*>(&CrossoverTransientReleaseParameter)})
        p->StoreByName(context);

    // The band editor's analyser: its child travels unchanged until the analyser exists.
    if (storing)
    {
        YDataTreeNode* child = node.GetOrAddSubItem(YString("CrossoverAnalyzer2"));
        child->MergeAttributes(m_AnalyzerSettings);
        child->m_Value = m_AnalyzerSettings.m_Value;
    }
    else if (YDataTreeNode* child = node.FindSubItem(YString("CrossoverAnalyzer2")))
        m_AnalyzerSettings.Assign(*child);

    if (!(FeatureFlags & kFixedBands))
    {
        bool link = LinkBands;
        Bool(context, "Link", link, LinkBands, true);
        LinkBands = link;
        StoreBands(context);
    }
    if (FeatureFlags & kHasDryWet)
    {
        DryWetParameter.StoreByName(context);
        Bool(context, "DryWet0", DryWet0, false, DryWet0);
        Bool(context, "DryWet100", DryWet100, false, DryWet100);
    }
    if (FeatureFlags & kSplitDryWet)
    {
        DryWet2Parameter.StoreByName(context);
        Bool(context, "DryWet20", DryWet20, false, DryWet20);
        Bool(context, "DryWet2100", DryWet2100, false, DryWet2100);
    }
    if (FeatureFlags & kHasInputGain) InputGainParameter.StoreByName(context);
    if (FeatureFlags & kHasOutputGain) OutputGainParameter.StoreByName(context);
    if (FeatureFlags & kHasTempGain) TempGainParameter.StoreByName(context);
    if (FeatureFlags2 & kMasterSwitch) Bool(context, "MasterEnabled", MasterEnabled, true, !MasterEnabled);

    const uint8_t mode = uint8_t(context.m_Flags & YStoreContext::kModeBits);
    if (m_MasterProcessor) m_MasterProcessor->StoreNested(YStoreContext{mode, node.GetOrAddSubItem(YString("master"))});

    if (!storing && !node.HasSubItem(YString("band0")))
    {
        // A single-band module's settings: band 0 takes the node itself.
        m_ActiveBandCount = 1;
        if (GetBandProcessorCount() > 0) m_BandProcessors[0]->StoreNested(context);
    }
    else
        for (int32_t b = 0; b < m_ActiveBandCount && b < GetBandProcessorCount(); ++b)
            m_BandProcessors[size_t(b)]->StoreNested(
                YStoreContext{mode, node.GetOrAddSubItem(BandChildName(b))});

    YAudioPlugin::Store(context);
}
