#include "parameters/YValue.h"

#include "graphics/YImageRef.h"
#include "parameters/YValueRangeDefinition.h"
#include "parameters/YIntegerSteps.h"
#include "core/YFormat.h"
#include "core/YRounding.h"
#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"

#include <algorithm>
#include <climits>
#include <cmath>

const YValue::Kind YValue::kDoubleKind = {"double"};
const YValue::Kind YValue::kIntKind = {"int"};
const YValue::Kind YValue::kMenuKind = {"menu"};

// ---- YValue ---------------------------------------------------------------------------------

YValue::YValue() { m_Name.SetLiteral("value"); }

YValue::~YValue()
{
    if (m_AttachmentKind == 2) delete m_Attachment;
}

void YValue::SetAttachment(YValueAttachment* object, bool owned)
{
    if (m_AttachmentKind == 2 && m_Attachment != object) delete m_Attachment;
    m_Attachment = object;
    m_AttachmentKind = object && owned ? 2 : 0;
}

void YValue::Store(const YStoreContext& context)
{
    const YHashedKey key = YHashedKey::FromText(m_Name);
    if (context.IsStoring())
    {
        if (IsDefault()) return;
        YVariant text;
        text.SetText(ToText());
        context.m_Node->SetAttribute(key, text);
        return;
    }
    if (context.m_Node->HasAttribute(key))
    {
        YString text;
        context.m_Node->GetAttribute(key).ToString(text);
        FromText(text);
    }
    else
        ResetToDefault();
}

void YValue::LoadDefinition(YDataTreeNode& node) { LoadId(node); }

void YValue::LoadId(YDataTreeNode& node)
{
    const YHashedKey key = YHashedKey::FromLiteral("id");
    if (!node.HasAttribute(key)) return;
    YString text;
    node.GetAttribute(key).ToString(text);
    m_Name = YString4(text);
}

bool YValue::SetStep(int32_t i)
{
    const int32_t d = GetStepCount();
    return SetNormalized(d < 2 ? 0.0 : double(i) / double(d - 1));
}

// ---- YValueInt ------------------------------------------------------------------------------

YValueInt::YValueInt() : m_Value(&m_Own) {}

YValueInt::YValueInt(const YValueBindingT<int32_t>& binding, int32_t min, int32_t max) : m_Value(&m_Own)
{
    if (binding.m_Pointer && binding.m_Pointer != &binding.m_Storage)
        m_Value = binding.m_Pointer;
    else if (binding.m_Changed)
        m_Own = binding.m_Storage;
    m_Min = min;
    m_Max = max;
    m_Default = *m_Value;
    UpdateSteps();
}

void YValueInt::SetRange(int32_t min, int32_t max)
{
    m_Min = min;
    m_Max = max;
    UpdateSteps();
}

YString YValueInt::FormatInteger(int32_t value) const
{
    if (m_Format.IsEmpty()) return YString::FromInteger(value);
    YFormat format{YString(m_Format)};
    format.AddInteger(value);
    return format.GetText();
}

YString YValueInt::ToText() const { return YString::FromInteger(Get()); }

