// libFuzzer target: YLargeResourceLibrary::ReadDefinition on arbitrary bytes, as a preset backup
// archive from outside would hand them over, then every stored file of a definition that loads
// read to its end through OpenResource, and the restore path of each entry resolved. Every input
// must give a tree or a YException, and no read may leave the bytes.
#include "core/YException.h"
#include "core/YMemoryStream.h"
#include "io/YLargeResourceLibrary.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The bytes in a block of exactly their size, so that any read past them is seen.
    std::vector<uint8_t> copy(data, data + size);
    YMemoryStream stream;
    stream.Attach(copy.data(), int64_t(copy.size()));
    YLargeResourceLibrary library;
    try
    {
        library.ReadDefinition(stream);
    }
    catch (const YException&)
    {
        return 0;
    }
    unsigned char piece[4096];
    YDataTreeWalker walker;
    walker.Begin(library);
    while (walker.Next())
    {
        YDataTreeNode* item = walker.GetCurrent();
        if (item == &library) continue;
        try
        {
            YLargeResourceLibrary::GetExtractionPath(YString("/restore"), *item);
        }
        catch (const YException&)
        {
        }
        try
        {
            auto resource = library.OpenResource(*item);
            while (resource->Read(piece, sizeof piece) == int64_t(sizeof piece))
            {
            }
        }
        catch (const YException&)
        {
        }
    }
    return 0;
}
