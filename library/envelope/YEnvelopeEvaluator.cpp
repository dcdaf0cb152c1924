#include "envelope/YEnvelopeEvaluator.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "core/YMergeSort.h"
#include "envelope/YEnvelope.h"

#include <cmath>
#include <limits>
#include <new>

namespace
{
constexpr double kUnbuiltX = -1.7e308;  // the end X of a smooth segment not built yet

[[noreturn]] void ThrowInvalidType() { throw YException(YString("Invalid control point type."), YException::kGeneral); }

bool IsPeriodic(YEnvelopeCurveType type)
{
    return type >= YEnvelopeCurveType::Stairs && type <= YEnvelopeCurveType::Sines;
}
}  // namespace

void* YEnvelopeEvaluator::AppendSegment()
{
    m_Segments.Append(YEnvelopeSegmentSlot{});
    return m_Segments[m_Segments.GetCount() - 1].m_Bytes;
}

bool YEnvelopeEvaluator::IsInline() const
{
    auto inlineOrEmpty = [](const auto& a) { return a.GetCapacity() <= 8; };
    return inlineOrEmpty(m_Points) && inlineOrEmpty(m_Pending) && inlineOrEmpty(m_Segments);
}

void YEnvelopeEvaluator::Reserve(int32_t points)
{
    if (points <= 0) return;
    // A leading and a trailing segment, one per neighbouring pair, one corner per point.
    const int32_t segments = 2 * points + 1;
    if (m_Points.GetCapacity() < points) m_Points.SetCapacity(points);
    if (m_Pending.GetCapacity() < points) m_Pending.SetCapacity(points);
    if (m_Segments.GetCapacity() < segments) m_Segments.SetCapacity(segments);
}

void YEnvelopeEvaluator::SortPoints()
{
    YMergeSortT(m_Points.GetData(), m_Points.GetCount(), 3200,
                [](const YEnvelopePoint& l, const YEnvelopePoint& r) { return YEnvelope::RightPointFirst(l, r); });
}

bool YEnvelopeEvaluator::Build(const YEnvelope& envelope, bool live, bool force)
{
    YLock lock(envelope.GetOwnerLock(), true, 0);
    m_Cursor = 0;
    m_LastX = envelope.GetMinX();
    m_MinX = envelope.GetMinX();
    m_MaxX = envelope.GetMaxX();
    const int32_t counter = envelope.GetChangeCounter();
    if (!force && counter != 0 && counter == m_BuiltCounter && &envelope == m_BuiltFrom) return false;

    m_BuiltCounter = counter;
    m_BuiltFrom = &envelope;
    try
    {
        BuildSegments(envelope, live);
    }
    catch (...)
    {
        // A half-built list must not pass for a built one: the next Build starts over.
        m_BuiltCounter = -1;
        m_BuiltFrom = nullptr;
        m_Segments.Clear(true, false);
        new (AppendSegment()) YEnvelopeSegmentConstant(kFarX, (envelope.GetMinY() + envelope.GetMaxY()) * 0.5);
        throw;
    }
    return true;
}

