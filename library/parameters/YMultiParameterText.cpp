// A multiparameter's value as text and typed text as its value.
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YRounding.h"
#include "core/YValueText.h"
#include "parameters/YMultiParameter.h"
#include "parameters/YReentryFlag.h"
#include "parameters/YTextMatchScore.h"
#include "parameters/YValueModeExpressions.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kOffTolerance = 1e-10;
constexpr double kSegmentTolerance = 1e-10;
constexpr double kCurveTolerance = 1e-10;
// Fractions between banks shown as a blend ("50% Mid, 50% High") from this far off a bank.
constexpr double kBlendThreshold = 0.001;

enum ValueMode : int32_t
{
    kPercents = 0,
    kPercentsSigned = 1,
    kByFirstParameter = 2,
    kByBankName = 3,
    kByBankNamesWithPercents = 4,
    kByBankNameInterpolated = 5,
    kByBankNameInterpolatedLog = 6,
    kByBankNumber = 7,
    kByBankNumberAndName = 8,
    kExpression = YMultiParameter::kValueModeExpression,
};

double Limit01(double v) { return std::clamp(v, 0.0, 1.0); }

bool BeginsWithNumber(const YString& name)
{
    if (name.IsEmpty()) return false;
    const char16_t c = name[0];
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u'+';
}

// The unit after a bank name's number: the text after its leading digits, signs and point.
YString UnitOf(const YString& name)
{
    int32_t i = 0;
    while (i < name.GetLength() &&
           ((name[i] >= u'0' && name[i] <= u'9') || name[i] == u'+' || name[i] == u'-' || name[i] == u'.'))
        ++i;
    return name.Mid(i, name.GetLength() - i);
}

// The input in [lo, hi] at which a monotonic curve gives y, by bisection.
template <class Curve>
double FindCurveInput(double y, double lo, double hi, Curve&& curve, double yTolerance, double xTolerance)
{
    double g = curve(lo);
    while (std::fabs(g - y) > yTolerance && lo < hi - xTolerance)
    {
        const double m = (lo + hi) / 2.0;
        const double o = curve(m);
        if ((y < o) != (y <= g))
            hi = m;
        else
        {
            lo = m;
            g = o;
        }
    }
    return lo;
}
}

// ---- the value object ----

YString YValueMultiParameter::NormalizedToText(double x) const
{
    YString text;
    return m_MultiParameter.NormalizedToText(text, x);
}

double YValueMultiParameter::TextToNormalized(const YString& text) const { return m_MultiParameter.TextToNormalized(text); }

// ---- display ----

int32_t YMultiParameter::GetBankSpan() const
{
    const int32_t span = m_CyclicMode ? m_BankCount : m_BankCount - 1;
    return span > 0 ? span : 0;
}

YString YMultiParameter::BankName(int32_t bank) const
{
    if (m_BankCount < 1 || bank < 0) return YString();
    const int32_t i = bank % m_BankCount;
    return i < m_BankNames.GetCount() ? m_BankNames[i] : YString();
}

YValueModeExpressions& YMultiParameter::GetValueModeExpressions()
{
    if (!m_ValueModeExpressions) m_ValueModeExpressions = std::make_unique<YValueModeExpressions>();
    return *m_ValueModeExpressions;
}

YString YMultiParameter::FirstTargetText(double x, bool banks)
{
    YLock guard(m_TargetLock);
    if (m_Targets.GetCount() == 0) return FormatPercent(x);
    YMultiParameterTarget& first = *m_Targets[0];
    const double t = banks ? BankValueAt(first, x) : MapThroughFirstTarget(x);
    YParameterBase* parameter = first.HasValidTarget() && m_Owner ? m_Owner->GetParameter(first.GetTargetIndex()) : nullptr;
    return parameter ? parameter->NormalizedToText(t) : YString();
}

