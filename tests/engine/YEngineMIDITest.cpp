// The engine's MIDI layer: the edition's MIDI-learn slots, made at the channel set-up, driven by
// raw MIDI bytes and kept through the engine's own store.
#include "EngineTestSupport.h"

#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "midi/YInstanceMIDI.h"
#include "midi/YMIDIController.h"
#include "midi/YMIDILearn.h"
#include "parameters/YParameterDouble.h"

#include <gtest/gtest.h>

namespace engine_midi_test
{
using namespace engine_test;

namespace
{
YInstanceMIDI* MIDIOf(YAudioPlugin& p) { return dynamic_cast<YInstanceMIDI*>(p.GetMIDIHook()); }

// The edition-1 engine with one parameter of its own for the assignments to move.
class LearningEngine : public YQuintorPlugin
{
public:
    LearningEngine() : YQuintorPlugin(Descriptor()) {}
    void RegisterParameters() override
    {
        YQuintorPlugin::RegisterParameters();
        level.Register(this, YString("Level"), YString("Level"), YString());
    }
    YParameterPercent level;
};

void Controller(YAudioPlugin& p, uint8_t number, uint8_t value)
{
    const uint8_t bytes[4] = {0xB0, number, value, 0};
    p.ProcessMIDIEvent(0, bytes);
}
}  // namespace

TEST(EngineMIDI, SlotCountsFollowTheEditionAndTheModulationOption)
{
    struct Case
    {
        const char* what;
        std::unique_ptr<YQuintorPlugin> engine;
        int32_t assignments;
    };
    Case cases[3] = {{"edition 1", std::make_unique<YQuintorPlugin>(Descriptor()), 128},
                     {"general", std::make_unique<YQuintorPlugin>(Descriptor(), 6), 32},
                     {"no own modulation", std::make_unique<YQuintorPlugin>(Descriptor(), 6), 0}};
    cases[2].engine->EditionSettings().NoOwnModulation = true;
    for (Case& c : cases)
    {
        c.engine->Initialize();
        YInstanceMIDI* midi = MIDIOf(*c.engine);
        ASSERT_NE(midi, nullptr) << c.what;
        EXPECT_EQ(midi->GetLearn().GetControllerCount(), c.assignments) << c.what;
        EXPECT_EQ(midi->GetLearn().GetNoteControllerCount(), c.assignments) << c.what;
        // The default features ask for no arpeggiator.
        EXPECT_EQ(midi->GetArp(), nullptr) << c.what;
    }
}

TEST(EngineMIDI, AnArpeggiatorComesWithItsFeatureBit)
{
    YQuintorPlugin engine{Descriptor(YString("Quintor"))};
    engine.SetFeatureByte(1, uint8_t(engine.GetFeatureByte(1) | 0x20));
    engine.Initialize();
    ASSERT_NE(MIDIOf(engine), nullptr);
    EXPECT_NE(MIDIOf(engine)->GetArp(), nullptr);
    EXPECT_EQ(engine.GetArpeggiatorTagBase(), 91100);
    YQuintorPlugin other{Descriptor(YString("Sirelo"))};
    EXPECT_EQ(other.GetArpeggiatorTagBase(), 0);
}

TEST(EngineMIDI, ALearnedControllerMovesItsTargetAndSurvivesStoreAndRestore)
{
    LearningEngine engine;
    engine.Initialize();
    YParameterBase* target = &engine.level;
    YMIDILearn& learn = MIDIOf(engine)->GetLearn();
    learn.m_ControllersEnabled = true;
    YMIDIController& c = learn.GetController(5);
    c.SetTargetName(YString(target->GetId()));
    c.SetTargetIndex(learn.FindParameterIndex(c.GetTargetName()));
    ASSERT_GE(c.GetTargetIndex(), 0);
    c.SetController(74);
    c.GetEnabledParameter().SetNormalized(1.0);

    Controller(engine, 74, 127);
    EXPECT_NEAR(target->GetNormalized(), 1.0, 1e-9);
    Controller(engine, 74, 1);
    EXPECT_NEAR(target->GetNormalized(), 0.0, 1e-9);
    Controller(engine, 75, 127);  // another controller leaves it alone
    EXPECT_NEAR(target->GetNormalized(), 0.0, 1e-9);

    YDataTreeNode* root = YDataTreeNode::Create(YString("Quintorsettings"));
    engine.Store(YStoreContext{YStoreContext::kStore, root});
    LearningEngine restored;
    restored.Initialize();
    restored.Store(YStoreContext{0, root});
    YDataTreeNode::Release(root);
    YMIDILearn& again = MIDIOf(restored)->GetLearn();
    EXPECT_TRUE(again.m_ControllersEnabled);
    EXPECT_EQ(again.GetController(5).GetController(), 74);
    Controller(restored, 74, 127);
    EXPECT_NEAR(restored.level.GetNormalized(), 1.0, 1e-9);
    Controller(restored, 74, 1);
    EXPECT_NEAR(restored.level.GetNormalized(), 0.0, 1e-9);
}
}  // namespace engine_midi_test
