#include "gui/draw/YOpenGLTexture.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "gui/draw/YOpenGLShared.h"
#include "platform/win32/Win32WglFunctions.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <tuple>

// ---- process-wide state ----

YOpenGLShared& YOpenGLShared::Get()
{
    // Never destroyed: records of static images may die after the end of main.
    static auto* shared = new YOpenGLShared();
    return *shared;
}

YCriticalSection& YOpenGLShared::QueueLock()
{
    static auto* lock = new YCriticalSection();
    return *lock;
}

void YOpenGLShared::DeletePendingTextures()
{
    YLock lock(QueueLock());
    if (deletionQueue.empty()) return;
    if (Win32::Gl().DeleteTextures)
        Win32::Gl().DeleteTextures(GLsizei(deletionQueue.size()), deletionQueue.data());
    deletionQueue.clear();
}

size_t YOpenGLShared::PendingCount()
{
    YLock lock(QueueLock());
    return deletionQueue.size();
}

// ---- records ----

namespace
{
bool RectLess(const YRect& a, const YRect& b)
{
    return std::tie(a.left, a.top, a.right, a.bottom) < std::tie(b.left, b.top, b.right, b.bottom);
}

int32_t NextPowerOfTwo(int32_t side)
{
    int32_t p = 1;
    while (p < side && p < (1 << 30)) p <<= 1;
    return p;
}

// An image of the cache is logically unchanged by caching: its slot and changed flag are the
// cache's own state.
YBitmapBase& Mutable(const YBitmapBase& image) { return const_cast<YBitmapBase&>(image); }
}  // namespace

YOpenGLTexture::YOpenGLTexture()
{
    Win32::Gl().GenTextures(1, &m_Name);
    YOpenGLShared& shared = YOpenGLShared::Get();
    YLock lock(shared.QueueLock());
    shared.liveRecords.push_back(this);
}

YOpenGLTexture::~YOpenGLTexture()
{
    YOpenGLShared& shared = YOpenGLShared::Get();
    {
        YLock lock(shared.QueueLock());
        auto& live = shared.liveRecords;
        const auto it = std::find(live.begin(), live.end(), this);
        if (it != live.end()) live.erase(it);
        if (shared.globalContext.load()) shared.deletionQueue.push_back(m_Name);
    }
    m_SubTextures.clear();
}

size_t YOpenGLTexture::LiveCount()
{
    YOpenGLShared& shared = YOpenGLShared::Get();
    YLock lock(shared.QueueLock());
    return shared.liveRecords.size();
}

bool YOpenGLTexture::DeleteLastLive()
{
    YOpenGLShared& shared = YOpenGLShared::Get();
    YOpenGLTexture* last;
    {
        YLock lock(shared.QueueLock());
        if (shared.liveRecords.empty()) return false;
        last = shared.liveRecords.back();
    }
    const YBitmapBase* owner = last->m_OwnerBitmap;
    if (!owner) owner = last->m_OwnerMask;
    if (owner && Mutable(*owner).GetTexture())
        Mutable(*owner).SetTexture(nullptr);  // the main record, and with it every sub-texture
    else
        delete last;
    return true;
}

int32_t YOpenGLTexture::PaddedSide(int32_t side) { return side >= 3 ? NextPowerOfTwo(side) : side; }
int32_t YOpenGLTexture::PaddedMaskSide(int32_t side) { return std::max(4, PaddedSide(side)); }

void YOpenGLTexture::Reset(int32_t width, int32_t height)
{
    m_Source = {0, 0, width - 1, height - 1};
    m_Flags &= uint8_t(~kUploaded);
    m_SubTextures.clear();
}

