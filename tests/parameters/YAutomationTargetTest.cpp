// The automation face: a ramp that holds only a YAutomationTarget reaches the parameter's own
// target setting, with its owner mark and its value-changed event, for every kind.
#include "parameters/YAutomationTarget.h"
#include "parameters/YMultiParameter.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterMenu.h"
#include "parameters/YParameterSwitch.h"

#include "FakeMultiParameterHost.h"
#include "ParameterFakes.h"

#include <gtest/gtest.h>

namespace automation_target_test
{
namespace
{
YString S(const char* s) { return YString::FromCString(s); }
}  // namespace

TEST(YAutomationTarget, ARampReachesAContinuousParameter)
{
    FakeOwner owner;
    YParameterDouble gain;
    gain.Register(&owner, S("Gain"), S("Gain"), S(""));
    gain.SetOption(YParameterBase::kOptionMarksOwner, true);
    EventCounter changes;
    changes.Listen(gain.m_ValueChangedEvent);
    const int marksBefore = owner.m_PendingUpdates;

    YAutomationTarget& target = gain;
    target.SetAutomationTarget(0.25);
    EXPECT_NEAR(gain.GetTargetNormalized(), 0.25, 1e-12);
    // The shown value is the editor's; the ramp moves only the processing target.
    EXPECT_NEAR(gain.GetNormalized(), gain.GetDefaultNormalized(), 1e-12);
    EXPECT_EQ(changes.m_Count, 1);
    EXPECT_EQ(changes.m_Sender, &gain);
    EXPECT_EQ(owner.m_PendingUpdates, marksBefore + 1);

    target.SetAutomationTarget(1.0);
    EXPECT_NEAR(gain.GetTargetNormalized(), 1.0, 1e-12);
    EXPECT_EQ(changes.m_Count, 2);
}

TEST(YAutomationTarget, DiscreteKindsAnnounceTheChange)
{
    // Menus and switches apply at once: the face only announces (their value is set directly).
    YParameterMenu menu;
    static const char* const items[] = {"a", "b", "c"};
    menu.Value().SetItems(items, 3);
    menu.Register(nullptr, S("Menu"), S("Menu"), S(""), 1);
    YParameterSwitch onOff;
    onOff.Register(nullptr, S("Switch"), S("Switch"), S(""), false, 0, false);
    EventCounter menuChanges, switchChanges;
    menuChanges.Listen(menu.m_ValueChangedEvent);
    switchChanges.Listen(onOff.m_ValueChangedEvent);

    static_cast<YAutomationTarget&>(menu).SetAutomationTarget(0.9);
    static_cast<YAutomationTarget&>(onOff).SetAutomationTarget(1.0);
    EXPECT_EQ(menuChanges.m_Count, 1);
    EXPECT_EQ(switchChanges.m_Count, 1);
    EXPECT_EQ(menu.Value().Get(), 1);
    EXPECT_FALSE(onOff.Get());
}

// A ramp on a multiparameter's Value goes through the family's face: the change is announced, so
// the multiparameter applies it to its targets (the silent write is the multiparameter's own).
TEST(YAutomationTarget, ARampOnAMultiParameterValueApplies)
{
    FakeMultiParameterHost host;
    YMultiParameter& m = host.AddMultiParameter();
    YMultiParameterTarget* t = m.AddTarget();
    t->SetTargetName(S("p0"));
    t->ResolveTarget();
    static_cast<YAutomationTarget&>(m.m_Value).SetAutomationTarget(0.75);
    EXPECT_NEAR(m.GetAutomationTarget(), 0.75, 1e-12);
    EXPECT_NEAR(host.Value(0), 0.75, 1e-12);

    // The multiparameter's own write runs no event: nothing is applied.
    m.SetAutomationTarget(0.25);
    EXPECT_NEAR(m.GetAutomationTarget(), 0.25, 1e-12);
    EXPECT_NEAR(host.Value(0), 0.75, 1e-12);
}
}  // namespace automation_target_test
