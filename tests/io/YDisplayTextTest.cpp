#include "io/YDisplayText.h"

#include "TestText.h"

#include <gtest/gtest.h>

namespace display_text_test
{
namespace
{
YString Text(const std::u16string& chars)
{
    YString text;
    text.AppendUTF16(chars.data(), int32_t(chars.size()));
    return text;
}
}  // namespace

TEST(CapitalizedText, TrimsAndCapitalisesOnlyAsciiLowerCase)
{
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"warm vocal", u"Warm vocal"},
        {u"  \t soft lead \n", u"Soft lead"},
        {u"Already", u"Already"},
        {u"zed", u"Zed"},
        {u"1st take", u"1st take"},
        {u"\u00e9t\u00e9", u"\u00e9t\u00e9"},  // accented letters stay as they are
        {u"   ", u""},
        {u"", u""},
        {u"a", u"A"},
    };
    for (const auto& [in, expected] : cases)
    {
        SCOPED_TRACE(Utf8Of(in));
        const YString input = Text(in);
        EXPECT_EQ(U16(CapitalizedText(input)), expected);
        EXPECT_EQ(U16(input), in);  // the argument is not changed
    }
}

TEST(MarkupToPlainText, StripsTagsBreaksAndEntitiesInOrder)
{
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"plain text", u"plain text"},
        {u"one<br />two<br/>three<br>four", u"one\ntwo\nthree\nfour"},
        {u"<b>Bold</b> and <i class=\"x\">italic</i>", u"Bold and italic"},
        {u"a > b", u"a  b"},                  // a stray '>' goes
        {u"a < b", u"a < b"},                 // a '<' without a later '>' stays
        {u"x <y> z <w", u"x  z <w"},
        {u"&lt;b&gt; &amp; &quot;q&quot; &apos;", u"<b> & \"q\" '"},  // decoded after the tags went
        {u"line&#10;next", u"line\nnext"},
        {u"a&nbsp;b", u"a b"},
        {u"&amp;nbsp;", u" "},                // the non-breaking space comes last
        {u"&copy; 2026", u"&copy; 2026"},     // other references stay
        {u"<p>Pitch</p><br>Speed", u"Pitch\nSpeed"},
        {u"", u""},
    };
    for (const auto& [in, expected] : cases)
    {
        SCOPED_TRACE(Utf8Of(in));
        YString text = Text(in);
        MarkupToPlainText(text);
        EXPECT_EQ(U16(text), expected);
    }
}
}  // namespace display_text_test