void YEnvelopeEvaluator::BuildSegments(const YEnvelope& envelope, bool live)
{
    m_Segments.Clear(true, false);
    m_Pending.Clear(true, false);
    m_ZeroFromX = kFarX;
    const int32_t n = envelope.GetPointCount();
    if (n < 2)
    {
        const double value = n == 1 ? envelope.GetPoint(0).m_Y : (envelope.GetMinY() + envelope.GetMaxY()) * 0.5;
        new (AppendSegment()) YEnvelopeSegmentConstant(kFarX, value);
        return;
    }

    m_Points.Clear(true, false);
    if (m_Points.GetCapacity() < n) m_Points.SetCapacity(n);
    for (int32_t i = 0; i < n; ++i) m_Points.Append(envelope.GetPoint(i));
    if (!live && envelope.HasOption(YEnvelope::UsePublished))
    {
        const int32_t published = n < YEnvelope::kPublishedCount ? n : YEnvelope::kPublishedCount;
        bool unordered = false;
        double largest = -std::numeric_limits<double>::infinity();
        for (int32_t i = 0; i < published; ++i)
        {
            const YEnvelopePoint& from = envelope.GetPublishedPoint(i);
            YEnvelopePoint& to = m_Points[i];
            to.m_X = from.m_X;
            to.m_Y = from.m_Y;
            to.m_Curvature = from.m_Curvature;
            to.m_SmoothX1 = from.m_SmoothX1;
            to.m_SmoothX2 = from.m_SmoothX2;
            if (to.m_X < largest) unordered = true;
            if (to.m_X > largest) largest = to.m_X;
        }
        if (n > YEnvelope::kPublishedCount && m_Points[YEnvelope::kPublishedCount].m_X < m_Points[YEnvelope::kPublishedCount - 1].m_X)
            unordered = true;
        if (unordered) SortPoints();
    }

    new (AppendSegment()) YEnvelopeSegmentConstant(m_Points[0].m_X, m_Points[0].m_Y);
    for (int32_t i = 1; i < n; ++i) AppendPairSegment(m_Points[i - 1], m_Points[i], i);
    new (AppendSegment()) YEnvelopeSegmentConstant(kFarX, m_Points[n - 1].m_Y);
    for (int32_t k = 0; k < m_Pending.GetCount(); ++k) BuildPendingSmooth(m_Pending[k]);
    SmoothCorners();
}

void YEnvelopeEvaluator::AppendPairSegment(const YEnvelopePoint& p0, const YEnvelopePoint& p1, int32_t i)
{
    const double x0 = p0.m_X, y0 = p0.m_Y, x1 = p1.m_X, y1 = p1.m_Y, c = p0.m_Curvature;
    const YEnvelopeCurveType type = p0.m_Type;
    if (std::fabs(x1 - x0) <= 1e-8)
    {
        new (AppendSegment()) YEnvelopeSegmentConstant(x1, y0);
        return;
    }
    if (IsPeriodic(type))
    {
        const double count = EnvelopeRepetitionCount(c, (p0.m_Flags & YEnvelopePoint::IntegralCurvature) != 0);
        void* slot = AppendSegment();
        switch (type)
        {
        case YEnvelopeCurveType::Stairs:
            if (count <= 1.0)
                new (slot) YEnvelopeSegmentConstant(x1, y0);
            else
                new (slot) YEnvelopeSegmentStairs(x0, y0, x1, y1, count);
            break;
        case YEnvelopeCurveType::Pulses: new (slot) YEnvelopeSegmentPulses(x0, y0, x1, y1, count, c); break;
        case YEnvelopeCurveType::Saw: new (slot) YEnvelopeSegmentSaw(x0, y0, x1, y1, count, c); break;
        case YEnvelopeCurveType::Triangles: new (slot) YEnvelopeSegmentTriangles(x0, y0, x1, y1, count, c); break;
        default: new (slot) YEnvelopeSegmentSines(x0, y0, x1, y1, count, c); break;
        }
        return;
    }
    const int32_t t = int32_t(type);
    if (t < 0 || t >= kEnvelopeCurveTypeCount) ThrowInvalidType();
    const uint32_t flags = YEnvelopeCurveTypeInfo[t].m_Flags;
    if ((flags & 3) == 0)
    {
        // Smooth1 and Smooth2 wait for their neighbours; the placeholder is recognised by its end X.
        const int32_t last = m_Points.GetCount() - 1;
        const YEnvelopePoint& before = m_Points[i - 2 > 0 ? i - 2 : 0];
        const YEnvelopePoint& after = m_Points[i + 1 < last ? i + 1 : last];
        m_Pending.Append(PendingSmooth{m_Segments.GetCount(), t, {before.m_X, before.m_Y}, {x0, y0}, {x1, y1},
                                       {after.m_X, after.m_Y}});
        new (AppendSegment()) YEnvelopeSegmentConstant(kUnbuiltX, y0);
        return;
    }
    if (std::fabs(y0 - y1) < 1e-10)
    {
        new (AppendSegment()) YEnvelopeSegmentConstant(x1, y0);
        return;
    }
    if (((flags & 1) && std::fabs(p0.m_CurvatureX) >= 1e-10) || ((flags & 2) && std::fabs(c) >= 1e-10))
    {
        void* slot = AppendSegment();
        switch (type)
        {
        case YEnvelopeCurveType::Mode1: new (slot) YEnvelopeSegmentQuadratic(x0, y0, x1, y1, c); break;
        case YEnvelopeCurveType::Mode2: new (slot) YEnvelopeSegmentQuartic(x0, y0, x1, y1, c); break;
        case YEnvelopeCurveType::Mode3: new (slot) YEnvelopeSegmentPower(x0, y0, x1, y1, c); break;
        case YEnvelopeCurveType::Free1:
            new (slot) YEnvelopeSegmentBezier(YEnvelopeSegmentBezier::Free(x0, y0, x1, y1, c, p0.m_CurvatureX));
            break;
        case YEnvelopeCurveType::Double1: new (slot) YEnvelopeSegmentDoubleQuartic(x0, y0, x1, y1, c); break;
        case YEnvelopeCurveType::Double2: new (slot) YEnvelopeSegmentDoublePower(x0, y0, x1, y1, c); break;
        default: ThrowInvalidType();
        }
        return;
    }
    new (AppendSegment()) YEnvelopeSegmentLinear(YEnvelopeSegmentLinear::Through(x0, y0, x1, y1));
}

