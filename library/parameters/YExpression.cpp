#include "parameters/YExpression.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YObjectArray.h"
#include "core/YRandom48.h"
#include "parameters/YExpressionVariables.h"

#include <cmath>

namespace
{
constexpr double kExpressionEpsilon = 1e-10;

bool IsTrue(double a) { return std::fabs(a) >= kExpressionEpsilon; }
double Truth(bool b) { return b ? 1.0 : 0.0; }
// At most hi, then at least lo, in that order (a NaN stays a NaN).
double Limit(double a, double lo, double hi)
{
    if (a > hi) a = hi;
    if (a < lo) a = lo;
    return a;
}
double AtLeastEps(double a) { return a < kExpressionEpsilon ? kExpressionEpsilon : a; }

double Negate(double a) { return -a; }
double Not(double a) { return Truth(std::fabs(a) < kExpressionEpsilon); }
double Add(double a, double b) { return a + b; }
double Subtract(double a, double b) { return a - b; }
double Multiply(double a, double b) { return a * b; }
double Divide(double a, double b)
{
    // A divisor closer to zero than eps becomes eps with its sign; zero of either sign is +eps.
    double d = b;
    if (std::fabs(b) < kExpressionEpsilon) d = b < 0 ? -kExpressionEpsilon : kExpressionEpsilon;
    return a / d;
}
double Power(double a, double b) { return std::pow(a, b); }
double Remainder(double a, double b) { return std::fmod(a, b < kExpressionEpsilon ? kExpressionEpsilon : b); }
double Max(double a, double b) { return a > b ? a : b; }
double Min(double a, double b) { return a < b ? a : b; }
double LimitFunction(double a, double b, double c) { return Limit(a, b, c); }
double To01(double a, double b, double c) { return Limit((a - b) / (c - b), 0.0, 1.0); }
double From01(double a, double b, double c) { return Limit(b + (c - b) * a, b, c); }
double ToM11(double a, double b, double c) { return Limit((a - b) / (c - b), 0.0, 1.0) * 2.0 - 1.0; }
double FromM11(double a, double b, double c) { return Limit(b + (c - b) * (a * 0.5 + 0.5), b, c); }
double Sqrt(double a) { return std::sqrt(a > 0.0 ? a : 0.0); }
double Sqr(double a) { return a * a; }
double Abs(double a) { return std::fabs(a); }
double Exp(double a) { return std::exp(a); }
double Sin(double a) { return std::sin(a); }
double Cos(double a) { return std::cos(a); }
double Tan(double a) { return std::tan(a); }
double Sinh(double a) { return std::sinh(a); }
double Cosh(double a) { return std::cosh(a); }
double Tanh(double a) { return std::tanh(a); }
double Inverse(double a) { return 1.0 / a; }
double Asin(double a) { return std::asin(a); }
double Acos(double a) { return std::acos(a); }
double Atan(double a) { return std::atan(a); }
double Ln(double a) { return std::log(AtLeastEps(a)); }
double Log10(double a) { return std::log10(AtLeastEps(a)); }
double Log(double a, double b) { return std::log(AtLeastEps(a)) / std::log(AtLeastEps(b)); }
double Sign(double a) { return a == 0.0 ? 0.0 : (a < 0.0 ? -1.0 : 1.0); }
double Floor(double a) { return std::floor(a); }
double Ceil(double a) { return std::ceil(a); }
double Round(double a) { return std::floor(a + 0.5); }
double Random(double a)
{
    // One draw of the shared generator mapped to [0, 1); the top value maps to 0.
    const uint32_t v = YRandom48::Next();
    const double r = v == 0xFFFFFFFFu ? 0.0 : double(v) * 2.3283064370807974e-10;
    return r * a;
}
// A frequency of 20 to 20000 Hz on a logarithmic 0..1 scale, and back.
double F01(double a) { return Limit(std::log(AtLeastEps(a)) * 0.14476482730108395 - 0.4336766652213271, 0.0, 1.0); }
double FFrom01(double a)
{
    return std::exp(Limit(a * 6.907755278982137 + 2.995732273553991, 2.995732273553991, 9.903487552536127));
}
double ToDb(double a) { return std::log(AtLeastEps(a)) * 8.685889638065037; }
double FromDb(double a) { return std::exp(a * 0.11512925464970228); }
double Equal(double a, double b) { return Truth(std::fabs(a - b) < kExpressionEpsilon); }
double NotEqual(double a, double b) { return Truth(std::fabs(a - b) >= kExpressionEpsilon); }
double Less(double a, double b) { return Truth(a < b - kExpressionEpsilon); }
double LessEqual(double a, double b) { return Truth(a <= b + kExpressionEpsilon); }
double Greater(double a, double b) { return Truth(b < a - kExpressionEpsilon); }
double GreaterEqual(double a, double b) { return Truth(b <= a + kExpressionEpsilon); }
double And(double a, double b) { return Truth(IsTrue(a) && IsTrue(b)); }
double Or(double a, double b) { return Truth(IsTrue(a) || IsTrue(b)); }
double Xor(double a, double b) { return Truth(IsTrue(a) != IsTrue(b)); }
double Conditional(double a, double b, double c) { return IsTrue(a) ? b : c; }

constexpr YExpressionOperator U(const char* name, int32_t priority, int32_t function, double (*f)(double))
{
    return {1, priority, function, name, f, nullptr, nullptr};
}
constexpr YExpressionOperator B(const char* name, int32_t priority, int32_t function, double (*f)(double, double))
{
    return {2, priority, function, name, nullptr, f, nullptr};
}
constexpr YExpressionOperator T(const char* name, int32_t priority, int32_t function,
                                double (*f)(double, double, double))
{
    return {3, priority, function, name, nullptr, nullptr, f};
}

constexpr int32_t kFirstFunction = 8;
constexpr int32_t kLastFunction = 40;
}  // namespace

