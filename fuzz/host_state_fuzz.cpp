// libFuzzer target: arbitrary bytes as the host's state chunk, restored into the product as a
// host restores it, followed by one processed block and a save. Every input either restores or
// is refused; a refused chunk must leave the product exactly as it was (the saved bytes equal
// those from before the restore), and the block after any restore must come out finite.
#include "CustomPlugin.h"

#include "core/YMemoryStream.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "plugin/YHostStateChunk.h"
#include "runtime/YModule.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t kBlock = 256;

CustomPlugin& Product()
{
    static std::unique_ptr<YAudioPlugin> instance = [] {
        YModule::GetByName(YString("Sirelo"));
        YAudioPluginDescriptor d;
        d.m_Name = YString("Sirelo");
        d.m_Module = YModule::Find(YString("Sirelo"));
        std::unique_ptr<YAudioPlugin> made = CreatePluginInstance(d);
        made->Initialize();
        made->SetSampleRate(48000.0);
        made->SetChannelCount(2);
        made->Setup();
        return made;
    }();
    return *static_cast<CustomPlugin*>(instance.get());
}

std::vector<uint8_t> Save(CustomPlugin& p)
{
    YMemoryStream stream;
    YHostStateChunk::SaveSettings(p, p, stream);
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CustomPlugin& p = Product();
    const std::vector<uint8_t> before = Save(p);
    const bool restored = YHostStateChunk::LoadSettings(p, p, data, int64_t(size));
    if (!restored && Save(p) != before) std::abort();

    // One block of a quiet tone through the restored state.
    std::vector<float> in[2], out[2];
    for (int c = 0; c < 2; ++c)
    {
        in[c].resize(kBlock);
        out[c].assign(kBlock, 0.0f);
        for (int32_t i = 0; i < kBlock; ++i) in[c][size_t(i)] = float(0.1 * std::sin(0.05 * i));
    }
    // Pointer arrays hold every bus's channels (main input and side-chain).
    float* inputs[4] = {in[0].data(), in[1].data(), nullptr, nullptr};
    float* outputs[2] = {out[0].data(), out[1].data()};
    p.ProcessAudio_Gate(inputs, outputs, kBlock, nullptr);
    for (const std::vector<float>& channel : out)
        for (float v : channel)
            if (!std::isfinite(v)) std::abort();
    Save(p);
    return 0;
}
