#include "graphics/YFontFace.h"

#include "core/YException.h"
#include "graphics/YAlphaMask.h"
#include "io/YFileStream.h"
#include "runtime/YFontLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr FT_Error kUnknownFileFormat = 2;  // FT_Err_Unknown_File_Format
constexpr double kSameSize = 1e-4;
constexpr int64_t kCopyChunk = 65536;

struct SharedFaces
{
    YCriticalSection lock;
    std::vector<YFontFace*> faces;
};
SharedFaces& Shared()
{
    static SharedFaces* shared = new SharedFaces;  // never destroyed: faces may go at exit
    return *shared;
}

[[noreturn]] void ThrowFontFormat(const char* message)
{
    throw YException(YString::FromCString(message), YException::kIOError);
}

bool IsStandardStyleWord(const YString& word)
{
    static const char* const kWords[] = {"regular", "book", "normal", "roman", "italic", "oblique", "bold"};
    for (const char* w : kWords)
        if (word.CompareNoCase(YString::FromCString(w)) == 0) return true;
    return false;
}

// Style names made only of the standard words ("Regular", "Book", "Bold Oblique") say no more
// than the style flags; any other ("Light", "Condensed Bold") names a face of its own.
bool NamesOnlyStandardStyles(const char* style)
{
    const std::string text(style);
    size_t start = 0;
    bool any = false;
    while (start <= text.size())
    {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        if (end > start)
        {
            if (!IsStandardStyleWord(YString::FromCString(text.c_str() + start, int32_t(end - start)))) return false;
            any = true;
        }
        start = end + 1;
    }
    return any;
}
}  // namespace

void YFontFileEntry::SetFromFace(FT_FaceRec_* face)
{
    if (face->family_name == nullptr || face->family_name[0] == 0)
        throw YException(YString("Invalid font family name."));
    faceName = YString::FromCString(face->family_name);
    if (face->style_name != nullptr && face->style_name[0] != 0 && !NamesOnlyStandardStyles(face->style_name))
    {
        faceName.Append(char16_t(' '));
        faceName.Append(YString::FromCString(face->style_name));
    }
    italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
}

YGlyph::YGlyph() = default;
YGlyph::~YGlyph() = default;

YFontFace::YFontFace() = default;

YFontFace::~YFontFace()
{
    for (YGlyph& g : m_GlyphSlots) g.mask.reset();
    m_GlyphTable.reset();
    DoneFace();
}

void YFontFace::DoneFace()
{
    if (m_Face) FT_Done_Face(m_Face);
    m_Face = nullptr;
}

YFontFace* YFontFace::Acquire(const YFontFileEntry& wanted, double height, double width)
{
    SharedFaces& shared = Shared();
    YLock lock(shared.lock);
    for (YFontFace* face : shared.faces)
        if (face->faceName.CompareNoCase(wanted.faceName) == 0 && face->italic == wanted.italic &&
            face->bold == wanted.bold && std::fabs(face->m_Height - height) < kSameSize &&
            std::fabs(face->m_Width - width) < kSameSize)
        {
            ++face->m_ReferenceCount;
            return face;
        }
    auto face = std::make_unique<YFontFace>();
    face->LoadFile(wanted.path);
    face->ApplyStyles(wanted.italic, wanted.bold);
    face->SetSize(height, width);
    ++face->m_ReferenceCount;
    face->m_Shared = true;
    shared.faces.push_back(face.get());
    return face.release();
}

void YFontFace::Release(YFontFace* face)
{
    if (face == nullptr) return;
    if (!face->m_Shared)
    {
        delete face;
        return;
    }
    SharedFaces& shared = Shared();
    YLock lock(shared.lock);
    if (--face->m_ReferenceCount > 0) return;
    shared.faces.erase(std::remove(shared.faces.begin(), shared.faces.end(), face), shared.faces.end());
    delete face;
}

void YFontFace::DeleteSharedFaces()
{
    SharedFaces& shared = Shared();
    YLock lock(shared.lock);
    for (YFontFace* face : shared.faces)
    {
        if (face->m_ReferenceCount.load() <= 0)
        {
            delete face;
            continue;
        }
        // A font still holds it: the face lets go of the rasteriser now and keeps the glyphs it
        // rendered; its last release deletes it.
        YLock glyphs(face->m_Lock);
        face->DoneFace();
    }
    shared.faces.clear();
}

int32_t YFontFace::CountSharedFaces()
{
    SharedFaces& shared = Shared();
    YLock lock(shared.lock);
    return int32_t(shared.faces.size());
}

void YFontFace::LoadFile(const YString& path)
{
    YFileStream file(path, YFileStream::kRead);
    LoadStream(file);
    this->path = path;
}