const YExpressionOperator YExpressionOperatorTable[52] = {
    U("-", 0, 0, Negate),         U("!", 0, 0, Not),
    B("+", 40, 0, Add),           B("-", 40, 0, Subtract),
    B("*", 30, 0, Multiply),      B("/", 30, 0, Divide),
    B("^", 20, 0, Power),         B("%", 20, 0, Remainder),
    B("max", 10, 1, Max),         B("min", 10, 1, Min),
    T("limit", 10, 1, LimitFunction), T("to01", 10, 1, To01),
    T("from01", 10, 1, From01),   T("tom11", 10, 1, ToM11),
    T("fromm11", 10, 1, FromM11), U("sqrt", 10, 1, Sqrt),
    U("sqr", 10, 1, Sqr),         U("abs", 10, 1, Abs),
    U("exp", 10, 1, Exp),         U("sin", 10, 1, Sin),
    U("cos", 10, 1, Cos),         U("tan", 10, 1, Tan),
    U("sinh", 10, 1, Sinh),       U("cosh", 10, 1, Cosh),
    U("tanh", 10, 1, Tanh),       U("inv", 10, 1, Inverse),
    U("asin", 10, 1, Asin),       U("acos", 10, 1, Acos),
    U("atan", 10, 1, Atan),       U("ln", 10, 1, Ln),
    U("log10", 10, 1, Log10),     B("log", 10, 1, Log),
    U("sgn", 10, 1, Sign),        U("floor", 10, 1, Floor),
    U("ceil", 10, 1, Ceil),       U("round", 10, 1, Round),
    U("rand", 10, 1, Random),     U("f01", 10, 1, F01),
    U("ffrom01", 10, 1, FFrom01), U("todb", 10, 1, ToDb),
    U("fromdb", 10, 1, FromDb),   B("==", 50, 0, Equal),
    B("!=", 50, 0, NotEqual),     B("<", 50, 0, Less),
    B("<=", 50, 0, LessEqual),    B(">", 50, 0, Greater),
    B(">=", 50, 0, GreaterEqual), B("&&", 60, 0, And),
    B("||", 60, 0, Or),           B("^^", 60, 0, Xor),
    {0, 100, 0, "?", nullptr, nullptr, nullptr},
    T(":", 100, 0, Conditional),
};

