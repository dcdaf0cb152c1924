// The stored form of an equaliser model: bands under "Graph", graph areas under "Areas", the
// slopes' keys, the band record's own keys, and a store-XML-load-store round trip (xmllint reads
// the XML in between); hostile trees load without harm.
#include "dsp/YEqGraphModel.h"
#include "dsp/YEqBandParameters.h"

#include "StoreContexts.h"
#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "support/Oracle.h"
#include "support/TreeText.h"

#include "TestText.h"
#include "core/YException.h"

#include <gtest/gtest.h>

#include <string>

namespace eq_model_store_test
{
namespace
{
struct SixBands
{
    SixBands()
    {
        eq.SetBandCount(6);
        eq.RegisterBandParameters(YString());
        eq.UpdateBands(false);
    }
    void Load(const std::string& xml)
    {
        YDataTreeNode node(YString("Eq"));
        LoadXML(node, xml);
        eq.Store(Reading(node));
    }
    std::string Saved()
    {
        YDataTreeNode node(YString("Eq"));
        eq.Store(Writing(node));
        return SavedXML(node);
    }
    YEqGraphModel eq;
};

std::string Attribute(YDataTreeNode& node, const char* key)
{
    const YHashedKey k = YHashedKey::FromLiteral(key);
    if (!node.HasAttribute(k)) return "<none>";
    YString text;
    node.GetCachedAttribute().ToString(text);
    return Utf8(text);
}
}  // namespace

TEST(YEqModelStore, TwoPointsLoadTwoBandsAndDisableTheRest)
{
    SixBands m;
    for (int32_t k = 0; k < 6; ++k) m.eq.Bands()[k].Enabled = 1;
    YEqShapeData* before[6];
    for (int32_t k = 0; k < 6; ++k) before[k] = &m.eq.Bands()[k];
    m.Load(R"(<Eq><Graph><point X="2.5" Y="30"/><point X="5.0" Y="-3" type="notch"/></Graph></Eq>)");
    ASSERT_EQ(m.eq.Bands().GetCount(), 6);
    for (int32_t k = 0; k < 6; ++k)
    {
        // The band objects stay: the registered parameters still point at live bands.
        EXPECT_EQ(&m.eq.Bands()[k], before[k]);
        EXPECT_EQ(m.eq.Bands()[k].Enabled != 0, k < 2) << k;
    }
    EXPECT_EQ(m.eq.Bands()[0].X, 2.5);
    EXPECT_EQ(m.eq.Bands()[0].Y, 24.0);                // clamped to the gain range
    EXPECT_EQ(m.eq.Bands()[1].X, 4.301029995663981);   // 5.0 clamped to 20 kHz
    EXPECT_EQ(m.eq.Bands()[1].Type, YBiquadDesign::kNotch);
    EXPECT_EQ(m.eq.Bands()[1].AppliedX, 4.301029995663981);
    m.eq.BandParameters(1).Gain.Value().Set(-6.0);
    EXPECT_EQ(m.eq.Bands()[1].Y, -6.0);
}

TEST(YEqModelStore, NodeWithoutPointsLeavesEveryBandOff)
{
    SixBands m;
    m.Load("<Eq/>");
    for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(m.eq.Bands()[k].Enabled, 0);
}

TEST(YEqModelStore, BandRecordKeysAndDefaults)
{
    YEqShapeData band;
    YDataTreeNode node(YString("point"));
    band.Store(Writing(node));
    EXPECT_EQ(SavedXML(node).find("Harmonics"), std::string::npos);
    EXPECT_EQ(node.m_Attributes.m_First, nullptr);

    struct Case
    {
        const char* xml;
        double q;
        int32_t type;
    } cases[] = {
        {R"(<point q="20"/>)", 0.0, 0},
        {R"(<point q="0.05" type="NoTcH"/>)", 1.0, 9},
        {R"(<point q="0.70711" type="bogus"/>)", 0.8746, 0},
        {R"(<point type=""/>)", 0.8746168546108438, 0},
    };
    for (const Case& c : cases)
    {
        YEqShapeData b;
        YDataTreeNode n(YString("point"));
        LoadXML(n, c.xml);
        b.Store(Reading(n));
        EXPECT_NEAR(b.QPosition, c.q, 1e-3) << c.xml;
        EXPECT_EQ(b.Type, c.type) << c.xml;
    }

    band.QPosition = YEqWidth::PositionOf(0.70711);  // within 1e-5 of 1/sqrt 2: not written
    YDataTreeNode a(YString("point"));
    band.Store(Writing(a));
    EXPECT_EQ(Attribute(a, "q"), "<none>");
    band.QPosition = YEqWidth::PositionOf(0.70712);
    YDataTreeNode b(YString("point"));
    band.Store(Writing(b));
    EXPECT_NE(Attribute(b, "q"), "<none>");

    YEqShapeData harmonics;
    YDataTreeNode h(YString("point"));
    LoadXML(h, R"(<point><Harmonics Item3="0" Item4="false" Item5=""><Item6 value="0"/></Harmonics></point>)");
    harmonics.Store(Reading(h));
    EXPECT_FALSE(harmonics.HarmonicsItems[3]);
    EXPECT_TRUE(harmonics.HarmonicsItems[4]);
    EXPECT_FALSE(harmonics.HarmonicsItems[5]);
    EXPECT_FALSE(harmonics.HarmonicsItems[6]);
    EXPECT_TRUE(harmonics.HarmonicsItems[7]);
}

TEST(YEqModelStore, SlopeTypesByNameWithFallbacks)
{
    struct Case
    {
        const char* text;
        int32_t index;
    } cases[] = {{"HP 24", 3}, {"hp 24", 3}, {"Off", 0}, {"HP 7", 2}, {"", 2}, {"HP 120", 11}};
    for (const Case& c : cases)
    {
        SixBands m;
        m.eq.HighPass().Present = true;
        m.eq.HighPass().Index = 5;
        m.Load(std::string("<Eq HighPassType=\"") + c.text + "\"/>");
        EXPECT_EQ(m.eq.HighPass().Index, c.index) << c.text;
    }
    SixBands m;
    m.eq.LowPass().Present = true;
    m.eq.LowPass().Index = 7;
    m.Load(R"(<Eq LowPassType="LP 7"/>)");
    EXPECT_EQ(m.eq.LowPass().Index, 2);
    m.Load(R"(<Eq/>)");  // absent: unchanged
    EXPECT_EQ(m.eq.LowPass().Index, 2);
    EXPECT_EQ(m.eq.LowPass().LogFrequency, 4.301029995663981);

    // Default frequencies are not written, the type texts always are; no slope, no keys.
    YDataTreeNode node(YString("Eq"));
    m.eq.Store(Writing(node));
    EXPECT_EQ(Attribute(node, "LowPassF"), "<none>");
    EXPECT_EQ(Attribute(node, "LowPassType"), "LP 12");
    EXPECT_EQ(Attribute(node, "HighPassType"), "<none>");
}

TEST(YEqModelStore, GraphAreas)
{
    SixBands m;
    for (int32_t k = 0; k < 5; ++k) m.eq.Areas().Append(std::make_unique<YGraphArea>());
    m.Load(R"(<Eq><Areas><Item Color="00FF00"><Min value="5.0"/></Item><Item Color="FF000064" Row="2" Enabled="0"/></Areas></Eq>)");
    YGraphAreas& areas = m.eq.Areas();
    ASSERT_EQ(areas.GetCount(), 2);
    EXPECT_EQ(areas[0].Colour, 0xFF00FF00u);
    EXPECT_EQ(areas[0].Lower.Get(), 4.301029995663981);
    EXPECT_EQ(areas[0].Enabled, 1);
    EXPECT_EQ(areas[0].Row, 0);
    EXPECT_EQ(areas[0].Height, 1);
    EXPECT_EQ(areas[1].Colour, 0x64FF0000u);
    EXPECT_EQ(areas[1].Row, 2);
    EXPECT_EQ(areas[1].Enabled, 0);
    EXPECT_FALSE(areas.MaximizeRows);  // absent loads off

    YGraphAreas fresh;
    YGraphArea area;
    YDataTreeNode item(YString("Item"));
    area.Store(Writing(item));
    EXPECT_EQ(Attribute(item, "Color"), "FF000064");
    YDataTreeNode none(YString("Item"));
    LoadXML(none, "<Item/>");
    area.Store(Reading(none));
    EXPECT_EQ(area.Colour, 0xFF000000u);
}

TEST(YEqModelStore, StoreXmlLoadStoreIsIdentical)
{
    SixBands m;
    m.eq.HighPass().Present = true;
    m.eq.HighPass().LogFrequency = 2.0;
    m.eq.HighPass().Index = 4;
    YEqShapeData& b = m.eq.Bands()[2];
    b.Enabled = 1, b.X = 3.1, b.Y = -7.25, b.QPosition = 0.3, b.Type = 4, b.Order = 2, b.Left = 0;
    b.HarmonicsDepth = 0.4, b.HarmonicsMaxCount = 5, b.HarmonicsSemitones = 7.0, b.HarmonicsItems[9] = false;
    m.eq.Areas().Append(std::make_unique<YGraphArea>());
    m.eq.Areas()[0].Name = YString("Voice");
    m.eq.AutoListen = true;
    const std::string first = m.Saved();

    if (RunOracle("command -v xmllint").status != 0) GTEST_SKIP() << "xmllint is not installed";
    const OracleResult lint = RunOracle("xmllint --format -", first);
    ASSERT_EQ(lint.status, 0);
    EXPECT_EQ(RunOracle("xmllint --xpath 'count(/Eq/Graph/point)' -", first).out.substr(0, 1), "6");

    SixBands back;
    back.eq.HighPass().Present = true;
    back.Load(lint.out);
    EXPECT_EQ(back.Saved(), first);
    EXPECT_EQ(back.eq.Bands()[2].HarmonicsItems[9], false);
    EXPECT_EQ(back.eq.Bands()[2].Left, 0);
}

TEST(YEqModelStore, HostileTreesLoadSafely)
{
    std::string many = "<Eq><Graph>";
    for (int32_t i = 0; i < 5000; ++i) many += "<point X=\"1e300\" Y=\"-1e300\" Order=\"2147483647\" Harmonics.MaxCount=\"-5\"/>";
    many += "</Graph><Areas>";
    for (int32_t i = 0; i < 2000; ++i) many += "<Item Color=\"zz\" Row=\"-7\"><Max value=\"nan\"/></Item>";
    many += "</Areas></Eq>";
    SixBands m;
    m.eq.HighPass().Present = true;
    m.Load(many);
    EXPECT_EQ(m.eq.Bands().GetCount(), 6);
    EXPECT_EQ(m.eq.Areas().GetCount(), 2000);
    for (int32_t k = 0; k < 6; ++k)
    {
        EXPECT_EQ(m.eq.Bands()[k].X, 4.301029995663981);
        EXPECT_EQ(m.eq.Bands()[k].Y, -24.0);
        m.eq.Bands()[k].Type = k % 2 ? 5 : 0;
    }
    m.eq.SetSampleRate(1, 44100.0);
    m.eq.UpdateResponse();
    EXPECT_LE(m.eq.GetSectionCount(), 6 * 17);
    m.eq.UpdateFilters();

    // A harmonic item without its value is an error the caller sees.
    SixBands bad;
    YDataTreeNode node(YString("Eq"));
    LoadXML(node, R"(<Eq><Graph><point><Harmonics><Item2/></Harmonics></point></Graph></Eq>)");
    EXPECT_THROW(bad.eq.Store(Reading(node)), YException);
    EXPECT_EQ(bad.eq.Bands().GetCount(), 6);
}
}  // namespace eq_model_store_test