void YFontFace::LoadStream(YStream& stream)
{
    try
    {
        m_FileBytes.Clear();
        std::vector<uint8_t> chunk(kCopyChunk);
        for (;;)
        {
            const int64_t n = stream.Read(chunk.data(), kCopyChunk);
            if (n <= 0) break;
            m_FileBytes.Write(chunk.data(), n);
        }
        if (m_FileBytes.GetSize() > INT32_MAX) ThrowFontFormat("Invalid file contents. Invalid font file format.");
        CreateFromMemory(m_FileBytes.GetData(), int32_t(m_FileBytes.GetSize()));
    }
    catch (const YException&)
    {
        m_FileBytes.Clear();
        throw;
    }
}

void YFontFace::CreateFromMemory(const uint8_t* data, int32_t size)
{
    DoneFace();
    FT_Library library = YFontLibrary::GetLibrary();
    if (library == nullptr) throw YException(YString("The font library is not running."), YException::kNotInitialized);
    FT_Face face = nullptr;
    const FT_Error error = FT_New_Memory_Face(library, data, size, 0, &face);
    if (error == kUnknownFileFormat) ThrowFontFormat("Invalid file contents. Unknown font file format.");
    if (error != 0) ThrowFontFormat("Invalid file contents. Invalid font file format.");
    m_Face = face;
    SetFromFace(face);
    ascent = 0;
    lineHeight = 0;
}

void YFontFace::ApplyStyles(bool wantItalic, bool wantBold)
{
    FT_Matrix matrix{kUnitScale, 0, 0, kUnitScale};
    bool transformed = false;
    if (wantItalic && !italic)
    {
        italic = true;
        matrix.xy = kItalicShear;
        transformed = true;
    }
    if (wantBold && !bold)
    {
        bold = true;
        matrix.xx = kBoldScale;
        transformed = true;
    }
    if (transformed) FT_Set_Transform(m_Face, &matrix, nullptr);
}

void YFontFace::SetSize(double height, double width)
{
    double h = height;
    for (;;)
    {
        FT_Error error;
        if (width >= 0 && h >= 0)
            error = FT_Set_Char_Size(m_Face, FT_F26Dot6(64.0 * width), FT_F26Dot6(64.0 * h), 0, 0);
        else
            error = FT_Set_Pixel_Sizes(m_Face, FT_UInt(int32_t(-width)), FT_UInt(int32_t(-h)));
        if (error == 0 && m_Face->size->metrics.height > 0) break;
        h *= kSizeRetryFactor;
        if (!(h > 1.0)) throw YException(YString("Unable to accept required font size."));
    }
    const FT_Size_Metrics& metrics = m_Face->size->metrics;
    ascent = int32_t(metrics.ascender / 64);
    const int32_t d = int32_t(metrics.descender / 64);
    descent = -d;
    lineHeight = std::max(ascent - d, int32_t(metrics.height / 64));
    m_Height = h;
    m_Width = width;
}

const YGlyph* YFontFace::GetGlyph(char16_t unit)
{
    YLock lock(m_Lock);
    if (unit < kDirectSlots)
    {
        YGlyph& glyph = m_GlyphSlots[unit];
        if (!glyph.loaded) RenderGlyph(unit, glyph);
        return &glyph;
    }
    if (!m_GlyphTable) m_GlyphTable = std::make_unique<std::array<Bucket, kBuckets>>();
    Bucket& bucket = (*m_GlyphTable)[unit & (kBuckets - 1)];
    auto at = std::lower_bound(bucket.begin(), bucket.end(), unit,
                               [](const Bucket::value_type& entry, char16_t u) { return entry.first < u; });
    if (at != bucket.end() && at->first == unit) return at->second.get();
    auto glyph = std::make_unique<YGlyph>();
    RenderGlyph(unit, *glyph);
    return bucket.insert(at, {unit, std::move(glyph)})->second.get();
}

void YFontFace::RenderGlyph(char16_t unit, YGlyph& glyph)
{
    glyph.loaded = true;
    if (m_Face == nullptr) return;  // the rasteriser has stopped
    glyph.glyphIndex = FT_Get_Char_Index(m_Face, unit);
    if (glyph.glyphIndex == 0) return;
    if (FT_Load_Glyph(m_Face, glyph.glyphIndex, kLoadFlags) != 0) return;
    const FT_GlyphSlot slot = m_Face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width != 0 && bitmap.rows != 0 && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
    {
        auto mask = std::make_unique<YAlphaMask>();
        mask->SetSize(int32_t(bitmap.width), int32_t(bitmap.rows));
        for (uint32_t y = 0; y < bitmap.rows; ++y)
            std::memcpy(mask->Row(int32_t(y)), bitmap.buffer + int64_t(y) * bitmap.pitch, bitmap.width);
        glyph.mask = std::move(mask);
    }
    else
        glyph.mask.reset();
    glyph.advance = int32_t(slot->advance.x);
    glyph.advanceY = int32_t(slot->advance.y / 64);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
}
