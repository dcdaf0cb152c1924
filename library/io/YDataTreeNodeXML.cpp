// The XML form of a data tree: reading through the framework's parser and the tree builder,
// writing indented or compact.
#include "core/YException.h"
#include "io/YDataTreeLoadBudget.h"
#include "io/YDataTreeNode.h"
#include "io/YFileStream.h"
#include "io/YTextCodec.h"
#include "io/YTextWriter.h"
#include "io/YXMLEntityTable.h"
#include "io/YXMLScanner.h"
#include "io/YXmlTreeBuilder.h"
#include "core/YZLibStream.h"

namespace
{
constexpr int32_t kMaxIndent = 32;
constexpr int32_t kValueLine = 60;

void Write(YTextWriter& writer, const YString& text) { writer.m_Codec->Write(writer, text); }
void WriteLine(YTextWriter& writer, const YString& text) { writer.m_Codec->WriteLine(writer, text); }

void WriteTabs(YTextWriter& writer, int32_t count)
{
    static const char tabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    if (count <= 0) return;
    YString view;
    view.SetLiteral(tabs + (kMaxIndent - (count < kMaxIndent ? count : kMaxIndent)));
    Write(writer, view);
}

// The attributes as blank, key, '=' and the escaped value in double quotes. A key with blanks
// in it (a parameter id such as "Dry Wet") is written without them: a blank ends a name in XML,
// and the whole document would not read back. YBX keeps such keys as they are and its reader
// drops the blanks the same way, so both forms load the same key.
void WriteAttributes(YTextWriter& writer, const YXMLEntityTable& table, const YDataTreeAttributeList& attributes)
{
    for (const YDataTreeAttribute* e = attributes.m_First; e; e = e->m_Next)
    {
        YString value;
        e->m_Value.ToString(value);
        YString text(" ");
        YString key(e->m_Key.m_Name);
        bool blank = false;
        for (int32_t i = 0; i < key.GetLength() && !blank; ++i) blank = key[i] <= u' ';
        if (blank) key.RemoveBlanks();
        text.Append(key);
        text.Append(u'=');
        text.Append(u'"');
        text.Append(table.Escape(value));
        text.Append(u'"');
        Write(writer, text);
    }
}

YString EscapedValue(const YVariant& value, const YXMLEntityTable& table)
{
    YString text;
    value.ToString(text);
    return table.Escape(text);
}

// Reads the stream from its position: the position when the stream can tell it, else 0.
int64_t XMLStartPosition(YStream& stream)
{
    try
    {
        return stream.GetPosition();
    }
    catch (const YException&)
    {
        return 0;
    }
}
}

void YDataTreeNode::ReadXML(YStream& stream, const YDataTreeLoadLimits& limits)
{
    YDataTreeLoadBudget::Run(*this, limits, [&](YDataTreeLoadBudget& budget) { ReadXML(stream, budget); });
}

void YDataTreeNode::ReadXML(YStream& stream, YDataTreeLoadBudget& budget)
{
    budget.StartAttempt();
    Clear();
    // Nothing of an earlier content may pass for a loaded root: the name goes too.
    m_Name.Clear();
    YXMLLineSource source;
    source.Attach(stream, YString("utf-8"), 1024);
    YXMLScanner scanner;
    scanner.Reset(&source);
    YXmlTreeBuilder builder(*this, &budget);
    if (!ParseXML(builder, scanner)) throw YException(YString("Error parsing a XML file."));
    if (m_Name.IsEmpty()) throw YException(YString("The XML does not contain any elements."));
}

void YDataTreeNode::LoadXML(YStream& stream, const YDataTreeLoadLimits& limits)
{
    YDataTreeLoadBudget::Run(*this, limits, [&](YDataTreeLoadBudget& budget) { LoadXML(stream, budget); });
}