// ---- nodes ----

YExpressionNode::~YExpressionNode() = default;

class YExpressionConstant final : public YExpressionNode
{
public:
    explicit YExpressionConstant(double value) : m_Value(value) {}
    double Evaluate(const YExpressionVariables&) const override { return m_Value; }

private:
    double m_Value;
};

class YExpressionVariable final : public YExpressionNode
{
public:
    explicit YExpressionVariable(int32_t index) : m_Index(index) {}
    double Evaluate(const YExpressionVariables& variables) const override { return variables.Read(m_Index); }

private:
    int32_t m_Index;
};

// An operator node: its table entry and its operands, null until the operator is reduced.
// Operands are evaluated from the last to the first, all of them always.
class YExpressionOperatorNode : public YExpressionNode
{
public:
    explicit YExpressionOperatorNode(const YExpressionOperator& entry) : m_Entry(entry) {}
    const YExpressionOperator& GetEntry() const { return m_Entry; }
    // Takes operand i (in written order) and updates the height.
    void SetOperand(int32_t i, std::unique_ptr<YExpressionNode> operand)
    {
        if (operand->GetHeight() + 1 > m_Height) m_Height = operand->GetHeight() + 1;
        m_Operands[i] = std::move(operand);
    }

protected:
    const YExpressionOperator& m_Entry;
    std::unique_ptr<YExpressionNode> m_Operands[3];
};

class YExpressionUnary final : public YExpressionOperatorNode
{
public:
    using YExpressionOperatorNode::YExpressionOperatorNode;
    double Evaluate(const YExpressionVariables& variables) const override
    {
        return m_Entry.m_Unary(m_Operands[0]->Evaluate(variables));
    }
};

class YExpressionBinary final : public YExpressionOperatorNode
{
public:
    using YExpressionOperatorNode::YExpressionOperatorNode;
    double Evaluate(const YExpressionVariables& variables) const override
    {
        const double b = m_Operands[1]->Evaluate(variables);
        const double a = m_Operands[0]->Evaluate(variables);
        return m_Entry.m_Binary(a, b);
    }
};

class YExpressionTernary final : public YExpressionOperatorNode
{
public:
    using YExpressionOperatorNode::YExpressionOperatorNode;
    double Evaluate(const YExpressionVariables& variables) const override
    {
        const double c = m_Operands[2]->Evaluate(variables);
        const double b = m_Operands[1]->Evaluate(variables);
        const double a = m_Operands[0]->Evaluate(variables);
        return m_Entry.m_Ternary(a, b, c);
    }
};

// ---- parser ----

// The two stacks of one parse level. They own the nodes they hold, so a failure anywhere
// leaves nothing behind.
struct YExpression::Stacks
{
    YObjectArrayT<YExpressionNode> m_Operands;
    YObjectArrayT<YExpressionOperatorNode> m_Operators;  // still without their operands

    void PushOperand(std::unique_ptr<YExpressionNode> node)
    {
        m_Operands.Append(node.get());
        node.release();
    }
    std::unique_ptr<YExpressionNode> PopOperand() { return Take(m_Operands); }
    void PushOperator(std::unique_ptr<YExpressionOperatorNode> node)
    {
        m_Operators.Append(node.get());
        node.release();
    }
    std::unique_ptr<YExpressionOperatorNode> PopOperator() { return Take(m_Operators); }
    YExpressionOperatorNode* TopOperator() const { return m_Operators[m_Operators.GetCount() - 1]; }

private:
    // Removes the last node from a stack and hands it over.
    template <class T>
    static std::unique_ptr<T> Take(YObjectArrayT<T>& stack)
    {
        const int32_t last = stack.GetCount() - 1;
        std::unique_ptr<T> node(stack[last]);
        stack.RemoveAt(last, true, false);
        return node;
    }
};

