// The system forms of YBitmap and the GDI holders, on the GDI stand-in.
#include "graphics/GraphicsTestUtil.h"
#include "graphics/YGdi.h"

#include "TestText.h"
#include "core/YException.h"
#include "platform/win32/Win32Gdi.h"

#include <gtest/gtest.h>

namespace gdi_test
{
namespace
{
bool IsLiveGdiObject(Win32::HGDIOBJ handle)
{
    Win32::BITMAP info{};
    return Win32::GetObjectW(handle, sizeof(info), &info) != 0;
}

TEST(SystemBitmap, DirectAccessSharesTheDIBMemory)
{
    YBitmap b;
    b.SetSizeSystem(4, 3);
    ASSERT_NE(b.GetSystemBitmap(), nullptr);
    const Win32::HBITMAP dib = b.GetSystemBitmap()->GetHandle();
    Win32::BITMAP info{};
    ASSERT_NE(Win32::GetObjectW(dib, sizeof(info), &info), 0);
    EXPECT_EQ(info.bmBits, b.GetPixels());
    EXPECT_EQ(b.GetSystemBitmap()->GetWidth(), 4);
    EXPECT_EQ(b.GetClipRect(), (YRect{0, 0, 3, 2}));
    // Its own size again keeps the DIB and the memory.
    uint32_t* pixels = b.GetPixels();
    pixels[5] = 0x11223344u;
    b.SetSizeSystem(4, 3);
    EXPECT_EQ(b.GetPixels(), pixels);
    EXPECT_EQ(b.GetSystemBitmap()->GetHandle(), dib);
    EXPECT_EQ(b.GetPixels()[5], 0x11223344u);
    // A system copy of a direct-access bitmap must not drop its own storage.
    b.CreateSystemCopy();
    EXPECT_EQ(b.GetPixels(), pixels);
    // Free deletes the DIB once (the sanitizer build would see a second free of its memory).
    b.Free();
    EXPECT_EQ(b.GetPixels(), nullptr);
    EXPECT_FALSE(IsLiveGdiObject(dib));
    b.SetSizeSystem(2, 2);  // and again, released by the destructor
}

TEST(SystemBitmap, ClipRectangleOfTheSystemBitmapIsKeptAsGiven)
{
    YBitmap b;
    b.SetSizeSystem(10, 10);
    b.SetClipRect({-5, 2, 50, 7});
    EXPECT_EQ(b.GetClipRect(), (YRect{0, 2, 9, 7}));
    EXPECT_EQ(b.GetSystemBitmap()->GetClipRect(), (YRect{-5, 2, 50, 7}));
}

TEST(SystemBitmap, PaletteDirectAccess)
{
    uint8_t palette[1024];
    for (int i = 0; i < 1024; ++i) palette[i] = uint8_t(i);
    YBitmap b;
    b.SetSizeSystemPalette(5, 2, palette);
    ASSERT_TRUE(b.IsPalette());
    Win32::BITMAP info{};
    ASSERT_NE(Win32::GetObjectW(b.GetSystemBitmap()->GetHandle(), sizeof(info), &info), 0);
    EXPECT_EQ(info.bmBits, b.GetIndices());
    EXPECT_EQ(info.bmBitsPixel, 8);
    EXPECT_EQ(b.GetPalette()[1], 0x07060504u);
    // The index plane is the DIB's memory; expanding reads it through the palette.
    b.GetIndices()[9] = 1;
    b.ExpandPalette();
    EXPECT_EQ(b.GetPixel(4, 1), 0x07060504u);
}

TEST(SystemBitmap, CopiesPlainAndPremultiplied)
{
    YBitmap b = Solid(2, 1, 0x80324BC8u);  // blue 200, green 75, red 50, alpha 128
    b.Row(0)[1] = 0x803264C8u;             // blue 200, green 100, red 50
    b.CreateSystemCopy();
    ASSERT_NE(b.GetSystemBitmap(), nullptr);
    Win32::BITMAP info{};
    ASSERT_NE(Win32::GetObjectW(b.GetSystemBitmap()->GetHandle(), sizeof(info), &info), 0);
    EXPECT_NE(info.bmBits, b.GetPixels());
    EXPECT_EQ(static_cast<uint32_t*>(info.bmBits)[1], 0x803264C8u);
    b.CreateSystemCopyWithAlpha();
    ASSERT_NE(Win32::GetObjectW(b.GetSystemBitmapWithAlpha()->GetHandle(), sizeof(info), &info), 0);
    EXPECT_EQ(Channels(static_cast<uint32_t*>(info.bmBits)[1]), (Bgra{100, 50, 25, 128}));
    const Win32::HBITMAP premultiplied = b.GetSystemBitmapWithAlpha()->GetHandle();
    b.ReleaseSystemCopyWithAlpha();
    EXPECT_FALSE(IsLiveGdiObject(premultiplied));
    YBitmap empty;
    EXPECT_THROW(empty.CreateSystemCopyWithAlpha(), YException);
}

TEST(DeviceContext, SelectBlitRestoreAndFocusRectangle)
{
    YBitmap surface;
    surface.SetSizeSystem(30, 30);
    surface.Fill(YColor(0, 0, 0, 255));
    YDeviceContext screen;  // the screen's context
    YDeviceContext memory;
    memory.CreateCompatible(screen);
    YDeviceContext shared(memory);  // holders share one record
    memory.RestoreObject(*surface.GetSystemBitmap());  // before any select: nothing
    memory.SelectObject(*surface.GetSystemBitmap());
    memory.DrawFocusRect(10, 10, 19, 19);
    // GDI got the exclusive rectangle (10, 10, 20, 20): its outline runs through row and column 19.
    EXPECT_EQ(surface.GetPixel(10, 10), 0xFFFFFFFFu);
    EXPECT_EQ(surface.GetPixel(10, 19), 0xFFFFFFFFu);
    EXPECT_EQ(surface.GetPixel(10, 20), 0xFF000000u);
    EXPECT_EQ(surface.GetPixel(19, 12), 0xFFFFFFFFu);

    YBitmap copy;
    copy.SetSizeSystem(30, 30);
    YDeviceContext target;
    target.CreateCompatible(screen);
    target.SelectObject(*copy.GetSystemBitmap());
    target.BitBlt(0, 0, 30, 30, memory, 0, 0, Win32::SRCCOPY);
    EXPECT_EQ(copy.GetPixel(19, 12), 0xFFFFFFFFu);
    target.RestoreObject(*copy.GetSystemBitmap());
    memory.RestoreObject(*surface.GetSystemBitmap());

    YGDIBitmap none(nullptr);
    try
    {
        memory.SelectObject(none);
        ADD_FAILURE();
    }
    catch (const YException& e)
    {
        EXPECT_EQ(Utf8(e.GetMessage()), "Specified GDI object is not initialized.");
    }
    EXPECT_THROW(target.BitBlt(0, 0, 1, 1, memory, 0, 0, 0x42), YException);
}
}  // namespace
}  // namespace gdi_test
