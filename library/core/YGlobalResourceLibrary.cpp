#include "core/YGlobalResourceLibrary.h"

#include "io/YMemoryStream.h"

namespace
{
int32_t ReadInt32(YMemoryStream& stream)
{
    uint8_t bytes[4];
    if (stream.Read(bytes, 4) != 4) YStream::ThrowReadError();
    return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
}
}  // namespace

YResourceLibraryImage ReadResourceLibraryImage(YMemoryStream& stream)
{
    ReadInt32(stream);  // the skipped word
    const int32_t indexSize = ReadInt32(stream);
    const int32_t dataSize = ReadInt32(stream);
    const int64_t position = stream.GetPosition();
    const int64_t remaining = stream.GetSize() - position;
    if (indexSize < 0 || dataSize < 0 || int64_t(indexSize) + int64_t(dataSize) > remaining) YStream::ThrowReadError();

    YResourceLibraryImage image;
    image.m_Index = stream.GetData() + position;
    image.m_IndexSize = indexSize;
    image.m_Data = image.m_Index + indexSize;
    image.m_DataSize = dataSize;
    stream.Seek(indexSize, YStream::kFromCurrent);
    return image;
}
