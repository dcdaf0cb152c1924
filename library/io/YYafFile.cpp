// YAF1, the framework's own audio format (read only): a 60-byte little-endian header, then each
// channel's samples in turn as signed 32-bit integers, 2147483647 standing for the header's peak
// scale.
#include "io/YSampleBuffer.h"

#include "io/YAudioFileDetail.h"
#include "core/YStream.h"

using namespace YAudioFileDetail;

void YSampleBuffer::ReadYaf(YStream& stream)
{
    Free();
    uint8_t header[60];
    if (!ReadExactly(stream, header, 60)) ThrowInvalidContents("No YAF header found.");
    const int32_t rate = int32_t(Le32(header + 36));
    const int32_t channels = int32_t(Le32(header + 40));
    const int32_t frames = int32_t(Le32(header + 44));
    if (!IsId(header, "YAF1") || channels <= 0 || frames <= 0 || rate <= 0) ThrowInvalidContents("Invalid YAF header.");
    float peak;
    std::memcpy(&peak, header + 48, 4);

    // A header that claims more samples than the file holds fails before anything is allocated.
    const int64_t available = AvailableBytes(stream);
    if (available >= 0 && available / 4 / channels < frames) ThrowInvalidContents("Could not load samples.");

    m_SampleRate = rate;
    m_PeakScale = peak;
    m_Bits = 32;
    Allocate(channels, frames);
    const double scale = double(peak) * 4.656612875245797e-10;
    for (int32_t c = 0; c < channels; ++c)
    {
        float* out = m_Channels[c];
        for (int32_t f = 0; f < frames; ++f)
        {
            uint8_t sample[4];
            if (!ReadExactly(stream, sample, 4)) ThrowInvalidContents("Could not load samples.");
            out[f] = float(double(int32_t(Le32(sample))) * scale);
        }
    }
}
