// A symmetric Gaussian FIR smoother over a row of points: a normalised convolution (directly, or
// by FFT for half-widths of 31 and more) or a peak-preserving weighted maximum. The analyser
// smooths display spectra with it (input extended by its edge values); the signal generator
// smooths its cycle with it (input extended cyclically, so the result wraps around).
//
// Buffers only grow: once a width and a point count have been seen (or reserved), smoothing
// with them again allocates nothing and plans no FFT. One smoother belongs to one thread at a
// time; its owner locks around it.
#pragma once

#include "dsp/YAlignedArrayT.h"
#include "dsp/YFFT.h"

#include <cstdint>

class YGaussianSmoother
{
public:
    enum class Extension
    {
        kEdge,    // n copies of the first value before the input, of the last value after it
        kCyclic,  // the input's end before it, its start after it
    };
    static constexpr int32_t kFFTHalfWidth = 31;  // from this half-width on the FFT path is used

    // An empty smoother set to that width (flatness 0).
    explicit YGaussianSmoother(int32_t width = 0);
    YGaussianSmoother(const YGaussianSmoother&) = delete;
    YGaussianSmoother& operator=(const YGaussianSmoother&) = delete;

    // Grows every buffer for half-widths up to maxHalfWidth and up to maxPoints points, and plans
    // the FFT of that size, so that the audio path never allocates. Set-up thread.
    void Reserve(int32_t maxHalfWidth, int32_t maxPoints);

    // Kernel of half-width n = ceil(w): taps exp(-(2k/w)^2), each outer tap mixed towards 1 by
    // the flatness b (1 gives a box), normalised to sum 1. Nothing happens when w and b are both
    // within 1e-10 of the last ones.
    void SetWidth(double width, double flatness);
    // dst[j] = sum over i of t[i] x extended[j + i]; a half-width of 0 or 1 copies. src and dst
    // may be the same array.
    void Smooth(const float* src, float* dst, int32_t count, bool allowFFT, Extension extension = Extension::kEdge);
    // dst[j] = total x max over i of t[i] x extended[j + i] (edge extension): the largest
    // neighbour weighted by exp(-(2d/w)^2), weight 1 at the point itself.
    void SmoothMax(const float* src, float* dst, int32_t count);
    // Makes the kernel spectrum for count points; returns the work length.
    int32_t PrepareFFT(int32_t count, bool allowFFT);

    int32_t GetHalfWidth() const { return m_HalfWidth; }
    double GetWidth() const { return m_Width; }
    double GetTotal() const { return m_Total; }
    const float* GetTaps() const { return m_Taps.GetData(); }

private:
    // The input with its extension into m_Work (count + 2n values).
    void Extend(const float* src, int32_t count, Extension extension);
    static void Grow(YAlignedArrayT<float>& array, int32_t n);
    // Nothing to smooth (no points, or a half-width of 0 or 1): copies and says so.
    bool CopiesThrough(const float* src, float* dst, int32_t count) const;

    int32_t m_HalfWidth = 0;
    double m_Width = -1.0;
    double m_Flatness = 0.0;
    double m_Total = 1.0;
    YAlignedArrayT<float> m_Taps;
    YAlignedArrayT<float> m_Work;
    int32_t m_FFTSize = 0;  // of the prepared kernel spectrum; 0 = not prepared
    YFFT m_FFT;
    YAlignedArrayT<float> m_KernelSpectrum;
};
