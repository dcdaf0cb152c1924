// Device contexts, bitmaps and pixel formats: the gdi32 calls that the window system and the
// OpenGL drawer make. Bitmaps are our own 32-bit blocks (DIB sections top-down or bottom-up,
// compatible bitmaps top-down BGRA); a window's device context writes to the window through the
// back-end (XPutImage, or the headless frame of the window).
#pragma once

#include "platform/win32/Win32Handles.h"
#include "platform/win32/Win32Sync.h"

namespace Win32
{
struct PAINTSTRUCT
{
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
// Takes the window's update region into rcPaint and validates it; the DC draws on the window.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

// The window's device context (null: the whole screen, which can only be drawn on with
// DrawFocusRect and read nothing). Released with ReleaseDC.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
HWND WindowFromDC(HDC dc);

// A memory DC holding a 1 x 1 bitmap until another is selected.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);

struct BITMAPINFOHEADER
{
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // negative: rows top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
struct RGBQUAD
{
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
struct BITMAPINFO
{
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;

// A 32-bit or 8-bit uncompressed section (BI_RGB, 1 plane); `bits` receives its pixels: width * 4
// bytes per row (32 bits), top row first when biHeight is negative, bottom row first otherwise.
// An 8-bit section takes its colour table (biClrUsed entries, 0 = 256) from bmiColors, and its
// rows are width bytes, NOT padded to 4 as on Windows: the palette bitmaps that use it address
// their index plane with unpadded rows, and nothing here reads these sections through GDI but
// BitBlt, which expands them through the table. Other formats are refused (null,
// ERROR_INVALID_PARAMETER). Section and mapping offset are not supported.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset);
// A top-down 32-bit bitmap, cleared to black.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Selects a bitmap into a memory DC; returns the one selected before (null for a non-bitmap, a
// bitmap selected in another DC, or a window DC).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Fails for a bitmap still selected into a DC and for stock objects (which need no deleting).
BOOL DeleteObject(HGDIOBJ object);
constexpr int NULL_BRUSH = 5;
HGDIOBJ GetStockObject(int index);

struct BITMAP
{
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};
int GetObjectW(HGDIOBJ object, int size, void* buffer);

using COLORREF = DWORD;  // 0x00BBGGRR
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
// On a memory DC's bitmap; returns the colour set, or CLR_INVALID outside it.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);

constexpr DWORD SRCCOPY = 0x00CC0020u;
// Copies width x height pixels from (sx, sy) of the source to (x, y) of the destination, clipped
// to both. Memory to memory, memory to window (the window's pixels change on the screen), and
// window to memory (what the window shows). SRCCOPY only.
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop);
// Inverts the outline of the rectangle; on the screen DC it does nothing here (there is no screen
// to draw on across windows) but succeeds.
BOOL DrawFocusRect(HDC dc, const RECT* rect);
// Returns when the server has drawn what was blitted so far.
BOOL GdiFlush();

// ---- pixel formats (one format: RGBA 8/8/8, double buffer, 16-bit depth) ----
struct PIXELFORMATDESCRIPTOR
{
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
};
constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
constexpr BYTE PFD_TYPE_RGBA = 0;
constexpr BYTE PFD_MAIN_PLANE = 0;
// 1 for a request that our one format meets (window, OpenGL, RGBA, at most 24 colour bits, at
// most 16 depth bits, no stencil, no accumulation); 0 otherwise. Fails without a display
// (ERROR_NO_DISPLAY) or on a memory DC.
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor);
// Format 1 on a window DC; the window must have been made with the GL visual, which all our
// windows are. A window's format is set once (a second, different one fails).
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor);
int GetPixelFormat(HDC dc);
// Fills the descriptor of format 1; returns the number of formats (1), 0 without a display.
int DescribePixelFormat(HDC dc, int format, UINT size, PIXELFORMATDESCRIPTOR* descriptor);
// Presents the back buffer of the window's current GL drawable.
BOOL SwapBuffers(HDC dc);
}  // namespace Win32
