// The envelope's control-point record: its shape operations, the owning point array, and the
// stored form of one point with the older flag keys and the name lists.
#include "TreeTestUtil.h"
#include "core/YKeywordTableT.h"
#include "io/YEnvelopePoint.h"
#include "io/YStoreContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace envelope_point_test
{
namespace
{
YStoreContext Writing(YDataTreeNode& node) { return YStoreContext{YStoreContext::kStore, &node}; }
YStoreContext Reading(YDataTreeNode& node) { return YStoreContext{0, &node}; }

YVariant Double(double value)
{
    YVariant v;
    v.SetDouble(value);
    return v;
}

// A point read from a node with the given attributes, starting from a record full of other values.
YEnvelopePoint ReadPoint(YDataTreeNode& node)
{
    YEnvelopePoint p;
    p.m_X = p.m_Y = p.m_Curvature = p.m_CurvatureX = p.m_SmoothX1 = p.m_SmoothX2 = 9.0;
    p.m_Flags = 0x33;
    p.m_Type = YEnvelopeCurveType::Sines;
    p.m_SmoothingType = YEnvelopeSmoothingType::Mode2;
    p.Store(Reading(node));
    return p;
}

std::vector<std::string> AttributeKeys(const YDataTreeNode& node)
{
    std::vector<std::string> keys;
    for (const YDataTreeAttribute* e = node.m_Attributes.m_First; e; e = e->m_Next) keys.push_back(Utf8(YString(e->m_Key.GetName())));
    return keys;
}
}  // namespace

TEST(YEnvelopePoint, InitResetAndCopyShape)
{
    YEnvelopePoint p;
    p.m_SmoothX1 = 3.0;
    p.Init(0.25, 0.75, 0.5);
    EXPECT_EQ(p.m_Flags, 0x8Cu);
    EXPECT_EQ(p.m_Type, YEnvelopeCurveType::Mode2);
    EXPECT_EQ(p.m_Curvature, 0.5);
    EXPECT_EQ(p.m_SmoothX1, 0.0);
    EXPECT_EQ(p.m_SmoothingType, YEnvelopeSmoothingType::Mode1);

    p.m_Flags = 0xFF;
    p.m_Type = YEnvelopeCurveType::Saw;
    p.m_SmoothingType = YEnvelopeSmoothingType::Mode2;
    p.m_CurvatureX = p.m_SmoothX2 = 0.5;
    p.ResetShape();
    EXPECT_EQ(p.m_Flags, 0xBFu);
    EXPECT_EQ(p.m_Type, YEnvelopeCurveType::Mode2);
    EXPECT_EQ(p.m_SmoothingType, YEnvelopeSmoothingType::Mode1);
    EXPECT_EQ(p.m_Curvature, 0.0);
    EXPECT_EQ(p.m_CurvatureX, 0.0);
    EXPECT_EQ(p.m_SmoothX2, 0.0);
    EXPECT_EQ(p.m_X, 0.25);

    YEnvelopePoint from, to;
    from.m_Flags = 0x00;
    from.m_Type = YEnvelopeCurveType::Triangles;
    from.m_SmoothingType = YEnvelopeSmoothingType::Mode2;
    from.m_Curvature = 0.7;
    to.m_Flags = 0xFF;
    to.m_Curvature = -0.2;
    to.CopyShape(from);
    EXPECT_EQ(to.m_Flags, 0x73u);
    EXPECT_EQ(to.m_Type, YEnvelopeCurveType::Triangles);
    EXPECT_EQ(to.m_SmoothingType, YEnvelopeSmoothingType::Mode2);
    EXPECT_EQ(to.m_Curvature, -0.2);
}

TEST(YEnvelopePointArray, AssignFitsTheCapacityAndCopiesRecords)
{
    for (auto [count, capacity] : {std::pair{9, 16}, std::pair{8, 8}, std::pair{0, 0}, std::pair{3, 3}, std::pair{17, 32}})
    {
        YEnvelopePointArray source, target;
        for (int i = 0; i < count; ++i)
        {
            auto p = std::make_unique<YEnvelopePoint>();
            p->Init(i, -i, 0.1 * i);
            source.Append(std::move(p));
        }
        for (int i = 0; i < 11; ++i) target.Append(std::make_unique<YEnvelopePoint>());
        target.Assign(source);
        ASSERT_EQ(target.GetCount(), count);
        EXPECT_EQ(target.GetCapacity(), capacity) << count;
        for (int i = 0; i < count; ++i)
        {
            EXPECT_NE(target[i], source[i]);
            EXPECT_EQ(std::memcmp(target[i], source[i], sizeof(YEnvelopePoint)), 0);
        }
    }
}

TEST(YEnvelopePointArray, RemoveHandsTheRecordOverAndShrinks)
{
    YEnvelopePointArray a;
    for (int i = 0; i < 12; ++i) a.Append(std::make_unique<YEnvelopePoint>());
    EXPECT_EQ(a.GetCapacity(), 16);
    YEnvelopePoint* third = a[2];
    auto taken = a.Remove(2, true);
    EXPECT_EQ(taken.get(), third);
    for (int i = 0; i < 3; ++i) a.Remove(0, true);
    EXPECT_EQ(a.GetCount(), 8);
    EXPECT_TRUE(a.IsInline());
    EXPECT_THROW(a.Remove(8, false), YException);
}

TEST(YEnvelopePointStore, DefaultsAreLeftOut)
{
    YDataTreeNode node(S("Point"));
    YEnvelopePoint p;
    p.Init(0, 0, 0);
    p.Store(Writing(node));
    EXPECT_EQ(AttributeKeys(node), (std::vector<std::string>{"FlagsB"}));
    EXPECT_EQ(node.GetAttribute(Key("FlagsB")).GetType(), YVariant::kInt8);
    EXPECT_EQ(node.GetAttribute(Key("FlagsB")).AsInt(), -116);  // 0x8C as a signed byte

    YDataTreeNode all(S("Point"));
    p.Init(0.5, -0.25, 0.3);
    p.m_CurvatureX = -0.1;
    p.m_Type = YEnvelopeCurveType::Mode3;  // the default for a curved point
    p.m_SmoothingType = YEnvelopeSmoothingType::Mode2;
    p.m_SmoothX1 = 0.4;
    p.m_SmoothX2 = 0.9;
    p.Store(Writing(all));
    EXPECT_EQ(AttributeKeys(all), (std::vector<std::string>{"x", "y", "c", "cx", "FlagsB", "SmoothingType", "SmoothX1"}));
    EXPECT_EQ(p.m_SmoothX2, 0.4);  // LockSides: the second side follows the first
    p.m_Type = YEnvelopeCurveType::Mode2;
    p.m_Flags &= ~YEnvelopePoint::LockSides;
    p.m_SmoothX2 = 0.9;
    YDataTreeNode other(S("Point"));
    p.Store(Writing(other));
    EXPECT_EQ(TextOf(other.GetAttribute(Key("Type"))), "Mode 2");
    EXPECT_EQ(other.GetAttribute(Key("SmoothX2")).AsDouble(), 0.9);
}

TEST(YEnvelopePointStore, ReadsTypesByNameWithFallbacks)
{
    struct Case
    {
        const char* type;  // null: no "Type"
        double c;          // NaN: no "c"
        YEnvelopeCurveType want;
    };
    const Case cases[] = {
        {nullptr, 0.3, YEnvelopeCurveType::Mode3},  {nullptr, std::nan(""), YEnvelopeCurveType::Mode2},
        {"stairs", 0.3, YEnvelopeCurveType::Stairs}, {"SINES", 0.0, YEnvelopeCurveType::Sines},
        {"Sine", 0.3, YEnvelopeCurveType::Mode2},   {"", 0.3, YEnvelopeCurveType::Mode2},
        {"Free 1", 0.0, YEnvelopeCurveType::Free1}, {"Mode 22", 0.0, YEnvelopeCurveType::Mode2},
    };
    for (const Case& c : cases)
    {
        YDataTreeNode node(S("Point"));
        if (c.type) node.SetAttribute(Key("Type"), Text(S(c.type)));
        if (!std::isnan(c.c)) node.SetAttribute(Key("c"), Double(c.c));
        EXPECT_EQ(ReadPoint(node).m_Type, c.want) << (c.type ? c.type : "(none)");
    }
    YDataTreeNode numeric(S("Point"));
    numeric.SetAttribute(Key("Type"), Int(3));  // reads as the text 3, which is no name
    EXPECT_EQ(ReadPoint(numeric).m_Type, YEnvelopeCurveType::Mode2);
}

TEST(YEnvelopePointStore, ReadsClampedCurvaturesAndEveryFlagForm)
{
    YDataTreeNode node(S("Point"));
    node.SetAttribute(Key("c"), Text(S("5")));
    node.SetAttribute(Key("cx"), Double(-7));
    YEnvelopePoint p = ReadPoint(node);
    EXPECT_EQ(p.m_Curvature, 1.0);
    EXPECT_EQ(p.m_CurvatureX, -1.0);
    EXPECT_EQ(p.m_X, 0.0);

    struct Case
    {
        const char* key;
        int32_t value;
        uint32_t want;
    };
    for (const Case& c : {Case{"FlagsB", -116, 0x8C}, Case{"Flags", 5, 0x85}, Case{"fixed", 1, 0x0D}, Case{nullptr, 0, 0x0C}})
    {
        YDataTreeNode n(S("Point"));
        if (c.key) n.SetAttribute(Key(c.key), Int(c.value));
        EXPECT_EQ(ReadPoint(n).m_Flags, c.want) << (c.key ? c.key : "(none)");
    }
    YDataTreeNode several(S("Point"));
    several.SetAttribute(Key("fixed"), Int(1));
    several.SetAttribute(Key("Flags"), Int(5));
    several.SetAttribute(Key("FlagsB"), Int(0x13));
    EXPECT_EQ(ReadPoint(several).m_Flags, 0x13u);
}

TEST(YEnvelopePointStore, SmoothingTypeAndLockedSides)
{
    for (auto [text, want] : {std::pair{"Mode 2", YEnvelopeSmoothingType::Mode2}, std::pair{"mode 2", YEnvelopeSmoothingType::Mode2},
                              std::pair{"Mode 1", YEnvelopeSmoothingType::Mode1}, std::pair{"Mode 3", YEnvelopeSmoothingType::Mode1},
                              std::pair{"", YEnvelopeSmoothingType::Mode1}})
    {
        YDataTreeNode node(S("Point"));
        node.SetAttribute(Key("SmoothingType"), Text(S(text)));
        EXPECT_EQ(ReadPoint(node).m_SmoothingType, want) << text;
    }
    YDataTreeNode locked(S("Point"));
    locked.SetAttribute(Key("FlagsB"), Int(YEnvelopePoint::LockSides));
    locked.SetAttribute(Key("SmoothX1"), Double(0.3));
    locked.SetAttribute(Key("SmoothX2"), Double(0.8));
    EXPECT_EQ(ReadPoint(locked).m_SmoothX2, 0.3);
    locked.SetAttribute(Key("FlagsB"), Int(0));
    EXPECT_EQ(ReadPoint(locked).m_SmoothX2, 0.8);
}

TEST(YEnvelopePointStore, WriteReadWriteKeepsEveryField)
{
    YEnvelopePoint p;
    p.Init(0.125, 0.875, -0.6);
    p.m_CurvatureX = 0.35;
    p.m_Flags = 0x4B;
    p.m_Type = YEnvelopeCurveType::Double2;
    p.m_SmoothingType = YEnvelopeSmoothingType::Mode2;
    p.m_SmoothX1 = 0.2;
    p.m_SmoothX2 = 0.7;
    YDataTreeNode first(S("Point")), second(S("Point"));
    p.Store(Writing(first));
    YEnvelopePoint q = ReadPoint(first);
    EXPECT_TRUE(q.m_X == p.m_X && q.m_Y == p.m_Y && q.m_Flags == p.m_Flags && q.m_CurvatureX == p.m_CurvatureX &&
                q.m_Curvature == p.m_Curvature && q.m_SmoothX1 == p.m_SmoothX1 && q.m_SmoothX2 == p.m_SmoothX2 &&
                q.m_Type == p.m_Type && q.m_SmoothingType == p.m_SmoothingType);
    q.Store(Writing(second));
    EXPECT_EQ(first.Compare(second), 0);
}

TEST(YEnvelopePointStore, NameListsFindEveryKeyword)
{
    auto& curves = YEnvelopePoint::CurveTypeTable();
    for (int32_t i = 0; i < kEnvelopeCurveTypeCount; ++i)
        EXPECT_EQ(curves.Find(S(YEnvelopePoint::GetCurveTypeName(YEnvelopeCurveType(i)))), i);
    EXPECT_EQ(curves.Find(S("mODE 2")), 1);
    EXPECT_EQ(curves.Find(S("Mode")), -1);
    EXPECT_EQ(curves.GetHashLength(), 8);
    auto& smoothing = YEnvelopePoint::SmoothingTypeTable();
    EXPECT_EQ(smoothing.Find(S("Mode 2")), 1);
    EXPECT_EQ(smoothing.GetHashLength(), 1);
}
}  // namespace envelope_point_test
