// The set-up of one real FFT size of the platform's vector library. Spectra are N floats in the
// permuted layout Re(0), Re(N/2), Re(1), Im(1), ..., Re(N/2-1), Im(N/2-1); the forward transform
// is not normalised, the inverse divides by N only when divideInverse is set.
#pragma once

#include <cstdint>

struct IppsFFTSetup_R_32f;

class YFFT
{
public:
    YFFT() = default;
    YFFT(const YFFT&) = delete;
    YFFT& operator=(const YFFT&) = delete;
    ~YFFT();

    // Makes the transform for n points (a power of two) with the current normalisation choice,
    // and its work buffer. Nothing happens when both are unchanged, so callers may call it on
    // every block; a real change allocates and belongs to set-up.
    void SetSize(int n);
    // Releases the set-up; size becomes 0.
    void Free();

    // In-place transforms of `size` floats.
    void Forward(float* data);
    void Inverse(float* data);

    int size = 0;
    int order = 0;
    bool divideInverse = true;
    float outputScale = 1.0f;
    uint8_t* workBuffer = nullptr;
    int workSize = 0;
    IppsFFTSetup_R_32f* setup = nullptr;
    uint8_t* setupMemory = nullptr;

private:
    bool m_SetupDividesInverse = true;  // the normalisation the current set-up was made with
};
