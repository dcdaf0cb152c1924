// The shape model behind every drawn curve: modulator and LFO shapes, ADSR stages, generator
// envelopes, parameter mappings and module curves.
//
// An envelope is an ordered list of control points (io/YEnvelopePoint.h) inside an X and a Y range.
// Each point but the last starts a segment shaped by its curve type and curvature; each point may
// smooth its corner. Every change bumps the change counter, which evaluators
// (midi/YEnvelopeEvaluator.h) compare before they rebuild; the first 32 points are also published
// as fixed copies that processing can read while an editor moves the live points.
//
// No operation takes the owner's lock: editors hold it exclusively while they change points, and
// evaluators take it shared while they read them.
#pragma once

#include "core/YEvent.h"
#include "io/YEnvelopePoint.h"

#include <cstdint>
#include <memory>

class YLockable;
struct YStoreContext;

// Per curve type: flag 1 the type uses CurvatureX, flag 2 it uses Curvature, flag 4 the editor
// draws the curvature handle on the curve at the segment's middle X; and the editor's help text.
struct YEnvelopeCurveTypeEntry
{
    uint32_t m_Flags;
    const char* m_HelpText;
};
extern const YEnvelopeCurveTypeEntry YEnvelopeCurveTypeInfo[kEnvelopeCurveTypeCount];

class YEnvelope
{
public:
    // Option bits.
    static constexpr uint8_t UsePublished = 0x01;  // processing evaluators read PublishedPoints
    static constexpr uint8_t OptionBit1 = 0x02;    // set by the constructor and copied; no effect here
    static constexpr uint8_t StoreRanges = 0x04;   // the ranges belong to the stored state
    static constexpr uint8_t DeferPublish = 0x08;  // point-parameter changes are not published at once
    static constexpr int32_t kPublishedCount = 32;

    YEnvelope();
    ~YEnvelope();
    // A whole copy: every point in a record of its own, the published points, ranges, editor
    // settings and options; the change counter and the owner lock are the source's (no new
    // identity), the events start empty. The caller holds the lock that guards the source.
    YEnvelope(const YEnvelope& source);
    YEnvelope& operator=(const YEnvelope&) = delete;

    // Copies points, ranges, editor settings, option bits 1 to 3 and the published points;
    // UsePublished ends clear, Assignable 1, and the counter takes a new random value. The owner
    // lock and the events stay.
    YEnvelope& Assign(const YEnvelope& source);
    // Replaces the points by byte copies of other's point records.
    void AssignPoints(const YEnvelopePointArray& other);

    // Keeps pointer room and records for count points, so that rebuilding the points within that
    // count (ClearPoints, AppendPoint(x, y), Assign, AssignPoints, ResetToLine, RemovePoint without
    // keeping the record, RemoveDuplicatePoints, DeleteSelected) neither allocates nor frees: a
    // removed record waits as a spare for the next new point. Without a reserve (the default)
    // removed records are deleted at once. Allocates: call it where the envelope is set up,
    // before a thread that must not allocate rebuilds it. A smaller count than before is ignored.
    void ReservePoints(int32_t count);
    int32_t GetReservedPoints() const { return m_Reserved; }
    // Removes every point (their records kept as spares within the reserve, else deleted).
    void ClearPoints();

    // Two new points (MinX, y0) and (MaxX, y1) replace all points; publishes; bumps twice.
    void ResetToLine(double y0, double y1);
    // Stable sort by X (ties within 1e-10 keep order, except that a fully fixed point goes first).
    void SortPoints();
    // The order of that sort: true when right must go before left.
    static bool RightPointFirst(const YEnvelopePoint& left, const YEnvelopePoint& right);
    // Clamps points into the ranges and into X order (fixed points keep their X); sorts when the
    // order was broken; republishes under UsePublished when an X changed. Bumps nothing.
    void Validate();
    // Validate, publish, bump: what editors and generators call after changing points.
    void Update();
    // Stretches the points' Y onto the Y range (keepFirst: the first point keeps its Y).
    void NormalizeY(bool keepFirst);
    // Removes the point at index; the record is deleted (or kept as a spare within the reserve)
    // unless keepRecord, in which case it is returned. shrink fits the capacity to the new count
    // (not with a reserve). Throws "Index out of range.".
    std::unique_ptr<YEnvelopePoint> RemovePoint(int32_t index, bool keepRecord, bool shrink);
    // Removes points equal to their predecessor within 1e-10 in X and Y.
    void RemoveDuplicatePoints();

    // The value at x as processing sees it (a temporary evaluator, published points under
    // UsePublished). Throws what the evaluator build throws.
    double GetValue(double x) const;
    // -1 before the first point, i - 1 when point i is the first beyond x, the count at or after
    // the last point (0 for no points).
    int32_t FindSegment(double x) const;

    void ScaleX(double factor, bool withRange);
    void ScaleY(double factor, bool withRange);
    void Offset(double dx, double dy, bool withRanges);

