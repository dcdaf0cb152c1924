#include "io/YLargeResourceLibrary.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YMemoryStream.h"
#include "core/YStringArray.h"
#include "core/YWorkerPool.h"
#include "core/YZLibStream.h"
#include "io/YBZip2Stream.h"
#include "io/YFile.h"
#include "io/YFileStream.h"
#include "io/YMD5Stream.h"
#include "io/YSizeStream.h"

#include <climits>
#include <cstring>
#include <vector>

namespace
{
constexpr int32_t kQuality = 100;
constexpr int64_t kCopyAll = INT64_MAX;
constexpr int32_t kDigestSize = 16;

YHashedKey FileStartKey() { return YHashedKey::FromLiteral("filestart"); }
YHashedKey FileSizeKey() { return YHashedKey::FromLiteral("filesize"); }
YHashedKey PathKey() { return YHashedKey::FromLiteral("path"); }
YHashedKey SourcePathKey() { return YHashedKey::FromLiteral("srcpath"); }

bool IsNamed(const YDataTreeNode& item, const char* name)
{
    return item.m_Name.CompareNoCase(YString::FromCString(name)) == 0;
}

[[noreturn]] void ThrowDefinitionSize(int64_t size)
{
    throw YException(YFormat(YString("Invalid large resource library format (incorrect definition size {0}).")).AddInteger(size));
}

// Compresses everything source gives into target (bzip2, or zlib scrambled on request) and
// writes the end of the compressed data. An error leaves the compressor unfinished: its
// destructor ends it without writing the end.
void CompressLargeResource(YStream& source, YStream& target, int32_t flags)
{
    if ((flags & YLargeResourceLibrary::kUseBZip2) != 0)
    {
        auto bzip = std::make_unique<YBZip2Stream>();
        bzip->Attach(&target, true, kQuality);
        YStream::CopyTo(source, *bzip, kCopyAll);
        bzip->Finish();
        bzip->Close();
        return;
    }
    auto zlib = std::make_unique<YZLibStream>();
    zlib->m_Scramble = (flags & YLargeResourceLibrary::kScramble) != 0;
    zlib->Attach(&target, true, kQuality);
    YStream::CopyTo(source, *zlib, kCopyAll);
    zlib->Finish();
    zlib->Close();
}

// The definition block decompressed into its YBX form, at most the data-tree inflate limit.
void DecompressDefinition(YStream& block, YMemoryStream& form, int32_t flags)
{
    const int64_t limit = YDataTreeLoadLimits::kMaxInflatedBytes;
    int64_t copied = 0;
    if ((flags & YLargeResourceLibrary::kUseBZip2) != 0)
    {
        auto bunzip = std::make_unique<YBZip2Stream>();
        bunzip->Attach(&block, false, kQuality);
        copied = YStream::CopyTo(*bunzip, form, limit + 1);
    }
    else
    {
        auto inflater = std::make_unique<YZLibStream>();
        inflater->m_Scramble = (flags & YLargeResourceLibrary::kScramble) != 0;
        inflater->Attach(&block, false, kQuality);
        inflater->SetInflateLimit(limit);
        copied = YStream::CopyTo(*inflater, form, limit + 1);
    }
    if (copied > limit)
        throw YDataTreeRefusal(YFormat(YString("Compressed data inflates to more than {0} bytes.")).AddInteger(limit));
    form.Seek(0, YStream::kFromStart);
}

[[noreturn]] void ThrowCorrupt() { throw YException(YString("Resource library file is corrupt.")); }

void WriteUInt64(YStream& stream, uint64_t v)
{
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = uint8_t(v >> (8 * i));
    stream.Write(b, 8);
}

void WriteUInt32(YStream& stream, uint32_t v)
{
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    stream.Write(b, 4);
}

void ReadFully(YStream& stream, uint8_t* buffer, int64_t n)
{
    if (stream.Read(buffer, n) != n) YStream::ThrowReadError();
}

void Digest(YMemoryStream& form, uint8_t* digest)
{
    YMD5Stream md5;
    md5.Write(form.GetData(), form.GetSize());
    md5.Finish();
    YMemoryStream out;
    md5.WriteDigest(out);
    std::memcpy(digest, out.GetData(), kDigestSize);
}

void SetBlockAttributes(YDataTreeNode& item, int64_t start, int64_t size)
{
    YVariant value;
    value.SetInt64(start);
    item.SetAttribute(FileStartKey(), value);
    value.SetInt64(size);
    item.SetAttribute(FileSizeKey(), value);
}

// Worker pool: one file compressed into memory, then appended under the shared lock.
class YLargeResourceTask : public YTask
{
public:
    YLargeResourceTask(YDataTreeNode& item, std::unique_ptr<YStream> source, int32_t flags, YStream& output,
                       YCriticalSection& lock, int64_t archiveStart)
        : m_Item(item), m_Source(std::move(source)), m_Flags(flags), m_Output(output), m_Lock(lock),
          m_ArchiveStart(archiveStart)
    {
    }

