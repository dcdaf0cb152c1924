// Update regions, paints, device contexts and DIB sections on the headless back-end.
#include "WindowTestSupport.h"

#include "platform/win32/Win32MessageBox.h"

#include <string>

namespace win32_paint_test
{
using namespace Win32;
using namespace WindowTest;

namespace
{
class PaintTest : public HeadlessTest
{
};

uint32_t PackedRect(const Received& r, int which)
{
    return which == 0 ? uint32_t(r.wparam) : uint32_t(r.lparam);
}

// A DIB section of the given row order filled with a pattern that differs in every pixel.
HBITMAP PatternSection(int width, int height, bool topDown, uint32_t** bits)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = topDown ? -height : height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* raw = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
    *bits = static_cast<uint32_t*>(raw);
    return bitmap;
}

// The colour the pattern gives the pixel at (x, y) of the picture (top row 0).
uint32_t Pattern(int x, int y) { return 0xFF000000u | uint32_t(x * 7 + 1) << 16 | uint32_t(y * 13 + 2) << 8 | uint32_t(x ^ y); }

void FillPattern(uint32_t* bits, int width, int height, bool topDown)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bits[size_t(topDown ? y : height - 1 - y) * width + x] = Pattern(x, y);
}
}  // namespace

TEST_F(PaintTest, BeginPaintTakesAndValidatesTheUpdateRegion)
{
    HWND w = MakeWindow(0, 0, 200, 100);
    ShowWindow(w, SW_SHOW);
    DrainQueue();
    ClearLog();
    RECT r;
    EXPECT_FALSE(GetUpdateRect(w, &r, FALSE));

    const RECT a{10, 10, 20, 30}, b{50, 5, 60, 15};
    InvalidateRect(w, &a, FALSE);
    InvalidateRect(w, &b, FALSE);
    ASSERT_TRUE(GetUpdateRect(w, &r, FALSE));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.right, 60);
    EXPECT_EQ(r.bottom, 30);

    // Several invalidations give one paint, of their bounding box.
    DrainQueue();
    const std::vector<Received> paints = LogOf(WM_PAINT);
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(PackedRect(paints[0], 0), 10u | (5u << 16));
    EXPECT_EQ(PackedRect(paints[0], 1), 60u | (30u << 16));
    EXPECT_FALSE(GetUpdateRect(w, &r, FALSE));

    // Clipped to the client area; outside it nothing is invalid.
    const RECT outside{300, 300, 400, 400};
    InvalidateRect(w, &outside, FALSE);
    EXPECT_FALSE(GetUpdateRect(w, &r, FALSE));
}

TEST_F(PaintTest, HiddenWindowsGetNoPaintUntilShownAndUpdateWindowPaintsAtOnce)
{
    HWND w = MakeWindow(0, 0, 40, 40);
    InvalidateRect(w, nullptr, FALSE);
    DrainQueue();
    EXPECT_TRUE(LogOf(WM_PAINT).empty());
    ShowWindow(w, SW_SHOW);
    // UpdateWindow sends the paint now, without the queue.
    UpdateWindow(w);
    ASSERT_EQ(LogOf(WM_PAINT).size(), 1u);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST_F(PaintTest, InvalidatingFromAnotherThreadWakesTheOwner)
{
    HWND w = MakeWindow(0, 0, 40, 40);
    ShowWindow(w, SW_SHOW);
    DrainQueue();
    std::thread([&] {
        const RECT r{1, 2, 3, 4};
        InvalidateRect(w, &r, FALSE);
    }).join();
    MSG msg;
    ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, WM_PAINT);
    DispatchMessageW(&msg);
}

TEST_F(PaintTest, ShowAndMoveSendSizeAndMoveSynchronously)
{
    HWND w = MakeWindow(30, 40, 200, 100);
    ShowWindow(w, SW_SHOW);
    std::vector<Received> sizes = LogOf(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].lparam, LPARAM(200 | (100 << 16)));
    ClearLog();
    ASSERT_TRUE(SetWindowPos(w, nullptr, 50, 60, 300, 120, SWP_NOZORDER | SWP_NOACTIVATE));
    sizes = LogOf(WM_SIZE);
    const std::vector<Received> moves = LogOf(WM_MOVE);
    ASSERT_EQ(sizes.size(), 1u);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(sizes[0].lparam, LPARAM(300 | (120 << 16)));
    EXPECT_EQ(moves[0].lparam, LPARAM(50 | (60 << 16)));
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.bottom, 180);
    // No change, no message.
    ClearLog();
    SetWindowPos(w, nullptr, 50, 60, 300, 120, SWP_NOZORDER);
    EXPECT_TRUE(LogOf(WM_SIZE).empty());
    EXPECT_TRUE(LogOf(WM_MOVE).empty());
}

