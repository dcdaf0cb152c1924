// One font file opened by the rasteriser (FreeType) at one size and one style, with the cache of
// its rendered glyphs. Fonts asking for the same face name, style and size share one face through
// a global list with reference counts; a face read from a stream belongs to its font alone.
// Styles the file lacks are drawn synthetically: italic by a shear of 0.25, bold by widening to
// 1.25.
//
// Threads: any. The shared list has its own lock (Acquire, Release); each face's glyph cache has
// its own (GetGlyph). A returned glyph never changes again and is read without a lock. Faces
// exist only while the font library (runtime/YFontLibrary.h) runs: its last release deletes
// every shared face.
#pragma once

#include "core/YCriticalSection.h"
#include "core/YMemoryStream.h"
#include "core/YString.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class YAlphaMask;
struct FT_FaceRec_;

// One font file as the system font list knows it.
struct YFontFileEntry
{
    YString path;
    // The family name, followed by a blank and the style name when that names more than the
    // standard styles (see SetFromFace).
    YString faceName;
    bool italic = false;
    bool bold = false;

    // Names and style flags from an open face. Throws "Invalid font family name." when the face
    // has no family name.
    void SetFromFace(FT_FaceRec_* face);
    // Writes the entry into a "Font" record of the cache file ("Path", "Face", and "I" and "B"
    // only when set) or reads it from one (a missing flag is false).
    void Serialize(class YDataTreeNode& node, bool store);
};

// One rendered character of a face.
struct YGlyph
{
    bool loaded = false;
    uint32_t glyphIndex = 0;   // 0: the font has no glyph for the character
    int32_t advance = 0;       // 1/64 pixel, transform included
    int32_t advanceY = 0;      // whole pixels
    int32_t left = 0;          // pen position to the mask's left edge
    int32_t top = 0;           // baseline up to the mask's top row
    std::unique_ptr<YAlphaMask> mask;  // null for glyphs without pixels

    YGlyph();
    ~YGlyph();
};

class YFontFace : public YFontFileEntry
{
public:
    // Synthetic styles as 16.16 transform values.
    static constexpr int32_t kUnitScale = 0x10000;
    static constexpr int32_t kBoldScale = 0x14000;    // 1.25
    static constexpr int32_t kItalicShear = 0x4000;   // 0.25
    // Rendering with coverage and the autohinter.
    static constexpr int32_t kLoadFlags = 0x24;
    // A size the rasteriser refuses is retried at this share of the last height.
    static constexpr double kSizeRetryFactor = double(0.9f);

    YFontFace();
    ~YFontFace();
    YFontFace(const YFontFace&) = delete;
    YFontFace& operator=(const YFontFace&) = delete;

    // A shared face of the wanted file, face name and style at that size, with one new reference
    // for the caller. Builds it fully (file, styles, size) before it joins the list.
    static YFontFace* Acquire(const YFontFileEntry& wanted, double height, double width);
    // Gives one reference of face back (null: nothing); a private face is deleted at once.
    static void Release(YFontFace* face);
    // The font library's shutdown: empties the shared list and deletes its faces; a face that a
    // font still holds only closes its rasteriser face (it keeps the glyphs rendered so far, new
    // characters stay empty) and goes with its last release.
    static void DeleteSharedFaces();
    static int32_t CountSharedFaces();

    // Reads the whole file and creates the rasteriser's face from those bytes.
    void LoadFile(const YString& path);
    // Reads the whole stream into the face's bytes and creates the face from them.
    void LoadStream(class YStream& stream);
    // Makes the synthetic styles that the file lacks for the wanted flags.
    void ApplyStyles(bool wantItalic, bool wantBold);
    // Sets the character size (heights below 0 select pixel sizes); throws "Unable to accept
    // required font size." when no height above one pixel is accepted.
    void SetSize(double height, double width);

    // The glyph of a UTF-16 code unit, rendered on first use; never null.
    const YGlyph* GetGlyph(char16_t unit);

    int32_t GetReferenceCount() const { return m_ReferenceCount.load(); }
    bool IsShared() const { return m_Shared; }
    double GetHeight() const { return m_Height; }
    double GetWidth() const { return m_Width; }

    int32_t ascent = 0;      // pixels above the baseline
    int32_t descent = 0;     // pixels below the baseline (positive)
    int32_t lineHeight = 0;  // one line's top to the next

private:
    static constexpr int32_t kDirectSlots = 256;
    static constexpr int32_t kBuckets = 32;
    using Bucket = std::vector<std::pair<char16_t, std::unique_ptr<YGlyph>>>;

    // Creates the rasteriser's face over the face's own bytes.
    void CreateFromMemory(const uint8_t* data, int32_t size);
    void RenderGlyph(char16_t unit, YGlyph& glyph);
    void DoneFace();

    std::atomic<int32_t> m_ReferenceCount{0};
    bool m_Shared = false;
    FT_FaceRec_* m_Face = nullptr;
    YCriticalSection m_Lock;  // the glyph cache
    YMemoryStream m_FileBytes;  // outlives m_Face
    double m_Height = 0.0;
    double m_Width = 0.0;
    std::array<YGlyph, kDirectSlots> m_GlyphSlots;
    // Code units from 256 up: bucket unit AND 31, sorted by unit; created on first insertion.
    std::unique_ptr<std::array<Bucket, kBuckets>> m_GlyphTable;
};
