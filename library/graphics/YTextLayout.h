// Text layout: breaks a text into lines at blanks (or inside a word too long for the line), aligns
// the lines across and the block down, optionally justifies, and hands out where every glyph goes,
// one item at a time. It reads items from a glyph source: characters, each with its font, and,
// for rich text, embedded objects of a given size.
//
// Widths are whole pixels: a character is (glyph advance + font spacing) / 64, truncated. A blank
// is code unit 32 or 9 (tab); a control character is any other unit below 32.
//
// A layout and its source live on the stack of one drawing or measuring operation: one thread,
// no locks of their own (glyph look-ups lock the face). Laying out allocates nothing but glyphs
// rendered for the first time.
#pragma once

#include "core/YString.h"
#include "graphics/YGraphicsTypes.h"

#include <cstdint>

class YAlphaMask;
class YFont;
struct YGlyph;
struct YTextSize;

// Layout flags; also the text alignment of captions.
enum : uint8_t
{
    kTextAlignLeft = 0x00,
    kTextAlignCenter = 0x01,
    kTextAlignRight = 0x02,
    kTextAlignJustify = 0x03,
    kTextAlignHorizontal = 0x03,  // the mask of the four above
    kTextAlignBottom = 0x04,
    kTextAlignVCenter = 0x08,     // wins over kTextAlignBottom
    kTextSingleLine = 0x10,       // no wrapping; the text ends at its first line feed
};

// Where the layout reads its items.
class YGlyphSource
{
public:
    virtual bool IsEnd() = 0;
    // True when the next item is a character, false for an embedded object.
    virtual bool IsCharacter() = 0;
    // Consumes one character; returns the font to draw it with (may be null or without face:
    // the character then takes no room).
    virtual const YFont* NextCharacter(char16_t& unit) = 0;
    // Consumes one embedded object and gives its size in pixels.
    virtual YPoint NextObject() = 0;
    // Moves to an item; 0 is the first.
    virtual void Seek(int32_t index) = 0;

protected:
    ~YGlyphSource() = default;
};

// One plain text in one font.
class YTextGlyphSource final : public YGlyphSource
{
public:
    YTextGlyphSource(const YString& text, const YFont* font) : m_Text(text), m_Font(font) {}
    bool IsEnd() override { return m_Position >= m_Text.GetLength(); }
    bool IsCharacter() override { return true; }
    const YFont* NextCharacter(char16_t& unit) override
    {
        unit = m_Text[m_Position++];
        return m_Font;
    }
    YPoint NextObject() override { return YPoint{0, 0}; }
    void Seek(int32_t index) override { m_Position = index; }

private:
    YString m_Text;
    const YFont* m_Font;
    int32_t m_Position = 0;
};

// One item handed out by YTextLayout::Next.
struct YGlyphPlacement
{
    bool isObject = false;
    int32_t maskX = 0, maskY = 0;          // the mask's top-left pixel (when mask is set)
    const YAlphaMask* mask = nullptr;      // null for blanks, missing glyphs and objects
    YRect cell;                            // the item's advance across, the line's height down
};

struct YTextLayout
{
    // Measures all lines and positions the first.
    void Begin(YRect rect, YGlyphSource* source, uint8_t flags);
    // The next item; false at the end (lines starting below the rectangle are not produced).
    bool Next(YGlyphPlacement& placement);

    // ---- measuring helpers (pixels) ----
    static int32_t GetWidestWord(YGlyphSource* source);
    static int32_t GetMinimumWidth(YGlyphSource* source, uint8_t flags);
    static int32_t GetHeightForWidth(YGlyphSource* source, int32_t width, int32_t& widestLine, uint8_t flags);
    static int32_t GetWidthForHeight(YGlyphSource* source, int32_t height, uint8_t flags);

    int32_t penX = 0, penY = 0;
    int32_t lineAscent = 0;
    int32_t lineWidth = 0;
    int32_t lineHeight = 0;
    int32_t lineAdvance = 0;      // distance to the next line
    int32_t lineCharHeight = 0;   // tallest face line among characters only
    int32_t remaining = 0;        // items of the line still to hand out
    int32_t consumed = 0;         // items the line takes from the source (break blank included)
    bool lineEnded = false;       // at a line feed or at the end of the text
    const YGlyph* currentGlyph = nullptr;
    bool endOfText = false;
    YGlyphSource* source = nullptr;
    int32_t spaces = 0;           // blanks still to take a share of the remainder
    int32_t remainder = 0;
    int32_t extraPerItem = 0;
    YRect rect;
    int32_t nextLineTop = 0;
    int32_t rectWidth = 0, rectHeight = 0;
    int32_t lineStart = 0;
    int32_t totalHeight = 0, maxLineWidth = 0;
    int32_t lineCount = 0, lineIndex = 0;
    uint8_t flags = 0;

private:
    struct LineMetrics;
    void ResetLine();
    void BreakLine(int32_t limit);
    void MeasureSingleLine();
    bool StartLine();
    bool HandOut(YGlyphPlacement& placement);
    void RaiseMetrics(const YFont& font, int32_t faceLineHeight, int32_t faceAscent);
};
