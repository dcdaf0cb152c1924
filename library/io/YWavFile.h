// RIFF/WAVE files for sample buffers: PCM integer data of 8 (unsigned), 16, 24, 32 and 64 bits
// and IEEE float data of 32 and 64 bits. Reading keeps every chunk other than "fmt " and "data"
// as custom chunks that a buffer written back carries along; the writer can add one private
// UTF-8 text chunk "YPRO". RF64 files are not read.
#pragma once

#include "core/YString.h"

#include <cstdint>

class YCustomChunks;
class YSampleBuffer;
class YStream;

// The working state of one read.
struct YWavReader
{
    // Walks the chunks up to the data chunk and leaves the stream at its first sample byte.
    void ReadHeader(YStream& source);
    // Reads the sample bytes into the buffer (sized by the caller) and converts them.
    void ReadSamples(YSampleBuffer& buffer);

    bool m_FloatData = false;
    YStream* m_Stream = nullptr;
    int32_t m_Channels = 0;
    int32_t m_Bits = 0;
    int32_t m_DataSize = 0;
    int32_t m_Remaining = 0;
    uint32_t m_SampleRate = 0;
};

// Opens the file, reads the samples, then the custom chunks (a damaged chunk list only loses
// the chunks).
void LoadWavFile(YSampleBuffer& buffer, const YString& path);
// Writes the buffer in its own sample format (bits, float flag) with its custom chunks.
void SaveWavFile(const YSampleBuffer& buffer, const YString& path, const YString& privateText);
// Writes a complete WAV file: header, the optional "YPRO" text chunk, the data chunk of
// frames x channels x bits / 8 bytes (plus its uncounted pad byte when odd), then the custom
// chunk records.
void WriteWav(YStream& stream, int32_t channels, double sampleRate, int32_t frames, const void* bytes,
              const YString& privateText, int32_t bits, bool isFloat, const YCustomChunks* chunks);
