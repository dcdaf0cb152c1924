#include "plugin/YChannelSelection.h"

#include "core/YString.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "parameters/YStoreAttributes.h"

#include <algorithm>

void YChannelSelection::Store(const YStoreContext& context)
{
    using namespace YStoreAttributes;
    YDataTreeNode& node = *context.m_Node;
    const YHashedKey enable = Key("SurroundChannelsEnable");
    if (context.IsStoring())
    {
        if (std::any_of(m_Enabled.begin(), m_Enabled.end(), [](uint8_t on) { return on == 0; }))
        {
            YString text;
            for (uint8_t on : m_Enabled) text.Append(on ? u'1' : u'0');
            WriteText(node, enable, text);
        }
    }
    else if (node.HasAttribute(enable))
    {
        YString text;
        node.GetCachedAttribute().ToString(text);
        const int32_t n = std::min(text.GetLength(), int32_t(m_Enabled.size()));
        for (int32_t i = 0; i < n; ++i) m_Enabled[size_t(i)] = text[i] != u'0' ? 1 : 0;
    }
    else
        std::fill(m_Enabled.begin(), m_Enabled.end(), uint8_t(1));

    Int(context, "AmbisonicsOrder", m_OrderIndex, 0, m_OrderIndex != 0);
    Int(context, "AmbisonicsCustomChannels", m_CustomCount, kDefaultCustomChannels,
        m_CustomCount != kDefaultCustomChannels);

    YDataTreeNode* volumes = node.GetOrAddSubItem(YString("SurroundVolume"));
    context.On(volumes).StoreNumberedDoubles(m_Volumes.data(), int32_t(m_Volumes.size()), YString("Channel"), 0, 1.0);
    // No empty sub-item stays behind, after a store or a restore.
    if (volumes->m_Attributes.m_Count == 0 && volumes->m_SubItems.m_Count == 0) volumes->Unlink();
}
