// Every audio-file reader over one input: each must end in a complete buffer or a YException,
// never in a crash, a leak or a read outside its data. Buffers that load are written back as
// WAV and FLAC and read again.
#include "core/YBuffer.h"
#include "core/YException.h"
#include "io/YCustomChunks.h"
#include "core/YMemoryStream.h"
#include "io/YSampleBuffer.h"
#include "io/YWavFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
using Reader = void (YSampleBuffer::*)(YStream&);

// Touches every sample, so that a channel shorter than the buffer's length shows up.
float Sum(const YSampleBuffer& b)
{
    float sum = 0;
    for (int32_t c = 0; c < b.GetChannelCount(); ++c)
        for (int32_t f = 0; f < b.GetLength(); ++f) sum += b.GetChannel(c)[f];
    return sum;
}

void WriteBack(const YSampleBuffer& b)
{
    if (b.GetChannelCount() < 1 || b.GetChannelCount() > 8 || b.GetLength() > 100000) return;
    try
    {
        const YBuffer bytes = b.ToBytes(b.GetBits(), b.IsFloatFormat());
        YMemoryStream wav;
        WriteWav(wav, b.GetChannelCount(), b.GetSampleRate(), b.GetLength(), bytes.GetData(), YString("fuzz"),
                 b.GetBits(), b.IsFloatFormat(), b.GetCustomChunks());
        wav.Seek(0, YStream::kFromStart);
        YSampleBuffer again;
        again.ReadWav(wav);
    }
    catch (const YException&)
    {
    }
    try
    {
        YMemoryStream flac;
        b.WriteFlac(flac);
    }
    catch (const YException&)
    {
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Reader kReaders[] = {&YSampleBuffer::ReadWav, &YSampleBuffer::ReadAiff, &YSampleBuffer::ReadYaf,
                                      &YSampleBuffer::ReadFlac, &YSampleBuffer::ReadMp3};
    // The readers get the bytes in a block of exactly their size, so that any overrun is seen.
    std::vector<uint8_t> copy(data, data + size);
    for (const Reader read : kReaders)
    {
        YMemoryStream stream;
        stream.Attach(copy.data(), int64_t(copy.size()));
        YSampleBuffer b;
        try
        {
            (b.*read)(stream);
        }
        catch (const YException&)
        {
            continue;
        }
        volatile float sink = Sum(b);
        (void)sink;
        WriteBack(b);
    }
    YMemoryStream stream;
    stream.Attach(copy.data(), int64_t(copy.size()));
    YCustomChunks chunks;
    try
    {
        chunks.Read(stream);
    }
    catch (const YException&)
    {
    }
    return 0;
}
