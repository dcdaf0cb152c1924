// Contexts, the painting cycle, the framebuffer, the clip, the screenshot and shutdown.
#include "gui/draw/YDrawerOpenGL.h"

#include "core/YSystemError.h"
#include "graphics/YBitmap.h"
#include "gui/controls/YControl.h"
#include "gui/draw/YOpenGLShared.h"
#include "gui/draw/YOpenGLTexture.h"
#include "gui/window/YBackgroundWindow.h"
#include "gui/window/YGlobalGUISettings.h"
#include "platform/win32/Win32Gdi.h"
#include "platform/win32/Win32User.h"
#include "platform/win32/Win32Wgl.h"
#include "platform/win32/Win32WglFunctions.h"

#include <GL/gl.h>

#include <cmath>

namespace
{
// Framebuffer-object constants (core since OpenGL 3.0, ARB_framebuffer_object).
constexpr GLenum kFramebuffer = 0x8D40;
constexpr GLenum kDrawFramebuffer = 0x8CA9;
constexpr GLenum kColorAttachment0 = 0x8CE0;
constexpr GLenum kFramebufferComplete = 0x8CD5;
// A driver whose limit is at most this cannot be trusted with textures of any size.
constexpr int32_t kExactSizeLimit = 2048;
// A framebuffer needs a limit above this.
constexpr int32_t kFramebufferLimit = 4096;
constexpr int32_t kMinFramebufferSide = 64;
constexpr double kScaleTolerance = 1e-10;

Win32::PIXELFORMATDESCRIPTOR PixelFormatRequest()
{
    Win32::PIXELFORMATDESCRIPTOR d{};
    d.nSize = sizeof(d);
    d.nVersion = 1;
    d.dwFlags = Win32::PFD_DRAW_TO_WINDOW | Win32::PFD_SUPPORT_OPENGL | Win32::PFD_DOUBLEBUFFER;
    d.iPixelType = Win32::PFD_TYPE_RGBA;
    d.cColorBits = 24;
    d.cDepthBits = 16;
    d.iLayerType = Win32::PFD_MAIN_PLANE;
    return d;
}

// Raises the set-up failure: the quoted text followed by the system's text for the last error.
[[noreturn]] void Fail(const char* text)
{
    YString message = YString::FromCString(text);
    message.Append(GetLastErrorText());
    throw YException(message);
}

// Rounded up to the next power of two (values below 3 stay), then at least 64.
int32_t FramebufferSide(int32_t side)
{
    return std::max(kMinFramebufferSide, YOpenGLTexture::PaddedSide(side));
}
}  // namespace

YDrawerOpenGL::YDrawerOpenGL() = default;

YDrawerOpenGL::~YDrawerOpenGL() { ReleaseContext(); }

bool YDrawerOpenGL::CreateContext(Win32::HWND window)
{
    m_ErrorText = YString();
    YOpenGLShared& shared = YOpenGLShared::Get();
    return YCatchConvention(
        "YDrawerOpenGL::CreateContext",
        [&] {
            // Asked every time: the stand-in keeps the library loaded and answers at once, and
            // a process whose display went away must not be told the library is there.
            if (!Win32::LoadLibraryW(u"opengl32.dll")) Fail("Error opening OpenGL library. ");
            const Win32::PIXELFORMATDESCRIPTOR request = PixelFormatRequest();
            if (!shared.globalContext.load())
            {
                if (!shared.setupWindow) shared.setupWindow = CreateBackgroundWindow();
                if (!shared.setupDC) shared.setupDC = Win32::GetDC(shared.setupWindow);
                if (!shared.setupDC) Fail("Error creating global device context. ");
                shared.pixelFormat = Win32::ChoosePixelFormat(shared.setupDC, &request);
                if (!shared.pixelFormat) Fail("Error retrieving OpenGL pixel format. ");
                if (!Win32::SetPixelFormat(shared.setupDC, shared.pixelFormat, &request))
                    Fail("Error initializing global device context. ");
                Win32::HGLRC global = Win32::wglCreateContext(shared.setupDC);
                if (!global) Fail("Error creating global OpenGL context. ");
                shared.globalContext.store(global);
            }
            m_Window = window;
            m_DC = Win32::GetDC(window);
            if (!m_DC || !Win32::SetPixelFormat(m_DC, shared.pixelFormat, &request))
                Fail("Error initializing OpenGL pixel format. ");
            m_Context = Win32::wglCreateContext(m_DC);
            if (!m_Context) Fail("Error creating OpenGL context. ");
            if (!Win32::wglShareLists(shared.globalContext.load(), m_Context))
                Fail("Error joining OpenGL context to global. ");
        },
        [&](const YException& e) { m_ErrorText = e.GetMessage(); });
}