    void Run(YWorkerPool*, YWorkerThread*) override
    {
        YMemoryStream compressed;
        if ((m_Flags & YLargeResourceLibrary::kCompressFiles) != 0)
            CompressLargeResource(*m_Source, compressed, m_Flags);
        else
            YStream::CopyTo(*m_Source, compressed, kCopyAll);
        {
            YLock guard(m_Lock);
            const int64_t position = m_Output.GetPosition();
            compressed.Seek(0, YStream::kFromStart);
            YStream::CopyTo(compressed, m_Output, kCopyAll);
            SetBlockAttributes(m_Item, position - m_ArchiveStart, m_Source->GetSize());
        }
        m_Source.reset();
    }

private:
    YDataTreeNode& m_Item;
    std::unique_ptr<YStream> m_Source;
    int32_t m_Flags;
    YStream& m_Output;
    YCriticalSection& m_Lock;
    int64_t m_ArchiveStart;
};

// Queues tasks [first, end) and waits until every one of them has finished.
void RunBatch(YWorkerPool& pool, std::vector<std::unique_ptr<YLargeResourceTask>>& tasks, size_t first)
{
    constexpr int32_t kBatchQueue = 2;
    for (size_t i = first; i < tasks.size(); ++i) pool.AddTask(tasks[i].get(), kBatchQueue, false);
    for (size_t i = first; i < tasks.size(); ++i) tasks[i]->WaitUntilIdle(false);
}

// Calls body for every item, in pre-order, whose data the opener gives.
template <class Body>
void ForEachSource(const YString& baseFolder, YDataTreeNode& tree, YLargeResourceFileOpener& opener, Body&& body)
{
    YDataTreeWalker walker;
    walker.Begin(tree);
    while (walker.Next())
    {
        YDataTreeNode* item = walker.GetCurrent();
        std::unique_ptr<YStream> source = opener.Open(baseFolder, *item);
        if (source) body(*item, std::move(source));
    }
}

void WriteOnPool(const YString& baseFolder, YDataTreeNode& tree, YStream& output, YLargeResourceFileOpener& opener,
                 int32_t flags, YWorkerPool& pool, int64_t start)
{
    if (pool.GetThreadCount() == 0) pool.SetThreadCount(-1);
    YCriticalSection lock;
    std::vector<std::unique_ptr<YLargeResourceTask>> tasks;
    size_t unqueued = 0;
    ForEachSource(baseFolder, tree, opener, [&](YDataTreeNode& item, std::unique_ptr<YStream> source) {
        tasks.push_back(std::make_unique<YLargeResourceTask>(item, std::move(source), flags, output, lock, start));
        if (tasks.size() - unqueued >= size_t(YLargeResourceLibrary::kTaskBatch))
        {
            RunBatch(pool, tasks, unqueued);
            unqueued = tasks.size();
        }
    });
    RunBatch(pool, tasks, unqueued);
    // A file whose compression failed has no block: the archive would restore without it.
    for (const auto& task : tasks)
        if (!task->GetErrorText().IsEmpty()) throw YException(task->GetErrorText());
}

void WriteSequentially(const YString& baseFolder, YDataTreeNode& tree, YStream& output,
                       YLargeResourceFileOpener& opener, int32_t flags, int64_t start)
{
    ForEachSource(baseFolder, tree, opener, [&](YDataTreeNode& item, std::unique_ptr<YStream> source) {
        const int64_t position = output.GetPosition();
        if ((flags & YLargeResourceLibrary::kCompressFiles) != 0)
            CompressLargeResource(*source, output, flags);
        else
            YStream::CopyTo(*source, output, kCopyAll);
        SetBlockAttributes(item, position - start, source->GetSize());
    });
}

bool IsUnsafeComponent(const YString& part)
{
    return part.IsEmpty() || part.CompareNoCase(YString(".")) == 0 || part.CompareNoCase(YString("..")) == 0;
}
}

// ---- one stored file ----

YLargeResourceStream::YLargeResourceStream()
    : m_View(std::make_unique<YMemoryStream>()), m_BUnzip(std::make_unique<YBZip2Stream>()),
      m_Inflater(std::make_unique<YZLibStream>()), m_Window(std::make_unique<YSizeStream>())
{
}

YLargeResourceStream::~YLargeResourceStream() { Detach(); }

