// The parameter modulation block: its hidden controls, how sources, amounts, operators, curves,
// depth and drift change the modulated value (block path against the per-sample path), the
// domains, and that the audio path allocates nothing.
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterModulation.h"

#include "ModulationFakes.h"
#include "ParameterFakes.h"
#include "envelope/YEnvelope.h"
#include "envelope/YEnvelopeEvaluator.h"
#include "io/YDataTreeNode.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace parameter_modulation_test
{
namespace
{
YString S(const char* s) { return YString::FromCString(s); }
template <int N>
std::string U8(const YStringT<N>& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out += char(s[i]);
    return out;
}

// A module parameter with a block, four sources and a voice.
struct Rig
{
    FakeOwner owner;
    FakeModulationHost host;
    FakeModulator a{"LFO 1", 0.25};
    FakeModulator b{"LFO 2", 0.5};
    FakeModulator c{"Env 1", 0.8};
    FakeModulator d{"Velocity", 1.0};
    YParameterPercent parameter;
    YModulationVoice voice;

    Rig()
    {
        for (FakeModulator* m : {&a, &b, &c, &d}) host.m_List.Add(m);
        parameter.Register(&owner, S("Freq"), S("Frequency"), S(""));
        parameter.EnableModulation(&host);
        for (int32_t s = 0; s < 4; ++s) voice.SetSourceActive(s, true);
        voice.Prepare(4, 4096, 8);
        Block().Matrix().m_Depth.Value().Set(1.0);
    }
    YParameterModulation& Block() { return *parameter.GetModulationBlock(); }
    YModulationSlot& Slot(int r, int k) { return Block().Matrix().Slot(r, k); }
    void Row(int r, std::initializer_list<int> sources)
    {
        Block().SetRowCount(std::max(Block().GetRowCount(), r + 1));
        Block().SetSlotCount(r, int32_t(sources.size()));
        int k = 0;
        for (int s : sources) Slot(r, k++).SetSource(s);
    }
    std::vector<float> Process(int32_t n)
    {
        voice.StartBlock();
        std::vector<float> out(size_t(n), -99.0f);
        Block().ProcessBlock(&voice, out.data(), uint32_t(n));
        return out;
    }
};

class AutomationList : public YParameterAutomationList
{
public:
    void AddAutomationParameter(YParameter& parameter, const YString& group) override
    {
        m_Ids.push_back(U8(parameter.GetId()));
        m_Groups.push_back(U8(group));
    }
    std::vector<std::string> m_Ids, m_Groups;
};

const char* const kSlotNames[16] = {"A1", "A2", "A3", "A4", "B1", "B2", "B3", "B4",
                                    "C1", "C2", "C3", "C4", "D1", "D2", "D3", "D4"};
}  // namespace

TEST(YParameterModulation, EighteenHiddenControlsNamedAfterTheParameter)
{
    Rig rig;
    // Enabling again keeps the block and its controls.
    YParameterModulation* first = rig.parameter.GetModulationBlock();
    rig.parameter.EnableModulation(&rig.host);
    EXPECT_EQ(rig.parameter.GetModulationBlock(), first);
    EXPECT_TRUE(rig.parameter.HasOption(YParameterBase::kOptionModulatable));

    ASSERT_EQ(rig.owner.m_Parameters.size(), 19u);
    EXPECT_EQ(rig.owner.m_Parameters[0], &rig.parameter);
    std::vector<std::string> want = {"Freq mod  - Depth", "Freq mod  - Analog drift"};
    for (const char* slot : kSlotNames) want.push_back(std::string("Freq mod  - ") + slot);
    for (size_t i = 0; i < 18; ++i)
    {
        YParameter* control = rig.owner.m_Parameters[i + 1];
        SCOPED_TRACE(want[i]);
        EXPECT_EQ(U8(control->GetId()), want[i]);
        EXPECT_EQ(control, &rig.Block().GetControl(int32_t(i)));
        EXPECT_FALSE(control->HasOption(YParameterBase::kOptionAutomatable));
        EXPECT_FALSE(control->HasOption(YParameterBase::kOptionStored));
        EXPECT_TRUE(control->GetDisplayFlags() & YParameterBase::kDisplayHiddenGroup);
        EXPECT_FALSE(control->HasOption(YParameterBase::kOptionAppliedAtOnce));
        EXPECT_EQ(U8(YParameterModulation::GetShortId(int32_t(i))), want[i].substr(12));
    }
    EXPECT_EQ(U8(rig.owner.m_Parameters[1]->GetName(false)), "Depth");
    EXPECT_EQ(U8(rig.owner.m_Parameters[2]->GetName(false)), "Analog");
    EXPECT_EQ(U8(rig.owner.m_Parameters[1]->GetHelpText().Left(19)), "<name>Depth</name> ");
    EXPECT_EQ(U8(rig.owner.m_Parameters[2]->GetHelpText().Left(26)), "<name>Analog drift</name> ");

    // Depth -1..1 and drift 0..1, both at 0; the amounts start at 1 with slot 1 of each group
    // signed (origin in the middle) and slots 2 to 4 from 0.
    const YValueDouble& depth = rig.Block().Matrix().m_Depth.Value();
    EXPECT_EQ(depth.GetMin(), -1.0);
    EXPECT_EQ(depth.GetMax(), 1.0);
    EXPECT_EQ(depth.GetDefault(), 0.0);
    const YValueDouble& drift = rig.Block().Matrix().m_AnalogDrift.Value();
    EXPECT_EQ(drift.GetMin(), 0.0);
    EXPECT_EQ(drift.GetMax(), 1.0);
    EXPECT_EQ(drift.Get(), 0.0);
    for (int32_t i = 0; i < 16; ++i)
    {
        SCOPED_TRACE(kSlotNames[i]);
        YParameterDouble& amount = rig.Block().GetControl(i + 2);
        EXPECT_TRUE(amount.GetName(false).IsEmpty());
        EXPECT_EQ(amount.Value().GetMin(), i % 4 == 0 ? -1.0 : 0.0);
        EXPECT_EQ(amount.Value().GetMax(), 1.0);
        EXPECT_EQ(amount.Value().Get(), 1.0);
        EXPECT_EQ(amount.Value().GetDefault(), 1.0);
        EXPECT_EQ(amount.GetPrevious(), 1.0);
        EXPECT_EQ(amount.Value().GetOriginNormalized(), i % 4 == 0 ? 0.5 : 0.0);
    }

    // The ordinary parameter store writes none of them, even when changed.
    YDataTreeNode node;
    YStoreContext save{YStoreContext::kStore, &node};
    for (int32_t i = 0; i < 18; ++i)
    {
        rig.Block().GetControl(i).Value().Set(0.5);
        rig.Block().GetControl(i).Store(save, false);
    }
    EXPECT_EQ(node.m_Attributes.m_Count, 0);

    // The automation list gets the parameter, then the eighteen controls, under one group.
    AutomationList list;
    rig.parameter.AddToAutomationList(list, S("Filter"));
    ASSERT_EQ(list.m_Ids.size(), 19u);
    EXPECT_EQ(list.m_Ids[0], "Freq");
    for (size_t i = 0; i < 18; ++i) EXPECT_EQ(list.m_Ids[i + 1], want[i]);
    for (const std::string& g : list.m_Groups) EXPECT_EQ(g, "Filter");

    // A fresh block: enabled, no rows, domain off, identity output curve.
    YParameterModulation& block = rig.Block();
    EXPECT_TRUE(block.IsEnabled());
    EXPECT_FALSE(block.IsCircular());
    EXPECT_EQ(block.GetRowCount(), 0);
    EXPECT_EQ(block.GetDomain(), 0);
    YEnvelopeEvaluator identity;
    identity.Build(block.GetOutputCurve(), false, false);
    EXPECT_NEAR(identity.Value(0.0), 0.0, 1e-12);
    EXPECT_NEAR(identity.Value(1.0), 1.0, 1e-12);
    EXPECT_NEAR(identity.Value(0.3), 0.3, 1e-12);
    EXPECT_EQ(block.GetOutputCurve().GetMinY(), -1.0);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(block.Matrix().Slot(r, k).GetSource(), -1);
}

TEST(YParameterModulation, ControlsOfAParameterWithoutOwnerStayUnlisted)
{
    YParameterPercent loose;
    loose.Register(nullptr, S("Gain"), S("Gain"), S(""));
    loose.EnableModulation(nullptr);
    EXPECT_EQ(U8(loose.GetModulationBlock()->GetControl(2).GetId()), "Gain mod  - A1");
    EXPECT_EQ(loose.GetModulationBlock()->GetControl(2).GetOwner(), nullptr);
    // Without a host: no sources, no drift, nothing changes the value.
    YModulationVoice voice;
    EXPECT_FALSE(loose.GetModulationBlock()->IsActive());
    EXPECT_EQ(loose.GetModulationBlock()->Apply(0.4, &voice, 0), 0.4);
}

// One row through the per-sample path and the block path, constant and rendered sources.
struct RowCase
{
    const char* name;
    double first, second;   // source values
    double amount1, amount2;
    int op;
    bool upAndDown;
    double expected;        // row value with depth 1
};

TEST(YParameterModulation, OperatorsAndAmountsCombineARow)
{
    const RowCase cases[] = {
        {"first slot times amount", 0.25, 0, 0.5, 0, -1, false, 0.125},
        {"negative first amount", 0.25, 0, -1.0, 0, -1, false, -0.25},
        {"up and down at 0.5 is 0", 0.5, 0, 1.0, 0, -1, true, 0.0},
        {"up and down at 1 with -1", 1.0, 0, -1.0, 0, -1, true, -1.0},
        {"Mul amount 0 leaves the row", 0.5, 0.2, 1.0, 0.0, YModulationSlot::kMul, false, 0.5},
        {"Mul amount 1 multiplies", 0.5, 0.2, 1.0, 1.0, YModulationSlot::kMul, false, 0.1},
        {"Mul amount 0.5", 0.5, 0.2, 1.0, 0.5, YModulationSlot::kMul, false, 0.5 + 0.5 * (0.1 - 0.5)},
        {"Add", 0.5, 0.2, 1.0, 0.5, YModulationSlot::kAdd, false, 0.6},
        {"Sub", 0.5, 0.2, 1.0, 0.5, YModulationSlot::kSub, false, 0.4},
        {"Max halfway to the larger", 0.2, 0.6, 1.0, 0.5, YModulationSlot::kMax, false, 0.4},
        {"Max of a smaller source", 0.6, 0.2, 1.0, 0.5, YModulationSlot::kMax, false, 0.6},
        {"Min", 0.6, 0.2, 1.0, 0.5, YModulationSlot::kMin, false, 0.4},
        {"operator outside the list skips", 0.6, 0.2, 1.0, 1.0, 7, false, 0.6},
    };
    for (const RowCase& c : cases)
        for (bool constant : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (constant ? " (constant)" : " (rendered)"));
            Rig rig;
            rig.a.SetFunction([v = c.first](int32_t) { return v; }, constant);
            rig.b.SetFunction([v = c.second](int32_t) { return v; }, constant);
            // The block counts as constant only for sources held for the block.
            rig.a.SetHeldForBlock(constant);
            rig.b.SetHeldForBlock(constant);
            if (c.op < 0)
                rig.Row(0, {0});
            else
                rig.Row(0, {0, 1});
            rig.Block().Matrix().m_UpAndDown[0] = c.upAndDown;
            rig.Slot(0, 0).Amount().Value().Set(c.amount1);
            rig.Slot(0, 1).Amount().Value().Set(c.amount2);
            rig.Slot(0, 1).SetOperator(c.op < 0 ? 0 : c.op);
            EXPECT_EQ(rig.Block().IsConstant(), constant);
            EXPECT_NEAR(rig.Block().Evaluate(&rig.voice, 3), c.expected, 1e-12);
            for (float v : rig.Process(37)) EXPECT_NEAR(v, c.expected, 1e-6);
        }
}

