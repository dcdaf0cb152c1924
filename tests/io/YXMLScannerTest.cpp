// The XML scanner's reads over decoded lines, and the entity table.
#include "support/TestUtil.h"
#include "core/YMemoryStream.h"
#include "io/YXMLEntityTable.h"
#include "io/YXMLScanner.h"

#include <memory>

namespace xml_scanner_test
{
namespace
{
// A scanner over UTF-8 input read through the line source, with the XML classes.
struct Scan
{
    explicit Scan(const std::string& input)
    {
        stream.Write(input.data(), int64_t(input.size()));
        stream.Seek(0, 0);
        source.Attach(stream, YString("utf8"), 1024);
        scanner.Reset(&source);
        scanner.SetXMLClasses();
    }
    std::string Rest()
    {
        std::string s = Utf8(scanner.m_Line.Mid(scanner.m_Position, 1 << 30));
        YString line;
        while (source.ReadLine(line)) s += "\n" + Utf8(line);
        return s;
    }
    YMemoryStream stream;
    YXMLLineSource source;
    YXMLScanner scanner;
};

YString Text(const char16_t* s) { return YString::FromUTF16(s); }
}

TEST(YXMLScanner, ReadTextCollapsesBlanksAcrossLines)
{
    Scan s("  Hello\n  world  <b>");
    EXPECT_EQ(Utf8(s.scanner.ReadText(u'<')), " Hello world ");
    EXPECT_EQ(s.scanner.Peek(), u'b');
    EXPECT_FALSE(s.scanner.IsEnd());
}

TEST(YXMLScanner, ReadTextEdges)
{
    struct Case { const char* input; const char* text; const char* rest; bool end; };
    const Case cases[] = {
        {"<x", "", "x", false},                 // terminator next: empty
        {"   <x", " ", "x", false},             // only blanks: one blank
        {"a<", "a", "", false},                 // a word ending at the terminator: no trailing blank
        {"\n\n  a  b\t\tc  \n<", " a b c ", "", false},  // the used-up line does not count, later ends do
        {"a b  ", "a b", "", true},             // input ends: no pending trailing blank, end flag
        {"", "", "", true},
    };
    for (const Case& c : cases)
    {
        Scan s(c.input);
        EXPECT_EQ(Utf8(s.scanner.ReadText(u'<')), c.text) << c.input;
        EXPECT_EQ(s.Rest(), c.rest) << c.input;
        EXPECT_EQ(s.scanner.IsEnd(), c.end) << c.input;
    }
}

TEST(YXMLScanner, ReadUntilRawJoinsLines)
{
    Scan s("p  q\nr s\"tail");
    EXPECT_EQ(Utf8(s.scanner.ReadUntil(u'"', false)), "p  qr s");
    EXPECT_EQ(s.Rest(), "tail");
}

TEST(YXMLScanner, ReadUntilCollapsed)
{
    Scan s("DOCTYPE   html\n  x >after");
    EXPECT_EQ(Utf8(s.scanner.ReadUntil(u'>', true)), "DOCTYPE html x ");
    EXPECT_EQ(s.Rest(), "after");
}

TEST(YXMLScanner, ReadUntilWithoutTerminatorThrows)
{
    for (bool collapse : {false, true})
    {
        Scan s("abc\ndef");
        const YException e = Thrown([&] { s.scanner.ReadUntil(u'"', collapse); });
        EXPECT_EQ(MessageOf(e), "Invalid file contents. No ending delimiter found.");
        EXPECT_EQ(e.GetCode(), 256);
        EXPECT_TRUE(s.scanner.IsEnd());
    }
}

TEST(YXMLScanner, ReadUntilSequence)
{
    {
        Scan s("a  b ]]>");
        EXPECT_EQ(Utf8(s.scanner.ReadUntilSequence(YString("]]>"))), "a b");
    }
    {
        Scan s("a]]>rest");
        EXPECT_EQ(Utf8(s.scanner.ReadUntilSequence(YString("]]>"))), "a");
        EXPECT_EQ(s.Rest(), "rest");
    }
    {
        Scan s(" one\n two -->x");
        EXPECT_EQ(Utf8(s.scanner.ReadUntilSequence(YString("-->"))), "one two");
        EXPECT_EQ(s.Rest(), "x");
    }
    {
        // A sequence broken by a blank is not found.
        Scan s("a ]] > b");
        const YException e = Thrown([&] { s.scanner.ReadUntilSequence(YString("]]>")); });
        EXPECT_EQ(MessageOf(e), "Invalid file contents. No ending delimiter found.");
        EXPECT_TRUE(s.scanner.IsEnd());
    }
}

TEST(YXMLScanner, ReadNameAndDelimiter)
{
    Scan s("  name=\"v\"\n  />");
    EXPECT_EQ(Utf8(s.scanner.ReadName()), "name");
    EXPECT_EQ(s.scanner.Peek(), u'=');
    EXPECT_EQ(s.scanner.ReadDelimiter(), u'=');
    EXPECT_EQ(s.scanner.ReadDelimiter(), u'"');
    EXPECT_EQ(s.scanner.ReadDelimiter(), 0);  // 'v' is ordinary and stays
    EXPECT_EQ(Utf8(s.scanner.ReadName()), "v");
    EXPECT_EQ(s.scanner.ReadDelimiter(), u'"');
    EXPECT_EQ(Utf8(s.scanner.ReadName()), "/");  // a delimiter comes back unread
    EXPECT_EQ(s.scanner.ReadDelimiter(), u'/');
    EXPECT_EQ(s.scanner.ReadDelimiter(), u'>');
    EXPECT_EQ(Utf8(s.scanner.ReadName()), "");
    EXPECT_TRUE(s.scanner.IsEnd());
    EXPECT_EQ(s.scanner.ReadDelimiter(), 0);
}

TEST(YXMLScanner, NameTakesOneFollowingBlankAndOrdinaryCharacters)
{
    Scan s("?xml-a.b:\xc3\xa9\xe2\x82\xac  next");
    EXPECT_EQ(Utf8(s.scanner.ReadName()), "?xml-a.b:\xc3\xa9\xe2\x82\xac");
    EXPECT_EQ(s.scanner.Peek(), u' ');
}

TEST(YXMLScanner, WithoutLineSourceTheLineIsTheInput)
{
    YXMLScanner scanner;
    scanner.Reset(nullptr);
    scanner.SetXMLClasses();
    scanner.SetLine(YString("text <b>"));
    EXPECT_EQ(Utf8(scanner.ReadText(u'<')), "text ");
    EXPECT_EQ(Utf8(scanner.ReadName()), "b");
    EXPECT_EQ(scanner.ReadDelimiter(), u'>');
    EXPECT_EQ(Utf8(scanner.ReadText(u'<')), "");
    EXPECT_TRUE(scanner.IsEnd());
}

TEST(YXMLEntityTable, EscapeBothWays)
{
    const YString text = Text(u"&<>'\"\n\u20ac x");
    const char* expected = "&amp;&lt;&gt;&apos;&quot;&#10;\xe2\x82\xac x";
    EXPECT_EQ(Utf8(EscapeXML(text)), expected);
    YXMLEntityTable table;
    EXPECT_EQ(Utf8(table.Escape(text)), expected);
    table.BuildIndex();
    EXPECT_EQ(Utf8(table.Escape(text)), expected);
    // Long texts cross the 1024-character output block.
    std::u16string longText;
    std::string longExpected;
    for (int i = 0; i < 700; ++i) longText += u"a&", longExpected += "a&amp;";
    EXPECT_EQ(Utf8(table.Escape(YString::FromUTF16(longText.c_str()))), longExpected);
    EXPECT_EQ(Utf8(EscapeXML(YString::FromUTF16(longText.c_str()))), longExpected);
}

TEST(YXMLEntityTable, Unescape)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"&AMP;", "&"},
        {"&amp;lt;", "&lt;"},
        {"&nbsp;", "&nbsp;"},
        {"&#10;", "\n"},
        {"&#13;", "&#13;"},
        {"a&lt;b&gt;c&apos;&quot;", "a<b>c'\""},
        {"&", "&"},
        {"&&amp;", "&&"},
        {"x&amp", "x&"},  // the character after the name goes, whatever it is
        {"no refs", "no refs"},
    };
    YXMLEntityTable table;
    for (const Case& c : cases) EXPECT_EQ(Utf8(table.Unescape(YString::FromCString(c.in))), c.out) << c.in;
    // Unescaping undoes escaping.
    const YString text = Text(u"&lt; <tag a='1' b=\"2\">\n&amp;\u00e9");
    EXPECT_EQ(U16(table.Unescape(EscapeXML(text))), U16(text));
}
}  // namespace xml_scanner_test
