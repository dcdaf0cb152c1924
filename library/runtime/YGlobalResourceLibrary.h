// The global resource library as the framework globals and the module object use it.
//
// A resource library is an index tree over a block of resources; its image, in memory or in a
// ".yrf" file, is a 32-bit word that readers skip, the index size and the data size (signed
// 32-bit little-endian), the index bytes and the data bytes. The resource library of the io
// area provides these operations; the framework globals own the one they are given
// (YFrameworkGlobals::SetResourceLibrary), load the built-in image into it when they start and
// empty it when they shut down.
#pragma once

#include <cstdint>

template <int N>
class YStringT;
using YString = YStringT<60>;

class YGlobalResourceLibrary
{
public:
    virtual ~YGlobalResourceLibrary() = default;

    // Loads the library from an image in memory without copying it: index and data block are
    // borrowed, so the bytes must outlive the library's contents. Sizes that reach beyond the
    // n bytes are refused with a YException.
    virtual void LoadFromMemory(const void* bytes, int64_t n) = 0;
    // Opens the file for reading, loads the library from it and closes the file.
    virtual void LoadFile(const YString& path) = 0;
    // Empties the library: its resources destroyed, its index cleared, its data block released
    // (freed unless borrowed).
    virtual void Clear() = 0;
    // True when the index tree holds any sub-item or attribute.
    virtual bool HasIndex() const = 0;
};
