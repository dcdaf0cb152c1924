// Text codecs: the framework's text to bytes of one encoding and back, and the line reading and
// text writing of YTextReader and YTextWriter in that encoding.
//
// There is one codec object per encoding, made once and never destroyed: "ascii" (8-bit bytes),
// "utf8", "utf16" (little-endian) and 28 single-byte code pages. Callers find them by name
// (YTextCodec::FromName) and keep plain pointers to them.
//
// Undecodable input never throws: a broken UTF-8 sequence becomes U+0001, a byte that a code page
// leaves undefined becomes U+FFFD, and a character that a code page lacks is left out when encoding.
#pragma once

#include "core/YString.h"

class YBuffer;
class YStream;
class YTextReader;
class YTextWriter;
struct YCodePage;

class YTextCodec
{
public:
    // "ascii", "utf8", "utf16", or a code page's first name (a view of a constant text).
    virtual YString GetName() const = 0;
    // Bytes of the encoding to text; stops at the encoding's zero character.
    virtual YString Decode(const YBuffer& bytes) const = 0;
    // Text to bytes in a new owned buffer; with terminate the encoding's zero character follows.
    virtual YBuffer Encode(const YString& text, bool terminate) const = 0;
    // Reads and checks the byte-order mark at the start of a document, where the encoding has one.
    virtual void ReadHeader(YStream& stream) const;
    // Writes that mark.
    virtual void WriteHeader(YStream& stream) const;
    // The next line without its line end (line feed or zero character; carriage returns are
    // dropped). True when a line end was met, or when the data ended after some characters.
    virtual bool ReadLine(YTextReader& reader, YString& line) const = 0;
    // The encoded characters through the writer's buffer, without a terminator.
    virtual void Write(YTextWriter& writer, const YString& text) const = 0;
    // The text and one line feed (never CR LF).
    virtual void WriteLine(YTextWriter& writer, const YString& text) const;

    // The codec of an encoding: an empty name gives "ascii"; "utf8"/"utf-8" and "utf16"/"utf-16"
    // the Unicode codecs; any other name is looked up among the code pages' names. Names compare
    // without regard to case and accents. Throws "No codec found for encoding {0}.".
    static const YTextCodec* FromName(const YString& name);

    // Forgets the name lookup (it is built again on the next FromName): the framework's shutdown.
    static void ClearNameMap();
    // Drops every code page's reverse map (built again on the next encoding through the page).
    static void ReleaseReverseMaps();

protected:
    YTextCodec() = default;
    ~YTextCodec() = default;   // codecs live as long as the program
};

class YAsciiCodec final : public YTextCodec
{
public:
    YString GetName() const override;
    YString Decode(const YBuffer& bytes) const override;
    YBuffer Encode(const YString& text, bool terminate) const override;
    bool ReadLine(YTextReader& reader, YString& line) const override;
    void Write(YTextWriter& writer, const YString& text) const override;
};

class YUtf8Codec final : public YTextCodec
{
public:
    YString GetName() const override;
    YString Decode(const YBuffer& bytes) const override;
    YBuffer Encode(const YString& text, bool terminate) const override;
    bool ReadLine(YTextReader& reader, YString& line) const override;
    void Write(YTextWriter& writer, const YString& text) const override;
};

class YUtf16Codec final : public YTextCodec
{
public:
    YString GetName() const override;
    YString Decode(const YBuffer& bytes) const override;
    YBuffer Encode(const YString& text, bool terminate) const override;
    // The little-endian byte-order mark FF FE; anything else throws "Invalid UTF8 header.".
    void ReadHeader(YStream& stream) const override;
    void WriteHeader(YStream& stream) const override;
    bool ReadLine(YTextReader& reader, YString& line) const override;
    void Write(YTextWriter& writer, const YString& text) const override;
};

class YCodePageCodec final : public YTextCodec
{
public:
    explicit constexpr YCodePageCodec(YCodePage* page) : m_Page(page) {}

    YString GetName() const override;
    YString Decode(const YBuffer& bytes) const override;
    YBuffer Encode(const YString& text, bool terminate) const override;
    bool ReadLine(YTextReader& reader, YString& line) const override;
    void Write(YTextWriter& writer, const YString& text) const override;

    YCodePage* m_Page;
};

