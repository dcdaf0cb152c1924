#include "dsp/YTransferCurve.h"

#include "dsp/YRecordSort.h"

#include "core/YArray.h"
#include "envelope/YEnvelope.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kToDb = 8.685889638065037;       // 20 / ln 10
constexpr double kFromDb = 0.11512925464970228;   // ln 10 / 20
constexpr double kFloorDb = -140.0;
constexpr double kUnlimited = 96.0;
constexpr double kInfiniteRatio = 20.0;
constexpr double kExtendDb = 64.0;
constexpr double kExtendLevel = 1584.893192461113;  // +64 dB
constexpr double kTiny = 1e-10;

struct Breakpoint
{
    double x;         // input level, dB
    double expander;  // ratio below this breakpoint, -1 for none
    double divisor;   // from here on the output rises 1 / divisor dB per input dB
    double curve;
    double range;     // dB
    double y = 0.0;   // output level, dB
};

// The breakpoints live on the stack: a build allocates nothing, so it may run on the audio
// thread. Room for far more than any two segments and a gate produce.
constexpr int32_t kBreakpointRoom = 32;
using Breakpoints = YArrayT<Breakpoint, kBreakpointRoom>;

double Db(double level) { return kToDb * std::log(level); }
double Level(double db) { return db > -139.9999999999 ? std::exp(kFromDb * db) : 0.0; }

void AddToLeading(Breakpoints& b, int32_t end, double amount)
{
    for (int32_t k = 0; k < end; ++k) b[k].y += amount;
}

// Removes the breakpoints first .. last - 1.
void EraseBreakpoints(Breakpoints& b, int32_t first, int32_t last)
{
    for (int32_t k = first; k < last; ++k) b.Delete(first);
}

void Walk(Breakpoints& b)
{
    int32_t i = 1;
    while (i < b.GetCount())
    {
        Breakpoint& p = b[i - 1];
        Breakpoint& c = b[i];
        const double d = (c.x - p.x) / p.divisor;
        c.y = p.y + d;
        const double e = c.expander;
        if (e > 0.0)
        {
            const double low = std::fabs(c.range - kUnlimited) < kTiny ? kFloorDb : c.x - c.range;
            if (p.x < low - kTiny || std::fabs(p.divisor - 1.0) >= kTiny)
            {
                const double m = std::max(low, (p.x + c.x) / 2.0);
                const double ym = c.y + (m - c.x) * e;
                if (ym > kFloorDb)
                {
                    c.divisor = p.divisor;
                    const double s = std::min(ym - p.y - d / 2.0, 0.0);
                    const Breakpoint inserted{m, e, e, c.curve, kUnlimited, ym};
                    b.InsertAt(i, inserted);
                    if (s != 0.0) AddToLeading(b, i, s);
                    i += 2;
                }
                else
                {
                    const double z = c.x + (kFloorDb - c.y) / e;
                    const Breakpoint inserted{z, e, c.divisor, c.curve, kUnlimited, kFloorDb};
                    EraseBreakpoints(b, 1, i);
                    b.InsertAt(1, inserted);
                    i = 3;
                }
            }
            else
            {
                const double yp = c.y - (c.x - p.x) * e;
                if (yp >= kFloorDb)
                {
                    p.divisor = e;
                    AddToLeading(b, i, yp - p.y);
                    i += 1;
                }
                else
                {
                    const Breakpoint inserted{c.x + (kFloorDb - c.y) / e, e, e, c.curve, c.range, kFloorDb};
                    b.InsertAt(i, inserted);
                    EraseBreakpoints(b, 1, i);
                    i = 3;
                }
            }
            continue;
        }
        if (c.divisor > 0.0 && i + 1 < b.GetCount() && c.x + c.range < b[i + 1].x - kTiny)
        {
            const Breakpoint inserted{c.x + c.range, -1.0, p.divisor, c.curve, kUnlimited};
            b.InsertAt(i + 1, inserted);
        }
        i += 1;
    }
}

