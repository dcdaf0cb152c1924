// The XML reader's view of its input: whole lines of decoded text, from which names, delimiters
// and runs of text are taken.
//
// A scanner reads lines from a line source (a stream decoded through a text codec) and keeps the
// current line and a read position in it. The reads skip blanks across line ends, collapse blank
// runs, and read up to a closing character or character sequence. Without a line source the
// current line is the whole input.
#pragma once

#include "core/YString.h"
#include "io/YTextReader.h"

class YStream;

// An input stream read line by line through the codec of the document's encoding.
class YXMLLineSource
{
public:
    // Reads the stream through the named codec ("No codec found for encoding {0}." for an
    // unknown name) with a buffer of bufferSize bytes. The stream is not owned.
    void Attach(YStream& stream, const YString& encoding, int64_t bufferSize);
    // Decodes the rest of the input with another codec (an encoding named by the document).
    void SetEncoding(const YString& encoding);
    // The next line without its line end; false at the end of the input.
    bool ReadLine(YString& line);

    YTextReader m_Reader;
};

class YXMLScanner
{
public:
    // Character classes of the codes below 256; codes from 256 up are ordinary.
    enum CharClass : uint8_t { kOrdinary = 0, kBlank = 1, kDelimiter = 2 };

    YXMLScanner() { for (uint8_t& c : m_Classes) c = kOrdinary; }

    // Starts a new input: no current line, position 0, end flag clear. A null source means that
    // the current line (SetLine) is all the input there is.
    void Reset(YXMLLineSource* source);
    void SetLine(const YString& line) { m_Line = line; m_Position = 0; }

    // The XML classes: codes 0 to 32 blank; ! " / < = > delimiters; all else ordinary.
    void SetXMLClasses();
    uint8_t ClassOf(char16_t c) const { return c < 256 ? m_Classes[c] : uint8_t(kOrdinary); }

    // Skips blanks (class 1) across lines, leaving the next character unread; false (end flag
    // set) when the input ends first.
    bool SkipBlanks();
    // The character at the read position (0 when the line is used up).
    char16_t Peek() const { return m_Position < m_Line.GetLength() ? m_Line[m_Position] : char16_t(0); }
    // Moves past the character at the read position.
    void Skip() { ++m_Position; }

    // A run of ordinary characters, consumed with one following blank; a delimiter comes back as
    // a one-character text and stays unread. Empty (end flag set) at the end of the input.
    YString ReadName();
    // The next delimiter, consumed; 0 when an ordinary character comes next (left unread) or
    // the input has ended (end flag set).
    char16_t ReadDelimiter();
    // The text up to the terminator (consumed), blank runs collapsed to one blank (kept exactly
    // as written while m_KeepBlanks is set, lines joined directly); the end of the input ends it
    // without error.
    YString ReadText(char16_t terminator);
    // Up to the terminator (consumed), collapsed as ReadText or raw (lines joined directly). The
    // end of the input after the read has started throws "Invalid file contents. No ending
    // delimiter found." (256).
    YString ReadUntil(char16_t terminator, bool collapse);
    // Blank-separated words up to the sequence (found within one word, case ignored), joined by
    // single blanks; the rest of the word after the sequence stays unread. The end of the input
    // throws as ReadUntil.
    YString ReadUntilSequence(const YString& sequence);

    bool IsEnd() const { return m_End; }

    YXMLLineSource* m_Source = nullptr;
    uint8_t m_Classes[256];
    YString m_Line;
    int32_t m_Position = 0;
    bool m_End = false;
    // Markup whose text keeps its blanks (rich text) sets this before parsing.
    bool m_KeepBlanks = false;

private:
    bool IsLineUsed() const { return m_Position >= m_Line.GetLength(); }
    // Reads lines until one has a character to read; false (end flag set) at the end of input.
    bool NextLine();
    YString Collapse(char16_t terminator, bool endIsError);
    // Up to the terminator (consumed) or the end of the input, exactly as written.
    YString ReadRaw(char16_t terminator);
    [[noreturn]] void ThrowNoEnd();
};