void YLargeResourceStream::Detach()
{
    m_Window->Release();
    m_Inflater = std::make_unique<YZLibStream>();
    m_BUnzip = std::make_unique<YBZip2Stream>();
    m_View->Clear();
    m_Inner = nullptr;
}

void YLargeResourceStream::Attach(const uint8_t* view, YStream* inner, int64_t start, int64_t size, int64_t viewEnd,
                                  int32_t mode, bool scramble)
{
    Detach();
    m_Inner = inner;
    m_Start = start;
    m_Size = size;
    if (view != nullptr && start < viewEnd)
        m_View->Attach(const_cast<uint8_t*>(view) + start, viewEnd - start);
    else if (inner != nullptr)
        inner->Seek(start, YStream::kFromStart);
    YStream* base = view != nullptr ? static_cast<YStream*>(m_View.get()) : inner;
    if (mode == kBZip2)
    {
        m_BUnzip->Attach(base, false, kQuality);
        base = m_BUnzip.get();
    }
    else if (mode == kZLib)
    {
        m_Inflater->m_Scramble = scramble;
        m_Inflater->Attach(base, false, kQuality);
        m_Inflater->SetInflateLimit(size > 0 ? size : 1);
        base = m_Inflater.get();
    }
    m_Window->Attach(base, size, false, false);
}

int64_t YLargeResourceStream::Read(void* buffer, int64_t n) { return m_Window->Read(buffer, n); }
int64_t YLargeResourceStream::GetPosition() { return m_Window->GetPosition(); }
bool YLargeResourceStream::IsEnd() { return m_Window->IsEnd(); }

// ---- the opener ----

std::unique_ptr<YStream> YLargeResourceFileOpener::Open(const YString& baseFolder, YDataTreeNode& item)
{
    if (item.m_Parent == nullptr || !IsNamed(item, "file")) return nullptr;
    YString path;
    if (item.HasAttribute(SourcePathKey()))
        item.GetCachedAttribute().ToString(path);
    else
        item.GetAttribute(PathKey()).ToString(path);
    return std::make_unique<YFileStream>(YFile::JoinPath(baseFolder, path), YFileStream::kRead);
}

// ---- reading ----

YLargeResourceLibrary::YLargeResourceLibrary() = default;
YLargeResourceLibrary::~YLargeResourceLibrary() = default;

void YLargeResourceLibrary::Open(const YString& path)
{
    m_File = std::make_unique<YFileMapping>();
    m_File->Open(path);
    ReadDefinition(*m_File);
}

void YLargeResourceLibrary::ReadDefinition(YStream& stream)
{
    m_Source = &stream;
    stream.Seek(-kTrailerSize, YStream::kFromEnd);
    const int64_t trailerStart = stream.GetPosition();
    uint8_t stored[kDigestSize];
    uint8_t sizeBytes[8];
    uint8_t flagBytes[4];
    ReadFully(stream, stored, kDigestSize);
    ReadFully(stream, sizeBytes, 8);
    ReadFully(stream, flagBytes, 4);
    uint64_t size = 0;
    for (int i = 7; i >= 0; --i) size = size << 8 | sizeBytes[i];
    m_Flags = int32_t(uint32_t(flagBytes[0]) | uint32_t(flagBytes[1]) << 8 | uint32_t(flagBytes[2]) << 16 |
                      uint32_t(flagBytes[3]) << 24);
    if (size > uint64_t(kMaxDefinitionSize)) ThrowDefinitionSize(int64_t(size > uint64_t(INT64_MAX) ? -1 : size));
    // A definition that would begin before the file does is as damaged as an oversized one.
    if (int64_t(size) > trailerStart) ThrowDefinitionSize(int64_t(size));
    m_BlocksEnd = trailerStart - int64_t(size);

    stream.Seek(m_BlocksEnd, YStream::kFromStart);
    YMemoryStream block;
    {
        YBuffer bytes;
        bytes.Resize(int64_t(size));
        ReadFully(stream, bytes.m_Data, int64_t(size));
        block.Write(bytes.m_Data, int64_t(size));
        block.Seek(0, YStream::kFromStart);
    }
    YMemoryStream decompressed;
    YMemoryStream* form = &block;
    if ((m_Flags & kCompressDefinition) != 0)
    {
        // A damaged block that no longer inflates is as corrupt as one whose digest differs.
        try
        {
            DecompressDefinition(block, decompressed, m_Flags);
        }
        catch (const YDataTreeRefusal&)
        {
            throw;
        }
        catch (const YException&)
        {
            ThrowCorrupt();
        }
        form = &decompressed;
    }
    uint8_t digest[kDigestSize];
    Digest(*form, digest);
    if (std::memcmp(digest, stored, kDigestSize) != 0) ThrowCorrupt();
    Clear();
    form->Seek(0, YStream::kFromStart);
    Load(*form);
}

