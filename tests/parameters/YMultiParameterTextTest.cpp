// A multiparameter's value as text and typed text as its value, the template expressions of the
// value mode "Expression" and the text match score behind typed bank names.
#include "FakeMultiParameterHost.h"
#include "TestText.h"
#include "parameters/YMultiParameter.h"
#include "parameters/YTextMatchScore.h"
#include "parameters/YValueModeExpressions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace YMultiParameterTextTest
{
namespace
{
YMultiParameter& Banks(FakeMultiParameterHost& host, std::vector<const char*> names, bool cyclic = false)
{
    YMultiParameter& m = host.AddMultiParameter();
    m.m_Mode = YMultiParameter::kBanks;
    m.m_BankCount = int32_t(names.size());
    m.m_CyclicMode = cyclic;
    m.m_BankNames.Clear();
    for (const char* name : names) m.m_BankNames.Append(YString::FromCString(name));
    return m;
}

std::string Show(YMultiParameter& m, int32_t valueMode, double x)
{
    m.m_ValueMode = valueMode;
    YString text;
    return Utf8(m.NormalizedToText(text, x));
}

double Type(YMultiParameter& m, int32_t valueMode, const char* text)
{
    m.m_ValueMode = valueMode;
    return m.TextToNormalized(YString::FromCString(text));
}
}  // namespace

TEST(MultiParameterText, BankDisplays)
{
    FakeMultiParameterHost host;
    YMultiParameter& m = Banks(host, {"Low", "Mid", "High", "Max"});
    YMultiParameter& cyclic = Banks(host, {"Low", "Mid", "High", "Max"}, true);
    YMultiParameter& hertz = Banks(host, {"100 Hz", "1000 Hz"});
    YMultiParameter& decibels = Banks(host, {"-6 dB", "+6 dB"});
    const struct
    {
        YMultiParameter* m;
        int32_t mode;
        double x;
        const char* text;
    } cases[] = {
        {&m, 3, 0.5, "High"},  // nearest(1.5) = 2
        {&m, 3, 5.0 / 6.0, "High"},  // nearest(2.5) = 2
        {&m, 4, 0.5, "50% Mid, 50% High"},
        {&m, 4, 1.0 / 3.0, "Mid"},
        {&m, 7, 1.0, "4.00"},
        {&m, 8, 0.0, "1.00 Low"},
        {&m, 0, 0.25, "25.0%"},
        {&m, 1, 0.25, "-50.0%"},
        {&cyclic, 3, 1.0, "Low"},
        {&hertz, 6, 0.5, "316.2 Hz"},
        {&hertz, 5, 0.5, "550.0 Hz"},
        {&hertz, 5, 1.0, "1000 Hz"},
        {&decibels, 5, 0.75, "+3.00 dB"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.x));
        EXPECT_EQ(Show(*c.m, c.mode, c.x), c.text);
    }
}

TEST(MultiParameterText, OffMarkersAndSteps)
{
    FakeMultiParameterHost host;
    YMultiParameter& m = host.AddMultiParameter();
    m.m_MinIsOff = true;
    EXPECT_EQ(Show(m, 0, 0.0), "Off");
    EXPECT_EQ(Show(m, 0, 0.001), "0.10%");
    m.m_MinIsOff = false;
    m.m_MaxIsOff = true;
    EXPECT_EQ(Show(m, 0, 1.0), "Off");
    m.m_MaxIsOff = false;
    m.m_StepCount.Value().Set(5);
    EXPECT_EQ(Show(m, 0, 0.3), "25.0%");
}

TEST(MultiParameterText, TypedTexts)
{
    FakeMultiParameterHost host;
    YMultiParameter& five = Banks(host, {"A", "B", "C", "D", "E"});
    YMultiParameter& named = Banks(host, {"Dark Room", "Bright Hall", "Low-Mid 2"});
    YMultiParameter& hertz = Banks(host, {"100 Hz", "1000 Hz"});
    YMultiParameter& plain = host.AddMultiParameter();
    const struct
    {
        YMultiParameter* m;
        int32_t mode;
        const char* text;
        double x;
    } cases[] = {
        {&five, 7, "3", 0.5},
        {&five, 7, "9", 1.0},
        {&five, 8, "0", 0.0},
        {&named, 3, "bright", 0.5},
        {&named, 3, "room", 0.0},
        {&named, 3, "mild", 1.0},
        {&named, 3, "zzz", 0.0},
        {&hertz, 5, "550", 0.5},
        {&hertz, 6, "316.227766", 0.5},
        {&hertz, 5, "5000", 0.0},  // outside every segment: the plain number rule, 50.0
        {&plain, 0, "150", 1.5},  // not limited
        {&plain, 1, "-50", 0.25},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const double x = Type(*c.m, c.mode, c.text);
        if (c.m == &hertz && c.x == 0.0)
            EXPECT_NEAR(x, 50.0, 1e-9);
        else
            EXPECT_NEAR(x, c.x, 1e-6);
    }
}

// One bank without cyclic mode has no span: every position is bank 0, and entry gives 0
// instead of dividing by zero.
TEST(MultiParameterText, OneBankWithoutSpanGivesBankZero)
{
    FakeMultiParameterHost host;
    YMultiParameter& one = Banks(host, {"Only"});
    EXPECT_EQ(one.GetBankSpan(), 0);
    for (int32_t mode : {3, 4, 7, 8})
    {
        SCOPED_TRACE(mode);
        const double x = Type(one, mode, mode == 3 ? "Only" : "1");
        EXPECT_EQ(x, 0.0);
    }
    EXPECT_EQ(Show(one, 3, 0.7), "Only");
    EXPECT_EQ(Show(one, 7, 0.7), "1.00");
}

