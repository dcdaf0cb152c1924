// Device contexts and 32-bit bitmaps (and 8-bit palette sections). Pixels are BGRA words; a DIB section keeps the row order
// its header asked for, so the bits a caller writes are the bits the blit reads.
#include "platform/win32/Win32Gdi.h"

#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32WindowInternal.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

namespace Win32
{
struct GdiObjectRecord
{
    bool stock = false;
    int width = 0;
    int height = 0;
    bool topDown = true;
    int bitsPerPixel = 32;
    std::vector<uint32_t> pixels;   // 32 bits: rows in memory order
    std::vector<uint8_t> indices;   // 8 bits: rows of width bytes, unpadded
    std::vector<uint32_t> colors;   // 8 bits: the colour table
    HDC selectedIn = nullptr;

    uint32_t* Row(int y) { return pixels.data() + size_t(topDown ? y : height - 1 - y) * size_t(width); }
};

struct DeviceContextRecord
{
    enum Kind
    {
        Window,
        Memory,
        Screen
    } kind = Memory;
    HWND hwnd = nullptr;
    HBITMAP bitmap = nullptr;
    GdiObjectRecord defaultBitmap;  // the 1 x 1 bitmap a memory DC starts with
};

namespace
{
std::mutex g_Lock;
std::unordered_set<HDC>& Dcs()
{
    static auto* set = new std::unordered_set<HDC>();
    return *set;
}
std::unordered_set<HGDIOBJ>& Objects()
{
    static auto* set = new std::unordered_set<HGDIOBJ>();
    return *set;
}

GdiObjectRecord* StockNullBrush()
{
    static GdiObjectRecord* brush = [] {
        auto* b = new GdiObjectRecord();
        b->stock = true;
        return b;
    }();
    return brush;
}

// Under g_Lock.
HDC ValidDc(HDC dc)
{
    if (!dc || !Dcs().count(dc))
    {
        SetLastError(ERROR_INVALID_PARAMETER_WINDOW);
        return nullptr;
    }
    return dc;
}

GdiObjectRecord* SelectedBitmap(HDC dc) { return dc->bitmap ? dc->bitmap : &dc->defaultBitmap; }

HDC MakeDc(DeviceContextRecord::Kind kind, HWND hwnd)
{
    auto* dc = new DeviceContextRecord();
    dc->kind = kind;
    dc->hwnd = hwnd;
    dc->defaultBitmap.width = dc->defaultBitmap.height = 1;
    dc->defaultBitmap.pixels.assign(1, 0);
    std::lock_guard<std::mutex> g(g_Lock);
    Dcs().insert(dc);
    return dc;
}

struct Surface
{
    DeviceContextRecord::Kind kind;
    HWND hwnd;
    GdiObjectRecord* bitmap;
    int width;
    int height;
};

bool Describe(HDC dc, Surface* s)
{
    std::lock_guard<std::mutex> g(g_Lock);
    if (!ValidDc(dc)) return false;
    s->kind = dc->kind;
    s->hwnd = dc->hwnd;
    s->bitmap = nullptr;
    if (dc->kind == DeviceContextRecord::Memory)
    {
        s->bitmap = SelectedBitmap(dc);
        s->width = s->bitmap->width;
        s->height = s->bitmap->height;
        return true;
    }
    if (dc->kind == DeviceContextRecord::Window)
    {
        RECT r;
        if (!GetClientRect(dc->hwnd, &r)) return false;
        s->width = r.right;
        s->height = r.bottom;
        return true;
    }
    return false;  // the screen DC offers no pixels
}
}  // namespace

HDC GetDC(HWND hwnd)
{
    if (!hwnd) return MakeDc(DeviceContextRecord::Screen, nullptr);
    if (!IsWindow(hwnd)) return nullptr;
    return MakeDc(DeviceContextRecord::Window, hwnd);
}

int ReleaseDC(HWND, HDC dc)
{
    std::lock_guard<std::mutex> g(g_Lock);
    if (!ValidDc(dc) || dc->kind == DeviceContextRecord::Memory) return 0;
    Dcs().erase(dc);
    delete dc;
    return 1;
}

HWND WindowFromDC(HDC dc)
{
    std::lock_guard<std::mutex> g(g_Lock);
    return ValidDc(dc) ? dc->hwnd : nullptr;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint)
{
    if (!paint || !IsWindow(hwnd)) return nullptr;
    *paint = PAINTSTRUCT{};
    GetUpdateRect(hwnd, &paint->rcPaint, FALSE);
    ValidateRect(hwnd, nullptr);
    paint->hdc = GetDC(hwnd);
    return paint->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint)
{
    if (!paint) return FALSE;
    ReleaseDC(hwnd, paint->hdc);
    return TRUE;
}

HDC CreateCompatibleDC(HDC dc)
{
    if (dc)
    {
        std::lock_guard<std::mutex> g(g_Lock);
        if (!ValidDc(dc)) return nullptr;
    }
    return MakeDc(DeviceContextRecord::Memory, nullptr);
}

BOOL DeleteDC(HDC dc)
{
    std::lock_guard<std::mutex> g(g_Lock);
    if (!ValidDc(dc)) return FALSE;
    if (dc->bitmap) dc->bitmap->selectedIn = nullptr;
    Dcs().erase(dc);
    delete dc;
    return TRUE;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD)
{
    if (bits) *bits = nullptr;
    const int bpp = info ? info->bmiHeader.biBitCount : 0;
    if (!info || usage != DIB_RGB_COLORS || section || (bpp != 32 && bpp != 8) || info->bmiHeader.biClrUsed > 256 ||
        info->bmiHeader.biCompression != BI_RGB || info->bmiHeader.biPlanes != 1 || info->bmiHeader.biWidth <= 0 ||
        info->bmiHeader.biHeight == 0 || info->bmiHeader.biWidth > 32768 || std::abs(info->bmiHeader.biHeight) > 32768)
    {
        SetLastError(ERROR_INVALID_PARAMETER_WINDOW);
        return nullptr;
    }
    auto* b = new GdiObjectRecord();
    b->width = info->bmiHeader.biWidth;
    b->height = std::abs(info->bmiHeader.biHeight);
    b->topDown = info->bmiHeader.biHeight < 0;
    b->bitsPerPixel = bpp;
    if (bpp == 8)
    {
        const DWORD used = info->bmiHeader.biClrUsed ? info->bmiHeader.biClrUsed : 256;
        const auto* table = reinterpret_cast<const uint32_t*>(info->bmiColors);
        b->colors.assign(table, table + used);
        b->colors.resize(256, 0);
        b->indices.assign(size_t(b->width) * size_t(b->height), 0);
        if (bits) *bits = b->indices.data();
    }
    else
    {
        b->pixels.assign(size_t(b->width) * size_t(b->height), 0);
        if (bits) *bits = b->pixels.data();
    }
    std::lock_guard<std::mutex> g(g_Lock);
    Objects().insert(b);
    return b;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height)
{
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768)
    {
        SetLastError(ERROR_INVALID_PARAMETER_WINDOW);
        return nullptr;
    }
    auto* b = new GdiObjectRecord();
    b->width = width;
    b->height = height;
    b->pixels.assign(size_t(width) * size_t(height), 0);
    std::lock_guard<std::mutex> g(g_Lock);
    Objects().insert(b);
    return b;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    std::lock_guard<std::mutex> g(g_Lock);
    if (!ValidDc(dc) || !object) return nullptr;
    if (object == StockNullBrush()) return StockNullBrush();  // brushes have no effect on our blits
    if (dc->kind != DeviceContextRecord::Memory || (object != &dc->defaultBitmap && !Objects().count(object))) return nullptr;
    if (object->selectedIn && object->selectedIn != dc) return nullptr;
    HGDIOBJ old = dc->bitmap ? dc->bitmap : &dc->defaultBitmap;
    if (dc->bitmap) dc->bitmap->selectedIn = nullptr;
    if (object == &dc->defaultBitmap)
        dc->bitmap = nullptr;
    else
    {
        dc->bitmap = object;
        object->selectedIn = dc;
    }
    return old;
}

