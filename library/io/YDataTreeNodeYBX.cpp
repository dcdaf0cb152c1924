// The YBX binary form of a data tree, and the loader that recognises every stored form.
//
// YBX: the bytes 00 'Y' 'B' 'X', then one-byte commands that walk the tree in pre-order:
// 'X' name (a new element), 'A' key value (an attribute), 'V' value (the element's value),
// '/' (the element ends), '~' (the data ends, while the root is current). Names are bytes ended by
// 00, one character per byte. Values are a tag byte and a payload (YVariant::WriteYBX).
#include "core/YBuffer.h"
#include "core/YException.h"
#include "core/YStreamWriteBuffer.h"
#include "io/YDataTreeLoadBudget.h"
#include "io/YDataTreeNode.h"
#include "io/YFileStream.h"
#include "core/YMemoryStream.h"
#include "core/YZLibStream.h"

namespace
{
constexpr uint8_t kSignature[4] = {0, 'Y', 'B', 'X'};
constexpr int64_t kPiece = 65536;

int64_t YBXStartPosition(YStream& stream)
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

[[noreturn]] void Fail(const char* message) { throw YException(YString::FromCString(message)); }

// The zero-ended name at offset, one character per byte; offset moves past its zero byte.
YString ReadName(const YBuffer& data, int64_t& offset)
{
    const int64_t length = data.GetStringLength(offset);
    if (length >= INT32_MAX) Fail("YBX name is too long.");
    YString name;
    name.AppendBytes(reinterpret_cast<const char*>(data.m_Data + offset), int32_t(length));
    offset += length + 1;
    return name;
}
}

void YDataTreeNode::WriteYBXBody(YStreamWriteBuffer& buffer, int32_t depth) const
{
    buffer.WriteByte('X');
    WriteYBXText(buffer, m_Name);
    for (const YDataTreeAttribute* e = m_Attributes.m_First; e; e = e->m_Next)
    {
        buffer.WriteByte('A');
        WriteYBXText(buffer, YString(e->m_Key.m_Name));
        e->m_Value.WriteYBX(buffer);
    }
    if (!m_Value.IsEmpty())
    {
        buffer.WriteByte('V');
        m_Value.WriteYBX(buffer);
    }
    for (const YDataTreeNode* c = m_SubItems.m_First; c; c = c->m_Next) c->WriteYBXBody(buffer, depth + 1);
    buffer.WriteByte(depth >= 1 ? '/' : '~');
}

void YDataTreeNode::SaveYBX(YStream& stream, bool compress) const
{
    if (IsYBXDisabled())
    {
        SaveXML(stream, compress, false);
        return;
    }
    if (compress)
    {
        YZLibStream deflater;
        deflater.Attach(&stream, true, 100);
        SaveYBX(deflater, false);
        deflater.Finish();
        deflater.Close();
        return;
    }
    YStreamWriteBuffer buffer(&stream, 1024);
    buffer.WriteBytes(kSignature, 4);
    WriteYBXBody(buffer, 0);
    buffer.Flush();
}

void YDataTreeNode::ParseYBX(const YBuffer& data, int64_t offset, const YDataTreeLoadLimits& limits)
{
    YDataTreeLoadBudget::Run(*this, limits, [&](YDataTreeLoadBudget& budget) { ParseYBX(data, offset, budget); });
}

void YDataTreeNode::ParseYBX(const YBuffer& data, int64_t offset, YDataTreeLoadBudget& budget)
{
    YDataTreeNode* current = nullptr;
    int32_t depth = 0;
    for (;;)
    {
        if (offset < 0 || offset >= data.m_Size) Fail("YBX data ends before its end command.");
        const uint8_t command = data.m_Data[offset++];
        if (command == '~')
        {
            if (current == this) return;
            Fail("Unexpected YBX end.");
        }
        if (command != 'X' && command != 'A' && command != 'V' && command != '/') Fail("Incorrect YBX command identifier.");
        if (command == 'X')
        {
            budget.CountRecords(1);
            YString name = ReadName(data, offset);
            if (!current)
            {
                m_Name = name;
                current = this;
                continue;
            }
            budget.CheckDepth(depth + 1);
            current = current->AddSubItem(name);
            ++depth;
            continue;
        }
        if (!current) Fail("YBX data has a command before its first element.");
        if (command == 'A')
        {
            budget.CountRecords(1);
            YString name = ReadName(data, offset);
            if (name.FindChar(u' ') >= 0) name.RemoveBlanks();
            YHashedKey key;
            key.Set(name);
            YDataTreeAttribute* entry = YDataTreeAttribute::New(key, YVariant());
            current->m_Attributes.Append(entry);
            offset = entry->m_Value.ReadYBX(data, offset);
        }
        else if (command == 'V')
            offset = current->m_Value.ReadYBX(data, offset);
        else
        {
            if (current == this) Fail("Incorrect YBX ending.");
            current = current->m_Parent;
            --depth;
        }
    }
}

