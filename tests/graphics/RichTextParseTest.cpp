// The rich-text markup reader: markup in, element tree out (printed as text), for the tag
// vocabulary, its attributes, tables, list items and tag sets; and hostile markup.
#include "RichTextTestUtil.h"

#include "core/YException.h"

#include <gtest/gtest.h>

namespace RichTextParseTest
{
using namespace rich_text_test_util;

struct Case
{
    const char* markup;
    const char* tree;
};

void Check(const Case* cases, size_t n, bool singleLine = false)
{
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(TreeOf(cases[i].markup, singleLine), cases[i].tree) << cases[i].markup;
}

TEST(RichTextParse, TextRunsAndStyleStacks)
{
    const Case cases[] = {
        {"", ""},
        {"  Hello", "line: \"Hello\"\n"},
        {"a  b", "line: \"a  b\"\n"},
        {"one\ntwo", "line: \"one\ntwo\"\n"},
        {"<b>x</b></b></b>y", "line: \"x\"{f1} \"y\"\n"},
        {"<i>i<s>s</s></i><l4>4</l4><normal>n", "line: \"i\"{f2} \"s\"{f3} \"4\"{f7} \"n\"{f0}\n"},
        {"<cred>r<cblue>b</cblue></cred><cd>d", "line: \"r\"{c2} \"b\"{c4} \"d\"{c0}\n"},
        {"<c color=00ff00>green</c>plain", "line: \"green\"{c0,#00ff00ff} \"plain\"\n"},
        {"<c color=ff000080>half</c>", "line: \"half\"{c0,#ff000080}\n"},
        {"<alpha value=50>x</alpha>y", "line: \"x\"{a50} \"y\"\n"},
        {"<ci>x</ci></ci></ci><ci>y", "line: \"x\"{inv} \"y\"{inv}\n"},
        {"x&amp;y &lt;z&gt;", "line: \"x&y <z>\"\n"},
        {"<unknown a=1>x</unknown>", "line: \"x\"\n"},
        {"<B>x</B><CRED>y", "line: \"x\"{f1} \"y\"{c2}\n"},
        {"<spacer/>a", "line: \"a\"\n"},
        {"a<spacer/>b", "line: \"a  b\"\n"},
    };
    Check(cases, std::size(cases));
}

TEST(RichTextParse, LinesAlignmentAndHeaders)
{
    const Case cases[] = {
        {"<p singleline=1>a very long text", "line single: \"a very long text\"\n"},
        {"<p>a<p>b</p>c", "line: \"a\"\nline: \"b\"\nline: \"c\"\n"},
        {"<center>a</center>b", "line center: \"a\"\nline center: \"b\"\n"},
        {"<right>r<justify>j<left>l", "line right: \"r\"\nline justify: \"j\"\nline: \"l\"\n"},
        {"intro<header1>Title</header1>text",
         "line: \"intro\"\nline:\nline: \"Title\"{f4}\nline:\nline: \"text\"\n"},
        {"<header2>T</header2>", "line: \"T\"{f5}\nline:\nline:\n"},
        {"<p fill=ff0000 invert=1 fillalpha=ff>x", "line invert fillalpha=255 fill=#ff0000ff: \"x\"\n"},
        {"x<hline>y", "line: \"x\"\nhline size=1 color=1 alpha=200\nline: \"y\"\n"},
        {"<hline color=purple size=3 alpha=300 hspace=2 vspace=0>", "hline size=3 color=1 alpha=44\n"},
        {"<hline color=RED>", "hline size=1 color=2 alpha=200\n"},
        {"x<rectangle width=20 height=10 color=00ff00>y",
         "line: \"xy\"\nrectangle #00ff00ff border #ffffff00 w=20 h=10\n"},
        {"<indicator width=100 height=8 value=0,75 middle=0.5 align=right valign=bottom>",
         "indicator 0.75 in 0..1 from 0.5 w=100 h=8 align=2 valign=2\n"},
    };
    Check(cases, std::size(cases));
    // The document's single-line default reaches every line unless a tag says otherwise.
    const Case single[] = {
        {"a<p>b<p singleline=0>c", "line single: \"a\"\nline single: \"b\"\nline: \"c\"\n"},
    };
    Check(single, std::size(single), true);
}

TEST(RichTextParse, ImagesAndSizeValues)
{
    const Case cases[] = {
        {"x<img icon=save>y", "line: \"x\" [img icon 36] \"y\"\n"},
        {"<img icon=unknownname>", "line: [img icon 0]\n"},
        {"<img bitmap=question>", "line: [img bitmap 3]\n"},
        {"<img bitmap=perhaps>", "line: [img bitmap 0]\n"},
        {"<img>", "line: [img map 0]\n"},
        {"<img id=AB>", "line: [img map 16961]\n"},
        {"<img icon=save number=7>", "line: [img map 7]\n"},
        {"<img number=7 icon=SAVE>", "line: [img icon 36]\n"},
        {"<img icon=help width=MaxStdIconSizeX height=50%>", "line: [img icon 30 w=m18 h=50%]\n"},
        {"<img icon=help width=maxstdiconsizex>", "line: [img icon 30 w=m18]\n"},
        {"<img icon=help width=nosuchmetric>", "line: [img icon 30 w=m0]\n"},
        {"<img icon=help align=middle valign=top>", "line: [img icon 30 align=1 valign=0]\n"},
    };
    Check(cases, std::size(cases));
}

TEST(RichTextParse, TablesAndListItems)
{
    const Case cases[] = {
        {"<tr><td>a</td>b<td>c</td></tr>d", "row\n  cell\n    line: \"a\"\n  cell\n    line: \"c\"\nline: \"d\"\n"},
        {"<tr>lost<td fillalpha=50 width=30% padding=3 valign=center autosize=1 border=1>x",
         "row\n  cell auto w=30% pad=3 valign=1 border=1 fillalpha=80\n    line: \"x\"\n"},
        {"<tr height=100% padding=4 cellspaces=2 border=1><td width=MaxStdIconSizeX>",
         "row h=100% pad=4 spaces=2 border=1\n  cell w=m18\n"},
        {"<tr><td><tr><td>in</td></tr>out</td></tr>",
         "row\n  cell\n    row\n      cell\n        line: \"in\"\n    line: \"out\"\n"},
        {"<td>x</td>y</tr>z", "line: \"xyz\"\n"},
        {"<li>One</li><li size=1>Two</li><li size=7>",
         "row\n  cell auto valign=1\n    img icon 90\n  cell\n    line: \"One\"\n"
         "row\n  cell auto valign=1\n    img icon 89\n  cell\n    line: \"Two\"\n"
         "row\n  cell auto valign=1\n    img icon 91\n  cell\n"},
    };
    Check(cases, std::size(cases));
}

TEST(RichTextParse, AClosingListItemWithoutARowIsAnError)
{
    YRichText document;
    try
    {
        document.SetText(YString("a</li>b"));
        FAIL() << "no exception";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(Narrow(e.GetMessage()), "Index out of range.");
    }
    EXPECT_EQ(Tree(document), "line: \"a\"\n");  // what was built before stays
}

TEST(RichTextParse, MalformedMarkupRaisesTheReadersError)
{
    YRichText document;
    EXPECT_THROW(document.SetText(YString("ok</b x>")), YException);
    EXPECT_EQ(Tree(document), "line: \"ok\"\n");
}

TEST(RichTextParse, TagSets)
{
    const std::string help = kRichTextHelpTagSets;
    struct SetCase
    {
        std::string markup;
        const char* tree;
    };
    const SetCase cases[] = {
        {help + "<name>Gain</name> text", "line: \"Gain\"{f4,c2} \" text\"\n"},
        {help + "a<shortcut>Ctrl+C</shortcut>b", "line: \"a\"\nline: \"Ctrl+C\"{c3}\nline: \"b\"\n"},
        {help + "<module>M</module><reference>R</reference><example>E</example>",
         "line: \"M\"{f1,c2} \"R\"{f2,c2} \"E\"{f2}\n"},
        {"<tagset name=x>abc</tagset><x>", "line: \"abc\"\n"},
        {"<tagset name=b><cred></tagset><b>x", "line: \"x\"{f1}\n"},
        // Two sets of one name both replay, the older first: "i" ends on top.
        {"<tagset name=t><b></tagset><tagset name=T><i></tagset><t>x</t>y", "line: \"x\"{f2} \"y\"\n"},
        // A set naming itself, directly or through another, replays once.
        {"<tagset name=r><b><r></tagset><r>x", "line: \"x\"{f1}\n"},
        {"<tagset name=a><b><bb></tagset><tagset name=bb><i><a></tagset><a>x", "line: \"x\"{f2}\n"},
        // Recorded closing tags close; the set's closing replays only its opening tags, reversed.
        {"<tagset name=q><cred></cred><b></tagset><q>x</q>y", "line: \"x\"{f1} \"y\"\n"},
    };
    for (const SetCase& c : cases)
    {
        YRichText document;
        document.SetText(YString::FromCString(c.markup.c_str()));
        EXPECT_EQ(Tree(document), c.tree) << c.markup;
    }
    YRichText document;
    document.SetText(YString::FromCString(help.c_str()));
    ASSERT_EQ(document.GetTagSets().size(), 10u);
    EXPECT_EQ(Narrow(document.GetTagSets()[1]->name), "shortcut");
    EXPECT_TRUE(document.children.empty());
}

TEST(RichTextParse, CopiesCarryElementsImagesAndTheSingleLineDefaultButNoTagSets)
{
    YRichText document;
    document.singleLineDefault = true;
    document.SetText(YString("<tagset name=x><b></tagset><x>a<tr><td>b<img icon=save>"));
    ASSERT_TRUE(document.SetImage(0x4142, nullptr, nullptr));
    const YRichText copy(document);
    EXPECT_EQ(Tree(copy), Tree(document));
    EXPECT_TRUE(copy.singleLineDefault);
    EXPECT_NE(copy.FindImage(0x4142), nullptr);
    EXPECT_EQ(copy.FindImage(0x4143), nullptr);
    EXPECT_TRUE(copy.GetTagSets().empty());
    // A clone of the document is a plain group of the same elements.
    const auto clone = document.Clone();
    EXPECT_EQ(dynamic_cast<YRichText*>(clone.get()), nullptr);
}

TEST(RichTextParse, ImageMapProbesPastCollisions)
{
    YRichText document;
    // 0 and 0x01010101 share home slot 0; 65 codes cannot all fit.
    ASSERT_TRUE(document.SetImage(0, nullptr, nullptr));
    ASSERT_TRUE(document.SetImage(0x01010101, nullptr, nullptr));
    EXPECT_EQ(document.FindImage(0)->key, 0);
    EXPECT_EQ(document.FindImage(0x01010101)->key, 0x01010101);
    for (int32_t code = 1000; code < 1062; ++code) ASSERT_TRUE(document.SetImage(code, nullptr, nullptr)) << code;
    EXPECT_FALSE(document.SetImage(5000, nullptr, nullptr));
    EXPECT_EQ(document.FindImage(5000), nullptr);
}

TEST(RichTextParse, HostileMarkupStaysBounded)
{
    struct Hostile
    {
        const char* what;
        std::string markup;
    };
    std::string rows, sets, fan;
    for (int i = 0; i < 100000; ++i) rows += "<tr><td>";
    // A chain of ten thousand sets, each naming the next, and a fan-out that would double per level.
    for (int i = 0; i < 10000; ++i) sets += "<tagset name=s" + std::to_string(i) + "><s" + std::to_string(i + 1) + ">";
    sets += "</tagset><s0>x";
    for (int i = 0; i < 40; ++i)
        fan += "<tagset name=f" + std::to_string(i) + "><f" + std::to_string(i + 1) + "><f" + std::to_string(i + 1) + ">";
    fan += "<tagset name=f40><b></tagset><f0>x";
    const Hostile cases[] = {
        {"deep rows", rows + "x" + std::string(300000, 'y')},
        {"deep styles", std::string(1 << 20, ' ') + [] { std::string s; for (int i = 0; i < 200000; ++i) s += "<b><ci>"; return s; }()},
        {"unclosed", "<tr height=<td width=\"100%<p fill="},
        {"one megabyte of text", std::string(1 << 20, 'a')},
        {"set chain", sets},
        {"set fan-out", fan},
    };
    for (const Hostile& h : cases)
    {
        YRichText document;
        try
        {
            document.SetText(YString::FromCString(h.markup.c_str()));
        }
        catch (const YException&)
        {
            // The reader may refuse broken markup; it must not run away.
        }
        // The tree it built can be copied, measured and destroyed without deep recursion.
        const YRichText copy(document);
        EXPECT_LE(copy.children.size(), size_t(1 << 20)) << h.what;
    }
    YRichText deep;
    deep.SetText(YString::FromCString(rows.c_str()));
    int depth = 0;
    const YRichTextElement* e = &deep;
    while (auto* g = dynamic_cast<const YRichTextGroup*>(e))
    {
        if (g->children.empty()) break;
        e = g->children.front().get();
        ++depth;
    }
    EXPECT_EQ(depth, 2 * YRichText::kMaxRowNesting);
}
}  // namespace RichTextParseTest
