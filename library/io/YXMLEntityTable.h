// The six XML entities that the framework reads and writes, and the escaping of text for XML.
//
// The entities are &amp; &lt; &gt; &apos; &quot; and &#10; (line feed). Escape replaces each of
// those characters by its entity; Unescape replaces the six references by their characters and
// leaves every other reference as written.
#pragma once

#include "core/YString.h"

struct YXMLEntity
{
    char m_Character;
    const char* m_Name;
};

class YXMLEntityTable
{
public:
    // The table over the global list of the six entities, without an escape index.
    YXMLEntityTable();
    ~YXMLEntityTable();
    YXMLEntityTable(const YXMLEntityTable&) = delete;
    YXMLEntityTable& operator=(const YXMLEntityTable&) = delete;

    // Builds the 256-entry escape index, with which Escape works in one pass.
    void BuildIndex();
    // The text with each entity character replaced by its reference.
    YString Escape(const YString& text) const;
    // The text with each of the six references (names compared without regard to case and
    // accents) replaced by its character.
    YString Unescape(const YString& text) const;

    int32_t m_Count;
    const YXMLEntity* m_Entries;

private:
    struct Index
    {
        bool m_Has[256];
        YString m_Replacement[256];
    };
    Index* m_Index = nullptr;
};

// Escapes a text for XML through a process-wide table (made on first use).
YString EscapeXML(const YString& text);
