// A multiparameter's own parameters in the instance's automation list, with their host numbers.
#include "FakeMultiParameterHost.h"
#include "TestText.h"
#include "parameters/YAssignAllOption.h"
#include "parameters/YParameterRangeForward.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace YMultiParameterRegistrationTest
{
namespace
{
struct Row
{
    std::string group, id;
    int32_t number;
    bool automatable;
};

class RecordingList : public YParameterAutomationList
{
public:
    std::vector<Row> rows;
    void AddAutomationParameter(YParameter& p, const YString& group) override
    {
        rows.push_back({Utf8(group), Utf8(YString(p.GetId())), p.GetTag(), p.HasOption(YParameterBase::kOptionAutomatable)});
    }
    const Row* Find(const std::string& id) const
    {
        for (const Row& r : rows)
            if (r.id == id) return &r;
        return nullptr;
    }
};
}  // namespace

TEST(MultiParameterRegistration, FirstMultiParameterWithPlainSettings)
{
    FakeMultiParameterHost host;
    YMultiParameter& m = host.AddMultiParameter();
    RecordingList list;
    m.RegisterParameters(list, YMultiParameterRegistration{});
    ASSERT_EQ(list.rows.size(), 3u);
    EXPECT_EQ(list.rows[0].id, "Param 1");
    EXPECT_EQ(list.rows[0].group, "");
    EXPECT_EQ(list.rows[0].number, 0);
    EXPECT_TRUE(list.rows[0].automatable);
    EXPECT_EQ(list.rows[1].id, "Enabled");
    EXPECT_EQ(list.rows[1].group, "MultiParameters - Param 1");
    EXPECT_EQ(list.rows[1].number, 100500);
    EXPECT_FALSE(list.rows[1].automatable);
    EXPECT_EQ(list.rows[2].id, "Visible");
    EXPECT_EQ(list.rows[2].number, 0);
}

TEST(MultiParameterRegistration, HostNumbersFromTheDescription)
{
    FakeMultiParameterHost host;
    for (int i = 0; i < 13; ++i) host.AddMultiParameter();
    YMultiParameterRegistration settings;
    settings.m_Number = 120000;
    settings.m_NumberFrom = 10;
    settings.m_FurtherParameters = true;
    YMultiParameter& twelve = host.MP(12);
    twelve.CreateRangeParameters();
    RecordingList list;
    twelve.RegisterParameters(list, settings);
    EXPECT_EQ(list.Find("Param 13")->number, 120000);
    EXPECT_EQ(list.Find("Enabled")->number, 120000);
    EXPECT_EQ(list.Find("Speed")->number, 120000);
    EXPECT_EQ(list.Find("Step count")->number, 120000);
    EXPECT_EQ(list.Find("Switch time")->number, 120000);
    // 3 own rows, 24 range rows, SwitchTime, Speed, StepCount.
    EXPECT_EQ(list.rows.size(), 3u + 24u + 3u);
    for (size_t i = 1; i < list.rows.size(); ++i)
        if (list.rows[i].id != "Visible") { EXPECT_FALSE(list.rows[i].automatable) << list.rows[i].id; }

    // Below the count of special ones, and the larger minimums.
    YMultiParameterRegistration special;
    special.m_SpecialCount = 1;
    RecordingList first;
    host.MP(0).RegisterParameters(first, special);
    EXPECT_EQ(first.Find("Param 1")->number, -2);
    special.m_HasSubObject = true;
    host.MP(0).RegisterParameters(first, special);
    EXPECT_EQ(first.rows.back().number, 0);  // Visible
    EXPECT_EQ(host.MP(0).m_Value.GetTag(), -1);
    YMultiParameterRegistration larger;
    larger.m_LargerMinimums = true;
    larger.m_FurtherParameters = true;
    RecordingList second;
    host.MP(1).RegisterParameters(second, larger);
    EXPECT_EQ(second.Find("Param 2")->number, 30);
    EXPECT_EQ(second.Find("Switch time")->number, 30);
    EXPECT_EQ(second.Find("Speed")->number, 80501);
    EXPECT_EQ(second.Find("Step count")->number, 100400);
}

TEST(MultiParameterRegistration, RangeRowsInOrderAndOnlyWithTheSwitch)
{
    FakeMultiParameterHost host;
    YMultiParameter& m = host.AddMultiParameter();
    m.CreateRangeParameters();
    RecordingList without;
    m.RegisterParameters(without, YMultiParameterRegistration{});
    for (const char* id : {"Speed", "Switch time", "Step count", "Parameter 1 Value", "Parameter 8 Range"})
        EXPECT_EQ(without.Find(id), nullptr) << id;

    YMultiParameterRegistration settings;
    settings.m_FurtherParameters = true;
    RecordingList with;
    m.RegisterParameters(with, settings);
    std::vector<std::string> ids;
    for (const Row& r : with.rows) ids.push_back(r.id);
    ASSERT_GE(ids.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(ids.begin() + 3, ids.begin() + 9),
              (std::vector<std::string>{"Parameter 1 Value", "Parameter 1 MaxValue", "Parameter 1 Range", "Switch time", "Speed",
                                        "Step count"}));
    EXPECT_EQ(ids[9], "Parameter 2 Value");
    EXPECT_EQ(with.Find("Parameter 1 Value")->number, 3);
    EXPECT_EQ(with.Find("Parameter 2 Range")->number, 71);
    // Records 5 to 8 keep the number they were made with.
    EXPECT_EQ(with.Find("Parameter 8 Range")->number, 120000);
    // A larger number the parameter already holds stays.
    m.m_Speed.SetTag(90000);
    RecordingList again;
    m.RegisterParameters(again, settings);
    EXPECT_EQ(again.Find("Speed")->number, 90000);
}

TEST(MultiParameterRegistration, RangeRecordsFollowTheSwitchAndTheOption)
{
    FakeMultiParameterHost host;
    YMultiParameter& m = host.AddMultiParameter();
    m.m_ParameterRangesEnabled = false;
    EXPECT_FALSE(m.CreateRangeParameters());
    EXPECT_FALSE(m.HasRangeParameters());
    YAssignAllOption::Set(true);
    EXPECT_TRUE(m.CreateRangeParameters());
    YAssignAllOption::Set(false);
    EXPECT_TRUE(m.HasRangeParameters());
    // Off again: the records go, once.
    EXPECT_TRUE(m.CreateRangeParameters());
    EXPECT_FALSE(m.HasRangeParameters());
    EXPECT_FALSE(m.CreateRangeParameters());

    m.m_ParameterRangesEnabled = true;
    EXPECT_TRUE(m.CreateRangeParameters());
    EXPECT_FALSE(m.CreateRangeParameters());
    for (int32_t n = 0; n < YParameterRangeRecord::kRecordCount; ++n)
        for (const YParameterRangeForward& part : m.GetRangeRecord(n).m_Parts)
        {
            EXPECT_EQ(part.HasOption(YParameterBase::kOptionAutomatable), n < 4) << n;
            EXPECT_EQ(part.GetTag(), n < 4 ? 0 : 120000) << n;
        }
    EXPECT_EQ(Utf8(YString(m.GetRangeRecord(7).m_Parts[2].GetId())), "Parameter 8 Range");
}

TEST(MultiParameterRegistration, AHostMovingARangeRowMovesTheTarget)
{
    FakeMultiParameterHost host;
    YMultiParameter& m = host.AddMultiParameter();
    YMultiParameterTarget* t = m.AddTarget();
    t->SetTargetName("p0");
    ASSERT_TRUE(t->ResolveTarget());
    ASSERT_TRUE(m.CreateRangeParameters());
    m.SetAutomationTarget(1.0);
    ASSERT_TRUE(m.Apply(false, false));
    EXPECT_DOUBLE_EQ(host.Target(0), 1.0);
    // The editor halves the target's maximum: the value alone moves, nothing is applied.
    YParameterRangeForward& maximum = m.GetRangeRecord(0).m_Parts[YParameterRangeForward::kMaxValue];
    maximum.SetNormalized(0.5);
    EXPECT_DOUBLE_EQ(t->GetHigh(), 0.5);
    EXPECT_DOUBLE_EQ(host.Target(0), 1.0);
    // Automation of the row applies the macro: at its top it now sends the target to the new maximum.
    maximum.SetAutomationTarget(0.5);
    EXPECT_DOUBLE_EQ(host.Target(0), 0.5);
}
}  // namespace YMultiParameterRegistrationTest