void YEnvelopeEvaluator::BuildPendingSmooth(const PendingSmooth& pending)
{
    const int32_t s = pending.m_Segment;
    const double x0 = pending.m_Start[0], y0 = pending.m_Start[1], x1 = pending.m_End[0], y1 = pending.m_End[1];
    double m0 = 0.0, m1 = 0.0;
    if (pending.m_Type == int32_t(YEnvelopeCurveType::Smooth1))
    {
        m0 = m_Segments[s - 1].Get().SlopeLeft(x0);
        const YEnvelopeSegment& next = m_Segments[s + 1].Get();
        m1 = next.GetEndX() == kUnbuiltX ? 0.0 : next.SlopeRight(x1);
    }
    else if (pending.m_Type == int32_t(YEnvelopeCurveType::Smooth2))
    {
        const double xA = pending.m_Before[0], yA = pending.m_Before[1];
        const double xB = pending.m_After[0], yB = pending.m_After[1];
        const bool narrow = std::fabs(x0 - x1) < 1e-6;
        if (!(std::fabs(xA - x0) < 1e-6 || narrow || y0 - 1e-10 <= std::fmin(yA, y1)))
            m0 = ((y0 - yA) / (x0 - xA) + (y1 - y0) / (x1 - x0)) * 0.5;
        if (!(narrow || std::fabs(x1 - xB) < 1e-6 || y1 - 1e-10 <= std::fmin(y0, yB)))
            m1 = ((y1 - y0) / (x1 - x0) + (yB - y1) / (xB - x1)) * 0.5;
    }
    else
        ThrowInvalidType();
    new (m_Segments[s].m_Bytes) YEnvelopeSegmentCubic(x0, y0, m0, x1, y1, m1);
}

void YEnvelopeEvaluator::SmoothingInterval(int32_t g, double& a, double& b) const
{
    const int32_t n = m_Points.GetCount();
    const YEnvelopePoint& p = m_Points[g];
    const double x = p.m_X;
    double lo, hi;
    if (p.m_Flags & YEnvelopePoint::Proportional)
    {
        double half = kFarX;
        if (g > 0) half = std::fmin(half, (x - m_Points[g - 1].m_X) * 0.5);
        if (g < n - 1) half = std::fmin(half, (m_Points[g + 1].m_X - x) * 0.5);
        lo = x - half;
        hi = x + half;
    }
    else
    {
        lo = g > 0 ? (m_Points[g - 1].m_X + x) * 0.5 : 0.0;
        hi = g < n - 1 ? (x + m_Points[g + 1].m_X) * 0.5 : 0.0;
        if (g == 0) lo = 2.0 * x - hi;
        if (g == n - 1) hi = 2.0 * x - lo;
    }
    const double s1 = p.m_SmoothX1;
    const double s2 = (p.m_Flags & YEnvelopePoint::LockSides) ? p.m_SmoothX1 : p.m_SmoothX2;
    a = (lo - x) * s1 + x;
    b = (hi - x) * s2 + x;
}