void YDataTreeNode::ReadYBX(YStream& stream, const YDataTreeLoadLimits& limits)
{
    YDataTreeLoadBudget::Run(*this, limits, [&](YDataTreeLoadBudget& budget) { ReadYBX(stream, budget); });
}

void YDataTreeNode::ReadYBX(YStream& stream, YDataTreeLoadBudget& budget)
{
    budget.StartAttempt();
    Clear();
    // Nothing of an earlier content may pass for a loaded root: the name goes too.
    m_Name.Clear();
    uint8_t signature[4];
    if (stream.Read(signature, 4) != 4 || signature[0] != kSignature[0] || signature[1] != kSignature[1] ||
        signature[2] != kSignature[2] || signature[3] != kSignature[3])
        Fail("Not an YBX file.");
    // The rest of the stream into memory, then one parse without further stream calls.
    YMemoryStream memory;
    YBuffer piece;
    piece.Resize(kPiece);
    for (;;)
    {
        const int64_t got = stream.Read(piece.m_Data, kPiece);
        if (got > 0) memory.Write(piece.m_Data, got);
        if (got < kPiece) break;
    }
    const YBuffer data = memory.Detach();
    ParseYBX(data, 0, budget);
}

void YDataTreeNode::LoadYBX(YStream& stream, const YDataTreeLoadLimits& limits)
{
    YDataTreeLoadBudget::Run(*this, limits, [&](YDataTreeLoadBudget& budget) { LoadYBX(stream, budget); });
}

void YDataTreeNode::LoadYBX(YStream& stream, YDataTreeLoadBudget& budget)
{
    const int64_t start = YBXStartPosition(stream);
    {
        YZLibStream inflater;
        budget.AttachInflater(inflater, stream);
        try
        {
            ReadYBX(inflater, budget);
            return;
        }
        catch (const YException&)
        {
            if (budget.EndsLoad(&inflater)) throw;
        }
    }
    stream.Seek(start, YStream::kFromStart);
    ReadYBX(stream, budget);
}

void YDataTreeNode::Load(YStream& stream, const YDataTreeLoadLimits& limits)
{
    YDataTreeLoadBudget::Run(*this, limits, [&](YDataTreeLoadBudget& budget) { Load(stream, budget); });
}

void YDataTreeNode::Load(YStream& stream, YDataTreeLoadBudget& budget)
{
    const int64_t start = YBXStartPosition(stream);
    try
    {
        LoadYBX(stream, budget);
        return;
    }
    catch (const YException&)
    {
        if (budget.EndsLoad(nullptr)) throw;
    }
    stream.Seek(start, YStream::kFromStart);
    try
    {
        LoadXML(stream, budget);
        return;
    }
    catch (const YException&)
    {
        if (budget.EndsLoad(nullptr)) throw;
    }
    stream.Seek(start, YStream::kFromStart);
    uint8_t first = 0;
    if (stream.Read(&first, 1) < 1) YStream::ThrowReadError();
    if (first != '$') return;
    // The "$" text form: framework Base64 of any stored form, on one line.
    YString text("$");
    text.Append(YStream::ReadTextLine(stream));
    YMemoryStream decoded;
    YStream::WriteFromText(decoded, text, true);
    decoded.Seek(0, YStream::kFromStart);
    Load(decoded, budget);
}

void YDataTreeNode::LoadFile(const YString& path, const YDataTreeLoadLimits& limits)
{
    YFileStream file(path, YFileStream::kRead);
    Load(file, limits);
    file.Close();
}

void YDataTreeNode::SaveYBXFile(const YString& path, bool compress) const
{
    if (IsYBXDisabled())
    {
        SaveXMLFile(path, compress);
        return;
    }
    // Serialised completely before the file is touched: a failure leaves an old file as it was.
    YMemoryStream memory;
    SaveYBX(memory, compress);
    YFileStream file;
    file.Open(path, YFileStream::kWrite | YFileStream::kCreate);
    memory.Seek(0, YStream::kFromStart);
    YStream::CopyTo(memory, file, memory.GetSize());
    file.Close();
}

void YDataTreeNode::SaveToText(YString& text) const
{
    YMemoryStream memory;
    SaveYBX(memory, true);
    text = YStream::ToBase64Text(memory, true, true);
}
