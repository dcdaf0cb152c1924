// The OpenGL drawer on an X server with GLX (a private Xvfb the test starts; Mesa's software
// renderer): windows drawn in GPU modes 1 and 2 against a picture a Python script computes, the
// framebuffer and texture-size rules, uploads and their cache, textures freed on workers, the
// screenshot, blend modes, blits, shapes and point lists. Without a server the cases skip.
#include "gui/controls/YControl.h"
#include "gui/controls/YGUIContext.h"
#include "gui/draw/YDrawerOpenGL.h"
#include "gui/draw/YOpenGLShared.h"
#include "gui/draw/YOpenGLTexture.h"
#include "gui/window/YGlobalGUISettings.h"
#include "gui/window/YNativeWindow.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"

#include "core/YArray.h"
#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "graphics/YDrawer.h"
#include "platform/win32/Win32MessageBox.h"
#include "platform/win32/Win32User.h"
#include "platform/win32/Win32WglFunctions.h"
#include "platform/win32/Win32WindowInternal.h"

#include "graphics/FontTestUtil.h"
#include "TestXServer.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <dlfcn.h>
#include <link.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace YDrawerOpenGLTest
{
using namespace Win32;

namespace
{
using PaintFunction = std::function<void(YDrawer&)>;

class SceneControl : public YControl
{
public:
    SceneControl(YControl* parent, const YString& name) : YControl(parent, name) {}
    void Paint(YDrawer& drawer) override
    {
        if (paint) paint(drawer);
    }
    PaintFunction paint;
};

std::vector<std::u16string> g_Boxes;
void CollectBox(const char16_t* text, const char16_t*, uint32_t) { g_Boxes.emplace_back(text); }


// ---- recording the GL calls (forwarded to the real ones) ----

struct DrawCall
{
    GLenum mode;
    int count;
    std::vector<float> xy;
};
GlFunctions g_Real;
const void* g_LastVertices = nullptr;
std::vector<DrawCall> g_Draws;
std::vector<GLuint> g_Deleted;
int g_Uploads = 0;
int g_OtherCalls = 0;
std::vector<std::vector<int>> g_Scissors;

void RecVertexPointer(GLint size, GLenum type, GLsizei stride, const void* p)
{
    g_LastVertices = p;
    ++g_OtherCalls;
    g_Real.VertexPointer(size, type, stride, p);
}
void RecDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    const auto* v = static_cast<const float*>(g_LastVertices);
    g_Draws.push_back({mode, count, std::vector<float>(v + 2 * first, v + 2 * (first + count))});
    g_Real.DrawArrays(mode, first, count);
}
void RecTexImage2D(GLenum a, GLint b, GLint c, GLsizei d, GLsizei e, GLint f, GLenum g, GLenum h, const void* i)
{
    ++g_Uploads;
    g_Real.TexImage2D(a, b, c, d, e, f, g, h, i);
}
void RecDeleteTextures(GLsizei n, const GLuint* names)
{
    g_Deleted.insert(g_Deleted.end(), names, names + n);
    g_Real.DeleteTextures(n, names);
}
void RecBindTexture(GLenum a, GLuint b)
{
    ++g_OtherCalls;
    g_Real.BindTexture(a, b);
}
void RecScissor(GLint a, GLint b, GLsizei c, GLsizei d)
{
    ++g_OtherCalls;
    g_Scissors.push_back({a, b, c, d});
    g_Real.Scissor(a, b, c, d);
}
void RecBlendFunc(GLenum a, GLenum b)
{
    ++g_OtherCalls;
    g_Real.BlendFunc(a, b);
}
void RecColor(GLubyte r, GLubyte g, GLubyte b, GLubyte a)
{
    ++g_OtherCalls;
    g_Real.Color4ub(r, g, b, a);
}

struct Recording
{
    Recording()
    {
        g_Real = Gl();
        g_Draws.clear();
        g_Deleted.clear();
        g_Scissors.clear();
        g_Uploads = g_OtherCalls = 0;
        GlFunctions t = g_Real;
        t.VertexPointer = &RecVertexPointer;
        t.DrawArrays = &RecDrawArrays;
        t.TexImage2D = &RecTexImage2D;
        t.DeleteTextures = &RecDeleteTextures;
        t.BindTexture = &RecBindTexture;
        t.Scissor = &RecScissor;
        t.BlendFunc = &RecBlendFunc;
        t.Color4ub = &RecColor;
        ReplaceGlFunctions(t);
    }
    ~Recording() { ReplaceGlFunctions(g_Real); }
};

uint32_t Rgb(uint32_t pixel) { return pixel & 0xFFFFFFu; }

// The largest difference of one channel.
int ChannelDistance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int shift = 0; shift < 24; shift += 8)
        d = std::max(d, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
    return d;
}

// Mesa unloads its driver when a display closes; the allocations the driver still holds then lose
// their roots and the leak checker of the sanitized build reports them. Keeping every loaded
// "*_dri.so" loaded leaves them reachable.
void KeepGlDriversLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            const size_t n = name ? std::strlen(name) : 0;
            if (n > 7 && std::strcmp(name + n - 7, "_dri.so") == 0) dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

std::string SourceDir()
{
    const char* dir = std::getenv("SIRELO_SOURCE_DIR");
    return dir ? dir : ".";
}

// The pictures the tests keep for people to look at go next to the test program, never into the
// folder the test happens to be started from (which may be the source tree).
std::string ArtefactPath(const std::string& name)
{
    return std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/" + name;
}

// ---- a realised window of one scene control ----

class OpenGLDrawerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const std::string why = UseTestXServer(); !why.empty()) GTEST_SKIP() << why;
        g_Boxes.clear();
        SetMessageBoxObserver(&CollectBox);
        ResetShared();
    }
    void TearDown() override
    {
        CloseWindow();
        if (windows)
        {
            YWindows::Set(nullptr);
            windows.reset();
        }
        SetMessageBoxObserver(nullptr);
        ResetShared();
        ResetBackend();
    }
    static void ResetShared()
    {
        YOpenGLShared& shared = YOpenGLShared::Get();
        shared.exactSizeTextures = true;
        shared.maxTextureSizeOverride = 0;
        shared.maxTextureSize = 2147483647;
    }

    // A shown window of size w x h painting `paint`, in the GPU mode.
    void OpenWindow(int mode, int w, int h, PaintFunction paint)
    {
        g_GPUAcceleration = mode;
        if (!windows)
        {
            windows = std::make_unique<YWindows>();
            YWindows::Set(windows.get());
            windows->EnsureWindowSystem(nullptr);
            context.windowSystem = windows->GetWindowSystem();
            desktop = std::make_unique<YControl>(nullptr, YString("Desktop"), &context);
            desktop->flags.isDesktop = true;
        }
        auto* scene = YControl::Create<SceneControl>(desktop.get(), YString("Scene"));
        window.reset(scene);
        scene->paint = std::move(paint);
        window->size = {w, h};
        window->visibleRect = {0, 0, w - 1, h - 1};
        window->flags.windowRealised = true;
        context.windowSystem->CreateNativeWindow(window.get(), YString("Scene"), false, {40, 40}, window->size, false);
        context.windowSystem->ShowWindowNormal(window.get());
        handle = context.windowSystem->GetNativeHandle(window.get());
        PumpMessagesFor(100);
        KeepGlDriversLoaded();
    }
    void CloseWindow()
    {
        if (window && context.windowSystem) context.windowSystem->DestroyWindow(window.get());
        window.reset();
    }
    YDrawerOpenGL* Drawer() const
    {
        YNativeWindow* record = window ? YNativeWindow::Find(window.get()) : nullptr;
        return record ? record->openGLDrawer.get() : nullptr;
    }
    // What the drawer read back of a frame painted now.
    YBitmap Shot()
    {
        window->InvalidateAll();
        YBitmap shot;
        context.windowSystem->RenderWindow(window.get(), shot);
        return shot;
    }
    // What the X server shows of the window.
    std::vector<uint32_t> ServerImage(int w, int h)
    {
        PumpMessagesFor(200);
        std::vector<uint32_t> pixels;
        Display* display = XOpenDisplay(nullptr);
        if (!display) return pixels;
        XImage* image = XGetImage(display, X11WindowFromHwnd(handle), 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
        if (image)
        {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) pixels.push_back(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu);
            XDestroyImage(image);
        }
        XCloseDisplay(display);
        return pixels;
    }
    // Runs body inside a frame of the window's drawer (the context current).
    void InFrame(const std::function<void(YDrawerOpenGL&)>& body)
    {
        YDrawerOpenGL* d = Drawer();
        ASSERT_NE(d, nullptr);
        d->BeginPaint(window->size, 1.0, 1.0);
        body(*d);
        d->EndPaint();
    }

    std::unique_ptr<YWindows> windows;
    YGUIContext context;
    std::unique_ptr<YControl> desktop;
    std::unique_ptr<YControl> window;
    HWND handle = nullptr;
};

void FillBitmap(YBitmap& b, int w, int h, uint32_t argb)
{
    b.SetSize(w, h);
    for (int i = 0; i < w * h; ++i) b.GetPixels()[i] = argb;
}

YBitmap SolidBitmap(int w, int h, uint32_t argb)
{
    YBitmap b;
    FillBitmap(b, w, h, argb);
    return b;
}
}  // namespace

// ---- the window of test controls against the computed picture ----

constexpr int kPictureWidth = 160, kPictureHeight = 90;

void PaintPicture(YDrawer& drawer, const YBitmap& picture, const YBitmap& glass)
{
    drawer.FillRectangle({0, 0, kPictureWidth - 1, kPictureHeight - 1}, YColor::FromARGB(0xFF102030u), kBlendCopy);
    drawer.FillRectangle({10, 10, 59, 39}, YColor::FromARGB(0xFF2080C0u), kBlendCopy);
    drawer.FillRectangle({70, 10, 99, 69}, YColor::FromARGB(0xFFE0A010u), kBlendCopy);
    drawer.BitBlt({110, 10, 125, 21}, &picture, {0, 0}, 255, kBlendCopy);
    drawer.BitBlt({30, 30, 69, 49}, &glass, {0, 0}, 255, kBlendAlphaBlend);
}

TEST_F(OpenGLDrawerTest, WindowsInModesOneAndTwoShowThePictureThePythonScriptComputes)
{
    if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
    const std::string raw = testing::TempDir() + "opengl_picture.raw";
    const std::string command =
        "/usr/bin/python3 " + SourceDir() + "/tests/gui/opengl_picture.py " + raw + " " + ArtefactPath("opengl-picture-expected.png");
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(raw, std::ios::binary);
    std::vector<unsigned char> expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(expected.size(), size_t(kPictureWidth * kPictureHeight * 3));

    YBitmap picture;
    picture.SetSize(16, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) picture.GetPixels()[y * 16 + x] = 0xFF000000u | uint32_t(x * 15) << 16 | uint32_t(y * 20);
    const YBitmap glass = SolidBitmap(40, 20, 0x80FFFFFFu);
    for (int mode : {1, 2})
    {
        SCOPED_TRACE(mode);
        OpenWindow(mode, kPictureWidth, kPictureHeight, [&](YDrawer& d) { PaintPicture(d, picture, glass); });
        ASSERT_TRUE(g_Boxes.empty()) << "OpenGL set-up failed";
        ASSERT_NE(Drawer(), nullptr);
        EXPECT_EQ(Drawer()->HasFramebuffer(), mode == 1);
        const std::vector<uint32_t> shown = ServerImage(kPictureWidth, kPictureHeight);
        ASSERT_EQ(shown.size(), size_t(kPictureWidth * kPictureHeight));
        int worst = 0, wrong = 0;
        for (size_t i = 0; i < shown.size(); ++i)
        {
            const uint32_t want = uint32_t(expected[3 * i]) << 16 | uint32_t(expected[3 * i + 1]) << 8 | expected[3 * i + 2];
            const int d = ChannelDistance(shown[i], want);
            worst = std::max(worst, d);
            wrong += d > 1;
        }
        EXPECT_EQ(wrong, 0) << "largest channel difference " << worst;
        CloseWindow();
    }
}