TEST(YParameterModulation, BlockPathMatchesThePerSamplePath)
{
    // Three rows of moving and constant sources, inverted and curved slots, an output curve and
    // a depth: every sample of the block equals the single-value evaluation at its offset.
    Rig rig;
    rig.a.SetFunction([](int32_t i) { return 0.5 + 0.5 * std::sin(i * 0.05); }, false);
    rig.b.SetFunction([](int32_t i) { return std::fmod(i * 0.013, 1.0); }, false);
    rig.c.SetFunction([](int32_t) { return 0.8; }, true);
    rig.d.SetFunction([](int32_t i) { return 0.3 + 0.001 * i; }, false);
    rig.Row(0, {0, 1, 2});
    rig.Row(1, {1, 3});
    rig.Row(2, {2, 0, 3, 1});
    rig.Block().Matrix().m_UpAndDown[1] = true;
    rig.Slot(0, 0).Amount().Value().Set(0.7);
    rig.Slot(0, 1).SetOperator(YModulationSlot::kMul);
    rig.Slot(0, 1).Amount().Value().Set(0.6);
    rig.Slot(0, 1).SetInvert(true);
    rig.Slot(0, 2).SetOperator(YModulationSlot::kMax);
    rig.Slot(0, 2).Amount().Value().Set(0.3);
    rig.Slot(1, 0).Amount().Value().Set(-0.4);
    rig.Slot(1, 0).SetInvert(true);
    rig.Slot(1, 1).SetOperator(YModulationSlot::kSub);
    rig.Slot(1, 1).Amount().Value().Set(0.25);
    rig.Slot(2, 1).SetOperator(YModulationSlot::kAdd);
    rig.Slot(2, 1).Amount().Value().Set(0.2);
    rig.Slot(2, 2).SetOperator(YModulationSlot::kMin);
    rig.Slot(2, 2).Amount().Value().Set(0.9);
    rig.Slot(2, 3).SetOperator(YModulationSlot::kMul);
    rig.Slot(2, 3).Amount().Value().Set(0.5);
    // Curves: slot A1 squares-ish (a bent line), slot C2 flips the sign.
    for (YModulationSlot* slot : {&rig.Slot(0, 0), &rig.Slot(2, 1)})
    {
        slot->CreateCurve();
        slot->SetCurveEnabled(true);
    }
    rig.Slot(0, 0).GetCurve()->ResetToLine(0.2, 0.9);
    rig.Slot(2, 1).GetCurve()->ResetToLine(0.0, -1.0);
    rig.Block().SetTransformationEnabled(true);
    rig.Block().GetOutputCurve().ResetToLine(0.1, 0.6);
    rig.Block().Matrix().m_Depth.Value().Set(-0.8);
    EXPECT_FALSE(rig.Block().IsConstant());

    const int32_t n = 300;
    const std::vector<float> block = rig.Process(n);
    for (int32_t i = 0; i < n; ++i)
    {
        // The reference, computed here from the values the sources give at offset i.
        auto curveA = [](double v) { return 0.2 + 0.7 * v; };
        const double a = 0.5 + 0.5 * std::sin(i * 0.05), b = std::fmod(i * 0.013, 1.0), c = 0.8,
                     d = 0.3 + 0.001 * i;
        double row0 = curveA(a) * 0.7;
        row0 += 0.6 * ((1.0 - b) * row0 - row0);
        row0 += 0.3 * (std::max(c, row0) - row0);
        double row1 = (2.0 * (1.0 - b) - 1.0) * -0.4;
        row1 -= 0.25 * d;
        double row2 = c;
        row2 += 0.2 * -a;
        row2 += 0.9 * (std::min(d, row2) - row2);
        row2 += 0.5 * (b * row2 - row2);
        const double sum = row0 + row1 + row2;
        // The output curve holds its end values outside its X range 0..1.
        const double expected = (0.1 + 0.5 * std::clamp(sum, 0.0, 1.0)) * -0.8;
        ASSERT_NEAR(block[size_t(i)], expected, 2e-5) << i;
        ASSERT_NEAR(rig.Block().Evaluate(&rig.voice, i), expected, 1e-9) << i;
    }
}

