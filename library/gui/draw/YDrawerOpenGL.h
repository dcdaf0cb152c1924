// The OpenGL back-end of the drawing interface: one per native window, drawing with
// fixed-function OpenGL 1.1 through the WGL stand-in. The window system asks it to set up a
// context for a new window (CreateContext, then Attach); when that fails the window, and every
// later one, draws with the software drawer.
//
// A frame: BeginPaint makes the context current and prepares the frame (into an off-screen
// framebuffer when the driver has framebuffer objects and the GPU mode is 1, else straight into
// the back buffer), the controls draw, EndPaint copies the framebuffer to the window, presents the
// frame and releases the context. The framebuffer keeps the last frame, so only invalid regions
// repaint; without it every frame repaints whole (the window's fullRepaint flag).
//
// Coordinates are logical pixels, y down, integer coordinates on pixel centres. Blend modes
// collapse to six OpenGL blend functions (SetBlendMode). Images are drawn through the textures
// cached on them (YOpenGLTexture).
//
// Threads: the GUI thread only (texture records alone may die elsewhere, see YOpenGLTexture).
#pragma once

#include "graphics/YAlphaMask.h"
#include "graphics/YDrawer.h"
#include "platform/win32/Win32Handles.h"

#include <cstdint>
#include <vector>

class YControl;
class YOpenGLTexture;

class YDrawerOpenGL final : public YDrawer
{
public:
    YDrawerOpenGL();
    ~YDrawerOpenGL() override;

    // Sets up the process-wide objects on first use and this window's context; false with the
    // reason in GetErrorText when it cannot.
    bool CreateContext(Win32::HWND window);
    // The drawer's side of attaching the context to its window control, once after a successful
    // set-up: records the window, asks the driver's limits, loads the extensions and makes the
    // framebuffer when it may. Sets the window's fullRepaint flag when frames repaint whole.
    void Attach(YControl* window);
    const YString& GetErrorText() const { return m_ErrorText; }

    // One frame at the logical size, scaled to the physical size by `scale`.
    void BeginPaint(YPoint logicalSize, double scaleX, double scaleY);
    void EndPaint();
    // Paints the window now and copies the frame it shows into bitmap (alpha 255, top row first).
    // The frame is read before the buffers are swapped (the back buffer is undefined after).
    bool GetScreenShot(YBitmap& bitmap);
    // Releases this window's context (window destruction, the destructor).
    void ReleaseContext();
    // Process-wide: frees every cached texture, the global context and the set-up window. Called
    // after the window system is gone.
    static void Shutdown();

    bool HasContext() const { return m_Context != nullptr; }
    bool HasFramebuffer() const { return m_Framebuffer != 0; }
    YPoint GetFramebufferTextureSize() const { return m_FramebufferTextureSize; }
    int32_t GetLastResizeResult() const { return m_LastResize; }

    // ---- YDrawer ----
    int32_t GetWidth() override { return m_PhysicalWidth; }
    int32_t GetHeight() override { return m_PhysicalHeight; }
    YRect GetClipRect() override { return m_Clip; }
    void SetClipRect(YRect rect) override;

    void PatBlt(YRect dest, const YBitmap* pattern, YRect part, uint8_t alpha, YBlendMode mode) override;
    void BitBlt(YRect dest, const YBitmap* source, YPoint sourceTopLeft, uint8_t alpha, YBlendMode mode) override;
    void AlphaMask(YRect dest, const YAlphaMask* mask, YPoint maskTopLeft, YColor color, YBlendMode mode) override;
    void StretchBlt(YRect dest, const YBitmap* source, YRect part, uint8_t alpha, YBlendMode mode) override;
    void StretchBltF(YRectF dest, const YBitmap* source, YRect part, uint8_t alpha, YBlendMode mode) override;
    void StretchBltH(YRect dest, const YBitmap* source, YRect part, uint8_t alpha, YBlendMode mode) override;
    void StretchBltV(YRect dest, const YBitmap* source, YRect part, uint8_t alpha, YBlendMode mode) override;
    void RotatedBlt(YRect dest, const YBitmap* source, YRect part, float angle, uint8_t alpha,
                    YBlendMode mode) override;
    void StretchBltArc(YRect dest, const YBitmap* source, YRect part, double angle1, double angle2, uint8_t alpha,
                       YBlendMode mode) override;
    void AlignedTextOut(YFont* font, YRect rect, const YString& text, uint8_t alignment, YColor color,
                        YBlendMode mode) override;

    void LineTo(YPoint to, YPen pen) override;
    void Line(YPoint from, YPoint to, YPen pen) override;
    void LineToF(YPointF to, YPen pen) override;
    void LineF(YPointF from, YPointF to, YPen pen) override;
    void EndLineStrip() override;

    void Rectangle(YRect rect, YColor color, YBlendMode mode) override;
    void FillRectangle(YRect rect, YColor color, YBlendMode mode) override;
    void FillRectangleGradient(YRect rect, YColor first, YColor second, int32_t direction, YBlendMode mode) override;
    void RoundRectangle(YRect rect, int32_t radius, YColor color, YBlendMode mode) override;
    void FillRoundRectangle(YRect rect, int32_t radius, YColor color, YBlendMode mode) override;
    void Circle(YPoint centre, int32_t radius, YColor color, YBlendMode mode) override;
    void FillCircle(YPoint centre, int32_t radius, YColor color, YBlendMode mode) override;
    void FillTriangle(YPoint a, YPoint b, YPoint c, YColor color, YBlendMode mode) override;

