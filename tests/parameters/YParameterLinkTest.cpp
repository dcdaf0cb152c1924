#include "parameters/YParameterLink.h"

#include "FakeMultiParameterHost.h"
#include "TestText.h"
#include "core/YException.h"
#include "io/YDataTreeNode.h"
#include "parameters/YParameterPhase.h"
#include "parameters/YStoredLinkList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace parameter_link_test
{
namespace
{
std::set<std::string> Keys(YDataTreeNode& node)
{
    std::set<std::string> keys;
    for (const YDataTreeAttribute* e = node.m_Attributes.m_First; e; e = e->m_Next)
    {
        std::string k;
        const auto& name = e->m_Key.GetName();
        for (int32_t i = 0; i < name.GetLength(); ++i) k += char(name[i]);
        keys.insert(k);
    }
    return keys;
}

YParameterLink& Configure(YParameterLink& link, int mode, double low, double width, double high, bool invert)
{
    link.SetRangeMode(mode);
    link.SetLow(low);
    link.SetWidth(width);
    link.SetHigh(high);
    link.SetInverted(invert);
    return link;
}

struct MappingRow
{
    int m_Mode;
    double m_Low, m_Width, m_High;
    bool m_Invert;
    double m_Input;
    double m_Expected;
};

// Each range mode at its left and right ends, with the documented swings.
const MappingRow kMappings[] = {
    {0, 0.9, 1.0, 1.0, false, 0.0, 0.8},  // symmetric swing limited to 0.1 each way
    {0, 0.9, 1.0, 1.0, false, 1.0, 1.0},
    {0, 0.5, 0.4, 1.0, false, 0.0, 0.3},
    {0, 0.5, 0.4, 1.0, false, 0.75, 0.6},
    {1, 0.9, 0.5, 1.0, false, 0.0, 0.5},  // the centre moves to 0.75
    {1, 0.9, 0.5, 1.0, false, 1.0, 1.0},
    {1, 0.9, 0.5, 1.0, false, 0.5, 0.75},
    {2, 0.3, 0.5, 1.0, false, 0.0, 0.3},  // upwards from L
    {2, 0.3, 0.5, 1.0, false, 1.0, 0.8},
    {2, 0.8, 0.5, 1.0, false, 1.0, 1.0},
    {3, 0.7, 0.5, 1.0, false, 0.0, 0.7},  // downwards from L
    {3, 0.7, 0.5, 1.0, false, 1.0, 0.2},
    {3, 0.3, 0.5, 1.0, false, 1.0, 0.0},
    {4, 0.8, 1.0, 0.2, false, 0.0, 0.8},  // from the base to the high value, here downwards
    {4, 0.8, 1.0, 0.2, false, 1.0, 0.2},
    {4, 0.8, 1.0, 0.2, false, 0.5, 0.5},
    {4, 0.8, 1.0, 0.2, true, 1.0, 0.8},   // inversion: input 1 gives the value for 0
    {4, 0.8, 1.0, 0.2, true, 0.0, 0.2},
    {0, 0.9, 1.0, 1.0, true, 1.0, 0.8},
    {7, 0.4, 1.0, 1.0, false, 1.0, 0.4},  // unknown modes leave L
};

TEST(YParameterLink, RangeModesTable)
{
    FakeMultiParameterHost host;
    for (const MappingRow& row : kMappings)
    {
        SCOPED_TRACE(testing::Message() << "mode " << row.m_Mode << " input " << row.m_Input);
        YParameterLink link(&host);
        Configure(link, row.m_Mode, row.m_Low, row.m_Width, row.m_High, row.m_Invert);
        EXPECT_NEAR(link.Map(row.m_Input, link), row.m_Expected, 1e-12);
    }
}

TEST(YParameterLink, ExpressionsReadInputBeforeOrAfterTheRange)
{
    FakeMultiParameterHost host;
    YParameterLink link(&host);
    Configure(link, 4, 0.2, 1.0, 0.6, false);
    link.SetExpressionText("1-x");
    link.SetExpressionEnabled(true);
    link.UpdateExpression();
    // Before the range: 0.25 -> 0.75 -> 0.2 + 0.4 * 0.75.
    EXPECT_NEAR(link.Map(0.25, link), 0.5, 1e-12);
    // After the range: 0.25 -> 0.3 -> 1 - 0.3.
    link.SetPostProcessing(true);
    EXPECT_NEAR(link.Map(0.25, link), 0.7, 1e-12);
    // Out-of-range results are limited, not-a-number counts as 0.
    link.SetExpressionText("x*5");
    link.UpdateExpression();
    EXPECT_EQ(link.Map(0.5, link), 1.0);
    link.SetExpressionText("asin(2)");
    link.UpdateExpression();
    EXPECT_EQ(link.Map(0.5, link), 0.0);
}

TEST(YParameterLink, IdentityExpressionBuildsNoTree)
{
    FakeMultiParameterHost host;
    for (const char* text : {"X", " x ", "x"})
    {
        YParameterLink link(&host);
        link.SetExpressionText(YString::FromCString(text));
        link.SetExpressionEnabled(true);
        link.UpdateExpression();
        ASSERT_NE(link.GetExpression(), nullptr);
        EXPECT_TRUE(link.GetExpression()->IsIdentity());
        EXPECT_FALSE(link.GetExpression()->HasTree());
        EXPECT_FALSE(link.HasActiveExpression());
    }
}

TEST(YParameterLink, ReferencesAreScannedFromEveryP)
{
    FakeMultiParameterHost host;
    YParameterLink link(&host);
    link.SetExpressionText("P1*x + mp3 - p0 + p + exp(p12) + p1");
    link.SetExpressionEnabled(true);
    link.UpdateExpression();
    YParameterLinkExpression& e = *link.GetExpression();
    // p1, mp3, p0, p12: "p0", the lone "p" and the "p" of "exp" all have the number -1 and share
    // the first one's record; p1 is listed once.
    ASSERT_EQ(e.GetReferenceCount(), 4);
    const struct
    {
        int m_Number, m_Multi, m_Start, m_Length;
    } expected[] = {{0, 0, 0, 2}, {2, 1, 7, 3}, {-1, 0, 13, 2}, {11, 0, 26, 3}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(e.GetReference(i).m_Number, expected[i].m_Number);
        EXPECT_EQ(e.GetReference(i).m_MultiParameter, expected[i].m_Multi);
        EXPECT_EQ(e.GetReference(i).m_Start, expected[i].m_Start);
        EXPECT_EQ(e.GetReference(i).m_Length, expected[i].m_Length);
    }
    // Values: p1 = 0.5, mp3 = 0.25, p0 = 0.125, p12 = 0.0625; the lone "p" is no variable (0).
    e.GetReference(0).m_Value = 0.5;
    e.GetReference(1).m_Value = 0.25;
    e.GetReference(2).m_Value = 0.125;
    e.GetReference(3).m_Value = 0.0625;
    EXPECT_NEAR(e.Evaluate(0.5), 0.5 * 0.5 + 0.25 - 0.125 + 0.0 + std::exp(0.0625) + 0.5, 1e-12);
}

TEST(YParameterLink, FaultyRecompileLeavesTheIdentityAndThrows)
{
    FakeMultiParameterHost host;
    YParameterLink link(&host);
    link.SetExpressionEnabled(true);
    link.SetExpressionText("1+");
    EXPECT_THROW(link.UpdateExpression(), YException);
    EXPECT_EQ(link.GetExpression(), nullptr);  // a new record is discarded

    link.SetExpressionText("x/2");
    link.UpdateExpression();
    EXPECT_NEAR(link.Map(0.5, link), 0.25, 1e-12);
    link.SetExpressionText("x/");
    EXPECT_THROW(link.UpdateExpression(), YException);
    ASSERT_NE(link.GetExpression(), nullptr);
    EXPECT_TRUE(link.GetExpression()->IsIdentity());
    EXPECT_EQ(link.Map(0.5, link), 0.5);  // skipped
}

TEST(YParameterLink, BaseAndHighValueShowTheTargetsTexts)
{
    FakeMultiParameterHost host(2);
    YParameterFrequency cutoff;  // hertz on a logarithmic curve
    cutoff.Register(nullptr, YString("Cutoff"), YString("Cutoff"), YString());
    host.AddRow(cutoff);
    YParameterLink link(&host);
    link.SetTargetName("Cutoff");
    ASSERT_TRUE(link.ResolveTarget());
    EXPECT_EQ(link.GetTargetIndex(), 2);
    const YString text = cutoff.NormalizedToText(0.5);
    EXPECT_TRUE(link.GetBaseValue().NormalizedToText(0.5) == text);
    EXPECT_TRUE(link.GetHighValue().GetValueText() == cutoff.NormalizedToText(1.0));
    EXPECT_EQ(link.GetHighValue().TextToNormalized(text), cutoff.TextToNormalized(text));

    // Without a target in the table the values show themselves, as percentages.
    link.SetTargetIndex(7);
    EXPECT_EQ(Utf8(link.GetBaseValue().NormalizedToText(0.5)), "50.0%");
    EXPECT_EQ(link.GetBaseValue().TextToNormalized(YString("25")), 0.25);
    // The width is a percentage of its own.
    YParameterPercent percent;
    percent.Value().Set(1.0);
    EXPECT_TRUE(link.GetWidthParameter().GetValueText() == percent.GetValueText());

    // Value and target of the embedded parameters move together and stay in 0..1.
    link.SetLow(1.5);
    EXPECT_EQ(link.GetLow(), 1.0);
    EXPECT_EQ(link.GetBaseValue().GetTarget(), 1.0);
}

TEST(YParameterLink, FreshLinkStoresNameValueAndModeOnly)
{
    FakeMultiParameterHost host;
    YParameterLink link(&host);
    YDataTreeNode node(YString("Parameter"));
    link.Store(YStoreContext{YStoreContext::kStore, &node});
    EXPECT_EQ(Keys(node), (std::set<std::string>{"ParameterName", "Value", "FullRange"}));
    EXPECT_EQ(node.GetAttribute(YHashedKey::FromLiteral("Value")).AsDouble(), 0.0);
    EXPECT_EQ(node.GetAttribute(YHashedKey::FromLiteral("FullRange")).AsInt(), 4);
}

TEST(YParameterLink, LoadWithOnlyTheNameGivesTheStoredDefaults)
{
    FakeMultiParameterHost host;
    YDataTreeNode node(YString("Parameter"));
    YStoreAttributes::WriteText(node, "ParameterName", YString("p2"));
    YParameterLink link(&host);
    link.Store(YStoreContext{YStoreContext::kCurrentKeys, &node});
    EXPECT_TRUE(link.IsEnabled());
    EXPECT_EQ(link.GetTargetIndex(), 2);
    EXPECT_EQ(link.GetLow(), 0.5);
    EXPECT_EQ(link.GetHigh(), 1.0);
    EXPECT_EQ(link.GetWidth(), 1.0);
    EXPECT_EQ(link.GetRangeMode(), 0);
    EXPECT_FALSE(link.IsInverted());
    EXPECT_FALSE(link.IsExpressionEnabled());
    EXPECT_FALSE(link.IsShapeEnabled());

    // Stored values are limited to the range of their parameters.
    YStoreAttributes::WriteDouble(node, "Value", 1.5);
    YStoreAttributes::WriteDouble(node, "Range", -0.5);
    link.Store(YStoreContext{YStoreContext::kCurrentKeys, &node});
    EXPECT_EQ(link.GetLow(), 1.0);
    EXPECT_EQ(link.GetBaseValue().GetTarget(), 1.0);
    EXPECT_EQ(link.GetWidth(), 0.0);

    YDataTreeNode empty(YString("Parameter"));
    YParameterLink unnamed(&host);
    unnamed.Store(YStoreContext{0, &empty});
    EXPECT_FALSE(unnamed.IsEnabled());
    EXPECT_EQ(unnamed.GetTargetIndex(), 0);
}

TEST(YParameterLink, StoreLoadStoreKeepsEverySetting)
{
    FakeMultiParameterHost host;
    YParameterLink link(&host);
    link.SetTargetName("p3");
    link.SetName("Cutoff");
    Configure(link, 2, 0.25, 0.75, 0.5, true);
    link.SetUseFirstRange(true);
    link.SetEnabled(false);
    link.SetExpressionText("sqr(x)");
    link.SetExpressionEnabled(true);
    link.SetPostProcessing(true);
    link.SetShapeEnabled(true);
    YDataTreeNode first(YString("Parameter"));
    link.Store(YStoreContext{YStoreContext::kStore, &first});
    ASSERT_NE(first.FindSubItem(YString("Shape")), nullptr);

    YParameterLink loaded(&host);
    loaded.Store(YStoreContext{YStoreContext::kCurrentKeys, &first});
    EXPECT_EQ(loaded.GetTargetIndex(), 3);
    EXPECT_TRUE(loaded.HasActiveExpression());
    EXPECT_TRUE(loaded.IsShapeEnabled());
    YDataTreeNode second(YString("Parameter"));
    loaded.Store(YStoreContext{YStoreContext::kStore, &second});
    EXPECT_EQ(first.Compare(second), 0);
}

TEST(YParameterLink, DeliversOnlyToTargetsInTheTable)
{
    FakeMultiParameterHost host(2);
    YParameterLink link(&host);
    link.SetTargetIndex(1);
    link.Deliver(0.3);
    EXPECT_EQ(host.Value(1), 0.3);
    EXPECT_EQ(host.Target(1), 0.3);
    link.SetTargetIndex(2);
    link.Deliver(0.4);
    link.SetTargetIndex(-1);
    link.Deliver(0.4);
    EXPECT_EQ(host.m_Deliveries.load(), 1);
}

TEST(YStoredLinkList, ValueBackupAndCaseOfTheItemName)
{
    FakeMultiParameterHost host;
    YObjectArrayT<YParameterLink> links;
    const double backups[] = {-1.0, 0.0, 0.75};
    for (double b : backups)
    {
        YParameterLink* link = new YParameterLink(&host);
        links.Append(link);
        link->SetTargetName("p1");
        link->SetValueBackup(b);
    }
    const auto create = [&] { return std::make_unique<YParameterLink>(&host); };
    const auto store = [](YParameterLink& link, const YStoreContext& c) { link.StoreWithValueBackup(c); };
    YDataTreeNode node(YString("LFO"));
    YStoredLinkList::StoreList(YStoreContext{YStoreContext::kStore, &node}, links, YString("Parameter"), false, create,
                               store);
    EXPECT_FALSE(node.FindSubItem(YString("Parameter"))->HasAttribute(YHashedKey::FromLiteral("ValueBackup")));
    node.AddSubItem(YString("Other"));
    YStoreAttributes::WriteText(*node.AddSubItem(YString("PARAMETER")), "ParameterName", YString("p2"));

    YObjectArrayT<YParameterLink> loaded;
    YStoredLinkList::StoreList(YStoreContext{YStoreContext::kCurrentKeys, &node}, loaded, YString("Parameter"), true,
                               create, store);
    ASSERT_EQ(loaded.GetCount(), 4);
    EXPECT_EQ(loaded.GetCapacity(), 4);
    EXPECT_EQ(loaded[0]->GetValueBackup(), -1.0);
    EXPECT_EQ(loaded[1]->GetValueBackup(), 0.0);
    EXPECT_EQ(loaded[2]->GetValueBackup(), 0.75);
    EXPECT_EQ(loaded[3]->GetTargetIndex(), 2);
}
}  // namespace
}  // namespace parameter_link_test
