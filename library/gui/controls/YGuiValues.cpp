#include "gui/controls/YGuiValues.h"

#include "core/YHashedKey.h"
#include "core/YRounding.h"
#include "core/YStaticNameTable.h"
#include "core/YValueText.h"
#include "graphics/YImageRef.h"
#include "io/YDataTreeNode.h"

#include <algorithm>
#include <cmath>

namespace
{
const char* const kPriorityNames[YValueThreadPriority::kCount] = {"Idle",    "Lowest",  "Low",     "Normal",
                                                                  "High",    "Highest", "Critical"};
YStaticNameTable<YValueThreadPriority::kCount> s_PriorityNames(kPriorityNames);

int32_t LimitPriority(int32_t index) { return std::clamp(index, 0, YValueThreadPriority::kCount - 1); }
}  // namespace

YValueThreadPriority::YValueThreadPriority(int32_t* variable) : m_Value(variable ? variable : &m_Own) {}

int32_t YValueThreadPriority::IndexOfName(const YString& text)
{
    if (text.IsEmpty()) return kNormal;
    const int32_t index = s_PriorityNames.Find(text);
    return index < 0 ? kNormal : index;
}

YString YValueThreadPriority::NameOf(int32_t index) { return YString::FromCString(kPriorityNames[LimitPriority(index)]); }

int32_t YValueThreadPriority::IndexOf(double x)
{
    const int32_t i = YRoundToInt32(x * kCount - 0.5);
    return i == INT32_MIN ? 0 : LimitPriority(i);
}

void YValueThreadPriority::LoadDefinition(YDataTreeNode& node)
{
    LoadId(node);
    const YHashedKey defaultKey = YHashedKey::FromLiteral("default");
    const YHashedKey valueKey = YHashedKey::FromLiteral("value");
    const YString none;
    const bool hasDefault = node.HasAttribute(defaultKey);
    if (hasDefault)
    {
        m_Default = IndexOfName(node.GetAttributeString(defaultKey, none));
        *m_Value = m_Default;
        m_Changed = 1;
    }
    if (node.HasAttribute(valueKey))
    {
        *m_Value = IndexOfName(node.GetAttributeString(valueKey, none));
        m_Changed = 1;
        if (!hasDefault) m_Default = *m_Value;
    }
    Clamp();
}

bool YValueThreadPriority::ResetToDefault()
{
    const int32_t old = Get();
    *m_Value = m_Default;
    m_Changed = 1;
    Clamp();
    return Get() != old;
}

bool YValueThreadPriority::ParseText(const YString& text)
{
    const int32_t index = IndexOfName(text);
    m_Changed = 1;
    if (index == *m_Value) return false;
    *m_Value = index;
    return true;
}

void YValueThreadPriority::Clamp()
{
    const int32_t limited = LimitPriority(*m_Value);
    if (limited == *m_Value) return;
    *m_Value = limited;
    m_Changed = 1;
}

bool YValueThreadPriority::Step(int32_t n, int32_t shift)
{
    (void)shift;
    const int32_t old = Get();
    *m_Value = LimitPriority(int32_t(std::clamp<int64_t>(int64_t(old) + n, INT32_MIN, INT32_MAX)));
    m_Changed = 1;
    return Get() != old;
}

double YValueThreadPriority::ValueToNormalized(double value) const
{
    const double index = std::clamp(value, 0.0, double(kCount - 1));
    return index * (1.0 / 6.0);
}

bool YValueThreadPriority::SetNormalized(double x)
{
    m_Changed = 1;
    const int32_t index = IndexOf(x);
    const bool changed = index != *m_Value;
    if (changed) *m_Value = index;
    Clamp();
    return changed;
}

YImageRef YValueThreadPriority::StepLabel(int32_t i) const { return YImageRef(NameOf(i), YImageRef::kSingleLineCentred); }

// ---- percent over a float ----

YValuePercentFloat::YValuePercentFloat(float* variable) : YValueFloat(variable, 0.0f, 1.0f)
{
    m_Fine = 0.00025f;
    m_Coarse = 0.0025f;
}

YString YValuePercentFloat::FormatValue() const { return FormatPercent(double(Get())); }

bool YValuePercentFloat::ParseText(const YString& text)
{
    const float old = Get();
    Set(float(text.ToDouble() * 0.01));
    Clamp();
    const float now = Get();
    return !std::isnan(now) && !std::isnan(old) && now != old;
}

YString YValuePercentFloat::NormalizedToText(double x) const { return FormatPercent(NormalizedToValue(x)); }
