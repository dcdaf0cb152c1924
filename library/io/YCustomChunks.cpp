#include "io/YCustomChunks.h"

#include "core/YBuffer.h"
#include "io/YAudioFileDetail.h"
#include "core/YStream.h"

#include <cstring>

using namespace YAudioFileDetail;

namespace
{
// Chunks above this size end the scan rather than being kept.
constexpr int64_t kLargestKeptChunk = 1048577;
}

YCustomChunks::YCustomChunks() = default;
YCustomChunks::~YCustomChunks() = default;

void YCustomChunks::Clear()
{
    m_Records.clear();
    m_HasInstrument = m_HasSampler = m_HasLoop = 0;
    std::memset(m_Instrument, 0, sizeof(m_Instrument));
    std::memset(m_SamplerHeader, 0, sizeof(m_SamplerHeader));
    std::memset(m_FirstLoop, 0, sizeof(m_FirstLoop));
}

void YCustomChunks::AddRecord(const void* bytes, int64_t size)
{
    auto record = std::make_unique<YBuffer>();
    record->Resize(size);
    if (size > 0) std::memcpy(record->GetData(), bytes, size_t(size));
    m_Records.push_back(std::move(record));
}

int64_t YCustomChunks::GetTotalSize() const
{
    int64_t total = 0;
    for (const auto& record : m_Records) total += record->GetSize();
    return total;
}

void YCustomChunks::Read(YStream& stream)
{
    Clear();
    uint8_t header[12];
    if (!ReadExactly(stream, header, 12)) ThrowInvalidContents("No WAVe header found.");
    if (!IsId(header, "RIFF")) ThrowInvalidContents("The stream is not a RIFF standard file.");
    if (!IsId(header + 8, "WAVE")) ThrowInvalidContents("Note a WAVe file.");

    int64_t dataPosition = -1;
    while (!stream.IsEnd())
    {
        uint8_t id[4];
        if (!ReadExactly(stream, id, 4)) ThrowInvalidContents("No chunk identifier found.");
        const bool isData = IsId(id, "data");
        if (isData) dataPosition = stream.GetPosition();
        uint8_t sizeBytes[4];
        if (!ReadExactly(stream, sizeBytes, 4)) ThrowInvalidContents("No unknown chunk length found.");
        const int32_t declared = int32_t(Le32(sizeBytes));
        if (declared < 0) ThrowInvalidContents("The file format seems to be broken.");
        // Every chunk, the data chunk included, is followed by a pad byte when its size is odd.
        const int64_t size = (int64_t(declared) + 1) & ~int64_t(1);
        if (isData || IsId(id, "fmt "))
        {
            stream.Seek(size, YStream::kFromCurrent);
            continue;
        }
        if (size > kLargestKeptChunk) break;

        YBuffer record;
        record.Resize(size + 8);
        uint8_t* r = record.GetData();
        std::memcpy(r, id, 4);
        PutLe32(r + 4, uint32_t(size));
        if (!ReadExactly(stream, r + 8, size)) YStream::ThrowReadError();
        AddRecord(r, size + 8);

        const uint8_t* payload = r + 8;
        if (IsId(id, "smpl"))
        {
            std::memcpy(m_SamplerHeader, payload, size_t(size < 36 ? size : 36));
            m_HasSampler = 1;
            const uint32_t loops = Le32(m_SamplerHeader + 28);
            if (loops != 0 && (size < 60 ? size : 60) > 36)
            {
                const int64_t loopBytes = size - 36 < 24 ? size - 36 : 24;
                std::memcpy(m_FirstLoop, payload + 36, size_t(loopBytes));
                m_HasLoop = 1;
            }
        }
        else if (IsId(id, "inst"))
        {
            std::memcpy(m_Instrument, payload, size_t(size < 7 ? size : 7));
            m_HasInstrument = 1;
        }
    }
    if (dataPosition >= 0) stream.Seek(dataPosition, YStream::kFromStart);
}
