// libFuzzer target: rich-text markup. The input is read as 8-bit text into a document (reader
// errors may be thrown as YException, nothing else), which is then copied, laid out, measured
// and painted into a small bitmap through the software drawer without a style. Deep nesting,
// unclosed tags, self-naming tag sets and long texts must stay within bounds.
#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "graphics/YDrawerToYBitmap.h"
#include "graphics/YRichText.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (size_t(1) << 20)) return 0;
    const YString markup = YString::FromCString(reinterpret_cast<const char*>(data), int32_t(size));
    YRichText document;
    try
    {
        document.SetText(markup);
    }
    catch (const YException&)
    {
    }
    YRichText copy(document);
    YBitmap target;
    target.SetSize(64, 48);
    YDrawerToYBitmap drawer(&target);
    PaintRichText(copy, drawer, YRect{0, 0, 63, 47}, -1, YColor(), (size & 1) != 0);
    const YRichTextPaintContext context = copy.MakeContext(drawer, -1, YColor());
    int32_t used = 0;
    copy.Measure(context, 40, used);
    copy.GetMinWidth(context);
    copy.GetMinHeight(context);
    copy.GetWidthForHeight(drawer, 20, 0);
    return 0;
}
