// The set-up of one real FFT size of the platform's vector library. Spectra are N floats in the
// permuted layout Re(0), Re(N/2), Re(1), Im(1), ..., Re(N/2-1), Im(N/2-1); the forward transform
// is not normalised, the inverse divides by N only when the set-up asked for it.
#pragma once

#include <cstdint>
#include <memory>

struct IppsFFTSetup_R_32f;

class YFFT
{
public:
    YFFT() = default;
    YFFT(const YFFT&) = delete;
    YFFT& operator=(const YFFT&) = delete;
    ~YFFT();

    // Makes the transform for n points (a power of two) with that normalisation, and its work
    // buffer. Nothing happens when both are unchanged; a real change allocates and plans, and
    // belongs to set-up.
    void SetSize(int n, bool divideInverse = true);
    // Releases the set-up; the size becomes 0.
    void Free();

    // In-place transforms of GetSize() floats; the set-up must exist.
    void Forward(float* data);
    void Inverse(float* data);
    // The same with a caller's work buffer of GetWorkSize() bytes, so that several threads can
    // share one set-up.
    void Forward(float* data, uint8_t* work) const;
    void Inverse(float* data, uint8_t* work) const;
    int GetWorkSize() const { return m_WorkSize; }

    int GetSize() const { return m_Size; }
    int GetOrder() const { return m_Order; }
    bool DividesInverse() const { return m_DividesInverse; }

private:
    struct IppFree
    {
        void operator()(uint8_t* p) const;
    };
    using Block = std::unique_ptr<uint8_t[], IppFree>;

    int m_Size = 0;
    int m_Order = 0;
    int m_WorkSize = 0;
    bool m_DividesInverse = true;   // the normalisation the current set-up was made with
    Block m_SetupMemory;
    Block m_WorkBuffer;
    IppsFFTSetup_R_32f* m_Setup = nullptr;  // lives in m_SetupMemory
};
