#include "envelope/YEnvelope.h"

#include "core/YMergeSort.h"
#include "core/YRandom48.h"
#include "envelope/YEnvelopeEvaluator.h"

#include <cmath>
#include <cstring>

const YEnvelopeCurveTypeEntry YEnvelopeCurveTypeInfo[kEnvelopeCurveTypeCount] = {
    {6, "Fastest, minimal curvature freedom."},
    {6, "Fast, average curvature freedom."},
    {6, "Very slow, very high curvature freedom."},
    {3, "Normal speed, curvature adjustable in both axes."},
    {6, "Double curved shape."},
    {6, "Double curved shape with high curvature."},
    {4, "Fast, no curvature, provides smooth connection between neighbouring segments."},
    {4, "Fast, no curvature, provides smooth connection between neighbouring segments."},
    {2, "Stairs-like image, curvature controls the number of stairs."},
    {2, "Pulses, curvature controls the number of pulses."},
    {2, "Saw, curvature controls the number of saw teeth."},
    {2, "Triangles, curvature controls the number of triangles."},
    {2, "Sines, curvature controls the number of waves."},
};

namespace
{
// The counter's start value: a 32-bit draw, which is never 0xFFFFFFFF, so never -1.
int32_t RandomCounter() { return int32_t(YRandom48::Next()); }

// Order of two points for the stable merge sort: the right one first when it lies more than 1e-10
// before the left one; within 1e-10 (or not comparable) a fully fixed point goes first, the
// left one when both or neither are.
bool RightFirst(const YEnvelopePoint& l, const YEnvelopePoint& r)
{
    const double d = l.m_X - r.m_X;
    if (d > 1e-10) return true;
    if (d < -1e-10) return false;
    if (l.IsFullyFixed()) return false;
    return r.IsFullyFixed();
}

// The X order fingerprint that tells Validate whether a published X moved.
uint64_t HashX(const YEnvelopePointArray& points)
{
    uint64_t h = 0;
    for (int32_t i = 0; i < points.GetCount(); ++i)
    {
        uint64_t bits;
        std::memcpy(&bits, &points[i]->m_X, sizeof(bits));
        h = (h - 0x123456789ull) ^ bits;
    }
    return h;
}

// Clamps into [lo, hi]; a NaN becomes lo.
double Clamp(double v, double lo, double hi)
{
    if (v > hi) v = hi;
    if (!(v >= lo)) v = lo;
    return v;
}
}  // namespace

bool YEnvelope::RightPointFirst(const YEnvelopePoint& left, const YEnvelopePoint& right) { return RightFirst(left, right); }

YEnvelope::YEnvelope() : m_ChangeCounter(RandomCounter()) {}

YEnvelope::YEnvelope(const YEnvelope& source)
    : m_ChangeCounter(source.m_ChangeCounter),
      m_OwnerLock(source.m_OwnerLock),
      m_MinX(source.m_MinX),
      m_MaxX(source.m_MaxX),
      m_MinY(source.m_MinY),
      m_MaxY(source.m_MaxY),
      m_BaseY(source.m_BaseY),
      m_OverrideUnitsX(source.m_OverrideUnitsX),
      m_OverrideUnitsY(source.m_OverrideUnitsY),
      m_SnapToGridX(source.m_SnapToGridX),
      m_SnapToGridY(source.m_SnapToGridY),
      m_DrawingMode(source.m_DrawingMode),
      m_Assignable(source.m_Assignable),
      m_Options(source.m_Options)
{
    m_Points.Assign(source.m_Points);
    std::memcpy(static_cast<void*>(m_PublishedPoints), source.m_PublishedPoints, sizeof(m_PublishedPoints));
}

YEnvelope::~YEnvelope() = default;

YEnvelope& YEnvelope::Assign(const YEnvelope& source)
{
    if (&source == this) return *this;
    AssignPoints(source.m_Points);
    m_MinX = source.m_MinX;
    m_MaxX = source.m_MaxX;
    m_MinY = source.m_MinY;
    m_MaxY = source.m_MaxY;
    m_BaseY = source.m_BaseY;
    m_OverrideUnitsX = source.m_OverrideUnitsX;
    m_OverrideUnitsY = source.m_OverrideUnitsY;
    m_DrawingMode = source.m_DrawingMode;
    m_SnapToGridX = source.m_SnapToGridX;
    m_SnapToGridY = source.m_SnapToGridY;
    m_Options = uint8_t((m_Options & ~0x0F) | (source.m_Options & 0x0E));
    std::memcpy(static_cast<void*>(m_PublishedPoints), source.m_PublishedPoints, sizeof(m_PublishedPoints));
    m_Assignable = 1;
    m_ChangeCounter = RandomCounter();
    return *this;
}

