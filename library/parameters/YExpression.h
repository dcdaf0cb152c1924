// The formula language of parameter links, multiparameter value modes, curves drawn from a
// formula and the braced parts of text templates.
//
// A text is compiled once, against a variable table whose names it may use, into a tree of
// evaluation nodes; the tree is then evaluated as often as needed against that table, whose values
// the caller fills. Everything is computed in double precision, and evaluation allocates nothing.
//
// The language is tolerant and has a few odd rules that stored links and the built-in settings rely
// on, so they are kept exactly:
//   - every character of code 32 or less is removed before parsing: "1 2" is 12, "sin 1" is sin1;
//   - prefix "-" and "!" bind tightest: -2^2 is 4;
//   - operators of one priority group to the left: 2^3^2 is 64, c1 ? a : c2 ? b : d is
//     (c1 ? a : c2) ? b : d;
//   - names that match nothing count as 0, a missing closing parenthesis is accepted;
//   - "&&", "||" and "?:" evaluate all their operands (this matters for "rand").
// Priorities, tightest first: prefix "-" "!" (0), functions (10), "^" "%" (20), "*" "/" (30),
// "+" "-" (40), comparisons (50), "&&" "||" "^^" (60), "?:" (100).
//
// Faulty texts throw YException (code 0) with one of the messages in YExpression.cpp. A text nested
// deeper than kMaxDepth (parentheses, arguments or operator chains) is refused as well, so that
// neither parsing nor evaluation can run out of stack on text from a file.
#pragma once

#include "core/YString.h"

#include <cstdint>
#include <memory>

class YExpressionVariables;

// One entry of the constant operator table.
struct YExpressionOperator
{
    int32_t m_OperandCount;  // 0 to 3
    int32_t m_Priority;      // lower binds tighter
    int32_t m_IsFunction;    // 1 for the named functions (positions 8 to 40)
    const char* m_Name;
    double (*m_Unary)(double a);
    double (*m_Binary)(double a, double b);
    double (*m_Ternary)(double a, double b, double c);
};

// The 52 entries, searched in order: prefix "-" and "!", the arithmetic operators, the named
// functions 8 to 40, comparisons, logical operators, "?" (no node) and ":" (the conditional).
extern const YExpressionOperator YExpressionOperatorTable[52];

// A node of a compiled tree. A tree is immutable once compiled; evaluating it makes one virtual
// call per node.
class YExpressionNode
{
public:
    virtual ~YExpressionNode();
    virtual double Evaluate(const YExpressionVariables& variables) const = 0;

    // Nodes on the longest path down from this one (1 for a leaf); the parser limits it.
    int32_t GetHeight() const { return m_Height; }

protected:
    int32_t m_Height = 1;
};

class YExpression
{
public:
    // Deeper nesting is refused when compiling.
    static constexpr int32_t kMaxDepth = 256;

    // Compiles text against the names of variables (in their table order). The tree reads the
    // table's slots by index, so it is evaluated only against this table or one built the same
    // way. Throws YException on a faulty text; nothing is left behind.
    static std::unique_ptr<YExpressionNode> Compile(YString text, const YExpressionVariables& variables);

    // Compile and evaluate once.
    static double Evaluate(const YString& text, const YExpressionVariables& variables);

private:
    struct Stacks;
    // Parses from position up to and including the next "," or ")" of this level, or to the end.
    static std::unique_ptr<YExpressionNode> Parse(const YString& text, const YExpressionVariables& variables,
                                                  int32_t& position, int32_t depth);
    // Reduces operators off the top of the operator stack while their priority number is at most
    // priority. stopAtPrefix: a prefix operator still waiting for its operand ends the reduction.
    static void ReduceOperators(const YString& text, Stacks& stacks, bool stopAtPrefix, int32_t priority);
};
