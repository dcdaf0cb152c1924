#include "io/YXMLParser.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "io/YDataTreeNode.h"
#include "io/YXMLEntityTable.h"
#include "io/YXMLScanner.h"

namespace
{
// "Invalid file contents. " and the message, its placeholder filled with the argument (256).
[[noreturn]] void ThrowParser(const YString& message, const YString& argument)
{
    YString text("Invalid file contents. ");
    text.Append(message);
    throw YException(YFormat(text).AddString(argument), YException::kIOError);
}

YString OneCharacter(char16_t c)
{
    YString s;
    s.Append(c ? c : u' ');
    return s;
}

bool IsProcessingInstruction(const YString& name) { return name.GetLength() > 0 && name[0] == u'?'; }
}

bool ParseXML(YXMLHandler& handler, YXMLScanner& scanner)
{
    scanner.SetXMLClasses();
    const YXMLEntityTable entities;
    int32_t items = 0;
    for (;;)
    {
        const YString text = entities.Unescape(scanner.ReadText(u'<'));
        if (!text.IsEmpty() && handler.OnText(text)) break;
        if (scanner.IsEnd()) break;

        const char16_t delimiter = scanner.ReadDelimiter();
        if (delimiter == u'/')
        {
            const YString name = scanner.ReadName();
            if (scanner.ReadDelimiter() != u'>') ThrowParser(YString("Invalid closing element syntax. '{0}'"), name);
            YDataTreeAttributeList none;
            if (handler.OnElement(name, none, true)) return true;
        }
        else if (delimiter == u'!')
        {
            scanner.SkipBlanks();
            const char16_t next = scanner.Peek();
            if (next == u'[')
            {
                scanner.Skip();
                const YString word = scanner.ReadText(u'[');
                YString content = scanner.ReadUntilSequence(YString("]]>"));
                if (word.CompareNoCase(YString("CDATA")) == 0)
                {
                    content.TrimLeft();
                    content.TrimRight();
                    if (!content.IsEmpty()) handler.OnText(content);
                }
            }
            else if (next == u'-')
                scanner.ReadUntilSequence(YString("-->"));
            else
                scanner.ReadUntil(u'>', true);
        }
        else if (delimiter == 0)
        {
            // A start tag (or a processing instruction).
            const YString name = scanner.ReadName();
            if (name.IsEmpty()) ThrowParser(YString("No element name found. '{0}'"), YString(" "));
            YDataTreeAttributeList pending;
            bool endMark = false;
            bool instructionEnd = false;
            for (;;)
            {
                if (scanner.SkipBlanks() && scanner.ClassOf(scanner.Peek()) == YXMLScanner::kDelimiter) break;
                const YString attribute = scanner.ReadName();
                if (attribute.GetLength() == 1 && attribute[0] == u'?')
                {
                    const char16_t close = scanner.ReadDelimiter();
                    if (close != u'>') ThrowParser(YString("Invalid special element sequence. '{0}'"), OneCharacter(close));
                    endMark = true;
                    instructionEnd = true;
                    break;
                }
                if (!scanner.SkipBlanks())
                    ThrowParser(YString("Invalid character found where attribute was expected. '{0}'"), YString(" "));
                const char16_t equals = scanner.Peek();
                if (equals != u'=')
                {
                    const bool isDelimiter = scanner.ClassOf(equals) == YXMLScanner::kDelimiter;
                    ThrowParser(YString("Invalid character found where attribute was expected. '{0}'"),
                                OneCharacter(isDelimiter ? equals : u' '));
                }
                scanner.Skip();
                YString value;
                scanner.SkipBlanks();
                const char16_t first = scanner.Peek();
                if (scanner.IsEnd())
                    value = scanner.ReadName();
                else if (first == u'"')
                {
                    scanner.Skip();
                    value = scanner.ReadUntil(u'"', false);
                }
                else if (scanner.ClassOf(first) == YXMLScanner::kOrdinary)
                    value = scanner.ReadName();
                else
                {
                    scanner.Skip();  // another delimiter is passed over
                    value = scanner.ReadName();
                }
                handler.OnAttribute(pending.m_Count);
                YHashedKey key;
                key.Set(attribute);
                YVariant text;
                text.SetText(entities.Unescape(value));
                pending.Append(YDataTreeAttribute::New(key, text));
            }
            const bool instruction = IsProcessingInstruction(name);
            if (!instructionEnd)
            {
                const char16_t close = scanner.ReadDelimiter();
                if (close == u'/')
                {
                    const char16_t after = scanner.ReadDelimiter();
                    if (after != u'>') ThrowParser(YString("Invalid element finishing sequence. '{0}'"), OneCharacter(after));
                    if (!instruction && handler.OnElement(name, pending, false)) return true;
                    endMark = true;
                }
                else if (close != u'>')
                    ThrowParser(YString("Special character found where attribute was expected. '{0}'"), OneCharacter(close));
            }
            if (instruction)
            {
                static const YHashedKey encoding = YHashedKey::FromLiteral("encoding");
                if (const YDataTreeAttribute* e = pending.Find(encoding))
                {
                    YString codec;
                    e->m_Value.ToString(codec);
                    if (scanner.m_Source) scanner.m_Source->SetEncoding(codec);
                }
            }
            else if (handler.OnElement(name, pending, endMark))
                return true;
        }
        // Any other delimiter after '<' is passed over.
        ++items;
    }
    return items > 0;
}
