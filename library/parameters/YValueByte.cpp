#include "parameters/YValueByte.h"

#include "parameters/YValueRangeDefinition.h"
#include "parameters/YIntegerSteps.h"
#include "core/YFormat.h"
#include "core/YHashedKey.h"
#include "core/YVariant.h"
#include "io/YDataTreeNode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// An 8-bit attribute keeps its number, a text gives the low byte of its decimal number, other
// numbers give 0 or 1.
int8_t ByteOf(const YVariant& v)
{
    if (v.GetType() == YVariant::kInt8 || v.GetType() == YVariant::kText) return int8_t(v.AsInt());
    return v.AsBool() ? 1 : 0;
}

// An optional '-' and the decimal digits that follow (none: 0).
int64_t ReadDecimal(const YString& text)
{
    int32_t i = 0;
    const bool negative = text.GetLength() > 0 && text[0] == u'-';
    if (negative) ++i;
    int64_t v = 0;
    for (; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9'; ++i) v = std::min<int64_t>(v * 10 + (text[i] - u'0'), INT32_MAX);
    return negative ? -v : v;
}
}  // namespace

// ---- YValueByte -----------------------------------------------------------------------------

YValueByte::YValueByte() = default;

void YValueByte::SetRange(int8_t min, int8_t max)
{
    m_Min = min;
    m_Max = max;
    UpdateSteps();
}

void YValueByte::FromText(const YString& text)
{
    Set(text.IsEmpty() || text[0] == u'0' ? 0 : 1);
    Clamp();
}

bool YValueByte::ResetToDefault()
{
    const int8_t old = Get();
    Set(m_Default);
    Clamp();
    return Get() != old;
}

void YValueByte::LoadDefinition(YDataTreeNode& node)
{
    LoadId(node);
    LoadRangeDefinition(node, [](const YVariant& v) { return ByteOf(v); }, m_Min, m_Max, m_Default, *this);
    LoadFormatDefinition(node, m_Format);
    UpdateSteps();
}

YString YValueByte::FormatByte(int32_t value) const
{
    if (m_Format.IsEmpty()) return YString::FromInteger(value);
    YFormat format{YString(m_Format)};
    format.AddInteger(value);
    return format.GetText();
}

YString YValueByte::FormatValue() const { return FormatByte(Get()); }

bool YValueByte::ParseText(const YString& text)
{
    if (m_Format.IsEmpty())
    {
        const int8_t old = Get();
        FromText(text);
        return Get() != old;
    }
    YFormatScanner scanner(YString(m_Format), text);
    int8_t v = 0;
    scanner.ReadInt8(v);
    if (scanner.GetFieldCount() != 1) return false;
    const int8_t old = Get();
    Set(v);
    Clamp();
    return Get() != old;
}

void YValueByte::Clamp()
{
    if (*m_Value > m_Max) *m_Value = m_Max, m_Changed = 1;
    if (*m_Value < m_Min) *m_Value = m_Min, m_Changed = 1;
}

bool YValueByte::Step(int32_t n, int32_t shift)
{
    const int8_t old = Get();
    const int64_t unit = YIntegerSteps::StepUnit(m_Fine, m_Coarse, shift);
    Set(int8_t(std::clamp<int64_t>(old + n * unit, INT8_MIN, INT8_MAX)));
    Clamp();
    return Get() != old;
}

bool YValueByte::StepWheel(int32_t delta)
{
    const int8_t old = Get();
    Set(int8_t(std::clamp<int64_t>(old + YIntegerSteps::WheelMove(delta, m_Fine), INT8_MIN, INT8_MAX)));
    Clamp();
    return Get() != old;
}

double YValueByte::ValueToNormalized(double value) const
{
    if (m_Max == m_Min) return 0.0;
    return std::clamp((value - m_Min) / double(m_Max - m_Min), 0.0, 1.0);
}

int8_t YValueByte::NormalizedToValue(double x) const
{
    return int8_t(std::clamp<double>(m_Min + std::trunc(double(m_Max - m_Min) * x + 0.5), INT8_MIN, INT8_MAX));
}

bool YValueByte::SetNormalized(double x)
{
    const int8_t old = Get();
    Set(NormalizedToValue(x));
    Clamp();
    return Get() != old;
}

YString YValueByte::NormalizedToText(double x) const { return FormatByte(NormalizedToValue(x)); }

double YValueByte::TextToNormalized(const YString& text) const
{
    if (m_Format.IsEmpty()) return ValueToNormalized(text.IsEmpty() || text[0] == u'0' ? 0 : 1);
    YFormatScanner scanner(YString(m_Format), text);
    int8_t v = 0;
    scanner.ReadInt8(v);
    return ValueToNormalized(v);
}

void YValueByte::UpdateSteps()
{
    Clamp();
    const int32_t fine = int32_t((double(m_Max) - double(m_Min)) * 0.00025);
    m_Fine = int8_t(fine < 2 ? 1 : std::min(fine, 12));
    m_Coarse = int8_t(10 * m_Fine);
}

void YValueByte::NormalizedToValues(double* block, int32_t n) const
{
    const double k = double(m_Max) - double(m_Min), c = m_Min;
    for (int32_t i = 0; i < n; ++i) block[i] = block[i] * k + c;
}

void YValueByte::NormalizedToValues(float* block, int32_t n) const
{
    const float k = float(m_Max) - float(m_Min), c = m_Min;
    for (int32_t i = 0; i < n; ++i) block[i] = block[i] * k + c;
}

// ---- YValuePowerOfTwo -----------------------------------------------------------------------

int32_t YValuePowerOfTwo::ExponentOf(const YString& text)
{
    int64_t v = ReadDecimal(text);
    int32_t exponent = 0;
    while (v >= 2)
    {
        v >>= 1;
        ++exponent;
    }
    return exponent;
}

YString YValuePowerOfTwo::FormatPower(int32_t exponent) const
{
    const int64_t power = int64_t(1) << (uint32_t(exponent) & 31u);
    if (GetFormat().IsEmpty()) return YString::FromInteger(power);
    YFormat format{YString(GetFormat())};
    format.AddInteger(power);
    return format.GetText();
}

bool YValuePowerOfTwo::ParseText(const YString& text)
{
    const int32_t old = Get();
    Set(ExponentOf(text));
    Clamp();
    return Get() != old;
}

YString YValuePowerOfTwo::NormalizedToText(double x) const
{
    return FormatPower(int32_t(std::lround(m_Min + double(m_Max - m_Min) * x)));
}

double YValuePowerOfTwo::TextToNormalized(const YString& text) const { return ValueToNormalized(ExponentOf(text)); }
