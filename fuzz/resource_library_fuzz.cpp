// libFuzzer target: YResourceLibrary::Load and LoadFromMemory on arbitrary bytes, as a library
// file or a built-in block would hand them over, then every resource of a library that loads read
// to its end (compressed ones through their inflater) and looked up by its id. Every input must
// give a library or a YException. The limits are smaller than the defaults so that a bomb costs
// the fuzzer little; the code that refuses it is the same.
#include "core/YException.h"
#include "core/YMemoryStream.h"
#include "io/YResourceLibrary.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
void ReadEveryResource(YResourceLibrary& library)
{
    unsigned char piece[4096];
    for (int32_t i = 0; i < library.GetResourceCount(); ++i)
    {
        YResource& resource = library.GetResourceAt(i);
        try
        {
            YStream& stream = library.GetResource(resource.m_Id).GetStream();
            while (stream.Read(piece, sizeof piece) == int64_t(sizeof piece))
            {
            }
            if (!resource.m_Compressed) resource.GetMemoryStream();
        }
        catch (const YException&)
        {
        }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YDataTreeLoadLimits limits;
    limits.m_MaxInflatedBytes = int64_t(16) << 20;
    limits.m_MaxNodes = 100000;
    // The bytes in a block of exactly their size, so that any read past them is seen.
    std::vector<uint8_t> copy(data, data + size);
    for (int fromMemory = 0; fromMemory < 2; ++fromMemory)
    {
        YResourceLibrary library;
        try
        {
            if (fromMemory)
                library.LoadFromMemory(copy.data(), int64_t(copy.size()), limits);
            else
            {
                YMemoryStream stream;
                stream.Attach(copy.data(), int64_t(copy.size()));
                library.Load(stream, limits);
            }
        }
        catch (const YException&)
        {
            continue;
        }
        ReadEveryResource(library);
    }
    return 0;
}