bool YValueInt::ReadInteger(const YString& text, int32_t& value) const
{
    if (!m_Format.IsEmpty())
    {
        YFormatScanner scanner(YString(m_Format), text);
        int32_t v = 0;
        scanner.ReadInt(v);
        if (scanner.GetFieldCount() != 1) return false;
        value = v;
        return true;
    }
    // An optional "-" and the decimal digits that follow; no digits give 0.
    int32_t i = 0;
    const bool negative = text.GetLength() > 0 && text[0] == u'-';
    if (negative) ++i;
    int64_t v = 0;
    for (; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        v = std::min<int64_t>(v * 10 + (text[i] - u'0'), int64_t(INT32_MAX) + 1);
    v = negative ? -v : v;
    value = int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    return true;
}

void YValueInt::FromText(const YString& text)
{
    int32_t v = 0;
    // The storage text is always plain decimal.
    int32_t i = 0;
    const bool negative = text.GetLength() > 0 && text[0] == u'-';
    if (negative) ++i;
    int64_t n = 0;
    for (; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        n = std::min<int64_t>(n * 10 + (text[i] - u'0'), int64_t(INT32_MAX) + 1);
    v = int32_t(std::clamp<int64_t>(negative ? -n : n, INT32_MIN, INT32_MAX));
    Set(v);
    Clamp();
}

bool YValueInt::ResetToDefault()
{
    const int32_t old = Get();
    Set(m_Default);
    Clamp();
    return Get() != old;
}

void YValueInt::Store(const YStoreContext& context)
{
    YValue::Store(context);
    Clamp();
}

void YValueInt::LoadDefinition(YDataTreeNode& node)
{
    LoadId(node);
    LoadRangeDefinition(node, [](const YVariant& v) { return v.AsInt(); }, m_Min, m_Max, m_Default, *this);
    LoadFormatDefinition(node, m_Format);
    UpdateSteps();
}

YString YValueInt::FormatValue() const { return FormatInteger(Get()); }

bool YValueInt::ParseText(const YString& text)
{
    const int32_t old = Get();
    int32_t v = 0;
    if (!ReadInteger(text, v)) return false;
    Set(v);
    Clamp();
    return Get() != old;
}

void YValueInt::Clamp()
{
    if (*m_Value > m_Max) *m_Value = m_Max, m_Changed = 1;
    if (*m_Value < m_Min) *m_Value = m_Min, m_Changed = 1;
}

bool YValueInt::Step(int32_t n, int32_t shift)
{
    const int32_t old = Get();
    const int64_t unit = YIntegerSteps::StepUnit(m_Fine, m_Coarse, shift);
    Set(int32_t(std::clamp<int64_t>(old + n * unit, INT32_MIN, INT32_MAX)));
    Clamp();
    return Get() != old;
}

bool YValueInt::StepWheel(int32_t delta)
{
    const int32_t old = Get();
    Set(int32_t(std::clamp<int64_t>(old + YIntegerSteps::WheelMove(delta, m_Fine), INT32_MIN, INT32_MAX)));
    Clamp();
    return Get() != old;
}

double YValueInt::ValueToNormalized(double value) const
{
    if (m_Max == m_Min) return 0.0;
    return InverseCurve(std::clamp((value - m_Min) / double(m_Max - m_Min), 0.0, 1.0));
}

double YValueInt::GetNormalized() const { return m_Max == m_Min ? 0.0 : ValueToNormalized(Get()); }

int32_t YValueInt::NormalizedToValue(double x) const
{
    return int32_t(m_Min + double(m_Max - m_Min) * Curve(x) + 0.5);
}

bool YValueInt::SetNormalized(double x)
{
    const int32_t old = Get();
    Set(NormalizedToValue(x));
    Clamp();
    return Get() != old;
}

YString YValueInt::NormalizedToText(double x) const { return FormatInteger(NormalizedToValue(x)); }

double YValueInt::TextToNormalized(const YString& text) const
{
    int32_t v = 0;
    if (!ReadInteger(text, v)) return 0.0;
    return ValueToNormalized(v);
}

void YValueInt::UpdateSteps()
{
    Clamp();
    const int32_t fine = int32_t((double(m_Max) - double(m_Min)) * 0.00025);
    m_Fine = fine < 2 ? 1 : fine;
    m_Coarse = 10 * m_Fine;
}

// ---- YValueMenu -----------------------------------------------------------------------------

YValueMenu::YValueMenu() : m_Index(&m_Own), m_Items(&m_OwnItems) { m_EditorFlag = 1; }

void YValueMenu::SetItems(const char* const* const* items, int32_t count)
{
    m_Items = items ? items : &m_OwnItems;
    m_Count = count;
}

void YValueMenu::SetItems(const char* const* items, int32_t count)
{
    m_OwnItems = items;
    m_Items = &m_OwnItems;
    m_Count = count;
}

YString YValueMenu::GetItemText(int32_t index) const
{
    if (index < 0 || index >= m_Count || *m_Items == nullptr) return YString();
    return YString::FromCString((*m_Items)[index]);
}

int32_t YValueMenu::FindItem(const YString& text) const
{
    for (int32_t i = 0; i < m_Count; ++i)
        if (*m_Items && text.CompareNoCase(YString::FromCString((*m_Items)[i])) == 0) return i;
    return -1;
}

void YValueMenu::FromText(const YString& text)
{
    ParseText(text);
    Clamp();
}

bool YValueMenu::ResetToDefault()
{
    const int32_t old = Get();
    Set(m_Default);
    return Get() != old;
}

void YValueMenu::Store(const YStoreContext& context)
{
    YValue::Store(context);
    Clamp();
}

YString YValueMenu::FormatValue() const
{
    if (m_Count <= 0) return YString();
    return GetItemText(std::clamp(Get(), 0, m_Count - 1));
}

bool YValueMenu::ParseText(const YString& text)
{
    const int32_t i = FindItem(text);
    if (i < 0) return false;
    const int32_t old = Get();
    Set(i);
    return i != old;
}

void YValueMenu::Clamp()
{
    int32_t i = Get();
    if (m_Count <= 0 || i < 0)
        i = 0;
    else if (i >= m_Count)
        i = m_Count - 1;
    Set(i);
}

bool YValueMenu::Step(int32_t n, int32_t)
{
    const int32_t old = Get();
    Set(old + n);
    Clamp();
    return Get() != old;
}

bool YValueMenu::StepWheel(int32_t delta)
{
    const int32_t magnitude = std::max(std::abs(delta) / 4, 1);
    return Step(delta < 0 ? -magnitude : delta > 0 ? magnitude : 0, 0);
}

int32_t YValueMenu::IndexOf(double x) const
{
    const int32_t i = YRoundToInt32(double(m_Count) * x - 0.5);
    if (i < 1) return 0;
    return std::min(i, m_Count - 1 < 0 ? 0 : m_Count - 1);
}

double YValueMenu::NormalizedOf(int32_t index) const
{
    if (m_Count < 2) return 0.0;
    return double(std::clamp(index, 0, m_Count - 1)) / double(m_Count - 1);
}

bool YValueMenu::SetNormalized(double x)
{
    const int32_t old = Get();
    Set(IndexOf(x));
    Clamp();
    return Get() != old;
}

YString YValueMenu::NormalizedToText(double x) const { return GetItemText(IndexOf(x)); }

double YValueMenu::TextToNormalized(const YString& text) const
{
    const int32_t i = FindItem(text);
    return i < 0 ? 0.0 : NormalizedOf(i);
}

YImageRef YValue::GetTextLabel() const { return YImageRef(GetText(), YImageRef::kSingleLineCentred); }

YImageRef YValue::NormalizedToLabel(double x) const
{
    return YImageRef(NormalizedToText(x), YImageRef::kSingleLineCentred);
}

YImageRef YValue::StepLabel(int32_t i) const
{
    const int32_t d = GetStepCount();
    return NormalizedToLabel(d < 2 ? 0.0 : double(i) / double(d - 1));
}

YImageRef YValueMenu::StepLabel(int32_t i) const { return YImageRef(GetItemText(i), YImageRef::kSingleLineCentred); }

bool YValueMenu::SetStep(int32_t i)
{
    const int32_t old = Get();
    Set(i);
    return i != old;
}