void YDrawerOpenGL::Attach(YControl* window)
{
    m_WindowControl = window;
    YOpenGLShared& shared = YOpenGLShared::Get();
    if (!Win32::wglMakeCurrent(m_DC, m_Context)) return;
    const bool tableReady = Win32::LoadGlFunctions();
    if (tableReady) shared.DeletePendingTextures();
    const Win32::GlFunctions& gl = Win32::Gl();
    if (tableReady)
    {
        GLint limit = 0;
        gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
        shared.maxTextureSize = shared.maxTextureSizeOverride > 0 ? shared.maxTextureSizeOverride : limit;
    }
    if (shared.maxTextureSize <= kExactSizeLimit) shared.exactSizeTextures = false;
    if (!tableReady || Win32::GlewInit() != 0)
    {
        shared.exactSizeTextures = true;
        if (window) window->fullRepaint = true;
    }
    else
    {
        if (window) window->fullRepaint = true;
        const bool wanted = shared.maxTextureSize > kFramebufferLimit &&
                            Win32::GlewHasExtension("GL_ARB_framebuffer_object") && g_GPUAcceleration.load() != 2 &&
                            gl.GenFramebuffers && gl.BindFramebuffer && gl.FramebufferTexture2D &&
                            gl.CheckFramebufferStatus && gl.DrawBuffers;
        if (wanted)
        {
            gl.GetError();
            gl.GenFramebuffers(1, &m_Framebuffer);
            if (gl.GetError() != GL_NO_ERROR) m_Framebuffer = 0;
            if (m_Framebuffer)
            {
                gl.BindFramebuffer(kFramebuffer, m_Framebuffer);
                gl.GenTextures(1, &m_FramebufferTexture);
                if (gl.GetError() != GL_NO_ERROR)
                {
                    gl.BindFramebuffer(kFramebuffer, 0);
                    if (gl.DeleteFramebuffers) gl.DeleteFramebuffers(1, &m_Framebuffer);
                    m_Framebuffer = m_FramebufferTexture = 0;
                }
                else
                {
                    gl.BindTexture(GL_TEXTURE_2D, m_FramebufferTexture);
                    m_LogicalWidth = window ? window->size.x : 0;
                    m_LogicalHeight = window ? window->size.y : 0;
                    const int32_t result = ResizeFramebuffer();
                    if (window) window->fullRepaint = result == 0;
                }
            }
        }
    }
    if (m_Framebuffer) gl.BindFramebuffer(kFramebuffer, 0);
    Win32::wglMakeCurrent(nullptr, nullptr);
}

int32_t YDrawerOpenGL::ResizeFramebuffer()
{
    if (!m_Framebuffer) return m_LastResize = 0;
    const Win32::GlFunctions& gl = Win32::Gl();
    gl.BindFramebuffer(kFramebuffer, m_Framebuffer);
    YPoint target{m_LogicalWidth, m_LogicalHeight};
    if (!YOpenGLShared::Get().exactSizeTextures) target = {FramebufferSide(target.x), FramebufferSide(target.y)};
    if (target == m_FramebufferTextureSize) return m_LastResize = 1;
    m_FramebufferTextureSize = target;
    gl.BindTexture(GL_TEXTURE_2D, m_FramebufferTexture);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, target.x, target.y, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.FramebufferTexture2D(kDrawFramebuffer, kColorAttachment0, GL_TEXTURE_2D, m_FramebufferTexture, 0);
    const GLenum buffers[1] = {kColorAttachment0};
    gl.DrawBuffers(1, buffers);
    if (gl.CheckFramebufferStatus(kDrawFramebuffer) == kFramebufferComplete) return m_LastResize = 2;
    // Given up for good: from now on the window is drawn straight into its back buffer.
    m_Framebuffer = m_FramebufferTexture = 0;
    gl.BindFramebuffer(kFramebuffer, 0);
    return m_LastResize = 0;
}