namespace
{
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }
// The character at i, or 0 behind the end.
char16_t At(const YString& text, int32_t i) { return i < text.GetLength() ? text[i] : char16_t(0); }

// Whether text[start, start + length) equals name without regard to the case of A..Z.
bool TokenIs(const YString& text, int32_t start, int32_t length, const char* name)
{
    int32_t i = 0;
    for (; i < length; ++i)
        if (name[i] == 0 || Lower(text[start + i]) != Lower(char16_t(static_cast<unsigned char>(name[i]))))
            return false;
    return name[i] == 0;
}
bool TokenIs(const YString& text, int32_t start, int32_t length, const YString& name)
{
    if (name.GetLength() != length) return false;
    for (int32_t i = 0; i < length; ++i)
        if (Lower(text[start + i]) != Lower(name[i])) return false;
    return true;
}

[[noreturn]] void Fail(const char* format, const YString& text)
{
    throw YException(YFormat(YString::FromCString(format)).AddString(text));
}

struct NamedConstant
{
    const char* m_Name;
    double m_Value;
};
constexpr NamedConstant kConstants[] = {
    {"pi", 3.141592653589793}, {"e", 2.718281828459045}, {"ln2", 0.6931471805599453}, {"sqrt2", 1.4142135623730951}};
}  // namespace

std::unique_ptr<YExpressionNode> YExpression::Compile(YString text, const YExpressionVariables& variables)
{
    text.RemoveBlanks();
    int32_t position = 0;
    std::unique_ptr<YExpressionNode> tree = Parse(text, variables, position, 0);
    if (position < text.GetLength()) Fail("Expression '{0}' terminated before ending.", text);
    return tree;
}

double YExpression::Evaluate(const YString& text, const YExpressionVariables& variables)
{
    return Compile(text, variables)->Evaluate(variables);
}

void YExpression::ReduceOperators(const YString& text, Stacks& stacks, bool stopAtPrefix, int32_t priority)
{
    while (!stacks.m_Operators.IsEmpty())
    {
        YExpressionOperatorNode* top = stacks.TopOperator();
        const YExpressionOperator& entry = top->GetEntry();
        if (entry.m_Priority > priority) break;
        const int32_t n = entry.m_OperandCount;
        if (stacks.m_Operands.GetCount() < n)
        {
            if (stopAtPrefix && n < 2) break;
            throw YException(YFormat(YString("Not enough arguments for '{0}' in '{1}'."))
                                 .AddString(YString::FromCString(entry.m_Name))
                                 .AddString(text));
        }
        std::unique_ptr<YExpressionOperatorNode> node = stacks.PopOperator();
        for (int32_t i = n - 1; i >= 0; --i) node->SetOperand(i, stacks.PopOperand());
        if (node->GetHeight() > kMaxDepth) Fail("Expression '{0}' is nested too deeply.", text);
        stacks.PushOperand(std::move(node));
    }
}

