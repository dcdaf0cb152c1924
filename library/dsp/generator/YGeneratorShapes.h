// The signal generator's process-wide constant tables: 16 cycle shapes of 8192 entries that
// Normal mode morphs between, the hard rectangle, 37 step shapes of 1024 entries for the step
// sequencer, the 53 shape names, and the shared 8192-point real FFT with its pool of work
// buffers. Built once (thread-safe) by the first generator and only read afterwards.
#pragma once

#include <cstdint>

class YFFT;
template <int N>
class YStringT;
using YString = YStringT<60>;

namespace YGeneratorShapes
{
constexpr int32_t kTableSize = 8192;
constexpr int32_t kCycleShapeCount = 16;
constexpr int32_t kStepShapeSize = 1024;
constexpr int32_t kStepShapeCount = 37;
constexpr int32_t kNameCount = kCycleShapeCount + kStepShapeCount;
constexpr double kSineIndex = 5.0;
constexpr double kRectangleIndex = 11.0;
constexpr double kHighestShape = kCycleShapeCount - 1;

// Builds every table once; later calls return at once. Any thread.
void Initialize();

// Read access after Initialize.
const float* CycleShape(int32_t k);   // 0 .. 15
const float* HardRectangle();
const float* StepShape(int32_t s);    // 0 .. 36
// Names 0-15 are the cycle shapes, 16 + s the step shape s.
const char* ShapeName(int32_t index);

// The text a control shows for a shape value: one name, or "75% Sine, 25% Harmonics".
YString GetShapeText(double value);

// The shared 8192-point real FFT (forward unscaled, inverse divided by 8192).
const YFFT& SharedFFT();

// A work buffer of the shared FFT, lent to one user at a time. The buffers stay allocated and
// are reused, so transforms allocate only the first time a concurrency level is reached.
class FFTWork
{
public:
    FFTWork();
    ~FFTWork();
    FFTWork(const FFTWork&) = delete;
    FFTWork& operator=(const FFTWork&) = delete;

    void Forward(float* data) const;
    void Inverse(float* data) const;

private:
    uint8_t* m_Buffer;  // GetWorkSize() bytes of the shared FFT
};
}  // namespace YGeneratorShapes