// ---- framebuffer and texture sizes ----

TEST_F(OpenGLDrawerTest, AFramebufferNeedsModeOneAndALimitAbove4096)
{
    struct Case
    {
        int mode;
        int32_t limit;  // 0: the driver's
        bool framebuffer;
    };
    for (const Case c : {Case{1, 0, true}, Case{2, 0, false}, Case{1, 4096, false}, Case{1, 4097, true}})
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " limit " << c.limit);
        YOpenGLShared::Get().maxTextureSizeOverride = c.limit;
        OpenWindow(c.mode, 50, 40, {});
        ASSERT_NE(Drawer(), nullptr);
        EXPECT_EQ(Drawer()->HasFramebuffer(), c.framebuffer);
        EXPECT_TRUE(YOpenGLShared::Get().exactSizeTextures);
        CloseWindow();
    }
    YOpenGLShared::Get().maxTextureSizeOverride = 2048;
    OpenWindow(1, 50, 40, {});
    EXPECT_FALSE(Drawer()->HasFramebuffer());
    EXPECT_FALSE(YOpenGLShared::Get().exactSizeTextures);
}

TEST_F(OpenGLDrawerTest, WithoutExactSizesTheFramebufferTextureIsAPowerOfTwoOfAtLeast64)
{
    OpenWindow(1, 100, 30, {});
    ASSERT_TRUE(Drawer()->HasFramebuffer());
    EXPECT_EQ(Drawer()->GetFramebufferTextureSize(), (YPoint{100, 30}));
    YOpenGLShared::Get().exactSizeTextures = false;
    bool full = false;
    const auto frame = [&] { InFrame([&](YDrawerOpenGL&) { full = window->fullRepaint; }); };
    frame();
    EXPECT_EQ(Drawer()->GetFramebufferTextureSize(), (YPoint{128, 64}));
    EXPECT_EQ(Drawer()->GetLastResizeResult(), 2);
    EXPECT_TRUE(full);
    // The same size again keeps the frame: no full repaint.
    frame();
    EXPECT_EQ(Drawer()->GetLastResizeResult(), 1);
    EXPECT_FALSE(full);
    window->size = {40, 40};
    frame();
    EXPECT_EQ(Drawer()->GetFramebufferTextureSize(), (YPoint{64, 64}));
    EXPECT_TRUE(full);
}

TEST_F(OpenGLDrawerTest, AChangeInvalidatedAfterAFullFrameIsPaintedByTheNextFrame)
{
    YColor colour(255, 0, 0);
    OpenWindow(1, 40, 40, [&](YDrawer& d) { d.FillRectangle({0, 0, 39, 39}, colour, kBlendCopy); });
    ASSERT_TRUE(Drawer()->HasFramebuffer());
    window->size = {40, 41};  // a new size: the next frame repaints whole
    window->visibleRect = {0, 0, 39, 40};
    InvalidateRect(handle, nullptr, FALSE);
    UpdateWindow(handle);
    colour = YColor(0, 0, 255);
    window->InvalidateAll();
    InvalidateRect(handle, nullptr, FALSE);
    UpdateWindow(handle);
    YBitmap frame;
    ASSERT_TRUE(Drawer()->GetScreenShot(frame));
    EXPECT_EQ(Rgb(frame.GetPixel(20, 20)), 0x0000FFu);
}

TEST_F(OpenGLDrawerTest, WithoutExactSizesTexturesArePaddedAndScaled)
{
    OpenWindow(1, 40, 40, {});
    YOpenGLShared::Get().exactSizeTextures = false;
    struct Case
    {
        int w, h;
        bool mask;
        int tw, th;
    };
    const Case cases[] = {{3, 5, false, 4, 8}, {2, 2, false, 2, 2}, {3, 3, true, 4, 4},
                          {1, 1, true, 4, 4},  {5, 4, true, 8, 4}};
    InFrame([&](YDrawerOpenGL&) {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.mask ? " mask" : " bitmap"));
            const YOpenGLTexture* t;
            YBitmap bitmap;
            YAlphaMask mask;
            if (c.mask)
            {
                mask.SetSize(c.w, c.h);
                mask.Fill(255);
                t = YOpenGLTexture::GetForAlphaMask(mask);
            }
            else
            {
                FillBitmap(bitmap, c.w, c.h, 0xFFFF0000u);
                YRect whole{0, 0, c.w - 1, c.h - 1};
                t = YOpenGLTexture::Get(bitmap, whole, false);
            }
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->GetTextureWidth(), c.tw);
            EXPECT_EQ(t->GetTextureHeight(), c.th);
            EXPECT_DOUBLE_EQ(t->GetScaleU(), double(c.w) / c.tw);
            EXPECT_DOUBLE_EQ(t->GetScaleV(), double(c.h) / c.th);
        }
    });
    // A padded texture still draws exactly its pixels.
    YBitmap small = SolidBitmap(3, 5, 0xFF00FF00u);
    static_cast<SceneControl*>(window.get())->paint = [&](YDrawer& d) {
        d.FillRectangle({0, 0, 39, 39}, YColor(0, 0, 0), kBlendCopy);
        d.StretchBlt({10, 10, 15, 19}, &small, {0, 0, 2, 4}, 255, kBlendCopy);
    };
    const YBitmap shot = Shot();
    EXPECT_EQ(Rgb(shot.GetPixel(12, 15)), 0x00FF00u);
    EXPECT_EQ(Rgb(shot.GetPixel(16, 15)), 0u);
    EXPECT_EQ(Rgb(shot.GetPixel(12, 20)), 0u);
}