void YEnvelopeEvaluator::SmoothCorners()
{
    const int32_t n = m_Points.GetCount();
    bool seenNonZero = false;
    for (int32_t g = n - 1; g >= 0; --g)
    {
        const YEnvelopePoint& p = m_Points[g];
        // Points of a vertical jump neither count for the zero tail nor get smoothed.
        if (g < n - 1 && std::fabs(m_Points[g + 1].m_X - p.m_X) <= 1e-8) continue;
        if (g > 0 && std::fabs(m_Points[g - 1].m_X - p.m_X) <= 1e-8) continue;

        const bool nonZero = seenNonZero || std::fabs(p.m_Y) >= 1e-10;
        if (!nonZero) m_ZeroFromX = p.m_X;
        seenNonZero = nonZero;
        if (!(std::fabs(p.m_SmoothX2) >= 1e-5 || std::fabs(p.m_SmoothX1) >= 1e-5)) continue;

        double a, b;
        SmoothingInterval(g, a, b);
        const double ya = m_Segments[g].Get().Value(a);
        const double yb = m_Segments[g + 1].Get().Value(b);
        if (std::fabs(ya - yb) < 1e-10 && std::fabs(ya - p.m_Y) < 1e-10) continue;
        const double m0 = m_Segments[g].Get().SlopeLeft(a);
        const double m1 = m_Segments[g + 1].Get().SlopeRight(b);

        YEnvelopeSegmentSlot corner;
        bool haveCorner = true;
        if (p.m_SmoothingType == YEnvelopeSmoothingType::Mode2)
            new (corner.m_Bytes) YEnvelopeSegmentCubic(a, ya, m0, b, yb, m1);
        else if (p.m_SmoothingType == YEnvelopeSmoothingType::Mode1)
        {
            // The tangents from both ends meet at a + t; inside the area that crossing is the
            // control point of a Bezier corner, otherwise the cubic takes over.
            double t;
            bool cubic = false;
            if (std::fabs(m0 - m1) >= 1e-10)
            {
                t = (ya - yb + (b - a) * m1) / (m1 - m0);
                if (t < 1e-10) cubic = true;
            }
            else
                t = kFarX;
            if (cubic || t > (b - 1e-10) - a)
                new (corner.m_Bytes) YEnvelopeSegmentCubic(a, ya, m0, b, yb, m1);
            else
                new (corner.m_Bytes) YEnvelopeSegmentBezier(a, ya, a + t, ya + m0 * t, b, yb);
        }
        else
            haveCorner = false;  // other smoothing types only hand the corner to the right segment
        if (haveCorner) m_Segments.InsertAt(g + 1, corner);

        const bool nonZero2 = nonZero || std::fabs(yb) >= 1e-10;
        if (!nonZero2) m_ZeroFromX = b;
        seenNonZero = nonZero2;
        m_Segments[g].Get().SetEndX(a);
    }
}

double YEnvelopeEvaluator::Value(double x)
{
    if (m_Segments.GetCount() == 0) return 0.0;  // never built, or cleared
    const int32_t last = m_Segments.GetCount() - 1;
    int32_t i = m_Cursor;
    if (x < m_LastX)
        while (i >= 1 && x < m_Segments[i - 1].Get().GetEndX()) --i;
    while (i < last && x >= m_Segments[i].Get().GetEndX()) ++i;
    m_Cursor = i;
    m_LastX = x;
    return m_Segments[i].Get().Value(x);
}

double YEnvelopeEvaluator::ValueFromStart(double x) const
{
    if (m_Segments.GetCount() == 0) return 0.0;
    const int32_t last = m_Segments.GetCount() - 1;
    int32_t i = 0;
    while (i < last && x >= m_Segments[i].Get().GetEndX()) ++i;
    return m_Segments[i].Get().Value(x);
}

