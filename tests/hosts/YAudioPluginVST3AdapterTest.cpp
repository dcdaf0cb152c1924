#include "VST3HostFakes.h"
#include "VST3TestInstance.h"

#include "core/YException.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst3/YVST3Entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vst3_test
{
extern bool g_FailCreation;
}

namespace audio_plugin_vst3_adapter_test
{
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
using vst3_fakes::Changes;
using vst3_fakes::MemoryStream;
using vst3_fakes::Queue;

class AdapterFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        YAudioPluginDescriptor d;
        d.m_Name = YString("Sirelo");
        adapter = new YAudioPluginVST3Adapter(std::make_unique<vst3_test::TestInstance>(d));
        plugin = static_cast<vst3_test::TestInstance*>(adapter->GetPlugin());
        adapter->initialize(nullptr);
    }
    void TearDown() override { static_cast<IComponent*>(adapter)->release(); }

    // The message last scheduled for the instance.
    std::vector<int> LastMessage()
    {
        const int32_t n = plugin->GetScheduledMIDIEventCount();
        if (n == 0) return {};
        const YScheduledMIDIEvent& e = plugin->GetScheduledMIDIEvent(n - 1);
        return {e.m_Offset, e.m_Bytes[0], e.m_Bytes[1], e.m_Bytes[2], e.m_Bytes[3]};
    }
    // A process call with only parameter changes (no buses).
    void Flush(ParamID id, std::vector<std::pair<int32, double>> points, int32 frames)
    {
        Queue q;
        q.id = id;
        q.points = std::move(points);
        Changes changes;
        changes.queues = {&q};
        ProcessData data{};
        data.numSamples = frames;
        data.inputParameterChanges = &changes;
        EXPECT_EQ(adapter->process(data), kResultOk);
    }

    YAudioPluginVST3Adapter* adapter = nullptr;
    vst3_test::TestInstance* plugin = nullptr;
};
}  // namespace

