// A resource library: named resources (images, style definitions, fonts, texts) packed into one
// block, with an index tree that names and places each one.
//
// Stream format (little-endian): a reserved 32-bit word (written 0, ignored), the index size N and
// the data size D (signed 32-bit each), N bytes of index (a data tree in any stored form; Save
// writes compressed YBX), D bytes of data. The index root holds an item "resources" with one item
// "resource" per resource, whose attributes "id", "offset", "size" and (optional) "compressed"
// name and place it in the data block. The library itself is the index tree's root.
#pragma once

#include "core/YArray.h"
#include "core/YBuffer.h"
#include "io/YDataTreeNode.h"
#include "core/YMemoryStream.h"
#include "core/YZLibStream.h"

class YResource
{
public:
    // The bytes rewound to the start; for a compressed resource the inflater freshly attached to
    // them, giving the resource itself.
    YStream& GetStream();
    // The rewound memory stream of an uncompressed resource; a compressed one throws "Attempt to
    // attach compressed resource using memory-stream.".
    YMemoryStream& GetMemoryStream();

    YString m_Id;
    YMemoryStream m_Stream;    // a borrowed view of the library's data block
    YZLibStream m_Inflater;
    // The bytes a compressed resource may inflate to (the library's limit).
    int64_t m_InflateLimit = YDataTreeLoadLimits::kMaxInflatedBytes;
    bool m_Compressed = false;
    YDataTreeNode* m_Node = nullptr;
};

class YResourceLibrary : public YDataTreeNode
{
public:
    YResourceLibrary() = default;
    ~YResourceLibrary() override;

    using YDataTreeNode::Clear;

    // Replaces the content with a library read from the stream's position. A stream that ends
    // early throws "Could not read the required data from stream."; index or data sizes that are
    // negative, and resources that lie outside the data block, are rejected. The index loads
    // within the limits, and each compressed resource may inflate to at most their byte limit.
    // A failed load leaves the library empty; a failed allocation throws "Not enough memory to
    // load the resource library.".
    void Load(YStream& stream, const YDataTreeLoadLimits& limits = YDataTreeLoadLimits());
    // Reads a library that lies in memory without copying it: index and data block are borrowed
    // views of the bytes, which must outlive the library.
    void LoadFromMemory(const void* bytes, int64_t n, const YDataTreeLoadLimits& limits = YDataTreeLoadLimits());
    // Writes the library in the stream format.
    void Save(YStream& stream);

    // The first resource whose id equals the name without regard to case and accents, rewound;
    // throws "Cannot find requested resource ({0})." when there is none.
    YResource& GetResource(const YString& name);
    bool HasResource(const YString& name) const;

    // Without keepObjects destroys every resource (with it only drops the pointers); freeArray
    // frees the array. The count becomes 0.
    void Clear(bool keepObjects, bool freeArray);
    // Builds the resources from the index tree's "resources" item (added when missing).
    void BuildIndex();

    int32_t GetResourceCount() const { return m_Resources.GetCount(); }
    YResource& GetResourceAt(int32_t index) { return *m_Resources[index]; }

    YArrayT<YResource*> m_Resources;
    YBuffer m_Data;

    // Empties resources, index and data block.
    void Reset();

private:
    YResource* Find(const YString& name) const;
    // Runs a load: any failure empties the library; a failed allocation becomes a YException.
    template <class Body>
    void Guarded(Body&& body);
    void ReadFrom(YStream& stream, const YDataTreeLoadLimits& limits);
    void ReadFromMemory(const void* bytes, int64_t n, const YDataTreeLoadLimits& limits);

    int64_t m_InflateLimit = YDataTreeLoadLimits::kMaxInflatedBytes;
};
