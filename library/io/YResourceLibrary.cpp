#include "io/YResourceLibrary.h"

#include "core/YException.h"
#include "core/YFormat.h"

#include <cstring>
#include <new>

namespace
{
constexpr int64_t kPiece = 65536;

int32_t ReadInt32(YStream& stream)
{
    uint8_t b[4];
    if (stream.Read(b, 4) != 4) YStream::ThrowReadError();
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

void WriteInt32(YStream& stream, int32_t value)
{
    const uint32_t v = uint32_t(value);
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    stream.Write(b, 4);
}

// Exactly n bytes from the stream into memory, read in pieces so that a size from damaged data
// costs no more memory than the bytes that are really there.
YBuffer ReadExactly(YStream& stream, int64_t n)
{
    YMemoryStream memory;
    YBuffer piece;
    piece.Resize(n < kPiece ? n : kPiece);
    for (int64_t left = n; left > 0;)
    {
        const int64_t want = left < kPiece ? left : kPiece;
        const int64_t got = stream.Read(piece.m_Data, want);
        if (got <= 0) YStream::ThrowReadError();
        memory.Write(piece.m_Data, got > want ? want : got);
        left -= got > want ? want : got;
    }
    return memory.Detach();
}

[[noreturn]] void ThrowBadSize(const char* what)
{
    throw YException(YFormat(YString("Invalid resource library ({0} size).")).AddString(YString::FromCString(what)));
}
}

// ---- resources ----

YStream& YResource::GetStream()
{
    m_Stream.Seek(0, YStream::kFromStart);
    if (!m_Compressed) return m_Stream;
    m_Inflater.Close();
    m_Inflater.Attach(&m_Stream, false, 100);
    m_Inflater.SetInflateLimit(m_InflateLimit);
    return m_Inflater;
}

YMemoryStream& YResource::GetMemoryStream()
{
    if (m_Compressed) throw YException(YString("Attempt to attach compressed resource using memory-stream."));
    m_Stream.Seek(0, YStream::kFromStart);
    return m_Stream;
}

// ---- library ----

YResourceLibrary::~YResourceLibrary() { Clear(false, true); }

void YResourceLibrary::Clear(bool keepObjects, bool freeArray)
{
    if (!keepObjects)
        for (YResource* r : m_Resources) delete r;
    m_Resources.Clear(false, freeArray);
}

void YResourceLibrary::Reset()
{
    Clear(false, true);
    YDataTreeNode::Clear();
    m_Data.Clear();
}

template <class Body>
void YResourceLibrary::Guarded(Body&& body)
{
    try
    {
        body();
    }
    catch (const std::bad_alloc&)
    {
        Reset();
        throw YException(YString("Not enough memory to load the resource library."));
    }
    catch (...)
    {
        Reset();
        throw;
    }
}

void YResourceLibrary::Load(YStream& stream, const YDataTreeLoadLimits& limits)
{
    Guarded([&] { ReadFrom(stream, limits); });
}

void YResourceLibrary::LoadFromMemory(const void* bytes, int64_t n, const YDataTreeLoadLimits& limits)
{
    Guarded([&] { ReadFromMemory(bytes, n, limits); });
}

void YResourceLibrary::ReadFrom(YStream& stream, const YDataTreeLoadLimits& limits)
{
    Reset();
    m_InflateLimit = limits.m_MaxInflatedBytes;
    ReadInt32(stream);
    const int32_t indexSize = ReadInt32(stream);
    const int32_t dataSize = ReadInt32(stream);
    if (indexSize < 0) ThrowBadSize("index");
    if (dataSize < 0) ThrowBadSize("data");
    {
        YMemoryStream index;
        const YBuffer bytes = ReadExactly(stream, indexSize);
        index.Attach(bytes.m_Data, bytes.m_Size);
        YDataTreeNode::Load(index, limits);
    }
    m_Data = ReadExactly(stream, dataSize);
    BuildIndex();
}

void YResourceLibrary::ReadFromMemory(const void* bytes, int64_t n, const YDataTreeLoadLimits& limits)
{
    Reset();
    m_InflateLimit = limits.m_MaxInflatedBytes;
    YMemoryStream view;
    view.Attach(const_cast<void*>(bytes), n);
    ReadInt32(view);
    const int32_t indexSize = ReadInt32(view);
    const int32_t dataSize = ReadInt32(view);
    if (indexSize < 0 || indexSize > n - 12) ThrowBadSize("index");
    if (dataSize < 0 || dataSize > n - 12 - indexSize) ThrowBadSize("data");
    const uint8_t* base = static_cast<const uint8_t*>(bytes);
    {
        YMemoryStream index;
        index.Attach(const_cast<uint8_t*>(base + 12), indexSize);
        YDataTreeNode::Load(index, limits);
    }
    m_Data.Attach(base + 12 + indexSize, dataSize);
    BuildIndex();
}

void YResourceLibrary::Save(YStream& stream)
{
    YMemoryStream index;
    SaveYBX(index, true);
    const int64_t indexSize = index.GetSize();
    WriteInt32(stream, 0);
    WriteInt32(stream, int32_t(indexSize));
    WriteInt32(stream, int32_t(m_Data.m_Size));
    if (indexSize > 0) stream.Write(index.GetData(), indexSize);
    if (m_Data.m_Size > 0) stream.Write(m_Data.m_Data, int64_t(uint32_t(m_Data.m_Size)));
}

void YResourceLibrary::BuildIndex()
{
    static const YHashedKey kId = YHashedKey::FromLiteral("id");
    static const YHashedKey kCompressed = YHashedKey::FromLiteral("compressed");
    static const YHashedKey kSize = YHashedKey::FromLiteral("size");
    static const YHashedKey kOffset = YHashedKey::FromLiteral("offset");
    YDataTreeNode* resources = GetOrAddSubItem(YString("resources"));
    YDataTreeSubItemIterator it;
    it.Begin(*resources, YString("resource"));
    while (it.Next())
    {
        YDataTreeNode* item = it.GetCurrent();
        YResource* resource = new YResource();
        try
        {
            item->GetAttribute(kId).ToString(resource->m_Id);
            resource->m_Node = item;
            resource->m_InflateLimit = m_InflateLimit;
            resource->m_Compressed = item->HasAttribute(kCompressed) && uint8_t(item->GetCachedAttribute().AsInt()) != 0;
            const int64_t size = item->GetAttribute(kSize).AsInt();
            const int64_t offset = item->GetAttribute(kOffset).AsInt();
            // The view must lie inside the data block.
            if (offset < 0 || size < 0 || offset > m_Data.m_Size || size > m_Data.m_Size - offset)
                throw YException(YFormat(YString("Resource {0} lies outside the library's data.")).AddString(resource->m_Id));
            resource->m_Stream.Attach(m_Data.m_Data + offset, size);
            m_Resources.Append(resource);
        }
        catch (...)
        {
            delete resource;
            throw;
        }
    }
}

YResource* YResourceLibrary::Find(const YString& name) const
{
    for (YResource* r : m_Resources)
        if (r->m_Id.CompareNoCase(name) == 0) return r;
    return nullptr;
}

YResource& YResourceLibrary::GetResource(const YString& name)
{
    YResource* r = Find(name);
    if (!r) throw YException(YFormat(YString("Cannot find requested resource ({0}).")).AddString(name));
    r->m_Stream.Seek(0, YStream::kFromStart);
    return *r;
}

bool YResourceLibrary::HasResource(const YString& name) const { return Find(name) != nullptr; }