std::unique_ptr<YExpressionNode> YExpression::Parse(const YString& text, const YExpressionVariables& variables,
                                                    int32_t& position, int32_t depth)
{
    if (depth > kMaxDepth) Fail("Expression '{0}' is nested too deeply.", text);
    const int32_t length = text.GetLength();
    Stacks stacks;
    bool afterOperator = false;
    while (position < length)
    {
        const char16_t c = text[position];
        if (c == u'(')
        {
            ++position;
            stacks.PushOperand(Parse(text, variables, position, depth + 1));
            afterOperator = false;
            continue;
        }
        if (c == u',' || c == u')')
        {
            ++position;
            break;
        }
        if (IsDigit(c) || (c == u'-' && afterOperator && IsDigit(At(text, position + 1))))
        {
            // Digits and points (any number of them), then an exponent whose sign is required.
            const int32_t start = position;
            if (c == u'-') ++position;
            while (position < length && (IsDigit(text[position]) || text[position] == u'.')) ++position;
            const char16_t e = At(text, position);
            if (e == u'e' || e == u'E')
            {
                const char16_t sign = At(text, position + 1);
                if (sign != u'+' && sign != u'-') throw YException(YString("Invalid floating point number."));
                position += 2;
                while (position < length && IsDigit(text[position])) ++position;
            }
            stacks.PushOperand(std::make_unique<YExpressionConstant>(text.Mid(start, position - start).ToDouble()));
            afterOperator = false;
            continue;
        }

        // A name (letters and digits), or an operator token: the character and every following one
        // that is neither a digit, a letter, "!", "(", "-" nor ",".
        const int32_t start = position++;
        if (IsLetter(c))
        {
            while (position < length && (IsLetter(text[position]) || IsDigit(text[position]))) ++position;
            const NamedConstant* constant = nullptr;
            for (const NamedConstant& k : kConstants)
                if (TokenIs(text, start, position - start, k.m_Name)) constant = &k;
            if (constant)
            {
                stacks.PushOperand(std::make_unique<YExpressionConstant>(constant->m_Value));
                afterOperator = false;
                continue;
            }
        }
        else
        {
            while (position < length)
            {
                const char16_t d = text[position];
                if (IsDigit(d) || IsLetter(d) || d == u'!' || d == u'(' || d == u'-' || d == u',') break;
                ++position;
            }
        }
        const int32_t tokenLength = position - start;

        // The table in order; prefix "-" and "!" only where an operand is expected.
        int32_t found = -1;
        for (int32_t i = 0; i < 52 && found < 0; ++i)
        {
            if (i <= 1 && !(stacks.m_Operands.IsEmpty() || afterOperator)) continue;
            if (TokenIs(text, start, tokenLength, YExpressionOperatorTable[i].m_Name)) found = i;
        }
        if (found >= 0)
        {
            const YExpressionOperator& entry = YExpressionOperatorTable[found];
            ReduceOperators(text, stacks, true, entry.m_Priority);
            switch (entry.m_OperandCount)
            {
            case 1: stacks.PushOperator(std::make_unique<YExpressionUnary>(entry)); break;
            case 2: stacks.PushOperator(std::make_unique<YExpressionBinary>(entry)); break;
            case 3: stacks.PushOperator(std::make_unique<YExpressionTernary>(entry)); break;
            default: break;  // "?" only closes the condition
            }
            afterOperator = true;
            if (found >= kFirstFunction && found <= kLastFunction)
            {
                if (At(text, position) != u'(') Fail("Invalid function in '{0}'.", text);
                ++position;
                for (int32_t k = 0; k < entry.m_OperandCount; ++k)
                    stacks.PushOperand(Parse(text, variables, position, depth + 1));
                afterOperator = false;
            }
            continue;
        }

        // Variables, then nothing: a name that matches nothing counts as 0.
        int32_t variable = -1;
        for (int32_t i = 0; i < variables.GetCount() && variable < 0; ++i)
            if (TokenIs(text, start, tokenLength, variables.GetName(i))) variable = i;
        if (variable >= 0)
            stacks.PushOperand(std::make_unique<YExpressionVariable>(variable));
        else
            stacks.PushOperand(std::make_unique<YExpressionConstant>(0.0));
        afterOperator = false;
    }

    ReduceOperators(text, stacks, false, 65535);
    if (stacks.m_Operands.IsEmpty()) Fail("Expression '{0}' is empty.", text);
    if (stacks.m_Operands.GetCount() > 1) Fail("Expression '{0}' could not be completely parsed.", text);
    return stacks.PopOperand();
}
