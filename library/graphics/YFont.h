// The font every text is drawn with: a description (face name, style, size) bound to a shared
// face of the rasteriser (YFontFace.h), plus spacing settings and an upper-case switch.
//
// Fonts are found by face name through the system font list: every font file of the program's
// "Fonts" data folder or, when that holds none, of the system's and the user's font folders
// (/usr/share/fonts, /usr/local/share/fonts, $XDG_DATA_HOME/fonts), scanned once per run of the
// font library and remembered between runs in the cache file "SystemFonts11all.cache" of the
// user's data folder, so that a later start opens only the files that are new.
//
// Threads: the GUI thread (the list and the fonts have no lock; the faces have their own).
#pragma once

#include "core/YString.h"

#include <cstdint>

class YAlphaMask;
class YFontFace;
class YStream;
struct YFontFileEntry;

struct YFontDescription
{
    YString name;
    bool bold = false;
    bool italic = false;
    // A name known without the wanted style falls back to another style of it.
    bool allowStyleFallback = false;
    double height = 0.0;  // pixels; negative: pixel sizes
    double width = 0.0;

    // Equal names (ignoring case and accents), flags, and sizes within 1e-10.
    bool Matches(const YFontDescription& other) const;
};

struct YTextSize
{
    int32_t width = 0;
    int32_t height = 0;
};

class YFont
{
public:
    YFont() = default;
    ~YFont() { Clear(); }
    YFont(const YFont&) = delete;
    YFont& operator=(const YFont&) = delete;

    // Binds the font to the described face. Throws "Font {0} was not found in the system.",
    // "Font {0} was not found in the system with correct styles." or the face's errors; a
    // failure keeps the face the font had (and the description it was loaded with).
    void Load(const YFontDescription& description);
    // Binds the font to a private face read from a stream (a font stored with a style).
    void LoadFromStream(YStream& stream, bool bold, bool italic, double height, double width);
    // Releases the face; never throws.
    void Clear();

    YFontFace* GetFace() const { return m_Face; }
    const YFontDescription& GetDescription() const { return m_Description; }

    // ---- measuring and rendering with this font alone (YTextLayout.cpp) ----
    // The width of a code unit: (advance + spacing) / 64, truncated; 0 without a face.
    int32_t GetCharWidth(char16_t unit) const;
    // The sum of all code units' widths, no line breaks.
    int32_t GetTextWidth(const YString& text) const;
    // The widest line and the height of the text broken only at line feeds.
    YTextSize MeasureText(const YString& text) const;
    // Code units passed before the width would exceed width (or at a line feed), and their width.
    int32_t CountFittingChars(const YString& text, int32_t width, int32_t& usedWidth) const;
    // As CountFittingChars, but ends after the last blank that fits when a character does not.
    int32_t FitCharsAtBreak(const YString& text, int32_t width, int32_t& usedWidth) const;
    // The text turned a quarter into out: reading upward (counter-clockwise) or downward.
    void RenderTextImage(const YString& text, YAlphaMask& out, bool upward) const;

    // ---- the system font list ----
    // Builds the list again from the font folders and the cache file; catches everything.
    static void ReScanSystemFonts();
    // Scans once per run of the font library.
    static void EnsureFontList();
    // The counted start and stop of the rasteriser (the module object holds one use).
    static void AttachLibrary();
    static void DetachLibrary();
    // The file of a face name and style: the first of that name with equal flags, else (with
    // fallback) the first of that name.
    static void FindFontFile(const YString& name, bool bold, bool italic, bool allowStyleFallback,
                             YFontFileEntry& out);
    static int32_t CountSystemFonts();
    static const YFontFileEntry& GetSystemFont(int32_t index);
    // The folders scanned: the program's "Fonts" data folder, and those used when it has none.
    static YString GetProgramFontFolder();
    static YString GetCacheFilePath();

    int32_t spacing = 0;        // extra advance per character, 1/64 pixel
    int32_t verticalShift = 0;  // glyphs drawn this many pixels higher
    int32_t verticalSpace = 0;  // added to each wrapped line's advance
    bool capitals = false;      // a to z measured and drawn as A to Z

private:
    YFontFace* m_Face = nullptr;  // one reference held
    YFontDescription m_Description;
};
