// Help markup turned into HTML for the documentation pages, and the icon references resolved.
#include "gui/controls/YHelpHTML.h"

#include "ControlFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace YHelpHTMLTest
{
using ControlFixture::Text;

namespace
{
std::string Convert(const char* markup) { return Text(ConvertHelpMarkupToHTML(YString::FromCString(markup))); }

std::string Icons(const char* markup)
{
    YString text = YString::FromCString(markup);
    ReplaceIconReferences(text);
    return Text(text);
}
}  // namespace

TEST(HelpHTML, TagsBecomeSpansBreaksAndHeadings)
{
    const struct
    {
        const char* markup;
        const char* html;
    } cases[] = {
        {"<NAME>Gain</Name>", "<span class=\"name\">Gain</span>"},
        {"a<p>b</p>c", "a<br />bc"},
        {"<shortcutnop>F1</shortcutnop>", "<span class=\"shortcutnop\">F1</span>"},
        {"<shortcut>F1</shortcut>", "<span class=\"shortcut\">F1</span>"},
        {"<l3>Title</l3>", "<h2>Title</h2>"},
        {"<l1>A</l1><l2>B</l2><header1>C</header1><header2>D</header2>", "<h3>A</h3><h2>B</h2><h3>C</h3><h2>D</h2>"},
        {"<b>bold</b> <s/><left>", "<b>bold</b> <s/><left>"},
        {"<control>x</control><value>1</value><range>2</range><reference>r</reference><symbol>s</symbol>",
         "<span class=\"control\">x</span><span class=\"value\">1</span><span class=\"range\">2</span>"
         "<span class=\"reference\">r</span><span class=\"symbol\">s</span>"},
        {"<example>e</example><cred>r</cred><cblue>b</cblue><cgreen>g</cgreen><module>m</module>",
         "<span class=\"example\">e</span><span class=\"cred\">r</span><span class=\"cblue\">b</span>"
         "<span class=\"cgreen\">g</span><span class=\"module\">m</span>"},
        {"<p><p></p>", "<br /><br />"},
        {"a < b & c > d\n<img icon>", "a < b & c > d\n<img icon>"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Convert(c.markup), c.html) << c.markup;

    // A long help text converts in one pass per tag.
    std::string longText, expected;
    for (int i = 0; i < 20000; ++i)
    {
        longText += "<p><name>x</name>";
        expected += "<br /><span class=\"name\">x</span>";
    }
    EXPECT_EQ(Convert(longText.c_str()), expected);
}

TEST(HelpHTML, IconReferencesBecomeThisUnlessACapitalOrDigitFollows)
{
    const struct
    {
        const char* text;
        const char* result;
    } cases[] = {
        {"<img icon> sets the gain.", "This sets the gain."},
        {"<img icon> Gain sets the level.", " Gain sets the level."},
        {"Turn <img icon>.", "Turn This."},
        {"Press <img icon>", "Press This"},
        {"<IMG ICON=\"knob\"> 3 dB", " 3 dB"},
        {"<img icon>\n\tlowers", "This\n\tlowers"},
        {"<img icon><img icon>", "ThisThis"},
        {"no icon here", "no icon here"},
        // No ">" after the reference: the work ends and the text stays as it is from there.
        {"<img icon> turns. <img icon", "This turns. <img icon"},
        {"<img icon", "<img icon"},
        // Removing a reference can join another one together; it is found as well.
        {"<img <img icon>Icon>.", "This."},
    };
    for (const auto& c : cases) EXPECT_EQ(Icons(c.text), c.result) << c.text;
}

TEST(HelpHTML, TitleIconsAreReplacedAndAnUnterminatedOneEndsTheWork)
{
    int made = 0;
    auto picture = [&] {
        ++made;
        return YString("<img src=\"i.png\" icon/>");  // holds "icon" but not "<img icon"
    };
    YString title("<img icon=\"x\"> Gain <IMG ICON>");
    EXPECT_TRUE(ReplaceTitleIcons(title, picture));
    EXPECT_EQ(Text(title), "<img src=\"i.png\" icon/> Gain <img src=\"i.png\" icon/>");
    EXPECT_EQ(made, 2);

    YString open("Gain <img icon");
    EXPECT_FALSE(ReplaceTitleIcons(open, picture));
    EXPECT_EQ(Text(open), "Gain <img icon");
    EXPECT_EQ(made, 2);
}
}  // namespace YHelpHTMLTest
