#include "graphics/YGdi.h"

#include "core/YException.h"
#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32Gdi.h"

#include <cstring>
#include <vector>

namespace
{
[[noreturn]] void ThrowGdiError() { throw YException(YString("GDI operation error."), YException::kGraphics); }
[[noreturn]] void ThrowNotInitialised() { throw YException(YString("Specified GDI object is not initialized.")); }

Win32::HBITMAP CreateTopDownDIB(int32_t width, int32_t height, int bitsPerPixel, const uint8_t* palette, void** bits)
{
    // The header and, for 8 bits, 256 colour-table entries in one block.
    std::vector<uint8_t> block(sizeof(Win32::BITMAPINFOHEADER) + 256 * sizeof(Win32::RGBQUAD));
    auto* info = reinterpret_cast<Win32::BITMAPINFO*>(block.data());
    info->bmiHeader.biSize = sizeof(Win32::BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = -height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = Win32::WORD(bitsPerPixel);
    info->bmiHeader.biCompression = Win32::BI_RGB;
    if (palette)
    {
        info->bmiHeader.biClrUsed = 256;
        std::memcpy(block.data() + sizeof(Win32::BITMAPINFOHEADER), palette, 1024);
    }
    *bits = nullptr;
    Win32::HBITMAP handle = Win32::CreateDIBSection(nullptr, info, Win32::DIB_RGB_COLORS, bits, nullptr, 0);
    if (handle && !*bits)
    {
        Win32::DeleteObject(handle);
        return nullptr;
    }
    return handle;
}
}  // namespace

Win32::HBITMAP CreatePaletteDIB(int32_t width, int32_t height, void** bits, const uint8_t* palette)
{
    return CreateTopDownDIB(width, height, 8, palette, bits);
}

Win32::HBITMAP CreateDIB32(int32_t width, int32_t height, void** bits)
{
    return CreateTopDownDIB(width, height, 32, nullptr, bits);
}

// ---- YGDIBitmap ----

YGDIBitmap::YGDIBitmap(Win32::HBITMAP handle, bool owns) : m_Record(new Record{handle, nullptr, owns ? 1 : 0, 1})
{
    Win32::BITMAP info{};
    if (handle && Win32::GetObjectW(handle, sizeof(info), &info))
    {
        m_Width = info.bmWidth;
        m_Height = info.bmHeight;
        m_Clip = {0, 0, m_Width - 1, m_Height - 1};
    }
}

YGDIBitmap::YGDIBitmap(const YGDIBitmap& other)
    : m_Record(other.m_Record), m_Width(other.m_Width), m_Height(other.m_Height), m_Clip(other.m_Clip)
{
    if (m_Record) ++m_Record->count;
}

YGDIBitmap& YGDIBitmap::operator=(const YGDIBitmap& other)
{
    if (other.m_Record) ++other.m_Record->count;
    Drop();
    m_Record = other.m_Record;
    m_Width = other.m_Width;
    m_Height = other.m_Height;
    m_Clip = other.m_Clip;
    return *this;
}

YGDIBitmap::~YGDIBitmap() { Drop(); }

void YGDIBitmap::ReleaseHandle(Win32::HGDIOBJ handle) { Win32::DeleteObject(handle); }

void YGDIBitmap::Drop()
{
    Record* record = m_Record;
    m_Record = nullptr;
    if (!record || --record->count > 0) return;
    if (record->owns && record->handle) ReleaseHandle(record->handle);
    delete record;
}

// ---- YDeviceContext ----

YDeviceContext::YDeviceContext(Win32::HWND window) { AttachWindow(window); }

YDeviceContext YDeviceContext::Borrow(Win32::HDC dc) { return YDeviceContext(new Record{dc, nullptr, 0, 0, 1}); }

YDeviceContext::YDeviceContext(const YDeviceContext& other) : m_Record(other.m_Record)
{
    if (m_Record) ++m_Record->count;
}

YDeviceContext& YDeviceContext::operator=(const YDeviceContext& other)
{
    if (other.m_Record) ++other.m_Record->count;
    Drop();
    m_Record = other.m_Record;
    return *this;
}

YDeviceContext::~YDeviceContext() { Drop(); }

void YDeviceContext::Drop()
{
    Record* record = m_Record;
    m_Record = nullptr;
    if (!record || --record->count > 0) return;
    if (record->owns && record->handle)
    {
        m_Record = record;  // ReleaseHandle reads the record
        ReleaseHandle();
        m_Record = nullptr;
    }
    delete record;
}

void YDeviceContext::ReleaseHandle()
{
    if (m_Record->kind == kWindowContext)
        Win32::ReleaseDC(m_Record->window, m_Record->handle);
    else
        Win32::DeleteDC(m_Record->handle);
    m_Record->handle = nullptr;
}

void YDeviceContext::AttachWindow(Win32::HWND window)
{
    Drop();
    m_Record = new Record{nullptr, window, 1, kWindowContext, 1};
    m_Record->handle = Win32::GetDC(window);
    if (!m_Record->handle) throw YException(YString("Could create device context for a window."));
}

void YDeviceContext::CreateCompatible(const YDeviceContext& other)
{
    const Win32::HDC otherHandle = other.GetHandle();
    Drop();
    m_Record = new Record{nullptr, nullptr, 1, 0, 1};
    m_Record->handle = Win32::CreateCompatibleDC(otherHandle);
    if (!m_Record->handle) throw YException(YString("Could not close a device context."));
}

void YDeviceContext::SelectObject(YGDIBitmap& bitmap)
{
    if (!bitmap.m_Record || !bitmap.m_Record->handle) ThrowNotInitialised();
    Win32::SetLastError(0);
    Win32::HGDIOBJ previous = Win32::SelectObject(GetHandle(), bitmap.m_Record->handle);
    if (Win32::GetLastError() != 0) ThrowGdiError();
    bitmap.m_Record->previous = previous;
}

void YDeviceContext::RestoreObject(YGDIBitmap& bitmap)
{
    if (!bitmap.m_Record) ThrowNotInitialised();
    if (bitmap.m_Record->previous) Win32::SelectObject(GetHandle(), bitmap.m_Record->previous);
}

void YDeviceContext::DrawFocusRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const Win32::RECT rect{left, top, right + 1, bottom + 1};
    if (!Win32::DrawFocusRect(GetHandle(), &rect)) ThrowGdiError();
}

void YDeviceContext::BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const YDeviceContext& source,
                            int32_t sx, int32_t sy, uint32_t rasterOperation)
{
    if (!Win32::BitBlt(GetHandle(), x, y, width, height, source.GetHandle(), sx, sy, rasterOperation)) ThrowGdiError();
}
