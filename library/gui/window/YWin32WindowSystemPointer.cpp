// The window system's pointer (position, shape, capture, leave reports), the move frame and the
// message loops: the modal loop behind ShowModal, the plain loop, the quit request and the
// processing of pending messages during long work.
#include "gui/window/YWin32WindowSystem.h"

#include "core/YException.h"
#include "gui/controls/YControl.h"
#include "gui/window/YCursorImage.h"
#include "gui/window/YNativeWindow.h"
#include "gui/window/YWindows.h"
#include "gui/window/YWindowsCallGuard.h"
#include "platform/win32/Win32Gdi.h"
#include "platform/win32/Win32User.h"

using namespace Win32;

namespace
{
constexpr int32_t kMaxPendingMessages = 1024;
// Paint and timer messages in a row after which the pending messages are left for later.
constexpr int32_t kMaxPaintTimerRun = 10;
constexpr UINT kEndModalLoopMessage = WM_USER;
constexpr int32_t kHiddenPointerShape = 13;
constexpr int32_t kLastStandardShape = 15;
constexpr int32_t kFrameCount = 4;
constexpr COLORREF kMaskTransparent = 0xFFFFFF;
constexpr int32_t kWaitShape = 1;

// The standard cursor of each shape 0 to 15 (13, the hidden pointer, has none).
constexpr uint16_t kStandardCursors[16] = {IDC_ARROW,  IDC_WAIT,   IDC_CROSS,    IDC_IBEAM, IDC_HAND,   IDC_NO,
                                           IDC_ARROW,  IDC_ARROW,  IDC_ARROW,    IDC_SIZEALL, IDC_SIZENWSE,
                                           IDC_SIZENS, IDC_SIZEWE, 0,            IDC_PIN,   IDC_HAND};

HWND HandleOfWindow(const YControl* window)
{
    const YNativeWindow* record = window ? YNativeWindow::Find(window) : nullptr;
    return record ? record->handle : nullptr;
}

// The bitmap's colour reference of a BGRA pixel.
COLORREF ColorOf(uint32_t pixel) { return RGB(BYTE(pixel >> 16), BYTE(pixel >> 8), BYTE(pixel)); }
}  // namespace

YSystemCursor::~YSystemCursor()
{
    if (m_Handle) DestroyCursor(m_Handle);
}

// ---- pointer ----

YPoint YWin32WindowSystem::GetCursorScreenPos()
{
    YWindowsCallGuard guard(this);
    POINT p{0, 0};
    GetCursorPos(&p);
    return {p.x, p.y};
}

YPoint YWin32WindowSystem::GetCursorWindowPos(YControl* window)
{
    HWND handle = HandleOfWindow(window);
    if (!handle) return {0, 0};
    YWindowsCallGuard guard(this);
    POINT p{0, 0};
    GetCursorPos(&p);
    ScreenToClient(handle, &p);
    return {p.x, p.y};
}

bool YWin32WindowSystem::SetCursorWindowPos(YControl* window, YPoint point)
{
    if (!m_PointerMovesAllowed) return false;
    HWND handle = HandleOfWindow(window);
    if (!handle) return true;
    YWindowsCallGuard guard(this);
    POINT target{point.x, point.y};
    ClientToScreen(handle, &target);
    POINT now{0, 0};
    GetCursorPos(&now);
    if (now.x == target.x && now.y == target.y) return true;
    SetCursorPos(target.x, target.y);
    // The moves made by the jump (and older ones) would drag whatever follows the pointer back.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE))
    {
    }
    return true;
}

void YWin32WindowSystem::TrackMouseLeave(YControl* window, bool start)
{
    if (!start) return;
    HWND handle = HandleOfWindow(window);
    if (!handle) return;
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, handle, 0};
    TrackMouseEvent(&track);
}

std::unique_ptr<YSystemCursor> YWin32WindowSystem::CreateSystemCursor(const YCursorImage& image)
{
    const int32_t width = image.bitmap.GetWidth(), height = image.bitmap.GetHeight();
    const uint32_t* pixels = image.bitmap.GetPixels();
    HCURSOR cursor = nullptr;
    if (pixels && width > 0 && height > 0)
    {
        HDC screen = GetDC(nullptr);
        HDC maskDC = CreateCompatibleDC(screen);
        HDC colorDC = CreateCompatibleDC(screen);
        HBITMAP mask = CreateCompatibleBitmap(screen, width, height);
        HBITMAP color = CreateCompatibleBitmap(screen, width, height);
        HGDIOBJ oldMask = SelectObject(maskDC, mask);
        HGDIOBJ oldColor = SelectObject(colorDC, color);
        for (int32_t x = 0; x < width; ++x)
            for (int32_t y = 0; y < height; ++y)
            {
                const uint32_t p = pixels[size_t(x) + size_t(y) * size_t(width)];
                const bool opaque = (p >> 24) >= image.alphaThreshold;
                SetPixel(maskDC, x, y, opaque ? 0 : kMaskTransparent);
                SetPixel(colorDC, x, y, opaque ? ColorOf(p) : 0);
            }
        SelectObject(maskDC, oldMask);
        SelectObject(colorDC, oldColor);
        DeleteDC(maskDC);
        DeleteDC(colorDC);
        ReleaseDC(nullptr, screen);
        ICONINFO info{FALSE, DWORD(uint16_t(image.hotX)), DWORD(uint16_t(image.hotY)), mask, color};
        cursor = CreateIconIndirect(&info);
        DeleteObject(mask);
        DeleteObject(color);
    }
    if (!cursor) throw YException(YString("Could not create system cursor."));
    return std::make_unique<YSystemCursor>(cursor);
}

