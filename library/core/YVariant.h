// The framework's tagged value: a number of one of six widths, a text, or a block of bytes that
// may be stored zlib-compressed. Every attribute and node value of a data tree is one.
//
// A new or cleared variant is the empty text. Values convert to each other on request (AsInt,
// AsDouble, ToString, ...) and two variants order for searches and sorting (Compare). The bytes of
// a binary value live in a YBuffer record taken from YBufferPool and owned by the variant;
// compressed bytes are only inflated when they are written out (WriteBinaryTo).
//
// A variant holds no pointer into itself, so arrays may move it as raw bytes. One thread uses a
// variant at a time; only the buffer pool is shared, and it locks itself.
#pragma once

#include "core/YString.h"

#include <cstdint>

class YBuffer;
class YStream;
class YStreamWriteBuffer;

class YVariant
{
public:
    enum Type : int32_t
    {
        kInt64 = 0,
        kInt32 = 1,
        kInt16 = 2,
        kInt8 = 3,   // also the booleans
        kFloat = 4,
        kDouble = 5,
        kText = 6,
        kBinary = 7,
    };

    YVariant() : m_Type(kText), m_Int64(0) {}
    // Type and value copied, the text shared as YString copies share it, binary bytes copied into
    // a new pooled buffer.
    YVariant(const YVariant& other);
    YVariant& operator=(const YVariant& other) { return Assign(other); }
    ~YVariant() { ReleaseBuffer(); }

    // Clears this variant, then takes over the other's type and value: the text only for a text,
    // a fresh copy of the bytes only for a binary value.
    YVariant& Assign(const YVariant& other);
    // The empty text; the bytes of a binary value are freed and the record goes back to the pool.
    void Clear();

    // Setting a value replaces whatever the variant held.
    void SetInt64(int64_t value);
    void SetInt(int32_t value);
    void SetInt16(int16_t value);
    void SetInt8(int8_t value);
    void SetBool(bool value) { SetInt8(value ? 1 : 0); }
    void SetFloat(float value);
    void SetDouble(double value);
    void SetText(const YString& text);
    // Becomes binary holding a copy of the n bytes, zlib-compressed (level 9) when compress is
    // set. Fewer than 1 byte leaves the empty text.
    void SetBinary(const void* data, int64_t n, bool compress);

    int32_t GetType() const { return m_Type; }
    // The text of a text value; the empty text for every other type.
    const YString24& GetTextValue() const { return m_Text; }
    // The bytes of a binary value as stored (compressed ones still compressed), else null.
    const YBuffer* GetBinary() const { return m_Type == kBinary ? m_Buffer : nullptr; }
    // A binary value whose bytes are stored zlib-compressed.
    bool IsCompressed() const { return m_Type == kBinary && m_Compressed != 0; }
    // A text without characters or a binary value without bytes; numbers are never empty.
    bool IsEmpty() const;

    // Conversions. Texts give their leading integer (an optional '-' and decimal digits,
    // accumulated in the named width with wrap-around; no digits give 0) or, for AsFloat and
    // AsDouble, their leading decimal number (a comma read as a point). Floats and doubles round
    // to the nearest integer, ties to even. Binary values give false and 0.
    bool AsBool() const;
    int16_t AsInt16() const;
    int32_t AsInt() const;
    int64_t AsInt64() const;
    float AsFloat() const;
    double AsDouble() const;

    // The value as text: integers in decimal, floats with 6 decimals, doubles with 12 significant
    // digits, texts as they are, binary values as "$" and the framework's Base64 of the stored
    // bytes (compressed bytes stay compressed).
    void ToString(YString& out) const;
    // The same, replacing the string's content.
    void GetText(YString& out) const { ToString(out); }
    // A text gets the argument appended; any other value becomes a text equal to it.
    void AppendText(const YString& text);

    // Writes the value's bytes to target and returns how many were written, at most maxBytes:
    // a binary value's bytes (inflated when stored compressed); a text's bytes decoded from its
    // "$" Base64 form (when base64Allowed) or hexadecimal form, and then inflated when
    // decompressText is set and they are zlib data. A number throws "Not a buffer variant.".
    int64_t WriteBinaryTo(YStream& target, bool decompressText, bool base64Allowed, int64_t maxBytes) const;

    // Negative, 0 or positive. Equal types compare by value (floats and doubles within 1e-10,
    // texts without regard to accents, binary values by size and then bytes); when either side
    // is a text or binary value both compare as their texts; other numbers compare as doubles.
    int32_t Compare(const YVariant& other) const;

    // The value in the YBX binary form: a tag byte and its payload (YVariantYBX.cpp).
    void WriteYBX(YStreamWriteBuffer& buffer) const;
    // Replaces the value with the one stored at offset in source; returns the offset after it.
    // Data that runs past the end of source, or an unknown tag, throws.
    int64_t ReadYBX(const YBuffer& source, int64_t offset);

private:
    void ReleaseBuffer();
    // A new pooled buffer record that owns a copy of the n bytes at data.
    static YBuffer* NewBuffer(const void* data, int64_t n);

    int32_t m_Type;
    union
    {
        int64_t m_Int64;
        int32_t m_Int32;
        int16_t m_Int16;
        int8_t m_Int8;
        float m_Float;
        double m_Double;
        int64_t m_Compressed;  // binary values: 1 when the bytes are zlib-compressed
    };
    YString24 m_Text;
    YBuffer* m_Buffer = nullptr;
};

// Writes a text as the YBX writer writes names and 's' payloads: one byte per character (a
// character from 256 up as its base letter) and a zero byte (YVariantYBX.cpp).
void WriteYBXText(YStreamWriteBuffer& buffer, const YString& text);
