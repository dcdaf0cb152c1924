// The control point of an envelope or shape: a 64-byte record that the envelope keeps one heap
// copy of per point, that its evaluators copy by value, and that the stored settings hold as one
// "Point" sub-item each.
//
// The envelope model itself (midi/YEnvelope.h) owns the point array; this area holds the record,
// its shape operations and its stored form, so that settings code can read points without the
// model.
#pragma once

#include "core/YArray.h"
#include "core/YString.h"

#include <cstdint>
#include <memory>

struct YStoreContext;
template <int N>
class YKeywordTableT;

// Curve type of the segment that starts at a point. Stored by name; values outside 0..12 can
// only come from code and are rejected when an evaluator builds a segment from them.
enum class YEnvelopeCurveType : int32_t
{
    Mode1 = 0,
    Mode2 = 1,
    Mode3 = 2,
    Free1 = 3,
    Double1 = 4,
    Double2 = 5,
    Smooth1 = 6,
    Smooth2 = 7,
    Stairs = 8,
    Pulses = 9,
    Saw = 10,
    Triangles = 11,
    Sines = 12,
};
inline constexpr int32_t kEnvelopeCurveTypeCount = 13;

// How the corner at a point is smoothed.
enum class YEnvelopeSmoothingType : int32_t
{
    Mode1 = 0,  // quadratic Bezier where the two tangents meet inside the smoothing area, else cubic
    Mode2 = 1,  // always the cubic
};

struct YEnvelopePoint
{
    // Point flags (the low byte of m_Flags; the upper three bytes stay 0).
    static constexpr uint32_t FixedX = 0x01;
    static constexpr uint32_t FixedY = 0x02;
    static constexpr uint32_t LockSides = 0x04;     // SmoothX2 follows SmoothX1
    static constexpr uint32_t Proportional = 0x08;  // smoothing area set by the smaller half distance
    static constexpr uint32_t Selected = 0x10;
    static constexpr uint32_t Locked = 0x40;
    static constexpr uint32_t IntegralCurvature = 0x80;  // periodic types repeat a whole number of times
    // The bits that belong with the curve shape: set by default, reset and copied with it.
    static constexpr uint32_t ShapeFlags = LockSides | Proportional | IntegralCurvature;

    double m_X = 0.0;
    double m_Y = 0.0;
    uint32_t m_Flags = ShapeFlags;
    double m_CurvatureX = 0.0;  // -1..1, moves the control point of a Free1 segment along X
    double m_Curvature = 0.0;   // -1..1; for the periodic types it sets the count of repetitions
    double m_SmoothX1 = 0.0;    // corner smoothing toward the previous point
    double m_SmoothX2 = 0.0;    // corner smoothing toward the next point (ignored with LockSides)
    YEnvelopeCurveType m_Type = YEnvelopeCurveType::Mode2;
    YEnvelopeSmoothingType m_SmoothingType = YEnvelopeSmoothingType::Mode1;

    // x and y as given, curvature c; flags 0x8C, type Mode2, smoothing Mode1, everything else 0.
    void Init(double x, double y, double c);
    // Curvatures and smoothings 0, type Mode2, smoothing Mode1; flags keep bits 0, 1, 4 and 5,
    // set 2, 3 and 7 and clear 6 (Locked).
    void ResetShape();
    // Takes type, smoothing type and the shape flag bits of other; everything else stays.
    void CopyShape(const YEnvelopePoint& other);

    // The text beside the segment's bend handle: the curvature in percent ("-25%"), both
    // curvatures of a free curve ("30% x -50%"), the count of a periodic curve ("16 stairs",
    // "1 tooth"), empty for the smooth curves (YEnvelopePointText.cpp).
    YString GetCurveText() const;

    // Fixed in X: FixedX or Locked. Fully fixed: FixedX and FixedY.
    bool IsFixedX() const { return (m_Flags & (FixedX | Locked)) != 0; }
    bool IsFullyFixed() const { return (m_Flags & (FixedX | FixedY)) == (FixedX | FixedY); }

    // Writes the point into the context's node or reads it back (YEnvelopePointStore.cpp): x, y,
    // c, cx and the smoothings only when not 0, "Type" only when it differs from the curvature's
    // default (Mode3 when curved, else Mode2), "FlagsB" always, "SmoothingType" only for Mode2.
    // Reading accepts the older flag keys "Flags" and "fixed"; names outside the lists read as
    // Mode2 (curve) and Mode1 (smoothing). Writing with LockSides sets SmoothX2 to SmoothX1.
    void Store(const YStoreContext& context);

    // The stored name of a curve type ("Mode 1" ... "Sines"; empty outside the list), and the
    // tables that read the curve-type and smoothing-type names back.
    static const char* GetCurveTypeName(YEnvelopeCurveType type);
    static YKeywordTableT<kEnvelopeCurveTypeCount>& CurveTypeTable();
    static YKeywordTableT<2>& SmoothingTypeTable();
};
static_assert(sizeof(YEnvelopePoint) == 64, "the point record is 64 bytes");

// The points of an envelope: owned records in order, eight pointers inline, heap storage (a power
// of two) beyond. Records are deleted when removed unless the caller takes them.
class YEnvelopePointArray
{
public:
    using Element = YEnvelopePoint;

    YEnvelopePointArray() = default;
    YEnvelopePointArray(const YEnvelopePointArray&) = delete;
    YEnvelopePointArray& operator=(const YEnvelopePointArray&) = delete;
    ~YEnvelopePointArray() { Clear(); }

    int32_t GetCount() const { return m_Pointers.GetCount(); }
    int32_t GetCapacity() const { return m_Pointers.GetCapacity(); }
    bool IsInline() const { return m_Pointers.IsInline(); }
    YEnvelopePoint* operator[](int32_t i) const { return m_Pointers[i]; }
    // The pointer slots, for sorting in place.
    YEnvelopePoint** GetData() { return m_Pointers.GetData(); }

    // Takes over the record; returns its index.
    int32_t Append(std::unique_ptr<YEnvelopePoint> point) { return InsertAt(GetCount(), std::move(point)); }
    // Inserts at index (clamped to 0..count); returns the index used.
    int32_t InsertAt(int32_t index, std::unique_ptr<YEnvelopePoint> point);
    // Removes the record at index and hands it to the caller; throws "Index out of range." when
    // there is none. shrink: the capacity follows the count down (the count up to 8, else the
    // smallest power of two not below it).
    std::unique_ptr<YEnvelopePoint> Remove(int32_t index, bool shrink);
    // Deletes every record and frees the storage.
    void Clear();
    // Room for count pointers, so that appending up to count records does not grow the storage.
    void Reserve(int32_t count)
    {
        if (count > GetCapacity()) m_Pointers.SetCapacity(count);
    }
    // Deletes every record, then fills the array with byte copies of other's records in order; the
    // capacity becomes the count up to 8, else the smallest power of two not below it.
    void Assign(const YEnvelopePointArray& other);

private:
    static int32_t FittingCapacity(int32_t count);
    YInlineArray8T<YEnvelopePoint*> m_Pointers;
};
