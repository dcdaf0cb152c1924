// libFuzzer target for the stream decoders that read outside data: zlib and bzip2 inflation
// (plain and scrambled), the Base64 and hexadecimal text forms and line reading. The first byte
// picks the decoder; the rest is its input.
#include "core/YException.h"
#include "io/YBZip2Stream.h"
#include "core/YMemoryStream.h"
#include "core/YZLibStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
template <class Filter>
void Inflate(YMemoryStream& source, bool scramble)
{
    Filter filter;
    if constexpr (requires { filter.m_Scramble; }) filter.m_Scramble = scramble;
    filter.Attach(&source, false, 0);
    unsigned char out[3000];
    while (filter.Read(out, sizeof out) == int64_t(sizeof out))
    {
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    std::vector<uint8_t> body(data + 1, data + size);
    YMemoryStream source;
    source.Attach(body.data(), int64_t(body.size()));
    try
    {
        switch (data[0] % 5)
        {
        case 0: Inflate<YZLibStream>(source, false); break;
        case 1: Inflate<YZLibStream>(source, true); break;
        case 2: Inflate<YBZip2Stream>(source, false); break;
        case 3:
        {
            YString text = YString::FromCString(reinterpret_cast<const char*>(body.data()), int32_t(body.size()));
            YMemoryStream target;
            YStream::WriteFromText(target, text, true);
            break;
        }
        default:
        {
            YString line;
            while (YStream::TryReadTextLine(source, line))
            {
            }
            break;
        }
        }
    }
    catch (const YException&)
    {
        // Damaged input is reported this way; anything else is a finding.
    }
    return 0;
}
