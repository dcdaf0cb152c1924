// A link's shape: an envelope over 0..1 that the link evaluates with its own evaluator, stores in
// its "Shape" sub-item only while enabled, and rebuilds after loading.
#include "parameters/YParameterLink.h"

#include "FakeMultiParameterHost.h"
#include "core/YMemoryStream.h"
#include "envelope/YEnvelope.h"
#include "io/YDataTreeNode.h"
#include "support/AllocationCounter.h"
#include "support/Oracle.h"
#include "support/TreeText.h"

#include <gtest/gtest.h>

#include <string>

namespace parameter_link_shape_test
{
namespace
{
YStoreContext Saving(YDataTreeNode& node) { return YStoreContext{YStoreContext::kStore, &node}; }
YStoreContext Loading(YDataTreeNode& node) { return YStoreContext{YStoreContext::kCurrentKeys, &node}; }

int SubItemCount(const YDataTreeNode& node)
{
    int n = 0;
    for (const YDataTreeNode* c = node.m_SubItems.m_First; c; c = c->m_Next) ++n;
    return n;
}

// Bends the link's line into three points: (0, 0) -> (0.6, 0.8) as a Mode 2 quartic with curvature
// 0.5, then (0.6, 0.8) -> (1, 1) as a Mode 3 power curve with curvature -0.4; and enables it.
void CurveTheShape(YParameterLink& link)
{
    YEnvelope& shape = link.GetShape();
    shape.GetPoint(0).m_Curvature = 0.5;
    YEnvelopePoint& middle = shape.AppendPoint(0.6, 0.8);
    middle.m_Type = YEnvelopeCurveType::Mode3;
    middle.m_Curvature = -0.4;
    shape.Update();  // sorts the new point between the two ends
    ASSERT_EQ(shape.GetPointCount(), 3);
    ASSERT_EQ(shape.GetPoint(1).m_X, 0.6);
    link.RebuildShape();
    link.SetShapeEnabled(true);
}

// Inputs that walk the evaluator's cursor up, back down across segments, and outside 0..1.
const double kSweep[] = {0.0, 0.1, 0.3, 0.59, 0.6, 0.75, 0.99, 1.0, 0.8, 0.3, 0.05, 0.65, -0.2, 1.3, 0.45};
}  // namespace

TEST(YParameterLinkShape, CurvedShapeMapsAsTheEnvelopeEvaluates)
{
    FakeMultiParameterHost host;
    YParameterLink link(&host);
    link.SetTargetIndex(0);
    CurveTheShape(link);

    // By hand: the first segment at u = 0.3 / 0.6 = 0.5 is 0.8 * (0.5 u^4 + 0.5 u) = 0.225.
    EXPECT_NEAR(link.ApplyShape(0.3), 0.225, 1e-15);
    // The default range (base value 0 to high value 1) passes the shaped value through.
    EXPECT_NEAR(link.Map(0.3, link), 0.225, 1e-15);
    for (double x : kSweep)
    {
        const double expected = link.GetShape().GetValue(x);
        EXPECT_EQ(link.ApplyShape(x), expected) << x;
        EXPECT_NEAR(link.Map(x, link), expected, 1e-15) << x;
    }
    link.Deliver(link.Map(0.3, link));
    EXPECT_NEAR(host.Value(0), 0.225, 1e-15);

    // Disabled, the shape is skipped but kept.
    link.SetShapeEnabled(false);
    EXPECT_EQ(link.ApplyShape(0.3), 0.3);
    EXPECT_EQ(link.GetShape().GetPointCount(), 3);
}

TEST(YParameterLinkShape, ShapeIsTheRisingLineUntilChanged)
{
    FakeMultiParameterHost host;
    YParameterLink link(&host);
    link.SetShapeEnabled(true);
    for (double x : {0.0, 0.2, 0.5, 0.77, 1.0}) EXPECT_DOUBLE_EQ(link.ApplyShape(x), x);
    // Outside 0..1 the line holds its end values.
    EXPECT_EQ(link.ApplyShape(-0.5), 0.0);
    EXPECT_EQ(link.ApplyShape(1.5), 1.0);

    // Enabled, that line is stored in the envelope's line form and nothing else.
    link.SetTargetName("p1");
    YDataTreeNode node(YString("Parameter"));
    link.Store(Saving(node));
    EXPECT_EQ(node.GetAttribute(YHashedKey::FromLiteral("ShapeEnabled")).AsBool(), true);
    ASSERT_EQ(SubItemCount(node), 1);
    YDataTreeNode* shape = node.FindSubItem(YString("Shape"));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetAttribute(YHashedKey::FromLiteral("ENVPRESET")).AsInt(), 8);
    EXPECT_EQ(SubItemCount(*shape), 0);
}

TEST(YParameterLinkShape, FreshLinkStoresNoShape)
{
    FakeMultiParameterHost host;
    YParameterLink link(&host);
    YDataTreeNode node(YString("Parameter"));
    link.Store(Saving(node));
    EXPECT_FALSE(node.HasAttribute(YHashedKey::FromLiteral("ShapeEnabled")));
    EXPECT_EQ(SubItemCount(node), 0);

    // A changed but disabled shape is not stored either.
    CurveTheShape(link);
    link.SetShapeEnabled(false);
    YDataTreeNode disabled(YString("Parameter"));
    link.Store(Saving(disabled));
    EXPECT_FALSE(disabled.HasAttribute(YHashedKey::FromLiteral("ShapeEnabled")));
    EXPECT_EQ(SubItemCount(disabled), 0);
}

