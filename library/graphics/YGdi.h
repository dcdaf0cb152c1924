// Reference-counted holders of GDI handles, used where the software drawer's picture goes to a
// window without OpenGL: YDeviceContext for device contexts, YGDIBitmap for bitmaps. Holders
// share one record by count; the last holder releases the handle when the record owns it.
// Releasing never throws. Errors are YException: "GDI operation error." has code 768, the others 0.
//
// GUI thread only: the counts are plain integers and holders never cross threads.
#pragma once

#include "graphics/YGraphicsTypes.h"
#include "platform/win32/Win32Handles.h"

#include <cstdint>

// The holder of one GDI bitmap, with the size GDI reports and a clip rectangle of its own.
class YGDIBitmap
{
public:
    // Wraps a handle (may be null); with owns, the last holder deletes it.
    explicit YGDIBitmap(Win32::HBITMAP handle, bool owns = true);
    YGDIBitmap(const YGDIBitmap& other);
    YGDIBitmap& operator=(const YGDIBitmap& other);
    virtual ~YGDIBitmap();

    Win32::HBITMAP GetHandle() const { return m_Record ? m_Record->handle : nullptr; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    const YRect& GetClipRect() const { return m_Clip; }
    void SetClipRect(const YRect& rect) { m_Clip = rect; }

protected:
    virtual void ReleaseHandle(Win32::HGDIOBJ handle);

private:
    friend class YDeviceContext;
    struct Record
    {
        Win32::HGDIOBJ handle = nullptr;
        Win32::HGDIOBJ previous = nullptr;  // what SelectObject displaced, for RestoreObject
        int32_t owns = 0;
        int32_t count = 1;
    };
    void Drop();

    Record* m_Record = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    YRect m_Clip;
};

class YDeviceContext
{
public:
    // The window's context (null: the screen). Throws "Could create device context for a window.".
    explicit YDeviceContext(Win32::HWND window = nullptr);
    // A context somebody else owns (the paint path's BeginPaint context): never released.
    static YDeviceContext Borrow(Win32::HDC dc);
    YDeviceContext(const YDeviceContext& other);
    YDeviceContext& operator=(const YDeviceContext& other);
    virtual ~YDeviceContext();

    void AttachWindow(Win32::HWND window);
    // A memory context compatible with other. Throws "Could not close a device context." (the
    // framework's text for a failed creation).
    void CreateCompatible(const YDeviceContext& other);

    // Selects the bitmap and remembers what it displaced; throws "Specified GDI object is not
    // initialized." for an empty holder and "GDI operation error." when GDI fails.
    void SelectObject(YGDIBitmap& bitmap);
    // Selects the remembered object back, when there is one.
    void RestoreObject(YGDIBitmap& bitmap);
    // The focus rectangle of an inclusive rectangle (GDI gets right + 1, bottom + 1).
    void DrawFocusRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const YDeviceContext& source, int32_t sx,
                int32_t sy, uint32_t rasterOperation);

    Win32::HDC GetHandle() const { return m_Record ? m_Record->handle : nullptr; }

protected:
    virtual void ReleaseHandle();

private:
    struct Record
    {
        Win32::HDC handle = nullptr;
        Win32::HWND window = nullptr;
        int32_t owns = 0;
        int32_t kind = 0;  // kWindowContext: obtained with GetDC
        int32_t count = 1;
    };
    static constexpr int32_t kWindowContext = 1;
    YDeviceContext(Record* record) : m_Record(record) {}
    void Drop();

    Record* m_Record = nullptr;
};

// An 8-bit top-down DIB section with the 1024-byte palette (blue, green, red, reserved per entry)
// as its colour table; the handle only when the bits came back, else null.
Win32::HBITMAP CreatePaletteDIB(int32_t width, int32_t height, void** bits, const uint8_t* palette);
// A 32-bit top-down DIB section; null when it could not be made.
Win32::HBITMAP CreateDIB32(int32_t width, int32_t height, void** bits);
