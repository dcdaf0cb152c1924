// The evaluable pieces of an envelope: one class per kind of curve, each computing its
// coefficients once when it is made, so that a value costs a few operations and a block goes to
// the segment kind's vector kernel (simd/YSimdSegmentKernels.h).
//
// Every segment object has the same size and no resources: the evaluator keeps them by value in
// one array of slots, copies them as bytes and turns a placeholder into any class by constructing
// over it. A segment's record (end X, then the parameters p1..p13) is also what its kernels read.
//
// Block operations apply the segment's own formula to every X they get, also beyond its end;
// callers split their blocks at segment ends. Float forms may differ from Value in the last bits.
#pragma once

#include <cstdint>

struct YEnvelopePoint;

class YEnvelopeSegment
{
public:
    static constexpr int32_t kParameterCount = 13;

    virtual double Value(double x) const = 0;
    virtual void RampFloat(float* output, double x0, double dx, int32_t n) const = 0;
    virtual void RampDouble(double* output, double x0, double dx, int32_t n) const = 0;
    virtual void MapFloat(float* output, const float* x, int32_t n) const = 0;
    virtual void MapDouble(double* output, const double* x, int32_t n) const = 0;
    // Slope at x from the left and from the right; numeric unless the class knows it.
    virtual double SlopeLeft(double x) const;
    virtual double SlopeRight(double x) const;

    double GetEndX() const { return m_Record[0]; }
    void SetEndX(double endX) { m_Record[0] = endX; }
    // p1 .. p13 as index 1 .. 13; index 0 is the end X.
    double GetParameter(int32_t index) const { return m_Record[index]; }
    const double* GetRecord() const { return m_Record; }

protected:
    explicit YEnvelopeSegment(double endX) : m_Record{endX} {}
    ~YEnvelopeSegment() = default;

    double m_Record[1 + kParameterCount];
};

// The storage of one segment of any class.
struct alignas(8) YEnvelopeSegmentSlot
{
    unsigned char m_Bytes[120];

    YEnvelopeSegment& Get();
    const YEnvelopeSegment& Get() const;
};

// Flat: p1 value. Also the leading, trailing and zero-width segments.
class YEnvelopeSegmentConstant final : public YEnvelopeSegment
{
public:
    YEnvelopeSegmentConstant(double endX, double value);
    double Value(double x) const override;
    void RampFloat(float* output, double x0, double dx, int32_t n) const override;
    void RampDouble(double* output, double x0, double dx, int32_t n) const override;
    void MapFloat(float* output, const float* x, int32_t n) const override;
    void MapDouble(double* output, const double* x, int32_t n) const override;
    double SlopeLeft(double x) const override;
    double SlopeRight(double x) const override;
};

// Straight: p1 intercept, p2 slope.
class YEnvelopeSegmentLinear final : public YEnvelopeSegment
{
public:
    YEnvelopeSegmentLinear(double endX, double intercept, double slope);
    // Through (x0, y0) and (x1, y1), ending at x1.
    static YEnvelopeSegmentLinear Through(double x0, double y0, double x1, double y1);
    double Value(double x) const override;
    void RampFloat(float* output, double x0, double dx, int32_t n) const override;
    void RampDouble(double* output, double x0, double dx, int32_t n) const override;
    void MapFloat(float* output, const float* x, int32_t n) const override;
    void MapDouble(double* output, const double* x, int32_t n) const override;
    double SlopeLeft(double x) const override;
    double SlopeRight(double x) const override;
};

// Mode1: quadratic whose start slope (1 - c) dy/dx the curvature sets; p1 A, p2 B, p3 C in
// absolute X.
class YEnvelopeSegmentQuadratic final : public YEnvelopeSegment
{
public:
    YEnvelopeSegmentQuadratic(double x0, double y0, double x1, double y1, double c);
    double Value(double x) const override;
    void RampFloat(float* output, double x0, double dx, int32_t n) const override;
    void RampDouble(double* output, double x0, double dx, int32_t n) const override;
    void MapFloat(float* output, const float* x, int32_t n) const override;
    void MapDouble(double* output, const double* x, int32_t n) const override;
    double SlopeLeft(double x) const override;
    double SlopeRight(double x) const override;
};