    void PolyLine(const YPointArray& points, YPen pen, YPoint offset) override;
    void PolyLineF(const YPointFArray& points, YPen pen, YPoint offset) override;
    void FillPolygon(const YPointArray& points, YColor color, YBlendMode mode, YPoint offset) override;
    void FillPolygonF(const YPointFArray& points, YColor color, YBlendMode mode, YPoint offset) override;
    void PaintHorizontalPolyLine(const YPointFArray& points, YPen pen, YPoint offset) override;
    void PaintHorizontalGraph(const YPointFArray& points, int32_t baseLineY, const YGraphColorSource* colors,
                              YBlendMode mode, YPoint offset) override;
    void PaintHorizontalIntervalGraph(const YPointFArray& first, const YPointFArray& second, YColor color,
                                      YBlendMode mode, YPoint offset) override;
    void SetPixel(YPoint point, YColor color) override;

    // The fewest points a point list needs to draw: a polyline is one segment, a polygon a
    // triangle (as the software drawer draws them).
    static constexpr int32_t kMinPolyLinePoints = 2;
    static constexpr int32_t kMinPolygonPoints = 3;
    static constexpr int32_t kMinGraphPoints = 3;
    static constexpr int32_t kMaskedRadiusLimit = 64;

    // Tables of the quarter arcs of round shapes (radius, n points strictly inside the quarter).
    void BuildQuarterArc(double radius, int32_t count, bool cornerForm);
    const std::vector<double>& ArcA() const { return m_ArcA; }
    const std::vector<double>& ArcB() const { return m_ArcB; }
    // The normals of a point list for thick lines, scaled by d (see PolyLineF).
    void ComputeLineNormals(const YPointF* points, int32_t count, double d);
    const std::vector<double>& LineNormals() const { return m_Normals; }
    // The cached corner (rounded rectangle) and disc masks of radius 1..64; empty until made.
    const YAlphaMask& CornerMask(int32_t radius) const { return m_CornerMasks[radius - 1]; }
    const YAlphaMask& DiscMask(int32_t radius) const { return m_DiscMasks[radius - 1]; }

private:
    struct Vertex
    {
        float x, y;
    };
    int32_t ResizeFramebuffer();
    void ApplyPendingClip();
    void SetColor(YColor color);
    void SetBlendMode(YBlendMode mode);
    void PaintGLTexture(YRect dest, YRect source, const YOpenGLTexture* texture, YBlendMode mode);
    void PaintGLTextureF(YRectF dest, YRect source, const YOpenGLTexture* texture, YBlendMode mode);
    void DrawQuad(const Vertex corners[4], const Vertex* texels);
    void ChooseFilter(const YOpenGLTexture* texture, bool enlarged);
    void Draw(unsigned mode, const Vertex* vertices, int32_t count, const uint32_t* colors = nullptr);
    void ReadFrame(YBitmap& bitmap);
    void FillRoundRectangleMasked(YRect rect, int32_t r, YColor color, YBlendMode mode);
    // The common road of the bitmap blits (their catch convention under label, a white tint of
    // the alpha, the texture of part, which the cache may rewrite); paint draws with them.
    template <class Paint>
    void BlitBitmap(const char* label, const YBitmap* source, YRect part, uint8_t alpha, bool repeat, Paint&& paint);
    // m_Vertices := the points plus offset.
    template <class Points>
    void LoadVertices(const Points& points, int32_t count, YPoint offset);
    // One convex polygon through the points plus offset.
    template <class Points>
    void FillPointList(const Points& points, YColor color, YBlendMode mode, YPoint offset);
    // The quad covering the pixels of a rectangle: its corners half a pixel outside the centres.
    static void PixelQuad(const YRect& r, Vertex quad[4]);
    // A colour as OpenGL reads it from a colour array: bytes red, green, blue, alpha.
    static uint32_t ToRGBA(YColor c)
    {
        return uint32_t(c.m_Red) | uint32_t(c.m_Green) << 8 | uint32_t(c.m_Blue) << 16 | uint32_t(c.m_Alpha) << 24;
    }
    void StripOfThickLine(const YPointF* points, int32_t count, YPoint offset, YPen pen);

    Win32::HWND m_Window = nullptr;
    Win32::HDC m_DC = nullptr;
    Win32::HGLRC m_Context = nullptr;
    int32_t m_PhysicalWidth = 0, m_PhysicalHeight = 0;
    int32_t m_LogicalWidth = 0, m_LogicalHeight = 0;
    double m_ScaleX = 1.0, m_ScaleY = 1.0;
    bool m_Scaled = false;
    YControl* m_WindowControl = nullptr;
    YRect m_Clip{0, 0, -1, -1};
    bool m_ClipPending = false;
    // The open line strip of LineTo: its points and their colours, drawn at EndLineStrip with
    // the width and blend of its first call.
    std::vector<Vertex> m_Strip;
    std::vector<uint32_t> m_StripColors;
    uint32_t m_Framebuffer = 0;
    uint32_t m_FramebufferTexture = 0;
    YPoint m_FramebufferTextureSize{0, 0};
    int32_t m_LastResize = 0;
    YBitmap* m_ShotTarget = nullptr;
    bool m_ShotTaken = false;
    // Scratch arrays kept between calls (steady-state drawing allocates nothing).
    std::vector<double> m_ArcA, m_ArcB, m_Normals, m_NormalsBefore;
    std::vector<Vertex> m_Vertices, m_Vertices2, m_TexCoords;
    std::vector<uint32_t> m_Colors;
    YAlphaMask m_CornerMasks[kMaskedRadiusLimit];
    YAlphaMask m_DiscMasks[kMaskedRadiusLimit];
    YString m_ErrorText;
};