TEST_F(OpenGLDrawerTest, AChangedBitmapUploadsAgainAndAnUnchangedOneDoesNot)
{
    YBitmap bitmap = SolidBitmap(8, 8, 0xFFFF0000u);
    OpenWindow(1, 40, 40, [&](YDrawer& d) { d.BitBlt({4, 4, 11, 11}, &bitmap, {0, 0}, 255, kBlendCopy); });
    Recording recording;
    EXPECT_EQ(Rgb(Shot().GetPixel(6, 6)), 0xFF0000u);
    const int first = g_Uploads;
    EXPECT_EQ(Rgb(Shot().GetPixel(6, 6)), 0xFF0000u);
    EXPECT_EQ(g_Uploads, first);
    for (int i = 0; i < 64; ++i) bitmap.GetPixels()[i] = 0xFF0000FFu;
    bitmap.MarkChanged();
    EXPECT_EQ(Rgb(Shot().GetPixel(6, 6)), 0x0000FFu);
    EXPECT_EQ(g_Uploads, first + 1);
}

TEST_F(OpenGLDrawerTest, ATextureFreedOnAWorkerIsDeletedAtTheNextBeginPaint)
{
    OpenWindow(1, 40, 40, {});
    auto bitmap = std::make_unique<YBitmap>(SolidBitmap(4, 4, 0xFFFFFFFFu));
    GLuint name = 0;
    InFrame([&](YDrawerOpenGL&) {
        YRect whole{0, 0, 3, 3};
        name = YOpenGLTexture::Get(*bitmap, whole, false)->GetName();
    });
    const size_t live = YOpenGLTexture::LiveCount();
    Recording recording;
    std::thread([b = std::move(bitmap)]() mutable { b.reset(); }).join();
    EXPECT_EQ(YOpenGLTexture::LiveCount(), live - 1);
    EXPECT_EQ(YOpenGLShared::Get().PendingCount(), 1u);
    EXPECT_TRUE(g_Deleted.empty());
    InFrame([](YDrawerOpenGL&) {});
    EXPECT_EQ(YOpenGLShared::Get().PendingCount(), 0u);
    EXPECT_EQ(g_Deleted, std::vector<GLuint>{name});
}

TEST_F(OpenGLDrawerTest, RecordsMadeAndFreedOnManyThreadsKeepTheLiveListWhole)
{
    OpenWindow(1, 40, 40, {});
    const size_t before = YOpenGLTexture::LiveCount();
    std::vector<std::unique_ptr<YBitmap>> bitmaps;
    InFrame([&](YDrawerOpenGL&) {
        for (int i = 0; i < 64; ++i)
        {
            bitmaps.push_back(std::make_unique<YBitmap>(SolidBitmap(2, 2, 0xFF000000u | uint32_t(i))));
            YRect whole{0, 0, 1, 1};
            YOpenGLTexture::Get(*bitmaps.back(), whole, false);
        }
    });
    EXPECT_EQ(YOpenGLTexture::LiveCount(), before + 64);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            for (int i = t; i < 64; i += 4) bitmaps[size_t(i)].reset();
        });
    for (std::thread& w : workers) w.join();
    EXPECT_EQ(YOpenGLTexture::LiveCount(), before);
    EXPECT_EQ(YOpenGLShared::Get().PendingCount(), 64u);
}

TEST_F(OpenGLDrawerTest, AScreenshotIsOpaqueWithItsTopRowFirst)
{
    for (int mode : {1, 2})
    {
        SCOPED_TRACE(mode);
        OpenWindow(mode, 30, 20, [](YDrawer& d) {
            d.FillRectangle({0, 0, 29, 9}, YColor(255, 0, 0, 40), kBlendCopy);
            d.FillRectangle({0, 10, 29, 19}, YColor(0, 0, 255), kBlendCopy);
        });
        const YBitmap shot = Shot();
        ASSERT_EQ(shot.GetWidth(), 30);
        ASSERT_EQ(shot.GetHeight(), 20);
        EXPECT_EQ(shot.GetPixel(0, 0), 0xFFFF0000u);
        EXPECT_EQ(shot.GetPixel(29, 19), 0xFF0000FFu);
        int translucent = 0;
        for (int i = 0; i < 30 * 20; ++i) translucent += (shot.GetPixels()[i] >> 24) != 255;
        EXPECT_EQ(translucent, 0);
        CloseWindow();
    }
}

// ---- blend modes and blits ----

TEST_F(OpenGLDrawerTest, CopyWritesTheTexelUnblendedAndUnmappedModesBlendLikeAlphaBlend)
{
    const YBitmap red = SolidBitmap(10, 10, 0xFFFF0000u);
    const YBlendMode modes[] = {kBlendCopy, kBlendAlphaBlend, kBlendScreen, kBlendDifference};
    OpenWindow(1, 50, 20, [&](YDrawer& d) {
        d.FillRectangle({0, 0, 49, 19}, YColor(0, 0, 255), kBlendCopy);
        for (int i = 0; i < 4; ++i) d.BitBlt({i * 12, 0, i * 12 + 9, 9}, &red, {0, 0}, 128, modes[i]);
    });
    const YBitmap shot = Shot();
    EXPECT_EQ(Rgb(shot.GetPixel(5, 5)), 0xFF0000u);
    const uint32_t blended = Rgb(shot.GetPixel(17, 5));
    EXPECT_LE(ChannelDistance(blended, 0x80007Fu), 1) << std::hex << blended;
    EXPECT_EQ(Rgb(shot.GetPixel(29, 5)), blended);
    EXPECT_EQ(Rgb(shot.GetPixel(41, 5)), blended);
}

TEST_F(OpenGLDrawerTest, BitBltFromColumnTenOfASixteenWideBitmapDrawsSixColumns)
{
    const YBitmap green = SolidBitmap(16, 4, 0xFF00FF00u);
    OpenWindow(1, 40, 20, [&](YDrawer& d) {
        d.FillRectangle({0, 0, 39, 19}, YColor(0, 0, 0), kBlendCopy);
        d.BitBlt({10, 5, 29, 8}, &green, {10, 0}, 255, kBlendCopy);
    });
    const YBitmap shot = Shot();
    for (int x = 8; x <= 31; ++x)
        EXPECT_EQ(Rgb(shot.GetPixel(x, 6)), x >= 10 && x <= 15 ? 0x00FF00u : 0u) << "column " << x;
}

