// An envelope turned into segments (midi/YEnvelopeSegment.h) that evaluate quickly, one value at
// a time or a block at a time. Every client owns one evaluator per envelope and calls Build before
// it evaluates; the build is redone only when the envelope's change counter or identity changed.
//
// The segments cover all X: each from the previous one's end X (inclusive) to its own (exclusive).
// After a build with n >= 2 points: a leading constant segment up to the first point, one segment
// per neighbouring pair, the corner segments of smoothed points, and a trailing constant segment.
//
// Evaluation writes the evaluator's cursor; an evaluator belongs to one client and thread. Up to
// seven points without smoothing build without heap allocation.
#pragma once

#include "core/YArray.h"
#include "io/YEnvelopePoint.h"
#include "envelope/YEnvelopeSegment.h"

#include <cstdint>

class YEnvelope;

class YEnvelopeEvaluator
{
public:
    static constexpr double kFarX = 1.7e308;  // the trailing segment's end X

    YEnvelopeEvaluator() = default;
    YEnvelopeEvaluator(const YEnvelopeEvaluator&) = delete;
    YEnvelopeEvaluator& operator=(const YEnvelopeEvaluator&) = delete;
    ~YEnvelopeEvaluator() = default;

    // Makes the segments match the envelope; true when it rebuilt. live: use the live points even
    // under the envelope's UsePublished option (editors); force: rebuild regardless. Every call
    // resets the cursor and copies the X range. Takes the envelope's owner lock shared while it
    // reads. Throws "Invalid control point type." for a curve type outside the list on a segment
    // of non-zero width (the evaluator is then unbuilt) and "Could not acquire lock.".
    bool Build(const YEnvelope& envelope, bool live, bool force);

    // The value at x, walking from the segment of the last lookup.
    double Value(double x);
    // The value at x walking forward from the first segment (a freshly built evaluator).
    double ValueFromStart(double x) const;

    // output[i] = the value at X[i], run by run through the segments' float maps; output may be X.
    void Process(float* output, const float* x, int32_t count);
    // output[i] = the value at x0 + i dx, run by run through the segments' ramps.
    void Ramp(float* output, double x0, double dx, int32_t count);
    void Ramp(double* output, double x0, double dx, int32_t count);

    // Room for envelopes of up to `points` points, corners smoothed or not: later builds within
    // that count allocate nothing (the arrays keep their storage between builds). Allocates: call
    // it where the owner is set up.
    void Reserve(int32_t points);

    // Copies cursor, ranges, zero tail and segments; the next Build rebuilds.
    void CopyFrom(const YEnvelopeEvaluator& other);
    // Forgets the envelope and frees every array.
    void Clear();

    int32_t GetSegmentCount() const { return m_Segments.GetCount(); }
    const YEnvelopeSegment& GetSegment(int32_t index) const { return m_Segments[index].Get(); }
    double GetZeroFromX() const { return m_ZeroFromX; }
    double GetMinX() const { return m_MinX; }
    double GetMaxX() const { return m_MaxX; }
    int32_t GetBuiltCounter() const { return m_BuiltCounter; }
    // Whether every array still lives in its inline room (no heap storage).
    bool IsInline() const;

    // The smoothing interval [a, b] of point copy g.
    void SmoothingInterval(int32_t g, double& a, double& b) const;

private:
    struct PendingSmooth
    {
        int32_t m_Segment;
        int32_t m_Type;
        double m_Before[2];
        double m_Start[2];
        double m_End[2];
        double m_After[2];
    };
    static_assert(sizeof(PendingSmooth) == 72);

    // A slot at the end of the segment array for a segment constructor to fill.
    void* AppendSegment();
    void SortPoints();
    void BuildSegments(const YEnvelope& envelope, bool live);
    void AppendPairSegment(const YEnvelopePoint& p0, const YEnvelopePoint& p1, int32_t i);
    void BuildPendingSmooth(const PendingSmooth& pending);
    void SmoothCorners();
    // The segment that holds x, found from segment k (backwards, then forwards).
    int32_t FindFrom(int32_t k, double x) const;
    // The end X below which segment m starts (minus infinity for the first).
    double StartOf(int32_t m) const;

    YAlignedInlineArray8T<YEnvelopePoint> m_Points;
    YAlignedInlineArray8T<PendingSmooth> m_Pending;
    YAlignedInlineArray8T<YEnvelopeSegmentSlot> m_Segments;
    int32_t m_BuiltCounter = -1;
    const YEnvelope* m_BuiltFrom = nullptr;
    double m_LastX = 0.0;
    int32_t m_Cursor = 0;
    double m_MinX = 0.0;
    double m_MaxX = 1.0;
    double m_ZeroFromX = kFarX;
};
