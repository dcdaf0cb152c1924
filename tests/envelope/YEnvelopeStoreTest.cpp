// The stored form of an envelope: what is written, the line form, ranges, preset fitting,
// duplicate removal, locking, and write-read-write through XML (xmllint as the outside reader).
#include "envelope/YEnvelope.h"

#include "core/YCriticalSection.h"
#include "core/YMemoryStream.h"
#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "support/Oracle.h"
#include "support/TestUtil.h"
#include "support/TreeText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace envelope_store_test
{
namespace
{
YString S(const char* text) { return YString::FromCString(text); }
YHashedKey Key(const char* name) { return YHashedKey::FromLiteral(name); }
YStoreContext Writing(YDataTreeNode& node) { return YStoreContext{YStoreContext::kStore, &node}; }
YStoreContext Reading(YDataTreeNode& node) { return YStoreContext{0, &node}; }

std::vector<std::string> AttributeKeys(const YDataTreeNode& node)
{
    std::vector<std::string> keys;
    for (const YDataTreeAttribute* e = node.m_Attributes.m_First; e; e = e->m_Next)
        keys.push_back(Utf8(YString(e->m_Key.GetName())));
    return keys;
}

int32_t SubItemCount(const YDataTreeNode& node)
{
    int32_t n = 0;
    for (const YDataTreeNode* c = node.m_SubItems.m_First; c; c = c->m_Next) ++n;
    return n;
}

YEnvelopePoint& Add(YEnvelope& e, double x, double y, uint32_t flags = 0x8C)
{
    auto p = std::make_unique<YEnvelopePoint>();
    p->Init(x, y, 0.0);
    p->m_Flags = flags;
    YEnvelopePoint& added = *p;
    e.AppendPoint(std::move(p));
    return added;
}

void SetDouble(YDataTreeNode& node, const char* key, double value)
{
    YVariant v;
    v.SetDouble(value);
    node.SetAttribute(Key(key), v);
}

class CountingLock : public YLockable
{
public:
    bool Lock(bool, int32_t mode, bool) override
    {
        (mode ? exclusive : shared)++;
        return true;
    }
    void Unlock(int32_t) override {}
    int shared = 0, exclusive = 0;
};
}  // namespace

TEST(YEnvelopeStore, ALineBetweenRangeLevelsIsOneCode)
{
    YEnvelope e;
    e.ResetToLine(0.0, 1.0);
    YDataTreeNode node(S("Env"));
    e.Store(Writing(node), true);
    EXPECT_EQ(AttributeKeys(node), (std::vector<std::string>{"ENVPRESET"}));
    EXPECT_EQ(node.GetAttribute(Key("ENVPRESET")).AsInt(), 8);
    EXPECT_EQ(SubItemCount(node), 0);

    YEnvelope wide;
    wide.SetRangeY(-1.0, 1.0);
    wide.SetDrawingMode(true);
    wide.Store(Reading(node), true);
    ASSERT_EQ(wide.GetPointCount(), 2);
    EXPECT_EQ(wide.GetPoint(0).m_Y, -1.0);
    EXPECT_EQ(wide.GetPoint(1).m_Y, 1.0);
    EXPECT_EQ(wide.GetPoint(0).m_Flags, 0x8Du);
    EXPECT_FALSE(wide.GetDrawingMode());

    e.SetAssignable(false);
    YDataTreeNode second(S("Env"));
    e.Store(Writing(second), true);
    EXPECT_EQ(AttributeKeys(second), (std::vector<std::string>{"Assignable", "ENVPRESET"}));
    EXPECT_EQ(second.GetAttribute(Key("Assignable")).GetType(), YVariant::kInt8);

    // Every pair of levels, written and read back.
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
        {
            YEnvelope line;
            line.SetRangeY(2.0, 4.0);
            line.ResetToLine(2.0 + a, 2.0 + b);
            YDataTreeNode n(S("Env"));
            line.Store(Writing(n), true);
            EXPECT_EQ(n.GetAttribute(Key("ENVPRESET")).AsInt(), a + 4 * b);
        }
}

TEST(YEnvelopeStore, WhatIsNoLineIsStoredInFull)
{
    YEnvelope e;
    e.ResetToLine(0.0, 1.0);
    e.GetPoint(0).m_Curvature = 0.2;
    YDataTreeNode node(S("Env"));
    e.Store(Writing(node), true);
    EXPECT_FALSE(node.HasAttribute(Key("ENVPRESET")));
    EXPECT_EQ(SubItemCount(node), 2);

    YEnvelope off;
    off.ResetToLine(0.0, 0.3);  // 0.3 is no level
    YDataTreeNode n2(S("Env"));
    off.Store(Writing(n2), true);
    EXPECT_FALSE(n2.HasAttribute(Key("ENVPRESET")));

    YEnvelope ranged;
    ranged.SetOptions(ranged.GetOptions() | YEnvelope::StoreRanges);
    ranged.SetRangeX(0.0, 2.0);
    ranged.ResetToLine(0.0, 1.0);
    YDataTreeNode n3(S("Env"));
    ranged.Store(Writing(n3), true);
    EXPECT_EQ(AttributeKeys(n3), (std::vector<std::string>{"MaxX"}));
    EXPECT_EQ(SubItemCount(n3), 2);
}

TEST(YEnvelopeStore, LineCodeThreeIsTheMiddle)
{
    YDataTreeNode node(S("Env"));
    YVariant code;
    code.SetInt(3);
    node.SetAttribute(Key("ENVPRESET"), code);
    YEnvelope e;
    e.SetRangeY(-2.0, 2.0);
    e.Store(Reading(node), true);
    ASSERT_EQ(e.GetPointCount(), 2);
    EXPECT_EQ(e.GetPoint(0).m_Y, 0.0);
    EXPECT_EQ(e.GetPoint(1).m_Y, -2.0);
}

TEST(YEnvelopeStore, RangesAreReadOnlyWhenTheyBelongToTheState)
{
    YDataTreeNode node(S("Env"));
    SetDouble(node, "MinX", -1.0);
    node.AddSubItem(S("Point"));
    YEnvelope ranged;
    ranged.SetOptions(ranged.GetOptions() | YEnvelope::StoreRanges);
    ranged.SetRangeX(5.0, 7.0);
    ranged.Store(Reading(node), true);
    EXPECT_EQ(ranged.GetMinX(), -1.0);
    EXPECT_EQ(ranged.GetMaxX(), 1.0);  // missing: the default
    YEnvelope fixed;
    fixed.SetRangeX(5.0, 7.0);
    fixed.Store(Reading(node), true);
    EXPECT_EQ(fixed.GetMinX(), 5.0);
}

TEST(YEnvelopeStore, PresetsAreFittedIntoFixedRanges)
{
    // Written by an envelope whose ranges are part of its state: Y from -1 to 1.
    YEnvelope writer;
    writer.SetOptions(writer.GetOptions() | YEnvelope::StoreRanges);
    writer.SetRangeY(-1.0, 1.0);
    Add(writer, 0.0, 0.0);
    Add(writer, 0.5, 1.0);
    Add(writer, 1.0, -1.0);
    YDataTreeNode root(S("Preset"));
    YDataTreeNode* node = root.AddSubItem(S("Env"));
    writer.Store(Writing(*node), true);

    YEnvelope plain;
    plain.Store(Reading(*node), true);  // no preset mark: kept as stored, then clamped
    EXPECT_EQ(plain.GetPoint(0).m_Y, 0.0);

    root.m_Flags |= YStoreContext::kPresetTreeFlag;
    YEnvelope fitted;
    fitted.Store(Reading(*node), true);
    ASSERT_EQ(fitted.GetPointCount(), 3);
    EXPECT_EQ(fitted.GetPoint(0).m_Y, 0.5);
    EXPECT_EQ(fitted.GetPoint(1).m_Y, 1.0);
    EXPECT_EQ(fitted.GetPoint(2).m_Y, 0.0);

    // A range key left out by the writer (MaxY was 1) is taken from the reader: -1 .. 2 here.
    node->RemoveAttribute(Key("MaxY"));
    YEnvelope tall;
    tall.SetRangeY(0.0, 2.0);
    tall.Store(Reading(*node), true);
    EXPECT_NEAR(tall.GetPoint(1).m_Y, 4.0 / 3.0, 1e-15);
    EXPECT_NEAR(tall.GetPoint(0).m_Y, 2.0 / 3.0, 1e-15);

    // A stored range of no width cannot be mapped from: that axis keeps its coordinates.
    SetDouble(*node, "MinX", 0.0);
    SetDouble(*node, "MaxX", 0.0);
    YEnvelope flat;
    flat.Store(Reading(*node), true);
    EXPECT_EQ(flat.GetPoint(1).m_X, 0.5);
}

TEST(YEnvelopeStore, AdjacentDuplicatesGoUnlessPublishedPointsAreUsed)
{
    auto stored = [](const std::vector<std::tuple<double, double, uint32_t>>& points) {
        YEnvelope e;
        for (auto [x, y, f] : points) Add(e, x, y, f);
        auto node = std::make_unique<YDataTreeNode>(S("Env"));
        e.Store(Writing(*node), false);
        return node;
    };
    auto read = [](YDataTreeNode& node, bool published) {
        YEnvelope e;
        if (published) e.SetOptions(e.GetOptions() | YEnvelope::UsePublished);
        e.Store(Reading(node), false);
        return e.GetPointCount();
    };
    auto same = stored({{0.5, 0.5, 0x8C}, {0.5, 0.5, 0x8C}, {0.5, 0.5, 0x8C}, {1, 1, 0x8C}});
    EXPECT_EQ(read(*same, false), 2);
    EXPECT_EQ(read(*same, true), 4);
    auto differ = stored({{0.5, 0.5, 0x8C}, {0.5, 0.5, 0x8D}});
    EXPECT_EQ(read(*differ, false), 2);
    auto apart = stored({{0.5, 0.5, 0x8C}, {0.7, 0.5, 0x8C}, {0.5, 0.5, 0x8C}});
    EXPECT_EQ(read(*apart, false), 3);
}

TEST(YEnvelopeStore, PointsInAnyCapitalisationAndNothingElse)
{
    YDataTreeNode node(S("Env"));
    SetDouble(*node.AddSubItem(S("point")), "x", 0.25);
    node.AddSubItem(S("Other"));
    SetDouble(*node.AddSubItem(S("POINT")), "x", 0.75);
    YEnvelope e;
    Add(e, 0.1, 0.1);
    const int32_t counter = e.GetChangeCounter();
    e.Store(Reading(node), false);
    ASSERT_EQ(e.GetPointCount(), 2);
    EXPECT_EQ(e.GetPoint(0).m_X, 0.25);
    EXPECT_EQ(e.GetPoint(1).m_X, 0.75);
    EXPECT_NE(e.GetChangeCounter(), counter);

    YDataTreeNode empty(S("Env"));
    e.Store(Reading(empty), true);
    EXPECT_EQ(e.GetPointCount(), 0);
}

TEST(YEnvelopeStore, HoldsTheOwnerLockSharedForWritingAndExclusiveForReading)
{
    CountingLock lock;
    YEnvelope e;
    e.SetOwnerLock(&lock);
    e.ResetToLine(0.0, 1.0);
    YDataTreeNode node(S("Env"));
    e.Store(Writing(node), true);
    EXPECT_EQ(lock.shared, 1);
    e.Store(Reading(node), true);
    EXPECT_EQ(lock.exclusive, 1);
}

TEST(YEnvelopeStore, WriteReadWriteGivesTheSameXml)
{
    YEnvelope e;
    e.SetOptions(e.GetOptions() | YEnvelope::StoreRanges);
    e.SetRangeX(-2.0, 3.0);
    e.SetRangeY(0.0, 10.0);
    e.SetAssignable(false);
    e.SetSnapToGrid(true, false);
    e.SetOverrideUnits(3, -1);
    const YEnvelopeCurveType types[] = {YEnvelopeCurveType::Free1, YEnvelopeCurveType::Sines, YEnvelopeCurveType::Smooth2,
                                        YEnvelopeCurveType::Mode3, YEnvelopeCurveType::Mode2};
    for (int i = 0; i < 5; ++i)
    {
        YEnvelopePoint& p = Add(e, -2.0 + 1.25 * i, 2.5 * i, 0x80 | uint32_t(i));
        p.m_Type = types[i];
        p.m_Curvature = 0.1 * i - 0.2;
        p.m_CurvatureX = 0.05 * i;
        p.m_SmoothX1 = 0.1 * i;
        p.m_SmoothX2 = 0.3;
        p.m_SmoothingType = YEnvelopeSmoothingType(i % 2);
    }
    YDataTreeNode first(S("Envelope"));
    e.Store(Writing(first), true);
    const std::string xml = SavedXML(first);

    YDataTreeNode loadedTree(S("Envelope"));
    {
        YMemoryStream stream;
        stream.Write(xml.data(), int64_t(xml.size()));
        stream.Seek(0, YStream::kFromStart);
        loadedTree.Load(stream);
    }
    YEnvelope back;
    back.SetOptions(back.GetOptions() | YEnvelope::StoreRanges);
    back.Store(Reading(loadedTree), true);
    EXPECT_EQ(back.GetPointCount(), 5);
    EXPECT_EQ(back.GetMaxY(), 10.0);
    YDataTreeNode second(S("Envelope"));
    back.Store(Writing(second), true);
    EXPECT_EQ(SavedXML(second), xml);

    if (RunOracle("command -v xmllint").status != 0) GTEST_SKIP() << "xmllint is not installed";
    const OracleResult lint = RunOracle("xmllint --xpath 'count(/Envelope/Point)' -", xml);
    EXPECT_EQ(lint.status, 0);
    EXPECT_EQ(lint.out.substr(0, 1), "5");
}
}  // namespace envelope_store_test