TEST(YParameterModulation, SourcesThatAreOffOrOutsideTheListContributeNothing)
{
    Rig rig;
    YParameterPercent enable;
    rig.a.SetEnableSwitch(&enable);
    enable.Value().Set(0.0);
    rig.Row(0, {0});
    rig.Row(1, {1, 0});
    rig.Slot(1, 1).SetOperator(YModulationSlot::kAdd);
    // A switched-off first slot drops the row, a further one is skipped; switched off counts as
    // constant for the block, as a source held for the block does.
    rig.b.SetHeldForBlock(true);
    EXPECT_TRUE(rig.Block().IsConstant());
    EXPECT_NEAR(rig.Block().Evaluate(&rig.voice, 0), 0.5, 1e-12);
    for (float v : rig.Process(16)) EXPECT_NEAR(v, 0.5, 1e-7);
    enable.Value().Set(1.0);
    EXPECT_NEAR(rig.Block().Evaluate(&rig.voice, 0), 0.25 + 0.75, 1e-12);
    // Once a is switched on, it makes the block change unless it is held for the block.
    EXPECT_FALSE(rig.Block().IsConstant());
    rig.a.SetHeldForBlock(true);
    EXPECT_TRUE(rig.Block().IsConstant());

    // A slot naming a source the list does not have (or none) gives no modulation at all, from
    // both paths, instead of reading outside the list.
    rig.Slot(1, 1).SetSource(9);
    EXPECT_FALSE(rig.Block().IsConstant());
    EXPECT_EQ(rig.Block().Evaluate(&rig.voice, 0), 0.0);
    for (float v : rig.Process(8)) EXPECT_EQ(v, 0.0f);
    rig.Slot(1, 1).SetSource(-1);
    EXPECT_EQ(rig.Block().Evaluate(&rig.voice, 0), 0.0);
    for (float v : rig.Process(8)) EXPECT_EQ(v, 0.0f);
    // A row counted without slots breaks the rows the same way.
    rig.Slot(1, 1).SetSource(0);
    rig.Block().SetSlotCount(1, 0);
    rig.Slot(1, 0).Reset();
    EXPECT_EQ(rig.Block().Evaluate(&rig.voice, 0), 0.0);
}

