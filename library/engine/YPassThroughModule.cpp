#include "engine/YPassThroughModule.h"

#include "io/YStoreContext.h"

#include <algorithm>
#include <cstring>

YPassThroughModule::YPassThroughModule(const YAudioPluginDescriptor& descriptor, const char* typeName,
                                       const char* const* parameterPaths)
    : YAudioPlugin(descriptor)
{
    YString identity = YString::FromCString(typeName);
    identity.Append(YString(" (does not process yet)"));
    SetIdentity(identity, YString());
    for (const char* const* path = parameterPaths; path && *path; ++path)
    {
        auto parameter = std::make_unique<YParameterDouble>();
        const YString id = YString::FromCString(*path);
        parameter->Register(this, id, id, YString());
        // Inert: nothing reads them, and the kept settings already hold what was stored.
        parameter->SetOption(YParameterBase::kOptionStored, false);
        m_Parameters.push_back(std::move(parameter));
    }
}

YPassThroughModule::~YPassThroughModule() = default;

void YPassThroughModule::ProcessBasicPlugin(float** inputs, float** outputs, int32_t count)
{
    const int32_t stride = GetChannelStride();
    const int32_t channels = std::min(GetProcessingChannelCount(), stride);
    for (int32_t bus = 0; bus < GetOutputBusCount(); ++bus)
        for (int32_t k = 0; k < channels; ++k)
        {
            float* out = outputs[bus * stride + k];
            if (!out) continue;
            const float* in = inputs && bus < GetInputBusCount() ? inputs[bus * stride + k] : nullptr;
            if (!in)
                std::fill_n(out, count, 0.0f);
            else if (in != out)
                std::memmove(out, in, size_t(count) * sizeof(float));
        }
}

void YPassThroughModule::StoreSettings(const YStoreContext& context)
{
    if (!context.m_Node) return;
    if (context.IsStoring())
    {
        context.m_Node->MergeAttributes(m_Kept);
        context.m_Node->m_Value = m_Kept.m_Value;
        return;
    }
    m_Kept.Assign(*context.m_Node);
}

YParameterDouble* YPassThroughModule::FindParameter(const YString& id) const
{
    for (const auto& p : m_Parameters)
        if (YString(p->GetId()).CompareNoCase(id) == 0) return p.get();
    return nullptr;
}

bool YPassThroughModule::PassesUnchanged()
{
    // The surround modes (those of every inner instance) carry each channel as it is, the
    // unselected ones copied past the module, unless a channel's volume scales it.
    const int32_t mode = GetChannelModeInUse();
    bool channelsKept = mode == kModeLeftRight;
    if (mode >= kModeSurround)
    {
        const std::vector<double>& volumes = GetChannelSelection().m_Volumes;
        channelsKept = std::all_of(volumes.begin(), volumes.begin() + std::min<ptrdiff_t>(ptrdiff_t(volumes.size()), GetProcessingChannelCount()),
                                   [](double v) { return float(v) == 1.0f; });
    }
    return channelsKept && GetOversamplingFactor() < 2 && !IsAutoGainActive() && !IsLimiterEnabled() && !IsAuditionDifference();
}
