// Fonts for the text tests: DejaVu files of fonts-dejavu-core read into private faces, with the
// rasteriser running while a test holds a FontLibraryUse.
#pragma once

#include "io/YFileStream.h"
#include "graphics/YFont.h"
#include "runtime/YFontLibrary.h"

#include <filesystem>
#include <string>

inline const std::string kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

inline bool HaveDejaVu() { return std::filesystem::exists(kDejaVuFolder + "DejaVuSansMono.ttf"); }

struct FontLibraryUse
{
    FontLibraryUse() { YFontLibrary::Acquire(); }
    ~FontLibraryUse() { YFontLibrary::Release(); }
    FontLibraryUse(const FontLibraryUse&) = delete;
    FontLibraryUse& operator=(const FontLibraryUse&) = delete;
};

inline void LoadDejaVu(YFont& font, const char* file, double height)
{
    YFileStream stream(YString::FromCString((kDejaVuFolder + file).c_str()), YFileStream::kRead);
    font.LoadFromStream(stream, false, false, height, height);
}
