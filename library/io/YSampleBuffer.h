// The framework's store of audio: channels of 32-bit float samples of equal length, with the
// sample rate and the sample format of the file they came from.
//
// A buffer owns its channel memory or is a view on memory that somebody else owns (attached
// arrays or another buffer's channels; the external flag). An owned channel is one 32-byte-aligned
// block of length + 4 floats: one guard float before sample 0 and three after the last sample,
// all zero, so that vector kernels and the cubic resampler may read a few samples past either end.
//
// Audio-file readers fill a buffer (YSampleBuffer::Read*), the WAV and FLAC writers read it, and
// the resampler changes its length. No locks: one thread uses a buffer at a time.
#pragma once

#include "core/YArray.h"
#include "core/YString.h"

#include <atomic>
#include <cstdint>
#include <memory>

class YBuffer;
class YCustomChunks;
class YStream;

// Per-frame gains for YSampleBuffer::MixResampled: fills `count` gains for the next frames.
class YSampleGainEnvelope
{
public:
    virtual ~YSampleGainEnvelope();
    virtual void RenderGains(float* gains, int32_t count) = 0;
};

class YSampleBuffer
{
public:
    enum Flags : uint8_t
    {
        kExternal = 1,     // the channel memory is not owned
        kFloatFormat = 2,  // the file's samples are IEEE floats
    };

    YSampleBuffer();
    YSampleBuffer(const YSampleBuffer&) = delete;
    ~YSampleBuffer();

    // Copies rate, peak scale, bits and float flag, then the samples into memory of its own; the
    // name and the custom chunks are not copied. The reference count becomes 1.
    YSampleBuffer& operator=(const YSampleBuffer& source);

    // Releases owned channel memory and the custom chunks; no channels, length 0. Rate, bits,
    // float flag, peak scale and name stay.
    void Free();
    // Nothing when channel count and length are unchanged (samples kept); otherwise Free and new
    // blocks, samples left as allocated. Throws "Out of memory." when a block cannot be had; the
    // blocks allocated before stay and are released by the next Free.
    void Allocate(int32_t channels, int32_t length);
    void AllocateChannel(int32_t channel, int32_t length);
    // Reallocates when the channel count or length differ or the rate differs by 1e-10 or more;
    // then zeroes every channel when clear is set.
    void Setup(int32_t channels, double sampleRate, int32_t length, bool clear);
    // A view on somebody else's channels: channel i is pointers[i] + offset.
    void Attach(float* const* pointers, int32_t channels, int32_t length, int32_t offset);
    // A view on the source's channels from offset on, at most maxLength samples long.
    void ReferTo(const YSampleBuffer& source, int32_t maxLength, int32_t offset);
    // Forgets attached channels without releasing them; name and custom chunks stay.
    void Detach();
    // Takes over the source's channels and their memory; the source is left without channels.
    void TakeChannels(YSampleBuffer& source);

    // ---- sample format conversion ----

    // Fills the buffer from interleaved little-endian sample bytes: frames = byteCount /
    // (channels bits / 8), an incomplete last frame dropped. Widths 8 (unsigned), 16, 24, 32 and
    // 64 bits; 32 and 64 bits are IEEE floats when isFloat is set. Other widths throw "Invalid
    // source bitrate.".
    void FromBytes(const void* bytes, int64_t byteCount, int32_t bits, int32_t channels, bool isFloat);
    // The samples interleaved frame by frame in the given format, integers limited to the
    // format's range. The block is 32-byte aligned; its size counts the sample bytes only. Other
    // widths throw "Conversion target is not a supported audio file format.".
    YBuffer ToBytes(int32_t bits, bool isFloat) const;

    // ---- audio files ----

    // Each reader frees the buffer first and throws YException on damaged data (code 256,
    // "Invalid file contents. ..." for structural faults).
    void ReadWav(YStream& stream);
    void ReadAiff(YStream& stream);
    void ReadYaf(YStream& stream);
    void ReadMp3(YStream& stream);
    void ReadFlac(YStream& stream);
    // Encodes the buffer as FLAC: 16-bit below 24 bits, else 24-bit; samples limited to [-1, 1].
    void WriteFlac(YStream& stream) const;

    // ---- resampling ----

    // Every channel to newLength samples: quality set by windowed-sinc interpolation, else cubic.
    // With gainFlag the samples are scaled by old length / new length. The sample rate is left
    // for the caller; the custom chunks and the name are cleared.
    void Resample(int32_t newLength, bool quality, bool gainFlag);
    // Renders `count` frames of the source, read at start + k step (source samples), into the
    // destination from frame destinationStart, replacing or adding. Destination channel c takes
    // source channel c mod the source's channel count. A two-channel destination is panned
    // (pan in [-1, 1], 0 centre) and widened (width 1 unchanged, 0 mono, -1 swapped) when pan
    // and width are not 0 and 1. Returns the position after the last frame.
    static double MixResampled(YSampleBuffer& destination, int32_t destinationStart, int32_t count,
                               const YSampleBuffer& source, double start, double step, float gain, float pan,
                               float width, YSampleGainEnvelope* envelope, bool add);

    // ---- reading ----

    int32_t GetChannelCount() const { return m_ChannelCount; }
    int32_t GetLength() const { return m_Length; }
    double GetSampleRate() const { return m_SampleRate; }
    int32_t GetBits() const { return m_Bits; }
    bool IsFloatFormat() const { return (m_Flags & kFloatFormat) != 0; }
    bool IsExternal() const { return (m_Flags & kExternal) != 0; }
    float* GetChannel(int32_t channel) { return m_Channels[channel]; }
    const float* GetChannel(int32_t channel) const { return m_Channels[channel]; }
    float* const* GetChannels() { return m_Channels.GetData(); }
    const float* const* GetChannels() const { return m_Channels.GetData(); }
    void SetSampleRate(double rate) { m_SampleRate = rate; }
    void SetFormat(int32_t bits, bool isFloat)
    {
        m_Bits = bits;
        m_Flags = uint8_t(isFloat ? (m_Flags | kFloatFormat) : (m_Flags & ~kFloatFormat));
    }
    // Replaces the custom chunks (null removes them).
    void SetCustomChunks(std::unique_ptr<YCustomChunks> chunks);
    // The extra chunks of the WAV file the buffer came from, or null.
    const YCustomChunks* GetCustomChunks() const { return m_CustomChunks.get(); }

    std::atomic<int32_t> m_RefCount;
    YInlineArray2T<float*> m_Channels;  // sample 0 of each channel
    YInlineArray2T<float*> m_Blocks;    // owned: the allocated block; attached: the pointer handed in
    int32_t m_Length;
    double m_SampleRate;
    int32_t m_ChannelCount;
    float m_PeakScale;  // the amplitude scale of a YAF1 header
    int32_t m_AllocatedLength;
    int32_t m_Bits;
    uint8_t m_Flags;
    YString m_Name;

private:
    void SetChannelCount(int32_t channels);

    std::unique_ptr<YCustomChunks> m_CustomChunks;
};
