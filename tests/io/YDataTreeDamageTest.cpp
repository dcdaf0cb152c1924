// Damaged stored trees: every prefix and random byte changes of YBX, XML and text chunks load as
// a tree or fail with YException, never anything else (run under the sanitizer build to catch
// reads out of bounds).
#include "TreeTestUtil.h"

#include <vector>

namespace data_tree_damage_test
{
namespace
{
// Loads the bytes with each reader; returns false (and reports) when something other than a
// YException came out. A tree that loads is walked through the writers and a copy.
bool LoadsOrThrowsYException(const std::string& bytes, const char* what)
{
    for (int reader = 0; reader < 3; ++reader)
    {
        try
        {
            YDataTreeNode node(S("before"));
            BytesStream stream(bytes);
            if (reader == 0) node.Load(stream);
            if (reader == 1) node.ReadYBX(stream);
            if (reader == 2) node.ReadXML(stream);
            YMemoryStream out;
            node.SaveYBX(out, false);
            if (!node.m_Name.IsEmpty()) node.SaveXML(out, false, true);
            YDataTreeNode copy;
            copy.Assign(node);
            if (copy.Compare(node) != 0) ADD_FAILURE() << what << ": a copy differs";
        }
        catch (const YException&)
        {
        }
        catch (...)
        {
            ADD_FAILURE() << what << ": reader " << reader << " threw something other than YException";
            return false;
        }
    }
    return true;
}

// A tree with every kind of value, about 2 KB as YBX.
void Sample(YDataTreeNode& tree)
{
    RandomTrees random(99);
    tree.m_Name = S("State");
    tree.SetAttribute(Key("Version"), Int(7));
    for (int i = 0; i < 6; ++i)
    {
        YDataTreeNode* module = tree.AddSubItem(S("Module"));
        module->SetAttribute(Key("Type"), Text(W(u"Velmora \u20ac")));
        for (int k = 0; k < 4; ++k)
        {
            YHashedKey key;
            key.Set(YString::FromCString(("p" + std::to_string(k)).c_str()));
            module->SetAttribute(key, random.Value(true));
        }
        module->AddSubItem(S("Data"))->m_Value = random.Value(false);
    }
}

std::vector<std::pair<std::string, std::string>> Chunks()
{
    YDataTreeNode tree;
    Sample(tree);
    YMemoryStream a, b, c, d;
    tree.SaveYBX(a, false);
    tree.SaveYBX(b, true);
    tree.SaveXML(c, false, false);
    tree.SaveXML(d, true, true);
    YString text;
    tree.SaveToText(text);
    return {{"YBX", Bytes(a)}, {"compressed YBX", Bytes(b)}, {"XML", Bytes(c)}, {"compressed XML", Bytes(d)}, {"text", Utf8(text)}};
}
}

TEST(YDataTreeDamage, EveryPrefix)
{
    for (const auto& [what, bytes] : Chunks())
    {
        ASSERT_GT(bytes.size(), 300u) << what;
        for (size_t n = 0; n < bytes.size(); ++n)
            if (!LoadsOrThrowsYException(bytes.substr(0, n), what.c_str())) return;
    }
}

TEST(YDataTreeDamage, RandomByteChanges)
{
    std::mt19937 rng(4242);
    for (const auto& [what, bytes] : Chunks())
        for (int round = 0; round < 300; ++round)
        {
            std::string damaged = bytes;
            const int changes = 1 + int(rng() % 4);
            for (int k = 0; k < changes; ++k)
            {
                const size_t at = rng() % damaged.size();
                if (rng() % 2)
                    damaged[at] = char(damaged[at] ^ (1 << (rng() % 8)));
                else
                    damaged[at] = char(rng());
            }
            if (!LoadsOrThrowsYException(damaged, what.c_str())) return;
        }
}

TEST(YDataTreeDamage, RandomCommandStreams)
{
    // Short streams built from the YBX alphabet reach every branch of the reader.
    static const char alphabet[] = {'X', 'A', 'V', '/', '~', 0, 'a', '1', '2', '4', '8', 'f', 'd', 's', 'u', 'b', 'z',
                                    'B', 'Z', '!', char(0xFF), char(0x80), 3, 1};
    std::mt19937 rng(17);
    for (int round = 0; round < 20000; ++round)
    {
        std::string bytes("\0YBX", 4);
        const int n = int(rng() % 40);
        for (int k = 0; k < n; ++k) bytes += alphabet[rng() % sizeof(alphabet)];
        YDataTreeNode node;
        BytesStream stream(bytes);
        try
        {
            node.ReadYBX(stream);
        }
        catch (const YException&)
        {
        }
    }
}

TEST(YDataTreeDamage, RandomMarkup)
{
    static const char* pieces[] = {"<", ">", "/", "=", "\"", "!", "?", "a", "b", " ", "\n", "&amp;", "&", "<!--", "-->",
                                   "<![CDATA[", "]]>", "<?xml", "encoding=\"utf16\"", "x=1", "\xc3", "\xa9", "'"};
    std::mt19937 rng(23);
    for (int round = 0; round < 20000; ++round)
    {
        std::string xml;
        const int n = int(rng() % 30);
        for (int k = 0; k < n; ++k) xml += pieces[rng() % (sizeof(pieces) / sizeof(pieces[0]))];
        YDataTreeNode node;
        BytesStream stream(xml);
        try
        {
            node.ReadXML(stream);
        }
        catch (const YException&)
        {
        }
    }
}
}  // namespace data_tree_damage_test