// A blit of a DIB section to a window lands pixel for pixel in the window's frame, whatever the
// section's row order, also from a child window at its place in the parent.
TEST_F(PaintTest, DibBlitLandsPixelForPixelInTheFrame)
{
    for (bool topDown : {true, false})
    {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        HWND w = MakeWindow(0, 0, 64, 48);
        ShowWindow(w, SW_SHOW);
        uint32_t* bits = nullptr;
        HBITMAP section = PatternSection(64, 48, topDown, &bits);
        ASSERT_NE(section, nullptr);
        FillPattern(bits, 64, 48, topDown);
        HDC windowDc = GetDC(w);
        HDC memory = CreateCompatibleDC(windowDc);
        HGDIOBJ old = SelectObject(memory, section);
        ASSERT_TRUE(BitBlt(windowDc, 0, 0, 64, 48, memory, 0, 0, SRCCOPY));

        std::vector<uint32_t> frame;
        int fw = 0, fh = 0;
        ASSERT_TRUE(Headless::GetFrame(w, frame, fw, fh));
        ASSERT_EQ(fw, 64);
        ASSERT_EQ(fh, 48);
        int wrong = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) wrong += frame[size_t(y) * 64 + x] != Pattern(x, y);
        EXPECT_EQ(wrong, 0);

        // A part of the section to a child at (10, 20) inside the window, clipped to the child.
        HWND child = MakeWindow(10, 20, 16, 8, w);
        ShowWindow(child, SW_SHOW);
        HDC childDc = GetDC(child);
        ASSERT_TRUE(BitBlt(childDc, 2, 1, 100, 100, memory, 30, 30, SRCCOPY));
        ASSERT_TRUE(Headless::GetFrame(w, frame, fw, fh));
        EXPECT_EQ(frame[size_t(21) * 64 + 12], Pattern(30, 30));
        EXPECT_EQ(frame[size_t(27) * 64 + 25], Pattern(43, 36));  // the child's last pixel
        EXPECT_EQ(frame[size_t(28) * 64 + 25], Pattern(25, 28));  // outside the child: unchanged
        EXPECT_FALSE(Headless::GetFrame(child, frame, fw, fh));

        // Reading back from the window gives the same pixels.
        HBITMAP copy = CreateCompatibleBitmap(windowDc, 64, 48);
        HDC back = CreateCompatibleDC(windowDc);
        SelectObject(back, copy);
        ASSERT_TRUE(BitBlt(back, 0, 0, 64, 48, windowDc, 0, 0, SRCCOPY));
        const COLORREF c = GetPixel(back, 5, 7);
        const uint32_t p = Pattern(5, 7);
        EXPECT_EQ(c, ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16));

        ReleaseDC(child, childDc);
        DeleteDC(back);
        DeleteObject(copy);
        SelectObject(memory, old);
        DeleteDC(memory);
        ReleaseDC(w, windowDc);
        EXPECT_TRUE(DeleteObject(section));
        DestroyWindow(w);
    }
}

TEST_F(PaintTest, BitmapsSelectedIntoADcCannotBeDeleted)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);
    HGDIOBJ original = SelectObject(dc, bitmap);
    ASSERT_NE(original, nullptr);
    EXPECT_FALSE(DeleteObject(bitmap));
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, bitmap), nullptr);  // one DC at a time
    EXPECT_EQ(SelectObject(dc, original), bitmap);
    EXPECT_TRUE(DeleteObject(bitmap));
    DeleteDC(dc);
    DeleteDC(other);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = 4;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;  // only 32-bit sections exist here
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
}

namespace
{
std::u16string s_BoxText, s_BoxCaption;
void CaptureBox(const char16_t* text, const char16_t* caption, uint32_t)
{
    s_BoxText = text;
    s_BoxCaption = caption;
}
}  // namespace

// A box never waits for a user: it returns its default answer at once and its text is seen.
TEST_F(PaintTest, MessageBoxReturnsAtOnceAndItsTextIsCaptured)
{
    HWND w = MakeWindow(0, 0, 10, 10);
    MessageBoxObserver previous = SetMessageBoxObserver(&CaptureBox);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(MessageBoxW(w, u"Could not create a window.", u"Sirelo", MB_ICONWARNING), IDOK);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    SetMessageBoxObserver(previous);
    EXPECT_EQ(s_BoxText, u"Could not create a window.");
    EXPECT_EQ(s_BoxCaption, u"Sirelo");
}

TEST_F(PaintTest, DroppedFilesArriveAsADropRecord)
{
    HWND w = MakeWindow(0, 0, 100, 100);
    DragAcceptFiles(w, TRUE);
    EXPECT_NE(GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
    const std::u16string names[] = {u"/tmp/a.wav", u"/tmp/Stimme \u00e9.preset", u"/x"};
    HDROP drop = CreateDrop(names, 3, POINT{12, 34});
    PostMessageW(w, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_DROPFILES, WM_DROPFILES, PM_REMOVE));
    HDROP got = reinterpret_cast<HDROP>(msg.wParam);
    ASSERT_EQ(DragQueryFileW(got, 0xFFFFFFFFu, nullptr, 0), 3u);
    char16_t buffer[1024];
    ASSERT_EQ(DragQueryFileW(got, 1, buffer, 1024), names[1].size());
    EXPECT_EQ(std::u16string(buffer), names[1]);
    EXPECT_EQ(DragQueryFileW(got, 0, buffer, 5), 4u);  // cut and terminated
    EXPECT_EQ(std::u16string(buffer), u"/tmp");
    EXPECT_EQ(DragQueryFileW(got, 3, buffer, 1024), 0u);
    POINT p;
    ASSERT_TRUE(DragQueryPoint(got, &p));
    EXPECT_EQ(p.y, 34);
    DragFinish(got);
    DragAcceptFiles(w, FALSE);
    EXPECT_EQ(GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
}
}  // namespace win32_paint_test