TEST(YParameterModulation, ApplyAddsInTheDomainAndWrapsOrLimits)
{
    Rig rig;
    YParameterModulation& block = rig.Block();
    rig.Row(0, {0});
    struct Case
    {
        double x, m;
        int domain;
        bool circular;
        double expected;
    };
    const double freq = (std::log(10020.0) - std::log(20.0)) / std::log(1000.0);
    const Case cases[] = {
        {0.5, 0.5, 0, true, 0.0},       // 1.0 wraps to 0
        {0.0, -0.25, 0, true, 0.75},
        {0.8, 0.5, 0, false, 1.0},      // 1.3 limited
        {0.2, -0.5, 0, false, 0.0},
        {0.25, 0.5, 0, false, 0.75},
        {0.0, 1.0, 1, false, freq},     // 20 Hz + 10000 Hz
        {0.0, 5.0, 1, false, 1.0},      // stops at 20000 Hz
        {0.0, 5.0, 1, true, 0.0},
        {0.0, -1.0, 1, false, 0.0},     // stays at 20 Hz
        {1.0, 0.3, 1, false, 1.0},
    };
    EXPECT_NEAR(freq, 0.89995, 1e-5);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << " + " << c.m << " domain " << c.domain << " circular "
                                        << c.circular);
        rig.a.SetFunction([m = c.m](int32_t) { return m; }, true);
        block.SetDomain(c.domain);
        block.SetCircular(c.circular);
        EXPECT_NEAR(block.Apply(c.x, &rig.voice, 0), c.expected, 1e-12);
        std::vector<double> values(5, c.x);
        block.ApplyBlock(&rig.voice, values.data(), 5);
        for (double v : values) EXPECT_NEAR(v, c.expected, 1e-6);
        std::vector<float> floats(5, float(c.x));
        block.ApplyBlock(&rig.voice, floats.data(), 5);
        for (float v : floats) EXPECT_NEAR(v, c.expected, 1e-6);
    }
    // A disabled block leaves values alone, as does a block without rows or drift.
    block.SetEnabled(false);
    std::vector<float> values(4, 0.3f);
    block.ApplyBlock(&rig.voice, values.data(), 4);
    for (float v : values) EXPECT_EQ(v, 0.3f);
    EXPECT_EQ(block.Evaluate(&rig.voice, 0), 0.0);
    for (float v : rig.Process(8)) EXPECT_EQ(v, 0.0f);
}

