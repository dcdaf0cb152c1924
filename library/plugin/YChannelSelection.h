// The surround channel selection of an instance: which channels its processing takes in the
// surround and ambisonics modes, each channel's output volume, and the ambisonics order (index 0
// to 6 for 4 to 64 channels, 7 for the custom count). The set-up sizes both arrays to the
// instance's surround channel count.
#pragma once

#include <cstdint>
#include <vector>

struct YStoreContext;

class YChannelSelection
{
public:
    static constexpr int32_t kDefaultCustomChannels = 10;

    virtual ~YChannelSelection() = default;

    // "SurroundChannelsEnable" (a text of "1" and "0", written only when a channel is off),
    // "AmbisonicsOrder", "AmbisonicsCustomChannels" and the volumes as the attributes "Channel"
    // + index of the sub-item "SurroundVolume" (left out when no volume differs from 1).
    virtual void Store(const YStoreContext& context);

    // Nonzero: the channel is processed.
    std::vector<uint8_t> m_Enabled;
    // Linear output factors, 1 = unchanged.
    std::vector<double> m_Volumes;
    int32_t m_OrderIndex = 0;
    int32_t m_CustomCount = kDefaultCustomChannels;
};
