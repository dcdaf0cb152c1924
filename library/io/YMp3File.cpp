// MPEG audio (read only) through libmad: the whole file is read into memory, decoded in one
// synchronous run and collected per channel as floats.
#include "io/YSampleBuffer.h"

#include "core/YArray.h"
#include "core/YException.h"
#include "core/YMemoryStream.h"

#include <mad.h>

#include <cmath>
#include <cstring>

namespace
{
using FloatArray = YArrayT<float, 0, true>;

struct Mp3DecoderState
{
    const unsigned char* m_Input = nullptr;
    int64_t m_InputSize = 0;
    uint32_t m_SampleRate = 0;
    int32_t m_Channels = 0;
    FloatArray m_Samples[2];
    bool m_OutOfMemory = false;
};

// The capacity for a count: the count itself up to 2, else the next power of two.
int32_t FrameCapacityFor(int64_t n)
{
    if (n <= 2) return int32_t(n);
    int64_t capacity = 4;
    while (capacity < n) capacity *= 2;
    if (capacity > INT32_MAX) throw YException(YString("Out of memory."), YException::kGeneral);
    return int32_t(capacity);
}

enum mad_flow Mp3InputCallback(void* data, struct mad_stream* stream)
{
    Mp3DecoderState& state = *static_cast<Mp3DecoderState*>(data);
    if (state.m_InputSize <= 0) return MAD_FLOW_STOP;
    // The input ends in MAD_BUFFER_GUARD zero bytes (counted here), without which libmad cannot
    // finish the last frame.
    mad_stream_buffer(stream, state.m_Input, static_cast<unsigned long>(state.m_InputSize));
    state.m_InputSize = 0;
    return MAD_FLOW_CONTINUE;
}

enum mad_flow Mp3OutputCallback(void* data, struct mad_header const* header, struct mad_pcm* pcm)
{
    Mp3DecoderState& state = *static_cast<Mp3DecoderState*>(data);
    const int32_t channels = pcm->channels < 2 ? pcm->channels : 2;
    state.m_Channels = channels;
    state.m_SampleRate = header != nullptr ? header->samplerate : pcm->samplerate;
    if (channels == 0) return MAD_FLOW_CONTINUE;

    const int32_t position = state.m_Samples[0].m_Count;
    const int32_t length = pcm->length;
    const int32_t end = position + length;
    try
    {
        for (int32_t c = 0; c < channels; ++c)
        {
            FloatArray& samples = state.m_Samples[c];
            if (samples.m_Capacity < end) samples.SetCapacity(FrameCapacityFor(end));
            // A channel that joins later starts with silence where it was missing.
            for (int32_t i = samples.m_Count; i < position; ++i) samples.m_Data[i] = 0.0f;
            const mad_fixed_t* in = pcm->samples[c];
            float* out = samples.m_Data + position;
            for (int32_t i = 0; i < length; ++i)
            {
                const float v = float(double(in[i]) * (1.0 / double(1L << MAD_F_FRACBITS)));
                out[i] = v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
            }
            samples.m_Count = end;
        }
    }
    catch (...)
    {
        state.m_OutOfMemory = true;
        return MAD_FLOW_BREAK;
    }
    return MAD_FLOW_CONTINUE;
}

enum mad_flow Mp3ErrorCallback(void*, struct mad_stream*, struct mad_frame*) { return MAD_FLOW_CONTINUE; }
}  // namespace

void YSampleBuffer::ReadMp3(YStream& stream)
{
    Free();
    YMemoryStream memory;
    YStream::CopyTo(stream, memory, INT64_MAX);
    const int64_t size = memory.GetSize();
    if (size > 0)
    {
        static const unsigned char kGuard[MAD_BUFFER_GUARD] = {};
        memory.Write(kGuard, MAD_BUFFER_GUARD);
    }

    Mp3DecoderState state;
    state.m_Input = memory.GetData();
    state.m_InputSize = size > 0 ? size + MAD_BUFFER_GUARD : 0;

    struct mad_decoder decoder;
    mad_decoder_init(&decoder, &state, Mp3InputCallback, nullptr, nullptr, Mp3OutputCallback, Mp3ErrorCallback,
                     nullptr);
    mad_decoder_run(&decoder, MAD_DECODER_MODE_SYNC);
    mad_decoder_finish(&decoder);
    if (state.m_OutOfMemory) throw YException(YString("Out of memory."), YException::kGeneral);

    const int32_t channels = state.m_Channels;
    const int32_t frames = state.m_Samples[0].m_Count;
    const double rate = double(state.m_SampleRate);
    if (channels != m_ChannelCount || frames != m_Length || std::fabs(rate - m_SampleRate) >= 1e-10)
    {
        Free();
        m_SampleRate = rate;
        Allocate(channels, frames);
    }
    for (int32_t c = 0; c < channels; ++c)
    {
        const FloatArray& samples = state.m_Samples[c];
        const int32_t have = samples.m_Count < frames ? samples.m_Count : frames;
        if (have > 0) std::memcpy(m_Channels[c], samples.m_Data, sizeof(float) * size_t(have));
        if (have < frames) std::memset(m_Channels[c] + have, 0, sizeof(float) * size_t(frames - have));
    }
}