TEST_F(OpenGLDrawerTest, AnAlphaMaskOutsideTheClipMakesNoOpenGLCall)
{
    OpenWindow(1, 40, 40, {});
    YAlphaMask mask;
    mask.SetSize(8, 8);
    mask.Fill(255);
    InFrame([&](YDrawerOpenGL& d) {
        d.SetClipRect({0, 0, 9, 9});
        Recording recording;
        d.AlphaMask({20, 20, 27, 27}, &mask, {0, 0}, YColor(255, 255, 255), kBlendAlphaBlend);
        EXPECT_EQ(g_OtherCalls + int(g_Draws.size()) + g_Uploads, 0);
        d.AlphaMask({5, 5, 12, 12}, &mask, {0, 0}, YColor(255, 255, 255), kBlendAlphaBlend);
        ASSERT_EQ(g_Draws.size(), 1u);
        EXPECT_GT(g_OtherCalls, 0);
    });
}

TEST_F(OpenGLDrawerTest, ASharpBitmapIsEnlargedWithoutSmoothingOnlyWhenBothSidesGrow)
{
    YBitmap pair;
    pair.SetSize(2, 1);
    pair.GetPixels()[0] = 0xFF000000u;
    pair.GetPixels()[1] = 0xFFFFFFFFu;
    pair.SetSharp(true);
    OpenWindow(1, 40, 20, [&](YDrawer& d) {
        d.FillRectangle({0, 0, 39, 19}, YColor(255, 0, 0), kBlendCopy);
        d.StretchBlt({0, 0, 7, 1}, &pair, {0, 0, 1, 0}, 255, kBlendCopy);    // both sides grow
        d.StretchBlt({0, 10, 7, 10}, &pair, {0, 0, 1, 0}, 255, kBlendCopy);  // only the width
    });
    const YBitmap shot = Shot();
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Rgb(shot.GetPixel(x, 1)), x < 4 ? 0u : 0xFFFFFFu) << "column " << x;
    int between = 0;
    for (int x = 0; x < 8; ++x)
    {
        const uint32_t p = Rgb(shot.GetPixel(x, 10));
        between += p != 0 && p != 0xFFFFFFu;
    }
    EXPECT_GE(between, 2);
}

TEST_F(OpenGLDrawerTest, RepeatsAndOversizedBitmapsDrawThroughCachedSubTextures)
{
    OpenWindow(1, 40, 40, {});
    YBitmap wide;
    FillBitmap(wide, 32, 4, 0xFF00FF00u);
    InFrame([&](YDrawerOpenGL&) {
        YRect part{2, 1, 9, 3};
        const YOpenGLTexture* whole = YOpenGLTexture::Get(wide, part, false);
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(part, (YRect{2, 1, 9, 3}));  // fits: the whole-bitmap texture, the rectangle unchanged
        EXPECT_EQ(whole->GetImageWidth(), 32);
        const YOpenGLTexture* repeated = YOpenGLTexture::Get(wide, part, true);
        ASSERT_NE(repeated, nullptr);
        EXPECT_NE(repeated, whole);
        EXPECT_EQ(repeated->GetSourceRect(), (YRect{2, 1, 9, 3}));
        EXPECT_EQ(YOpenGLTexture::Get(wide, part, true), repeated);  // made once
        EXPECT_EQ(whole->GetSubTextureCount(), 1u);

        YOpenGLShared::Get().maxTextureSize = 16;
        YRect far{20, 0, 27, 3};
        const YOpenGLTexture* sub = YOpenGLTexture::Get(wide, far, false);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(far, (YRect{0, 0, 7, 3}));  // handed back as the whole sub-texture
        EXPECT_EQ(sub->GetImageWidth(), 8);
        EXPECT_EQ(whole->GetSubTextureCount(), 2u);
        // A change drops the sub-textures with the next upload.
        wide.MarkChanged();
        YRect again{20, 0, 27, 3};
        YOpenGLTexture::Get(wide, again, false);
        EXPECT_EQ(whole->GetSubTextureCount(), 1u);
    });
}

TEST_F(OpenGLDrawerTest, RotatedAndPieBlitsCoverTheirShare)
{
    YBitmap white;
    FillBitmap(white, 20, 20, 0xFFFFFFFFu);
    struct Case
    {
        double from, to;
        int lit;  // pixels of the 20 x 20 destination that come out white (a quarter: the bottom-left square)
        int tolerance;
    };
    const double pi = 3.14159265358979323846;
    const Case cases[] = {{0, 2 * pi, 400, 0}, {0, pi / 2, 100, 12}, {1, 1, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " .. " << c.to);
        OpenWindow(1, 40, 40, [&](YDrawer& d) {
            d.FillRectangle({0, 0, 39, 39}, YColor(0, 0, 0), kBlendCopy);
            d.StretchBltArc({10, 10, 29, 29}, &white, {0, 0, 19, 19}, c.from, c.to, 255, kBlendCopy);
        });
        const YBitmap shot = Shot();
        int lit = 0, outside = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
            {
                const bool on = Rgb(shot.GetPixel(x, y)) != 0;
                if (x >= 10 && x <= 29 && y >= 10 && y <= 29)
                    lit += on;
                else
                    outside += on;
            }
        EXPECT_NEAR(lit, c.lit, c.tolerance);
        EXPECT_EQ(outside, 0);
        if (c.to - c.from > 1 && c.to < 2)
        {
            EXPECT_NE(Rgb(shot.GetPixel(11, 28)), 0u);  // near the bottom-left corner
            EXPECT_EQ(Rgb(shot.GetPixel(28, 11)), 0u);  // the top-right stays dark
        }
        CloseWindow();
    }
    OpenWindow(1, 40, 40, [&](YDrawer& d) {
        d.FillRectangle({0, 0, 39, 39}, YColor(0, 0, 0), kBlendCopy);
        d.RotatedBlt({10, 10, 29, 29}, &white, {0, 0, 19, 19}, 0.0f, 255, kBlendCopy);
    });
    const YBitmap shot = Shot();
    for (int y = 8; y <= 31; ++y)
        for (int x = 8; x <= 31; ++x)
            EXPECT_EQ(Rgb(shot.GetPixel(x, y)) != 0, x >= 10 && x <= 29 && y >= 10 && y <= 29) << x << "," << y;
}