void YWin32WindowSystem::SetCursorShape(YControl*, YCursorImage* image, int32_t shape)
{
    YWindowsCallGuard guard(this);
    if (m_SystemCursors && shape >= 0 && shape <= kLastStandardShape)
    {
        if (shape == kHiddenPointerShape)
            SetCursor(nullptr);
        else
            SetCursor(LoadCursorW(nullptr, MakeIntResource(kStandardCursors[shape])));
        return;
    }
    if (!image) return;
    auto* made = static_cast<YSystemCursor*>(image->slots.Get(YCursorImage::kSystemCursorTag, YCursorImage::kHomeSlot));
    if (!made)
    {
        std::unique_ptr<YSystemCursor> cursor = CreateSystemCursor(*image);
        made = cursor.get();
        if (image->slots.Insert(YCursorImage::kSystemCursorTag, YCursorImage::kHomeSlot, std::move(cursor)) < 0) return;
    }
    SetCursor(made->GetHandle());
}

void YWin32WindowSystem::DrawMoveFrame(YControl*, int32_t x, int32_t y, int32_t width, int32_t height)
{
    HDC screen = GetDC(nullptr);
    if (!screen) throw YException(YString("Could not get the screen's device context."));
    for (int32_t i = 0; i < kFrameCount; ++i)
    {
        const RECT r{x + i, y + i, x + width - i + 1, y + height - i + 1};
        DrawFocusRect(screen, &r);
    }
    ReleaseDC(nullptr, screen);
}

void YWin32WindowSystem::BeginBusyPointer()
{
    if (m_BusyDepth++ > 0 || !m_Owner) return;
    m_Owner->SetCursorOverride(kWaitShape);
}

void YWin32WindowSystem::EndBusyPointer()
{
    if (m_BusyDepth == 0 || --m_BusyDepth > 0 || !m_Owner) return;
    m_Owner->SetCursorOverride(-1);
}

// ---- loops ----

int32_t YWin32WindowSystem::ProcessPendingMessages()
{
    if (m_PendingGate == 0) return 0;
    YWindowsCallGuard guard(this);
    int32_t count = 0, run = 0;
    MSG msg;
    while (count < kMaxPendingMessages && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        ++count;
        if (msg.message == WM_PAINT || msg.message == WM_TIMER)
        {
            if (run >= kMaxPaintTimerRun) break;
            ++run;
        }
        else
        {
            run = 0;
        }
    }
    return count;
}

void YWin32WindowSystem::RunModalLoop(YControl* window)
{
    m_ModalLoopStart = Now();
    MSG msg;
    // An end message left by an earlier loop of this window (one ended by its result) would end
    // this loop at once.
    if (HWND handle = HandleOfWindow(window))
        while (PeekMessageW(&msg, handle, kEndModalLoopMessage, kEndModalLoopMessage, PM_REMOVE))
            if (msg.message == WM_QUIT)
            {
                // A quit request passes every filter: it is left for the loop.
                PostQuitMessage(int(msg.wParam));
                break;
            }
    for (;;)
    {
        if (GetMessageW(&msg, nullptr, 0, 0) == 0)
        {
            // The loop outside must end too.
            PostQuitMessage(int(msg.wParam));
            return;
        }
        if (window->modalResult != 0) return;
        if (msg.message == kEndModalLoopMessage && msg.lParam == reinterpret_cast<LPARAM>(window)) return;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        if (window->modalResult != 0) return;
    }
}

void YWin32WindowSystem::EndModalLoop(YControl* window, int32_t result)
{
    if (!window || window->modalResult != 0) return;
    window->modalResult = result;
    if (HWND handle = HandleOfWindow(window))
        PostMessageW(handle, kEndModalLoopMessage, 0, reinterpret_cast<LPARAM>(window));
}

void YWin32WindowSystem::RunMessageLoop()
{
    YWindowsCallGuard guard(this);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) != 0)
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void YWin32WindowSystem::QuitMessageLoop() { PostQuitMessage(0); }
