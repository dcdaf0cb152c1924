// libFuzzer target: the four image decoders (PNG, JPEG, TGA, YIMG) on arbitrary bytes; the first
// byte picks the decoder (and for TGA whether colour maps are expanded). Every input must end in
// a decoded bitmap whose every pixel can be read, or in a YException; sizes over the pixel cap
// are refused before anything is allocated.
#include "core/YException.h"
#include "core/YMemoryStream.h"
#include "graphics/YBitmap.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t pick = data[0];
    YMemoryStream stream;
    stream.Attach(const_cast<uint8_t*>(data + 1), int64_t(size - 1));
    YBitmap bitmap;
    try
    {
        switch (pick & 3)
        {
        case 0: bitmap.LoadFromPNGStream(stream); break;
        case 1: bitmap.LoadJPEG(stream); break;
        case 2: bitmap.LoadTGA(stream, (pick & 4) != 0); break;
        default: bitmap.LoadYIMG(stream); break;
        }
        // Touch every pixel (palette bitmaps: every index) the bitmap claims to have.
        unsigned sum = 0;
        for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
            for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
                sum += bitmap.IsPalette() ? bitmap.GetIndices()[int64_t(y) * bitmap.GetWidth() + x] : bitmap.GetPixel(x, y);
        (void)sum;
    }
    catch (const YException&)
    {
    }
    return 0;
}
