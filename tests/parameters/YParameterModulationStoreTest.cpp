// The stored form of a modulation block: a round trip through XML text, what a default block
// writes (nothing), and how loading reads missing, damaged and older keys.
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterModulation.h"

#include "ModulationFakes.h"
#include "ParameterFakes.h"
#include "core/YMemoryStream.h"
#include "core/YVariant.h"
#include "envelope/YEnvelope.h"
#include "envelope/YEnvelopeEvaluator.h"
#include "io/YDataTreeNode.h"
#include "support/TreeText.h"

#include <gtest/gtest.h>

#include <string>

namespace parameter_modulation_store_test
{
namespace
{
YString S(const char* s) { return YString::FromCString(s); }
YHashedKey Key(const char* s) { return YHashedKey::FromText(S(s)); }

void SetText(YDataTreeNode& node, const char* key, const char* text)
{
    YVariant v;
    v.SetText(S(text));
    node.SetAttribute(Key(key), v);
}
void SetInt(YDataTreeNode& node, const char* key, int32_t value)
{
    YVariant v;
    v.SetInt(value);
    node.SetAttribute(Key(key), v);
}

struct Module
{
    FakeOwner owner;
    FakeModulationHost host;
    FakeModulator env{"Env 1"}, lfo{"LFO 1"}, velocity{"Velocity"};
    YParameterPercent cutoff;

