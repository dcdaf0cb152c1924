#include "io/YDataTreeWholeLoad.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YMemoryStream.h"
#include "io/YDataTreeNode.h"

#include <string>

namespace
{
// One stored form into a fresh node; false when the bytes are not in that form.
template <class Loader>
bool TryForm(YStream& stream, int64_t start, YDataTreeNode& out, Loader load)
{
    stream.Seek(start, YStream::kFromStart);
    out.Destroy();
    try
    {
        load(out);
        return true;
    }
    catch (const YDataTreeRefusal&)
    {
        // Passing a limit is no sign of another form: the load ends.
        out.Destroy();
        throw;
    }
    catch (const YException&)
    {
        out.Destroy();
        return false;
    }
}

// Whether plain XML text ends where its root element ends. The XML reader takes a document whose
// end is missing for one whose open elements close there, so a cut file would read as a smaller
// tree; a stored tree ends with the root's closing tag, or is one empty element.
bool EndsWithRoot(const uint8_t* data, int64_t size, const YDataTreeNode& root)
{
    std::string text;
    text.reserve(size_t(size));
    for (int64_t i = 0; i < size; ++i)
        if (data[i] != 0) text.push_back(char(data[i]));  // UTF-16 documents: the ASCII marks stay
    auto trimEnd = [&text] {
        while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.pop_back();
    };
    trimEnd();
    // Comments after the root.
    while (text.size() >= 3 && text.compare(text.size() - 3, 3, "-->") == 0)
    {
        const size_t open = text.rfind("<!--");
        if (open == std::string::npos) return false;
        text.resize(open);
        trimEnd();
    }
    if (text.empty() || text.back() != '>') return false;
    if (root.m_SubItems.m_Count == 0 && root.m_Value.IsEmpty() && text.size() >= 2 && text[text.size() - 2] == '/')
        return true;
    const size_t close = text.rfind("</");
    if (close == std::string::npos) return false;
    std::string name = text.substr(close + 2, text.size() - close - 3);
    while (!name.empty() && static_cast<unsigned char>(name.back()) <= 32) name.pop_back();
    return YString::FromCString(name.c_str()).CompareNoCase(root.m_Name) == 0;
}

bool LooksCompressed(const uint8_t* data, int64_t size)
{
    return size >= 2 && (data[0] & 0x0F) == 8 && ((unsigned(data[0]) << 8) | data[1]) % 31 == 0;
}

bool TryLoad(YMemoryStream& bytes, YDataTreeNode& out, int32_t depth)
{
    if (bytes.GetSize() == 0) YStream::ThrowReadError();
    if (TryForm(bytes, 0, out, [&](YDataTreeNode& n) { n.LoadYBX(bytes); })) return true;
    if (TryForm(bytes, 0, out, [&](YDataTreeNode& n) { n.LoadXML(bytes); }))
    {
        if (LooksCompressed(bytes.GetData(), bytes.GetSize()) || EndsWithRoot(bytes.GetData(), bytes.GetSize(), out))
            return true;
        out.Destroy();
    }
    // The "$" text form holds one of the other forms; it does not nest further.
    if (bytes.GetData()[0] != '$' || depth > 0) return false;
    bytes.Seek(1, YStream::kFromStart);
    YString text("$");
    YString line;
    if (YStream::TryReadTextLine(bytes, line)) text.Append(line);
    YMemoryStream decoded;
    try
    {
        YStream::WriteFromText(decoded, text, true);
    }
    catch (const YException&)
    {
        return false;
    }
    if (decoded.GetSize() == 0) return false;
    decoded.Seek(0, YStream::kFromStart);
    return TryLoad(decoded, out, depth + 1);
}
}  // namespace

void YLoadDataTreeWhole(YStream& stream, YDataTreeNode& out, const YString& what)
{
    // The whole stored form is read first; the forms are then tried on the bytes in memory.
    YMemoryStream bytes;
    int64_t start = 0;
    try
    {
        start = stream.GetPosition();
    }
    catch (const YException&)
    {
    }
    const int64_t size = stream.GetSize() - start;
    // No stored tree is larger than what a load may unpack to.
    const bool fits = size <= YDataTreeLoadLimits::kMaxInflatedBytes;
    if (size > 0 && fits) YStream::CopyTo(stream, bytes, size);
    YDataTreeNode loaded;
    if (!fits || !TryLoad(bytes, loaded, 0))
    {
        YFormat text(YString("{0} could not be read: the data is damaged or of another kind."));
        text.AddString(what);
        throw YException(text);
    }
    // The caller's node keeps its parent and flags; it takes the loaded tree whole.
    const uint8_t flags = out.m_Flags;
    out.Assign(loaded);
    out.m_Flags = flags;
}

