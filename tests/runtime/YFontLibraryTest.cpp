// The font rasteriser runs while the use count is above 0.
#include "runtime/YFontLibrary.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace font_library_test
{
TEST(YFontLibrary, FirstUseStartsTheRasteriserAndTheLastStopsIt)
{
    const int32_t before = YFontLibrary::GetUseCount();
    ASSERT_EQ(before, 0) << "nothing else in this test program holds the font library";
    EXPECT_EQ(YFontLibrary::GetLibrary(), nullptr);

    AcquireFontLibrary();
    FT_Library library = YFontLibrary::GetLibrary();
    ASSERT_NE(library, nullptr);
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(library, &major, &minor, &patch);
    EXPECT_GE(major, 2) << "a working rasteriser reports its version";

    AcquireFontLibrary();
    EXPECT_EQ(YFontLibrary::GetUseCount(), 2);
    EXPECT_EQ(YFontLibrary::GetLibrary(), library) << "later uses share the running rasteriser";
    ReleaseFontLibrary();
    EXPECT_EQ(YFontLibrary::GetLibrary(), library);
    ReleaseFontLibrary();
    EXPECT_EQ(YFontLibrary::GetUseCount(), 0);
    EXPECT_EQ(YFontLibrary::GetLibrary(), nullptr);

    // A release without a use changes nothing; the next use starts a new rasteriser.
    ReleaseFontLibrary();
    EXPECT_EQ(YFontLibrary::GetUseCount(), 0);
    AcquireFontLibrary();
    EXPECT_NE(YFontLibrary::GetLibrary(), nullptr);
    ReleaseFontLibrary();
    EXPECT_EQ(YFontLibrary::GetLibrary(), nullptr);
}
}  // namespace font_library_test