// Mode2: blend of the line and a quartic ease; p1 offset (-x0), p2 c4, p3 c3, p4 c2, p5 c1, p6 base.
class YEnvelopeSegmentQuartic final : public YEnvelopeSegment
{
public:
    YEnvelopeSegmentQuartic(double x0, double y0, double x1, double y1, double c);
    // Fills six parameters at record (offset, c4, c3, c2, c1, base): the quartic from (x0, y0)
    // to (x1, y1) with curvature c. The double quartic fills two such sets.
    static void Fill(double* record, double x0, double y0, double x1, double y1, double c);
    double Value(double x) const override;
    void RampFloat(float* output, double x0, double dx, int32_t n) const override;
    void RampDouble(double* output, double x0, double dx, int32_t n) const override;
    void MapFloat(float* output, const float* x, int32_t n) const override;
    void MapDouble(double* output, const double* x, int32_t n) const override;
    double SlopeLeft(double x) const override;
    double SlopeRight(double x) const override;
};

// Double1: two quartic halves split at the middle X, the second with the opposite curvature;
// p1..p6 first half, p7..p12 second half, p13 split X.
class YEnvelopeSegmentDoubleQuartic final : public YEnvelopeSegment
{
public:
    YEnvelopeSegmentDoubleQuartic(double x0, double y0, double x1, double y1, double c);
    double Value(double x) const override;
    void RampFloat(float* output, double x0, double dx, int32_t n) const override;
    void RampDouble(double* output, double x0, double dx, int32_t n) const override;
    void MapFloat(float* output, const float* x, int32_t n) const override;
    void MapDouble(double* output, const double* x, int32_t n) const override;
};

// Mode3: superellipse-like power curve; p1 offset, p2 scale, p3 base, p4 height, p5 e, p6 1/e.
class YEnvelopeSegmentPower final : public YEnvelopeSegment
{
public:
    YEnvelopeSegmentPower(double x0, double y0, double x1, double y1, double c);
    double Value(double x) const override;
    void RampFloat(float* output, double x0, double dx, int32_t n) const override;
    void RampDouble(double* output, double x0, double dx, int32_t n) const override;
    void MapFloat(float* output, const float* x, int32_t n) const override;
    void MapDouble(double* output, const double* x, int32_t n) const override;
};

// Double2: two power-curve halves split at the middle X; p1..p6, p7..p12, p13 split X.
class YEnvelopeSegmentDoublePower final : public YEnvelopeSegment
{
public:
    YEnvelopeSegmentDoublePower(double x0, double y0, double x1, double y1, double c);
    double Value(double x) const override;
    void RampFloat(float* output, double x0, double dx, int32_t n) const override;
    void RampDouble(double* output, double x0, double dx, int32_t n) const override;
    void MapFloat(float* output, const float* x, int32_t n) const override;
    void MapDouble(double* output, const double* x, int32_t n) const override;
};

// Quadratic Bezier from (xa, ya) over (xc, yc) to (xb, yb): Free1 and the Mode1 corner.
// p1 Ay, p2 By, p3 Cy, p4 polynomial flag (32-bit), p6 P, p7 Q, p8 g, p9 1/g; with the flag set
// p1..p3 are the plain quadratic in X.
class YEnvelopeSegmentBezier final : public YEnvelopeSegment
{
public:
    YEnvelopeSegmentBezier(double xa, double ya, double xc, double yc, double xb, double yb);
    // The Free1 segment from (x0, y0) to (x1, y1) with curvatures c and cx.
    static YEnvelopeSegmentBezier Free(double x0, double y0, double x1, double y1, double c, double cx);
    bool IsPolynomial() const;
    double Value(double x) const override;
    void RampFloat(float* output, double x0, double dx, int32_t n) const override;
    void RampDouble(double* output, double x0, double dx, int32_t n) const override;
    void MapFloat(float* output, const float* x, int32_t n) const override;
    void MapDouble(double* output, const double* x, int32_t n) const override;
};