void ApplyFloor(Breakpoints& b)
{
    int32_t j = 0;
    while (j < b.GetCount() && b[j].y < kFloorDb - kTiny) ++j;
    if (j == 0 || j >= b.GetCount()) return;
    Breakpoint& p = b[j - 1];
    const Breakpoint& c = b[j];
    p.x = p.x + (c.x - p.x) * (kFloorDb - p.y) / (c.y - p.y);
    for (int32_t k = 0; k < j; ++k) b[k].y = kFloorDb;
}

void ApplyGate(Breakpoints& b, const YTransferGate& gate)
{
    const double g = Db(std::max(gate.Threshold, 1e-300));
    const double f = Db(std::max(gate.Floor, 1e-40));
    const int32_t count = b.GetCount();
    int32_t j = count <= 2 ? 1 : count - 1;
    if (count > 2)
        for (int32_t k = 1; k + 2 <= count; ++k)
            if (g <= b[k].x + kTiny)
            {
                j = k;
                break;
            }
    const double span = b[j].x - b[j - 1].x;
    const double yg = std::fabs(span) < kTiny ? b[j].y : b[j - 1].y + (b[j].y - b[j - 1].y) * (g - b[j - 1].x) / span;
    EraseBreakpoints(b, 1, j);
    b.InsertAt(1, Breakpoint{g, -1.0, 1.0, gate.Curve, kUnlimited, yg});
    b.InsertAt(1, Breakpoint{g - gate.Width, -1.0, 1.0, gate.Curve, kUnlimited, f});
    b[0].y = std::min(b[0].y, f);
}

// A breakpoint's knee rounds the corner at the point (its smoothing on both sides); the
// segments themselves stay straight, so a 1:1 processor leaves the curve the identity.
void AppendPoint(YEnvelope& curve, double x, double y, double knee)
{
    YEnvelopePoint& p = curve.AppendPoint(x, y);
    p.m_SmoothX1 = knee;
    p.m_SmoothX2 = knee;
}
}  // namespace

double YTransferCurve::Build(const YTransferSegment* segments, int32_t count, const YTransferGate* gate,
                             YEnvelope& curve, double top, bool extend)
{
    YEnvelopePoint& origin = curve.AppendPoint(0.0, 0.0);
    origin.m_Flags &= ~(YEnvelopePoint::FixedX | YEnvelopePoint::FixedY);

    Breakpoints b;
    b.Append({kFloorDb, -1.0, 1.0, 0.0, kUnlimited, kFloorDb});
    double smallest = kNoThreshold;
    for (int32_t k = 0; k < count; ++k)
    {
        const YTransferSegment& s = segments[k];
        const double r = std::fabs(s.Ratio - kInfiniteRatio) < kTiny ? kNoThreshold : s.Ratio;
        const double x = Db(std::max(s.Threshold, 1e-300));
        if (s.Above)
            b.Append({x, -1.0, r, s.Curve, s.Range});
        else
            b.Append({x, r, 1.0, s.Curve, s.Range});
        smallest = std::min(smallest, s.Threshold);
    }
    b.Append({top, -1.0, 1.0, 0.0, kUnlimited});
    SortRecordsByKey(b.GetData(), b.GetCount());

    Walk(b);
    ApplyFloor(b);
    if (gate) ApplyGate(b, *gate);

    for (const Breakpoint& p : b) AppendPoint(curve, Level(p.x), Level(p.y), p.curve);
    if (extend && b.GetCount() >= 2)
    {
        const Breakpoint& l = b[b.GetCount() - 1];
        const Breakpoint& p = b[b.GetCount() - 2];
        if (std::fabs(l.x - p.x) >= kTiny)
            AppendPoint(curve, kExtendLevel, Level(l.y + (kExtendDb - l.x) * (l.y - p.y) / (l.x - p.x)), 0.0);
    }
    curve.SortPoints();
    curve.RemoveDuplicatePoints();
    const int32_t n = curve.GetPointCount();
    if (n > 0)
    {
        curve.GetPoint(0).m_Flags |= YEnvelopePoint::FixedX;
        curve.GetPoint(n - 1).m_Flags |= YEnvelopePoint::FixedX;
    }
    return smallest;
}
