#include "parameters/YADSRParameters.h"
#include "parameters/YOwnedParameters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace owned_parameters_test
{
namespace
{
// A settings owner with a value block, a target block, a changed flag and its events.
class RecordOwner final : public YSettingsOwner, public YEventListener
{
public:
    double* SettingValue(int32_t k) override { return &m_Values[k]; }
    double* SettingTarget(int32_t k) override { return &m_Targets[k]; }
    YEventT<YEventArgs>* SettingEvent(int32_t k) override { return &m_SettingEvents[k]; }
    YEventT<YEventArgs>& SettingsChangedEvent() override { return m_Changed; }
    void MarkSettingsChanged() override { ++m_Marks; }
    void CopyValuesToTargets() override
    {
        for (int32_t k = 0; k < 14; ++k) m_Targets[k] = m_Values[k];
    }
    void OnChanged(const YEventArgs&) { ++m_ChangedEvents; }

    double m_Values[14] = {};
    double m_Targets[14] = {};
    int m_Marks = 0;
    int m_ChangedEvents = 0;
    YEventT<YEventArgs> m_SettingEvents[14];
    YEventT<YEventArgs> m_Changed;
};

std::string Text(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out += char(s[i]);
    return out;
}

struct Recorder : YParameterAutomationList
{
    void AddAutomationParameter(YParameter& parameter, const YString& group) override
    {
        names.push_back(Text(parameter.GetName(false)));
        groups.push_back(Text(group));
    }
    std::vector<std::string> names, groups;
};

TEST(OwnedParameters, BindRangedOrdersTheRangeAndTakesTheOwnersValue)
{
    RecordOwner owner;
    owner.m_Values[0] = 3.5;
    owner.m_Targets[0] = 7.0;
    YOwnedParameterSet set{&owner, 42};
    YParameterTimeOwned p;
    YModulatorParameter::BindRanged(p, set, YString("Attack shape"), YString("AttackShape"), 10.0, 0.0,
                                    &owner.m_Values[0], &owner.m_Targets[0]);
    EXPECT_DOUBLE_EQ(p.Value().GetMin(), 0.0);
    EXPECT_DOUBLE_EQ(p.Value().GetMax(), 10.0);
    EXPECT_DOUBLE_EQ(p.Value().GetDefault(), 3.5);
    EXPECT_DOUBLE_EQ(p.GetPrevious(), 3.5);
    EXPECT_EQ(p.GetTag(), 42);
    EXPECT_EQ(p.GetId(), YString4("AttackShape"));
    EXPECT_EQ(p.GetName(false), YString("Attack shape"));
    // From now on value and target are the owner's record.
    EXPECT_EQ(p.Value().GetPointer(), &owner.m_Values[0]);
    EXPECT_DOUBLE_EQ(p.GetTarget(), 7.0);
    EXPECT_TRUE(p.IsTargetChanged());
    p.SetTargetNormalized(1.0);
    EXPECT_DOUBLE_EQ(owner.m_Targets[0], 10.0);
    EXPECT_EQ(owner.m_Marks, 1);
}

TEST(OwnedParameters, EmptySecondNameServesForBothAndRegisterKeepsOwnStorage)
{
    RecordOwner owner;
    YOwnedParameterSet set{&owner, 0};
    YParameterPercentOwned p;
    YModulatorParameter::Register(p, set, YString("Reserved"), YString());
    EXPECT_EQ(p.GetId(), YString4("Reserved"));
    EXPECT_EQ(p.GetName(false), YString("Reserved"));
    EXPECT_NE(p.Value().GetPointer(), &owner.m_Values[0]);
    p.SetTargetNormalized(0.5);
    EXPECT_DOUBLE_EQ(p.GetTarget(), 0.5);
    EXPECT_DOUBLE_EQ(owner.m_Targets[0], 0.0);
    EXPECT_EQ(p.GetSettingsOwner(), &owner);
}

TEST(OwnedParameters, OneResetTargetResetsEveryTargetOfTheOwner)
{
    RecordOwner owner;
    YOwnedParameterSet set{&owner, 0};
    YParameterPercentOwned a, b;
    owner.m_Values[0] = 0.25;
    owner.m_Values[1] = 0.75;
    YModulatorParameter::Bind(a, set, YString("A"), YString(), &owner.m_Values[0], &owner.m_Targets[0]);
    YModulatorParameter::Bind(b, set, YString("B"), YString(), &owner.m_Values[1], &owner.m_Targets[1]);
    a.SetTargetNormalized(0.9);
    b.SetTargetNormalized(0.1);
    a.ResetTarget();
    EXPECT_DOUBLE_EQ(owner.m_Targets[0], 0.25);
    EXPECT_DOUBLE_EQ(owner.m_Targets[1], 0.75);  // the other parameter's target too
    owner.m_Values[1] = 0.5;
    const int marks = owner.m_Marks;
    YModulatorParameter::CommitOwnerSettings(owner);
    EXPECT_DOUBLE_EQ(owner.m_Targets[1], 0.5);
    EXPECT_EQ(owner.m_Marks, marks + 1);
}

TEST(OwnedParameters, ChangesTravelBetweenParameterAndOwnerEvents)
{
    RecordOwner owner;
    owner.m_Changed.Connect(&owner, &RecordOwner::OnChanged);
    YOwnedParameterSet set{&owner, 0};
    YParameterPercentOwned p;
    YModulatorParameter::Bind(p, set, YString("Smoothing"), YString(), &owner.m_Values[0], &owner.m_Targets[0],
                              &owner.m_SettingEvents[0]);
    // A change of the parameter reaches the owner's settings event.
    p.NotifyChanged();
    EXPECT_EQ(owner.m_ChangedEvents, 1);
    // The owner changed its setting elsewhere: the parameter re-applies it as its target.
    owner.m_Values[0] = 0.6;
    YEventArgs args;
    owner.m_SettingEvents[0].ExecuteImmediately(args);
    EXPECT_DOUBLE_EQ(owner.m_Targets[0], 0.6);
}

struct SnapCase
{
    double in, out;
};

TEST(OwnedParameters, ShapeMorphSnapsToItsGridWithinTheRange)
{
    const SnapCase cases[] = {{3.14159, 3.14}, {14.996, 15.0}, {-0.004, 0.0}, {15.2, 15.0}, {7.005, 7.01}};
    for (const SnapCase& c : cases) EXPECT_NEAR(SnapShapeMorph(c.in, 0.0, 15.0), c.out, 1e-12) << c.in;
}

TEST(ADSRParameters, ConstructedDefaultsBeforeBinding)
{
    YADSRParameters set;
    for (int32_t k = 0; k < YADSRParameters::kCount; ++k)
    {
        double expected = 0.0;
        if (k == YADSRParameters::kSustain || k == YADSRParameters::kHoldLevel) expected = 1.0;
        if (k == YADSRParameters::kTremoloRate) expected = 2.6434526764861874;
        EXPECT_DOUBLE_EQ(set.Member(k).Value().Get(), expected) << k;
    }
    EXPECT_EQ(set.Flags, YADSRParameters::kTremoloParameters);
}

std::vector<std::string> Published(uint8_t flags)
{
    RecordOwner owner;
    YADSRParameters set;
    set.Flags = flags;
    set.Initialize(owner, YString("Group"));
    Recorder list;
    set.RegisterParameters(list);
    for (const std::string& g : list.groups) EXPECT_EQ(g, "Group");
    return list.names;
}

TEST(ADSRParameters, HostOrderFollowsTheFlags)
{
    const std::vector<std::string> both = {
        "Delay",        "Attack",     "Hold",         "Decay",         "Release",     "Tremolo fade-in", "Reserved 6",
        "Sustain",      "Smoothing",  "Hold level",   "Tremolo",       "Reserved 11", "Reserved 12",     "Attack shape",
        "Decay shape",  "Release shape", "Reserved 16", "Reserved 17", "Tremolo rate", "Reserved 19",    "Reserved 20"};
    EXPECT_EQ(Published(YADSRParameters::kTremoloParameters | YADSRParameters::kReservedParameters), both);
    const std::vector<std::string> plain = {"Delay", "Attack", "Hold", "Decay", "Release", "Tremolo fade-in",
                                            "Sustain", "Smoothing", "Hold level", "Tremolo", "Attack shape",
                                            "Decay shape", "Release shape", "Tremolo rate"};
    EXPECT_EQ(Published(YADSRParameters::kTremoloParameters), plain);
    const std::vector<std::string> reservedOnly = {"Delay", "Attack", "Hold", "Decay", "Release", "Sustain",
                                                   "Smoothing", "Attack shape", "Decay shape", "Release shape",
                                                   "Reserved"};
    EXPECT_EQ(Published(YADSRParameters::kReservedParameters), reservedOnly);
}

TEST(ADSRParameters, BindingTakesTheOwnersValuesAndTheTremoloRateRange)
{
    RecordOwner owner;
    owner.m_Values[YADSRParameters::kAttack] = 0.02;
    owner.m_Values[YADSRParameters::kTremoloRate] = 0.7781512503836436;  // log10 of 6
    YADSRParameters set;
    set.Automatable = true;
    set.Initialize(owner, YString());
    YParameterDouble& attack = set.Member(YADSRParameters::kAttack);
    EXPECT_DOUBLE_EQ(attack.Value().GetDefault(), 0.02);
    EXPECT_DOUBLE_EQ(attack.Value().GetMax(), 10.0);
    EXPECT_TRUE(attack.HasOption(YParameterBase::kOptionAutomatable));
    YParameterDouble& rate = set.Member(YADSRParameters::kTremoloRate);
    EXPECT_EQ(rate.GetValueText(), YString("6.000 Hz"));
    EXPECT_DOUBLE_EQ(rate.TextToNormalized(YString("100 Hz")), 1.0);
    EXPECT_DOUBLE_EQ(rate.Value().GetMax(), 2.0);
    // Sustain keeps its constructed range and default.
    EXPECT_DOUBLE_EQ(set.Member(YADSRParameters::kSustain).Value().GetDefault(), 1.0);
    EXPECT_EQ(set.Member(YADSRParameters::kSustain).Value().GetPointer(), &owner.m_Values[YADSRParameters::kSustain]);
    // Moving a member's automation marks the owner.
    set.Member(YADSRParameters::kDecay).SetTargetNormalized(0.5);
    EXPECT_EQ(owner.m_Marks, 1);
}
}  // namespace
}  // namespace owned_parameters_test