void YEnvelope::AssignPoints(const YEnvelopePointArray& other)
{
    if (m_Reserved == 0)
    {
        m_Points.Assign(other);
        return;
    }
    if (&other == &m_Points) return;
    ClearPoints();
    for (int32_t i = 0; i < other.GetCount(); ++i)
    {
        std::unique_ptr<YEnvelopePoint> copy = TakeRecord();
        std::memcpy(static_cast<void*>(copy.get()), other[i], sizeof(YEnvelopePoint));
        m_Points.Append(std::move(copy));
    }
}

void YEnvelope::ReservePoints(int32_t count)
{
    if (count <= m_Reserved) return;
    m_Points.Reserve(count);
    m_Spare.Reserve(count);
    while (m_Points.GetCount() + m_Spare.GetCount() < count) m_Spare.Append(std::make_unique<YEnvelopePoint>());
    m_Reserved = count;
}

void YEnvelope::ClearPoints()
{
    if (m_Reserved == 0)
    {
        m_Points.Clear();
        return;
    }
    while (m_Points.GetCount() > 0) ReleaseRecord(m_Points.Remove(m_Points.GetCount() - 1, false));
}

std::unique_ptr<YEnvelopePoint> YEnvelope::TakeRecord()
{
    if (m_Spare.GetCount() > 0) return m_Spare.Remove(m_Spare.GetCount() - 1, false);
    return std::make_unique<YEnvelopePoint>();
}

void YEnvelope::ReleaseRecord(std::unique_ptr<YEnvelopePoint> record)
{
    // Within the reserve the spare array has its room: appending does not grow it.
    if (record && m_Spare.GetCount() < m_Reserved) m_Spare.Append(std::move(record));
}

YEnvelopePoint& YEnvelope::AppendPoint(double x, double y)
{
    std::unique_ptr<YEnvelopePoint> point = TakeRecord();
    point->Init(x, y, 0.0);
    point->m_Flags |= YEnvelopePoint::FixedX;
    YEnvelopePoint& added = *point;
    m_Points.Append(std::move(point));
    return added;
}

void YEnvelope::ResetToLine(double y0, double y1)
{
    ClearPoints();
    BumpChangeCounter();
    AppendPoint(m_MinX, y0);
    AppendPoint(m_MaxX, y1);
    Publish();
    BumpChangeCounter();
}

void YEnvelope::SortPoints()
{
    YMergeSortT(m_Points.GetData(), m_Points.GetCount(), 25600,
                [](const YEnvelopePoint* l, const YEnvelopePoint* r) { return RightFirst(*l, *r); });
}

void YEnvelope::Validate()
{
    const int32_t n = m_Points.GetCount();
    const bool watchPublished = HasOption(UsePublished) && n > 0;
    const uint64_t before = watchPublished ? HashX(m_Points) : 0;

    double prev = m_MinX;
    for (int32_t i = 0; i < n; ++i)
    {
        YEnvelopePoint& p = *m_Points[i];
        p.m_X = Clamp(p.m_X, m_MinX, m_MaxX);
        p.m_Y = Clamp(p.m_Y, m_MinY, m_MaxY);
        // Once a point was out of order, prev stays above MaxX.
        prev = p.m_X < prev ? m_MaxX + 1.0 : p.m_X;
    }
    if (n >= 2)
    {
        for (int32_t i = 1; i < n; ++i)
        {
            YEnvelopePoint& p = *m_Points[i];
            if (p.IsFixedX()) continue;
            const YEnvelopePoint& q = *m_Points[i - 1];
            const double bound = q.IsFixedX() ? q.m_X + 1e-10 : q.m_X;
            if (bound > p.m_X) p.m_X = bound;
        }
        for (int32_t i = n - 2; i >= 0; --i)
        {
            YEnvelopePoint& p = *m_Points[i];
            if (p.IsFixedX()) continue;
            const YEnvelopePoint& q = *m_Points[i + 1];
            const double bound = q.IsFixedX() ? q.m_X - 1e-10 : q.m_X;
            if (bound < p.m_X) p.m_X = bound;
        }
    }
    if (prev > m_MaxX) SortPoints();
    if (watchPublished && HashX(m_Points) != before) Publish();
}

void YEnvelope::Update()
{
    Validate();
    Publish();
    BumpChangeCounter();
}