void YDrawerOpenGL::BeginPaint(YPoint logicalSize, double scaleX, double scaleY)
{
    if (!m_Context || !Win32::wglMakeCurrent(m_DC, m_Context)) return;
    YOpenGLShared::Get().DeletePendingTextures();
    const Win32::GlFunctions& gl = Win32::Gl();
    m_LogicalWidth = logicalSize.x;
    m_LogicalHeight = logicalSize.y;
    m_ScaleX = scaleX;
    m_ScaleY = scaleY;
    m_Scaled = std::fabs(scaleX - 1.0) >= kScaleTolerance || std::fabs(scaleY - 1.0) >= kScaleTolerance;
    m_PhysicalWidth = int32_t(std::lround(logicalSize.x * scaleX));
    m_PhysicalHeight = int32_t(std::lround(logicalSize.y * scaleY));

    const int32_t resize = ResizeFramebuffer();
    if (m_WindowControl && resize != 1) m_WindowControl->fullRepaint = true;
    else if (m_WindowControl) m_WindowControl->fullRepaint = false;

    m_Clip = {0, 0, m_LogicalWidth - 1, m_LogicalHeight - 1};
    m_ClipPending = false;
    const int32_t refW = m_Framebuffer ? m_LogicalWidth : m_PhysicalWidth;
    const int32_t refH = m_Framebuffer ? m_LogicalHeight : m_PhysicalHeight;
    gl.Viewport(0, 0, refW, refH);
    gl.Scissor(0, 0, refW, refH);
    if (!m_Framebuffer)
    {
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.Ortho(0, m_LogicalWidth, m_LogicalHeight, 0, 0, 1);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    gl.Translatef(0.5f, 0.5f, 0);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_STENCIL_TEST);
    gl.Disable(GL_POLYGON_SMOOTH);
    gl.Enable(GL_SCISSOR_TEST);
    gl.Enable(GL_BLEND);
    gl.Enable(GL_POINT_SMOOTH);
    gl.Enable(GL_LINE_SMOOTH);
    gl.Enable(GL_TEXTURE_2D);
    gl.Hint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    gl.Hint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.DisableClientState(GL_COLOR_ARRAY);
    gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void YDrawerOpenGL::EndPaint()
{
    if (!m_Context || Win32::wglGetCurrentContext() != m_Context) return;
    if (!m_Strip.empty()) EndLineStrip();
    const Win32::GlFunctions& gl = Win32::Gl();
    if (m_Framebuffer)
    {
        gl.BindFramebuffer(kFramebuffer, 0);
        gl.Viewport(0, 0, m_PhysicalWidth, m_PhysicalHeight);
        m_Clip = {0, 0, m_PhysicalWidth - 1, m_PhysicalHeight - 1};
        m_ClipPending = false;
        gl.Scissor(0, 0, m_PhysicalWidth, m_PhysicalHeight);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        gl.BlendFunc(GL_ONE, GL_ZERO);
        gl.Disable(GL_SCISSOR_TEST);
        gl.Disable(GL_BLEND);
        gl.Color4ub(255, 255, 255, 255);
        gl.BindTexture(GL_TEXTURE_2D, m_FramebufferTexture);
        const GLint filter = m_Scaled ? GL_LINEAR : GL_NEAREST;
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        const float w = float(m_LogicalWidth), h = float(m_LogicalHeight);
        const float u = w / float(m_FramebufferTextureSize.x), v = h / float(m_FramebufferTextureSize.y);
        const Vertex corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        const Vertex texels[4] = {{0, v}, {u, v}, {u, 0}, {0, 0}};
        DrawQuad(corners, texels);
        gl.BindTexture(GL_TEXTURE_2D, 0);
    }
    // The framebuffer keeps this frame: invalidations until the next one must be recorded as
    // dirty regions, which a window marked for a full repaint does not do (they would be lost
    // when the next frame finds the framebuffer unchanged and paints only dirty controls).
    if (m_Framebuffer && m_WindowControl) m_WindowControl->fullRepaint = false;
    // The inactive-window overlay waits for window activation and modal windows.
    gl.Flush();
    if (m_ShotTarget)
    {
        ReadFrame(*m_ShotTarget);
        m_ShotTaken = true;
    }
    Win32::SwapBuffers(m_DC);
    Win32::wglMakeCurrent(nullptr, nullptr);
}

void YDrawerOpenGL::ReadFrame(YBitmap& bitmap)
{
    const Win32::GlFunctions& gl = Win32::Gl();
    bitmap.SetSize(m_PhysicalWidth, m_PhysicalHeight);
    if (bitmap.IsEmpty()) return;
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadBuffer(GL_BACK);
    gl.ReadPixels(0, 0, m_PhysicalWidth, m_PhysicalHeight, GL_BGRA, GL_UNSIGNED_BYTE, bitmap.GetPixels());
    bitmap.SetAlpha(255);
    bitmap.FlipVertical();
}

bool YDrawerOpenGL::GetScreenShot(YBitmap& bitmap)
{
    if (!m_Context || !m_Window) return false;
    m_ShotTarget = &bitmap;
    m_ShotTaken = false;
    const bool done = YCatchConvention("YDrawerOpenGL::GetScreenShot", [&] {
        Win32::InvalidateRect(m_Window, nullptr, Win32::FALSE);
        Win32::UpdateWindow(m_Window);
    });
    m_ShotTarget = nullptr;
    return done && m_ShotTaken;
}

void YDrawerOpenGL::ReleaseContext()
{
    m_PhysicalWidth = m_PhysicalHeight = 0;
    m_Strip.clear();
    m_StripColors.clear();
    m_Framebuffer = m_FramebufferTexture = 0;
    m_FramebufferTextureSize = {0, 0};
    if (Win32::wglGetCurrentContext() == m_Context && m_Context) Win32::wglMakeCurrent(nullptr, nullptr);
    if (m_Context) Win32::wglDeleteContext(m_Context);
    m_Context = nullptr;
    if (m_DC) Win32::ReleaseDC(m_Window, m_DC);
    m_DC = nullptr;
    m_Window = nullptr;
}

void YDrawerOpenGL::Shutdown()
{
    YOpenGLShared& shared = YOpenGLShared::Get();
    // Every cached image texture goes, through its owner's slot (an image registry's bitmaps
    // included: their records are live records too).
    while (YOpenGLTexture::DeleteLastLive())
    {
    }
    if (Win32::HGLRC global = shared.globalContext.load())
    {
        if (Win32::wglMakeCurrent(shared.setupDC, global)) shared.DeletePendingTextures();
        Win32::wglMakeCurrent(nullptr, nullptr);
        shared.globalContext.store(nullptr);
        Win32::wglDeleteContext(global);
    }
    if (shared.setupDC) Win32::ReleaseDC(shared.setupWindow, shared.setupDC);
    shared.setupDC = nullptr;
    DestroyBackgroundWindow(shared.setupWindow);
    shared.setupWindow = nullptr;
}

void YDrawerOpenGL::SetClipRect(YRect rect)
{
    if (rect == m_Clip) return;
    m_Clip = rect;
    m_ClipPending = true;
}

void YDrawerOpenGL::ApplyPendingClip()
{
    if (!m_ClipPending) return;
    m_ClipPending = false;
    YRect r = m_Clip;
    if (!m_Framebuffer && m_Scaled)
    {
        r = {int32_t(std::lround(r.left * m_ScaleX)), int32_t(std::lround(r.top * m_ScaleY)),
             int32_t(std::lround(r.right * m_ScaleX)), int32_t(std::lround(r.bottom * m_ScaleY))};
    }
    const int32_t h = m_Framebuffer ? m_LogicalHeight : m_PhysicalHeight;
    Win32::Gl().Scissor(r.left, h - 1 - r.bottom, std::max(0, r.Width()), std::max(0, r.Height()));
}

void YDrawerOpenGL::SetColor(YColor color) { Win32::Gl().Color4ub(color.m_Red, color.m_Green, color.m_Blue, color.m_Alpha); }

void YDrawerOpenGL::Draw(unsigned mode, const Vertex* vertices, int32_t count, const uint32_t* colors)
{
    const Win32::GlFunctions& gl = Win32::Gl();
    gl.VertexPointer(2, GL_FLOAT, 0, vertices);
    if (colors)
    {
        gl.EnableClientState(GL_COLOR_ARRAY);
        gl.ColorPointer(4, GL_UNSIGNED_BYTE, 0, colors);
    }
    gl.DrawArrays(mode, 0, count);
    if (colors) gl.DisableClientState(GL_COLOR_ARRAY);
}

void YDrawerOpenGL::DrawQuad(const Vertex corners[4], const Vertex* texels)
{
    const Win32::GlFunctions& gl = Win32::Gl();
    if (texels)
    {
        gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.TexCoordPointer(2, GL_FLOAT, 0, texels);
    }
    Draw(GL_QUADS, corners, 4);
    if (texels) gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
}
