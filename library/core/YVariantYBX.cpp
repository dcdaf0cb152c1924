// A variant's value in the YBX binary form of data trees: one tag byte, then its payload
// (little-endian).
//
//   '1' '2' '4' '8'  signed integers of 1, 2, 4, 8 bytes (the narrowest that holds the value)
//   'f' 'd'          float, double
//   's'              text of characters below 256: one byte each, then a zero byte
//   'u'              any other text: 32-bit byte count, then UTF-8
//   'b' 'z'          bytes (plain, zlib-compressed): 32-bit count, then the bytes as stored
//   'B' 'Z'          the same with a 64-bit count, for more than 2^31 - 1 bytes
#include "core/YBuffer.h"
#include "core/YException.h"
#include "core/YStreamWriteBuffer.h"
#include "core/YUtf8.h"
#include "core/YVariant.h"

#include <cstring>

namespace
{
[[noreturn]] void ThrowBeyondEnd() { throw YException(YString("YBX value lies beyond the end of the data.")); }

template <class T>
void Put(YStreamWriteBuffer& buffer, char tag, T value)
{
    uint8_t bytes[1 + sizeof(T)];
    bytes[0] = uint8_t(tag);
    std::memcpy(bytes + 1, &value, sizeof(T));  // little-endian machines only (x86-64)
    buffer.WriteBytes(bytes, int64_t(sizeof(bytes)));
}

template <class T>
T Take(const YBuffer& source, int64_t& offset)
{
    if (offset > source.m_Size - int64_t(sizeof(T))) ThrowBeyondEnd();
    T value;
    std::memcpy(&value, source.m_Data + offset, sizeof(T));
    offset += int64_t(sizeof(T));
    return value;
}

// A text goes as 's' when every character is a byte other than 0; a zero character would end
// the 's' payload early, so such texts go as 'u' like those with characters from 256 up.
template <int N>
bool FitsLatin1(const YStringT<N>& text)
{
    if (text.IsNarrow()) return true;  // an 8-bit literal holds no zero before its end
    const char16_t* d = text.WideData();
    for (int32_t i = 0; i < text.GetLength(); ++i)
        if (d[i] > 255 || d[i] == 0) return false;
    return true;
}
}

void YVariant::WriteYBX(YStreamWriteBuffer& buffer) const
{
    switch (m_Type)
    {
    case kInt64:
    case kInt32:
    case kInt16:
    case kInt8:
    {
        const int64_t v = m_Type == kInt64 ? m_Int64 : m_Type == kInt32 ? m_Int32 : m_Type == kInt16 ? m_Int16 : m_Int8;
        if (v >= INT8_MIN && v <= INT8_MAX)
            Put(buffer, '1', int8_t(v));
        else if (v >= INT16_MIN && v <= INT16_MAX)
            Put(buffer, '2', int16_t(v));
        else if (v >= INT32_MIN && v <= INT32_MAX)
            Put(buffer, '4', int32_t(v));
        else
            Put(buffer, '8', v);
        return;
    }
    case kFloat: Put(buffer, 'f', m_Float); return;
    case kDouble: Put(buffer, 'd', m_Double); return;
    case kText:
    {
        const YString text(m_Text);
        if (FitsLatin1(m_Text))
        {
            buffer.WriteByte('s');
            WriteYBXText(buffer, text);
            return;
        }
        const YBuffer utf8 = ToUtf8(text, false);
        if (utf8.m_Size > INT32_MAX) throw YException(YString("Text is too long for YBX."));
        Put(buffer, 'u', int32_t(utf8.m_Size));
        buffer.WriteBytes(utf8.m_Data, utf8.m_Size);
        return;
    }
    case kBinary:
    {
        const int64_t n = m_Buffer->m_Size;
        if (n <= INT32_MAX)
            Put(buffer, m_Compressed ? 'z' : 'b', int32_t(n));
        else
            Put(buffer, m_Compressed ? 'Z' : 'B', n);
        buffer.WriteBytes(m_Buffer->m_Data, n);
        return;
    }
    default: buffer.WriteByte('!'); return;
    }
}

int64_t YVariant::ReadYBX(const YBuffer& source, int64_t offset)
{
    if (offset < 0 || offset >= source.m_Size) ThrowBeyondEnd();
    const uint8_t tag = source.m_Data[offset++];
    switch (tag)
    {
    case '1': SetInt8(Take<int8_t>(source, offset)); return offset;
    case '2': SetInt16(Take<int16_t>(source, offset)); return offset;
    case '4': SetInt(Take<int32_t>(source, offset)); return offset;
    case '8': SetInt64(Take<int64_t>(source, offset)); return offset;
    case 'f': SetFloat(Take<float>(source, offset)); return offset;
    case 'd': SetDouble(Take<double>(source, offset)); return offset;
    case 's':
    {
        const int64_t n = source.GetStringLength(offset);
        if (n >= INT32_MAX) throw YException(YString("Data range not available."));
        YString text;
        text.AppendBytes(reinterpret_cast<const char*>(source.m_Data + offset), int32_t(n));
        SetText(text);
        return offset + n + 1;
    }
    case 'u':
    {
        const int32_t n = Take<int32_t>(source, offset);
        Clear();
        source.CheckRange(offset, n);
        // Decoded here rather than through the codec, which would stop at a zero character.
        YString text;
        if (n > 0)
        {
            char16_t* d = text.GetWriteBuffer(n);
            int32_t length = 0;
            YUtf8Decoder decoder;
            for (int32_t i = 0; i < n; ++i) length += decoder.Put(source.m_Data[offset + i], d + length);
            text.SetLength(length);
        }
        SetText(text);
        return offset + n;
    }
    case 'b':
    case 'z':
    case 'B':
    case 'Z':
    {
        const int64_t n = (tag == 'b' || tag == 'z') ? int64_t(Take<int32_t>(source, offset)) : Take<int64_t>(source, offset);
        Clear();
        source.CheckRange(offset, n);
        m_Buffer = NewBuffer(source.m_Data + offset, n);
        m_Type = kBinary;
        m_Compressed = (tag == 'z' || tag == 'Z') ? 1 : 0;
        return offset + n;
    }
    default: throw YException(YString("Unknown variant type."));
    }
}

// The 's' payload and the YBX form of names: one byte per character and a zero byte. A UTF-16
// character from 256 up gives its base letter (or its low byte); a character that would give a
// zero byte is written as '?', since a zero would end the text early.
void WriteYBXText(YStreamWriteBuffer& buffer, const YString& text)
{
    if (text.IsNarrow())
    {
        buffer.WriteText(text, true);
        return;
    }
    const int32_t n = text.GetLength();
    uint8_t block[256];
    int32_t count = 0;
    const char16_t* d = text.WideData();
    for (int32_t i = 0; i <= n; ++i)
    {
        uint8_t byte = 0;
        if (i < n)
        {
            const char16_t c = d[i] < 256 ? d[i] : FoldDiacritic(d[i]);
            byte = uint8_t(c);
            if (byte == 0) byte = '?';
        }
        block[count++] = byte;
        if (count == int32_t(sizeof(block)) || i == n)
        {
            buffer.WriteBytes(block, count);
            count = 0;
        }
    }
}