void YEnvelope::NormalizeY(bool keepFirst)
{
    const int32_t n = m_Points.GetCount();
    if (n < 2) return;
    double lowest = m_Points[0]->m_Y, highest = lowest;
    for (int32_t i = 1; i < n; ++i)
    {
        const double y = m_Points[i]->m_Y;
        if (y < lowest) lowest = y;
        if (y > highest) highest = y;
    }
    if (!(highest - 1e-10 > lowest)) return;
    const double factor = (m_MaxY - m_MinY) / (highest - lowest);
    for (int32_t i = keepFirst ? 1 : 0; i < n; ++i)
    {
        double& y = m_Points[i]->m_Y;
        y = keepFirst ? (y + m_MinY - lowest) * factor : (y - lowest) * factor + m_MinY;
    }
}

std::unique_ptr<YEnvelopePoint> YEnvelope::RemovePoint(int32_t index, bool keepRecord, bool shrink)
{
    std::unique_ptr<YEnvelopePoint> point = m_Points.Remove(index, shrink && m_Reserved == 0);
    if (!keepRecord) ReleaseRecord(std::move(point));
    return point;
}

void YEnvelope::RemoveDuplicatePoints()
{
    int32_t i = 1;
    while (i < m_Points.GetCount())
    {
        const YEnvelopePoint& a = *m_Points[i - 1];
        const YEnvelopePoint& b = *m_Points[i];
        if (std::fabs(a.m_X - b.m_X) < 1e-10 && std::fabs(a.m_Y - b.m_Y) < 1e-10)
            RemovePoint(i, false, true);
        else
            ++i;
    }
}

double YEnvelope::GetValue(double x) const
{
    YEnvelopeEvaluator evaluator;
    evaluator.Build(*this, false, false);
    return evaluator.ValueFromStart(x);
}

int32_t YEnvelope::FindSegment(double x) const
{
    const int32_t n = m_Points.GetCount();
    int32_t i = 0;
    while (i < n && x >= m_Points[i]->m_X) ++i;
    if (i == n) return n;
    return i == 0 ? -1 : i - 1;
}

void YEnvelope::ScaleX(double factor, bool withRange)
{
    if (withRange)
    {
        m_MinX *= factor;
        m_MaxX *= factor;
    }
    for (int32_t i = 0; i < m_Points.GetCount(); ++i) m_Points[i]->m_X *= factor;
    Publish();
    BumpChangeCounter();
}

void YEnvelope::ScaleY(double factor, bool withRange)
{
    if (withRange)
    {
        m_MinY *= factor;
        m_MaxY *= factor;
    }
    for (int32_t i = 0; i < m_Points.GetCount(); ++i) m_Points[i]->m_Y *= factor;
    Publish();
    BumpChangeCounter();
}

void YEnvelope::Offset(double dx, double dy, bool withRanges)
{
    if (withRanges)
    {
        m_MinX += dx;
        m_MaxX += dx;
        m_MinY += dy;
        m_MaxY += dy;
    }
    for (int32_t i = 0; i < m_Points.GetCount(); ++i)
    {
        m_Points[i]->m_X += dx;
        m_Points[i]->m_Y += dy;
    }
    Publish();
    BumpChangeCounter();
}

int32_t YEnvelope::CountSelected() const
{
    int32_t count = 0;
    for (int32_t i = 0; i < m_Points.GetCount(); ++i)
        if (m_Points[i]->m_Flags & YEnvelopePoint::Selected) ++count;
    return count;
}

void YEnvelope::SelectAll()
{
    for (int32_t i = 0; i < m_Points.GetCount(); ++i) m_Points[i]->m_Flags |= YEnvelopePoint::Selected;
}

void YEnvelope::DeselectAll()
{
    for (int32_t i = 0; i < m_Points.GetCount(); ++i) m_Points[i]->m_Flags &= ~YEnvelopePoint::Selected;
}

void YEnvelope::DeleteSelected()
{
    for (int32_t i = m_Points.GetCount() - 1; i >= 0; --i)
    {
        const uint32_t flags = m_Points[i]->m_Flags;
        if ((flags & YEnvelopePoint::Selected) && !(flags & (YEnvelopePoint::FixedX | YEnvelopePoint::FixedY)))
            RemovePoint(i, false, true);
    }
}

bool YEnvelope::IsConstantY(double y) const
{
    for (int32_t i = 0; i < m_Points.GetCount(); ++i)
        if (!(std::fabs(m_Points[i]->m_Y - y) < 1e-10)) return false;
    return true;
}

void YEnvelope::Publish()
{
    const int32_t n = m_Points.GetCount() < kPublishedCount ? m_Points.GetCount() : kPublishedCount;
    for (int32_t i = 0; i < n; ++i) m_PublishedPoints[i] = *m_Points[i];
}

void YEnvelope::BumpChangeCounter()
{
    m_ChangeCounter = m_ChangeCounter < -1 ? 0 : int32_t(uint32_t(m_ChangeCounter) + 1u);
}
