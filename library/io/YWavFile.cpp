#include "io/YWavFile.h"

#include "core/YBuffer.h"
#include "core/YException.h"
#include "core/YUtf8.h"
#include "io/YAudioFileDetail.h"
#include "io/YCustomChunks.h"
#include "io/YFileStream.h"
#include "io/YSampleBuffer.h"
#include "simd/YSimdLayoutKernels.h"

#include <cmath>
#include <cstring>
#include <memory>

using namespace YAudioFileDetail;

namespace
{
constexpr uint16_t kFormatPCM = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// The bytes of a chunk's payload that follow the 16 format bytes of "fmt ": the extension of
// WAVE_FORMAT_EXTENSIBLE (cbSize, valid bits, channel mask, sub-format GUID).
constexpr int64_t kExtensionBytes = 24;
}  // namespace

void YWavReader::ReadHeader(YStream& source)
{
    uint8_t header[12];
    if (!ReadExactly(source, header, 12)) ThrowInvalidContents("No WAVe header found.");
    if (!IsId(header, "RIFF")) ThrowInvalidContents("The stream is not a RIFF standard file.");
    if (!IsId(header + 8, "WAVE")) ThrowInvalidContents("Note a WAVe file.");
    if (source.IsEnd()) return;

    for (;;)
    {
        uint8_t id[4];
        if (!ReadExactly(source, id, 4)) ThrowInvalidContents("No chunk identifier found.");
        if (IsId(id, "fmt "))
        {
            uint8_t format[20];
            if (!ReadExactly(source, format, 20)) ThrowInvalidContents("No format chunk found.");
            const int64_t size = int32_t(Le32(format));
            // A format chunk shorter than its 16 fixed bytes would send the walk backwards.
            if (size < 16) ThrowInvalidContents("No format chunk found.");
            const uint8_t* f = format + 4;
            const uint16_t tag = Le16(f);
            if (tag == kFormatPCM || tag == kFormatExtensible)
                m_FloatData = false;
            else if (tag == kFormatFloat)
                m_FloatData = true;
            else
                ThrowInvalidContents("Invalid WAVe file format tag contents.");
            m_Channels = Le16(f + 2);
            m_SampleRate = Le32(f + 4);
            m_Bits = Le16(f + 14);
            int64_t rest = ((size + 1) & ~int64_t(1)) - 16;
            if (tag == kFormatExtensible && rest >= kExtensionBytes)
            {
                // The sub-format GUID starts with the format code of the samples: float data
                // written as WAVE_FORMAT_EXTENSIBLE is float data.
                uint8_t extension[kExtensionBytes];
                if (!ReadExactly(source, extension, kExtensionBytes)) ThrowInvalidContents("No format chunk found.");
                m_FloatData = Le16(extension + 8) == kFormatFloat;
                rest -= kExtensionBytes;
            }
            source.Seek(rest, YStream::kFromCurrent);
        }
        else if (IsId(id, "data"))
        {
            uint8_t sizeBytes[4];
            if (!ReadExactly(source, sizeBytes, 4)) ThrowInvalidContents("No data chunk length found.");
            const int32_t size = int32_t(Le32(sizeBytes));
            if (size <= 0) ThrowInvalidContents("Invalid data chunk length.");
            // A size beyond the end of the file fails here, before anything is allocated for it.
            const int64_t available = AvailableBytes(source);
            if (available >= 0 && available < size) ThrowInvalidContents("Could not load WAV samples.");
            m_DataSize = size;
            m_Remaining = size;
            m_Stream = &source;
            return;
        }
        else
        {
            uint8_t sizeBytes[4];
            if (!ReadExactly(source, sizeBytes, 4)) ThrowInvalidContents("No unknown chunk length found.");
            const int64_t size = int32_t(Le32(sizeBytes));
            if (size < -2) ThrowInvalidContents("Invalid unknown chunk length.");
            source.Seek((size + 1) / 2 * 2, YStream::kFromCurrent);
        }
        if (source.IsEnd()) return;
    }
}

void YWavReader::ReadSamples(YSampleBuffer& buffer)
{
    if (m_Remaining == 0)
    {
        buffer.Free();
        return;
    }
    const int64_t frameBytes = int64_t(m_Channels) * (m_Bits / 8);
    int64_t count = frameBytes * buffer.GetLength();
    if (count > m_Remaining) count = m_Remaining;

    if (m_FloatData && m_Bits == 32 && m_Channels == 1)
    {
        if (!ReadExactly(*m_Stream, buffer.GetChannel(0), count)) ThrowInvalidContents("Could not load WAV samples.");
    }
    else if (m_FloatData && m_Bits == 32 && m_Channels == 2)
    {
        float block[1024];
        const int32_t frames = int32_t(count / 8);
        for (int32_t f = 0; f < frames; f += 512)
        {
            const int32_t n = frames - f < 512 ? frames - f : 512;
            if (!ReadExactly(*m_Stream, block, int64_t(n) * 8)) ThrowInvalidContents("Could not load WAV samples.");
            YSimdKernelTable::VecDeinterleave(buffer.GetChannel(0) + f, buffer.GetChannel(1) + f, block, 2 * n);
        }
    }
    else
    {
        YBuffer bytes;
        bytes.Resize(count);
        if (!ReadExactly(*m_Stream, bytes.GetData(), count)) ThrowInvalidContents("Could not load WAV samples.");
        buffer.FromBytes(bytes.GetData(), count, m_Bits, buffer.GetChannelCount(), m_FloatData);
    }
    m_Remaining -= int32_t(count);
}