YString& YMultiParameter::NormalizedToText(YString& out, double x)
{
    if ((m_MinIsOff && x <= kOffTolerance) || (m_MaxIsOff && x + kOffTolerance >= 1.0) ||
        (m_OriginIsOff && std::fabs(x - m_Value.MultiValue().GetOriginNormalized()) < kOffTolerance))
        return out = YString("Off");
    YReentryFlag flag(m_DisplayGuard);
    if (!flag.Entered()) return out = FormatPercent(x);

    bool quantised = false;
    if (IsStepQuantised())
    {
        const int32_t n = GetStepCountValue();
        if (n >= 2)
        {
            x = YRoundHalfEven(x * (n - 1)) / (n - 1);
            quantised = true;
        }
    }
    const double sampleRate = m_Owner ? m_Owner->GetSampleRate() : 0.0;
    if (m_Mode != kBanks)
    {
        switch (m_ValueMode)
        {
        case kExpression: return out = GetValueModeExpressions().FormatText(m_VMExpression, x, sampleRate);
        case kByFirstParameter: return out = FirstTargetText(x, false);
        case kPercentsSigned: return out = FormatPercentSigned(2.0 * x - 1.0);
        default: return out = FormatPercent(x);
        }
    }

    const double p = x * GetBankSpan();
    const YString nearestName = BankName(std::max(int32_t(YRoundHalfEven(p)), 0));
    switch (m_ValueMode)
    {
    case kPercentsSigned: return out = FormatPercentSigned(2.0 * x - 1.0);
    case kByFirstParameter: return out = FirstTargetText(x, true);
    case kByBankName: return out = nearestName;
    case kByBankNamesWithPercents:
    {
        int32_t i = int32_t(p);
        double f = p - i;
        if (f > 1.0 - kBlendThreshold)
        {
            ++i;
            f = 0.0;
        }
        const YString a = BankName(i);
        if (f < kBlendThreshold) return out = a;
        YFormat format(YString("{0}% {1}, {2}% {3}"));
        format.AddInteger(int64_t(YRoundHalfEven(100.0 - 100.0 * f)));
        format.AddString(a);
        format.AddInteger(int64_t(YRoundHalfEven(100.0 * f)));
        format.AddString(BankName(i + 1));
        return out = format.GetText();
    }
    case kByBankNameInterpolated:
    case kByBankNameInterpolatedLog:
    {
        if (m_GUIAllowSteppedContinous && !(m_Owner && m_Owner->IsSteppedContinuous()) && !quantised)
            return out = nearestName;
        const int32_t i = std::clamp(int32_t(p), 0, std::max(m_BankCount - 1, 0));
        const YString a = BankName(i), b = BankName(i + 1);
        if (!BeginsWithNumber(a) || !BeginsWithNumber(b)) return out = nearestName;
        const double na = a.ToDouble(), nb = b.ToDouble(), d = p - i;
        const double n = m_ValueMode == kByBankNameInterpolated
                              ? na + d * (nb - na)
                              : std::max(na, 1e-10) * std::pow(std::max(nb, 1e-10) / std::max(na, 1e-10), d);
        const double magnitude = std::fabs(n);
        out = magnitude >= 1000.0 ? YString::FromInteger(int64_t(YRoundHalfEven(n)))
                                  : YString::FromDouble(n, magnitude >= 100.0 ? 1 : 2);
        if (n > 0.0001 && (a[0] == u'+' || b[0] == u'+'))
        {
            YString signedText("+");
            signedText.Append(out);
            out = signedText;
        }
        out.Append(UnitOf(a));
        return out;
    }
    case kByBankNumber: return out = YString::FromDouble(p + 1.0, 2);
    case kByBankNumberAndName:
    {
        out = YString::FromDouble(p + 1.0, 2);
        out.Append(u' ');
        out.Append(nearestName);
        return out;
    }
    case kExpression: return out = GetValueModeExpressions().FormatText(m_VMExpression, x, sampleRate);
    default: return out = FormatPercent(x);
    }
}

// ---- entry ----

double YMultiParameter::FirstTargetParameterValue(const YString& text)
{
    YMultiParameterTarget& first = *m_Targets[0];
    YParameterBase* parameter = first.HasValidTarget() && m_Owner ? m_Owner->GetParameter(first.GetTargetIndex()) : nullptr;
    return parameter ? parameter->TextToNormalized(text) : 0.0;
}

