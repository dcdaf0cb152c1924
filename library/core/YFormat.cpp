#include "core/YFormat.h"

#include "core/YException.h"

namespace
{
const char kDigits[] = "0123456789ABCDEF";

// What one placeholder says, as read from the text between "{" and "}".
struct Placeholder
{
    int32_t number = 0;
    uint8_t flags = 0;
    bool hasWidth = false;
    char fill = ' ';
    int32_t width = 0;
    bool hasDecimals = false;
    int32_t decimals = 0;
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// An optional "-" and decimal digits from at most the next maxChars characters; no digits
// give 0. i moves past what was taken.
int32_t ReadShortNumber(const YString& text, int32_t& i, int32_t maxChars)
{
    const int32_t end = i + maxChars < text.GetLength() ? i + maxChars : text.GetLength();
    bool negative = false;
    if (i < end && text[i] == u'-') negative = true, ++i;
    int32_t value = 0;
    while (i < end && IsDigit(text[i])) value = value * 10 + (text[i++] - u'0');
    return negative ? -value : value;
}

// The message is the one users and callers already know; it stays word for word.
[[noreturn]] void ThrowUnterminated()
{
    throw YException(YString("Formatting string ends in an argument specification."), YException::kGeneral);
}

// Reads the placeholder whose "{" lies just before i; returns the index after its "}".
int32_t ParsePlaceholder(const YString& text, int32_t i, Placeholder& p)
{
    p.number = ReadShortNumber(text, i, 3);
    const int32_t n = text.GetLength();
    for (;;)
    {
        if (i >= n) ThrowUnterminated();
        const char16_t c = text[i++];
        if (c == u'}') return i;
        if (c == u'+')
            p.flags |= YFormat::kSign;
        else if (c == u'x')
            p.flags |= YFormat::kHexadecimal;
        else if (c == u'.')
            p.hasDecimals = true, p.decimals = ReadShortNumber(text, i, 2);
        else if (c == u'0' || c == u' ')
            p.hasWidth = true, p.fill = char(c), p.width = ReadShortNumber(text, i, 2);
    }
}

bool IsFieldNumber(int32_t number) { return number >= 0 && number < YFormat::kSlotCount; }

// The digits of magnitude in decimal, or hexadecimal for an "x" placeholder, filled in front
// to the width; then '-' for a negative value or, with the sign flag, '+' for a positive one.
YString IntegerText(uint64_t magnitude, bool negative, bool positive, const YFormat::Slot& slot)
{
    const uint64_t base = (slot.m_Flags & YFormat::kHexadecimal) ? 16u : 10u;
    char text[128];  // a width of at most 99, 20 digits and a sign
    char* const end = text + sizeof(text);
    char* p = end;
    do
    {
        *--p = kDigits[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);
    while (end - p < slot.m_Width) *--p = slot.m_Fill;
    if (negative)
        *--p = '-';
    else if (positive && (slot.m_Flags & YFormat::kSign))
        *--p = '+';
    return YString::FromCString(p, int32_t(end - p));
}
}  // namespace

// ---- YFormat ----

YFormat::YFormat(YString format)
{
    const int32_t n = format.GetLength();
    // Literal text is gathered here and appended in chunks, not character by character.
    char16_t chunk[255];
    int32_t used = 0;
    int32_t emitted = 0;
    auto emit = [&](char16_t c) {
        if (used == int32_t(sizeof(chunk) / sizeof(chunk[0]))) m_Output.AppendUTF16(chunk, used), used = 0;
        chunk[used++] = c;
        ++emitted;
    };

    int32_t i = 0;
    while (i < n)
    {
        const char16_t c = format[i];
        if (c == u'{' && i + 1 < n && format[i + 1] == u'{')
        {
            emit(u'{');
            i += 2;
        }
        else if (c == u'{')
        {
            Placeholder p;
            i = ParsePlaceholder(format, i + 1, p);
            // A number outside 0..31 has no slot; its placeholder yields nothing.
            if (!IsFieldNumber(p.number)) continue;
            Slot& slot = m_Slots[p.number];
            slot.m_Position = emitted;
            if (m_Count < p.number + 1) m_Count = p.number + 1;
            for (int32_t k = 0; k < m_Count; ++k)
                if (k != p.number && m_Slots[k].m_Position == emitted) ++slot.m_Rank;
            slot.m_Flags |= p.flags;
            if (p.hasWidth) slot.m_Fill = p.fill, slot.m_Width = uint8_t(p.width < 0 ? 0 : p.width);
            if (p.hasDecimals) slot.m_Decimals = uint8_t(p.decimals < 0 ? 0 : p.decimals);
        }
        else if (c == u'}')
        {
            // "}" makes the next character literal; a closing "}" at the very end stays itself.
            emit(i + 1 < n ? format[i + 1] : u'}');
            i += 2;
        }
        else
        {
            emit(c);
            ++i;
        }
    }
    if (used) m_Output.AppendUTF16(chunk, used);
}

const YFormat::Slot* YFormat::NextSlot() const
{
    const int32_t k = m_NextArgument;
    if (k < 0 || k >= m_Count || m_Slots[k].m_Position < 0) return nullptr;
    return &m_Slots[k];
}

void YFormat::ShiftLaterSlots(int32_t position, int8_t rank, int32_t inserted)
{
    for (int32_t k = m_NextArgument + 1; k < m_Count; ++k)
    {
        Slot& s = m_Slots[k];
        if (s.m_Position > position || (s.m_Position == position && s.m_Rank > rank)) s.m_Position += inserted;
    }
}

YFormat& YFormat::AddInteger(int64_t value)
{
    if (const Slot* slot = NextSlot())
    {
        const uint64_t magnitude = value < 0 ? 0u - uint64_t(value) : uint64_t(value);
        return InsertText(IntegerText(magnitude, value < 0, value > 0, *slot));
    }
    ++m_NextArgument;
    return *this;
}

YFormat& YFormat::AddUnsigned(uint64_t value)
{
    if (const Slot* slot = NextSlot()) return InsertText(IntegerText(value, false, value != 0, *slot));
    ++m_NextArgument;
    return *this;
}

YFormat& YFormat::AddDouble(double value)
{
    if (const Slot* slot = NextSlot())
    {
        const YString number = YString::FromDouble(value, int8_t(slot->m_Decimals));
        if (!(slot->m_Flags & kSign) || !(value > 1e-10)) return InsertText(number);
        YString text("+");
        text.Append(number);
        return InsertText(text);
    }
    ++m_NextArgument;
    return *this;
}

// ---- YFormatScanner ----

YFormatScanner::YFormatScanner(YString pattern, const YString& input) : m_Input(input)
{
    const int32_t pn = pattern.GetLength();
    const int32_t in = m_Input.GetLength();
    int32_t pi = 0;
    int32_t ii = 0;
    while (pi < pn && ii < in)
    {
        const char16_t c = pattern[pi];
        if (c == u'{' && pi + 1 < pn && pattern[pi + 1] == u'{')
        {
            if (m_Input[ii] != u'{') break;
            pi += 2;
            ++ii;
        }
        else if (c == u'{')
        {
            Placeholder p;
            pi = ParsePlaceholder(pattern, pi + 1, p);
            // The field runs up to the pattern's next character, or up to a blank or control
            // character when that is one or the pattern ends.
            int32_t stop = ii;
            if (pi < pn && pattern[pi] > 32)
                while (stop < in && m_Input[stop] != pattern[pi]) ++stop;
            else
                while (stop < in && m_Input[stop] > 32) ++stop;
            if (IsFieldNumber(p.number))
            {
                m_Fields[p.number].m_Text = m_Input.Mid(ii, stop - ii);
                m_Fields[p.number].m_Flags = p.flags;
                ++m_FieldCount;
                if (m_Count < p.number + 1) m_Count = p.number + 1;
            }
            ii = stop;
        }
        else if (c == u'}')
        {
            // As in formats, "}" stands for the character after it; a final "}" for itself.
            const bool last = pi + 1 >= pn;
            if (m_Input[ii] != (last ? u'}' : pattern[pi + 1])) break;
            pi += last ? 1 : 2;
            ++ii;
        }
        else if (c <= 32)
        {
            // A run of blanks or control characters matches any such run in the input.
            if (m_Input[ii] > 32) break;
            while (pi < pn && pattern[pi] <= 32) ++pi;
            while (ii < in && m_Input[ii] <= 32) ++ii;
        }
        else
        {
            if (m_Input[ii] != c) break;
            ++pi;
            ++ii;
        }
    }
}

YFormatScanner::~YFormatScanner() = default;

const YFormatScanner::Field* YFormatScanner::NextField() const
{
    if (m_NextField >= m_FieldCount || m_NextField >= kFieldCount) return nullptr;
    return &m_Fields[m_NextField];
}

bool YFormatScanner::ParseInteger(const Field& field, uint64_t& value)
{
    const YString& text = field.m_Text;
    const int32_t n = text.GetLength();
    const bool hex = field.m_Flags & YFormat::kHexadecimal;
    int32_t i = 0;
    bool negative = false;
    if (i < n && text[i] == u'-') negative = true, ++i;
    uint64_t v = 0;
    for (; i < n; ++i)
    {
        const char16_t c = text[i];
        uint64_t digit;
        if (IsDigit(c))
            digit = c - u'0';
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else
            break;
        v = v * (hex ? 16u : 10u) + digit;
    }
    value = negative ? 0u - v : v;
    return i > 0;
}

YFormatScanner& YFormatScanner::ReadInt64(int64_t& value)
{
    if (const Field* field = NextField())
    {
        uint64_t v;
        ParseInteger(*field, v);
        value = int64_t(v);
        ++m_NextField;
    }
    return *this;
}

template <class T>
YFormatScanner& YFormatScanner::ReadNarrowInteger(T& value)
{
    if (const Field* field = NextField())
    {
        uint64_t v;
        const bool taken = ParseInteger(*field, v);
        value = T(v);  // the low bits: what accumulating in T's width gives
        if (taken)
            ++m_NextField;
        else
            m_FieldCount = m_NextField;
    }
    return *this;
}

YFormatScanner& YFormatScanner::ReadInt(int32_t& value) { return ReadNarrowInteger(value); }
YFormatScanner& YFormatScanner::ReadInt16(int16_t& value) { return ReadNarrowInteger(value); }
YFormatScanner& YFormatScanner::ReadInt8(int8_t& value) { return ReadNarrowInteger(value); }

YFormatScanner& YFormatScanner::ReadDouble(double& value)
{
    if (const Field* field = NextField())
    {
        value = field->m_Text.ToDouble();
        ++m_NextField;
    }
    return *this;
}

YFormatScanner& YFormatScanner::ReadFloat(float& value)
{
    if (const Field* field = NextField())
    {
        value = float(field->m_Text.ToDouble());
        ++m_NextField;
    }
    return *this;
}