TEST_F(OpenGLDrawerTest, TheScissorBoxFollowsAChangedClipAtTheNextPrimitiveOnly)
{
    OpenWindow(1, 40, 30, {});
    InFrame([&](YDrawerOpenGL& d) {
        Recording recording;
        d.SetClipRect(d.GetClipRect());
        d.FillRectangle({0, 0, 5, 5}, YColor(255, 255, 255), kBlendCopy);
        EXPECT_TRUE(g_Scissors.empty());
        d.SetClipRect({2, 3, 11, 7});
        EXPECT_TRUE(g_Scissors.empty());
        d.FillRectangle({0, 0, 5, 5}, YColor(255, 255, 255), kBlendCopy);
        d.FillRectangle({0, 0, 5, 5}, YColor(255, 255, 255), kBlendCopy);
        // OpenGL counts rows from the bottom: y = 30 - 1 - 7.
        EXPECT_EQ(g_Scissors, (std::vector<std::vector<int>>{{2, 22, 10, 5}}));
    });
}

TEST_F(OpenGLDrawerTest, AScaledFrameWithoutFramebufferScalesTheScissorBox)
{
    OpenWindow(2, 40, 30, {});
    YDrawerOpenGL* d = Drawer();
    d->BeginPaint({40, 30}, 2.0, 2.0);
    EXPECT_EQ(d->GetWidth(), 80);
    EXPECT_EQ(d->GetHeight(), 60);
    {
        Recording recording;
        d->SetClipRect({2, 3, 11, 7});
        d->FillRectangle({0, 0, 5, 5}, YColor(255, 255, 255), kBlendCopy);
        EXPECT_EQ(g_Scissors, (std::vector<std::vector<int>>{{4, 60 - 1 - 14, 19, 9}}));
    }
    d->EndPaint();
}

// ---- shapes ----

TEST_F(OpenGLDrawerTest, RoundShapesUseTheCachedMasksUpToRadius64AndTessellateBeyond)
{
    OpenWindow(1, 300, 300, {});
    InFrame([&](YDrawerOpenGL& d) {
        Recording recording;
        d.FillRoundRectangle({0, 0, 9, 9}, 8, YColor(255, 255, 255), kBlendAlphaBlend);
        EXPECT_EQ(d.CornerMask(4).GetWidth(), 8);
        EXPECT_EQ(d.CornerMask(8).GetWidth(), 0);
        d.FillRoundRectangle({0, 0, 2, 19}, 5, YColor(255, 255, 255), kBlendAlphaBlend);
        EXPECT_EQ(d.CornerMask(1).GetWidth(), 2);
        EXPECT_EQ(d.CornerMask(5).GetWidth(), 0);
        g_Draws.clear();
        d.FillRoundRectangle({0, 0, 1, 1}, 3, YColor(255, 255, 255), kBlendAlphaBlend);
        ASSERT_EQ(g_Draws.size(), 1u);
        EXPECT_EQ(g_Draws[0].mode, GLenum(GL_QUADS));

        g_Draws.clear();
        d.FillRoundRectangle({0, 0, 199, 199}, 64, YColor(255, 255, 255), kBlendAlphaBlend);
        EXPECT_EQ(d.CornerMask(64).GetWidth(), 128);
        EXPECT_EQ(g_Draws.size(), 7u);  // four corners and three bands
        g_Draws.clear();
        d.FillRoundRectangle({0, 0, 199, 199}, 65, YColor(255, 255, 255), kBlendAlphaBlend);
        ASSERT_EQ(g_Draws.size(), 1u);
        EXPECT_EQ(g_Draws[0].mode, GLenum(GL_TRIANGLE_STRIP));
        EXPECT_EQ(g_Draws[0].count, 4 * 65 + 4);

        g_Draws.clear();
        d.Circle({50, 50}, 10, YColor(255, 255, 255), kBlendAlphaBlend);
        d.RoundRectangle({0, 0, 40, 30}, 5, YColor(255, 255, 255), kBlendAlphaBlend);
        ASSERT_EQ(g_Draws.size(), 2u);
        EXPECT_EQ(g_Draws[0].mode, GLenum(GL_LINE_LOOP));
        EXPECT_EQ(g_Draws[0].count, 44);
        EXPECT_EQ(g_Draws[1].count, 28);

        g_Draws.clear();
        d.FillTriangle({10, 10}, {10, 10}, {20, 15}, YColor(255, 255, 255), kBlendAlphaBlend);
        ASSERT_EQ(g_Draws.size(), 1u);  // a zero-length edge adds no offset, the triangle still draws
        EXPECT_EQ(g_Draws[0].mode, GLenum(GL_TRIANGLES));
        for (float v : g_Draws[0].xy) EXPECT_TRUE(std::isfinite(v));

        g_Draws.clear();
        d.FillCircle({50, 50}, 3, YColor(255, 255, 255), kBlendAlphaBlend);
        EXPECT_EQ(d.DiscMask(3).GetWidth(), 7);
        d.FillCircle({50, 50}, 0, YColor(255, 255, 255), kBlendAlphaBlend);
        ASSERT_EQ(g_Draws.size(), 2u);
        EXPECT_EQ(g_Draws[1].mode, GLenum(GL_POINTS));
    });
}