std::unique_ptr<YLargeResourceStream> YLargeResourceLibrary::OpenResource(YDataTreeNode& item)
{
    const int64_t start = item.GetAttribute(FileStartKey()).AsInt64();
    const int64_t size = item.GetAttribute(FileSizeKey()).AsInt64();
    const int32_t mode = (m_Flags & kCompressFiles) == 0 ? YLargeResourceStream::kStored
                         : (m_Flags & kUseBZip2) != 0    ? YLargeResourceStream::kBZip2
                                                         : YLargeResourceStream::kZLib;
    // A stored block must lie within the file blocks; a compressed one must at least begin there.
    const bool outside = start < 0 || size < 0 || start > m_BlocksEnd ||
                         (mode == YLargeResourceStream::kStored && size > m_BlocksEnd - start);
    if (outside || m_Source == nullptr)
        throw YException(YFormat(YString("Resource library entry lies outside the file ({0}).")).AddString(item.GetAttributeString(PathKey(), YString())));
    auto stream = std::make_unique<YLargeResourceStream>();
    const bool scramble = (m_Flags & kScramble) != 0;
    if (m_File && m_Source == m_File.get())
        stream->Attach(m_File->GetData(), m_Source, start, size, m_BlocksEnd, mode, scramble);
    else
        stream->Attach(nullptr, m_Source, start, size, INT64_MAX, mode, scramble);
    return stream;
}

YString YLargeResourceLibrary::GetExtractionPath(const YString& targetFolder, const YDataTreeNode& item)
{
    YString path;
    item.GetAttribute(PathKey()).ToString(path);
    bool safe = !path.IsEmpty() && path[0] != u'/' && !(path.GetLength() >= 2 && path[1] == u':');
    for (int32_t i = 0; safe && i < path.GetLength(); ++i) safe = path[i] != u'\\' && path[i] != 0;
    if (safe)
    {
        YStringArray parts;
        path.Split(u'/', parts, YString());
        for (int32_t i = 0; safe && i < parts.GetCount(); ++i) safe = !IsUnsafeComponent(parts[i]);
        // Split drops one trailing empty piece: "a/" would name the folder itself.
        safe = safe && path[path.GetLength() - 1] != u'/';
    }
    if (!safe) throw YException(YFormat(YString("Resource library entry has an unsafe path ({0}).")).AddString(path));
    return YFile::JoinPath(targetFolder, path);
}

// ---- writing ----

YDataTreeNode* YLargeResourceLibrary::AddPath(const YString& path, YDataTreeNode& parent)
{
    YDataTreeNode* item = parent.AddSubItem(YString::FromCString(YFile::DirectoryExists(path) ? "dir" : "file"));
    YVariant value;
    value.SetText(path);
    item->SetAttribute(PathKey(), value);
    return item;
}

void YLargeResourceLibrary::AddPaths(const YStringArray& paths, YDataTreeNode& parent)
{
    for (int32_t i = 0; i < paths.GetCount(); ++i) AddPath(paths[i], parent);
}

void YLargeResourceLibrary::Write(const YString& baseFolder, YDataTreeNode& tree, YStream& output,
                                  YLargeResourceFileOpener& opener, int32_t flags, YWorkerPool* pool)
{
    const int64_t start = output.GetPosition();
    if ((flags & kCompressFiles) != 0 && (flags & kSequential) == 0 && pool != nullptr)
        WriteOnPool(baseFolder, tree, output, opener, flags, *pool, start);
    else
        WriteSequentially(baseFolder, tree, output, opener, flags, start);
    WriteDefinition(tree, output, flags);
}

void YLargeResourceLibrary::WriteDefinition(const YDataTreeNode& tree, YStream& output, int32_t flags)
{
    YMemoryStream form;
    tree.SaveYBX(form, true);
    form.Seek(0, YStream::kFromStart);
    YMemoryStream compressed;
    YMemoryStream* block = &form;
    if ((flags & kCompressDefinition) != 0)
    {
        CompressLargeResource(form, compressed, flags);
        block = &compressed;
    }
    // Checked before writing: a backup that no reader accepts cannot be restored.
    if (block->GetSize() > kMaxDefinitionSize) ThrowDefinitionSize(block->GetSize());
    output.Write(block->GetData(), block->GetSize());
    uint8_t digest[kDigestSize];
    Digest(form, digest);
    output.Write(digest, kDigestSize);
    WriteUInt64(output, uint64_t(block->GetSize()));
    // How the writer worked is no part of the archive: a backup compressed one file after
    // another carries the same flags as one compressed on the workers.
    WriteUInt32(output, uint32_t(flags & ~kSequential));
}
