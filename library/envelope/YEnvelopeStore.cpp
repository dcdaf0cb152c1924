// The stored form of an envelope: its node's attributes, the compact line form "ENVPRESET" for
// straight lines between range levels, and one "Point" sub-item per control point.
#include "core/YCriticalSection.h"
#include "core/YHashedKey.h"
#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "io/YStoreContextArray.h"
#include "envelope/YEnvelope.h"

#include <cmath>

namespace
{
YHashedKey Key(const char* literal) { return YHashedKey::FromLiteral(literal); }

void WriteInt8(YDataTreeNode& node, const char* key, int8_t value)
{
    YVariant v;
    v.SetInt8(value);
    node.SetAttribute(Key(key), v);
}

void WriteInt(YDataTreeNode& node, const char* key, int32_t value)
{
    YVariant v;
    v.SetInt(value);
    node.SetAttribute(Key(key), v);
}

void WriteDouble(YDataTreeNode& node, const char* key, double value)
{
    YVariant v;
    v.SetDouble(value);
    node.SetAttribute(Key(key), v);
}

const YVariant* Find(YDataTreeNode& node, const char* key)
{
    return node.HasAttribute(Key(key)) ? &node.GetCachedAttribute() : nullptr;
}

bool ReadBool(YDataTreeNode& node, const char* key, bool fallback)
{
    const YVariant* v = Find(node, key);
    return v ? v->AsBool() : fallback;
}

int32_t ReadInt(YDataTreeNode& node, const char* key, int32_t fallback)
{
    const YVariant* v = Find(node, key);
    return v ? v->AsInt() : fallback;
}

double ReadDouble(YDataTreeNode& node, const char* key, double fallback)
{
    const YVariant* v = Find(node, key);
    return v ? v->AsDouble() : fallback;
}

bool NearZero(double v) { return std::fabs(v) < 1e-10; }

// The level of a Y in the line form: 0 at MinY, 2 at MaxY, 1 in the middle, -1 elsewhere.
int32_t LevelOf(double y, double minY, double maxY)
{
    if (std::fabs(y - minY) < 1e-8) return 0;
    if (std::fabs(y - maxY) < 1e-8) return 2;
    if (std::fabs(y - (minY + maxY) * 0.5) < 1e-8) return 1;
    return -1;
}

double YOfLevel(int32_t level, double minY, double maxY)
{
    if (level == 0) return minY;
    if (level == 2) return maxY;
    return (minY + maxY) * 0.5;
}
}  // namespace

