// Text formatter and scanner with numbered placeholders.
//
// YFormat builds a text from a format such as "Could not open {0}.\nError: {1}", "{0.2} Hz",
// "{0:02}:{1:02}" or "{0x;02}": the format is parsed once, then the arguments are added in
// placeholder-number order, each landing at the place of its placeholder, whatever order the
// placeholders take in the text. YFormatScanner does the reverse: it matches an input against
// a pattern of the same kind and hands out the captured fields as numbers.
//
// Placeholder syntax: "{" number, then flags and digits up to "}": "+" writes a sign before
// positive numbers, "x" writes integers in hexadecimal, "." and up to two digits give the
// number of decimals of doubles (10 or more: significant digits), "0" or a blank followed by
// up to two digits give the fill character and minimum width of integers. Other characters
// (":", ";") only separate. "{{" is a literal "{", and "}" followed by any character is that
// character. Placeholder numbers run from 0 to 31.
//
// Both are small value objects built on the stack and used at once.
#pragma once

#include "core/YString.h"

class YFormat
{
public:
    static constexpr int kSlotCount = 32;
    // Flag bits of a placeholder.
    enum : uint8_t { kHexadecimal = 1, kSign = 2 };

    struct Slot
    {
        int32_t m_Position = -1;  // output position of the placeholder; -1 when the text has none
        uint8_t m_Flags = 0;
        uint8_t m_Width = 0;      // minimum number of digits of an integer
        char m_Fill = ' ';
        uint8_t m_Decimals = 4;
        int8_t m_Rank = 0;        // order among the placeholders that share the position
    };

    // A format that ends inside a placeholder throws the unterminated-placeholder error
    // (YException, code 0).
    explicit YFormat(YString format);
    static YFormat FromString(const YString& format) { return YFormat(format); }

    // Each Add fills the next placeholder number (0, 1, 2, ...). An argument whose number
    // has no placeholder in the text is dropped.
    YFormat& AddString(const YString& text) { return InsertText(text); }
    template <int M>
    YFormat& AddString(const YStringT<M>& text) { return InsertText(text); }
    YFormat& AddInteger(int64_t value);
    YFormat& AddUnsigned(uint64_t value);
    YFormat& AddDouble(double value);

    // The format's literal text with the arguments added so far.
    const YString& GetText() const { return m_Output; }

    Slot m_Slots[kSlotCount];
    YString m_Output;
    int32_t m_Count = 0;         // highest placeholder number seen plus one
    int32_t m_NextArgument = 0;

private:
    // The slot of the next argument, or null when the text has no placeholder for it.
    const Slot* NextSlot() const;
    template <int M>
    YFormat& InsertText(const YStringT<M>& text)
    {
        if (const Slot* slot = NextSlot())
        {
            const int32_t at = slot->m_Position;
            m_Output.Replace(at, 0, text);
            ShiftLaterSlots(at, slot->m_Rank, text.GetLength());
        }
        ++m_NextArgument;
        return *this;
    }
    // Moves the placeholders behind the one just filled (at `position`, of rank `rank`) by
    // the `inserted` characters; those of lower numbers are filled already and stay.
    void ShiftLaterSlots(int32_t position, int8_t rank, int32_t inserted);
};

class YFormatScanner
{
public:
    static constexpr int kFieldCount = 32;

    struct Field
    {
        YString m_Text;     // the input text captured by the placeholder
        uint8_t m_Flags = 0;  // YFormat::kHexadecimal, YFormat::kSign
    };

    // Matches input against pattern and captures the fields; a mismatch ends the scan
    // quietly. A placeholder that the pattern does not close throws the unterminated-placeholder
    // error (YException, code 0).
    YFormatScanner(YString pattern, const YString& input);
    ~YFormatScanner();

    // Each Read takes the next field (0, 1, 2, ...); once the fields are used up it writes
    // nothing. The integer reads take an optional "-" and decimal digits, or hexadecimal ones
    // for an "x" placeholder. ReadInt, ReadInt16 and ReadInt8 write 0 for a field without a
    // number and lower the field count to it, so that the caller's test of the count fails.
    YFormatScanner& ReadInt64(int64_t& value);
    YFormatScanner& ReadInt(int32_t& value);
    YFormatScanner& ReadInt16(int16_t& value);
    YFormatScanner& ReadInt8(int8_t& value);
    // Decimal numbers; a decimal comma counts as a point.
    YFormatScanner& ReadDouble(double& value);
    YFormatScanner& ReadFloat(float& value);

    // The number of placeholders that captured text (lowered by a failed integer read).
    int32_t GetFieldCount() const { return m_FieldCount; }

    Field m_Fields[kFieldCount];
    YString m_Input;
    int32_t m_FieldCount = 0;
    int32_t m_Count = 0;  // highest placeholder number seen plus one
    int32_t m_NextField = 0;

private:
    // The field the next read takes, or null when the fields are used up.
    const Field* NextField() const;
    // Parses the leading integer of a field in 64-bit arithmetic that wraps; returns false
    // when not a single character ("-" or digit) was taken.
    static bool ParseInteger(const Field& field, uint64_t& value);
    template <class T>
    YFormatScanner& ReadNarrowInteger(T& value);
};
