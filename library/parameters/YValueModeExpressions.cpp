#include "parameters/YValueModeExpressions.h"

#include "core/YException.h"
#include "core/YValueText.h"
#include "parameters/YExpression.h"
#include "parameters/YExpressionVariables.h"

#include <algorithm>

namespace
{
enum VariableSlot : int32_t { kSlotX = 0, kSlotSampleRate = 1 };
constexpr int32_t kDefaultDecimals = 2;
constexpr int32_t kMaxDecimals = 10;

using ValueFormatter = YString (*)(double w);
struct NamedFormat
{
    const char* m_Name;
    ValueFormatter m_Format;
};
// Index 0 is the plain number with the part's decimals; the names start at index 1.
const NamedFormat kFormats[] = {
    {"percents", [](double w) { return FormatPercent(w); }},
    {"volume", [](double w) { return FormatDecibels(w); }},
    {"panorama", [](double w) { return FormatPanorama(w); }},
    {"time", [](double w) { return FormatTimeMs(w); }},
    {"phase", [](double w) { return FormatPhase(w); }},
    {"frequency", [](double w) { return FormatFrequency(w); }},
    {"note", [](double w) { return NoteNameFromFrequency(std::max(w, 1.0)); }},
    {"cents", [](double w) { return FormatCents(std::max(w, 1.0)); }},
    {"noteandcents", [](double w) { return NoteNameWithCents(std::max(w, 1.0)); }},
};

int32_t FindCharacter(const YString& text, char16_t c, int32_t start)
{
    for (int32_t i = start < 0 ? 0 : start; i < text.GetLength(); ++i)
        if (text[i] == c) return i;
    return -1;
}

bool IsDecimalCount(const YString& format)
{
    for (int32_t i = 0; i < format.GetLength(); ++i)
        if (!((format[i] >= u'0' && format[i] <= u'9') || format[i] == u'-')) return false;
    return true;
}

// An optional leading '-' and the digits after it, limited to 0..10.
int32_t ReadDecimalCount(const YString& format)
{
    int32_t i = 0;
    const bool negative = format.GetLength() > 0 && format[0] == u'-';
    if (negative) i = 1;
    int64_t n = 0;
    for (; i < format.GetLength() && format[i] >= u'0' && format[i] <= u'9' && n <= kMaxDecimals; ++i)
        n = n * 10 + (format[i] - u'0');
    if (negative) n = -n;
    return int32_t(std::clamp<int64_t>(n, 0, kMaxDecimals));
}

int32_t FindFormat(const YString& name)
{
    for (int32_t i = 0; i < int32_t(std::size(kFormats)); ++i)
        if (name.CompareNoCase(YString::FromCString(kFormats[i].m_Name)) == 0) return i + 1;
    return 0;
}
}

YValueModeExpressions::YValueModeExpressions() : m_Variables(std::make_unique<YExpressionVariables>())
{
    m_Variables->Add(YString("x"), 0.0);
    m_Variables->Add(YString("SR"), 0.0);
}

YValueModeExpressions::~YValueModeExpressions() = default;

void YValueModeExpressions::RemoveParts(bool detachOnly, bool freeStorage)
{
    if (detachOnly)
        for (auto& part : m_Parts) (void)part.release();
    m_Parts.clear();
    if (freeStorage) m_Parts.shrink_to_fit();
}

void YValueModeExpressions::Build(const YString& templateText)
{
    m_TemplateSource = templateText;
    m_Built = true;
    RemoveParts(false, false);
    YString work = templateText;
    try
    {
        for (int32_t t = 0;;)
        {
            const int32_t open = FindCharacter(work, u'{', t);
            if (open < 0) break;
            const int32_t close = FindCharacter(work, u'}', open);
            if (close < 0) throw YException(YString("Missing '}'"));
            YString inner = work.Mid(open + 1, close - open - 1);
            work.Delete(open, close - open + 1);
            t = open;
            auto part = std::make_unique<Part>();
            part->m_Position = t;
            const int32_t semicolon = FindCharacter(inner, u';', 0);
            if (semicolon >= 0)
            {
                const YString format = inner.Mid(semicolon + 1, inner.GetLength() - semicolon - 1);
                inner = inner.Left(semicolon);
                if (IsDecimalCount(format))
                    part->m_Decimals = ReadDecimalCount(format);
                else
                    part->m_Format = FindFormat(format);
            }
            part->m_Expression = YExpression::Compile(inner, *m_Variables);
            m_Parts.push_back(std::move(part));
        }
        std::reverse(m_Parts.begin(), m_Parts.end());
        m_Template = work;
    }
    catch (const YException& e)
    {
        m_Template = e.GetMessage();
        RemoveParts(false, true);
    }
}

YString YValueModeExpressions::FormatPart(const Part& part, double w) const
{
    if (part.m_Format > 0) return kFormats[part.m_Format - 1].m_Format(w);
    return YString::FromDouble(w, int8_t(part.m_Decimals));
}

YString YValueModeExpressions::FormatText(const YString& templateText, double x, double sampleRate)
{
    // Compared exactly: a template changed only in letter case is a new template.
    if (!m_Built || !(templateText == m_TemplateSource)) Build(templateText);
    if (m_Parts.empty()) return m_Template;
    m_Variables->SetValue(kSlotSampleRate, sampleRate);
    m_Variables->SetValue(kSlotX, x);
    YString out = m_Template;
    for (const auto& part : m_Parts)
    {
        const YString text = FormatPart(*part, part->m_Expression->Evaluate(*m_Variables));
        if (part->m_Position >= out.GetLength())
            out.Append(text);
        else
            out.Replace(part->m_Position, 0, text);
    }
    return out;
}

double YValueModeExpressions::ParseText(const YString& toValueText, const YString& typed, double sampleRate)
{
    if (!m_ToValueBuilt || !(toValueText == m_ToValueSource))
    {
        m_ToValueSource = toValueText;
        m_ToValueBuilt = true;
        m_ToValue.reset();
        try
        {
            m_ToValue = YExpression::Compile(toValueText, *m_Variables);
        }
        catch (const YException&)
        {
            m_ToValue.reset();
        }
    }
    const double number = typed.ToDouble();
    if (!m_ToValue) return number;
    m_Variables->SetValue(kSlotSampleRate, sampleRate);
    m_Variables->SetValue(kSlotX, number);
    return std::clamp(m_ToValue->Evaluate(*m_Variables), 0.0, 1.0);
}