TEST(YParameterLinkShape, StoreXmlLoadStoreIsIdentical)
{
    FakeMultiParameterHost host;
    YParameterLink link(&host);
    link.SetTargetName("p2");
    link.SetRangeMode(YParameterLink::kSymmetric);
    link.SetLow(0.4);
    CurveTheShape(link);
    link.GetShape().GetPoint(1).m_SmoothX1 = 0.3;  // a smoothed corner: one more segment
    link.GetShape().Update();
    link.RebuildShape();

    YDataTreeNode first(YString("Parameter"));
    link.Store(Saving(first));
    const std::string xml = SavedXML(first);

    YDataTreeNode parsed;
    {
        YMemoryStream stream;
        stream.Write(xml.data(), int64_t(xml.size()));
        stream.Seek(0, YStream::kFromStart);
        parsed.Load(stream);
    }
    YParameterLink loaded(&host);
    loaded.Store(Loading(parsed));
    EXPECT_TRUE(loaded.IsShapeEnabled());
    ASSERT_EQ(loaded.GetShape().GetPointCount(), 3);
    EXPECT_EQ(loaded.GetShape().GetPoint(1).m_SmoothX1, 0.3);
    // The loaded evaluator was rebuilt: it follows the loaded curve, not the line it started with.
    for (double x : kSweep) EXPECT_EQ(loaded.ApplyShape(x), link.ApplyShape(x)) << x;
    EXPECT_NE(loaded.ApplyShape(0.3), 0.3);

    YDataTreeNode second(YString("Parameter"));
    loaded.Store(Saving(second));
    EXPECT_EQ(first.Compare(second), 0);
    EXPECT_EQ(SavedXML(second), xml);

    if (RunOracle("command -v xmllint").status != 0) GTEST_SKIP() << "xmllint is not installed";
    const OracleResult lint = RunOracle("xmllint --xpath 'count(/Parameter/Shape/Point)' -", xml);
    EXPECT_EQ(lint.status, 0);
    EXPECT_EQ(lint.out.substr(0, 1), "3");
}

// What loading does with the shape: it is read only when the node has a "Shape" sub-item and
// "ShapeEnabled" is set; without the sub-item the enabled flag and the shape keep their values.
TEST(YParameterLinkShape, LoadReadsTheShapeOnlyWhenEnabledAndPresent)
{
    FakeMultiParameterHost host;
    YParameterLink source(&host);
    source.SetTargetName("p1");
    SquareTheShape(source);
    YDataTreeNode stored(YString("Parameter"));
    source.Store(Saving(stored));

    struct Case
    {
        bool m_EnabledKey;
        bool m_ShapeItem;
        bool m_LinkEnabledBefore;
        bool m_EnabledAfter;
        double m_ValueAtHalf;  // 0.25 once the stored square was loaded, 0.5 for the untouched line
    };
    const Case cases[] = {
        {true, true, false, true, 0.25},
        {false, true, true, false, 0.5},  // sub-item without the flag: disabled, not read
        {true, false, false, false, 0.5},   // no sub-item: the flag is not even read
        {false, false, true, true, 0.5},
    };
    for (const Case& c : cases)
    {
        YDataTreeNode node(YString("Parameter"));
        node.Assign(stored);
        if (!c.m_EnabledKey) node.RemoveAttribute(YHashedKey::FromLiteral("ShapeEnabled"));
        if (!c.m_ShapeItem) node.FindSubItem(YString("Shape"))->Unlink();
        YParameterLink link(&host);
        link.SetShapeEnabled(c.m_LinkEnabledBefore);
        link.Store(Loading(node));
        EXPECT_EQ(link.IsShapeEnabled(), c.m_EnabledAfter) << c.m_EnabledKey << c.m_ShapeItem;
        link.SetShapeEnabled(true);
        EXPECT_EQ(link.ApplyShape(0.5), c.m_ValueAtHalf) << c.m_EnabledKey << c.m_ShapeItem;
    }
}

TEST(YParameterLinkShape, MappingAllocatesNothing)
{
    FakeMultiParameterHost host;
    YParameterLink link(&host);
    link.SetTargetIndex(1);
    CurveTheShape(link);
    // More points than the evaluator keeps inline, so that its segments live on the heap.
    YEnvelope& shape = link.GetShape();
    for (int i = 1; i <= 12; ++i)
    {
        YEnvelopePoint& p = shape.AppendPoint(0.6 + 0.4 * i / 13.0, 0.8 + 0.01 * i);
        p.m_Type = YEnvelopeCurveType(i % 6);
        p.m_Curvature = 0.3;
        p.m_SmoothX1 = 0.2;
    }
    shape.Update();
    link.RebuildShape();

    AllocationCounter counter;
    double sum = 0.0;
    for (int pass = 0; pass < 3; ++pass)
        for (double x : kSweep)
        {
            const double c = link.Map(x, link);
            link.Deliver(c);
            sum += c;
        }
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_GT(sum, 0.0);
}
}  // namespace parameter_link_shape_test