TEST(YParameterModulation, DriftFollowsTheInstanceSwitchAndTheParameterDepth)
{
    Rig rig;
    YParameterModulation& block = rig.Block();
    rig.host.m_Drift.m_Enabled = true;
    block.Matrix().m_AnalogDrift.Value().Set(1e-8);
    EXPECT_FALSE(block.IsActive());
    block.Matrix().m_AnalogDrift.Value().Set(1.1e-8);
    EXPECT_TRUE(block.IsActive());
    EXPECT_FALSE(block.IsConstant());
    rig.host.m_Drift.m_Suppressed = true;
    EXPECT_FALSE(block.IsActive());
    rig.host.m_Drift.m_Suppressed = false;
    rig.host.m_Drift.m_Enabled = false;
    EXPECT_FALSE(block.IsActive());
    rig.host.m_Drift.m_Enabled = true;

    // The default a modulator set-up gives: value and default.
    block.SetAnalogDriftDefault(0.4);
    EXPECT_EQ(block.GetDriftDepth(), 0.4);
    EXPECT_EQ(block.Matrix().m_AnalogDrift.Value().GetDefault(), 0.4);
    EXPECT_EQ(block.Matrix().m_AnalogDrift.GetTarget(), 0.4);

    // Drift only (disabled rows): a wander inside +-depth * amount that moves smoothly; depth and
    // the output curve do not touch it. Speed 1 at 1000 Hz: a new control value every 62.5 samples.
    block.SetEnabled(false);
    rig.host.m_Drift.m_Amount = 0.5;
    rig.host.m_Drift.m_Speed = 1.0;
    rig.host.m_Drift.m_SampleRate = 1000.0;
    block.Matrix().m_Depth.Value().Set(0.0);
    const double bound = 0.4 * 0.5;
    std::vector<float> all;
    for (int blockIndex = 0; blockIndex < 8; ++blockIndex)
    {
        const std::vector<float> out = rig.Process(100);
        all.insert(all.end(), out.begin(), out.end());
    }
    float lo = 1, hi = -1;
    for (size_t i = 0; i < all.size(); ++i)
    {
        ASSERT_LE(std::fabs(all[i]), bound + 1e-6) << i;
        if (i > 0)
        {
            ASSERT_LT(std::fabs(all[i] - all[i - 1]), 0.05) << i;  // no jumps across blocks
        }
        lo = std::min(lo, all[i]), hi = std::max(hi, all[i]);
    }
    EXPECT_GT(hi - lo, 0.02);  // it does wander
    EXPECT_EQ(rig.voice.GetDriftStateCount(), 1);

    // The per-sample path: white noise of the same size around the rows.
    block.SetEnabled(true);
    rig.Row(0, {0});
    block.Matrix().m_Depth.Value().Set(1.0);
    for (int i = 0; i < 200; ++i)
    {
        const double m = block.Evaluate(&rig.voice, 0) - 0.25;
        ASSERT_LE(std::fabs(m), bound + 1e-12);
    }
}