int32_t YEnvelopeEvaluator::FindFrom(int32_t k, double x) const
{
    const int32_t last = m_Segments.GetCount() - 1;
    while (k >= 1 && x < m_Segments[k - 1].Get().GetEndX()) --k;
    while (k < last && !(x < m_Segments[k].Get().GetEndX())) ++k;
    return k;
}

double YEnvelopeEvaluator::StartOf(int32_t m) const
{
    return m == 0 ? -std::numeric_limits<double>::infinity() : m_Segments[m - 1].Get().GetEndX();
}

void YEnvelopeEvaluator::Process(float* output, const float* x, int32_t count)
{
    if (m_Segments.GetCount() == 0) return;
    const int32_t last = m_Segments.GetCount() - 1;
    int32_t k = 0;
    int32_t i = 0;
    while (i < count)
    {
        const int32_t m = FindFrom(k, double(x[i]));
        const double lo = StartOf(m), hi = m == last ? std::numeric_limits<double>::infinity() : m_Segments[m].Get().GetEndX();
        int32_t run = 1;
        while (i + run < count)
        {
            const double v = double(x[i + run]);
            if (!(v >= lo && v < hi)) break;
            ++run;
        }
        m_Segments[m].Get().MapFloat(output + i, x + i, run);
        i += run;
        k = m;
    }
}

namespace
{
// Splits the ramp x0 + i dx into runs that stay inside one segment and hands each run to that
// segment's ramp (RampFloat or RampDouble through call).
template <class T, class Find, class Call>
void RampRuns(const YAlignedInlineArray8T<YEnvelopeSegmentSlot>& segments, Find find, T* output, double x0, double dx,
              int32_t count, Call call)
{
    if (segments.GetCount() == 0) return;
    const int32_t last = segments.GetCount() - 1;
    int32_t k = 0;
    int32_t i = 0;
    while (i < count)
    {
        const double x = x0 + double(i) * dx;
        const int32_t m = find(k, x);
        const double lo = m == 0 ? -std::numeric_limits<double>::infinity() : segments[m - 1].Get().GetEndX();
        const double hi = m == last ? std::numeric_limits<double>::infinity() : segments[m].Get().GetEndX();
        int32_t run = 1;
        while (i + run < count)
        {
            const double v = x0 + double(i + run) * dx;
            if (!(v >= lo && v < hi)) break;
            ++run;
        }
        call(segments[m].Get(), output + i, x, dx, run);
        i += run;
        k = m;
    }
}
}  // namespace

void YEnvelopeEvaluator::Ramp(float* output, double x0, double dx, int32_t count)
{
    RampRuns(m_Segments, [this](int32_t k, double x) { return FindFrom(k, x); }, output, x0, dx, count,
             [](const YEnvelopeSegment& s, float* o, double x, double d, int32_t n) { s.RampFloat(o, x, d, n); });
}

void YEnvelopeEvaluator::Ramp(double* output, double x0, double dx, int32_t count)
{
    RampRuns(m_Segments, [this](int32_t k, double x) { return FindFrom(k, x); }, output, x0, dx, count,
             [](const YEnvelopeSegment& s, double* o, double x, double d, int32_t n) { s.RampDouble(o, x, d, n); });
}

void YEnvelopeEvaluator::CopyFrom(const YEnvelopeEvaluator& other)
{
    if (&other == this) return;
    m_LastX = other.m_LastX;
    m_Cursor = other.m_Cursor;
    m_MinX = other.m_MinX;
    m_MaxX = other.m_MaxX;
    m_ZeroFromX = other.m_ZeroFromX;
    m_Segments.Clear(true, false);
    if (m_Segments.GetCapacity() < other.m_Segments.GetCount()) m_Segments.SetCapacity(other.m_Segments.GetCount());
    for (int32_t i = 0; i < other.m_Segments.GetCount(); ++i) m_Segments.Append(other.m_Segments[i]);
    m_BuiltCounter = -1;
    m_BuiltFrom = nullptr;
}

void YEnvelopeEvaluator::Clear()
{
    m_BuiltFrom = nullptr;
    m_Points.Clear(true, true);
    m_Pending.Clear(true, true);
    m_Segments.Clear(true, true);
}
