// Registration with an owner and change notification: a change announces itself once to the
// owner, once to each listener and as one pending GUI update; the block rendering and the gain
// ramps; the audio-thread path takes no lock and allocates nothing.
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterMenu.h"
#include "parameters/YParameterSwitch.h"

#include "ModulationFakes.h"
#include "ParameterFakes.h"
#include "simd/YSimdMixKernels.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace parameter_registration_test
{
namespace
{
YString S(const char* s) { return YString::FromCString(s); }

// Installs a GUI queue for the test's lifetime.
struct GUIQueue
{
    YEventQueue queue;
    GUIQueue() { YParameterGUI::SetUpdateQueue(&queue); }
    ~GUIQueue() { YParameterGUI::SetUpdateQueue(nullptr); }
};

}  // namespace

TEST(YParameterRegistration, RegisterNamesAndLists)
{
    FakeOwner owner;
    YParameterPercent depth, internal, unnamed, hidden;
    depth.Register(&owner, S("AutoTuneDepth"), S("Depth"), S("<name>Depth</name>"));
    internal.Register(&owner, S("Internal"), S("~"), S(""));
    unnamed.Register(&owner, S("Speed"), S(""), S(""));
    hidden.Register(&owner, S(""), S("Shown"), S("help"));
    ASSERT_EQ(owner.m_Parameters.size(), 4u);
    EXPECT_EQ(owner.m_Parameters[0], &depth);
    EXPECT_EQ(depth.GetOwner(), &owner);
    EXPECT_EQ(depth.GetReferenceText(true, false).CompareNoCase(S("#AutoTuneDepth")), 0);
    EXPECT_EQ(depth.GetReferenceText(false, false).CompareNoCase(S("parameterAutoTuneDepth")), 0);
    EXPECT_EQ(depth.GetName(false).CompareNoCase(S("Depth")), 0);
    EXPECT_EQ(depth.GetHelpText().CompareNoCase(S("<name>Depth</name>")), 0);
    // Display name "~": the id stays, the name is empty and the parameter is not stored.
    EXPECT_EQ(internal.GetId().CompareNoCase(S("Internal")), 0);
    EXPECT_TRUE(internal.GetName(false).IsEmpty());
    EXPECT_FALSE(internal.HasOption(YParameterBase::kOptionStored));
    // An empty display name shows the id.
    EXPECT_EQ(unnamed.GetName(false).CompareNoCase(S("Speed")), 0);
    // An empty id changes neither id nor name, but sets the help text and the owner.
    EXPECT_TRUE(hidden.GetId().IsEmpty());
    EXPECT_TRUE(hidden.GetName(false).IsEmpty());
    EXPECT_EQ(hidden.GetHelpText().CompareNoCase(S("help")), 0);
    // The short form is the display name unless the short name is set.
    EXPECT_EQ(depth.GetName(true).CompareNoCase(S("Depth")), 0);
    depth.SetShortName(S("Dp"));
    EXPECT_EQ(depth.GetName(true).CompareNoCase(S("Dp")), 0);
    EXPECT_EQ(depth.GetDefaultNormalized(), 0.0);
    YParameterSwitch plain;
    EXPECT_EQ(static_cast<YParameterBase&>(plain).YParameterBase::GetDefaultNormalized(), 0.5);
    EXPECT_EQ(plain.GetLimit(), 1.7e308);
}

TEST(YParameterRegistration, ClassRegistrationsSetTheirStartingPoint)
{
    FakeOwner owner;
    YParameterPercent mix(0.0, 1.0);
    mix.Value().SetDefault(0.4);
    mix.Value().Set(0.4);
    mix.Register(&owner, S("Mix"), S("Mix"), S(""));
    EXPECT_FALSE(mix.HasOption(YParameterBase::kOptionAppliedAtOnce));
    EXPECT_EQ(mix.Value().Get(), 0.4);
    EXPECT_EQ(mix.GetTarget(), 0.4);
    EXPECT_EQ(mix.GetPrevious(), 0.4);

    const char* const items[] = {"A", "B", "C"};
    YParameterMenu menu;
    menu.Value().SetItems(items, 3);
    menu.Register(&owner, S("Menu"), S("Menu"), S(""), 7);
    EXPECT_EQ(menu.Value().Get(), 2);
    EXPECT_EQ(menu.Value().GetDefault(), 7);
    EXPECT_TRUE(menu.HasOption(YParameterBase::kOptionAppliedAtOnce));

    YParameterSwitch off, on;
    off.Register(&owner, S("Off"), S("Off"), S(""), false, 3, false);
    on.Register(&owner, S("On"), S("On"), S(""), true, 0, true);
    EXPECT_EQ(off.GetSwitchOptions() & 0x0F, 0x0C);
    EXPECT_EQ(on.GetSwitchOptions() & 0x0F, 0x09);
    EXPECT_TRUE(on.Get());
    EXPECT_EQ(off.GetSecondValue(), 3);

    YParameterGroup plain, stored;
    plain.Register(&owner, S("Panel"), S("Panel"), S(""), false);
    stored.RegisterWithValue(&owner, S("Stored"), S("Stored"), S(""), true, true);
    EXPECT_FALSE(plain.Get());
    EXPECT_EQ(plain.GetGroupFlags(), 0x50);
    EXPECT_TRUE(plain.HasOption(YParameterBase::kOptionGroupSwitch));
    EXPECT_TRUE(stored.Get());
    EXPECT_EQ(stored.GetGroupOptions() & YParameterGroup::kGroupOption, YParameterGroup::kGroupOption);
}

TEST(YParameterRegistration, AChangeAnnouncesItselfOnce)
{
    GUIQueue gui;
    FakeOwner owner;
    YParameterFrequencyMinText cutoff;
    cutoff.Register(&owner, S("Cutoff"), S("Cutoff"), S(""));
    EventCounter changed, changed2, guiUpdates, edited, direct;
    changed.Listen(cutoff.m_ValueChangedEvent);
    changed2.Listen(cutoff.m_ValueChangedEvent);
    guiUpdates.Listen(cutoff.m_GUIUpdateEvent);
    edited.Listen(cutoff.m_EditedEvent);
    direct.Listen(cutoff.m_DirectChangeEvent);

    // The host sets the target: owner and each listener once, at once.
    cutoff.SetTargetNormalized(0.5);
    EXPECT_NEAR(cutoff.GetTarget(), std::sqrt(20.0 * 20000.0), 1e-9);
    EXPECT_EQ(owner.m_PendingUpdates, 1);
    EXPECT_EQ(changed.m_Count, 1);
    EXPECT_EQ(changed2.m_Count, 1);
    EXPECT_EQ(changed.m_Sender, &cutoff);
    EXPECT_EQ(gui.queue.GetCount(), 0);

    // Two edits before the GUI thread runs: one pending GUI update.
    cutoff.SetNormalized(0.25);
    cutoff.SetChanged(true, false, true);
    cutoff.SetNormalized(0.75);
    cutoff.SetChanged(true, false, true);
    EXPECT_EQ(gui.queue.GetCount(), 1);
    EXPECT_EQ(cutoff.m_GUIUpdateEvent.GetPendingCount(), 1);
    EXPECT_EQ(edited.m_Count, 2);
    EXPECT_EQ(changed.m_Count, 3);
    EXPECT_EQ(owner.m_PendingUpdates, 3);
    EXPECT_NEAR(cutoff.GetTargetNormalized(), 0.75, 1e-12);
    gui.queue.ExecutePending();
    EXPECT_EQ(guiUpdates.m_Count, 1);
    cutoff.SetNormalized(0.5);
    EXPECT_EQ(gui.queue.GetCount(), 1);  // a new one after the last ran
    gui.queue.ExecutePending();
    EXPECT_EQ(guiUpdates.m_Count, 2);

    // In the host table and not applied at once: the direct-change event instead of the target.
    cutoff.SetOption(YParameterBase::kOptionInHostTable, true);
    const double before = cutoff.GetTarget();
    cutoff.SetNormalized(0.1);
    cutoff.SetChanged(true, false, false);
    EXPECT_EQ(direct.m_Count, 1);
    EXPECT_EQ(cutoff.GetTarget(), before);
    cutoff.SetChanged(false, true, false);  // forced: the target follows
    EXPECT_EQ(direct.m_Count, 1);
    EXPECT_NEAR(cutoff.GetTargetNormalized(), 0.1, 1e-12);

    gui.queue.ExecutePending();
    // Without a GUI handler nothing is queued; a switch set to its own value runs nothing.
    YParameterSwitch toggle;
    toggle.Register(&owner, S("Toggle"), S("Toggle"), S(""), false, 0, false);
    EventCounter toggled;
    toggled.Listen(toggle.m_ValueChangedEvent);
    EXPECT_TRUE(toggle.SetNormalized(1.0));
    EXPECT_FALSE(toggle.SetNormalized(0.9));
    EXPECT_EQ(toggled.m_Count, 1);
    EXPECT_EQ(gui.queue.GetCount(), 0);
}

TEST(YParameterRegistration, RenderBlockRampsFromTheOldToTheNewValue)
{
    YParameterPercent linear;
    linear.SetBlockValues(0.0, 1.0);
    std::vector<float> out(64);
    linear.RenderBlock(nullptr, 64, out.data());
    for (int i = 0; i < 64; ++i) EXPECT_NEAR(out[size_t(i)], i / 64.0, 1e-7) << i;

    // Equal values, or a change below 1e-10, fill a constant; values outside the range are clamped.
    linear.SetBlockValues(0.3, 0.3 + 1e-12);
    linear.RenderBlock(nullptr, 64, out.data());
    for (float v : out) EXPECT_EQ(v, float(float(0.3) * 1.0f + 0.0f));
    linear.SetBlockValues(-5.0, 7.0);
    linear.RenderBlock(nullptr, 8, out.data());
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_NEAR(out[7], 7.0 / 8.0, 1e-7);

    // A quartic time: the ramp runs in the curve's domain, then through the curve and range.
    YParameterTime time(0.0, 2.0);
    time.SetBlockValues(0.0, 2.0);
    time.RenderBlock(nullptr, 16, out.data());
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(out[size_t(i)], 2.0 * std::pow(i / 16.0, 4), 1e-6) << i;

    // Modulation adds to the block before the curve; without smoothing the start value is held.
    // (One source row at 0.25 with full depth adds 0.25.)
    FakeModulationHost host;
    FakeModulator source("LFO 1", 0.25);
    host.m_List.Add(&source);
    YModulationVoice voice;
    linear.EnableModulation(&host);
    EXPECT_TRUE(linear.HasOption(YParameterBase::kOptionModulatable));
    YParameterModulation& block = *linear.GetModulationBlock();
    block.SetRowCount(1);
    block.SetSlotCount(0, 1);
    block.Matrix().Slot(0, 0).SetSource(0);
    block.Matrix().m_Depth.Value().Set(1.0);
    linear.SetModulationActive(true);
    linear.SetBlockValues(0.0, 0.5);
    linear.RenderBlock(&voice, 4, out.data());
    for (float v : std::vector<float>(out.begin(), out.begin() + 4)) EXPECT_EQ(v, 0.25f);
    linear.SetSmoothUnderModulation(true);
    linear.RenderBlock(&voice, 4, out.data());
    EXPECT_NEAR(out[3], 0.25 + 0.375, 1e-7);
}

TEST(YParameterRegistration, GainRampsMatchADoublePrecisionReference)
{
    // Decibels: gain(v) = 10^(v / 20), ramped linearly from the previous to the target gain.
    YParameterDoubleRamped db;
    db.Register(nullptr, S("Gain"), S("Gain"), S(""));
    db.SetTargetNormalized(0.25);  // -12 dB
    double start = 0, step = 0;
    const int n = 100;
    ASSERT_TRUE(db.GetGainRamp(n, &start, &step, 2.0));
    EXPECT_NEAR(start, 2.0, 1e-15);
    EXPECT_NEAR(start + n * step, 2.0 * std::pow(10.0, -12.0 / 20.0), 1e-12);
    std::vector<float> block(n, 1.0f), want(n);
    const double end = YSimdKernelTable::VecMultiplyRamp(block.data(), block.data(), n, start, step);
    for (int i = 0; i < n; ++i)
    {
        const double reference = 2.0 + i * (2.0 * std::pow(10.0, -0.6) - 2.0) / n;
        EXPECT_NEAR(block[size_t(i)], reference, 1e-6) << i;
    }
    EXPECT_NEAR(end, 2.0 * std::pow(10.0, -0.6), 1e-12);
    // The next block holds the target: no ramp, zero step.
    EXPECT_FALSE(db.GetGainRamp(n, &start, &step, 1.0));
    EXPECT_NEAR(start, std::pow(10.0, -0.6), 1e-15);
    EXPECT_EQ(step, 0.0);

    // Level: gain(v) = v^2.
    YParameterVolumeRamped level;
    level.Register(nullptr, S("Level"), S("Level"), S(""));
    level.SetTargetNormalized(0.5);
    ASSERT_TRUE(level.GetGainRamp(10, &start, &step, 1.0));
    EXPECT_NEAR(start, 1.0, 1e-15);
    EXPECT_NEAR(start + 10 * step, 0.25, 1e-15);

    // ScaleByGain moves value and target together in decibels and in level.
    db.Value().Set(-12.0);
    EXPECT_TRUE(db.ScaleByGain(2.0));
    EXPECT_NEAR(db.Value().Get(), -12.0 + 20.0 * std::log10(2.0), 1e-12);
    EXPECT_EQ(db.GetTarget(), db.Value().Get());
    level.Value().Set(0.5);
    level.ScaleByGain(4.0);
    EXPECT_EQ(level.Value().Get(), 1.0);
    YParameterPercent plain;
    EXPECT_FALSE(plain.ScaleByGain(2.0));
    EXPECT_FALSE(plain.GetGainRamp(10, &start, &step, 1.0));
    EXPECT_EQ(start, 0.0);
}

TEST(YParameterRegistration, AudioThreadPathAllocatesNothing)
{
    FakeOwner owner;
    YParameterDoubleRamped gain;
    gain.Register(&owner, S("Gain"), S("Gain"), S(""));
    YParameterTime time(0.0, 1.0);
    time.Register(&owner, S("Time"), S("Time"), S(""));
    std::vector<float> block(512, 1.0f);
    gain.SetTargetNormalized(0.75);
    time.SetBlockValues(0.1, 0.6);

    AllocationCounter counter;
    double start = 0, step = 0;
    double sum = gain.GetTarget() + time.GetTarget() + time.GetBlockStart();
    gain.GetGainRamp(512, &start, &step, 1.0);
    YSimdKernelTable::VecMultiplyRamp(block.data(), block.data(), 512, start, step);
    time.RenderBlock(nullptr, 512, block.data());
    gain.ResetRamp();
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_GT(sum, 0.0);
}

TEST(YParameterRegistration, FormatLogFrequency)
{
    EXPECT_EQ(FormatLogFrequency(3.0).CompareNoCase(S("1000 Hz")), 0);
}
}  // namespace parameter_registration_test
