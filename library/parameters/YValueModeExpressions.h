// The expressions behind a multiparameter's value mode "Expression": its display template (the
// definition's VMExpression: literal text with fields "{expression}" or "{expression;format}")
// and its to-value expression (VMExpressionToValue), each compiled when its text changes.
//
// Formats: a decimal count (digits and '-', limited to 0..10; empty gives 0) or one of the names
// "percents", "volume", "panorama", "time", "phase", "frequency", "note", "cents",
// "noteandcents" (any case); anything else, and no format, gives 2 decimals. Variables: x (the
// normalized value for display, the typed number for entry) and SR (the sample rate).
//
// Threads: called under the multiparameter's re-entry flags; the holder takes no locks.
#pragma once

#include "core/YString.h"

#include <cstdint>
#include <memory>
#include <vector>

class YExpressionNode;
class YExpressionVariables;

class YValueModeExpressions
{
public:
    YValueModeExpressions();
    ~YValueModeExpressions();
    YValueModeExpressions(const YValueModeExpressions&) = delete;
    YValueModeExpressions& operator=(const YValueModeExpressions&) = delete;

    // The display text of x for the template. A template that cannot be built ("Missing '}'",
    // an expression the evaluator refuses) shows that message until the template changes.
    YString FormatText(const YString& templateText, double x, double sampleRate);
    // The normalized value (0..1) of a typed text through the to-value expression; without one
    // (empty or not compilable) the typed number itself, not limited.
    double ParseText(const YString& toValueText, const YString& typed, double sampleRate);

    // Empties the part list (detachOnly: forget the parts without freeing, which only a caller
    // that took them over may ask; freeStorage: release the list's memory too).
    void RemoveParts(bool detachOnly, bool freeStorage);
    int32_t GetPartCount() const { return int32_t(m_Parts.size()); }

private:
    struct Part
    {
        std::unique_ptr<YExpressionNode> m_Expression;
        int32_t m_Position = 0;
        int32_t m_Decimals = 2;
        int32_t m_Format = 0;
    };

    void Build(const YString& templateText);
    YString FormatPart(const Part& part, double w) const;

    std::unique_ptr<YExpressionVariables> m_Variables;
    YString m_TemplateSource, m_ToValueSource;
    bool m_Built = false, m_ToValueBuilt = false;
    // The template without its fields; after a failed build, the failure's message.
    YString m_Template;
    // Ordered from the largest insert position to the smallest.
    std::vector<std::unique_ptr<Part>> m_Parts;
    std::unique_ptr<YExpressionNode> m_ToValue;
};
