// libFuzzer target: the bzip2 reader on arbitrary bytes, read in pieces whose size the first
// byte picks. Every input must end in data or a YException. Data that inflates far is cut off,
// as a caller with a bound would. (Each attachment costs bzip2's 3.6 MB of block state, so one
// attachment per input keeps the runs fast.)
#include "core/YException.h"
#include "core/YMemoryStream.h"
#include "io/YBZip2Stream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static const int64_t kPieces[] = {1, 7, 100, 4096, 65536};
    const int64_t piece = kPieces[data[0] % 5];
    std::vector<uint8_t> body(data + 1, data + size);
    std::vector<uint8_t> out(static_cast<size_t>(piece));
    YMemoryStream source;
    source.Attach(body.data(), int64_t(body.size()));
    YBZip2Stream bzip2;
    try
    {
        bzip2.Attach(&source, false, 0);
        // At most 4096 reads and 4 MiB: bzip2's run-length coding lets a few bytes stand for
        // megabytes, which one-byte reads would take minutes to drain.
        int64_t total = 0;
        for (int reads = 0; reads < 4096 && total < (int64_t(4) << 20); ++reads)
        {
            const int64_t got = bzip2.Read(out.data(), piece);
            total += got;
            if (got < piece) break;
        }
        (void)bzip2.IsEnd();
        (void)bzip2.GetPosition();
    }
    catch (const YException&)
    {
    }
    return 0;
}
