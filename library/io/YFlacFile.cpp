// FLAC reading and writing over any stream through libFLAC's stream decoder and encoder.
//
// Decoded samples are shifted to the top of 32 bits by their true width (so every width reads at
// the same level) and collected per channel in memory streams, then converted in one pass.
// Encoding writes 16-bit FLAC for buffers below 24 bits and 24-bit FLAC otherwise, with samples
// limited to [-1, 1] first so that full scale never wraps. No exception crosses libFLAC: every
// callback catches and reports through its status.
#include "io/YSampleBuffer.h"

#include "core/YException.h"
#include "io/YAudioFileDetail.h"
#include "core/YMemoryStream.h"
#include "core/YStream.h"

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
struct FlacDecoderState
{
    YStream* m_Stream = nullptr;
    std::vector<std::unique_ptr<YMemoryStream>> m_ChannelStreams;
    uint64_t m_TotalSamples = 0;
    uint32_t m_SampleRate = 0;
    uint32_t m_Channels = 0;
    uint32_t m_BitsPerSample = 0;
};

// Sample counts per channel stay within the buffer's 32-bit length.
constexpr int64_t kMaxChannelBytes = int64_t(INT32_MAX) * 4;

FLAC__StreamDecoderReadStatus FlacReadCallback(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                               void* data)
{
    FlacDecoderState& state = *static_cast<FlacDecoderState*>(data);
    if (*bytes == 0) return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    try
    {
        const int64_t got = state.m_Stream->Read(buffer, int64_t(*bytes));
        *bytes = got > 0 ? size_t(got) : 0;
    }
    catch (...)
    {
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }
    return *bytes == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderSeekStatus FlacSeekCallback(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data)
{
    FlacDecoderState& state = *static_cast<FlacDecoderState*>(data);
    try
    {
        state.m_Stream->Seek(int64_t(offset), YStream::kFromStart);
    }
    catch (...)
    {
        return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }
    return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
}

FLAC__StreamDecoderTellStatus FlacTellCallback(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data)
{
    FlacDecoderState& state = *static_cast<FlacDecoderState*>(data);
    try
    {
        *offset = FLAC__uint64(state.m_Stream->GetPosition());
    }
    catch (...)
    {
        return FLAC__STREAM_DECODER_TELL_STATUS_ERROR;
    }
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderLengthStatus FlacLengthCallback(const FLAC__StreamDecoder*, FLAC__uint64* length, void* data)
{
    FlacDecoderState& state = *static_cast<FlacDecoderState*>(data);
    try
    {
        *length = FLAC__uint64(state.m_Stream->GetSize());
    }
    catch (...)
    {
        return FLAC__STREAM_DECODER_LENGTH_STATUS_ERROR;
    }
    return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
}

FLAC__bool FlacEofCallback(const FLAC__StreamDecoder*, void* data)
{
    FlacDecoderState& state = *static_cast<FlacDecoderState*>(data);
    try
    {
        return state.m_Stream->IsEnd();
    }
    catch (...)
    {
        return true;
    }
}

void FlacMetadataCallback(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data)
{
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) return;
    FlacDecoderState& state = *static_cast<FlacDecoderState*>(data);
    const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
    if (info.total_samples != 0) state.m_TotalSamples = info.total_samples;
    if (info.sample_rate != 0) state.m_SampleRate = info.sample_rate;
    if (info.channels != 0) state.m_Channels = info.channels;
    if (info.bits_per_sample != 0) state.m_BitsPerSample = info.bits_per_sample;
    try
    {
        state.m_ChannelStreams.resize(state.m_Channels);
        for (auto& stream : state.m_ChannelStreams)
            if (!stream) stream = std::make_unique<YMemoryStream>();
    }
    catch (...)
    {
        // Without its channel streams the read ends as a failed one below.
        state.m_ChannelStreams.clear();
        state.m_Channels = 0;
    }
}

FLAC__StreamDecoderWriteStatus FlacWriteCallback(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                 const FLAC__int32* const buffer[], void* data)
{
    FlacDecoderState& state = *static_cast<FlacDecoderState*>(data);
    const uint32_t blockSize = frame->header.blocksize;
    const uint32_t bits = frame->header.bits_per_sample;
    // Every width is moved to the top of 32 bits, so that full scale reads as 1.0 whatever it is.
    const int shift = bits >= 1 && bits < 32 ? int(32 - bits) : 0;
    const size_t channels = frame->header.channels < state.m_ChannelStreams.size() ? frame->header.channels
                                                                                   : state.m_ChannelStreams.size();
    try
    {
        int32_t block[1024];
        for (size_t c = 0; c < channels; ++c)
        {
            YMemoryStream& out = *state.m_ChannelStreams[c];
            if (out.GetSize() + int64_t(blockSize) * 4 > kMaxChannelBytes) return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
            const FLAC__int32* in = buffer[c];
            if (shift == 0)
            {
                out.Write(in, int64_t(blockSize) * 4);
                continue;
            }
            for (uint32_t done = 0; done < blockSize;)
            {
                const uint32_t n = blockSize - done < 1024 ? blockSize - done : 1024;
                for (uint32_t i = 0; i < n; ++i)
                {
                    const int64_t v = int64_t(in[done + i]) * (int64_t(1) << shift);
                    block[i] = int32_t(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
                }
                out.Write(block, int64_t(n) * 4);
                done += n;
            }
        }
    }
    catch (...)
    {
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void FlacErrorCallback(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

struct DecoderDeleter
{
    void operator()(FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete(decoder); }
};
struct EncoderDeleter
{
    void operator()(FLAC__StreamEncoder* encoder) const { FLAC__stream_encoder_delete(encoder); }
};

[[noreturn]] void ThrowFlac(const char* message, const char* detail = nullptr)
{
    YString text = YString::FromCString(message);
    if (detail != nullptr) text.Append(YString::FromCString(detail));
    throw YException(text, YException::kGeneral);
}

FLAC__StreamEncoderWriteStatus FlacEncoderWriteCallback(const FLAC__StreamEncoder*, const FLAC__byte buffer[],
                                                        size_t bytes, uint32_t, uint32_t, void* data)
{
    if (bytes == 0) return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    try
    {
        static_cast<YStream*>(data)->Write(buffer, int64_t(bytes));
    }
    catch (...)
    {
        return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    }
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

FLAC__StreamEncoderSeekStatus FlacEncoderSeekCallback(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* data)
{
    try
    {
        static_cast<YStream*>(data)->Seek(int64_t(offset), YStream::kFromStart);
    }
    catch (...)
    {
        return FLAC__STREAM_ENCODER_SEEK_STATUS_UNSUPPORTED;
    }
    return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}

FLAC__StreamEncoderTellStatus FlacEncoderTellCallback(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* data)
{
    try
    {
        *offset = FLAC__uint64(static_cast<YStream*>(data)->GetPosition());
    }
    catch (...)
    {
        return FLAC__STREAM_ENCODER_TELL_STATUS_UNSUPPORTED;
    }
    return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

void FlacEncoderMetadataCallback(const FLAC__StreamEncoder*, const FLAC__StreamMetadata*, void*) {}
}  // namespace

void YSampleBuffer::ReadFlac(YStream& stream)
{
    FlacDecoderState state;
    state.m_Stream = &stream;
    bool processed = false;
    {
        std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder(FLAC__stream_decoder_new());
        if (!decoder) ThrowFlac("Error allocating FLAC decoder.");
        FLAC__stream_decoder_set_md5_checking(decoder.get(), true);
        if (FLAC__stream_decoder_init_stream(decoder.get(), FlacReadCallback, FlacSeekCallback, FlacTellCallback,
                                             FlacLengthCallback, FlacEofCallback, FlacWriteCallback,
                                             FlacMetadataCallback, FlacErrorCallback,
                                             &state) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            ThrowFlac("Error initializing FLAC decoder.");
        processed = FLAC__stream_decoder_process_until_end_of_stream(decoder.get());
    }

    if (!processed || state.m_BitsPerSample < 8 || state.m_BitsPerSample > 64 || state.m_SampleRate < 11000 ||
        state.m_SampleRate > 9999999 || state.m_Channels < 1 || state.m_Channels > 8 ||
        state.m_ChannelStreams.size() != state.m_Channels)
        ThrowFlac("Could not load FLAC file.");
    // A stream that ends before the samples its header announces has lost its end.
    if (state.m_TotalSamples != 0 && uint64_t(state.m_ChannelStreams[0]->GetSize() / 4) < state.m_TotalSamples)
        ThrowFlac("Could not load FLAC file.");

    m_Bits = int32_t(state.m_BitsPerSample);
    const int32_t channels = int32_t(state.m_Channels);
    const int32_t frames = int32_t(state.m_ChannelStreams[0]->GetSize() / 4);
    const double rate = double(state.m_SampleRate);
    if (channels != m_ChannelCount || frames != m_Length || std::fabs(rate - m_SampleRate) >= 1e-10)
    {
        Free();
        m_SampleRate = rate;
        Allocate(channels, frames);
    }
    for (int32_t c = 0; c < channels; ++c)
    {
        YMemoryStream& collected = *state.m_ChannelStreams[size_t(c)];
        int32_t have = int32_t(collected.GetSize() / 4);
        if (have > frames) have = frames;
        const uint8_t* in = collected.GetData();
        float* out = m_Channels[c];
        for (int32_t f = 0; f < have; ++f)
        {
            int32_t v;
            std::memcpy(&v, in + int64_t(f) * 4, 4);
            out[f] = float(double(v) * 4.656612875245797e-10);
        }
        // A channel that some frames left out is silent there.
        if (have < frames) std::memset(out + have, 0, sizeof(float) * size_t(frames - have));
    }
}

void YSampleBuffer::WriteFlac(YStream& stream) const
{
    using YAudioFileDetail::LimitUnit;
    std::unique_ptr<FLAC__StreamEncoder, EncoderDeleter> encoder(FLAC__stream_encoder_new());
    if (!encoder) ThrowFlac("Error allocating FLAC encoder.");
    const bool wide = m_Bits >= 24;
    FLAC__StreamEncoder* e = encoder.get();
    const double rate = std::round(m_SampleRate);
    const bool set = FLAC__stream_encoder_set_verify(e, true) && FLAC__stream_encoder_set_compression_level(e, 8) &&
                     FLAC__stream_encoder_set_channels(e, uint32_t(m_ChannelCount < 0 ? 0 : m_ChannelCount)) &&
                     FLAC__stream_encoder_set_bits_per_sample(e, wide ? 24 : 16) &&
                     FLAC__stream_encoder_set_sample_rate(e, rate >= 0 && rate < 4294967296.0 ? uint32_t(rate) : 0) &&
                     FLAC__stream_encoder_set_total_samples_estimate(e, FLAC__uint64(m_Length < 0 ? 0 : m_Length));
    if (!set) ThrowFlac("Error initializing FLAC encoder.");
    const FLAC__StreamEncoderInitStatus status =
        FLAC__stream_encoder_init_stream(e, FlacEncoderWriteCallback, FlacEncoderSeekCallback, FlacEncoderTellCallback,
                                         FlacEncoderMetadataCallback, &stream);
    if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
        ThrowFlac("Error initializing FLAC encoder.", FLAC__StreamEncoderInitStatusString[status]);

    FLAC__int32 staging[4096];
    const int32_t channels = m_ChannelCount;
    const int32_t framesPerBlock = 4096 / channels;
    for (int32_t start = 0; start < m_Length; start += framesPerBlock)
    {
        const int32_t n = m_Length - start < framesPerBlock ? m_Length - start : framesPerBlock;
        for (int32_t f = 0; f < n; ++f)
            for (int32_t c = 0; c < channels; ++c)
            {
                const double v = LimitUnit(m_Channels[c][start + f]);
                staging[f * channels + c] = wide ? FLAC__int32(v * 8388605.0) : FLAC__int32(int16_t(v * 32765.0));
            }
        if (!FLAC__stream_encoder_process_interleaved(e, staging, uint32_t(n)))
            ThrowFlac("Error encoding FLAC stream.", FLAC__StreamEncoderStateString[FLAC__stream_encoder_get_state(e)]);
    }
    if (!FLAC__stream_encoder_finish(e))
        ThrowFlac("Error finishing FLAC stream.", FLAC__StreamEncoderStateString[FLAC__stream_encoder_get_state(e)]);
}
