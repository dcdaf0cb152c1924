#include "parameters/YParameterDouble.h"
#include "plugin/YHostParameterTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host_parameter_table_test
{
namespace
{
struct Entry
{
    const char* id;
    bool visible;
};

// Fills a table with one parameter per entry and returns the ids in row order.
std::vector<std::string> Order(YHostParameterTable& table, std::vector<YParameterDouble>& parameters,
                               const std::vector<Entry>& fill, bool inner)
{
    table.Rebuild(
        [&](YHostParameterTable& t) {
            for (size_t i = 0; i < fill.size(); ++i)
                t.AddAutomationParameter(&parameters[i], YString(), YString::FromCString(fill[i].id), fill[i].visible);
        },
        inner);
    std::vector<std::string> ids;
    for (int32_t r = 0; r < table.GetRowCount(); ++r)
    {
        const YString path = table.GetAutomationParameterId(r);
        std::string id;
        for (int32_t k = 0; k < path.GetLength(); ++k) id += char(path[k]);
        ids.push_back(id);
        EXPECT_EQ(table.GetRow(r).m_Row, r);
    }
    return ids;
}
}  // namespace

TEST(YHostParameterTable, VisibleRowsMoveToTheFrontByOneSwapPass)
{
    struct Case
    {
        std::vector<Entry> fill;
        std::vector<std::string> expected;
        int32_t visible;
    } cases[] = {
        {{{"A", false}, {"B", false}, {"C", true}, {"D", true}}, {"C", "D", "A", "B"}, 2},
        // The hidden rows end in another order than they were filled.
        {{{"A", false}, {"B", true}, {"C", false}, {"D", true}}, {"B", "D", "C", "A"}, 2},
        {{{"A", true}, {"B", true}}, {"A", "B"}, 2},
        {{{"A", false}}, {"A"}, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<YParameterDouble> parameters(c.fill.size());
        YHostParameterTable table;
        EXPECT_EQ(Order(table, parameters, c.fill, false), c.expected);
        EXPECT_EQ(table.GetHostParameterCount(), c.visible);
        for (int32_t r = 0; r < table.GetRowCount(); ++r) EXPECT_EQ(table.GetRow(r).m_HostVisible, r < c.visible);
    }
}

TEST(YHostParameterTable, AnInnerTableKeepsTheFillOrderAndCountsEveryVisibleRow)
{
    std::vector<YParameterDouble> parameters(4);
    YHostParameterTable table;
    EXPECT_EQ(Order(table, parameters, {{"A", false}, {"B", true}, {"C", false}, {"D", true}}, true),
              (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(table.GetHostParameterCount(), 2);
}

TEST(YHostParameterTable, ARebuildOfAFilledTableChangesNothing)
{
    std::vector<YParameterDouble> parameters(3);
    YHostParameterTable table;
    Order(table, parameters, {{"A", false}, {"B", true}}, false);
    bool filled = false;
    table.Rebuild([&](YHostParameterTable&) { filled = true; }, false);
    EXPECT_FALSE(filled);
    EXPECT_EQ(table.GetRowCount(), 2);
    table.Clear();
    EXPECT_EQ(table.GetRowCount(), 0);
    EXPECT_EQ(table.GetHostParameterCount(), 0);
    EXPECT_EQ(Order(table, parameters, {{"X", true}}, false), (std::vector<std::string>{"X"}));
}

TEST(YHostParameterTable, PathsJoinWithOneDashAndLookUpExactly)
{
    EXPECT_EQ(YHostParameterTable::JoinWithDash(YString("Detector"), YString("Time")).CompareNoCase(YString("Detector - Time")), 0);
    EXPECT_EQ(YHostParameterTable::JoinWithDash(YString("Detector - "), YString("Time")).CompareNoCase(YString("Detector - Time")), 0);
    EXPECT_EQ(YHostParameterTable::JoinWithDash(YString(), YString("Time")).CompareNoCase(YString("Time")), 0);
    EXPECT_EQ(YHostParameterTable::JoinWithDash(YString("Detector"), YString()).CompareNoCase(YString("Detector")), 0);

    std::vector<YParameterDouble> parameters(3);
    YHostParameterTable inner, outer;
    inner.Rebuild([&](YHostParameterTable& t) { t.AddAutomationParameter(&parameters[0], YString("Speed"), YString("Time"), true); },
                  true);
    outer.Rebuild(
        [&](YHostParameterTable& t) {
            t.AddAutomationParameter(&parameters[1], YString(), YString("Mix"), false);
            t.AddForwardedAutomationParameter(inner, 0, YString("Detector"), true);
        },
        false);
    EXPECT_EQ(outer.LookupAutomationParameter(YString("Detector - Speed - Time")), 0);
    EXPECT_EQ(outer.GetRow(0).m_Forwarded, 1);
    EXPECT_EQ(outer.LookupAutomationParameter(YString("Mix")), 1);
    EXPECT_EQ(outer.LookupAutomationParameter(YString("mix")), -1);
    EXPECT_EQ(outer.FindAutomationRow(&parameters[0]), 0);
    EXPECT_EQ(outer.FindAutomationRow(&parameters[2]), -1);
    EXPECT_TRUE(outer.GetAutomationParameterId(5).IsEmpty());
}
}  // namespace host_parameter_table_test
