// Small helpers of the graphics tests: pixels as {b, g, r, a}, bitmaps from pixel lists, and the
// Python model of the blend operators (blend_model.py) as an oracle.
#pragma once

#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "support/Oracle.h"

#include <array>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using Bgra = std::array<int, 4>;

inline uint32_t Word(const Bgra& p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[0]); }
inline Bgra Channels(uint32_t w) { return {int(w & 0xFF), int((w >> 8) & 0xFF), int((w >> 16) & 0xFF), int(w >> 24)}; }
inline Bgra PixelAt(const YBitmap& b, int x, int y) { return Channels(b.GetPixel(x, y)); }
inline YColor ColorOf(const Bgra& p) { return YColor(uint8_t(p[2]), uint8_t(p[1]), uint8_t(p[0]), uint8_t(p[3])); }

// A w x h bitmap whose pixel (x, y) is f(x, y).
template <class F>
YBitmap MakeBitmap(int w, int h, F f)
{
    YBitmap b;
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.Row(y)[x] = f(x, y);
    return b;
}

inline YBitmap Solid(int w, int h, uint32_t argb)
{
    return MakeBitmap(w, h, [&](int, int) { return argb; });
}

// A w x h mask whose byte (x, y) is f(x, y).
template <class F>
void FillMask(YAlphaMask& m, int w, int h, F f)
{
    m.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) m.Row(y)[x] = uint8_t(f(x, y));
}

inline std::string SourcePath(const std::string& relative)
{
    const char* root = std::getenv("SIRELO_SOURCE_DIR");
    return std::string(root ? root : ".") + "/" + relative;
}

// Any Python script of the graphics tests, run by the system's interpreter (which the Debian
// packages such as Pillow install into) when there is one; one earlier on PATH may lack them.
inline std::string PythonCommand(const std::string& script, const std::string& arguments)
{
    const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    return std::string(python) + " '" + SourcePath(script) + "' " + arguments;
}

inline std::string BlendModelCommand(const std::string& arguments)
{
    return PythonCommand("tests/graphics/blend_model.py", arguments);
}
