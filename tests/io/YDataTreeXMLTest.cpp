// The XML form of data trees: the dialect the reader accepts, the tree builder, both writers,
// and xmllint as the oracle for what we write.
#include "support/Oracle.h"
#include "TreeTestUtil.h"
#include "io/YXMLScanner.h"
#include "io/YXmlTreeBuilder.h"

#include <vector>

namespace data_tree_xml_test
{
namespace
{
// xmllint --xpath ends its answer with a line feed.
std::string XPath(const std::string& expression, const std::string& path)
{
    std::string out = RunOracle("xmllint --xpath '" + expression + "' '" + path + "'").out;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// Reads XML text into a fresh node through ReadXML.
void Read(YDataTreeNode& node, const std::string& xml)
{
    BytesStream stream(xml);
    node.ReadXML(stream);
}

std::string Saved(const YDataTreeNode& node, bool compact)
{
    YMemoryStream out;
    node.SaveXML(out, false, compact);
    return Bytes(out);
}

std::string Attr(const YDataTreeNode& node, const char* key) { return Utf8(node.GetAttributeString(Key(key), S("<none>"))); }
}

TEST(YDataTreeXML, AttributesQuotedAndUnquoted)
{
    YDataTreeNode node;
    Read(node, "<a x=1 y=\"p q\" z='v' w=\"  two  blanks\"/>");
    EXPECT_EQ(Utf8(node.m_Name), "a");
    EXPECT_EQ(Attr(node, "x"), "1");
    EXPECT_EQ(Attr(node, "y"), "p q");
    EXPECT_EQ(Attr(node, "z"), "'v'");  // apostrophes do not quote
    EXPECT_EQ(Attr(node, "w"), "  two  blanks");
    EXPECT_EQ(node.m_Attributes.m_First->m_Value.GetType(), YVariant::kText);
    // Document order.
    std::string order;
    for (const YDataTreeAttribute* e = node.m_Attributes.m_First; e; e = e->m_Next) order += Utf8(e->m_Key.m_Name);
    EXPECT_EQ(order, "xyzw");
}

TEST(YDataTreeXML, ElementText)
{
    struct Case { const char* xml; const char* value; std::vector<std::string> children; };
    const Case cases[] = {
        {"<a>  one\n   two  </a>", "one two", {}},
        {"<a>x<b/>y</a>", "x y", {"b"}},
        {"<a>x<!-- note -->y</a>", "x y", {}},
        {"<a>&lt;&amp;&#10;&#13;</a>", "<&\n&#13;", {}},
        {"<a>\n  <b/>\n  <c></c>\n</a>", "", {"b", "c"}},
        {"<a><![CDATA[  x   <y> &amp; ]]></a>", "x <y> &amp;", {}},
        {"<a><![OTHER[ dropped ]]>kept</a>", "kept", {}},
        {"<!DOCTYPE a [ x ]><a>t</a>", "t", {}},
        {"<a attr=\"1\">t</A>", "t", {}},  // the end tag's case does not matter
        {"<a><b>in</b></a> trailing text is never read", "", {"b"}},
        {"<a><b/><c x=\"1\"/>", "", {"b", "c"}},  // cut off inside the root: what was read stays
    };
    for (const Case& c : cases)
    {
        YDataTreeNode node;
        Read(node, c.xml);
        EXPECT_EQ(TextOf(node.m_Value), c.value) << c.xml;
        std::vector<std::string> children;
        for (const YDataTreeNode* s = node.m_SubItems.m_First; s; s = s->m_Next) children.push_back(Utf8(s->m_Name));
        EXPECT_EQ(children, c.children) << c.xml;
    }
}

TEST(YDataTreeXML, Rejections)
{
    struct Case { const char* xml; const char* message; int32_t code; };
    const Case cases[] = {
        {"<a></b>", "Invalid file contents. Invalid closing element name.", 256},
        {"</a>", "Invalid file contents. Invalid closing element name.", 256},
        {"hello <a/>", "Text outside of any element. 'hello'", 0},
        {"   \n\t  ", "Error parsing a XML file.", 0},
        {"", "Error parsing a XML file.", 0},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", "The XML does not contain any elements.", 0},
        {"<a x=\"1></a>", "Invalid file contents. No ending delimiter found.", 256},
        {"<a><!-- never closed </a>", "Invalid file contents. No ending delimiter found.", 256},
        {"<a x></a>", "Invalid file contents. Invalid character found where attribute was expected. '>'", 256},
        {"<a x y=1></a>", "Invalid file contents. Invalid character found where attribute was expected. ' '", 256},
        {"<a x", "Invalid file contents. Invalid character found where attribute was expected. ' '", 256},
        {"<a/=>", "Invalid file contents. Invalid element finishing sequence. '='", 256},
        {"<a/x>", "Invalid file contents. Invalid element finishing sequence. ' '", 256},
        {"<a ? x>", "Invalid file contents. Invalid special element sequence. ' '", 256},
        {"<a x=1!>", "Invalid file contents. Special character found where attribute was expected. '!'", 256},
        {"<a></a x>", "Invalid file contents. Invalid closing element syntax. 'a'", 256},
        {"<a>x<", "Invalid file contents. No element name found. ' '", 256},
        {"<?xml encoding=\"klingon\"?><a/>", "No codec found for encoding klingon.", 0},
    };
    for (const Case& c : cases)
    {
        YDataTreeNode node;
        const YException e = Thrown([&] { Read(node, c.xml); });
        EXPECT_EQ(MessageOf(e), c.message) << c.xml;
        EXPECT_EQ(e.GetCode(), c.code) << c.xml;
    }
    // The message quotes at most 32 characters of stray text.
    YDataTreeNode node;
    EXPECT_EQ(MessageOf(Thrown([&] { Read(node, std::string(40, 'x') + "<a/>"); })),
              "Text outside of any element. '" + std::string(32, 'x') + "'");
}

TEST(YDataTreeXML, ProcessingInstructionSwitchesTheEncoding)
{
    YDataTreeNode node;
    Read(node, "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<a v=\"\x80\xe9\">\xe4</a>");
    EXPECT_EQ(U16(node.GetAttributeString(Key("v"), YString())), u"\u20ac\u00e9");
    EXPECT_EQ(U16(YString(node.m_Value.GetTextValue())), u"\u00e4");
    YDataTreeNode utf8;
    Read(utf8, "<?xml version=\"1.0\"?><a v=\"\xe2\x82\xac\"/>");
    EXPECT_EQ(U16(utf8.GetAttributeString(Key("v"), YString())), u"\u20ac");
}

TEST(YDataTreeXML, TreeBuilderAlone)
{
    YDataTreeNode root;
    YXmlTreeBuilder builder(root);
    YDataTreeAttributeList attributes;
    attributes.Append(YDataTreeAttribute::New(Key("k"), Text(S("v"))));
    EXPECT_FALSE(builder.OnElement(S("Root"), attributes, false));
    EXPECT_EQ(attributes.m_Count, 0);  // taken over
    EXPECT_EQ(Attr(root, "k"), "v");
    EXPECT_FALSE(builder.OnText(S("  \n ")));
    EXPECT_TRUE(root.m_Value.IsEmpty());
    EXPECT_FALSE(builder.OnText(S(" a ")));
    EXPECT_FALSE(builder.OnText(S("b")));
    EXPECT_EQ(TextOf(root.m_Value), "a b");
    EXPECT_TRUE(builder.OnElement(S("ROOT"), attributes, true));
    const std::string after = "after the root's end, a long piece of text";
    EXPECT_EQ(MessageOf(Thrown([&] { builder.OnText(S(after.c_str())); })),
              "Text outside of any element. '" + after.substr(0, 32) + "'");
}

TEST(YDataTreeXML, IndentedWriterLayout)
{
    YDataTreeNode root(S("root"));
    root.SetAttribute(Key("a"), Text(S("x\ny  z")));
    root.AddSubItem(S("empty"));
    root.AddSubItem(S("number"))->m_Value = Int(5);
    std::string words;
    for (int i = 0; i < 15; ++i) words += (i ? " " : "") + std::string("abcdefgh") + char('a' + i);
    ASSERT_EQ(words.size(), 149u);
    root.AddSubItem(S("long"))->m_Value = Text(S(words.c_str()));
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<root a=\"x&#10;y  z\">\n"
        "\t<empty/>\n"
        "\t<number>\n"
        "\t\t5\n"
        "\t</number>\n"
        "\t<long>\n"
        "\t\t" + words.substr(0, 69) + "\n"
        "\t\t" + words.substr(70, 69) + "\n"
        "\t\t" + words.substr(140) + "\n"
        "\t</long>\n"
        "</root>\n";
    EXPECT_EQ(Saved(root, false), expected);
    // Reading it back: the attribute keeps its line feed and blanks, the number is text now, the
    // long value is whole again.
    YDataTreeNode back;
    Read(back, expected);
    EXPECT_EQ(Attr(back, "a"), "x\ny  z");
    EXPECT_EQ(back.GetSubItem(S("number"))->m_Value.GetType(), YVariant::kText);
    EXPECT_EQ(TextOf(back.GetSubItem(S("number"))->m_Value), "5");
    EXPECT_EQ(TextOf(back.GetSubItem(S("long"))->m_Value), words);
    EXPECT_EQ(back.Compare(root), 0);
}

TEST(YDataTreeXML, IndentationStopsAt32Tabs)
{
    YDataTreeNode root(S("r"));
    YDataTreeNode* node = &root;
    for (int i = 0; i < 40; ++i) node = node->AddSubItem(S("d"));
    const std::string xml = Saved(root, false);
    EXPECT_NE(xml.find("\n" + std::string(32, '\t') + "<d/>\n"), std::string::npos);
    EXPECT_EQ(xml.find(std::string(33, '\t')), std::string::npos);
}

TEST(YDataTreeXML, CompactWriterLayout)
{
    YDataTreeNode root(S("root"));
    root.m_Value = Text(S("v"));
    YDataTreeNode* a = root.AddSubItem(S("a"));
    a->AddSubItem(S("x"))->AddSubItem(S("y"));
    a->AddSubItem(S("z"));
    root.AddSubItem(S("b"))->SetAttribute(Key("k"), Text(S("<&>")));
    EXPECT_EQ(Saved(root, true),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<root>v<a><x><y/></x><z/></a>\n"
              "<b k=\"&lt;&amp;&gt;\"/>\n"
              "</root>\n");
    YDataTreeNode unnamed;
    EXPECT_EQ(MessageOf(Thrown([&] { Saved(unnamed, true); })), "XML entity cannot have empty name.");
}

TEST(YDataTreeXML, XmllintAcceptsWhatWeWriteAndReadsTheValuesBack)
{
    if (RunOracle("command -v xmllint").status != 0) GTEST_SKIP() << "xmllint is not installed";
    YDataTreeNode root(S("Settings"));
    const std::u16string tricky = u"a & b < c > d ' e \" f\nline two\u00e9\u20ac";
    root.SetAttribute(Key("Tricky"), Text(W(tricky)));
    YDataTreeNode* child = root.AddSubItem(S("Child"));
    child->m_Value = Text(W(u"x & y < z > w ' q \" r\nnext"));
    child->SetAttribute(Key("n"), Int(-12));
    YVariant bytes;
    bytes.SetBinary("\x01\x02\xff", 3, false);
    root.AddSubItem(S("Blob"))->m_Value = bytes;
    for (bool compact : {false, true})
    {
        const std::string xml = Saved(root, compact);
        const std::string path = TempPath(compact ? "compact.xml" : "indented.xml");
        WriteFileBytes(path, xml);
        EXPECT_EQ(RunOracle("xmllint --noout '" + path + "' 2>&1").status, 0) << xml;
        EXPECT_EQ(XPath("string(/Settings/@Tricky)", path), Utf8(W(tricky)));
        EXPECT_EQ(XPath("string(/Settings/Child/@n)", path), "-12");
        EXPECT_EQ(XPath("string(/Settings/Child)", path).find("x & y < z > w ' q \" r\nnext"), compact ? 0u : 3u);
        EXPECT_EQ(XPath("normalize-space(/Settings/Blob)", path), TextOf(bytes));
        std::remove(path.c_str());
    }
}
}  // namespace data_tree_xml_test
