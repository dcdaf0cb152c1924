// The product's wiring to the instance layers: its MIDI layer (as its description sizes it), the
// modulation host its parameters read, and the corrector's settings inside the chain's tree.
#include "ProductTestSupport.h"

#include "core/YHashedKey.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "midi/YInstanceMIDI.h"
#include "midi/YMIDILearn.h"
#include "modules/YVelmora.h"
#include "parameters/YModulatorList.h"
#include "parameters/YParameterModulation.h"
#include "plugin/YPluginModulationHost.h"
#include "support/AllocationCounter.h"

#include <algorithm>
#include <string>
#include <vector>

namespace product_wiring_test
{
using namespace product_test;

namespace
{
template <int N>
std::string U8(const YStringT<N>& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out += char(s[i]);
    return out;
}

YVelmora& Corrector(CustomPlugin& p) { return dynamic_cast<YVelmora&>(*Slot(p, "Velmora 1").GetPlugin()); }

std::vector<std::string> AttributeKeys(const YDataTreeNode& node)
{
    std::vector<std::string> keys;
    for (const YDataTreeAttribute* a = node.m_Attributes.m_First; a; a = a->m_Next) keys.push_back(U8(a->m_Key.m_Name));
    return keys;
}

// The corrector's element of a stored chain and its "PluginSettings".
YDataTreeNode* CorrectorSettings(YDataTreeNode& root)
{
    YDataTreeNode* plugins = root.FindSubItem(YString("Plugins"));
    if (!plugins) return nullptr;
    for (YDataTreeNode* element = plugins->m_SubItems.m_First; element; element = element->m_Next)
        if (U8(element->GetAttributeString(YHashedKey::FromLiteral("Name"), YString())) == "Velmora")
            return element->FindSubItem(YString("PluginSettings"));
    return nullptr;
}
}  // namespace

TEST(ProductWiring, TheDescriptionAsksForNoMIDILearnSlotsAndNoArpeggiator)
{
    auto p = MakeProduct();
    auto* midi = dynamic_cast<YInstanceMIDI*>(p->GetMIDIHook());
    ASSERT_NE(midi, nullptr);
    EXPECT_EQ(midi->GetLearn().GetControllerCount(), 0);
    EXPECT_EQ(midi->GetLearn().GetNoteControllerCount(), 0);
    EXPECT_EQ(midi->GetArp(), nullptr);
    // Controller bytes reach the product without effect on its macro controls.
    const double before = p->GetMultiParameterAt(0).m_Value.Value().Get();
    const uint8_t bytes[4] = {0xB0, 1, 127, 0};
    p->ProcessMIDIEvent(0, bytes);
    EXPECT_EQ(p->GetMultiParameterAt(0).m_Value.Value().Get(), before);
}

TEST(ProductWiring, AModulatedParameterShowsItsHiddenControlsAndCostsNothingWithoutSources)
{
    auto p = MakeProduct();
    YVelmora& velmora = Corrector(*p);
    YPluginModulationHost& host = velmora.GetModulationHost();
    EXPECT_EQ(host.GetModulatorList()->GetCount(), 0);
    const YModulationHost::DriftSettings drift = host.GetDriftSettings();
    EXPECT_FALSE(drift.m_Enabled);
    EXPECT_EQ(drift.m_Amount, 0.5);
    EXPECT_EQ(drift.m_Speed, 0.0);
    EXPECT_EQ(drift.m_SampleRate, velmora.GetProcessingSampleRate());

    YParameterDouble& detune = velmora.m_Detune;
    const int32_t before = velmora.GetParameterCount();
    detune.EnableModulation(&host);
    detune.EnableModulation(&host);  // once only
    ASSERT_EQ(velmora.GetParameterCount(), before + 18);
    const std::string prefix = U8(detune.GetId()) + " mod  - ";
    for (int32_t i = 0; i < 18; ++i)
    {
        YParameter* control = velmora.GetParameter(before + i);
        const std::string id = U8(control->GetId());
        SCOPED_TRACE(id);
        EXPECT_EQ(id.substr(0, prefix.size()), prefix);
        EXPECT_FALSE(control->HasOption(YParameterBase::kOptionAutomatable));
        EXPECT_FALSE(control->HasOption(YParameterBase::kOptionStored));
        EXPECT_TRUE(control->GetDisplayFlags() & YParameterBase::kDisplayHiddenGroup);
    }

    // No source and no drift: the block is neither active nor changing, and the rendered block
    // is the parameter's own, with nothing allocated.
    YParameterModulation& block = *detune.GetModulationBlock();
    EXPECT_FALSE(block.IsActive());
    EXPECT_TRUE(block.IsConstant());
    YModulationVoice voice;
    voice.Prepare(0, 256, 0);
    std::vector<float> plain(256), modulated(256);
    const double value = detune.Value().Get();
    detune.SetBlockValues(value, value);
    AllocationCounter counter;
    voice.StartBlock();
    block.ProcessBlock(&voice, modulated.data(), 256);
    for (float v : modulated) ASSERT_EQ(v, 0.0f);
    detune.RenderBlock(&voice, 256, modulated.data());
    detune.RenderBlock(nullptr, 256, plain.data());
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(modulated, plain);
    YModulationVoice other;
    EXPECT_EQ(block.Apply(0.3, &other, 0), 0.3);
}

TEST(ProductWiring, TheCorrectorStoresTheCommonSectionsAndRoundTripsInTheChain)
{
    auto p = MakeProduct();
    YVelmora& velmora = Corrector(*p);
    // The built-in chain's older keys ("parameter" + name, no marker) were read.
    EXPECT_NEAR(velmora.m_Speed.Value().Get(), 0.496, 1e-9);
    velmora.m_Detune.SetNormalized(0.75);
    velmora.SetScaleType(2);

    YDataTreeNode* first = YDataTreeNode::Create(YString("Quintorsettings"));
    p->StoreEngineSettings(YStoreContext{YStoreContext::kStore, first});
    YDataTreeNode* settings = CorrectorSettings(*first);
    ASSERT_NE(settings, nullptr);
    const std::vector<std::string> keys = AttributeKeys(*settings);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front(), "#");
    EXPECT_NE(std::find(keys.begin(), keys.end(), "Version"), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), "#Detune"), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), "Scale"), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), "ScaleType"), keys.end());

    auto q = MakeProduct();
    q->StoreEngineSettings(YStoreContext{0, first});
    YVelmora& restored = Corrector(*q);
    EXPECT_NEAR(restored.m_Detune.GetNormalized(), 0.75, 1e-9);
    EXPECT_EQ(restored.GetScaleType(), 2);
    YDataTreeNode* second = YDataTreeNode::Create(YString("Quintorsettings"));
    q->StoreEngineSettings(YStoreContext{YStoreContext::kStore, second});
    YDataTreeNode* again = CorrectorSettings(*second);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(AttributeKeys(*again), keys);
    EXPECT_EQ(settings->Compare(*again), 0);
    YDataTreeNode::Release(first);
    YDataTreeNode::Release(second);
}
}  // namespace product_wiring_test
