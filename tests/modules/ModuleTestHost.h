// A processor module made by its factory and driven as a host drives it: attached to a host
// interface that answers nothing, set up at a rate and channel count, fed whole signals in blocks.
#pragma once

#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "plugin/YAudioPluginInterface.h"

#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

namespace module_test_host
{
class QuietHost : public YAudioPluginInterface
{
public:
    void BeginEdit(int32_t) override {}
    void PerformEdit(int32_t, double) override {}
    void EndEdit(int32_t) override {}
    void GenerateMIDIEvent(int32_t, const uint8_t*) override {}
};

// Sets a stored attribute to a text, an integer or a number, as a foreign or damaged tree may.
template <class T>
void SetStoredAttribute(YDataTreeNode& node, const char* key, T value)
{
    YVariant v;
    if constexpr (std::is_same_v<T, const char*>)
        v.SetText(YString::FromCString(value));
    else if constexpr (std::is_integral_v<T>)
        v.SetInt(int32_t(value));
    else
        v.SetDouble(value);
    node.SetAttribute(YHashedKey::FromText(YString::FromCString(key)), v);
}

// The instance's settings stored into a node, or loaded from it.
inline void StoreModule(YAudioPlugin& module, YDataTreeNode& node, bool storing)
{
    YStoreContext context;
    context.m_Flags = storing ? YStoreContext::kStore : YStoreContext::kCurrentKeys;
    context.m_Node = &node;
    module.Store(context);
}

template <class Module>
struct ModuleInstance
{
    explicit ModuleInstance(double rate = 48000.0, int32_t channels = 2, const char* name = "Sirelo")
    {
        YAudioPluginDescriptor d;
        d.m_Name = YString::FromCString(name);
        auto made = Module::Create(d);
        module = static_cast<Module*>(made.get());
        module->SetSleepOnSilence(false);
        host.AttachPlugin(std::move(made), YString("Test"));
        host.SetSampleRate(rate);
        host.SetChannelCounts(channels, channels);
        host.UpdateSetup(false);
    }

    // Whole signals through the host's block road in blocks of `block` samples.
    std::vector<std::vector<float>> Run(const std::vector<std::vector<float>>& in, int block = 256)
    {
        const size_t channels = in.size();
        const int n = int(in[0].size());
        std::vector<std::vector<float>> out(channels, std::vector<float>(in[0].size()));
        std::vector<std::vector<float>> bin(channels, std::vector<float>(size_t(block))),
            bout(channels, std::vector<float>(size_t(block)));
        std::vector<float*> ip(channels), op(channels);
        for (int at = 0; at < n; at += block)
        {
            const int m = std::min(block, n - at);
            for (size_t k = 0; k < channels; ++k)
            {
                std::copy_n(in[k].data() + at, m, bin[k].data());
                ip[k] = bin[k].data();
                op[k] = bout[k].data();
            }
            host.ProcessAudio(ip.data(), op.data(), m);
            for (size_t k = 0; k < channels; ++k)
                std::copy_n(bout[k].data(), m, out[k].data() + at);
        }
        return out;
    }

    QuietHost host;
    Module* module = nullptr;
};
}  // namespace module_test_host