TEST_F(AdapterFixture, ControllerAndPressureAndPitchBendValuesBecomeMIDIMessages)
{
    struct Case
    {
        ParamID id;
        double value;
        std::vector<int> message;  // offset, four bytes
    } cases[] = {
        {10007, 1.0, {5, 0xB0, 7, 127, 1}},
        {10007, 0.0, {5, 0xB0, 7, 0, 1}},
        {10000 + 130 * 3 + 7, 0.5, {5, 0xB3, 7, 64, 1}},  // 63.5 rounds to the even 64
        {10000 + 128, 1.0, {5, 0xD0, 127, 0, 1}},
        {10000 + 129, 0.5, {5, 0xE0, 0x00, 0x40, 1}},     // 8191.5 rounds to the even 8192
        {10000 + 129, 1.0, {5, 0xE0, 0x7F, 0x7F, 1}},
        {10000 + 130 * 15 + 129, 0.0, {5, 0xEF, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        adapter->ProcessParameterChange(c.id, 5, c.value);
        EXPECT_EQ(LastMessage(), c.message) << c.id << " " << c.value;
    }
}

TEST_F(AdapterFixture, ProgramChangeAndBypassValues)
{
    for (const double v : {1.0, 0.5, 1.0 / 128.0 - 1e-9, 0.0}) adapter->ProcessParameterChange(32766, 9, v);
    EXPECT_EQ(plugin->programs, (std::vector<int32_t>{127, 64, 0, 0}));

    adapter->ProcessParameterChange(32767, 0, 0.51);
    EXPECT_TRUE(plugin->IsBypassed());
    adapter->ProcessParameterChange(32767, 0, 0.5);
    EXPECT_FALSE(plugin->IsBypassed());
}

TEST_F(AdapterFixture, PointsKeepTheirSampleOffsetsTheLastSampleToo)
{
    Flush(0, {{0, 0.1}, {63, 0.9}}, 64);
    ASSERT_EQ(plugin->HostCalls().size(), 2u);
    EXPECT_EQ(plugin->HostCalls()[0].offset, 0);
    EXPECT_EQ(plugin->HostCalls()[1].offset, 63);
    EXPECT_EQ(plugin->HostCalls()[1].row, 0);
    EXPECT_DOUBLE_EQ(plugin->HostCalls()[1].value, 0.9);
    // Values outside 0..1 reach the instance limited.
    Flush(1, {{10, 1.5}}, 64);
    EXPECT_DOUBLE_EQ(plugin->HostCalls().back().value, 1.0);
    // A call without samples still delivers its changes (a host's flush).
    Flush(2, {{0, 1.0}}, 0);
    EXPECT_EQ(plugin->HostCalls().back().row, 2);
}

TEST_F(AdapterFixture, AutomationIsDroppedWhileARestoreRuns)
{
    MemoryStream saved;
    ASSERT_EQ(static_cast<IComponent*>(adapter)->getState(&saved), kResultOk);
    int32_t muteDuringRestore = -1;
    plugin->duringStore = [&](const YStoreContext& context) {
        if (context.IsStoring()) return;
        muteDuringRestore = plugin->GetHostAutomationMute().load();
        adapter->ProcessParameterChange(0, 0, 0.9);      // host automation: dropped
        adapter->ProcessParameterChange(32767, 0, 1.0);  // bypass still switches
        adapter->ProcessParameterChange(10007, 3, 1.0);  // controllers still arrive
    };
    plugin->HostCalls().clear();
    ASSERT_EQ(static_cast<IComponent*>(adapter)->setState(&saved), kResultOk);
    EXPECT_EQ(muteDuringRestore, 1);
    EXPECT_TRUE(plugin->HostCalls().empty());
    EXPECT_TRUE(plugin->IsBypassed());
    EXPECT_EQ(LastMessage(), (std::vector<int>{3, 0xB0, 7, 127, 1}));
    // Afterwards automation arrives again.
    EXPECT_EQ(plugin->GetHostAutomationMute().load(), 0);
    adapter->ProcessParameterChange(0, 0, 0.9);
    EXPECT_EQ(plugin->HostCalls().size(), 1u);
}

TEST_F(AdapterFixture, StateRoundTripAndDamagedChunks)
{
    plugin->Gain().SetNormalized(0.25);
    plugin->Mode().SetNormalized(0.75);
    MemoryStream saved;
    ASSERT_EQ(static_cast<IComponent*>(adapter)->getState(&saved), kResultOk);
    ASSERT_GE(saved.bytes.size(), 2u);
    EXPECT_EQ(saved.bytes[0], 0x78);
    EXPECT_EQ(saved.bytes[1], 0xDA);

    plugin->Gain().SetNormalized(0.5);
    plugin->Mode().SetNormalized(0.0);
    // The controller's setState takes the component's state.
    MemoryStream again;
    again.bytes = saved.bytes;
    ASSERT_EQ(static_cast<IEditController*>(adapter)->setState(&again), kResultOk);
    EXPECT_DOUBLE_EQ(plugin->Gain().GetNormalized(), 0.25);
    EXPECT_DOUBLE_EQ(plugin->Mode().GetNormalized(), 0.75);

    // Bytes that cannot be read whole are refused and the state is kept: empty, cut, foreign.
    plugin->Gain().SetNormalized(0.75);
    std::vector<std::vector<uint8_t>> refused = {{}};
    for (size_t cut : {size_t(1), size_t(2), saved.bytes.size() / 2, saved.bytes.size() - 1})
        refused.emplace_back(saved.bytes.begin(), saved.bytes.begin() + std::ptrdiff_t(cut));
    std::vector<uint8_t> random;
    for (int i = 0; i < 300; ++i) random.push_back(uint8_t((i * 73 + 11) & 0xFF));
    random[0] = 'x';
    refused.push_back(random);
    for (const std::vector<uint8_t>& bytes : refused)
    {
        MemoryStream damaged;
        damaged.bytes = bytes;
        EXPECT_EQ(static_cast<IComponent*>(adapter)->setState(&damaged), kInternalError) << bytes.size() << " bytes";
        EXPECT_DOUBLE_EQ(plugin->Gain().GetNormalized(), 0.75) << bytes.size() << " bytes";
    }
}

// A restore that fails part-way puts back the state from before it and reports the failure.
TEST_F(AdapterFixture, ARestoreThatFailsPartWayLeavesTheStateAsItWas)
{
    plugin->Gain().SetNormalized(0.25);
    MemoryStream saved;
    ASSERT_EQ(static_cast<IComponent*>(adapter)->getState(&saved), kResultOk);
    plugin->Gain().SetNormalized(0.75);
    MemoryStream before;
    ASSERT_EQ(static_cast<IComponent*>(adapter)->getState(&before), kResultOk);
    bool failed = false;
    plugin->duringStore = [&](const YStoreContext& context) {
        if (context.IsStoring() || failed) return;
        failed = true;  // the first restore fails after the parameters were read
        throw YException(YString("damaged section"));
    };
    MemoryStream again;
    again.bytes = saved.bytes;
    EXPECT_EQ(static_cast<IComponent*>(adapter)->setState(&again), kInternalError);
    EXPECT_TRUE(failed);
    EXPECT_DOUBLE_EQ(plugin->Gain().GetNormalized(), 0.75);
    MemoryStream after;
    ASSERT_EQ(static_cast<IComponent*>(adapter)->getState(&after), kResultOk);
    EXPECT_EQ(after.bytes, before.bytes);
}

TEST_F(AdapterFixture, ControllerValuesAndTexts)
{
    EXPECT_EQ(adapter->setParamNormalized(0, 0.25), kResultOk);
    EXPECT_DOUBLE_EQ(adapter->getParamNormalized(0), 0.25);
    Flush(5, {}, 0);
    EXPECT_DOUBLE_EQ(adapter->getParamNormalized(0), 0.5);
    EXPECT_DOUBLE_EQ(adapter->getParamNormalized(32766), 0.0);

    String128 text = {};
    adapter->getParamStringByValue(10005, 0.5, text);
    EXPECT_EQ(std::u16string(text), u"0.5000");
    // The bypass text is that of the value asked about, whatever the current state.
    for (const bool bypassed : {false, true})
    {
        plugin->SetBypass(bypassed);
        adapter->getParamStringByValue(32767, 1.0, text);
        EXPECT_EQ(std::u16string(text), u"On");
        adapter->getParamStringByValue(32767, 0.0, text);
        EXPECT_EQ(std::u16string(text), u"Off");
    }
    adapter->getParamStringByValue(1, 0.25, text);
    EXPECT_EQ(std::u16string(text), u"Two");

    ParameterInfo info{};
    ASSERT_EQ(adapter->getParameterInfo(1, info), kResultTrue);
    EXPECT_EQ(info.stepCount, 4);
    ASSERT_EQ(adapter->getParameterInfo(2, info), kResultTrue);
    EXPECT_EQ(info.stepCount, 1);
    ASSERT_EQ(adapter->getParameterInfo(0, info), kResultTrue);
    EXPECT_EQ(info.stepCount, 0);
    EXPECT_EQ(std::u16string(info.title), u"Gain");

    ParamID id = 0;
    adapter->getMidiControllerAssignment(0, 2, 7, id);
    EXPECT_EQ(id, 10007u);
    String128 name = {};
    EXPECT_EQ(adapter->getProgramName(32766, 5, name), kResultTrue);
    EXPECT_EQ(std::u16string(name), u"5");
    EXPECT_EQ(adapter->getProgramName(0, 5, name), kResultFalse);
}

TEST_F(AdapterFixture, BusArrangementsAreCheckedAgainstTheInstance)
{
    SpeakerArrangement stereo = SpeakerArr::kStereo, none = 0, wide = (1ull << 12) - 1;
    EXPECT_EQ(adapter->setBusArrangements(&stereo, 1, &none, 1), kResultFalse);
    EXPECT_EQ(adapter->setBusArrangements(&none, 1, &stereo, 1), kResultFalse);  // the instance has an input
    EXPECT_EQ(adapter->setBusArrangements(&wide, 1, &stereo, 1), kResultFalse);
    SpeakerArrangement mono = SpeakerArr::kMono;
    EXPECT_EQ(adapter->setBusArrangements(&mono, 1, &mono, 1), kResultOk);
    SpeakerArrangement a = 0;
    EXPECT_EQ(adapter->getBusArrangement(kOutput, 0, a), kResultTrue);
    EXPECT_EQ(a, SpeakerArr::kMono);
    EXPECT_EQ(adapter->getBusCount(7, kInput), 0);
    BusInfo bus{};
    EXPECT_EQ(adapter->getBusInfo(7, kInput, 0, bus), kResultFalse);
    ProcessSetup setup{kRealtime, kSample64, 512, 48000.0};
    EXPECT_EQ(adapter->setupProcessing(setup), kResultFalse);
}

TEST(YVST3Entry, AFailedCreationGivesNoInstanceAndTheNextOneWorks)
{
    vst3_test::g_FailCreation = true;
    EXPECT_EQ(YVST3DispatchCreateInstance(nullptr, "Sirelo", ""), nullptr);
    vst3_test::g_FailCreation = false;
    FUnknown* made = YVST3DispatchCreateInstance(nullptr, "Sirelo", "");
    ASSERT_NE(made, nullptr);
    made->release();
    EXPECT_TRUE(InitDll());
    EXPECT_TRUE(ExitDll());
}
}  // namespace audio_plugin_vst3_adapter_test
