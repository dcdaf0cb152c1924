// The environment record every instance shares: the note-frequency table, the drift settings that
// parameter modulation reads through the instance, and inner instances reading their outer's.
#include "PluginTestFixtures.h"

#include "parameters/YParameterModulation.h"
#include "plugin/YAudioPluginEnvironment.h"
#include "plugin/YPluginModulationHost.h"

#include <gtest/gtest.h>

namespace audio_plugin_environment_test
{
using namespace plugin_test;

TEST(YAudioPluginEnvironment, EqualTemperamentFromA440)
{
    const YTuningTable& table = YAudioPluginEnvironment::Default.m_NoteFrequencies;
    EXPECT_FALSE(table.m_CustomTuning);
    // Every A is exact; the other values are 440 * 2^((n - 69) / 12) as Python computes it.
    struct Case
    {
        int32_t note;
        double hz;
    } cases[] = {
        {9, 13.75},    {21, 27.5},   {33, 55.0},  {45, 110.0},          {57, 220.0},
        {69, 440.0},   {81, 880.0},  {93, 1760.0}, {105, 3520.0},       {117, 7040.0},
        {0, 8.175798915643707}, {60, 261.6255653005986}, {127, 12543.853951415975},
    };
    for (const Case& c : cases) EXPECT_EQ(table.m_Frequencies[c.note], c.hz) << c.note;
    for (int32_t n = 1; n < YTuningTable::kNoteCount; ++n)
        EXPECT_GT(table.m_Frequencies[n], table.m_Frequencies[n - 1]) << n;
}

TEST(YAudioPluginEnvironment, InstancesReadTheDefaultRecordWithDriftOff)
{
    const YAudioPluginEnvironment& e = YAudioPluginEnvironment::Default;
    EXPECT_FALSE(e.m_DriftEnabled);
    EXPECT_EQ(e.m_DriftAmount, 0.5);
    EXPECT_EQ(e.m_DriftSpeed, 0.0);
    EXPECT_EQ(e.m_ControlInterval, 16);

    YAudioPluginDescriptor d;
    GainPlugin outer(d), inner(d);
    EXPECT_EQ(&outer.GetEnvironment(), &e);
    outer.AttachInner(&inner, false);
    EXPECT_EQ(&inner.GetEnvironment(), &outer.GetEnvironment());

    // A parameter with full drift depth still gets no drift: the environment has it off.
    YModulationHost::DriftSettings drift = outer.GetModulationHost().GetDriftSettings();
    EXPECT_FALSE(drift.m_Enabled);
    EXPECT_EQ(drift.m_Amount, 0.5);
    YParameterDouble p;
    p.Register(&outer, YString("P"), YString("P"), YString());
    p.EnableModulation(&outer.GetModulationHost());
    p.GetModulationBlock()->SetAnalogDriftDefault(1.0);
    EXPECT_FALSE(p.GetModulationBlock()->IsActive());
}
}  // namespace audio_plugin_environment_test