TEST(YParameterModulation, ARandomDrawWithAllBitsSetCountsAsZero)
{
    // Find the state whose next step has bits 16..47 all set: s = (t - 11) / a modulo 2^48.
    const uint64_t a = 25214903917ull, mask = (uint64_t(1) << 48) - 1;
    uint64_t inverse = a;
    for (int i = 0; i < 6; ++i) inverse *= 2 - a * inverse;  // Newton: a * inverse = 1 modulo 2^64
    const uint64_t target = (uint64_t(0xFFFFFFFFu) << 16) | 0x1234u;
    YModulationVoice voice;
    voice.SetRandomState(((target - 11) * inverse) & mask);
    EXPECT_EQ(voice.NextRandom(), 0.0);
    EXPECT_EQ(voice.GetRandomState(), target);
    // An ordinary draw: bits 16..47 over 2^32 - 1.
    voice.SetRandomState(0);
    EXPECT_EQ(voice.NextRandom(), double(uint32_t(11 >> 16)) / 4294967295.0);
    const uint64_t next = (11 * a + 11) & mask;
    EXPECT_EQ(voice.NextRandom(), double(uint32_t(next >> 16)) / 4294967295.0);
}

TEST(YParameterModulation, SourceListFindsNamesAndRendersOncePerBlock)
{
    FakeModulationHost host;
    FakeModulator velocity("Velocity", 0.5, false), lfo("LFO 1", 0.5, false);
    host.m_List.Add(&velocity);
    host.m_List.Add(&lfo);
    const YModulatorList& list = host.m_List;
    EXPECT_EQ(list.FindByName(S("LFO 1")), 1);
    EXPECT_EQ(list.FindByName(S("Velocity")), 0);
    EXPECT_EQ(list.FindByName(S("Note velocity")), 0);
    EXPECT_EQ(list.FindByName(S("NOTE Velocity")), 0);
    EXPECT_EQ(list.FindByName(S("Note ")), -1);
    EXPECT_EQ(list.FindByName(S("lfo 1")), -1);
    EXPECT_EQ(list.FindByName(S("")), -1);

    YModulationVoice voice;
    voice.Prepare(2, 64, 0);
    voice.SetSourceActive(0, true);
    // Not active: zeros, no rendering.
    float* block = host.m_List.GetSourceBlock(voice, nullptr, 1, 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(block[i], 0.0f);
    EXPECT_EQ(lfo.m_Renders, 0);
    host.m_List.GetSourceBlock(voice, nullptr, 0, 16);
    host.m_List.GetSourceBlock(voice, nullptr, 0, 16);
    EXPECT_EQ(velocity.m_Renders, 1);
    // A longer request than what was rendered renders again instead of reading past it.
    host.m_List.GetSourceBlock(voice, nullptr, 0, 48);
    EXPECT_EQ(velocity.m_Renders, 2);
    voice.StartBlock();
    host.m_List.GetSourceBlock(voice, nullptr, 0, 16);
    EXPECT_EQ(velocity.m_Renders, 3);
    // No record for a negative index.
    EXPECT_EQ(host.m_List.GetSourceBlock(voice, nullptr, -1, 8), nullptr);
    // Buffers grow past the prepared size as needed.
    block = host.m_List.GetSourceBlock(voice, nullptr, 1, 5000);
    EXPECT_EQ(block[4999], 0.0f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u);
}

TEST(YParameterModulation, DepthTextShowsTheValueAtFullModulation)
{
    Rig rig;
    rig.parameter.Value().Set(0.5);
    const YModulationDepthParameter& depth = rig.Block().Matrix().m_Depth;
    std::string want = "50.00% , max " + U8(rig.parameter.NormalizedToText(1.0));
    EXPECT_EQ(U8(depth.NormalizedToText(0.75)), want);
    rig.parameter.Value().Set(0.75);
    EXPECT_EQ(U8(depth.NormalizedToText(1.0)), "100.00% , max " + U8(rig.parameter.NormalizedToText(1.0)));
    rig.Block().SetCircular(true);
    EXPECT_EQ(U8(depth.NormalizedToText(1.0)), "100.00% , max " + U8(rig.parameter.NormalizedToText(0.75)));
}

TEST(YParameterModulation, TheAudioPathAllocatesNothing)
{
    Rig rig;
    rig.a.SetFunction([](int32_t i) { return 0.5 + 0.4 * std::sin(i * 0.01); }, false);
    rig.b.SetFunction([](int32_t i) { return (i % 100) / 100.0; }, false);
    rig.Row(0, {0, 1});
    rig.Row(1, {1, 0, 2});
    rig.Slot(0, 1).SetInvert(true);
    rig.Slot(1, 1).SetOperator(YModulationSlot::kMax);
    rig.Slot(1, 2).CreateCurve();
    rig.Slot(1, 2).SetCurveEnabled(true);
    rig.Slot(0, 0).CreateCurve();
    rig.Slot(0, 0).SetCurveEnabled(true);
    rig.Block().SetTransformationEnabled(true);
    rig.host.m_Drift.m_Enabled = true;
    rig.Block().SetAnalogDriftDefault(0.1);
    rig.parameter.SetModulationActive(true);
    rig.parameter.SetBlockValues(0.2, 0.6);

    std::vector<float> out(4096);
    std::vector<double> values(4096, 0.5);
    auto run = [&] {
        for (int32_t n : {64, 1024, 4096})
        {
            rig.voice.StartBlock();
            rig.Block().ProcessBlock(&rig.voice, out.data(), uint32_t(n));
            rig.voice.StartBlock();
            rig.parameter.RenderBlock(&rig.voice, n, out.data());
            rig.voice.StartBlock();
            rig.Block().ApplyBlock(&rig.voice, values.data(), n);
            rig.Block().Evaluate(&rig.voice, 10);
            rig.Block().Apply(0.5, &rig.voice, 3);
        }
    };
    run();  // the scratch pool keeps the large blocks it handed out once
    AllocationCounter counter;
    run();
    EXPECT_EQ(counter.Count(), 0);
}
}  // namespace parameter_modulation_test
