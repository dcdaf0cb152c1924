#include "io/YEnvelopePoint.h"

#include <cstring>

void YEnvelopePoint::Init(double x, double y, double c)
{
    m_X = x;
    m_Y = y;
    m_Flags = ShapeFlags;
    m_CurvatureX = 0.0;
    m_Curvature = c;
    m_SmoothX1 = 0.0;
    m_SmoothX2 = 0.0;
    m_Type = YEnvelopeCurveType::Mode2;
    m_SmoothingType = YEnvelopeSmoothingType::Mode1;
}

void YEnvelopePoint::ResetShape()
{
    m_CurvatureX = 0.0;
    m_Curvature = 0.0;
    m_SmoothX1 = 0.0;
    m_SmoothX2 = 0.0;
    m_Type = YEnvelopeCurveType::Mode2;
    m_SmoothingType = YEnvelopeSmoothingType::Mode1;
    m_Flags = (m_Flags & (FixedX | FixedY | Selected | 0x20u)) | ShapeFlags;
}

void YEnvelopePoint::CopyShape(const YEnvelopePoint& other)
{
    m_Type = other.m_Type;
    m_SmoothingType = other.m_SmoothingType;
    m_Flags = ((m_Flags & ~ShapeFlags) | (other.m_Flags & ShapeFlags)) & 0xFFu;
}

int32_t YEnvelopePointArray::InsertAt(int32_t index, std::unique_ptr<YEnvelopePoint> point)
{
    // The slot is made first, so a failing growth leaves the record with the caller's pointer.
    const int32_t at = m_Pointers.InsertAt(index, point.get());
    point.release();
    return at;
}

std::unique_ptr<YEnvelopePoint> YEnvelopePointArray::Remove(int32_t index, bool shrink)
{
    if (index < 0 || index >= GetCount()) YArrayMemory::ThrowIndexOutOfRange();
    std::unique_ptr<YEnvelopePoint> point(m_Pointers[index]);
    m_Pointers.Delete(index, true, false);
    if (shrink)
    {
        const int32_t target = FittingCapacity(GetCount());
        if (target != GetCapacity()) m_Pointers.SetCapacity(target);
    }
    return point;
}

void YEnvelopePointArray::Clear()
{
    for (int32_t i = 0; i < GetCount(); ++i) delete m_Pointers[i];
    m_Pointers.Clear(true, true);
}

int32_t YEnvelopePointArray::FittingCapacity(int32_t count)
{
    if (count <= 8) return count;
    int32_t capacity = 16;
    while (capacity < count) capacity <<= 1;
    return capacity;
}

void YEnvelopePointArray::Assign(const YEnvelopePointArray& other)
{
    if (&other == this) return;
    for (int32_t i = 0; i < GetCount(); ++i) delete m_Pointers[i];
    m_Pointers.Clear(true, false);
    const int32_t count = other.GetCount();
    const int32_t capacity = FittingCapacity(count);
    if (capacity != GetCapacity()) m_Pointers.SetCapacity(capacity);
    for (int32_t i = 0; i < count; ++i)
    {
        auto copy = std::make_unique<YEnvelopePoint>();
        std::memcpy(static_cast<void*>(copy.get()), other[i], sizeof(YEnvelopePoint));
        Append(std::move(copy));
    }
}
