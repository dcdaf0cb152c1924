#include "io/YXMLScanner.h"

#include "core/YException.h"
#include "io/YTextCodec.h"

void YXMLLineSource::Attach(YStream& stream, const YString& encoding, int64_t bufferSize)
{
    m_Reader.Attach(stream, encoding, bufferSize);
}

void YXMLLineSource::SetEncoding(const YString& encoding)
{
    // The bytes already buffered are decoded by the new codec from the next line on.
    m_Reader.m_Codec = YTextCodec::FromName(encoding);
}

bool YXMLLineSource::ReadLine(YString& line)
{
    line.Clear();
    if (!m_Reader.m_Codec) return false;
    return m_Reader.m_Codec->ReadLine(m_Reader, line);
}

// ---- scanner ----

void YXMLScanner::Reset(YXMLLineSource* source)
{
    m_Source = source;
    m_Line.Clear();
    m_Position = 0;
    m_End = false;
}

void YXMLScanner::SetXMLClasses()
{
    for (int c = 0; c < 256; ++c) m_Classes[c] = c <= 32 ? kBlank : kOrdinary;
    for (const char* d = "!\"/<=>"; *d; ++d) m_Classes[uint8_t(*d)] = kDelimiter;
}

bool YXMLScanner::NextLine()
{
    while (IsLineUsed())
    {
        if (!m_Source || !m_Source->ReadLine(m_Line))
        {
            m_Line.Clear();
            m_Position = 0;
            m_End = true;
            return false;
        }
        m_Position = 0;
    }
    return true;
}

void YXMLScanner::ThrowNoEnd()
{
    m_End = true;
    throw YException(YString("Invalid file contents. No ending delimiter found."), YException::kIOError);
}

bool YXMLScanner::SkipBlanks()
{
    for (;;)
    {
        if (IsLineUsed() && !NextLine()) return false;
        if (ClassOf(m_Line[m_Position]) != kBlank) return true;
        ++m_Position;
    }
}

YString YXMLScanner::ReadName()
{
    if (!SkipBlanks()) return YString();
    const int32_t start = m_Position;
    if (ClassOf(m_Line[start]) == kDelimiter) return m_Line.Mid(start, 1);
    const int32_t length = m_Line.GetLength();
    while (m_Position < length && ClassOf(m_Line[m_Position]) == kOrdinary) ++m_Position;
    YString name = m_Line.Mid(start, m_Position - start);
    if (m_Position < length && ClassOf(m_Line[m_Position]) == kBlank) ++m_Position;
    return name;
}

char16_t YXMLScanner::ReadDelimiter()
{
    if (!SkipBlanks()) return 0;
    const char16_t c = m_Line[m_Position];
    if (ClassOf(c) != kDelimiter) return 0;
    ++m_Position;
    return c;
}

YString YXMLScanner::Collapse(char16_t terminator, bool endIsError)
{
    YString result;
    // A read that begins on a used-up line simply starts on the next one.
    if (IsLineUsed() && !NextLine()) return result;
    bool blank = false;
    for (;;)
    {
        if (IsLineUsed())
        {
            blank = true;  // the end of a line counts as a blank
            if (!NextLine())
            {
                if (endIsError) ThrowNoEnd();
                return result;
            }
            continue;
        }
        const char16_t c = m_Line[m_Position];
        if (c == terminator)
        {
            ++m_Position;
            if (blank) result.Append(u' ');
            return result;
        }
        if (c <= 32)
        {
            blank = true;
            ++m_Position;
            continue;
        }
        const int32_t start = m_Position;
        const int32_t length = m_Line.GetLength();
        while (m_Position < length)
        {
            const char16_t w = m_Line[m_Position];
            if (w <= 32 || w == terminator) break;
            ++m_Position;
        }
        if (blank) result.Append(u' ');
        blank = false;
        result.Append(m_Line.Mid(start, m_Position - start));
    }
}

YString YXMLScanner::ReadText(char16_t terminator)
{
    return m_KeepBlanks ? ReadRaw(terminator) : Collapse(terminator, false);
}

YString YXMLScanner::ReadRaw(char16_t terminator)
{
    YString result;
    for (;;)
    {
        if (IsLineUsed())
        {
            if (!NextLine()) return result;
            continue;
        }
        const int32_t start = m_Position;
        const int32_t found = m_Line.FindChar(terminator, start);
        const int32_t end = found >= 0 ? found : m_Line.GetLength();
        result.Append(m_Line.Mid(start, end - start));
        m_Position = end;
        if (found >= 0)
        {
            ++m_Position;
            return result;
        }
    }
}

YString YXMLScanner::ReadUntil(char16_t terminator, bool collapse)
{
    if (collapse) return Collapse(terminator, true);
    YString result;
    if (IsLineUsed() && !NextLine()) return result;
    for (;;)
    {
        if (IsLineUsed())
        {
            if (!NextLine()) ThrowNoEnd();
            continue;
        }
        const int32_t start = m_Position;
        const int32_t found = m_Line.FindChar(terminator, start);
        if (found >= 0)
        {
            result.Append(m_Line.Mid(start, found - start));
            m_Position = found + 1;
            return result;
        }
        result.Append(m_Line.Mid(start, m_Line.GetLength() - start));
        m_Position = m_Line.GetLength();
    }
}

YString YXMLScanner::ReadUntilSequence(const YString& sequence)
{
    YString result;
    if (IsLineUsed() && !NextLine()) return result;
    for (;;)
    {
        // Blanks here are the codes 0 to 32 whatever the classes say.
        for (;;)
        {
            if (IsLineUsed())
            {
                if (!NextLine()) ThrowNoEnd();
                continue;
            }
            if (m_Line[m_Position] > 32) break;
            ++m_Position;
        }
        const int32_t start = m_Position;
        const int32_t length = m_Line.GetLength();
        while (m_Position < length && m_Line[m_Position] > 32) ++m_Position;
        const YString word = m_Line.Mid(start, m_Position - start);
        const int32_t at = word.FindNoCase(sequence, 0);
        const YString part = at < 0 ? word : word.Left(at);
        if (!part.IsEmpty())
        {
            if (!result.IsEmpty()) result.Append(u' ');
            result.Append(part);
        }
        if (at >= 0)
        {
            m_Position = start + at + sequence.GetLength();
            return result;
        }
    }
}
