#include "parameters/YMultiParameter.h"

#include "FakeMultiParameterHost.h"
#include "ParameterFakes.h"
#include "core/YException.h"
#include "core/YLockWait.h"
#include "core/YSRWLockGuard.h"
#include "core/YMemoryStream.h"
#include "core/YRandom48.h"
#include "io/YDataTreeNode.h"
#include "support/AllocationCounter.h"
#include "support/LockWaitCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>

namespace multi_parameter_test
{
namespace
{

// A multiparameter with one target per parameter row, each mapping 0..1 onto 0..1.
YMultiParameter& WithTargets(FakeMultiParameterHost& host, int targets)
{
    YMultiParameter& m = host.AddMultiParameter();
    for (int i = 0; i < targets; ++i)
    {
        YMultiParameterTarget* t = m.AddTarget();
        t->SetTargetName(YString::FromCString(("p" + std::to_string(i)).c_str()));
        t->ResolveTarget();
    }
    return m;
}

TEST(YMultiParameter, FreshDefaults)
{
    FakeMultiParameterHost host;
    YMultiParameter& m = host.AddMultiParameter();
    EXPECT_EQ(m.m_Mode, YMultiParameter::kNormal);
    EXPECT_TRUE(m.IsEnabled());
    EXPECT_TRUE(m.m_Visible.Get());
    EXPECT_EQ(m.m_Value.Value().Get(), 0.5);
    EXPECT_EQ(m.m_AppliedValue, 0.5);
    EXPECT_EQ(m.m_BankCount, 4);
    EXPECT_EQ(m.m_BankNames.GetCount(), 4);
    EXPECT_EQ(m.GetTargetCount(), 0);
    EXPECT_TRUE(m.m_Value.GetName(false) == YString("Param 1"));
    EXPECT_TRUE(YString(m.m_Value.GetId()) == YString("Param 1"));
}

TEST(YMultiParameter, DisplayNamesAndStepCounts)
{
    FakeMultiParameterHost host;
    YMultiParameter& m = host.AddMultiParameter();
    m.m_Name = YString("*Hidden");
    m.m_Group = YString("FX");
    EXPECT_TRUE(m.GetDisplayName(false).IsEmpty());
    EXPECT_TRUE(m.GetDisplayName(true) == YString("FX -> *Hidden"));
    m.m_Name = YString("Mix");
    EXPECT_TRUE(m.GetDisplayName(false) == YString("Mix (FX)"));

    m.m_StepCount.Value().Set(2);
    EXPECT_EQ(m.GetStepCount(), 0);
    m.m_StepCount.Value().Set(5);
    EXPECT_EQ(m.GetStepCount(), 5);
    m.m_Mode = YMultiParameter::kSwitch;
    EXPECT_EQ(m.GetStepCount(), 2);
    m.m_Mode = YMultiParameter::kBanks;
    m.m_GUIEditorMode = 14;  // "Selector"
    m.m_CyclicMode = true;
    EXPECT_EQ(m.GetStepCount(), 5);
}

TEST(YMultiParameter, ApplyMapsEveryTargetThroughItsLink)
{
    FakeMultiParameterHost host;
    YMultiParameter& m = WithTargets(host, 2);
    m.GetTarget(1)->SetRangeMode(YParameterLink::kBaseToHigh);
    m.GetTarget(1)->SetLow(0.2);
    m.GetTarget(1)->SetHigh(0.6);
    m.SetAutomationTarget(0.25);
    EXPECT_TRUE(m.Apply(false, false));
    EXPECT_EQ(host.Value(0), 0.25);
    EXPECT_EQ(host.Target(0), 0.25);
    EXPECT_NEAR(host.Value(1), 0.3, 1e-12);

    // The second target may borrow the first one's range.
    m.GetTarget(1)->SetUseFirstRange(true);
    m.Apply(false, false);
    EXPECT_NEAR(host.Value(1), 0.25, 1e-12);

    // Disabled multiparameters deliver nothing unless the enable switch has no function.
    m.m_Enabled.Set(false);
    m.SetAutomationTarget(0.75);
    EXPECT_FALSE(m.Apply(false, false));
    EXPECT_EQ(host.Value(0), 0.25);
    m.m_GUIFuncDisabled = true;
    EXPECT_TRUE(m.Apply(false, false));
    EXPECT_EQ(host.Value(0), 0.75);
}

TEST(YMultiParameter, ExpressionReferencesReadSiblingsAndMultiParametersBeforeTheApply)
{
    FakeMultiParameterHost host(4);
    YMultiParameter& other = host.AddMultiParameter();
    other.SetAutomationTarget(0.5);
    YMultiParameter& m = WithTargets(host, 2);
    host.SetValue(0, 0.8);
    YMultiParameterTarget& t = *m.GetTarget(1);
    t.SetExpressionText("p1*mp1 + p3 + mp9");  // p3 and mp9 lie outside their lists: 0
    t.SetExpressionEnabled(true);
    t.UpdateExpression();
    m.SetAutomationTarget(0.2);
    m.Apply(false, false);
    EXPECT_EQ(host.Value(0), 0.2);
    // p1 was read before this apply moved the first target: 0.8 * 0.5.
    EXPECT_NEAR(host.Value(1), 0.4, 1e-12);
}

TEST(YMultiParameter, StepCountQuantisesHalfToEven)
{
    FakeMultiParameterHost host;
    YMultiParameter& m = WithTargets(host, 1);
    m.m_StepCount.Value().Set(2);
    const double cases[][2] = {{0.5, 0.0}, {0.75, 1.0}, {0.25, 0.0}, {0.49, 0.0}};
    for (const auto& c : cases)
    {
        m.SetAutomationTarget(c[0]);
        m.Apply(false, true);
        EXPECT_EQ(host.Value(0), c[1]) << c[0];
    }
    m.m_StepCount.Value().Set(5);
    m.SetAutomationTarget(0.3);
    m.Apply(false, true);
    EXPECT_EQ(host.Value(0), 0.25);
}

TEST(YMultiParameter, BanksBlendNeighboursAndCyclicModeWraps)
{
    FakeMultiParameterHost host;
    YMultiParameter& m = WithTargets(host, 1);
    m.m_Mode = YMultiParameter::kBanks;
    double* banks = m.GetTarget(0)->m_BankValues;
    banks[0] = 0.1;
    banks[1] = 0.2;
    banks[2] = 0.6;
    banks[3] = 1.0;
    struct Case
    {
        bool m_Cyclic;
        double m_Value;
        double m_Expected;
    } cases[] = {
        {false, 0.5, 0.4},                 // position 1.5: the mean of banks 1 and 2
        {true, 0.5, 0.6},                  // position 2.0: bank 2
        {true, 0.9, 1.0 + (0.1 - 1.0) * 0.6},  // position 3.6: bank 3 blended into bank 0
        {false, 1.0, 1.0},                 // the top end reads the last bank alone
        {true, 1.0, 0.1},                  // cyclic: the top wraps to bank 0
    };
    for (const Case& c : cases)
    {
        m.m_CyclicMode = c.m_Cyclic;
        m.SetAutomationTarget(c.m_Value);
        m.Apply(false, true);
        EXPECT_NEAR(host.Value(0), c.m_Expected, 1e-12) << c.m_Value << " cyclic " << c.m_Cyclic;
    }
    // Without interpolation the nearest bank (ties to even) is taken.
    m.m_CyclicMode = false;
    m.GetTarget(0)->m_Interpolate = false;
    m.SetAutomationTarget(0.5);
    m.Apply(false, true);
    EXPECT_EQ(host.Value(0), 0.6);
    // The bank power and the shape apply once.
    m.m_BankValuePower = 2.0;
    SquareTheShape(*m.GetTarget(0));
    m.Apply(false, true);
    EXPECT_NEAR(host.Value(0), 0.6 * 0.6 * 0.6 * 0.6, 1e-12);
}

TEST(YMultiParameter, RandomTriggerFiresOncePerRise)
{
    FakeMultiParameterHost host;
    YMultiParameter& m = WithTargets(host, 2);
    m.m_Mode = YMultiParameter::kTrigger;
    m.m_Randomizer = true;
    YRandom48::SetState(777);
    const auto fire = [&](double position) {
        m.m_SwitchPosition = position;
        const int before = host.m_Deliveries;
        m.Apply(false, false);
        return host.m_Deliveries - before;
    };
    EXPECT_EQ(fire(0.2), 0);
    EXPECT_EQ(fire(0.7), 2);  // the rise across 0.5: one draw per target
    const double a = host.Value(0), b = host.Value(1);
    EXPECT_NE(a, b);
    EXPECT_EQ(fire(0.9), 0);  // held high: no new trigger
    EXPECT_EQ(fire(1.0), 0);
    EXPECT_EQ(fire(0.3), 0);
    host.m_SnapshotCounter = 1;
    EXPECT_EQ(fire(0.8), 0);  // a recorded set of values is being applied
    host.m_SnapshotCounter = 0;
    EXPECT_EQ(fire(0.1), 0);
    EXPECT_EQ(fire(0.6), 2);
}

TEST(YMultiParameter, ConcurrentAppliesExactlyOneSucceeds)
{
    // A target whose delivery waits until the other thread has tried too: the second Apply finds
    // the guard taken and returns false at once.
    struct SlowHost : FakeMultiParameterHost
    {
        std::atomic<int> m_Entered{0};
        std::atomic<bool> m_Release{false};
        void OnDeliver(int32_t row) override
        {
            ++m_Entered;
            while (!m_Release) std::this_thread::yield();
            FakeMultiParameterHost::OnDeliver(row);
        }
    } host;
    YMultiParameter& m = WithTargets(host, 1);
    m.SetAutomationTarget(0.9);
    std::atomic<int> succeeded{0}, failed{0};
    const auto run = [&] { (m.Apply(false, true) ? succeeded : failed)++; };
    std::thread first(run);
    while (host.m_Entered == 0) std::this_thread::yield();
    std::thread second(run);
    second.join();
    host.m_Release = true;
    first.join();
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(host.Value(0), 0.9);
    // The guard is free again.
    EXPECT_TRUE(m.Apply(false, true));
}

TEST(YMultiParameter, DependentsApplyAfterTheirSource)
{
    FakeMultiParameterHost host(4);
    YMultiParameter& source = WithTargets(host, 1);
    YMultiParameter& dependent = host.AddMultiParameter();
    YMultiParameterTarget* t = dependent.AddTarget();
    t->SetTargetName("p2");
    t->ResolveTarget();
    t->SetExpressionText("mp1");
    t->SetExpressionEnabled(true);
    t->UpdateExpression();
    t->UpdateDependencies(dependent.m_Index);
    EXPECT_EQ(source.GetDependentCount(), 1);
    EXPECT_FALSE(source.AddDependent(1));
    source.SetAutomationTarget(0.7);
    source.Apply(false, false);
    EXPECT_NEAR(host.Value(2), 0.7, 1e-12);
    source.ClearDependents();
    EXPECT_EQ(source.GetDependentCount(), 0);
}

TEST(YMultiParameter, ApplyAllocatesNothing)
{
    FakeMultiParameterHost host(4);
    YMultiParameter& m = WithTargets(host, 4);
    m.GetTarget(2)->SetExpressionText("sqrt(x)*p1");
    m.GetTarget(2)->SetExpressionEnabled(true);
    m.GetTarget(2)->UpdateExpression();
    m.m_Speed.Value().Set(1.0);
    m.SetAutomationTarget(1.0);
    AllocationCounter counter;
    for (int i = 0; i < 10; ++i)
    {
        m.NeedsBlockWork();
        m.AdvanceBlock(480);
    }
    EXPECT_EQ(counter.Count(), 0);
}

// ---- the own parameters and their events ----

TEST(YMultiParameterSettings, OwnSettingsAreParametersOfTheFamily)
{
    FakeMultiParameterHost host;
    YMultiParameter& m = host.AddMultiParameter();
    struct Row
    {
        YParameter* m_Parameter;
        const char* m_Id;
        int32_t m_Type;
        double m_Default;
    } rows[] = {
        {&m.m_Enabled, "Enabled", YParameterBase::kTypeSwitch, 1.0},
        {&m.m_Visible, "Visible", YParameterBase::kTypeSwitch, 1.0},
        {&m.m_Value, "Param 1", YParameterBase::kTypeContinuous, 0.5},
        {&m.m_Speed, "Speed", YParameterBase::kTypeContinuous, 0.0},
        {&m.m_SwitchTime, "Switch time", YParameterBase::kTypeContinuous, 0.0},
        {&m.m_StepCount, "Step count", YParameterBase::kTypeInteger, 0.0},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.m_Id);
        EXPECT_TRUE(YString(r.m_Parameter->GetId()) == YString::FromCString(r.m_Id));
        EXPECT_EQ(r.m_Parameter->GetType(), r.m_Type);
        EXPECT_EQ(r.m_Parameter->GetOwner(), nullptr);
        // The definition stores them; the generic parameter storage leaves them alone.
        EXPECT_FALSE(r.m_Parameter->HasOption(YParameterBase::kOptionStored));
        EXPECT_EQ(r.m_Parameter->GetDefaultNormalized(), r.m_Default);
        EXPECT_EQ(r.m_Parameter->HasOption(1u << 7), r.m_Parameter == &m.m_Value);
    }
    EXPECT_FALSE(m.m_Visible.HasOption(YParameterBase::kOptionAutomatable));
    EXPECT_TRUE(m.m_Enabled.HasOption(YParameterBase::kOptionAutomatable));
    EXPECT_TRUE(m.m_Value.HasOption(1u << 0));
    EXPECT_EQ(m.m_Speed.Value().GetMax(), 10.0);
    EXPECT_EQ(m.m_SwitchTime.Value().GetMax(), 60.0);
    EXPECT_EQ(m.m_StepCount.Value().m_Min, 1);
    EXPECT_EQ(m.m_StepCount.Value().m_Max, 1000);
    EXPECT_TRUE(m.m_StepCount.GetValueText() == YString("Off"));
    // The Value parameter answers for the multiparameter where the editor and hosts ask it.
    m.m_Name = YString("Tone");
    EXPECT_TRUE(m.m_Value.HasName());
    EXPECT_TRUE(m.m_Value.GetDisplayName(false) == YString("Tone"));
    m.m_Mode = YMultiParameter::kTrigger;
    EXPECT_EQ(static_cast<YParameterBase&>(m.m_Value).GetStepCount(), 2);
}

TEST(YMultiParameterSettings, ValueChangedEventApplies)
{
    FakeMultiParameterHost host;
    YMultiParameter& m = WithTargets(host, 1);
    EventCounter edits;
    edits.Listen(m.m_Value.m_EditedEvent);

    // Host automation writes the target; its value-changed event applies.
    m.m_Value.SetTargetNormalized(0.3);
    EXPECT_EQ(host.Value(0), 0.3);
    EXPECT_EQ(m.m_AppliedValue, 0.3);

    // The editor sets the value (with a switch time of 0 the switch position follows at once);
    // reporting the edit makes it the target, and that applies.
    EXPECT_TRUE(m.m_Value.SetNormalized(0.6));
    EXPECT_EQ(m.m_SwitchPosition, 0.6);
    EXPECT_EQ(host.Value(0), 0.3);
    EXPECT_FALSE(m.m_Value.SetNormalized(0.6 + 1e-9));  // closer than 1e-8: nothing
    m.m_Value.SetChanged(true, false, true);
    EXPECT_EQ(host.Value(0), 0.6);
    EXPECT_EQ(edits.m_Count, 1);

    // Apply with notify reports the edit, without applying again.
    m.SetAutomationTarget(0.25);
    EXPECT_TRUE(m.Apply(true, false));
    EXPECT_EQ(edits.m_Count, 2);
    EXPECT_EQ(host.Value(0), 0.25);

    // Switched off, the event still runs Apply, which delivers nothing.
    m.m_Enabled.SetNormalized(0.0);
    m.m_Value.SetTargetNormalized(0.75);
    EXPECT_EQ(host.Value(0), 0.25);
}

TEST(YMultiParameterSettings, SettingChangesRecheckTheBlockWork)
{
    FakeMultiParameterHost host;
    YMultiParameter& m = WithTargets(host, 1);
    host.m_BlockWorkChecks = 0;
    m.m_Speed.Value().Set(0.5);
    m.m_Speed.SetChanged(false, false, false);  // the editor's report of a new speed
    EXPECT_TRUE(host.m_NeedsBlockWork);
    EXPECT_EQ(host.m_BlockWorkChecks, 1);
    m.m_Speed.Value().Set(0.0);
    m.m_Speed.SetChanged(false, false, false);
    EXPECT_FALSE(host.m_NeedsBlockWork);
    m.m_Mode = YMultiParameter::kSwitch;
    m.m_SwitchTime.SetTargetNormalized(0.5);
    m.m_SwitchTime.Value().Set(0.5);
    m.m_SwitchTime.SetChanged(false, false, false);
    EXPECT_TRUE(host.m_NeedsBlockWork);
    EXPECT_TRUE(m.m_Enabled.SetNormalized(0.0));
    EXPECT_EQ(host.m_BlockWorkChecks, 5);
    // Loading the definition sets the settings without events.
    YDataTreeNode node(YString("MultiParameter0"));
    m.Store(YStoreContext{YStoreContext::kCurrentKeys, &node});
    EXPECT_EQ(host.m_BlockWorkChecks, 5);
}

TEST(YMultiParameterSettings, ADeliveryToAnotherMultiParameterAppliesIt)
{
    FakeMultiParameterHost host(4);
    YMultiParameter& first = host.AddMultiParameter();
    YMultiParameter& second = WithTargets(host, 2);
    host.AddRow(second.m_Value);
    YMultiParameterTarget* t = first.AddTarget();
    t->SetTargetName("Param 2");
    ASSERT_TRUE(t->ResolveTarget());
    EXPECT_EQ(t->GetTargetIndex(), 4);
    first.SetAutomationTarget(0.3);
    EXPECT_TRUE(first.Apply(false, false));
    EXPECT_EQ(second.m_Value.Value().Get(), 0.3);
    EXPECT_EQ(second.GetAutomationTarget(), 0.3);
    EXPECT_EQ(host.Value(0), 0.3);
    EXPECT_EQ(host.Value(1), 0.3);
}

TEST(YMultiParameterSettings, ConnectTargetsSetsTheValuesOptionBits)
{
    FakeMultiParameterHost host(2);
    YParameterSwitch onOff;
    onOff.Register(nullptr, YString("Bypass"), YString("Bypass"), YString(), false, 0, false);
    host.AddRow(onOff);  // row 2: applied at once (bit 1)
    host.GetParameter(1)->SetOption(1u << 0, true);
    YMultiParameter& m = host.AddMultiParameter();
    for (const char* name : {"p0", "p1", "Bypass"})
    {
        YMultiParameterTarget* t = m.AddTarget();
        t->SetTargetName(YString::FromCString(name));
        t->ResolveTarget();
    }
    const uint32_t others = m.m_Value.GetOptions() & ~3u;
    const auto bits = [&] { return m.m_Value.GetOptions() & 3u; };
    m.ConnectTargets();
    EXPECT_EQ(bits(), 3u);
    m.GetTarget(2)->SetEnabled(false);
    m.GetTarget(1)->SetEnabled(false);
    m.ConnectTargets();
    EXPECT_EQ(bits(), 0u);  // only p0 is left: neither bit
    m.GetTarget(2)->SetEnabled(true);
    m.ConnectTargets();
    EXPECT_EQ(bits(), 2u);
    m.m_Mode = YMultiParameter::kTrigger;
    m.m_Randomizer = true;
    m.GetTarget(1)->SetEnabled(true);
    m.ConnectTargets();
    EXPECT_EQ(bits(), 2u);  // a random trigger is applied at once and never bit 0
    EXPECT_EQ(m.m_Value.GetOptions() & ~3u, others);
}

TEST(YMultiParameterSettings, LoadingTargetsHoldsTheTargetLockOnlyForTheExchange)
{
    FakeMultiParameterHost host(4);
    YMultiParameter& m = WithTargets(host, 2);
    m.m_Mode = YMultiParameter::kBanks;
    SquareTheShape(*m.GetTarget(0));
    SquareTheShape(*m.GetTarget(1));
    YDataTreeNode node(YString("MultiParameter0"));
    m.StoreTargets(YStoreContext{YStoreContext::kStore, &node});

    // While the new targets load (each resolving its target by name, then loading its shape),
    // another thread can take the lock.
    int loads = 0, free = 0;
    host.m_OnFind = [&] {
        ++loads;
        std::thread audio([&] {
            if (m.GetTargetLock().Lock(false, 0, false))
            {
                ++free;
                m.GetTargetLock().Unlock(0);
            }
        });
        audio.join();
    };
    const YMultiParameterTarget* before = m.GetTarget(0);
    m.StoreTargets(YStoreContext{YStoreContext::kCurrentKeys, &node});
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(free, 2);
    ASSERT_EQ(m.GetTargetCount(), 2);
    EXPECT_NE(m.GetTarget(0), before);
    EXPECT_TRUE(m.GetTarget(1)->IsShapeEnabled());
    EXPECT_EQ(m.GetTarget(1)->ApplyShape(0.5), 0.25);
}

// ---- block work at 48 kHz ----

TEST(YMultiParameterBlockWork, SwitchTakesTheBlocksOfItsTime)
{
    FakeMultiParameterHost host;
    YMultiParameter& m = WithTargets(host, 1);
    m.m_Mode = YMultiParameter::kSwitch;
    m.m_SwitchTime.Value().Set(0.1);
    m.Refresh();
    EXPECT_EQ(m.m_SwitchPosition, 1.0);  // target 0.5 parks on the high side
    m.SetAutomationTarget(0.0);
    // The position moves n / (rate * time) = 0.1 per block: 0.5 after five blocks, the far end
    // after ten; the block after that ends the transition.
    int blocks = 0;
    int reached = 0;
    while (m.NeedsBlockWork())
    {
        m.AdvanceBlock(480);
        ++blocks;
        if (blocks == 5)
        {
            EXPECT_NEAR(m.m_SwitchPosition, 0.5, 1e-12);
        }
        if (!reached && m.m_SwitchPosition < 1e-9) reached = blocks;
        ASSERT_LT(blocks, 100);
    }
    EXPECT_EQ(reached, 10);
    EXPECT_LE(blocks, 11);
    EXPECT_EQ(m.m_SwitchPosition, 0.0);
    EXPECT_EQ(host.Value(0), 0.0);
}

TEST(YMultiParameterBlockWork, TriggerRunsUpAndBackDown)
{
    FakeMultiParameterHost host;
    YMultiParameter& m = WithTargets(host, 1);
    m.m_Mode = YMultiParameter::kTrigger;
    m.m_SwitchTime.Value().Set(0.1);
    m.SetAutomationTarget(0.0);
    m.Refresh();
    m.SetAutomationTarget(1.0);
    int blocks = 0;
    int top = 0, bottom = 0;
    while (m.NeedsBlockWork())
    {
        m.AdvanceBlock(480);
        ++blocks;
        if (!top && m.m_SwitchPosition > 1.0 - 1e-9)
        {
            top = blocks;
            EXPECT_NEAR(host.Value(0), 1.0, 1e-9);
        }
        if (m.m_SwitchPosition == 1.0)
        {
            EXPECT_EQ(m.m_Value.Value().Get(), 0.0);  // the value drops when the top is reached
        }
        if (top && !bottom && m.m_SwitchPosition < 1e-9) bottom = blocks;
        ASSERT_LT(blocks, 100);
    }
    EXPECT_EQ(top, 10);
    EXPECT_LE(bottom - top, 11);
    EXPECT_GE(bottom - top, 10);
    EXPECT_EQ(m.m_SwitchPosition, 0.0);
    EXPECT_EQ(host.Value(0), 0.0);
}

TEST(YMultiParameterBlockWork, SpeedSmoothsByBlockLengthOverSpeedTimesRate)
{
    FakeMultiParameterHost host;
    YMultiParameter& m = WithTargets(host, 1);
    m.m_Speed.Value().Set(1.0);
    m.SetAutomationTarget(0.0);
    m.Refresh();
    m.SetAutomationTarget(1.0);
    int blocks = 0;
    while (m.NeedsBlockWork())
    {
        m.AdvanceBlock(480);
        ++blocks;
        if (blocks == 1)
        {
            EXPECT_NEAR(m.m_AppliedValue, 0.01, 1e-12);
            EXPECT_NEAR(host.Value(0), 0.01, 1e-12);
        }
        ASSERT_LT(blocks, 1000);
    }
    EXPECT_EQ(blocks, 100);
    EXPECT_EQ(host.Value(0), 1.0);

    // Speed 0: the change reaches the target at once.
    m.m_Speed.Value().Set(0.0);
    m.SetAutomationTarget(0.3);
    m.Apply(false, false);
    EXPECT_EQ(host.Value(0), 0.3);
    EXPECT_FALSE(m.NeedsBlockWork());
}

TEST(YMultiParameterBlockWork, BlockWorkNeverWaitsForTheEditorsLocks)
{
    FakeMultiParameterHost host;
    YMultiParameter& m = WithTargets(host, 1);
    m.m_Speed.Value().Set(1.0);
    m.SetAutomationTarget(0.0);
    m.Refresh();
    m.SetAutomationTarget(1.0);
    std::atomic<bool> held{false}, release{false};
    std::thread editor([&] {
        YLock lock(m.GetTargetLock());
        held = true;
        while (!release) std::this_thread::yield();
    });
    while (!held) std::this_thread::yield();
    ScopedGUIQueue gui;
    EventCounter updates;
    updates.Listen(m.m_Value.m_GUIUpdateEvent);
    m.AdvanceBlock(480);  // returns without delivering and queues a GUI update instead
    EXPECT_EQ(host.Value(0), 0.0);
    EXPECT_EQ(m.m_Value.m_GUIUpdateEvent.GetPendingCount(), 1);
    gui.m_Queue.ExecutePending();
    EXPECT_EQ(updates.m_Count, 1);
    release = true;
    editor.join();
    m.AdvanceBlock(480);
    EXPECT_NEAR(host.Value(0), 0.02, 1e-12);
}

TEST(YMultiParameterBlockWork, NeedsBlockWorkFlagAndMeter)
{
    FakeMultiParameterHost host(4);
    YMultiParameter& m = WithTargets(host, 1);
    YMultiParameter::UpdateNeedsBlockWork(host);
    EXPECT_FALSE(host.m_NeedsBlockWork);
    m.m_Speed.Value().Set(0.5);
    YMultiParameter::UpdateNeedsBlockWork(host);
    EXPECT_TRUE(host.m_NeedsBlockWork);

    m.m_Mode = YMultiParameter::kMeter;
    m.GetTarget(0)->SetLow(0.2);
    m.GetTarget(0)->SetHigh(0.6);
    host.SetValue(0, 0.4);
    m.UpdateMeter();
    EXPECT_NEAR(m.GetAutomationTarget(), 0.5, 1e-12);
    host.SetValue(0, 0.1);
    m.UpdateMeter();
    EXPECT_EQ(m.GetAutomationTarget(), 0.0);
    EXPECT_FALSE(m.Apply(false, false));
}

TEST(YMultiParameterBlockWork, RandomizeWithVaryStaysWithinATenth)
{
    FakeMultiParameterHost host;
    YMultiParameter& m = WithTargets(host, 1);
    YRandom48::SetState(99);
    for (int i = 0; i < 200; ++i)
    {
        m.SetAutomationTarget(0.95);
        m.Randomize(true);
        EXPECT_GE(m.GetAutomationTarget(), 0.85 - 1e-12);
        EXPECT_LE(m.GetAutomationTarget(), 1.0);
        EXPECT_EQ(host.Value(0), m.GetAutomationTarget());
    }
    m.m_GUIRandomizable = false;
    m.SetAutomationTarget(0.95);
    m.Randomize(false);
    EXPECT_EQ(m.GetAutomationTarget(), 0.95);
}
}  // namespace

