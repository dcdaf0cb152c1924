// The MIDI-learn rows hosts see: the first 32 assignments and note controllers, grouped, with
// their version tags, not automatable; later ones keep working without rows.
#include "MIDITestInstance.h"

#include "midi/YMIDIController.h"
#include "midi/YMIDINoteController.h"
#include "plugin/YHostParameterTable.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace YMIDILearnPublicationTest
{
using midi_test::LearnInstance;

TEST(MIDILearnPublication, TheFirst32OfEachArePublishedNotAutomatable)
{
    LearnInstance instance;
    ASSERT_EQ(instance.learn.GetControllerCount(), 40);
    ASSERT_EQ(instance.learn.GetNoteControllerCount(), 40);
    YHostParameterTable table;
    table.Rebuild([&](YHostParameterTable& t) { instance.midi.RegisterControllerParameters(t); }, false);

    std::map<std::string, int> perGroup;
    std::map<std::string, int32_t> tags;
    for (int32_t row = 0; row < table.GetRowCount(); ++row)
    {
        const std::string path = Utf8(table.GetAutomationParameterId(row));
        const std::string group = path.substr(0, path.find(" - "));
        ++perGroup[group];
        YParameterBase* p = table.GetParameter(row);
        EXPECT_FALSE(p->HasOption(YParameterBase::kOptionAutomatable)) << path;
        tags[path] = p->GetTag();
    }
    EXPECT_EQ(table.GetHostParameterCount(), table.GetRowCount());
    EXPECT_EQ(perGroup["MIDI controllers"], 32 * 6);
    EXPECT_EQ(perGroup["MIDI note controllers"], 32 * 4);
    EXPECT_EQ(perGroup.size(), 2u);
    const std::map<std::string, int32_t> expected = {
        {"MIDI controllers - 1 Enabled", 73},       {"MIDI controllers - 1 Range", 73},
        {"MIDI controllers - 32 Invert", 73},       {"MIDI controllers - 32 Controller", 121100},
        {"MIDI note controllers - 1 Value", 73},    {"MIDI note controllers - 32 MaxValue", 73},
        {"MIDI note controllers - 32 Shift", 110000},
    };
    for (const auto& [path, tag] : expected) EXPECT_EQ(tags[path], tag) << path;
    EXPECT_EQ(tags.count("MIDI controllers - 33 Enabled"), 0u);
    EXPECT_EQ(tags.count("MIDI note controllers - 33 Enabled"), 0u);
    // The order within one assignment: the range rows, then the source.
    EXPECT_EQ(Utf8(table.GetAutomationParameterId(5)), "MIDI controllers - 1 Controller");

    // A larger tag a parameter already holds stays.
    instance.learn.GetController(0).GetControllerParameter().SetTag(200000);
    YHostParameterTable again;
    again.Rebuild([&](YHostParameterTable& t) { instance.learn.RegisterControllerParameters(t); }, false);
    EXPECT_EQ(instance.learn.GetController(0).GetControllerParameter().GetTag(), 200000);
    table.Clear();
    again.Clear();
}

TEST(MIDILearnPublication, TheThirtyThirdStillFollowsMIDI)
{
    LearnInstance instance;
    YHostParameterTable table;
    table.Rebuild([&](YHostParameterTable& t) { instance.midi.RegisterControllerParameters(t); }, false);
    instance.Assign(32, "Mix", 16);
    instance.mix.SetNormalized(0.0);
    instance.Send(0xB0, 16, 127);  // controller 16 at full scale
    EXPECT_NEAR(instance.mix.GetNormalized(), 1.0, 1e-12);
    table.Clear();
}
}  // namespace YMIDILearnPublicationTest
