#include "io/YXMLEntityTable.h"

#include <cstring>

namespace
{
// The ampersand comes first, so that the no-index escape does not escape the ampersands of the
// references it has just written.
constexpr YXMLEntity kEntities[] = {
    {'&', "amp"}, {'<', "lt"}, {'>', "gt"}, {'\'', "apos"}, {'"', "quot"}, {'\n', "#10"},
};
constexpr int32_t kEntityCount = int32_t(sizeof(kEntities) / sizeof(kEntities[0]));

YString Reference(const YXMLEntity& entity)
{
    YString r;
    r.Append(u'&');
    r.AppendBytes(entity.m_Name, int32_t(std::strlen(entity.m_Name)));
    r.Append(u';');
    return r;
}
}

YXMLEntityTable::YXMLEntityTable() : m_Count(kEntityCount), m_Entries(kEntities) {}

YXMLEntityTable::~YXMLEntityTable() { delete m_Index; }

void YXMLEntityTable::BuildIndex()
{
    delete m_Index;
    m_Index = nullptr;
    Index* index = new Index();
    for (bool& has : index->m_Has) has = false;
    for (int32_t i = 0; i < m_Count; ++i)
    {
        const uint8_t c = uint8_t(m_Entries[i].m_Character);
        index->m_Has[c] = true;
        index->m_Replacement[c] = Reference(m_Entries[i]);
    }
    m_Index = index;
}

YString YXMLEntityTable::Escape(const YString& text) const
{
    // One pass over the text, gathering output in a block of 1024 characters. Without an index
    // the entries are searched in table order, which gives the text that replacing each entry's
    // character in turn would give (the ampersand's entry comes first).
    YString result;
    constexpr int32_t kRoom = 1024;
    char16_t buffer[kRoom];
    int32_t count = 0;
    const int32_t length = text.GetLength();
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t c = text[i];
        YString replacement;
        bool replaced = false;
        if (c < 256)
        {
            if (m_Index)
            {
                if ((replaced = m_Index->m_Has[c])) replacement = m_Index->m_Replacement[c];
            }
            else
            {
                for (int32_t k = 0; k < m_Count && !replaced; ++k)
                    if (c == uint8_t(m_Entries[k].m_Character)) replacement = Reference(m_Entries[k]), replaced = true;
            }
        }
        const int32_t n = replaced ? replacement.GetLength() : 1;
        if (count + n > kRoom) result.AppendUTF16(buffer, count), count = 0;
        if (replaced)
            replacement.CopyChars(buffer + count, 0, n);
        else
            buffer[count] = c;
        count += n;
    }
    if (count) result.AppendUTF16(buffer, count);
    return result;
}

YString YXMLEntityTable::Unescape(const YString& text) const
{
    // One pass: a reference is replaced by its character and the search goes on after it, so a
    // decoded ampersand never starts a second reference.
    const int32_t length = text.GetLength();
    int32_t at = text.FindChar(u'&', 0);
    if (at < 0) return text;
    YString result;
    result.Reserve(length);
    int32_t copied = 0;  // characters of text already in result
    while (at >= 0)
    {
        int32_t next = at + 1;
        for (int32_t k = 0; k < m_Count; ++k)
        {
            const YXMLEntity& e = m_Entries[k];
            YString name;
            name.SetLiteral(e.m_Name);
            if (text.CompareNoCase(at + 1, name, 0, name.GetLength()) != 0) continue;
            result.Append(text.Mid(copied, at - copied));
            result.Append(char16_t(uint8_t(e.m_Character)));
            // The '&', the name and the one character after the name (the ';') are replaced.
            next = at + 2 + name.GetLength();
            if (next > length) next = length;
            copied = next;
            break;
        }
        at = next < length ? text.FindChar(u'&', next) : -1;
    }
    result.Append(text.Mid(copied, length - copied));
    return result;
}

YString EscapeXML(const YString& text)
{
    static const YXMLEntityTable table;
    return table.Escape(text);
}
