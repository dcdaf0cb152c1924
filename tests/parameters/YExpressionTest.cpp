#include "parameters/YExpression.h"

#include "core/YException.h"
#include "core/YRandom48.h"
#include "parameters/YExpressionVariables.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace expression_test
{
namespace
{
std::string Narrow(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out += char(s[i]);
    return out;
}

YString Text(const std::string& s)
{
    return YString::FromCString(s.c_str(), int32_t(s.size()));
}

// The value of text, or the message it throws (prefixed "!").
struct Outcome
{
    bool m_Failed = false;
    double m_Value = 0.0;
    std::string m_Message;
};

Outcome Attempt(const std::string& text, const YExpressionVariables& variables)
{
    Outcome outcome;
    try
    {
        outcome.m_Value = YExpression::Evaluate(Text(text), variables);
    }
    catch (const YException& e)
    {
        outcome.m_Failed = true;
        outcome.m_Message = Narrow(e.GetMessage());
        EXPECT_EQ(e.GetCode(), 0) << text;
    }
    return outcome;
}

constexpr double kExact = 0.0;
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

struct Row
{
    const char* m_Text;
    double m_Value;      // expected value (ignored when a message is expected)
    double m_Tolerance;  // 0: exact
    const char* m_Message;  // expected message, or null
};

// The language's documented behaviour, odd rules included: stored links and the built-in settings
// are written in it.
const Row kRows[] = {
    {"1+2*3", 7, kExact, nullptr},
    {"(1+2)*3", 9, kExact, nullptr},
    {"2*3%4", 6, kExact, nullptr},
    {"-2^2", 4, kExact, nullptr},
    {"2^-1", 0.5, kExact, nullptr},
    {"2^3^2", 64, kExact, nullptr},
    {"8-3-2", 3, kExact, nullptr},
    {"1 2", 12, kExact, nullptr},
    {"1e+3", 1000, kExact, nullptr},
    {"1e3", kNone, kExact, "Invalid floating point number."},
    {"2e", kNone, kExact, "Invalid floating point number."},
    {".5", kNone, kExact, "Expression '.5' could not be completely parsed."},
    {"PI", 3.141592653589793, kExact, nullptr},
    {"Sqrt(4)", 2, kExact, nullptr},
    {"sin", kNone, kExact, "Invalid function in 'sin'."},
    {"sin(1,2)", kNone, kExact, "Expression 'sin(1,2)' could not be completely parsed."},
    {"max(1)", kNone, kExact, "Expression 'max(1)' is empty."},
    {"", kNone, kExact, "Expression '' is empty."},
    {"()", kNone, kExact, "Expression '()' is empty."},
    {"(1+2", 3, kExact, nullptr},
    {"1+2)", 3, kExact, nullptr},
    {"1+2)+3", kNone, kExact, "Expression '1+2)+3' terminated before ending."},
    {"foo+1", 1, kExact, nullptr},
    {"1/0", 1e10, kExact, nullptr},
    {"5%0", std::fmod(5.0, 1e-10), kExact, nullptr},
    {"ln(0)", std::log(1e-10), kExact, nullptr},
    {"sqrt(-4)", 0, kExact, nullptr},
    {"0.1+0.2==0.3", 1, kExact, nullptr},
    {"1<1+1e-11", 0, kExact, nullptr},
    {"1?2:3", 2, kExact, nullptr},
    {"0?2:3", 3, kExact, nullptr},
    {"1?0:1?5:6", 6, kExact, nullptr},
    {"3+-sqrt(4)", -1, kExact, nullptr},
    {"2^-sqrt(4)", 4, kExact, nullptr},
    {"f01(20)", 0, 1e-12, nullptr},
    {"f01(20000)", 1, 1e-12, nullptr},
    {"ffrom01(0.5)", 632.4555320336759, 1e-9, nullptr},
    {"fromdb(-6)", 0.5011872336272722, 1e-12, nullptr},
    // Blanks are removed before anything else, messages quote the text without them.
    {"sin 1", 0, kExact, nullptr},
    {" 1 +\t2 ) + 3", kNone, kExact, "Expression '1+2)+3' terminated before ending."},
    // Operators that lack operands when reduced.
    {"-", kNone, kExact, "Not enough arguments for '-' in '-'."},
    {"1+", kNone, kExact, "Not enough arguments for '+' in '1+'."},
    {"1:2", kNone, kExact, "Not enough arguments for ':' in '1:2'."},
    {"*2", kNone, kExact, "Not enough arguments for '*' in '*2'."},
    {"1?2", kNone, kExact, "Expression '1?2' could not be completely parsed."},
    // Messages name the whole text, not the part in parentheses.
    {"1+(2,3)", kNone, kExact, "Expression '1+(2,3)' could not be completely parsed."},
    {"max(1,)", kNone, kExact, "Expression 'max(1,)' is empty."},
    // Prefix operators, numbers and operator tokens.
    {"-sqrt(4)", -2, kExact, nullptr},
    {"--2", 2, kExact, nullptr},
    {"1--2", 3, kExact, nullptr},
    {"!0", 1, kExact, nullptr},
    {"!1e-11", 1, kExact, nullptr},
    {"!!3", 1, kExact, nullptr},
    {"1!=2", 1, kExact, nullptr},
    {"1.2.3", 1.2, kExact, nullptr},
    {"1+)", kNone, kExact, "Expression '1+)' could not be completely parsed."},
    {"-2+3", 1, kExact, nullptr},
    {"2*-3", -6, kExact, nullptr},
    {"E", 2.718281828459045, kExact, nullptr},
    {"ln2", 0.6931471805599453, kExact, nullptr},
    {"SQRT2", 1.4142135623730951, kExact, nullptr},
    {"2E-1", 0.2, kExact, nullptr},
    // Every function and operator of the table.
    {"1/-0", 1e10, kExact, nullptr},
    {"1/-1e-11", -1e10, kExact, nullptr},
    {"-7%-2", std::fmod(-7.0, 1e-10), kExact, nullptr},
    {"7%3", 1, kExact, nullptr},
    {"max(2,5)", 5, kExact, nullptr},
    {"min(2,5)", 2, kExact, nullptr},
    {"limit(5,0,3)", 3, kExact, nullptr},
    {"limit(-5,0,3)", 0, kExact, nullptr},
    {"to01(5,0,10)", 0.5, kExact, nullptr},
    {"to01(20,0,10)", 1, kExact, nullptr},
    {"from01(0.25,2,6)", 3, kExact, nullptr},
    {"from01(2,2,6)", 6, kExact, nullptr},
    {"tom11(5,0,10)", 0, kExact, nullptr},
    {"tom11(-5,0,10)", -1, kExact, nullptr},
    {"fromm11(0,2,6)", 4, kExact, nullptr},
    {"fromm11(-3,2,6)", 2, kExact, nullptr},
    {"sqr(-3)", 9, kExact, nullptr},
    {"abs(-3)", 3, kExact, nullptr},
    {"exp(1)", std::exp(1.0), kExact, nullptr},
    {"sin(1)", std::sin(1.0), kExact, nullptr},
    {"cos(1)", std::cos(1.0), kExact, nullptr},
    {"tan(1)", std::tan(1.0), kExact, nullptr},
    {"sinh(1)", std::sinh(1.0), kExact, nullptr},
    {"cosh(1)", std::cosh(1.0), kExact, nullptr},
    {"tanh(1)", std::tanh(1.0), kExact, nullptr},
    {"inv(4)", 0.25, kExact, nullptr},
    {"asin(0.5)", std::asin(0.5), kExact, nullptr},
    {"acos(0.5)", std::acos(0.5), kExact, nullptr},
    {"atan(1)", std::atan(1.0), kExact, nullptr},
    {"log10(1000)", 3, 1e-15, nullptr},
    {"log10(0)", -10, 1e-12, nullptr},
    {"log(8,2)", 3, 1e-15, nullptr},
    {"sgn(-2)", -1, kExact, nullptr},
    {"sgn(0)", 0, kExact, nullptr},
    {"sgn(2)", 1, kExact, nullptr},
    {"floor(-1.5)", -2, kExact, nullptr},
    {"ceil(-1.5)", -1, kExact, nullptr},
    {"round(2.5)", 3, kExact, nullptr},
    {"round(-2.5)", -2, kExact, nullptr},
    {"rand(0)", 0, kExact, nullptr},
    {"todb(10)", 20, 1e-12, nullptr},
    {"f01(632.4555320336759)", 0.5, 1e-12, nullptr},
    {"1==1+1e-11", 1, kExact, nullptr},
    {"1!=1+1e-11", 0, kExact, nullptr},
    {"1<2", 1, kExact, nullptr},
    {"1<=1+1e-11", 1, kExact, nullptr},
    {"2>1", 1, kExact, nullptr},
    {"1>1-1e-11", 0, kExact, nullptr},
    {"1>=1+1e-11", 1, kExact, nullptr},
    {"1&&2", 1, kExact, nullptr},
    {"1&&0", 0, kExact, nullptr},
    {"0||2", 1, kExact, nullptr},
    {"0||0", 0, kExact, nullptr},
    {"1^^0", 1, kExact, nullptr},
    {"1^^1", 0, kExact, nullptr},
    // Priorities: functions over ^ over * over + over comparisons over logic over ?:.
    {"max(1,2)^2", 4, kExact, nullptr},
    {"1+2<4&&1", 1, kExact, nullptr},
    {"1?2+3:4", 5, kExact, nullptr},
    {"2*3^2", 18, kExact, nullptr},
    {"-3^2", 9, kExact, nullptr},
    {"1e-1", 0.1, kExact, nullptr},
    {"asin(2)", kNone, kExact, nullptr},  // not a number: evaluation never fails
};

TEST(YExpression, TableOfValuesAndMessages)
{
    YExpressionVariables variables;
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(row.m_Text);
        const Outcome outcome = Attempt(row.m_Text, variables);
        if (row.m_Message)
        {
            EXPECT_TRUE(outcome.m_Failed);
            EXPECT_EQ(outcome.m_Message, row.m_Message);
            continue;
        }
        ASSERT_FALSE(outcome.m_Failed) << outcome.m_Message;
        if (std::isnan(row.m_Value))
            EXPECT_TRUE(std::isnan(outcome.m_Value));
        else if (row.m_Tolerance == kExact)
            EXPECT_EQ(outcome.m_Value, row.m_Value);
        else
            EXPECT_NEAR(outcome.m_Value, row.m_Value, row.m_Tolerance);
    }
}

TEST(YExpression, VariablesByNameWithoutCaseAndFromCallerMemory)
{
    YExpressionVariables variables;
    double external = 0.25;
    variables.Add("x", 3.0);
    variables.AddReference("p1", &external);
    variables.Add("mp12", -1.0);
    const auto tree = YExpression::Compile("X*2 + P1 + mp12 + mp1", variables);
    EXPECT_EQ(tree->Evaluate(variables), 6.0 + 0.25 - 1.0 + 0.0);  // mp1 is no variable: 0
    external = 0.5;
    variables.GetSlot(0).m_Value = 4.0;
    EXPECT_EQ(tree->Evaluate(variables), 8.0 + 0.5 - 1.0);
    // The table's functions and constants come first: a variable cannot hide them.
    variables.Add("pi", 7.0);
    EXPECT_EQ(YExpression::Evaluate("pi", variables), 3.141592653589793);
}

TEST(YExpression, EvaluationAllocatesNothing)
{
    YExpressionVariables variables;
    variables.Add("x", 0.0);
    const auto tree =
        YExpression::Compile("x<0.5 ? from01(sqrt(x)*2,0,10) : limit(todb(x)^2 + rand(1)*0, -1, 1e+3) ", variables);
    double sum = 0.0;
    AllocationCounter counter;
    for (int i = 0; i <= 100; ++i)
    {
        variables.GetSlot(0).m_Value = i * 0.01;
        sum += tree->Evaluate(variables);
    }
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_GT(sum, 0.0);
}

TEST(YExpression, OperandsEvaluateFromLastToFirstAndNeverShortCircuit)
{
    YExpressionVariables variables;
    const auto tree = YExpression::Compile("rand(1)-rand(1)", variables);
    const auto both = YExpression::Compile("0&&rand(1)", variables);

    YRandom48::SetState(12345);
    const double first = double(YRandom48::Next()) * 2.3283064370807974e-10;
    const double second = double(YRandom48::Next()) * 2.3283064370807974e-10;
    YRandom48::SetState(12345);
    // The right operand draws first.
    EXPECT_EQ(tree->Evaluate(variables), second - first);

    const uint64_t before = YRandom48::GetState();
    EXPECT_EQ(both->Evaluate(variables), 0.0);
    EXPECT_NE(YRandom48::GetState(), before);
}

TEST(YExpression, RandomDrawMapsTheSharedGenerator)
{
    // One step of the 48-bit recurrence, its top 32 bits scaled into [0, 1).
    const uint64_t seed = 0x123456789ABull;
    const uint64_t next = (seed * 25214903917ull + 11) & ((uint64_t(1) << 48) - 1);
    YRandom48::SetState(seed);
    YExpressionVariables variables;
    EXPECT_EQ(YExpression::Evaluate("rand(10)", variables), double(next >> 16) * 2.3283064370807974e-10 * 10);
}

TEST(YExpression, NestingTooDeepIsRefusedNotACrash)
{
    YExpressionVariables variables;
    const auto nested = [](int n) { return std::string(size_t(n), '(') + "1" + std::string(size_t(n), ')'); };
    const auto chain = [](int n) {
        std::string s = "1";
        for (int i = 1; i < n; ++i) s += "+1";
        return s;
    };
    EXPECT_EQ(Attempt(nested(100), variables).m_Value, 1.0);
    EXPECT_EQ(Attempt(chain(200), variables).m_Value, 200.0);

    const std::string deep = nested(100000);
    Outcome outcome = Attempt(deep, variables);
    EXPECT_TRUE(outcome.m_Failed);
    EXPECT_EQ(outcome.m_Message, "Expression '" + deep + "' is nested too deeply.");
    outcome = Attempt(chain(100000), variables);
    EXPECT_TRUE(outcome.m_Failed);
    outcome = Attempt(std::string(100000, '-') + "1", variables);
    EXPECT_TRUE(outcome.m_Failed);
    std::string functions;
    for (int i = 0; i < 10000; ++i) functions += "sin(";
    outcome = Attempt(functions + "1", variables);
    EXPECT_TRUE(outcome.m_Failed);
}

TEST(YExpressionVariables, SlotsMoveBetweenInsideAndHeapKeepingValues)
{
    YExpressionVariables variables;
    double external = 42.0;
    for (int i = 0; i < 16; ++i) variables.Add(YString::FromInteger(i), double(i));
    EXPECT_TRUE(variables.IsInline());
    EXPECT_EQ(variables.GetCapacity(), 16);

    variables.AddReference("ext", &external);
    EXPECT_FALSE(variables.IsInline());
    EXPECT_EQ(variables.GetCapacity(), 32);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&variables.GetSlot(0)) % 32, 0u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(variables.Read(i), double(i));
    EXPECT_EQ(variables.Read(16), 42.0);
    EXPECT_EQ(variables.Find("EXT"), 16);

    for (int i = 17; i < 40; ++i) variables.Add("v", double(i));
    EXPECT_EQ(variables.GetCapacity(), 64);

    variables.SetCount(10);
    EXPECT_TRUE(variables.IsInline());
    EXPECT_EQ(variables.GetCapacity(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(variables.Read(i), double(i));
    EXPECT_EQ(Narrow(variables.GetName(9)), "9");
    EXPECT_EQ(variables.Find("ext"), -1);

    variables.SetCount(12);  // new slots: own value 0, empty name
    EXPECT_EQ(variables.Read(11), 0.0);
    EXPECT_TRUE(variables.GetName(11).IsEmpty());

    variables.Clear();
    EXPECT_EQ(variables.GetCount(), 0);
    EXPECT_EQ(variables.GetCapacity(), 0);
}

}  // namespace
}  // namespace expression_test
