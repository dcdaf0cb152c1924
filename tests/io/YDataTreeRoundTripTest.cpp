// Random trees holding every value type through every stored form, and back.
#include "support/Oracle.h"
#include "TreeTestUtil.h"

#include <vector>

namespace data_tree_round_trip_test
{
namespace
{
struct Forms
{
    std::string ybx, ybxCompressed, xml, xmlCompressed, text;
};

// The plain forms only, or every form.
Forms Save(const YDataTreeNode& tree, bool all)
{
    Forms f;
    YMemoryStream a, c;
    tree.SaveYBX(a, false);
    tree.SaveXML(c, false, false);
    f.ybx = Bytes(a);
    f.xml = Bytes(c);
    if (!all) return f;
    YMemoryStream b, d;
    tree.SaveYBX(b, true);
    tree.SaveXML(d, true, true);
    f.ybxCompressed = Bytes(b);
    f.xmlCompressed = Bytes(d);
    YString text;
    tree.SaveToText(text);
    f.text = Utf8(text);
    return f;
}

void Load(YDataTreeNode& node, const std::string& bytes)
{
    BytesStream stream(bytes);
    node.Load(stream);
}
}

TEST(YDataTreeRoundTrip, ThousandRandomTreesThroughEveryForm)
{
    RandomTrees random(20240611);
    std::vector<std::string> xmlSamples;
    int types[8] = {};
    for (int i = 0; i < 1000; ++i)
    {
        YDataTreeNode tree;
        random.Fill(tree, 0);
        YDataTreeWalker walker;
        walker.Begin(tree);
        while (walker.Next())
        {
            const YDataTreeNode* n = walker.GetCurrent();
            ++types[n->m_Value.GetType()];
            for (const YDataTreeAttribute* e = n->m_Attributes.m_First; e; e = e->m_Next) ++types[e->m_Value.GetType()];
        }
        const Forms forms = Save(tree, true);
        const std::pair<const char*, const std::string*> all[] = {
            {"YBX", &forms.ybx}, {"compressed YBX", &forms.ybxCompressed}, {"XML", &forms.xml},
            {"compressed XML", &forms.xmlCompressed}, {"text", &forms.text},
        };
        for (const auto& [what, bytes] : all)
        {
            YDataTreeNode loaded;
            Load(loaded, *bytes);
            ASSERT_EQ(loaded.Compare(tree), 0) << what << " of tree " << i << "\n" << forms.xml;
            // Saving what was loaded gives the same bytes again: nothing was lost or changed.
            // (XML keeps only texts, so only the trees read from YBX give the same YBX.)
            const Forms again = Save(loaded, false);
            const bool binary = bytes == &forms.ybx || bytes == &forms.ybxCompressed || bytes == &forms.text;
            EXPECT_TRUE(!binary || again.ybx == forms.ybx) << what << " of tree " << i;
            EXPECT_EQ(again.xml, forms.xml) << what << " of tree " << i;
        }
        if (i % 50 == 0) xmlSamples.push_back(forms.xml);
    }
    for (int t = 0; t < 8; ++t) EXPECT_GT(types[t], 100) << "type " << t;

    // Every sample of the XML we write is well-formed for libxml2 as well.
    if (RunOracle("command -v xmllint").status != 0) GTEST_SKIP() << "xmllint is not installed";
    std::string paths;
    for (size_t k = 0; k < xmlSamples.size(); ++k)
    {
        const std::string path = TempPath("random" + std::to_string(k) + ".xml");
        WriteFileBytes(path, xmlSamples[k]);
        paths += " '" + path + "'";
    }
    const OracleResult lint = RunOracle("xmllint --noout" + paths + " 2>&1");
    EXPECT_EQ(lint.status, 0) << lint.out;
    EXPECT_EQ(lint.out, "");
    RunOracle("rm -f" + paths);
}
}  // namespace data_tree_round_trip_test
