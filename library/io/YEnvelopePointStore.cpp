// The stored form of one control point: a "Point" sub-item whose attributes are written only where
// they differ from their defaults, and read back from the current or the two older flag forms.
#include "core/YHashedKey.h"
#include "core/YKeywordTableT.h"
#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "io/YEnvelopePoint.h"
#include "io/YStoreContext.h"

#include <cmath>

namespace
{
const char* const kCurveTypeNames[kEnvelopeCurveTypeCount] = {
    "Mode 1", "Mode 2", "Mode 3", "Free 1", "Double 1", "Double 2", "Smooth 1",
    "Smooth 2", "Stairs", "Pulses", "Saw", "Triangles", "Sines",
};
const char* const kSmoothingTypeNames[2] = {"Mode 1", "Mode 2"};

YKeywordTableT<kEnvelopeCurveTypeCount> s_CurveTypes(kCurveTypeNames);
YKeywordTableT<2> s_SmoothingTypes(kSmoothingTypeNames);

// The curve type a point stores no "Type" for: Mode3 when it is curved, else Mode2.
YEnvelopeCurveType DefaultType(double curvature)
{
    return std::fabs(curvature) >= 1e-10 ? YEnvelopeCurveType::Mode3 : YEnvelopeCurveType::Mode2;
}

void WriteDouble(YDataTreeNode& node, const char* key, double value)
{
    YVariant v;
    v.SetDouble(value);
    node.SetAttribute(YHashedKey::FromLiteral(key), v);
}

void WriteText(YDataTreeNode& node, const char* key, const char* text)
{
    YVariant v;
    v.SetText(YString::FromCString(text));
    node.SetAttribute(YHashedKey::FromLiteral(key), v);
}

// The attribute's value, or null when the node has none.
const YVariant* Find(YDataTreeNode& node, const char* key)
{
    return node.HasAttribute(YHashedKey::FromLiteral(key)) ? &node.GetCachedAttribute() : nullptr;
}

double ReadDouble(YDataTreeNode& node, const char* key)
{
    const YVariant* v = Find(node, key);
    return v ? v->AsDouble() : 0.0;
}

double ClampUnit(double v)
{
    if (v > 1.0) return 1.0;
    if (v < -1.0) return -1.0;
    return v;
}
}  // namespace

const char* YEnvelopePoint::GetCurveTypeName(YEnvelopeCurveType type)
{
    const int32_t t = int32_t(type);
    return t >= 0 && t < kEnvelopeCurveTypeCount ? kCurveTypeNames[t] : "";
}

YKeywordTableT<kEnvelopeCurveTypeCount>& YEnvelopePoint::CurveTypeTable() { return s_CurveTypes; }
YKeywordTableT<2>& YEnvelopePoint::SmoothingTypeTable() { return s_SmoothingTypes; }

void YEnvelopePoint::Store(const YStoreContext& context)
{
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
    {
        if (std::fabs(m_X) >= 1e-10) WriteDouble(node, "x", m_X);
        if (std::fabs(m_Y) >= 1e-10) WriteDouble(node, "y", m_Y);
        if (std::fabs(m_Curvature) >= 1e-10) WriteDouble(node, "c", m_Curvature);
        if (std::fabs(m_CurvatureX) >= 1e-10) WriteDouble(node, "cx", m_CurvatureX);
        if (m_Type != DefaultType(m_Curvature)) WriteText(node, "Type", GetCurveTypeName(m_Type));
        YVariant flags;
        flags.SetInt8(int8_t(uint8_t(m_Flags)));
        node.SetAttribute(YHashedKey::FromLiteral("FlagsB"), flags);
        if (m_SmoothingType == YEnvelopeSmoothingType::Mode2) WriteText(node, "SmoothingType", "Mode 2");
        if (std::fabs(m_SmoothX1) >= 1e-10) WriteDouble(node, "SmoothX1", m_SmoothX1);
        if (m_Flags & LockSides)
            m_SmoothX2 = m_SmoothX1;
        else if (std::fabs(m_SmoothX2) >= 1e-10)
            WriteDouble(node, "SmoothX2", m_SmoothX2);
        return;
    }

    m_X = ReadDouble(node, "x");
    m_Y = ReadDouble(node, "y");
    m_Curvature = ClampUnit(ReadDouble(node, "c"));
    m_CurvatureX = ClampUnit(ReadDouble(node, "cx"));

    m_Type = DefaultType(m_Curvature);
    if (const YVariant* type = Find(node, "Type"))
    {
        YString text;
        type->ToString(text);
        const int32_t index = text.GetLength() == 0 ? -1 : s_CurveTypes.Find(text);
        m_Type = index < 0 ? YEnvelopeCurveType::Mode2 : YEnvelopeCurveType(index);
    }

    if (const YVariant* v = Find(node, "FlagsB"))
        m_Flags = uint32_t(v->AsInt()) & 0xFFu;
    else if (const YVariant* older = Find(node, "Flags"))
        m_Flags = (uint32_t(older->AsInt()) & 0xFFu) | IntegralCurvature;
    else
    {
        const YVariant* fixed = Find(node, "fixed");
        m_Flags = ((fixed ? uint32_t(fixed->AsInt()) : 0u) & 0xFFu) | LockSides | Proportional;
    }

    m_SmoothingType = YEnvelopeSmoothingType::Mode1;
    if (const YVariant* smoothing = Find(node, "SmoothingType"))
    {
        YString text;
        smoothing->ToString(text);
        if (text.GetLength() != 0 && s_SmoothingTypes.Find(text) == 1) m_SmoothingType = YEnvelopeSmoothingType::Mode2;
    }

    m_SmoothX1 = ReadDouble(node, "SmoothX1");
    m_SmoothX2 = (m_Flags & LockSides) ? m_SmoothX1 : ReadDouble(node, "SmoothX2");
}
