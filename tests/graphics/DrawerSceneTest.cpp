// The visible result: a reference scene (integer lines in every octant, an anti-aliased fan,
// outlines and fills in five modes, a test picture stretched and rotated, a nine-piece skin at
// three sizes, gradients and a sine waveform) drawn by the software drawer equals, pixel for
// pixel, the scene that scene_model.py computes from the drawing rules. Both are written as PNG
// next to the test binary (drawer_scene_drawn.png, drawer_scene_model.png). The test picture,
// the skin and the background are defined in both places.
#include "graphics/YDrawerToYBitmap.h"
#include "graphics/YWaveform.h"
#include "graphics/GraphicsTestUtil.h"
#include "io/YSampleBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <sstream>

namespace drawer_scene_test
{

namespace
{
constexpr int kWidth = 256, kHeight = 160;

// Records each drawing as the model's command while drawing it.
class SceneRecorder
{
public:
    explicit SceneRecorder(YBitmap& target) : m_Drawer(&target) { m_Script.precision(17); }
    std::string Script() const { return m_Script.str(); }

    void Line(YPoint p, YPoint q, YColor c, int mode)
    {
        m_Drawer.Line(p, q, YPen{c, 1, mode});
        m_Script << "line " << p.x << ' ' << p.y << ' ' << q.x << ' ' << q.y << ' ' << Colour(c) << mode << '\n';
    }
    void LineF(YPointF p, YPointF q, YColor c, int mode)
    {
        m_Drawer.LineF(p, q, YPen{c, 1, mode});
        m_Script << "linef " << p.x << ' ' << p.y << ' ' << q.x << ' ' << q.y << ' ' << Colour(c) << mode << '\n';
    }
    void Fill(YRect r, YColor c, int mode)
    {
        m_Drawer.FillRectangle(r, c, mode);
        m_Script << "fill " << Rect(r) << Colour(c) << mode << '\n';
    }
    void Outline(YRect r, YColor c, int mode)
    {
        m_Drawer.Rectangle(r, c, mode);
        m_Script << "rect " << Rect(r) << Colour(c) << mode << '\n';
    }
    void Stretch(YRect d, const YBitmap& src, YRect part, int alpha, int mode)
    {
        m_Drawer.StretchBlt(d, &src, part, uint8_t(alpha), mode);
        m_Script << "stretch " << Rect(d) << Rect(part) << alpha << ' ' << mode << '\n';
    }
    void Rotate(YRect d, const YBitmap& src, YRect part, float angle, int alpha, int mode)
    {
        m_Drawer.RotatedBlt(d, &src, part, angle, uint8_t(alpha), mode);
        m_Script << "rotate " << Rect(d) << Rect(part) << double(angle) << ' ' << alpha << ' ' << mode << '\n';
    }
    void Skin(YRect d, const YBitmap& skin, YPoint corner, double scale, int alpha, int mode)
    {
        m_Drawer.PaintBitmapWithLayout(d, &skin, {0, 0, skin.GetWidth() - 1, skin.GetHeight() - 1}, corner, 0, 0, 0,
                                       uint8_t(alpha), mode, scale);
        m_Script << "skin " << Rect(d) << corner.x << ' ' << corner.y << ' ' << scale << ' ' << alpha << ' ' << mode << '\n';
    }
    void Gradient(YRect r, YColor a, YColor b, int direction, int mode)
    {
        m_Drawer.FillRectangleGradient(r, a, b, direction, mode);
        m_Script << "gradient " << Rect(r) << Colour(a) << Colour(b) << direction << ' ' << mode << '\n';
    }
    void Wave(YPoint at, int w, int h, int n, double low, double high, YColor c)
    {
        YSampleBuffer buffer;
        buffer.Allocate(1, n);
        for (int i = 0; i < n; ++i) buffer.GetChannel(0)[i] = float(std::sin(i * 0.031) * 0.8);
        YBitmap picture = Solid(w, h, 0);
        DrawWaveform(buffer, picture, false, 0, n - 1, low, high, c, c, kWaveformLinear);
        m_Drawer.BitBlt({at.x, at.y, at.x + w - 1, at.y + h - 1}, &picture, {0, 0}, 255, kBlendAlphaBlend);
        m_Script << "wave " << at.x << ' ' << at.y << ' ' << w << ' ' << h << ' ' << n << ' ' << low << ' ' << high << ' '
                 << Colour(c) << '\n';
    }

private:
    static std::string Colour(YColor c)
    {
        return std::to_string(c.m_Blue) + ' ' + std::to_string(c.m_Green) + ' ' + std::to_string(c.m_Red) + ' ' +
               std::to_string(c.m_Alpha) + ' ';
    }
    static std::string Rect(YRect r)
    {
        return std::to_string(r.left) + ' ' + std::to_string(r.top) + ' ' + std::to_string(r.right) + ' ' +
               std::to_string(r.bottom) + ' ';
    }
    YDrawerToYBitmap m_Drawer;
    std::ostringstream m_Script;
};

TEST(DrawerScene, SoftwareDrawerMatchesTheModel)
{
    YBitmap scene = MakeBitmap(kWidth, kHeight, [](int x, int y) {
        return Word({x & 255, y * 255 / (kHeight - 1), (x * y) & 255, 255});
    });
    const YBitmap picture = MakeBitmap(24, 16, [](int x, int y) {
        return Word({(x * 10) & 255, (y * 15) & 255, (x * y * 3) & 255, (x + y) % 5 ? 255 : 128});
    });
    const YBitmap skin = MakeBitmap(16, 16, [](int x, int y) {
        const bool edge = x < 4 || x > 11 || y < 4 || y > 11;
        return Word({x * 16, y * 16, edge ? 200 : 60, 255});
    });
    SceneRecorder r(scene);
    constexpr double kPi = std::numbers::pi;
    for (int k = 0; k < 16; ++k)
    {
        const double a = k * kPi / 8 + 0.1;
        r.Line({32, 32}, {32 + int(std::lround(28 * std::cos(a))), 32 + int(std::lround(28 * std::sin(a)))},
               YColor(230, 90, 20, 200), kBlendAlphaBlend);
        r.LineF({96.3, 32.6}, {96.3 + 28.5 * std::cos(a), 32.6 + 28.5 * std::sin(a)}, YColor(20, 240, 200, 220),
                kBlendAlphaBlend);
    }
    const int modes[5] = {kBlendAlphaBlend, kBlendModulate, kBlendCopy, kBlendInvert, kBlendAdd};
    for (int i = 0; i < 5; ++i)
    {
        const int x = 136 + i * 24;
        r.Fill({x, 6, x + 19, 25}, YColor(40 + 40 * i, 200 - 30 * i, 120, uint8_t(i % 2 ? 255 : 150)), modes[i]);
        r.Outline({x + 2, 30, x + 17, 50}, YColor(250, 250 - 40 * i, 30 * i, 210), modes[i]);
    }
    r.Stretch({4, 70, 63, 109}, picture, {0, 0, 23, 15}, 230, kBlendAlphaBlend);
    r.Stretch({68, 70, 79, 109}, picture, {3, 2, 20, 13}, 255, kBlendCopy);
    r.Rotate({86, 66, 125, 113}, picture, {0, 0, 23, 15}, 0.5f, 255, kBlendAlphaBlend);
    r.Skin({4, 118, 33, 137}, skin, {4, 4}, 1.0, 255, kBlendAlphaBlend);
    r.Skin({40, 118, 49, 125}, skin, {4, 4}, 1.0, 255, kBlendAlphaBlend);
    r.Skin({56, 118, 71, 133}, skin, {4, 4}, 1.0, 200, kBlendAlphaBlend);
    r.Gradient({132, 60, 251, 75}, YColor(0, 0, 0, 255), YColor(255, 200, 100, 255), 1, kBlendCopy);
    r.Gradient({132, 80, 251, 100}, YColor(255, 0, 0, 40), YColor(0, 0, 255, 230), 2, kBlendAlphaBlend);
    r.Wave({130, 110}, 120, 40, 600, -1, 1, YColor(40, 220, 90, 255));

    const std::string folder = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    const std::string drawnPath = TempPath("drawer_scene");
    const std::string drawn(reinterpret_cast<const char*>(scene.GetPixels()), size_t(kWidth) * kHeight * 4);
    WriteFileBytes(drawnPath, drawn);
    const OracleResult model = RunOracle(
        PythonCommand("tests/graphics/scene_model.py",
                      std::to_string(kWidth) + " " + std::to_string(kHeight) + " '" + drawnPath + "' '" + folder + "'"),
        r.Script());
    std::remove(drawnPath.c_str());
    ASSERT_EQ(model.status, 0) << "python3 scene_model.py failed";
    ASSERT_EQ(model.out.size(), drawn.size());
    int mismatches = 0;
    for (int i = 0; i < kWidth * kHeight; ++i)
    {
        const uint32_t want = Word({uint8_t(model.out[4 * i]), uint8_t(model.out[4 * i + 1]),
                                    uint8_t(model.out[4 * i + 2]), uint8_t(model.out[4 * i + 3])});
        if (scene.GetPixels()[i] != want && ++mismatches <= 10)
            ADD_FAILURE() << "pixel " << i % kWidth << "," << i / kWidth << ": drawn " << std::hex
                          << scene.GetPixels()[i] << ", model " << want;
    }
    EXPECT_EQ(mismatches, 0);
}
}  // namespace
}  // namespace drawer_scene_test