bool YOpenGLTexture::CreateDescriptor(YBitmapBase& owner, YOpenGLTexture*& record)
{
    record = nullptr;
    if (owner.GetWidth() <= 0 || owner.GetHeight() <= 0) return false;
    record = static_cast<YOpenGLTexture*>(owner.GetTexture());
    if (!owner.IsChanged() && record) return false;
    owner.ClearChanged();
    if (!record)
    {
        const bool made = YCatchConvention("YOpenGLTexture::CreateDescriptor", [&] {
            auto fresh = std::make_unique<YOpenGLTexture>();
            record = fresh.get();
            owner.SetTexture(std::move(fresh));
        });
        if (!made)
        {
            record = nullptr;
            return false;
        }
    }
    record->Reset(owner.GetWidth(), owner.GetHeight());
    return true;
}

YOpenGLTexture* YOpenGLTexture::Create(const YBitmap& bitmap, bool repeat)
{
    YOpenGLTexture* record = nullptr;
    const bool upload = CreateDescriptor(Mutable(bitmap), record);
    if (!record) return nullptr;
    if (!upload && (record->m_Flags & kUploaded)) return record;
    record->m_OwnerBitmap = &bitmap;
    YCatchConvention("YOpenGLTexture::Get (create texture)", [&] { record->UploadBitmap(bitmap, repeat); });
    return record;
}

YOpenGLTexture* YOpenGLTexture::Get(const YBitmap& bitmap, YRect& part, bool repeat)
{
    const int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
    if (part == YRect{0, 0, w - 1, h - 1}) return Create(bitmap, repeat);
    const int32_t limit = YOpenGLShared::Get().maxTextureSize;
    if (!repeat && limit >= w && limit >= h) return Create(bitmap, false);
    YOpenGLTexture* result = nullptr;
    YCatchConvention("YOpenGLTexture::Get", [&] {
        YOpenGLTexture* main = nullptr;
        CreateDescriptor(Mutable(bitmap), main);
        if (!main) return;
        YOpenGLTexture* sub = main->FindSubTexture(part);
        if (!sub)
        {
            if (part.IsEmpty()) return;
            auto fresh = std::make_unique<YOpenGLTexture>();
            sub = fresh.get();
            sub->m_OwnerBitmap = &bitmap;
            sub->m_Source = part;
            main->InsertSubTexture(std::move(fresh));
            YBitmap piece;
            piece.SetSize(part.Width(), part.Height());
            YRect to{0, 0, part.Width() - 1, part.Height() - 1};
            piece.CopyRect(to, bitmap, part.left, part.top);
            sub->UploadBitmap(piece, repeat);
        }
        if (!repeat) part = {0, 0, sub->m_ImageWidth - 1, sub->m_ImageHeight - 1};
        result = sub;
    });
    return result;
}

YOpenGLTexture* YOpenGLTexture::GetForAlphaMask(const YAlphaMask& mask)
{
    YOpenGLTexture* record = nullptr;
    if (!CreateDescriptor(Mutable(mask), record)) return record;
    record->m_OwnerMask = &mask;
    YCatchConvention("YOpenGLTexture::Get (create texture alphamask)", [&] { record->UploadAlphaMask(mask); });
    return record;
}

YOpenGLTexture* YOpenGLTexture::FindSubTexture(const YRect& rect) const
{
    auto it = std::lower_bound(m_SubTextures.begin(), m_SubTextures.end(), rect,
                               [](const std::unique_ptr<YOpenGLTexture>& r, const YRect& key) {
                                   return RectLess(r->m_Source, key);
                               });
    return it != m_SubTextures.end() && (*it)->m_Source == rect ? it->get() : nullptr;
}

void YOpenGLTexture::InsertSubTexture(std::unique_ptr<YOpenGLTexture> record)
{
    const YRect key = record->m_Source;
    auto it = std::lower_bound(m_SubTextures.begin(), m_SubTextures.end(), key,
                               [](const std::unique_ptr<YOpenGLTexture>& r, const YRect& k) {
                                   return RectLess(r->m_Source, k);
                               });
    m_SubTextures.insert(it, std::move(record));
}

// ---- uploads ----

