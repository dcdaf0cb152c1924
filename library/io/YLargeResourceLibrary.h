// The large resource library: an archive of many files in one file, written in one pass.
//
// Layout (little-endian): the stored bytes of every file back to back (offset 0 to S), the
// definition block (S to S + L), then a 28-byte trailer: the MD5 digest of the definition's YBX
// form (16 bytes), L (unsigned 64-bit) and the flags (32-bit). The definition is the data tree
// the writer was given, serialised as zlib-compressed YBX (its "YBX form"), with every item named
// "file" carrying "filestart" (offset of its block) and "filesize" (its uncompressed size). Only
// the definition says where a file lies: with worker-pool compression the blocks lie in the order
// the workers finished.
//
// The preset backup (presets/YPresetBackup.h) writes every preset database into one archive with
// kCompressFiles | kCompressDefinition and reads it back through OpenResource.
#pragma once

#include "io/YDataTreeNode.h"
#include "io/YFileMapping.h"

#include <cstdint>
#include <memory>

class YBZip2Stream;
class YMemoryStream;
class YSizeStream;
class YStringArray;
class YWorkerPool;
class YZLibStream;

// Reads one stored file of an archive; owned by whoever opened it and destroyed before the
// library. Read it through the stream itself: it ends after exactly the file's size.
class YLargeResourceStream : public YStream
{
public:
    enum Mode : int32_t { kStored = 0, kZLib = 1, kBZip2 = 2 };

    YLargeResourceStream();
    ~YLargeResourceStream() override;
    YLargeResourceStream(const YLargeResourceStream&) = delete;
    YLargeResourceStream& operator=(const YLargeResourceStream&) = delete;

    // (Re)starts the reader on the file of `size` bytes whose block begins at `start`. With a
    // view (the mapped archive, viewEnd bytes long) it reads from memory; without one it seeks
    // inner to start, so that only one stored file of an unmapped archive is read at a time.
    void Attach(const uint8_t* view, YStream* inner, int64_t start, int64_t size, int64_t viewEnd,
                int32_t mode, bool scramble);

    int64_t Read(void* buffer, int64_t n) override;
    int64_t GetPosition() override;
    bool IsEnd() override;
    int64_t GetSize() override { return m_Size; }
    bool IsOpen() override { return m_Inner != nullptr; }

    int64_t GetStart() const { return m_Start; }

private:
    void Detach();

    std::unique_ptr<YMemoryStream> m_View;
    std::unique_ptr<YBZip2Stream> m_BUnzip;
    std::unique_ptr<YZLibStream> m_Inflater;
    std::unique_ptr<YSizeStream> m_Window;
    YStream* m_Inner = nullptr;
    int64_t m_Start = 0;
    int64_t m_Size = 0;
};

// Gives the writer each item's data. The default reads "srcpath" (or else "path") of items named
// "file", joined to the base folder; it returns null for the root and for every other item.
class YLargeResourceFileOpener
{
public:
    virtual ~YLargeResourceFileOpener() = default;
    // Throws the file stream's error when the file cannot be opened.
    virtual std::unique_ptr<YStream> Open(const YString& baseFolder, YDataTreeNode& item);
};

class YLargeResourceLibrary : public YDataTreeNode
{
public:
    enum Flags : int32_t
    {
        kCompressFiles = 1,
        kCompressDefinition = 2,
        kUseBZip2 = 4,
        // Writer only: compress on the calling thread, one file after another.
        kSequential = 8,
        // zlib blocks pass through the framework's byte scrambler (bzip2 blocks do not).
        kScramble = 16,
    };
    // What the preset backup writes.
    static constexpr int32_t kBackupFlags = kCompressFiles | kCompressDefinition;

    // The largest definition block, as stored; the writer refuses to write a larger one.
    static constexpr int64_t kMaxDefinitionSize = 2097152;
    static constexpr int64_t kTrailerSize = 28;
    // Worker-pool compression queues files in batches of this many and waits for each batch.
    static constexpr int32_t kTaskBatch = 65;

    YLargeResourceLibrary();
    ~YLargeResourceLibrary() override;

    // ---- reading (one thread) ----

    // Maps the archive file (the mapping's own errors pass) and reads its definition.
    void Open(const YString& path);
    // Reads the trailer and the definition into this tree and keeps the stream as the source of
    // later OpenResource calls. Throws "Could not read the required data from stream." for a
    // short trailer, "Invalid large resource library format (incorrect definition size {0})."
    // for a definition block over the limit or larger than the file, and "Resource library file
    // is corrupt." when the digest does not match or the compressed block no longer inflates.
    void ReadDefinition(YStream& stream);
    // A reader of a "file" item of the loaded tree. Throws "Could not find required attribute
    // ({0})." without "filestart" or "filesize", and "Resource library entry lies outside the
    // file ({0})." (with the item's path) when they point outside the file blocks.
    std::unique_ptr<YLargeResourceStream> OpenResource(YDataTreeNode& item);
    int32_t GetFlags() const { return m_Flags; }

    // Where an item's "path" lands below targetFolder when a backup is restored. The path comes
    // from outside, so it must stay inside: an absolute path, a drive, a backslash, an empty
    // component or a "." or ".." component is refused with "Resource library entry has an unsafe
    // path ({0}).".
    static YString GetExtractionPath(const YString& targetFolder, const YDataTreeNode& item);

    // ---- writing ----

    // Appends to parent an item "dir" (an existing folder) or "file" with "path" = path.
    static YDataTreeNode* AddPath(const YString& path, YDataTreeNode& parent);
    static void AddPaths(const YStringArray& paths, YDataTreeNode& parent);

    // Writes the whole archive into output from its current position: every item for which the
    // opener gives a stream, in pre-order, then the definition and the trailer. With
    // kCompressFiles and without kSequential, and with a pool, the files are compressed on the
    // pool's workers (the pool gets its default worker count when it has none). A file that cannot
    // be opened stops the write with that error; so does a file whose compression failed on a
    // worker (after every queued file has finished), so that no archive lacks a file silently.
    // Either way the output then holds an incomplete archive without a trailer.
    static void Write(const YString& baseFolder, YDataTreeNode& tree, YStream& output,
                      YLargeResourceFileOpener& opener, int32_t flags, YWorkerPool* pool);
    // Writes the definition block and the trailer. A block over kMaxDefinitionSize, which no
    // reader would accept, is refused before anything is written ("Invalid large resource
    // library format (incorrect definition size {0}).").
    static void WriteDefinition(const YDataTreeNode& tree, YStream& output, int32_t flags);

private:
    std::unique_ptr<YFileMapping> m_File;
    YStream* m_Source = nullptr;
    int32_t m_Flags = 0;
    // Where the file blocks end: the start of the definition block.
    int64_t m_BlocksEnd = 0;
};
