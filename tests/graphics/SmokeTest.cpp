#include "graphics/YBitmap.h"
#include <gtest/gtest.h>
TEST(GraphicsSmoke, Builds) { YBitmap b; b.SetSize(2, 2); EXPECT_EQ(b.GetPixel(1, 1), 0xFFFFFFFFu); }