void YEnvelope::Store(const YStoreContext& context, bool validate)
{
    YLock lock(m_OwnerLock, true, context.IsStoring() ? 0 : 1);
    YDataTreeNode& node = *context.m_Node;

    if (context.IsStoring())
    {
        if (!m_Assignable) WriteInt8(node, "Assignable", 0);

        // The line form: a two-point straight line from one range level to another, as
        // ResetToLine makes it, in an envelope whose ranges and editor options are its owner's.
        if (!HasOption(StoreRanges) && m_Points.GetCount() == 2 && !m_DrawingMode && !m_SnapToGridX && !m_SnapToGridY &&
            m_OverrideUnitsX == 0 && m_OverrideUnitsY == 0)
        {
            const YEnvelopePoint& a = *m_Points[0];
            const YEnvelopePoint& b = *m_Points[1];
            const uint32_t needed = YEnvelopePoint::IntegralCurvature | YEnvelopePoint::Proportional;
            const bool line = std::fabs(a.m_X - m_MinX) < 1e-8 && std::fabs(b.m_X - m_MaxX) < 1e-8 &&
                              NearZero(a.m_Curvature) && NearZero(a.m_CurvatureX) && NearZero(a.m_SmoothX1) &&
                              NearZero(a.m_SmoothX2) && a.m_Type == YEnvelopeCurveType::Mode2 &&
                              a.m_SmoothingType == YEnvelopeSmoothingType::Mode1 && (a.m_Flags & needed) == needed &&
                              NearZero(b.m_SmoothX1) && NearZero(b.m_SmoothX2) &&
                              b.m_SmoothingType == YEnvelopeSmoothingType::Mode1 &&
                              (b.m_Flags & YEnvelopePoint::Proportional) != 0;
            const int32_t first = LevelOf(a.m_Y, m_MinY, m_MaxY);
            const int32_t second = LevelOf(b.m_Y, m_MinY, m_MaxY);
            if (line && first >= 0 && second >= 0)
            {
                WriteInt(node, "ENVPRESET", first + 4 * second);
                return;
            }
        }

        if (m_DrawingMode) WriteInt8(node, "DrawingMode", 1);
        if (m_SnapToGridX) WriteInt8(node, "SnapToGridX", 1);
        if (m_SnapToGridY) WriteInt8(node, "SnapToGridY", 1);
        if (m_OverrideUnitsX != 0) WriteInt(node, "OverrideUnitsX", m_OverrideUnitsX);
        if (m_OverrideUnitsY != 0) WriteInt(node, "OverrideUnitsY", m_OverrideUnitsY);
        if (HasOption(StoreRanges))
        {
            if (!NearZero(m_MinX)) WriteDouble(node, "MinX", m_MinX);
            if (!NearZero(m_MinY)) WriteDouble(node, "MinY", m_MinY);
            if (!NearZero(m_MaxX - 1.0)) WriteDouble(node, "MaxX", m_MaxX);
            if (!NearZero(m_MaxY - 1.0)) WriteDouble(node, "MaxY", m_MaxY);
        }
        context.StoreArray(m_Points, YString("Point"), true);
        return;
    }

    m_Assignable = ReadBool(node, "Assignable", true);
    if (const YVariant* preset = Find(node, "ENVPRESET"))
    {
        const int32_t code = preset->AsInt();
        const double y0 = YOfLevel(code & 3, m_MinY, m_MaxY);
        const double y1 = YOfLevel((code >> 2) & 3, m_MinY, m_MaxY);
        ClearPoints();
        BumpChangeCounter();
        ResetToLine(y0, y1);
        m_DrawingMode = m_SnapToGridX = m_SnapToGridY = 0;
        m_OverrideUnitsX = m_OverrideUnitsY = 0;
    }
    else
    {
        m_DrawingMode = ReadBool(node, "DrawingMode", false);
        m_SnapToGridX = ReadBool(node, "SnapToGridX", false);
        m_SnapToGridY = ReadBool(node, "SnapToGridY", false);
        m_OverrideUnitsX = ReadInt(node, "OverrideUnitsX", 0);
        m_OverrideUnitsY = ReadInt(node, "OverrideUnitsY", 0);
        if (HasOption(StoreRanges))
        {
            m_MinX = ReadDouble(node, "MinX", 0.0);
            m_MinY = ReadDouble(node, "MinY", 0.0);
            m_MaxX = ReadDouble(node, "MaxX", 1.0);
            m_MaxY = ReadDouble(node, "MaxY", 1.0);
        }
        context.StoreArray(m_Points, YString("Point"), true);

        // A preset written with other ranges is fitted into the owner's fixed ranges. A stored
        // range of no width cannot be mapped from; its axis keeps the stored coordinates.
        if (!HasOption(StoreRanges) && context.IsPresetTree())
        {
            const double sMinX = ReadDouble(node, "MinX", m_MinX), sMaxX = ReadDouble(node, "MaxX", m_MaxX);
            const double sMinY = ReadDouble(node, "MinY", m_MinY), sMaxY = ReadDouble(node, "MaxY", m_MaxY);
            const bool fitX = sMaxX != sMinX, fitY = sMaxY != sMinY;
            for (int32_t i = 0; i < m_Points.GetCount(); ++i)
            {
                YEnvelopePoint& p = *m_Points[i];
                if (fitX) p.m_X = m_MinX + (p.m_X - sMinX) * (m_MaxX - m_MinX) / (sMaxX - sMinX);
                if (fitY) p.m_Y = m_MinY + (p.m_Y - sMinY) * (m_MaxY - m_MinY) / (sMaxY - sMinY);
            }
        }
    }

    if (validate) Update();
    if (!HasOption(UsePublished))
    {
        for (int32_t i = 0; i + 1 < m_Points.GetCount(); ++i)
        {
            while (i + 1 < m_Points.GetCount())
            {
                const YEnvelopePoint& a = *m_Points[i];
                const YEnvelopePoint& b = *m_Points[i + 1];
                const uint32_t fixedBits = YEnvelopePoint::FixedX | YEnvelopePoint::FixedY;
                if (std::fabs(a.m_X - b.m_X) < 1e-10 && std::fabs(a.m_Y - b.m_Y) < 1e-10 &&
                    (a.m_Flags & fixedBits) == (b.m_Flags & fixedBits))
                    RemovePoint(i + 1, false, true);
                else
                    break;
            }
        }
    }
    BumpChangeCounter();
}
