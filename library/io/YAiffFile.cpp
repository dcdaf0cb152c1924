// AIFF and AIFC files (read only): the FORM container with the format in the COMM chunk and
// the samples in the SSND chunk, big-endian unless the AIFC compression type says otherwise.
//
// Sample data follow the standard: integers are signed at every width (8-bit included),
// "sowt" data are little-endian integers, "fl32" and "fl64" data are IEEE floats.
#include "io/YSampleBuffer.h"

#include "core/YException.h"
#include "io/YAudioFileDetail.h"
#include "core/YStream.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace YAudioFileDetail;

namespace
{
void ReadRequired(YStream& stream, void* buffer, int64_t n)
{
    if (!ReadExactly(stream, buffer, n)) YStream::ThrowReadError();
}

// The 80-bit IEEE extended value of the COMM chunk's sample rate.
double ExtendedToDouble(const uint8_t* b)
{
    const bool negative = (b[0] & 0x80) != 0;
    const int32_t exponent = (b[0] & 0x7F) * 256 + b[1];
    const uint32_t high = Be32(b + 2);
    const uint32_t low = Be32(b + 6);
    if (exponent == 0 && high == 0 && low == 0) return 0.0;
    if (exponent == 0x7FFF) return negative ? -HUGE_VAL : HUGE_VAL;
    const double value = std::ldexp(double(high), exponent - 16414) + std::ldexp(double(low), exponent - 16446);
    return negative ? -value : value;
}

// How the sample bytes are laid out.
enum class Layout
{
    kBigEndianInteger,
    kLittleEndianInteger,
    kBigEndianFloat,
};

Layout LayoutOf(const uint8_t* type)
{
    if (IsId(type, "NONE") || IsId(type, "twos")) return Layout::kBigEndianInteger;
    if (IsId(type, "sowt")) return Layout::kLittleEndianInteger;
    if (IsId(type, "fl32") || IsId(type, "FL32") || IsId(type, "fl64") || IsId(type, "FL64"))
        return Layout::kBigEndianFloat;
    ThrowInvalidContents("Unsupported AIFC compression type.");
}

struct FreeBlock
{
    void operator()(uint8_t* p) const { std::free(p); }
};
}  // namespace

void YSampleBuffer::ReadAiff(YStream& stream)
{
    Free();
    uint8_t form[12];
    ReadRequired(stream, form, 4);
    if (!IsId(form, "FORM")) ThrowInvalidContents("The stream is not an AIFF standard file.");
    ReadRequired(stream, form + 4, 8);
    const bool isAifc = IsId(form + 8, "AIFC");
    if (!isAifc && !IsId(form + 8, "AIFF")) ThrowInvalidContents("The stream is not an AIFF standard file.");

    Layout layout = Layout::kBigEndianInteger;
    int32_t channels = 0, bits = 0;
    bool sawFormat = false;
    int64_t ssndSize = 0;
    for (;;)
    {
        uint8_t chunk[8];
        ReadRequired(stream, chunk, 8);
        const int64_t size = Be32(chunk + 4);
        if (IsId(chunk, "SSND"))
        {
            ssndSize = size;
            break;
        }
        if (!IsId(chunk, "COMM"))
        {
            stream.Seek(size + (size & 1), YStream::kFromCurrent);
            continue;
        }
        // channels (16), frames (32, not used), bits (16), rate (80-bit extended), then in AIFC
        // the compression type and its name.
        if (size < 18 || (isAifc && size < 22)) ThrowInvalidContents("Invalid COMM chunk.");
        uint8_t comm[22];
        ReadRequired(stream, comm, isAifc ? 22 : 18);
        channels = int16_t(Be16(comm));
        bits = int16_t(Be16(comm + 6));
        SetFormat(bits, false);
        const double rate = std::round(ExtendedToDouble(comm + 8));
        if (!(rate >= 1.0 && rate <= 2147483647.0)) ThrowInvalidContents("Invalid sample rate.");
        m_SampleRate = rate;
        layout = isAifc ? LayoutOf(comm + 18) : Layout::kBigEndianInteger;
        if (layout == Layout::kBigEndianFloat) SetFormat(bits, true);
        sawFormat = true;
        const int64_t consumed = isAifc ? 22 : 18;
        stream.Seek(size + (size & 1) - consumed, YStream::kFromCurrent);
    }

    uint8_t ssnd[8];
    ReadRequired(stream, ssnd, 8);
    const int64_t offset = Be32(ssnd);
    if (!sawFormat || channels < 1) ThrowInvalidContents("Invalid sample format.");
    const bool isFloat = layout == Layout::kBigEndianFloat;
    if (isFloat ? (bits != 32 && bits != 64) : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        ThrowInvalidContents("Invalid sample format.");
    stream.Seek(offset, YStream::kFromCurrent);
    const int64_t dataBytes = ssndSize - offset - 8;
    if (dataBytes < 0) ThrowInvalidContents("Could not load AIFF samples.");
    // A chunk size beyond the end of the file fails here, before anything is allocated for it.
    const int64_t available = AvailableBytes(stream);
    if (available >= 0 && available < dataBytes) ThrowInvalidContents("Could not load AIFF samples.");

    std::unique_ptr<uint8_t, FreeBlock> block(
        static_cast<uint8_t*>(std::aligned_alloc(32, size_t((dataBytes + 32) / 32 * 32))));
    if (!block) throw YException(YString("Out of memory."), YException::kGeneral);
    uint8_t* data = block.get();
    if (!ReadExactly(stream, data, dataBytes)) ThrowInvalidContents("Could not load AIFF samples.");

    const int32_t width = bits / 8;
    const int64_t samples = dataBytes / width;
    if (layout != Layout::kLittleEndianInteger)
    {
        for (int64_t i = 0; i < samples; ++i)
        {
            uint8_t* s = data + i * width;
            for (int32_t a = 0, b = width - 1; a < b; ++a, --b)
            {
                const uint8_t t = s[a];
                s[a] = s[b];
                s[b] = t;
            }
        }
    }

    if (bits == 8)
    {
        // Signed 8-bit samples, scaled as the unsigned 8-bit ones of WAV files.
        const int64_t frames64 = dataBytes / channels;
        if (frames64 > INT32_MAX) throw YException(YString("Invalid sample buffer size."), YException::kInvalidArgument);
        const int32_t frames = int32_t(frames64);
        Allocate(channels, frames);
        const float scale = float(1.0 / 127.0);
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t f = 0; f < frames; ++f) m_Channels[c][f] = float(int8_t(data[int64_t(f) * channels + c])) * scale;
        return;
    }
    FromBytes(data, dataBytes, bits, channels, isFloat);
}