BOOL DeleteObject(HGDIOBJ object)
{
    std::lock_guard<std::mutex> g(g_Lock);
    if (!object || !Objects().count(object) || object->stock || object->selectedIn) return FALSE;
    Objects().erase(object);
    delete object;
    return TRUE;
}

HGDIOBJ GetStockObject(int index) { return index == NULL_BRUSH ? StockNullBrush() : nullptr; }

int GetObjectW(HGDIOBJ object, int size, void* buffer)
{
    std::lock_guard<std::mutex> g(g_Lock);
    // A stale handle is only compared, never read: it may point at a deleted record.
    if (!object || !buffer || size < int(sizeof(BITMAP))) return 0;
    bool known = Objects().count(object) != 0;
    for (HDC dc : Dcs())
        if (&dc->defaultBitmap == object) known = true;
    if (!known || object->stock) return 0;
    BITMAP* b = static_cast<BITMAP*>(buffer);
    if (object->bitsPerPixel == 8)
        *b = BITMAP{0, object->width, object->height, object->width, 1, 8, object->indices.data()};
    else
        *b = BITMAP{0, object->width, object->height, object->width * 4, 1, 32, object->pixels.data()};
    return sizeof(BITMAP);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    std::lock_guard<std::mutex> g(g_Lock);
    if (!ValidDc(dc) || dc->kind != DeviceContextRecord::Memory) return CLR_INVALID;
    GdiObjectRecord* b = SelectedBitmap(dc);
    if (b->bitsPerPixel != 32 || x < 0 || y < 0 || x >= b->width || y >= b->height) return CLR_INVALID;
    b->Row(y)[x] = 0xFF000000u | ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
    return color & 0xFFFFFF;
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    std::lock_guard<std::mutex> g(g_Lock);
    if (!ValidDc(dc) || dc->kind != DeviceContextRecord::Memory) return CLR_INVALID;
    GdiObjectRecord* b = SelectedBitmap(dc);
    if (b->bitsPerPixel != 32 || x < 0 || y < 0 || x >= b->width || y >= b->height) return CLR_INVALID;
    const uint32_t p = b->Row(y)[x];
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop)
{
    if (rop != SRCCOPY)
    {
        SetLastError(ERROR_INVALID_PARAMETER_WINDOW);
        return FALSE;
    }
    Surface d{}, s{};
    if (!Describe(dst, &d) || !Describe(src, &s)) return FALSE;
    // Clip against both surfaces, moving both origins together.
    if (sx < 0) { x -= sx; width += sx; sx = 0; }
    if (sy < 0) { y -= sy; height += sy; sy = 0; }
    if (x < 0) { sx -= x; width += x; x = 0; }
    if (y < 0) { sy -= y; height += y; y = 0; }
    width = std::min({width, s.width - sx, d.width - x});
    height = std::min({height, s.height - sy, d.height - y});
    if (width <= 0 || height <= 0) return TRUE;

    std::vector<uint32_t> block(size_t(width) * size_t(height));
    if (s.kind == DeviceContextRecord::Memory)
    {
        std::lock_guard<std::mutex> g(g_Lock);
        for (int row = 0; row < height; ++row)
        {
            uint32_t* out = block.data() + size_t(row) * width;
            if (s.bitmap->bitsPerPixel == 8)
            {
                const int y = s.bitmap->topDown ? sy + row : s.bitmap->height - 1 - (sy + row);
                const uint8_t* in = s.bitmap->indices.data() + size_t(y) * s.bitmap->width + sx;
                for (int i = 0; i < width; ++i) out[i] = s.bitmap->colors[in[i]];
            }
            else
                std::copy_n(s.bitmap->Row(sy + row) + sx, width, out);
        }
    }
    else if (!Backend().GetPixels(s.hwnd, sx, sy, width, height, block.data(), width))
    {
        return FALSE;
    }
    if (d.kind == DeviceContextRecord::Memory)
    {
        std::lock_guard<std::mutex> g(g_Lock);
        if (d.bitmap->bitsPerPixel != 32) return FALSE;
        for (int row = 0; row < height; ++row)
            std::copy_n(block.data() + size_t(row) * width, width, d.bitmap->Row(y + row) + x);
        return TRUE;
    }
    Backend().PutPixels(d.hwnd, x, y, width, height, block.data(), width);
    return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect)
{
    std::lock_guard<std::mutex> g(g_Lock);
    if (!ValidDc(dc) || !rect) return FALSE;
    if (dc->kind != DeviceContextRecord::Memory) return TRUE;
    GdiObjectRecord* b = SelectedBitmap(dc);
    if (b->bitsPerPixel != 32) return TRUE;
    auto invert = [&](int px, int py) {
        if (px >= 0 && py >= 0 && px < b->width && py < b->height) b->Row(py)[px] ^= 0x00FFFFFFu;
    };
    // The dotted outline of every other pixel, as the system draws it.
    for (int px = rect->left; px < rect->right; px += 2)
    {
        invert(px, rect->top);
        if (rect->bottom - 1 > rect->top) invert(px, rect->bottom - 1);
    }
    for (int py = rect->top + 2; py < rect->bottom - 1; py += 2)
    {
        invert(rect->left, py);
        if (rect->right - 1 > rect->left) invert(rect->right - 1, py);
    }
    return TRUE;
}