TEST(MultiParameterText, FirstTargetShowsAndTakesTheTargetsText)
{
    FakeMultiParameterHost host;
    YParameterPercent percent;
    percent.Register(nullptr, YString("Amount"), YString("Amount"), YString());
    const int32_t row = host.AddRow(percent);
    YMultiParameter& m = host.AddMultiParameter();
    YMultiParameterTarget* t = m.AddTarget();
    t->SetTargetIndex(row);
    t->SetLow(0.2);
    t->SetHigh(0.6);
    EXPECT_EQ(Show(m, 2, 0.5), Utf8(percent.NormalizedToText(0.4)));
    EXPECT_NEAR(Type(m, 2, Utf8(percent.NormalizedToText(0.5)).c_str()), 0.75, 1e-6);
    YMultiParameter& none = host.AddMultiParameter();
    EXPECT_EQ(Show(none, 2, 0.5), "50.0%");
}

// A display that finds another display of the same multiparameter running shows the plain
// percentage; an entry that finds another entry running gives 0.
TEST(MultiParameterText, NestedCallsTakeTheFallback)
{
    class Reentrant : public YParameterDouble
    {
    public:
        YMultiParameter* m = nullptr;
        mutable std::string inner;
        mutable double innerValue = -1.0;
        YString NormalizedToText(double) const override
        {
            YString text;
            inner = Utf8(m->NormalizedToText(text, 0.25));
            return YString("outer");
        }
        double TextToNormalized(const YString& text) const override
        {
            innerValue = m->TextToNormalized(text);
            return 0.5;
        }
    } reentrant;
    FakeMultiParameterHost host;
    const int32_t row = host.AddRow(reentrant);
    YMultiParameter& m = host.AddMultiParameter();
    m.AddTarget()->SetTargetIndex(row);
    reentrant.m = &m;
    EXPECT_EQ(Show(m, 2, 0.5), "outer");
    EXPECT_EQ(reentrant.inner, "25.0%");
    Type(m, 2, "50");
    EXPECT_EQ(reentrant.innerValue, 0.0);
    // The flags are free again afterwards.
    EXPECT_EQ(Show(m, 0, 0.5), "50.0%");
    EXPECT_NEAR(Type(m, 0, "50"), 0.5, 1e-12);
}

TEST(MultiParameterText, ExpressionTemplates)
{
    YValueModeExpressions e;
    const auto show = [&](const char* templateText, double x) {
        return Utf8(e.FormatText(YString::FromCString(templateText), x, 48000.0));
    };
    const struct
    {
        const char* templateText;
        double x;
        const char* text;
    } cases[] = {
        {"Gain {x*100;1} %", 0.25, "Gain 25.0 %"},
        {"{x*100}", 0.5, "50.00"},
        {"{x*100;}", 0.5, "50"},
        {"A{x}B{1-x}C", 0.25, "A0.25B0.75C"},
        {"{x;percents}", 0.5, "50.0%"},
        {"{x;PERCENTS}", 0.5, "50.0%"},
        {"{x;speed}", 0.5, "0.50"},
        {"{SR/1000;0} kHz", 0.0, "48 kHz"},
        {"Level {x", 0.5, "Missing '}'"},
        {"", 0.5, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.templateText);
        EXPECT_EQ(show(c.templateText, c.x), c.text);
    }
    EXPECT_FALSE(show("{}", 0.5).empty());
    EXPECT_EQ(e.GetPartCount(), 0);
    // A template changed only in letter case is a new template (shown with its own letters).
    EXPECT_EQ(show("gain {x}", 0.5), "gain 0.50");
    EXPECT_EQ(show("Gain {x}", 0.5), "Gain 0.50");
}

TEST(MultiParameterText, ExpressionEntry)
{
    YValueModeExpressions e;
    const auto parse = [&](const char* expression, const char* typed) {
        return e.ParseText(YString::FromCString(expression), YString::FromCString(typed), 44100.0);
    };
    EXPECT_DOUBLE_EQ(parse("x/100", "50"), 0.5);
    EXPECT_DOUBLE_EQ(parse("x/100", "250"), 1.0);
    EXPECT_DOUBLE_EQ(parse("", "250"), 250.0);
    EXPECT_DOUBLE_EQ(parse("x/(", "7"), 7.0);  // not compilable: the plain number
    // Through the multiparameter.
    FakeMultiParameterHost host;
    YMultiParameter& m = host.AddMultiParameter();
    m.m_VMExpression = YString("{x*10;1} dB");
    m.m_VMExpressionToValue = YString("x/10");
    EXPECT_EQ(Show(m, YMultiParameter::kValueModeExpression, 0.3), "3.0 dB");
    EXPECT_DOUBLE_EQ(Type(m, YMultiParameter::kValueModeExpression, "4"), 0.4);
}

TEST(MultiParameterText, MatchScores)
{
    const struct
    {
        const char* candidate;
        const char* text;
        int32_t score;
    } cases[] = {
        {"Bright", "bright", 11988},
        {"Dark Room", "room", 3987},
        {"Low-Mid 2", "mild", 3},
        {"", "x", 0},
        {"x", "", 0},
        {"aaa", "aa", 4 * 1000 - 5},  // overlapping hits
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.candidate) + "/" + c.text);
        EXPECT_EQ(GetTextMatchScore(YString::FromCString(c.candidate), YString::FromCString(c.text)), c.score);
    }
    EXPECT_EQ(GetLongestPrefixMatch(YString("xMidx"), 1, YString("amiD"), 3), 3);
    EXPECT_EQ(GetLongestPrefixMatch(YString("Mid"), 0, YString("mid"), 0), 0);
}
}  // namespace YMultiParameterTextTest
