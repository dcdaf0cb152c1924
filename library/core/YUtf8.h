// UTF-8: the conversion of a text to UTF-8 bytes, and the one-unit and one-byte steps that the
// UTF-8 text codec and stream writers share.
#pragma once

#include <cstdint>

class YBuffer;
template <int N>
class YStringT;
using YString = YStringT<60>;

// UTF-8 of a text (8-bit text: each byte is the character of its value) in a new owned buffer,
// with a zero byte after it when terminate is set. A surrogate pair becomes one four-byte
// sequence; surrogates without their partner are left out.
YBuffer ToUtf8(const YString& text, bool terminate);

// The character that stands in a decoded text for a broken UTF-8 sequence.
constexpr char16_t kYBrokenUtf8 = 1;

// UTF-16 code units to UTF-8 bytes, one unit at a time.
class YUtf8Encoder
{
public:
    // Writes the bytes that the unit completes into out (room for 4) and returns their number:
    // a high surrogate waits for its partner (0 bytes), the low one completes the four-byte
    // sequence; a surrogate without its partner gives nothing.
    int Put(char16_t unit, uint8_t* out);

private:
    char16_t m_Pending = 0;   // a high surrogate waiting for its low half
};

// UTF-8 bytes to UTF-16 code units, one byte at a time.
class YUtf8Decoder
{
public:
    // Writes the units that the byte completes into out (room for 2) and returns their number.
    // A broken sequence gives kYBrokenUtf8 and takes the breaking byte with it; stray
    // continuation bytes and 11111xxx lead bytes give nothing. Overlong forms and encoded
    // surrogates are not rejected.
    int Put(uint8_t byte, char16_t* out);
    // Inside a sequence: the next byte continues or breaks it.
    bool IsPending() const { return m_Expected != 0; }

private:
    int m_Expected = 0;        // continuation bytes still to come
    uint32_t m_CodePoint = 0;  // the bits gathered so far
};