void YDataTreeNode::LoadXML(YStream& stream, YDataTreeLoadBudget& budget)
{
    const int64_t start = XMLStartPosition(stream);
    {
        YZLibStream inflater;
        budget.AttachInflater(inflater, stream);
        try
        {
            ReadXML(inflater, budget);
            return;
        }
        catch (const YException&)
        {
            if (budget.EndsLoad(&inflater)) throw;
        }
    }
    stream.Seek(start, YStream::kFromStart);
    ReadXML(stream, budget);
}

void YDataTreeNode::SaveXML(YStream& stream, bool compress, bool compact) const
{
    if (compress)
    {
        YZLibStream deflater;
        deflater.Attach(&stream, true, 100);
        SaveXML(deflater, false, true);
        deflater.Finish();
        deflater.Close();
        return;
    }
    YTextWriter writer;
    writer.Attach(stream, YString("utf-8"), 1024);
    WriteLine(writer, YString("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    YXMLEntityTable table;
    table.BuildIndex();
    if (compact)
        WriteXMLCompact(writer, table, 0);
    else
        WriteXMLIndented(writer, table, 0);
    writer.Close();
}

void YDataTreeNode::SaveXMLFile(const YString& path, bool compress) const
{
    YFileStream file;
    file.Open(path, YFileStream::kWrite | YFileStream::kCreate);
    SaveXML(file, compress, false);
    file.Close();
}

void YDataTreeNode::WriteXMLIndented(YTextWriter& writer, const YXMLEntityTable& table, int32_t depth) const
{
    WriteTabs(writer, depth);
    YString open("<");
    open.Append(m_Name);
    Write(writer, open);
    WriteAttributes(writer, table, m_Attributes);
    const YString value = m_Value.IsEmpty() ? YString() : EscapedValue(m_Value, table);
    if (m_SubItems.m_Count == 0 && value.IsEmpty())
    {
        WriteLine(writer, YString("/>"));
        return;
    }
    WriteLine(writer, YString(">"));
    // The value in lines: a line ends at the first blank from its 60th character on (the blank
    // is dropped); a rest shorter than that, or without such a blank, is the last line.
    const int32_t length = value.GetLength();
    for (int32_t start = 0; start < length;)
    {
        int32_t end = length;
        int32_t next = length;
        if (length - start >= kValueLine)
        {
            const int32_t blank = value.FindChar(u' ', start + kValueLine);
            if (blank >= 0) end = blank, next = blank + 1;
        }
        WriteTabs(writer, depth + 1);
        WriteLine(writer, value.Mid(start, end - start));
        start = next;
    }
    const int32_t inner = depth + 1 < kMaxIndent ? depth + 1 : kMaxIndent;
    for (const YDataTreeNode* c = m_SubItems.m_First; c; c = c->m_Next) c->WriteXMLIndented(writer, table, inner);
    WriteTabs(writer, depth);
    YString close("</");
    close.Append(m_Name);
    close.Append(u'>');
    WriteLine(writer, close);
}

void YDataTreeNode::WriteXMLCompact(YTextWriter& writer, const YXMLEntityTable& table, int32_t depth) const
{
    if (m_Name.IsEmpty()) throw YException(YString("XML entity cannot have empty name."));
    YString open("<");
    open.Append(m_Name);
    Write(writer, open);
    WriteAttributes(writer, table, m_Attributes);
    const YString value = m_Value.IsEmpty() ? YString() : EscapedValue(m_Value, table);
    if (m_SubItems.m_Count == 0 && value.IsEmpty())
        Write(writer, YString("/>"));
    else
    {
        Write(writer, YString(">"));
        if (!value.IsEmpty()) Write(writer, value);
        for (const YDataTreeNode* c = m_SubItems.m_First; c; c = c->m_Next) c->WriteXMLCompact(writer, table, depth + 1);
        YString close("</");
        close.Append(m_Name);
        close.Append(u'>');
        Write(writer, close);
    }
    if (depth <= 1) WriteLine(writer, YString());
}