// Host automation on the audio thread while the editor holds a lock the apply needs (the target
// list, or a target's expression being swapped in): nothing waits, the value is owed, and the
// first block work after the lock is free delivers it to every target.
TEST(YMultiParameterBlockWork, AnApplySkippedOnABusyLockIsMadeUpByTheNextBlockWork)
{
    enum class Held
    {
        kTargetLock,
        kExpressionLock,
    };
    for (const Held held : {Held::kTargetLock, Held::kExpressionLock})
    {
        const char* name = held == Held::kTargetLock ? "target lock" : "expression lock";
        FakeMultiParameterHost host;
        YMultiParameter& m = WithTargets(host, 2);
        YMultiParameterTarget& t = *m.GetTarget(1);
        t.SetExpressionText("x*0.5");
        t.SetExpressionEnabled(true);
        t.UpdateExpression();
        m.m_Value.SetTargetNormalized(0.2);
        ASSERT_NEAR(host.Value(1), 0.1, 1e-12) << name;

        std::atomic<bool> taken{false}, release{false};
        std::thread editor([&] {
            if (held == Held::kTargetLock)
            {
                YLock lock(m.GetTargetLock());
                taken = true;
                while (!release) std::this_thread::yield();
            }
            else
            {
                YSRWLockGuard lock(t.GetLock());
                taken = true;
                while (!release) std::this_thread::yield();
            }
        });
        while (!taken) std::this_thread::yield();
        {
            YRealTimeScope realTime;
            LockWaitCounter waits;
            AllocationCounter allocations;
            m.m_Value.SetTargetNormalized(0.8);
            m.AdvanceBlock(64);  // still busy: owed again
            EXPECT_EQ(waits.Count(), 0) << name;
            EXPECT_EQ(allocations.Count(), 0) << name;
            EXPECT_NEAR(host.Value(1), 0.1, 1e-12) << name;
            EXPECT_TRUE(m.IsApplyMissed()) << name;
            EXPECT_TRUE(m.NeedsBlockWork()) << name;
        }
        release = true;
        editor.join();
        {
            YRealTimeScope realTime;
            m.AdvanceBlock(64);
        }
        EXPECT_EQ(host.Value(0), 0.8) << name;
        EXPECT_NEAR(host.Value(1), 0.4, 1e-12) << name;
        EXPECT_FALSE(m.IsApplyMissed()) << name;
        EXPECT_FALSE(m.NeedsBlockWork()) << name;
    }
}
}  // namespace multi_parameter_test
