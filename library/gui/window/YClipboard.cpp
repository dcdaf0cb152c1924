#include "gui/window/YClipboard.h"

#include "core/YException.h"
#include "core/YMemoryStream.h"
#include "core/YStream.h"
#include "core/YSystemError.h"
#include "core/YUtf8.h"
#include "io/YDataTreeNode.h"
#include "platform/win32/Win32Clipboard.h"

#include <cstring>

using namespace Win32;

namespace
{
constexpr char16_t kCarriageReturn = 13;
constexpr char16_t kLineFeed = 10;

YException ClipboardError(const char* text)
{
    YString message = YString::FromCString(text);
    message.Append(GetLastErrorText());
    return YException(message);
}

// Closes the clipboard on every path out.
struct OpenClipboardScope
{
    ~OpenClipboardScope() { CloseClipboard(); }
};

YString TextOfUtf8(const uint8_t* bytes, int64_t n)
{
    YString text;
    YUtf8Decoder decoder;
    char16_t units[2];
    for (int64_t i = 0; i < n; ++i)
    {
        const int got = decoder.Put(bytes[i], units);
        for (int k = 0; k < got; ++k) text.Append(units[k]);
    }
    return text;
}
}  // namespace

void ClipboardSetData(int32_t format, YBuffer data)
{
    if (data.GetSize() < 1) return;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size_t(data.GetSize()));
    void* bytes = block ? GlobalLock(block) : nullptr;
    if (!bytes)
    {
        if (block) GlobalFree(block);
        throw ClipboardError("System memory error occurred. ");
    }
    std::memcpy(bytes, data.GetData(), size_t(data.GetSize()));
    GlobalUnlock(block);
    if (!OpenClipboard(nullptr))
    {
        GlobalFree(block);
        throw ClipboardError("Error opening system clipboard. ");
    }
    OpenClipboardScope close;
    EmptyClipboard();
    if (!SetClipboardData(UINT(format), block))
    {
        GlobalFree(block);
        throw ClipboardError("Error accessing system clipboard. ");
    }
}

void ClipboardGetData(int32_t format, YBuffer& data)
{
    if (!OpenClipboard(nullptr)) throw ClipboardError("Error accessing system clipboard. ");
    OpenClipboardScope close;
    HGLOBAL block = GetClipboardData(UINT(format));
    if (!block) throw ClipboardError("No data present in clipboard. ");
    const void* bytes = GlobalLock(block);
    if (!bytes) throw ClipboardError("System memory error occurred. ");
    const int64_t size = int64_t(uint32_t(GlobalSize(block)));
    data.Resize(size);
    if (size > 0) std::memcpy(data.GetData(), bytes, size_t(size));
    GlobalUnlock(block);
}

void ClipboardSetText(const YString& text) { ClipboardSetData(CF_UNICODETEXT, text.ToWideBuffer(true)); }

YString ClipboardGetText()
{
    YString text;
    YBuffer data;
    try
    {
        ClipboardGetData(CF_UNICODETEXT, data);
        const int64_t units = data.GetSize() / 2;
        const uint8_t* bytes = data.GetData();
        for (int64_t i = 0; i < units; ++i)
        {
            const char16_t unit = char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
            if (!unit) break;
            text.Append(unit);
        }
    }
    catch (const YException&)
    {
        ClipboardGetData(CF_TEXT, data);
        const char* bytes = reinterpret_cast<const char*>(data.GetData());
        int64_t n = 0;
        while (n < data.GetSize() && bytes[n]) ++n;
        text = YString::FromCString(bytes, int32_t(n));
    }
    // A Windows line end (CR LF) is one line end, not two.
    YString joined;
    for (int32_t i = 0; i < text.GetLength(); ++i)
    {
        const char16_t c = text[i];
        if (c == kCarriageReturn && i + 1 < text.GetLength() && text[i + 1] == kLineFeed) continue;
        joined.Append(c == kCarriageReturn ? kLineFeed : c);
    }
    joined.RemoveControlCharacters();
    return joined;
}

void ClipboardCopyDataTree(const YDataTreeNode& tree, bool compact)
{
    YMemoryStream stream;
    if (compact)
    {
        tree.SaveYBX(stream, true);
        ClipboardSetText(YStream::ToBase64Text(stream, true, true));
        return;
    }
    tree.SaveXML(stream, false, false);
    const YBuffer bytes = stream.Detach();
    ClipboardSetText(TextOfUtf8(bytes.GetData(), bytes.GetSize()));
}

void ClipboardPasteDataTree(YDataTreeNode& tree)
{
    const YString text = ClipboardGetText();
    if (text.IsEmpty())
    {
        tree.Clear();
        return;
    }
    const YBuffer utf8 = ToUtf8(text, false);
    YMemoryStream stream;
    stream.Write(utf8.GetData(), utf8.GetSize());
    stream.Seek(0, YStream::kFromStart);
    // Loaded into a tree of its own first: the clipboard's tree replaces this one only whole.
    YDataTreeNode loaded;
    loaded.Load(stream);
    tree.Assign(loaded);
}
