// A learnt controller inside the VST 3 adapter as a host drives it: the host's controller values
// reach the assignment in process(), which reports nothing to the host and neither allocates nor
// waits; the host hears of the value as beginEdit, performEdit and endEdit on its main thread.
#include "hosts/VST3Driver.h"
#include "hosts/VST3TestInstance.h"
#include "midi/YInstanceMIDI.h"
#include "midi/YMIDIController.h"
#include "midi/YMIDILearn.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "support/AllocationCounter.h"
#include "support/LockWaitCounter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace MIDILearnVST3Test
{
namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;

// The adapter's test instance with a MIDI layer, attached at set-up as the product attaches its.
class LearnTestInstance : public vst3_test::TestInstance
{
public:
    using TestInstance::TestInstance;
    void SetupChannels() override
    {
        TestInstance::SetupChannels();
        YInstanceMIDI::Attach(*this, 4, false);
    }
    YMIDILearn& Learn() { return dynamic_cast<YInstanceMIDI&>(*GetMIDIHook()).GetLearn(); }
};

// The host's component handler: every call with the thread it came on.
class RecordingHandler final : public vst3_fakes::Counted<IComponentHandler>
{
public:
    explicit RecordingHandler(YAudioPluginVST3Adapter& adapter) : m_Adapter(adapter) { calls.reserve(64); }
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
    // The adapter's host-automation mute as each perform saw it.
    std::vector<int32_t> mutes;
    tresult beginEdit(ParamID id) override { return Note("begin " + std::to_string(id)); }
    tresult performEdit(ParamID id, ParamValue v) override
    {
        mutes.push_back(m_Adapter.GetServices().GetHostAutomationMute().load());
        return Note("perform " + std::to_string(id) + " " + std::to_string(v));
    }
    tresult endEdit(ParamID id) override { return Note("end " + std::to_string(id)); }
    tresult restartComponent(int32) override { return kResultOk; }

private:
    YAudioPluginVST3Adapter& m_Adapter;
    tresult Note(std::string text)
    {
        calls.push_back(std::move(text));
        threads.push_back(std::this_thread::get_id());
        return kResultOk;
    }
};

YAudioPluginDescriptor Descriptor()
{
    YAudioPluginDescriptor d;
    d.m_Name = YString("LearnTest");
    return d;
}

constexpr int32_t kController = 7;

TEST(MIDILearnThroughVST3, TheHostHearsOfALearntValueOnItsMainThreadAsACompleteEdit)
{
    // The editor's tick and the adapter's timer both deliver.
    const std::function<void(YAudioPluginVST3Adapter&)> deliverers[] = {
        [](YAudioPluginVST3Adapter& a) { a.OnTimer(); },
        [](YAudioPluginVST3Adapter& a) { a.GetPlugin()->UpdateEditorIfOpen(); },
    };
    int32_t round = 0;
    for (const auto& deliver : deliverers)
    {
        SCOPED_TRACE(round++);
        vst3_drive::Driver driver(std::make_unique<LearnTestInstance>(Descriptor()));
        auto& instance = static_cast<LearnTestInstance&>(driver.Plugin());
        RecordingHandler handler(*driver.adapter);
        driver.adapter->setComponentHandler(&handler);
        YMIDILearn& learn = instance.Learn();
        learn.m_ControllersEnabled = true;
        YMIDIController& c = learn.GetController(0);
        c.SetTargetName(YString("Gain"));
        c.SetTargetIndex(learn.FindParameterIndex(c.GetTargetName()));
        c.SetController(kController);
        c.GetEnabledParameter().SetNormalized(1.0);
        instance.Gain().SetNormalized(0.5);

        // Controller 7 of channel 1 moves to its top in the block.
        const ParamID id = YAudioPluginVST3Adapter::kMIDIControllerBase + kController;
        vst3_drive::Block block(256, {{id, 17, 1.0}});
        int64_t waits = -1, allocations = -1;
        {
            LockWaitCounter waitCounter;
            AllocationCounter allocationCounter;
            driver.adapter->process(block.data);
            waits = waitCounter.Count();
            allocations = allocationCounter.Count();
        }
        EXPECT_EQ(waits, 0);
        EXPECT_EQ(allocations, 0);
        const double moved = instance.Gain().GetNormalized();
        ASSERT_NE(moved, 0.5);
        EXPECT_TRUE(handler.calls.empty());

        deliver(*driver.adapter);
        const int32_t row = instance.GetHostParameterTable().FindAutomationRow(&instance.Gain());
        const std::string r = std::to_string(row);
        EXPECT_EQ(handler.calls,
                  (std::vector<std::string>{"begin " + r, "perform " + r + " " + std::to_string(moved), "end " + r}));
        for (std::thread::id t : handler.threads) EXPECT_EQ(t, std::this_thread::get_id());
        // The host's echo of the edit is not taken for a new change.
        EXPECT_EQ(handler.mutes, std::vector<int32_t>{1});
        EXPECT_EQ(driver.adapter->GetServices().GetHostAutomationMute().load(), 0);
        // Once only.
        deliver(*driver.adapter);
        EXPECT_EQ(handler.calls.size(), 3u);
        driver.adapter->setComponentHandler(nullptr);
    }
}
}  // namespace
}  // namespace MIDILearnVST3Test