    int32_t CountSelected() const;
    void SelectAll();
    void DeselectAll();
    // Removes selected points that are fixed neither in X nor in Y, from the last to the first.
    void DeleteSelected();
    bool IsConstantY(double y) const;

    // Writes the envelope into the context's node or reads it back (YEnvelopeStore.cpp).
    // validate: Update after reading.
    void Store(const YStoreContext& context, bool validate);

    // Copies the first 32 points into PublishedPoints.
    void Publish();
    // 0 when below -1, else + 1 (wrapping), so the counter never becomes -1.
    void BumpChangeCounter();

    // ---- points ----
    int32_t GetPointCount() const { return m_Points.GetCount(); }
    YEnvelopePoint& GetPoint(int32_t index) { return *m_Points[index]; }
    const YEnvelopePoint& GetPoint(int32_t index) const { return *m_Points[index]; }
    // The array itself, for editors that insert, append or change records and then Update.
    YEnvelopePointArray& GetPoints() { return m_Points; }
    const YEnvelopePointArray& GetPoints() const { return m_Points; }
    int32_t AppendPoint(std::unique_ptr<YEnvelopePoint> point) { return m_Points.Append(std::move(point)); }
    // Appends a new point at (x, y) with the model's defaults for new points (flags 0x8D).
    YEnvelopePoint& AppendPoint(double x, double y);
    const YEnvelopePoint& GetPublishedPoint(int32_t index) const { return m_PublishedPoints[index]; }

    // ---- state ----
    int32_t GetChangeCounter() const { return m_ChangeCounter; }
    void SetChangeCounter(int32_t counter) { m_ChangeCounter = counter; }
    YLockable* GetOwnerLock() const { return m_OwnerLock; }
    void SetOwnerLock(YLockable* lock) { m_OwnerLock = lock; }
    YEventT<YEventValue>& OnChange() { return m_OnChange; }
    YEventT<YEventArgs>& OnChangeDelayed() { return m_OnChangeDelayed; }

    double GetMinX() const { return m_MinX; }
    double GetMaxX() const { return m_MaxX; }
    double GetMinY() const { return m_MinY; }
    double GetMaxY() const { return m_MaxY; }
    void SetRangeX(double minX, double maxX) { m_MinX = minX, m_MaxX = maxX; }
    void SetRangeY(double minY, double maxY) { m_MinY = minY, m_MaxY = maxY; }
    double GetBaseY() const { return m_BaseY; }
    void SetBaseY(double y) { m_BaseY = y; }
    int32_t GetOverrideUnitsX() const { return m_OverrideUnitsX; }
    int32_t GetOverrideUnitsY() const { return m_OverrideUnitsY; }
    void SetOverrideUnits(int32_t x, int32_t y) { m_OverrideUnitsX = x, m_OverrideUnitsY = y; }
    bool GetSnapToGridX() const { return m_SnapToGridX != 0; }
    bool GetSnapToGridY() const { return m_SnapToGridY != 0; }
    void SetSnapToGrid(bool x, bool y) { m_SnapToGridX = x, m_SnapToGridY = y; }
    bool GetDrawingMode() const { return m_DrawingMode != 0; }
    void SetDrawingMode(bool on) { m_DrawingMode = on; }
    bool GetAssignable() const { return m_Assignable != 0; }
    void SetAssignable(bool on) { m_Assignable = on; }
    uint8_t GetOptions() const { return m_Options; }
    void SetOptions(uint8_t options) { m_Options = options & 0x0F; }
    bool HasOption(uint8_t bit) const { return (m_Options & bit) != 0; }

private:
    // A record for a new point: a spare one when there is one, else a new one.
    std::unique_ptr<YEnvelopePoint> TakeRecord();
    // A record no point uses any more: a spare within the reserve, else deleted.
    void ReleaseRecord(std::unique_ptr<YEnvelopePoint> record);

    YEnvelopePointArray m_Points;
    YEnvelopePointArray m_Spare;  // records kept for new points (only with a reserve)
    int32_t m_Reserved = 0;
    int32_t m_ChangeCounter;
    YLockable* m_OwnerLock = nullptr;
    YEventT<YEventValue> m_OnChange;         // sender and changed point index (-1 for many)
    YEventT<YEventArgs> m_OnChangeDelayed;   // sender is the envelope
    YEnvelopePoint m_PublishedPoints[kPublishedCount];
    double m_MinX = 0.0;
    double m_MaxX = 1.0;
    double m_MinY = 0.0;
    double m_MaxY = 1.0;
    double m_BaseY = 0.0;
    int32_t m_OverrideUnitsX = 0;
    int32_t m_OverrideUnitsY = 0;
    uint8_t m_SnapToGridX = 0;
    uint8_t m_SnapToGridY = 0;
    uint8_t m_DrawingMode = 0;
    uint8_t m_Assignable = 1;
    uint8_t m_Options = OptionBit1 | DeferPublish;
};