void YSampleBuffer::ReadWav(YStream& stream)
{
    Free();
    YWavReader reader;
    reader.ReadHeader(stream);
    SetFormat(reader.m_Bits, reader.m_FloatData);
    if (reader.m_DataSize == 0) return;  // no data chunk: no samples

    const int64_t frameBytes = int64_t(reader.m_Channels) * (reader.m_Bits / 8);
    if (frameBytes <= 0) ThrowInvalidContents("Invalid sample format.");
    const int32_t frames = int32_t(reader.m_DataSize / frameBytes);
    const double rate = double(reader.m_SampleRate);
    if (reader.m_Channels != m_ChannelCount || frames != m_Length || std::fabs(rate - m_SampleRate) >= 1e-10)
    {
        Free();
        m_SampleRate = rate;
        Allocate(reader.m_Channels, frames);
    }
    reader.ReadSamples(*this);
}

void LoadWavFile(YSampleBuffer& buffer, const YString& path)
{
    YFileStream file(path, YFileStream::kRead);
    buffer.ReadWav(file);
    YCatchConvention("Load custom chunks", [&] {
        file.Seek(0, YStream::kFromStart);
        // Handed to the buffer first: the records read before a damaged chunk stay with it.
        auto chunks = std::make_unique<YCustomChunks>();
        YCustomChunks& kept = *chunks;
        buffer.SetCustomChunks(std::move(chunks));
        kept.Read(file);
    });
    file.Close();
}

void WriteWav(YStream& stream, int32_t channels, double sampleRate, int32_t frames, const void* bytes,
              const YString& privateText, int32_t bits, bool isFloat, const YCustomChunks* chunks)
{
    const int64_t blockAlign = int64_t(channels) * (bits / 8);
    const int64_t dataSize = int64_t(frames) * blockAlign;
    const int64_t dataPad = dataSize & 1;

    YBuffer text;
    int64_t textSize = 0, textPad = 0;
    if (!privateText.IsEmpty())
    {
        text = ToUtf8(privateText, true);
        textSize = text.GetSize();
        textPad = textSize & 1;
    }
    const int64_t customSize = chunks != nullptr ? chunks->GetTotalSize() : 0;
    const int64_t riffSize =
        36 + dataSize + dataPad + customSize + (textSize > 0 ? 8 + textSize + textPad : 0);
    if (riffSize > int64_t(UINT32_MAX) || blockAlign > UINT16_MAX || channels > UINT16_MAX)
        throw YException(YString("The audio data is too large for a WAV file."), YException::kInvalidArgument);

    const uint32_t rate = uint32_t(std::llround(sampleRate));
    uint8_t header[44];
    std::memcpy(header, "RIFF", 4);
    PutLe32(header + 4, uint32_t(riffSize));
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutLe32(header + 16, 16);
    PutLe16(header + 20, bits >= 32 && isFloat ? kFormatFloat : kFormatPCM);
    PutLe16(header + 22, uint32_t(channels));
    PutLe32(header + 24, rate);
    PutLe32(header + 28, uint32_t(rate * uint64_t(blockAlign)));
    PutLe16(header + 32, uint32_t(blockAlign));
    PutLe16(header + 34, uint32_t(bits));
    stream.Write(header, 36);

    static const uint8_t kZero = 0;
    if (textSize > 0)
    {
        uint8_t chunk[8];
        std::memcpy(chunk, "YPRO", 4);
        PutLe32(chunk + 4, uint32_t(textSize));
        stream.Write(chunk, 8);
        stream.Write(text.GetData(), textSize);
        if (textPad) stream.Write(&kZero, 1);
    }

    uint8_t chunk[8];
    std::memcpy(chunk, "data", 4);
    PutLe32(chunk + 4, uint32_t(dataSize));
    stream.Write(chunk, 8);
    if (dataSize > 0) stream.Write(bytes, dataSize);
    if (dataPad) stream.Write(&kZero, 1);

    if (chunks != nullptr)
        for (int32_t i = 0; i < chunks->GetCount(); ++i)
        {
            const YBuffer& record = chunks->GetRecord(i);
            stream.Write(record.GetData(), record.GetSize());
        }
}

void SaveWavFile(const YSampleBuffer& buffer, const YString& path, const YString& privateText)
{
    // Converted before the file is created, so that an unsupported format leaves no empty file.
    const YBuffer bytes = buffer.ToBytes(buffer.GetBits(), buffer.IsFloatFormat());
    YFileStream file(path, YFileStream::kWrite | YFileStream::kCreate);
    WriteWav(file, buffer.GetChannelCount(), buffer.GetSampleRate(), buffer.GetLength(), bytes.GetData(), privateText,
             buffer.GetBits(), buffer.IsFloatFormat(), buffer.GetCustomChunks());
    file.Flush();
    file.Close();
}
