#include "plugin/YAudioPluginEnvironment.h"

#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"

#include <cmath>
#include <cstring>

YTuningTable YTuningTable::EqualTemperament()
{
    constexpr double kTwelfth = 1.0 / 12.0;
    YTuningTable table;
    for (int32_t n = 0; n < kNoteCount; ++n)
        table.m_Frequencies[n] = kReferenceHz * std::exp2(double(n - kReferenceNote) * kTwelfth);
    return table;
}

const YAudioPluginEnvironment YAudioPluginEnvironment::Default{};

namespace
{
YHashedKey CustomTuningKey() { return YHashedKey::FromText(YString("Custom")); }
}  // namespace

void YTuningTable::Store(const YStoreContext& context)
{
    if (!context.m_Node) return;
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
    {
        if (!m_CustomTuning) return;
        YVariant on;
        on.SetBool(true);
        node.SetAttribute(CustomTuningKey(), on);
        node.SetValueData(m_Frequencies, kBlockBytes, false);
        return;
    }
    const bool custom = node.HasAttribute(CustomTuningKey()) && node.GetAttribute(CustomTuningKey()).AsInt() != 0;
    if (!custom)
    {
        *this = EqualTemperament();
        return;
    }
    // One byte more than a table: a longer block shows as too long rather than cut to fit.
    unsigned char block[kBlockBytes + 1];
    if (node.GetValueData(block, sizeof block, false, 1) != kBlockBytes) return;
    double frequencies[kNoteCount];
    std::memcpy(frequencies, block, size_t(kBlockBytes));
    for (double f : frequencies)
        if (!std::isfinite(f) || !(f > 0.0)) return;
    std::memcpy(m_Frequencies, frequencies, sizeof frequencies);
    m_CustomTuning = true;
}