namespace
{
// Copies rows of `width` elements into a padded block: each row's last element repeats to the
// right and the last row repeats down, so linear filtering at the border never reads filler.
template <class T>
std::vector<T> PadWithEdges(const T* source, int32_t width, int32_t height, int32_t paddedWidth,
                            int32_t paddedHeight)
{
    std::vector<T> block(size_t(paddedWidth) * size_t(paddedHeight));
    for (int32_t r = 0; r < paddedHeight; ++r)
    {
        const T* row = source + size_t(std::min(r, height - 1)) * size_t(width);
        T* out = block.data() + size_t(r) * size_t(paddedWidth);
        std::memcpy(out, row, size_t(width) * sizeof(T));
        std::fill(out + width, out + paddedWidth, row[width - 1]);
    }
    return block;
}
}  // namespace

void YOpenGLTexture::UploadBitmap(const YBitmap& source, bool repeat)
{
    const Win32::GlFunctions& gl = Win32::Gl();
    const int32_t w = source.GetWidth(), h = source.GetHeight();
    m_Flags |= kUploaded;
    gl.BindTexture(GL_TEXTURE_2D, m_Name);
    m_Flags = uint8_t((m_Flags & ~kSharp) | ((source.GetAttributes() & YBitmapBase::kSharp) ? kSharp : 0));
    m_ImageWidth = m_TextureWidth = w;
    m_ImageHeight = m_TextureHeight = h;
    m_ScaleU = m_ScaleV = 1.0;

    YBitmap expanded;
    const YBitmap* pixels = &source;
    if (source.IsPalette())
    {
        expanded.CopyFrom(source);
        expanded.ExpandPalette();
        pixels = &expanded;
    }
    YOpenGLShared& shared = YOpenGLShared::Get();
    if (shared.exactSizeTextures)
    {
        gl.GetError();  // earlier errors are not this upload's
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels->GetPixels());
        if (gl.GetError() == GL_NO_ERROR)
        {
            SetParameters(repeat);
            return;
        }
        shared.exactSizeTextures = false;
    }
    m_TextureWidth = PaddedSide(w);
    m_TextureHeight = PaddedSide(h);
    if (repeat)
    {
        YBitmap resampled;
        resampled.ResampleFrom(*pixels, m_TextureWidth, m_TextureHeight, 1);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_TextureWidth, m_TextureHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                      resampled.GetPixels());
        SetParameters(true);
        return;
    }
    const std::vector<uint32_t> block = PadWithEdges(pixels->GetPixels(), w, h, m_TextureWidth, m_TextureHeight);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_TextureWidth, m_TextureHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                  block.data());
    m_ScaleU = double(w) / m_TextureWidth;
    m_ScaleV = double(h) / m_TextureHeight;
    SetParameters(false);
}

void YOpenGLTexture::UploadAlphaMask(const YAlphaMask& mask)
{
    const Win32::GlFunctions& gl = Win32::Gl();
    const int32_t w = mask.GetWidth(), h = mask.GetHeight();
    m_Flags |= kUploaded;
    gl.BindTexture(GL_TEXTURE_2D, m_Name);
    m_Flags = uint8_t((m_Flags & ~kSharp) | ((mask.GetAttributes() & YBitmapBase::kSharp) ? kSharp : 0));
    m_ImageWidth = w;
    m_ImageHeight = h;
    m_TextureWidth = PaddedMaskSide(w);
    m_TextureHeight = PaddedMaskSide(h);
    m_ScaleU = double(w) / m_TextureWidth;
    m_ScaleV = double(h) / m_TextureHeight;
    const std::vector<uint8_t> block = PadWithEdges(mask.GetData(), w, h, m_TextureWidth, m_TextureHeight);
    gl.GetError();
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, m_TextureWidth, m_TextureHeight, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                  block.data());
    SetParameters(false);
}

void YOpenGLTexture::SetParameters(bool repeat)
{
    const Win32::GlFunctions& gl = Win32::Gl();
    const GLenum error = gl.GetError();
    if (error != GL_NO_ERROR)
    {
        YString text("Error loading OpenGL texture: ");
        text.Append(YString::FromCString(Win32::GlErrorName(error)));
        throw YException(text);
    }
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    gl.BindTexture(GL_TEXTURE_2D, 0);
}
