// The chunks of a WAV file other than "fmt " and "data", kept as raw records so that a buffer
// written back carries them along, with the instrument ("inst") and sampler ("smpl") facts
// picked out of them.
//
// A record is the chunk as it is written: the 4-byte id, the payload size raised to the next even
// number (32-bit little-endian), then that many payload bytes (the pad byte included).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class YBuffer;
class YStream;

class YCustomChunks
{
public:
    YCustomChunks();
    YCustomChunks(const YCustomChunks&) = delete;
    YCustomChunks& operator=(const YCustomChunks&) = delete;
    ~YCustomChunks();

    // Destroys every record and forgets the instrument and sampler facts.
    void Clear();
    // Collects the extra chunks of the RIFF/WAVE file that starts at the stream's position. The
    // scan ends at the end of the data, or at a chunk of more than 1048577 bytes; a stream with a
    // data chunk is left just after the data chunk's id. Throws (256) on a damaged chunk list;
    // the records read before stay.
    void Read(YStream& stream);

    int32_t GetCount() const { return int32_t(m_Records.size()); }
    const YBuffer& GetRecord(int32_t i) const { return *m_Records[i]; }
    // Appends a copy of a record (id, size field and payload as they are to be written).
    void AddRecord(const void* bytes, int64_t size);
    // The bytes all records take in a file.
    int64_t GetTotalSize() const;

    uint8_t m_HasInstrument = 0;
    uint8_t m_HasSampler = 0;
    uint8_t m_HasLoop = 0;
    // Unshifted note, fine tune, gain, low note, high note, low velocity, high velocity.
    uint8_t m_Instrument[7] = {};
    // Manufacturer, product, sample period, MIDI unity note, MIDI pitch fraction, SMPTE format,
    // SMPTE offset, number of sample loops, sampler data size: nine 32-bit little-endian values.
    uint8_t m_SamplerHeader[36] = {};
    // Cue point id, type, start, end, fraction, play count of the first loop.
    uint8_t m_FirstLoop[24] = {};

private:
    // Each record in a block of its own, so that references from GetRecord stay valid.
    std::vector<std::unique_ptr<YBuffer>> m_Records;
};
