// libFuzzer target: a parameter's modulation block loaded from arbitrary bytes, as a host's state
// chunk or a preset hands it over. Every input must give a tree or a YException; a block loaded
// from a tree must then process a block of samples on both paths without reading outside its
// rows or sources, and save the same text after a second load of what it saved.
#include "FuzzStoreHelpers.h"
#include "core/YException.h"
#include "core/YMemoryStream.h"
#include "io/YDataTreeNode.h"
#include "parameters/YModulator.h"
#include "parameters/YModulatorList.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterModulation.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
class Source : public YModulator
{
public:
    Source(const char* name, bool constant) : m_Constant(constant) { SetName(YString::FromCString(name)); }
    bool IsConstantForBlock(YModulationVoice*, void*, int32_t) override { return m_Constant; }
    double GetValue(YModulationVoice*, void*, YParameter*, int32_t offset, bool) override { return (offset % 7) / 7.0; }
    void RenderBlock(YModulationVoice*, void*, YParameter*, float* buffer, int32_t n) override
    {
        for (int32_t i = 0; i < n; ++i) buffer[i] = float((i % 7) / 7.0);
    }
    bool m_Constant;
};

class Host : public YModulationHost
{
public:
    Host()
    {
        m_List.Add(&m_Env);
        m_List.Add(&m_LFO);
        m_Drift.m_Enabled = true;
    }
    YModulatorList* GetModulatorList() override { return &m_List; }
    DriftSettings GetDriftSettings() const override { return m_Drift; }
    Source m_Env{"Env 1", false}, m_LFO{"LFO 1", true};
    YModulatorList m_List;
    DriftSettings m_Drift;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YDataTreeNode node;
    if (!fuzz_store::LoadTree(data, size, node)) return 0;
    Host host;
    YParameterPercent parameter;
    parameter.Register(nullptr, YString::FromCString("Cutoff"), YString(), YString());
    parameter.EnableModulation(&host);
    YParameterModulation& block = *parameter.GetModulationBlock();
    try
    {
        block.Store(YStoreContext{0, &node});
    }
    catch (const YException&)
    {
        return 0;
    }
    YModulationVoice voice;
    voice.SetSourceActive(0, true);
    float out[64];
    block.ProcessBlock(&voice, out, 64);
    double values[16] = {};
    block.ApplyBlock(&voice, values, 16);
    block.Evaluate(&voice, 3);

    const YString first = fuzz_store::SavedXML(block, "MOD");
    YDataTreeNode again(YString::FromCString("MOD"));
    block.Store(YStoreContext{YStoreContext::kStore, &again});
    YParameterPercent copy;
    copy.Register(nullptr, YString::FromCString("Cutoff"), YString(), YString());
    copy.EnableModulation(&host);
    copy.GetModulationBlock()->Store(YStoreContext{0, &again});
    if (!(fuzz_store::SavedXML(*copy.GetModulationBlock(), "MOD") == first)) std::abort();
    return 0;
}
