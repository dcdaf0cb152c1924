// An 8-bit coverage image: glyphs, anti-aliased shape masks, icons from embedded data, and the
// source of the drawers' AlphaMask paint (one colour through the mask). Bytes row-major, top row
// first, no padding; 0 is no paint, 255 full paint.
//
// The "MASK" stream (little-endian): "MASK", width int32, height int32, two reserved int32, then
// width * height coverage bytes. A stream whose size is negative or over the pixel cap is refused
// with "Alphamask stream content is invalid." and a stream that ends early with the stream's read
// error; in both cases the mask keeps what it held.
//
// GUI thread only; no locks.
#pragma once

#include "graphics/YBitmapBase.h"

#include <cstdint>
#include <memory>
#include <vector>

class YBitmap;
class YFont;
class YStream;
struct YTextLayout;
template <int N>
class YStringT;
using YString = YStringT<60>;

// A covered run of one mask row, columns first..last inclusive.
struct YMaskSpan
{
    int32_t row = 0;
    int32_t first = 0;
    int32_t last = -1;
};

class YAlphaMask : public YBitmapBase
{
public:
    YAlphaMask();
    ~YAlphaMask() override;

    // Frees, then width * height coverage bytes (not initialised) and the full clip. A side <= 0
    // leaves the mask empty.
    void SetSize(int32_t width, int32_t height);
    // Every coverage byte := value; drops the coloured bitmap and the span list.
    void Fill(uint8_t value);
    // Drops coverage, spans, coloured bitmap and texture; size 0 x 0, empty clip.
    void Free();

    void LoadFromStream(YStream& stream);
    // The "MASK" form from memory; with compressed, through zlib first and, when that fails, as
    // plain data (only the second attempt's error reaches the caller).
    void Load(const void* data, int64_t count, bool compressed);

    // this := source scaled to width x height (quality as YBitmap's sampling).
    void ResampleFrom(const YAlphaMask& source, int32_t width, int32_t height, int32_t quality);
    void Resize(int32_t width, int32_t height, int32_t quality);

    // A 32-bit image of the mask in one colour (alpha = colour alpha scaled by coverage), kept by
    // the mask and rebuilt only when the colour changes.
    YBitmap* GetColoredBitmap(YColor color);
    // Writes (never blends) an anti-aliased filled disc of the given strength within the clip.
    void PaintDisc(YPoint centre, int32_t radius, uint8_t strength);

    // Text rendered into the mask (YTextLayout.cpp): laid out in rect with the layout flags, each
    // glyph added with AddMask's saturating addition, scaled by alpha. Nothing without a face.
    void DrawText(YRect rect, const YString& text, const YFont& font, uint8_t flags, uint8_t alpha);
    // Adds every glyph of a started layout.
    void DrawLayout(YTextLayout& layout, uint8_t alpha);

    // Scales a source area onto dest (updated to the part written); samples scaled by alpha.
    void StretchFrom(YRect& dest, const YAlphaMask& source, float sx0, float sy0, float sx1, float sy1, uint8_t alpha,
                     int32_t sampling);
    // Adds the source (255 - source when inverted), scaled by alpha, saturating at 255.
    void AddMask(YRect& dest, const YAlphaMask& source, int32_t sx, int32_t sy, uint8_t alpha, bool invert);

    uint8_t* GetData() { return m_Data.get(); }
    const uint8_t* GetData() const { return m_Data.get(); }
    uint8_t* Row(int32_t y) { return m_Data.get() + int64_t(y) * m_Width; }
    const uint8_t* Row(int32_t y) const { return m_Data.get() + int64_t(y) * m_Width; }

    // The covered runs, ordered by row, or null when the mask has none. Whoever rasterises the
    // mask may give it one; the mask's fill then writes only those runs.
    const std::vector<YMaskSpan>* GetSpans() const { return m_Spans.get(); }
    void SetSpans(std::vector<YMaskSpan> spans);
    // Visits the span pixels that a clipped copy shows: dest and origin as ClipBlit left them.
    // visit(dest x, dest y, coverage) runs for each covered pixel, rows in order.
    template <class Visit>
    void ForEachSpanPixel(const YRect& dest, YPoint origin, Visit&& visit) const
    {
        const int32_t lastRow = origin.y + dest.bottom - dest.top, lastColumn = origin.x + dest.right - dest.left;
        for (const YMaskSpan& span : *m_Spans)
        {
            if (span.row < origin.y) continue;
            if (span.row > lastRow) break;
            const uint8_t* coverage = Row(span.row);
            const int32_t first = span.first > origin.x ? span.first : origin.x;
            const int32_t last = span.last < lastColumn ? span.last : lastColumn;
            for (int32_t mx = first; mx <= last; ++mx)
                visit(dest.left + mx - origin.x, dest.top + span.row - origin.y, coverage[mx]);
        }
    }

private:
    void TakeData(std::unique_ptr<uint8_t[]> data, int32_t width, int32_t height);

    std::unique_ptr<YBitmap> m_ColoredBitmap;
    uint32_t m_ColoredBitmapColor = 0xFFFFFFFFu;
    std::unique_ptr<uint8_t[]> m_Data;
    std::unique_ptr<std::vector<YMaskSpan>> m_Spans;
};
