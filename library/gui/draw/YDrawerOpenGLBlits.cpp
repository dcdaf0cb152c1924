// Blend modes, image blits and text of the OpenGL drawer: every blit is one textured quad (or a
// textured fan) with the image's cached texture, the current colour acting as tint and alpha.
#include "gui/draw/YDrawerOpenGL.h"

#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "graphics/YTextLayout.h"
#include "gui/draw/YOpenGLTexture.h"
#include "platform/win32/Win32WglFunctions.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

void YDrawerOpenGL::SetBlendMode(YBlendMode mode)
{
    const Win32::GlFunctions& gl = Win32::Gl();
    switch (mode)
    {
    case kBlendModulate: gl.BlendFunc(GL_ZERO, GL_SRC_COLOR); break;
    case kBlendCopy: gl.BlendFunc(GL_ONE, GL_ZERO); break;
    case kBlendInvert: gl.BlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO); break;
    case kBlendAdd: gl.BlendFunc(GL_SRC_ALPHA, GL_ONE); break;
    case kBlendSubtract: gl.BlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR); break;
    default: gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
    }
}

void YDrawerOpenGL::ChooseFilter(const YOpenGLTexture* texture, bool enlarged)
{
    const GLint filter = texture->IsSharp() && enlarged ? GL_NEAREST : GL_LINEAR;
    Win32::Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    Win32::Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

namespace
{
struct TexelRect
{
    float left, top, right, bottom;
};

TexelRect TexelsOf(const YRect& s, const YOpenGLTexture* t)
{
    const double su = t->GetScaleU() / t->GetImageWidth(), sv = t->GetScaleV() / t->GetImageHeight();
    return {float(s.left * su), float(s.top * sv), float((s.right + 1) * su), float((s.bottom + 1) * sv)};
}
}  // namespace

void YDrawerOpenGL::PaintGLTextureF(YRectF d, YRect s, const YOpenGLTexture* texture, YBlendMode mode)
{
    if (!texture) return;
    ApplyPendingClip();
    SetBlendMode(mode);
    const Win32::GlFunctions& gl = Win32::Gl();
    gl.BindTexture(GL_TEXTURE_2D, texture->GetName());
    ChooseFilter(texture, d.right - d.left > s.Width() && d.bottom - d.top > s.Height());
    const TexelRect t = TexelsOf(s, texture);
    const Vertex corners[4] = {{float(d.left - 0.5), float(d.top - 0.5)},
                               {float(d.right + 0.5), float(d.top - 0.5)},
                               {float(d.right + 0.5), float(d.bottom + 0.5)},
                               {float(d.left - 0.5), float(d.bottom + 0.5)}};
    const Vertex texels[4] = {{t.left, t.top}, {t.right, t.top}, {t.right, t.bottom}, {t.left, t.bottom}};
    DrawQuad(corners, texels);
    gl.BindTexture(GL_TEXTURE_2D, 0);
}

void YDrawerOpenGL::PaintGLTexture(YRect d, YRect s, const YOpenGLTexture* texture, YBlendMode mode)
{
    if (!texture) return;
    ApplyPendingClip();
    SetBlendMode(mode);
    const Win32::GlFunctions& gl = Win32::Gl();
    gl.BindTexture(GL_TEXTURE_2D, texture->GetName());
    ChooseFilter(texture, s.Width() < d.Width() && s.Height() < d.Height());
    const TexelRect t = TexelsOf(s, texture);
    const Vertex corners[4] = {{d.left - 0.5f, d.top - 0.5f},
                               {d.right + 0.5f, d.top - 0.5f},
                               {d.right + 0.5f, d.bottom + 0.5f},
                               {d.left - 0.5f, d.bottom + 0.5f}};
    const Vertex texels[4] = {{t.left, t.top}, {t.right, t.top}, {t.right, t.bottom}, {t.left, t.bottom}};
    DrawQuad(corners, texels);
    gl.BindTexture(GL_TEXTURE_2D, 0);
}

template <class Paint>
void YDrawerOpenGL::BlitBitmap(const char* label, const YBitmap* source, YRect part, uint8_t alpha, bool repeat,
                               Paint&& paint)
{
    YDrawingEntry(label, [&] {
        if (!source) return;
        SetColor(YColor(255, 255, 255, alpha));
        const YOpenGLTexture* texture = YOpenGLTexture::Get(*source, part, repeat);
        paint(texture, part);
    });
}

void YDrawerOpenGL::PatBlt(YRect dest, const YBitmap* pattern, YRect part, uint8_t alpha, YBlendMode mode)
{
    BlitBitmap("YDrawerOpenGL::PatBlt", pattern, part, alpha, true, [&](const YOpenGLTexture* texture, const YRect&) {
        PaintGLTexture(dest, {0, 0, dest.Width() - 1, dest.Height() - 1}, texture, mode);
    });
}

void YDrawerOpenGL::BitBlt(YRect dest, const YBitmap* source, YPoint from, uint8_t alpha, YBlendMode mode)
{
    if (!source) return;
    dest.right = std::min(dest.right, dest.left + source->GetWidth() - from.x - 1);
    dest.bottom = std::min(dest.bottom, dest.top + source->GetHeight() - from.y - 1);
    const YRect part{from.x, from.y, from.x + dest.right - dest.left, from.y + dest.bottom - dest.top};
    BlitBitmap("YDrawerOpenGL::BitBlt", source, part, alpha, false,
               [&](const YOpenGLTexture* texture, const YRect& texels) { PaintGLTexture(dest, texels, texture, mode); });
}

void YDrawerOpenGL::AlphaMask(YRect dest, const YAlphaMask* mask, YPoint from, YColor color, YBlendMode mode)
{
    YDrawingEntry("YDrawerOpenGL::AlphaMask", [&] {
        if (!mask) return;
        if (std::min(dest.right, m_Clip.right) < std::max(dest.left, m_Clip.left) ||
            std::min(dest.bottom, m_Clip.bottom) < std::max(dest.top, m_Clip.top))
            return;
        dest.right = std::min(dest.right, dest.left + mask->GetWidth() - from.x - 1);
        dest.bottom = std::min(dest.bottom, dest.top + mask->GetHeight() - from.y - 1);
        const YRect part{from.x, from.y, from.x + dest.right - dest.left, from.y + dest.bottom - dest.top};
        SetColor(color);
        PaintGLTexture(dest, part, YOpenGLTexture::GetForAlphaMask(*mask), mode);
    });
}

void YDrawerOpenGL::StretchBlt(YRect dest, const YBitmap* source, YRect part, uint8_t alpha, YBlendMode mode)
{
    BlitBitmap("YDrawerOpenGL::StretchBlt", source, part, alpha, false,
               [&](const YOpenGLTexture* texture, const YRect& texels) { PaintGLTexture(dest, texels, texture, mode); });
}

void YDrawerOpenGL::StretchBltF(YRectF dest, const YBitmap* source, YRect part, uint8_t alpha, YBlendMode mode)
{
    BlitBitmap("YDrawerOpenGL::StretchBlt", source, part, alpha, false,
               [&](const YOpenGLTexture* texture, const YRect& texels) { PaintGLTextureF(dest, texels, texture, mode); });
}

void YDrawerOpenGL::StretchBltH(YRect dest, const YBitmap* source, YRect part, uint8_t alpha, YBlendMode mode)
{
    const int32_t sourceWidth = part.Width();
    BlitBitmap("YDrawerOpenGL::StretchBltH", source, part, alpha, true, [&](const YOpenGLTexture* texture, const YRect&) {
        PaintGLTexture(dest, {0, 0, sourceWidth - 1, dest.Height() - 1}, texture, mode);
    });
}

void YDrawerOpenGL::StretchBltV(YRect dest, const YBitmap* source, YRect part, uint8_t alpha, YBlendMode mode)
{
    const int32_t sourceHeight = part.Height();
    BlitBitmap("YDrawerOpenGL::StretchBltV", source, part, alpha, true, [&](const YOpenGLTexture* texture, const YRect&) {
        PaintGLTexture(dest, {0, 0, dest.Width() - 1, sourceHeight - 1}, texture, mode);
    });
}

void YDrawerOpenGL::RotatedBlt(YRect dest, const YBitmap* source, YRect part, float angle, uint8_t alpha,
                               YBlendMode mode)
{
    BlitBitmap("YDrawerOpenGL::RotatedBlt", source, part, alpha, false,
               [&](const YOpenGLTexture* texture, const YRect& texelRect) {
                   if (!texture) return;
                   ApplyPendingClip();
                   SetBlendMode(mode);
                   const Win32::GlFunctions& gl = Win32::Gl();
                   gl.BindTexture(GL_TEXTURE_2D, texture->GetName());
                   ChooseFilter(texture, texelRect.Width() < dest.Width() && texelRect.Height() < dest.Height());
                   const double c = std::cos(angle), s = std::sin(angle);
                   const double cx = (dest.left + dest.right) / 2.0, cy = (dest.top + dest.bottom) / 2.0;
                   const double hw = dest.Width() / 2.0, hh = dest.Height() / 2.0;
                   auto turn = [&](double dx, double dy) {
                       return Vertex{float(cx + dx * c + dy * s), float(cy - dx * s + dy * c)};
                   };
                   const Vertex corners[4] = {turn(-hw, -hh), turn(hw, -hh), turn(hw, hh), turn(-hw, hh)};
                   const TexelRect t = TexelsOf(texelRect, texture);
                   const Vertex texels[4] = {{t.left, t.top}, {t.right, t.top}, {t.right, t.bottom}, {t.left, t.bottom}};
                   DrawQuad(corners, texels);
                   gl.BindTexture(GL_TEXTURE_2D, 0);
               });
}

namespace
{
constexpr double kFourOverPi = 1.2732395447351628;

// Where a direction from the rectangle's centre meets its border, as fractions across (u) and
// down (v); angles from the bottom centre, clockwise on the screen.
void EdgeOf(double a, double& u, double& v)
{
    double s = std::sin(a), c = std::cos(a);
    if (std::fabs(std::fabs(s) - std::fabs(c)) < 1e-8)
    {
        s = (s > 0) - (s < 0);
        c = (c > 0) - (c < 0);
    }
    else if (std::fabs(s) < std::fabs(c))
        s = s / std::max(std::fabs(c), 1e-10), c = c > 0 ? 1 : -1;
    else
        c = c / std::max(std::fabs(s), 1e-10), s = s > 0 ? 1 : -1;
    u = 0.5 - s / 2;
    v = 0.5 + c / 2;
}

int32_t OctantOf(double a) { return std::clamp(int32_t(std::floor(a * kFourOverPi)), 0, 7); }

struct OctantEnd
{
    double fx, fy, dx, dy;
};
constexpr OctantEnd kOctantEnds[8] = {{0, 1, -0.5, 0.5}, {0, 0.5, -0.5, 0}, {0, 0, -0.5, -0.5}, {0.5, 0, 0, -0.5},
                                      {1, 0, 0.5, -0.5}, {1, 0.5, 0.5, 0},  {1, 1, 0.5, 0.5},   {0.5, 1, 0, 0.5}};
}  // namespace

void YDrawerOpenGL::StretchBltArc(YRect dest, const YBitmap* source, YRect part, double angle1, double angle2,
                                  uint8_t alpha, YBlendMode mode)
{
    BlitBitmap("YDrawerOpenGL::StretchBltArc", source, part, alpha, false, [&](const YOpenGLTexture* texture,
                                                                            const YRect& texelRect) {
        if (!texture) return;
        ApplyPendingClip();
        SetBlendMode(mode);
        const double lo = std::min(angle1, angle2), hi = std::max(angle1, angle2);
        if (hi - lo < 1e-10) return;
        const TexelRect t = TexelsOf(texelRect, texture);
        const double L = dest.left, T = dest.top, R = dest.right, B = dest.bottom;
        m_Vertices.clear();
        m_TexCoords.clear();
        auto add = [&](double x, double y, double u, double v) {
            m_Vertices.push_back({float(x), float(y)});
            m_TexCoords.push_back({float(u), float(v)});
        };
        auto edgePoint = [&](double a) {
            double u, v;
            EdgeOf(a, u, v);
            const double tu = t.left + u * (t.right - t.left), tv = t.top + v * (t.bottom - t.top);
            switch (OctantOf(a))
            {
            case 0:
            case 7: add(L + u * (R - L) + 0.5, B + 0.5, tu, t.bottom); break;
            case 1:
            case 2: add(L - 0.5, T + v * (B - T) + 0.5, t.left, tv); break;
            case 3:
            case 4: add(L + u * (R - L) - 0.5, T - 0.5, tu, t.top); break;
            default: add(R + 0.5, T + v * (B - T) - 0.5, t.right, tv); break;
            }
        };
        add(L + (R - L) / 2, T + (B - T) / 2, (t.left + t.right) / 2, (t.top + t.bottom) / 2);
        edgePoint(lo);
        for (int32_t i = OctantOf(lo); i < OctantOf(hi); ++i)
        {
            const OctantEnd& e = kOctantEnds[i];
            add(L + e.fx * (R - L) + e.dx, T + e.fy * (B - T) + e.dy, t.left + e.fx * (t.right - t.left),
                t.top + e.fy * (t.bottom - t.top));
        }
        edgePoint(hi);
        const Win32::GlFunctions& gl = Win32::Gl();
        gl.BindTexture(GL_TEXTURE_2D, texture->GetName());
        ChooseFilter(texture, texelRect.Width() < dest.Width() && texelRect.Height() < dest.Height());
        gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.TexCoordPointer(2, GL_FLOAT, 0, m_TexCoords.data());
        Draw(GL_TRIANGLE_FAN, m_Vertices.data(), int32_t(m_Vertices.size()));
        gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.BindTexture(GL_TEXTURE_2D, 0);
    });
}

void YDrawerOpenGL::AlignedTextOut(YFont* font, YRect rect, const YString& text, uint8_t alignment, YColor color,
                                   YBlendMode mode)
{
    YDrawingEntry("YDrawerOpenGL::AlignedTextOut", [&] {
        if (!font || !font->GetFace()) return;
        YTextGlyphSource source(text, font);
        YTextLayout layout;
        layout.Begin(rect, &source, alignment);
        YGlyphPlacement placement;
        while (layout.Next(placement))
        {
            if (!placement.mask) continue;
            const YRect at{placement.maskX, placement.maskY, placement.maskX + placement.mask->GetWidth() - 1,
                           placement.maskY + placement.mask->GetHeight() - 1};
            AlphaMask(at, placement.mask, {0, 0}, color, mode);
        }
    });
}