BOOL GdiFlush()
{
    Backend().Flush();
    return TRUE;
}

namespace
{
HWND WindowOfDc(HDC dc)
{
    std::lock_guard<std::mutex> g(g_Lock);
    if (!ValidDc(dc)) return nullptr;
    if (dc->kind != DeviceContextRecord::Window)
    {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    return dc->hwnd;
}
}  // namespace

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* pfd)
{
    if (!WindowOfDc(dc) || !pfd) return 0;
    if (!Backend().HasDisplay())
    {
        SetLastError(ERROR_NO_DISPLAY);
        return 0;
    }
    const DWORD needed = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    if ((pfd->dwFlags & needed) != needed || pfd->iPixelType != PFD_TYPE_RGBA || pfd->cColorBits > 24 ||
        pfd->cDepthBits > 16 || pfd->cStencilBits || pfd->cAccumBits || pfd->cAlphaBits)
    {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return 0;
    }
    return 1;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*)
{
    HWND hwnd = WindowOfDc(dc);
    if (!hwnd) return FALSE;
    if (!Backend().HasDisplay())
    {
        SetLastError(ERROR_NO_DISPLAY);
        return FALSE;
    }
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    WindowRecord* w = OwnWindow(hwnd);
    if (!w || format != 1 || (w->pixelFormat != 0 && w->pixelFormat != format))
    {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    w->pixelFormat = format;
    return TRUE;
}

int GetPixelFormat(HDC dc)
{
    HWND hwnd = WindowOfDc(dc);
    std::lock_guard<std::recursive_mutex> g(Registry().lock);
    WindowRecord* w = OwnWindow(hwnd);
    return w ? w->pixelFormat : 0;
}

int DescribePixelFormat(HDC dc, int format, UINT size, PIXELFORMATDESCRIPTOR* pfd)
{
    if (!WindowOfDc(dc) || !Backend().HasDisplay()) return 0;
    if (pfd && format == 1 && size >= sizeof(PIXELFORMATDESCRIPTOR))
    {
        *pfd = PIXELFORMATDESCRIPTOR{};
        pfd->nSize = sizeof(PIXELFORMATDESCRIPTOR);
        pfd->nVersion = 1;
        pfd->dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        pfd->iPixelType = PFD_TYPE_RGBA;
        pfd->cColorBits = 24;
        pfd->cRedBits = pfd->cGreenBits = pfd->cBlueBits = 8;
        pfd->cRedShift = 16;
        pfd->cGreenShift = 8;
        pfd->cDepthBits = 16;
    }
    return 1;
}

BOOL SwapBuffers(HDC dc)
{
    HWND hwnd = WindowOfDc(dc);
    return hwnd && Backend().SwapGlBuffers(hwnd) ? TRUE : FALSE;
}
}  // namespace Win32
