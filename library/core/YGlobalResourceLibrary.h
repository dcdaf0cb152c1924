// The global resource library as the framework globals and the module object use it.
//
// A resource library is an index tree (a data tree) over a data block of resources. Its image,
// in memory or in a ".yrf" file, is: a 32-bit word that readers skip, the index size and the
// data size (signed 32-bit little-endian), the index bytes, the data bytes. The library class of
// the io area implements this interface; the framework globals own the one they are given
// (YFrameworkGlobals::SetResourceLibrary), load the built-in library into it when they start and
// empty it when they shut down.
#pragma once

#include <cstdint>

class YMemoryStream;
template <int N>
class YStringT;
using YString = YStringT<60>;

class YGlobalResourceLibrary
{
public:
    virtual ~YGlobalResourceLibrary() = default;

    // Loads the library from the image at the stream's position without copying it: the index
    // is read from the stream's memory and the data block is borrowed, so that memory must
    // outlive the library's contents. ReadResourceLibraryImage does the reading and checks.
    virtual void LoadFromMemory(YMemoryStream& stream) = 0;
    // Opens the file for reading, loads the library from it and closes the file.
    virtual void LoadFile(const YString& path) = 0;
    // Empties the library: its resources destroyed, its index cleared, its data block released
    // (freed unless borrowed).
    virtual void Clear() = 0;
    // True when the index tree holds any sub-item or attribute.
    virtual bool HasIndex() const = 0;
};

// Where the parts of a library image lie in a memory stream's bytes.
struct YResourceLibraryImage
{
    const uint8_t* m_Index = nullptr;
    int32_t m_IndexSize = 0;
    const uint8_t* m_Data = nullptr;
    int32_t m_DataSize = 0;
};

// Reads the three header words at the stream's position and moves the stream past the index,
// to the data block. The index and the data must lie within the bytes that remain in the
// stream's memory: a short header, a negative size or a size beyond the remaining bytes throws
// "Could not read the required data from stream." (256) and nothing outside the memory is read.
YResourceLibraryImage ReadResourceLibraryImage(YMemoryStream& stream);