TEST_F(OpenGLDrawerTest, TheCornerMaskIsMadeOnceAndShapesCoverTheirPixels)
{
    OpenWindow(1, 60, 40, [](YDrawer& d) {
        d.FillRectangle({0, 0, 59, 39}, YColor(0, 0, 0), kBlendCopy);
        d.FillRoundRectangle({10, 10, 29, 29}, 4, YColor(255, 255, 255), kBlendAlphaBlend);
        d.FillRectangle({45, 25, 40, 20}, YColor(0, 255, 0), kBlendCopy);  // left > right: swapped
        d.FillRectangleGradient({35, 5, 30, 8}, YColor(255, 0, 0), YColor(255, 0, 0), 1, kBlendCopy);
    });
    const YBitmap shot = Shot();
    EXPECT_EQ(Rgb(shot.GetPixel(20, 20)), 0xFFFFFFu);
    EXPECT_EQ(Rgb(shot.GetPixel(14, 10)), 0xFFFFFFu);
    EXPECT_EQ(Rgb(shot.GetPixel(10, 10)), 0u);  // the rounded corner
    EXPECT_EQ(Rgb(shot.GetPixel(9, 20)), 0u);
    EXPECT_EQ(Rgb(shot.GetPixel(40, 20)), 0x00FF00u);
    EXPECT_EQ(Rgb(shot.GetPixel(45, 25)), 0x00FF00u);
    EXPECT_EQ(Rgb(shot.GetPixel(32, 6)), 0u);  // an inverted gradient draws nothing
    const int made = Drawer()->CornerMask(4).GetWidth();
    EXPECT_EQ(made, 8);
    const uint8_t* before = Drawer()->CornerMask(4).GetData();
    Shot();
    EXPECT_EQ(Drawer()->CornerMask(4).GetData(), before);
}

// ---- point lists ----

TEST_F(OpenGLDrawerTest, PolylinesDrawFromTwoPointsAndPolygonsFromThree)
{
    OpenWindow(1, 60, 40, {});
    YPointArray points;
    InFrame([&](YDrawerOpenGL& d) {
        Recording recording;
        const YPen pen{YColor(255, 255, 255), 1, kBlendAlphaBlend};
        points.Append({1, 1});
        d.PolyLine(points, pen, {0, 0});
        d.FillPolygon(points, pen.color, kBlendAlphaBlend, {0, 0});
        EXPECT_TRUE(g_Draws.empty());
        points.Append({20, 1});
        d.PolyLine(points, pen, {5, 6});
        d.FillPolygon(points, pen.color, kBlendAlphaBlend, {0, 0});
        ASSERT_EQ(g_Draws.size(), 1u);
        EXPECT_EQ(g_Draws[0].mode, GLenum(GL_LINE_STRIP));
        EXPECT_EQ(g_Draws[0].xy, (std::vector<float>{6, 7, 25, 7}));
        points.Append({10, 20});
        d.FillPolygon(points, pen.color, kBlendAlphaBlend, {0, 0});
        ASSERT_EQ(g_Draws.size(), 2u);
        EXPECT_EQ(g_Draws[1].mode, GLenum(GL_POLYGON));
        EXPECT_EQ(g_Draws[1].count, 3);
    });
}

TEST_F(OpenGLDrawerTest, AWidthThreePolylineHasATwoPixelCoreAndAFringeToTwoPixels)
{
    OpenWindow(1, 60, 40, {});
    YPointFArray points;
    points.Append({10, 20});
    points.Append({30, 20});
    points.Append({50, 20});
    InFrame([&](YDrawerOpenGL& d) {
        Recording recording;
        d.PolyLineF(points, {YColor(255, 255, 255), 3, kBlendAlphaBlend}, {0, 0});
        ASSERT_EQ(g_Draws.size(), 3u);
        for (const DrawCall& call : g_Draws)
        {
            EXPECT_EQ(call.mode, GLenum(GL_TRIANGLE_STRIP));
            EXPECT_EQ(call.count, 6);
        }
        // Fringe strips: outer vertex 2 px from the line, inner 1 px; the core spans 19..21.
        EXPECT_FLOAT_EQ(g_Draws[0].xy[1], 22.f);
        EXPECT_FLOAT_EQ(g_Draws[0].xy[3], 21.f);
        EXPECT_FLOAT_EQ(g_Draws[1].xy[1], 18.f);
        EXPECT_FLOAT_EQ(g_Draws[1].xy[3], 19.f);
        EXPECT_FLOAT_EQ(g_Draws[2].xy[1], 21.f);
        EXPECT_FLOAT_EQ(g_Draws[2].xy[3], 19.f);
    });
}

TEST_F(OpenGLDrawerTest, ALineTurningBackKeepsTheFirstSegmentsNormal)
{
    OpenWindow(1, 40, 40, {});
    const YPointF points[3] = {{0, 0}, {10, 0}, {0, 0}};
    Drawer()->ComputeLineNormals(points, 3, 1.0);
    const std::vector<double>& n = Drawer()->LineNormals();
    EXPECT_DOUBLE_EQ(n[2], 0.0);
    EXPECT_DOUBLE_EQ(n[3], 1.0);
    EXPECT_DOUBLE_EQ(n[4], 0.0);
    EXPECT_DOUBLE_EQ(n[5], -1.0);
}

TEST_F(OpenGLDrawerTest, LineToCollectsOneStripWithTheFirstCallsWidth)
{
    OpenWindow(1, 40, 40, {});
    InFrame([&](YDrawerOpenGL& d) {
        Recording recording;
        d.LineTo({1, 1}, {YColor(255, 0, 0), 1, kBlendAlphaBlend});
        d.LineTo({10, 1}, {YColor(0, 255, 0), 5, kBlendCopy});
        d.LineTo({10, 10}, {YColor(0, 0, 255), 1, kBlendAlphaBlend});
        d.EndLineStrip();
        ASSERT_EQ(g_Draws.size(), 1u);
        EXPECT_EQ(g_Draws[0].mode, GLenum(GL_LINE_STRIP));
        EXPECT_EQ(g_Draws[0].count, 3);
    });
}

// ---- one scene in the three GPU modes ----