// Cubic Hermite from (xa, ya) with slope m0 to (xb, yb) with slope m1, in absolute X:
// p1 a3, p2 a2, p3 a1, p4 a0. Smooth1, Smooth2 and the Mode2 corner.
class YEnvelopeSegmentCubic final : public YEnvelopeSegment
{
public:
    YEnvelopeSegmentCubic(double xa, double ya, double m0, double xb, double yb, double m1);
    double Value(double x) const override;
    void RampFloat(float* output, double x0, double dx, int32_t n) const override;
    void RampDouble(double* output, double x0, double dx, int32_t n) const override;
    void MapFloat(float* output, const float* x, int32_t n) const override;
    void MapDouble(double* output, const double* x, int32_t n) const override;
    double SlopeLeft(double x) const override;
    double SlopeRight(double x) const override;
};

// The periodic classes take the repetition count N (EnvelopeRepetitionCount).
// Stairs: p1 x0, p2 y0, p3 width w, p4 1/w, p5 height h.
class YEnvelopeSegmentStairs final : public YEnvelopeSegment
{
public:
    YEnvelopeSegmentStairs(double x0, double y0, double x1, double y1, double count);
    double Value(double x) const override;
    void RampFloat(float* output, double x0, double dx, int32_t n) const override;
    void RampDouble(double* output, double x0, double dx, int32_t n) const override;
    void MapFloat(float* output, const float* x, int32_t n) const override;
    void MapDouble(double* output, const double* x, int32_t n) const override;
    double SlopeLeft(double x) const override;
    double SlopeRight(double x) const override;
};

// Pulses: p1 x0, p2 first level, p3 second level, p4 half period w, p5 1/w. The levels swap
// for c above 1e-10.
class YEnvelopeSegmentPulses final : public YEnvelopeSegment
{
public:
    YEnvelopeSegmentPulses(double x0, double y0, double x1, double y1, double count, double c);
    double Value(double x) const override;
    void RampFloat(float* output, double x0, double dx, int32_t n) const override;
    void RampDouble(double* output, double x0, double dx, int32_t n) const override;
    void MapFloat(float* output, const float* x, int32_t n) const override;
    void MapDouble(double* output, const double* x, int32_t n) const override;
    double SlopeLeft(double x) const override;
    double SlopeRight(double x) const override;
};

// Saw: p1 x0, p2 base, p3 amplitude, p4 rate. Base and amplitude swap ends for c below -1e-10.
class YEnvelopeSegmentSaw final : public YEnvelopeSegment
{
public:
    YEnvelopeSegmentSaw(double x0, double y0, double x1, double y1, double count, double c);
    double Value(double x) const override;
    void RampFloat(float* output, double x0, double dx, int32_t n) const override;
    void RampDouble(double* output, double x0, double dx, int32_t n) const override;
    void MapFloat(float* output, const float* x, int32_t n) const override;
    void MapDouble(double* output, const double* x, int32_t n) const override;
};

// Triangles: p1 x0, p2 base, p3 amplitude, p5 rate.
class YEnvelopeSegmentTriangles final : public YEnvelopeSegment
{
public:
    YEnvelopeSegmentTriangles(double x0, double y0, double x1, double y1, double count, double c);
    double Value(double x) const override;
    void RampFloat(float* output, double x0, double dx, int32_t n) const override;
    void RampDouble(double* output, double x0, double dx, int32_t n) const override;
    void MapFloat(float* output, const float* x, int32_t n) const override;
    void MapDouble(double* output, const double* x, int32_t n) const override;
};

// Sines: p1 x0, p2 centre, p3 amplitude, p5 angular rate.
class YEnvelopeSegmentSines final : public YEnvelopeSegment
{
public:
    YEnvelopeSegmentSines(double x0, double y0, double x1, double y1, double count, double c);
    double Value(double x) const override;
    void RampFloat(float* output, double x0, double dx, int32_t n) const override;
    void RampDouble(double* output, double x0, double dx, int32_t n) const override;
    void MapFloat(float* output, const float* x, int32_t n) const override;
    void MapDouble(double* output, const double* x, int32_t n) const override;
};

// The repetition count of the periodic types from the curvature: n = 64 c^2; with the integral
// flag max(floor(n + 0.5), 1), else max(n, 0.5).
double EnvelopeRepetitionCount(double c, bool integral);