double YMultiParameter::BankTextToNormalized(const YString& text, bool& handled)
{
    handled = true;
    const int32_t span = GetBankSpan();
    // Without a span every text stands for bank 0.
    const auto position = [span](double bankPosition) { return span > 0 ? Limit01(bankPosition / span) : 0.0; };
    switch (m_ValueMode)
    {
    case kByFirstParameter:
    {
        YLock guard(m_TargetLock);
        if (m_Targets.GetCount() == 0) break;
        YMultiParameterTarget& first = *m_Targets[0];
        double t = FirstTargetParameterValue(text);
        if (first.IsShapeEnabled())
            t = FindCurveInput(t, 0.0, 1.0, [&](double v) { return first.ApplyShape(v); }, kCurveTolerance, kCurveTolerance);
        const double* v = first.m_BankValues;
        for (int32_t i = 0; i + 1 < std::min(m_BankCount, YMultiParameterTarget::kMaxBanks); ++i)
        {
            if (std::min(v[i], v[i + 1]) <= t + kSegmentTolerance && t <= std::max(v[i], v[i + 1]) + kSegmentTolerance)
            {
                const double f = std::fabs(v[i + 1] - v[i]) < kSegmentTolerance ? 0.0 : (t - v[i]) / (v[i + 1] - v[i]);
                return position(i + f);
            }
        }
        break;
    }
    case kByBankName:
    {
        int32_t best = 0, bestScore = 0;
        for (int32_t i = 0; i < m_BankCount; ++i)
        {
            const int32_t score = GetTextMatchScore(BankName(i), text);
            if (score > bestScore)
            {
                best = i;
                bestScore = score;
            }
        }
        return position(best);
    }
    case kByBankNamesWithPercents:
    case kByBankNumber:
    case kByBankNumberAndName: return position(text.ToDouble() - 1.0);
    case kByBankNameInterpolated:
    case kByBankNameInterpolatedLog:
    {
        const double typed = text.ToDouble();
        for (int32_t i = 0; i + 1 < m_BankCount; ++i)
        {
            const double a = BankName(i).ToDouble(), b = BankName(i + 1).ToDouble();
            double f;
            if (m_ValueMode == kByBankNameInterpolated)
            {
                // Two banks with the same number have no fraction between them.
                if (std::fabs(b - a) < 1e-8) continue;
                f = (typed - a) / (b - a);
            }
            else
                f = std::log(std::max(typed, 1e-10) / std::max(a, 1e-10)) / std::log(std::max(b, 1e-10) / std::max(a, 1e-10));
            if (f + kSegmentTolerance >= 0.0 && f <= 1.0000000001) return position(i + f);
        }
        break;
    }
    default: break;
    }
    handled = false;
    return 0.0;
}

double YMultiParameter::GeneralTextToNormalized(const YString& text)
{
    const double typed = text.ToDouble();
    switch (m_ValueMode)
    {
    case kExpression:
        return GetValueModeExpressions().ParseText(m_VMExpressionToValue, text, m_Owner ? m_Owner->GetSampleRate() : 0.0);
    case kByFirstParameter:
    {
        YLock guard(m_TargetLock);
        if (m_Targets.GetCount() == 0) break;
        const double t = FirstTargetParameterValue(text);
        return FindCurveInput(t, 0.0, 1.0, [this](double m) { return MapThroughFirstTarget(m); }, kCurveTolerance,
                              kCurveTolerance);
    }
    case kPercentsSigned: return typed * 0.005 + 0.5;
    default: break;
    }
    return typed * 0.01;
}

double YMultiParameter::TextToNormalized(const YString& text)
{
    YReentryFlag flag(m_EntryGuard);
    if (!flag.Entered()) return 0.0;
    if (m_Mode == kBanks && m_ValueMode >= kByFirstParameter && m_ValueMode <= kByBankNumberAndName)
    {
        bool handled = false;
        const double x = BankTextToNormalized(text, handled);
        if (handled) return x;
    }
    return GeneralTextToNormalized(text);
}
