// libFuzzer target: arbitrary bytes as a processor module's stored settings, loaded into every
// module type built above the engine (every factory in the registry's built-module table, so a
// type added later is covered without touching this file), as a slot restores its module.
// Every input gives a tree or a YException; each module loaded from a tree must process a few
// blocks of a tone with finite output and save the same text after a second load of what it
// saved.
#include "FuzzStoreHelpers.h"
#include "core/YException.h"
#include "engine/YModuleRegistry.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "modules/YBuiltModules.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginDescriptor.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t kBlock = 256;
constexpr int32_t kBlocks = 3;
constexpr int32_t kChannels = 2;
constexpr double kRate = 48000.0;
// Enough buses for a main input and a side chain.
constexpr int32_t kBusChannels = 2 * kChannels;

std::unique_ptr<YAudioPlugin> Make(YModuleTypeFactory factory)
{
    YAudioPluginDescriptor d;
    d.m_Name = YString("Sirelo");
    std::unique_ptr<YAudioPlugin> module = factory(d);
    module->SetSleepOnSilence(false);
    module->Initialize();
    module->SetSampleRate(kRate);
    module->SetChannelCount(kChannels);
    module->Setup();
    return module;
}

// A few blocks of a loud two-tone signal on the main and the side-chain channels.
void ProcessTone(YAudioPlugin& module)
{
    static std::vector<float> in[kBusChannels], out[kBusChannels];
    float* ip[kBusChannels];
    float* op[kBusChannels];
    for (int32_t c = 0; c < kBusChannels; ++c)
    {
        in[c].resize(kBlock);
        out[c].assign(kBlock, 0.0f);
        ip[c] = in[c].data();
        op[c] = out[c].data();
    }
    for (int32_t b = 0; b < kBlocks; ++b)
    {
        for (int32_t c = 0; c < kBusChannels; ++c)
            for (int32_t i = 0; i < kBlock; ++i)
            {
                const double t = double(b * kBlock + i) / kRate;
                in[c][i] = float(0.9 * std::sin(2.0 * M_PI * (220.0 + 110.0 * c) * t));
            }
        module.ProcessAudio_Gate(ip, op, kBlock, nullptr);
        for (int32_t c = 0; c < kChannels; ++c)
            for (float v : out[c])
                if (!std::isfinite(v)) std::abort();
    }
}

void LoadInto(YAudioPlugin& module, YDataTreeNode& node) { module.StoreNested(YStoreContext{0, &node}); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        YRegisterBuiltModules();
        return true;
    }();
    (void)registered;

    YDataTreeNode node;
    if (!fuzz_store::LoadTree(data, size, node)) return 0;
    const int32_t types = YModuleRegistry::GetBuiltModuleCount();
    for (int32_t t = 0; t < types; ++t)
    {
        const char* shortId = nullptr;
        YModuleTypeFactory factory = nullptr;
        if (!YModuleRegistry::GetBuiltModule(t, shortId, factory)) continue;
        std::unique_ptr<YAudioPlugin> module = Make(factory);
        try
        {
            LoadInto(*module, node);
        }
        catch (const YException&)
        {
            continue;
        }
        ProcessTone(*module);

        const YString first = fuzz_store::SavedXML(*module, "Module");
        YDataTreeNode again(YString::FromCString("Module"));
        module->Store(YStoreContext{YStoreContext::kStore, &again});
        std::unique_ptr<YAudioPlugin> copy = Make(factory);
        LoadInto(*copy, again);
        if (!(fuzz_store::SavedXML(*copy, "Module") == first)) std::abort();
    }
    return 0;
}