constexpr int kSceneWidth = 200, kSceneHeight = 120;

struct SceneImages
{
    YBitmap picture, glass;
    YFont font;
};

void PaintScene(YDrawer& d, SceneImages& images, bool openGL)
{
    d.FillRectangle({0, 0, kSceneWidth - 1, kSceneHeight - 1}, YColor::FromARGB(0xFF203040u), kBlendCopy);
    d.FillRectangle({10, 10, 49, 39}, YColor::FromARGB(0xC0E04020u), kBlendAlphaBlend);
    d.BitBlt({60, 10, 75, 21}, &images.picture, {0, 0}, 255, kBlendCopy);
    d.BitBlt({40, 25, 79, 44}, &images.glass, {0, 0}, 255, kBlendAlphaBlend);
    d.AlignedTextOut(&images.font, {10, 50, 150, 70}, YString("Sirelo 123"), 0, YColor(255, 255, 255),
                     kBlendAlphaBlend);
    d.Line({10, 90}, {100, 90}, {YColor(255, 255, 0), 1, kBlendAlphaBlend});
    d.Line({10, 100}, {60, 115}, {YColor(255, 255, 0), 1, kBlendAlphaBlend});
    d.Rectangle({120, 10, 180, 40}, YColor(0, 255, 255), kBlendAlphaBlend);
    if (!openGL) return;  // the software drawer has no polylines and circles yet
    YPointArray points;
    points.Append({120, 60});
    points.Append({150, 80});
    points.Append({180, 60});
    d.PolyLine(points, {YColor(255, 128, 0), 1, kBlendAlphaBlend}, {0, 0});
    d.FillCircle({160, 100}, 12, YColor(0, 200, 100), kBlendAlphaBlend);
}

// Anti-aliased edges, where OpenGL's smoothed lines may differ from the software drawer's.
constexpr YRect kAntiAliasedEdges[] = {
    {9, 89, 101, 91},     // horizontal line
    {9, 99, 61, 116},     // diagonal line
    {119, 9, 181, 41},    // rectangle outline (the inside is compared: it is the fill)
};
// Drawn only by the OpenGL modes.
constexpr YRect kOpenGLOnly[] = {{118, 58, 182, 82}, {146, 86, 174, 114}};

bool Listed(const YRect* rects, size_t count, int x, int y, bool outlineOnly)
{
    for (size_t i = 0; i < count; ++i)
    {
        const YRect& r = rects[i];
        if (!r.Contains(x, y)) continue;
        const bool border = x <= r.left + 2 || x >= r.right - 2 || y <= r.top + 2 || y >= r.bottom - 2;
        if (!outlineOnly || border || i < 2) return true;
    }
    return false;
}

TEST_F(OpenGLDrawerTest, OneSceneAgreesInAllThreeGpuModes)
{
    if (!HaveDejaVu()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    FontLibraryUse fonts;
    SceneImages images;
    images.picture.SetSize(16, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            images.picture.GetPixels()[y * 16 + x] = 0xFF000000u | uint32_t(x * 15) << 16 | uint32_t(y * 20) << 8;
    FillBitmap(images.glass, 40, 20, 0x80FFFFFFu);
    LoadDejaVu(images.font, "DejaVuSans.ttf", 12);

    std::vector<uint32_t> shown[3];
    for (int mode : {0, 1, 2})
    {
        OpenWindow(mode, kSceneWidth, kSceneHeight, [&, mode](YDrawer& d) { PaintScene(d, images, mode != 0); });
        ASSERT_TRUE(g_Boxes.empty()) << "OpenGL set-up failed";
        ASSERT_EQ(Drawer() != nullptr, mode != 0);
        shown[mode] = ServerImage(kSceneWidth, kSceneHeight);
        ASSERT_EQ(shown[mode].size(), size_t(kSceneWidth * kSceneHeight));
        YBitmap png;
        png.SetSize(kSceneWidth, kSceneHeight);
        for (size_t i = 0; i < shown[mode].size(); ++i) png.GetPixels()[i] = 0xFF000000u | shown[mode][i];
        png.SaveToPNGFile(YString::FromCString(ArtefactPath("opengl-scene-mode" + std::to_string(mode) + ".png").c_str()));
        CloseWindow();
    }
    // The text really is there, and the OpenGL-only shapes only in the OpenGL modes.
    int ink = 0;
    for (int x = 10; x < 150; ++x)
        for (int y = 50; y < 70; ++y) ink += Rgb(shown[0][size_t(y * kSceneWidth + x)]) != 0x203040u;
    EXPECT_GT(ink, 40);
    EXPECT_EQ(shown[0][size_t(100 * kSceneWidth + 160)], 0x203040u);
    EXPECT_LE(ChannelDistance(shown[1][size_t(100 * kSceneWidth + 160)], 0x00C864u), 2);

    const size_t edges = std::size(kAntiAliasedEdges), only = std::size(kOpenGLOnly);
    struct Pair
    {
        int a, b;
        bool openGLOnlyCounts;
    };
    for (const Pair p : {Pair{0, 1, false}, Pair{0, 2, false}, Pair{1, 2, true}})
    {
        SCOPED_TRACE(testing::Message() << "modes " << p.a << " and " << p.b);
        int wrong = 0, worst = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < kSceneHeight; ++y)
            for (int x = 0; x < kSceneWidth; ++x)
            {
                if (Listed(kAntiAliasedEdges, edges, x, y, true)) continue;
                if (!p.openGLOnlyCounts && Listed(kOpenGLOnly, only, x, y, false)) continue;
                const int d = ChannelDistance(shown[p.a][size_t(y * kSceneWidth + x)],
                                              shown[p.b][size_t(y * kSceneWidth + x)]);
                worst = std::max(worst, d);
                if (d > 2 && wrong++ == 0) firstX = x, firstY = y;
            }
        EXPECT_EQ(wrong, 0) << "largest difference " << worst << ", first at " << firstX << "," << firstY;
    }
}
}  // namespace YDrawerOpenGLTest
