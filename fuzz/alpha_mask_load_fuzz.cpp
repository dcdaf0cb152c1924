// libFuzzer target: the alpha-mask loader on arbitrary bytes, plain and through zlib (the first
// byte picks). Every input must end in a loaded mask whose size matches its bytes, or in a
// YException that leaves the mask as it was; sizes are refused before anything is allocated
// beyond the pixel cap.
#include "core/YException.h"
#include "graphics/YAlphaMask.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const bool compressed = data[0] & 1;
    YAlphaMask mask;
    mask.SetSize(2, 1);
    mask.Fill(42);
    try
    {
        mask.Load(data + 1, int64_t(size - 1), compressed);
        // Touch every byte the mask claims to have.
        unsigned sum = 0;
        for (int32_t y = 0; y < mask.GetHeight(); ++y)
            for (int32_t x = 0; x < mask.GetWidth(); ++x) sum += mask.Row(y)[x];
        (void)sum;
    }
    catch (const YException&)
    {
        if (mask.GetWidth() != 2 || mask.GetHeight() != 1 || mask.Row(0)[1] != 42) std::abort();
    }
    return 0;
}