    Module()
    {
        for (FakeModulator* m : {&env, &lfo, &velocity}) host.m_List.Add(m);
        cutoff.Register(&owner, S("Cutoff"), S("Cutoff"), S(""));
        cutoff.EnableModulation(&host);
    }
    YParameterModulation& Block() { return *cutoff.GetModulationBlock(); }
    void Save(YDataTreeNode& node) { Block().Store(YStoreContext{YStoreContext::kStore, &node}); }
    void Load(YDataTreeNode& node) { Block().Store(YStoreContext{0, &node}); }
};

// Everything the stored form covers, away from its defaults.
void Configure(YParameterModulation& block)
{
    block.SetEnabled(false);
    block.SetCircular(true);
    block.SetDomain(YParameterModulation::kDomainLinearFrequency);
    block.Matrix().m_Depth.Value().Set(-0.5);
    block.Matrix().m_AnalogDrift.Value().Set(0.3);
    block.SetRowCount(2);
    block.SetSlotCount(0, 2);
    block.SetSlotCount(1, 3);
    block.Matrix().m_UpAndDown[1] = true;
    YModulationMatrix& m = block.Matrix();
    m.Slot(0, 0).SetSource(1);
    m.Slot(0, 0).Amount().Value().Set(-0.25);
    m.Slot(0, 1).SetSource(2);
    m.Slot(0, 1).SetOperator(YModulationSlot::kMax);
    m.Slot(0, 1).SetInvert(true);
    m.Slot(1, 0).SetSource(0);
    m.Slot(1, 1).SetSource(1);
    m.Slot(1, 1).SetOperator(YModulationSlot::kMin);
    m.Slot(1, 1).Amount().Value().Set(0.75);
    m.Slot(1, 1).CreateCurve();
    m.Slot(1, 1).SetCurveEnabled(true);
    m.Slot(1, 1).GetCurve()->ResetToLine(0.5, -0.5);
    m.Slot(1, 2).SetSource(2);
    m.Slot(1, 2).SetOperator(YModulationSlot::kSub);
    // A curve that exists while it is off.
    m.Slot(1, 2).CreateCurve();
    m.Slot(1, 2).GetCurve()->ResetToLine(0.25, 0.75);
    block.SetTransformationEnabled(true);
    block.GetOutputCurve().ResetToLine(0.2, 0.4);
}

double CurveAt(YEnvelope& curve, double x)
{
    YEnvelopeEvaluator evaluator;
    evaluator.Build(curve, false, true);
    return evaluator.Value(x);
}
}  // namespace

TEST(YParameterModulationStore, RoundTripThroughXMLRestoresEveryField)
{
    Module a;
    Configure(a.Block());
    YDataTreeNode saved(S("MODCutoff"));
    a.Save(saved);
    const std::string xml = SavedXML(saved);

    Module b;
    YDataTreeNode loaded;
    LoadXML(loaded, xml);
    b.Load(loaded);
    YParameterModulation& block = b.Block();
    EXPECT_FALSE(block.IsEnabled());
    EXPECT_TRUE(block.IsCircular());
    EXPECT_EQ(block.GetDomain(), 1);
    EXPECT_NEAR(block.GetDepth(), -0.5, 1e-12);
    EXPECT_NEAR(block.Matrix().m_Depth.GetTarget(), -0.5, 1e-12);
    EXPECT_NEAR(block.GetDriftDepth(), 0.3, 1e-12);
    EXPECT_EQ(block.GetRowCount(), 2);
    EXPECT_EQ(block.GetSlotCount(0), 2);
    EXPECT_EQ(block.GetSlotCount(1), 3);
    EXPECT_FALSE(block.Matrix().m_UpAndDown[0]);
    EXPECT_TRUE(block.Matrix().m_UpAndDown[1]);
    YModulationMatrix& m = block.Matrix();
    EXPECT_EQ(m.Slot(0, 0).GetSource(), 1);
    EXPECT_NEAR(m.Slot(0, 0).GetAmount(), -0.25, 1e-12);
    EXPECT_EQ(m.Slot(0, 1).GetSource(), 2);
    EXPECT_EQ(m.Slot(0, 1).GetOperator(), YModulationSlot::kMax);
    EXPECT_TRUE(m.Slot(0, 1).GetInvert());
    EXPECT_EQ(m.Slot(0, 1).GetCurve(), nullptr);
    EXPECT_EQ(m.Slot(1, 1).GetOperator(), YModulationSlot::kMin);
    EXPECT_NEAR(m.Slot(1, 1).GetAmount(), 0.75, 1e-12);
    EXPECT_TRUE(m.Slot(1, 1).IsCurveEnabled());
    ASSERT_NE(m.Slot(1, 1).GetCurve(), nullptr);
    EXPECT_NEAR(CurveAt(*m.Slot(1, 1).GetCurve(), 0.5), 0.0, 1e-9);
    EXPECT_NEAR(CurveAt(*m.Slot(1, 1).GetCurve(), 0.0), 0.5, 1e-9);
    // The curve saved while off comes back off, with its envelope.
    EXPECT_FALSE(m.Slot(1, 2).IsCurveEnabled());
    ASSERT_NE(m.Slot(1, 2).GetCurve(), nullptr);
    EXPECT_NEAR(CurveAt(*m.Slot(1, 2).GetCurve(), 1.0), 0.75, 1e-9);
    EXPECT_EQ(m.Slot(1, 2).GetOperator(), YModulationSlot::kSub);
    EXPECT_TRUE(block.IsTransformationEnabled());
    EXPECT_NEAR(CurveAt(block.GetOutputCurve(), 0.5), 0.3, 1e-9);
    // Slots and rows outside the counts are empty.
    EXPECT_EQ(m.Slot(0, 2).GetSource(), -1);
    EXPECT_EQ(m.Slot(2, 0).GetSource(), -1);
    EXPECT_EQ(block.GetSlotCount(2), 0);

    // Saving the loaded block gives the same text.
    YDataTreeNode again(S("MODCutoff"));
    b.Save(again);
    EXPECT_EQ(SavedXML(again), xml);

    // The keys as stored.
    EXPECT_FALSE(saved.GetAttribute(Key("Enabled")).AsBool());
    YString text;
    saved.GetAttribute(Key("Domain")).ToString(text);
    EXPECT_TRUE(text == S("Linear frequency"));
    ASSERT_NE(saved.FindSubItem(S("R1")), nullptr);
    saved.FindSubItem(S("R1"))->GetAttribute(Key("src1")).ToString(text);
    EXPECT_TRUE(text == S("LFO 1"));
    saved.FindSubItem(S("R1"))->GetAttribute(Key("op1")).ToString(text);
    EXPECT_TRUE(text == S("Min"));
    EXPECT_NE(saved.FindSubItem(S("R1"))->FindSubItem(S("Transformation1")), nullptr);
    EXPECT_FALSE(saved.FindSubItem(S("R1"))->FindSubItem(S("Transformation2"))->HasAttribute(Key("Enabled")));
}

TEST(YParameterModulationStore, ADefaultBlockWritesNothingAndTheParameterDropsItsNode)
{
    Module a;
    YDataTreeNode node;
    a.Save(node);
    EXPECT_EQ(node.m_Attributes.m_Count, 0);
    EXPECT_EQ(node.m_SubItems.m_Count, 0);

    // Through the parameter's own store: no "MOD" sub-item is left behind for a default block,
    // and a changed block's sub-item carries it back.
    YDataTreeNode root;
    a.cutoff.Store(YStoreContext{YStoreContext::kStore, &root}, false);
    EXPECT_EQ(root.m_SubItems.m_Count, 0);
    a.Block().SetCircular(true);
    a.cutoff.Store(YStoreContext{YStoreContext::kStore, &root}, false);
    EXPECT_EQ(root.m_SubItems.m_Count, 1);
    Module b;
    b.cutoff.Store(YStoreContext{YStoreContext::kCurrentKeys, &root}, false);
    EXPECT_TRUE(b.Block().IsCircular());
}

TEST(YParameterModulationStore, LoadingReadsNamesWithoutCaseAndFallsBack)
{
    Module a;
    YDataTreeNode node;
    SetInt(node, "Count", 2);
    SetText(node, "Domain", "LINEAR FREQUENCY");
    YDataTreeNode* row0 = node.GetOrAddSubItem(S("R0"));
    SetInt(*row0, "Count", 2);
    SetText(*row0, "src0", "Note velocity");  // the older name of a note source
    SetText(*row0, "src1", "Nowhere");        // no such source: the first
    SetText(*row0, "op1", "max");
    YDataTreeNode* row1 = node.GetOrAddSubItem(S("R1"));
    SetInt(*row1, "Count", 2);  // no "src" keys: "Env 1" is looked up
    SetText(*row1, "op1", "Divide");
    SetText(*row1, "x1", "0.5");
    // Slots beyond the loaded counts are reset, whatever they held.
    a.Block().Matrix().Slot(0, 3).SetSource(2);
    a.Block().Matrix().Slot(0, 3).SetInvert(true);
    a.Block().Matrix().Slot(3, 0).SetSource(1);
    a.Block().SetSlotCount(3, 4);
    a.Load(node);

    YParameterModulation& block = a.Block();
    EXPECT_TRUE(block.IsEnabled());  // missing "Enabled" enables
    EXPECT_EQ(block.GetDomain(), 1);
    EXPECT_EQ(block.Matrix().Slot(0, 0).GetSource(), 2);
    EXPECT_EQ(block.Matrix().Slot(0, 1).GetSource(), 0);
    EXPECT_EQ(block.Matrix().Slot(0, 1).GetOperator(), YModulationSlot::kMax);
    EXPECT_EQ(block.Matrix().Slot(1, 0).GetSource(), 0);
    EXPECT_EQ(block.Matrix().Slot(1, 1).GetSource(), 0);
    EXPECT_EQ(block.Matrix().Slot(1, 1).GetOperator(), YModulationSlot::kMul);
    EXPECT_NEAR(block.Matrix().Slot(1, 1).GetAmount(), 0.5, 1e-12);
    for (int r = 0; r < 2; ++r)
        for (int k = 2; k < 4; ++k)
        {
            EXPECT_EQ(block.Matrix().Slot(r, k).GetSource(), -1);
            EXPECT_FALSE(block.Matrix().Slot(r, k).GetInvert());
        }
    EXPECT_EQ(block.GetSlotCount(2), 0);
    EXPECT_EQ(block.GetSlotCount(3), 0);
    EXPECT_EQ(block.Matrix().Slot(3, 0).GetSource(), -1);

    // Other domain texts, and an empty one, load as "Off".
    for (const char* domain : {"Linear", "", "Off", "off"})
    {
        SetText(node, "Domain", domain);
        a.Load(node);
        EXPECT_EQ(block.GetDomain(), 0) << domain;
    }
}

TEST(YParameterModulationStore, CountsOutsideTheBlockAreLimited)
{
    // Stored counts are outside input: more than four rows or slots, or negative counts, never
    // reach past the block's four rows of four.
    Module a;
    YDataTreeNode node;
    SetInt(node, "Count", 9);
    for (int r = 0; r < 4; ++r)
    {
        YDataTreeNode* row = node.GetOrAddSubItem(S(("R" + std::to_string(r)).c_str()));
        SetInt(*row, "Count", r == 2 ? -3 : 12);
    }
    a.Load(node);
    EXPECT_EQ(a.Block().GetRowCount(), 4);
    EXPECT_EQ(a.Block().GetSlotCount(0), 4);
    EXPECT_EQ(a.Block().GetSlotCount(2), 0);
    SetInt(node, "Count", -1);
    a.Load(node);
    EXPECT_EQ(a.Block().GetRowCount(), 0);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(a.Block().GetSlotCount(r), 0);
}

TEST(YParameterModulationStore, DriftDefaultAndOutputCurve)
{
    Module a;
    a.Block().SetAnalogDriftDefault(0.1);
    YDataTreeNode node;
    a.Save(node);
    EXPECT_FALSE(node.HasAttribute(Key("Analog")));
    a.Block().Matrix().m_AnalogDrift.Value().Set(0.2);
    a.Save(node);
    EXPECT_NEAR(node.GetAttribute(Key("Analog")).AsDouble(), 0.2, 1e-12);

    Module b;
    b.Block().SetAnalogDriftDefault(0.1);
    b.Block().Matrix().m_AnalogDrift.Value().Set(0.7);
    YDataTreeNode empty;
    b.Load(empty);
    EXPECT_NEAR(b.Block().GetDriftDepth(), 0.1, 1e-12);

    // "TransformationEnabled" with an empty curve node loads the identity line; without the
    // flag the output curve is reset to it.
    YDataTreeNode curve;
    YVariant on;
    on.SetBool(true);
    curve.SetAttribute(Key("TransformationEnabled"), on);
    curve.GetOrAddSubItem(S("Transformation"));
    b.Block().GetOutputCurve().ResetToLine(0.9, 0.1);
    b.Load(curve);
    EXPECT_TRUE(b.Block().IsTransformationEnabled());
    EXPECT_NEAR(CurveAt(b.Block().GetOutputCurve(), 0.25), 0.25, 1e-9);
    b.Block().GetOutputCurve().ResetToLine(0.9, 0.1);
    b.Load(empty);
    EXPECT_FALSE(b.Block().IsTransformationEnabled());
    EXPECT_NEAR(CurveAt(b.Block().GetOutputCurve(), 0.25), 0.25, 1e-9);

    // Depth is limited to its range on load.
    YDataTreeNode deep;
    YVariant v;
    v.SetDouble(7.0);
    deep.SetAttribute(Key("Depth"), v);
    b.Load(deep);
    EXPECT_EQ(b.Block().GetDepth(), 1.0);
}
}  // namespace parameter_modulation_store_test
