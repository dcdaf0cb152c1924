// Loading under bounds: compressed forms that inflate past the byte limit and trees with more
// nodes and attributes than the node limit are refused with a YException at once (no other form
// is tried) and leave the node empty; a failed allocation inside a loader becomes a YException.
// The bombs are small and scaled to small limits passed explicitly; the defaults are the same
// code with larger numbers.
#include "TreeTestUtil.h"

#include <zlib.h>

#include <cstring>
#include <functional>
#include <vector>

namespace data_tree_load_limits_test
{
namespace
{
constexpr int64_t kByteLimit = int64_t(1) << 20;

std::string Deflated(const std::string& bytes)
{
    std::string out(compressBound(uLong(bytes.size())), '\0');
    uLongf n = uLongf(out.size());
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(bytes.data()),
                        uLong(bytes.size()), 9),
              Z_OK);
    out.resize(n);
    return out;
}

std::string SavedYBX(const YDataTreeNode& tree, bool compress)
{
    YMemoryStream out;
    tree.SaveYBX(out, compress);
    return Bytes(out);
}

// The "$" text line of the bytes.
std::string DollarText(const std::string& bytes)
{
    BytesStream stream(bytes);
    return Utf8(YStream::ToBase64Text(stream, true, true));
}

// Compressed forms whose data inflates to `size` bytes or a little more.
std::string XmlOneLine(size_t size) { return Deflated("<a>" + std::string(size, 'x') + "</a>"); }
std::string XmlManyLines(size_t size)
{
    std::string text = "<a>\n";
    while (text.size() < size) text += "some words of element text\n";
    return Deflated(text + "</a>\n");
}
std::string YbxLongName(size_t size)
{
    YDataTreeNode tree(YString::FromCString(std::string(size, 'n').c_str()));
    return SavedYBX(tree, true);
}

YDataTreeLoadLimits Limits(int64_t bytes, int64_t nodes)
{
    YDataTreeLoadLimits limits;
    limits.m_MaxInflatedBytes = bytes;
    limits.m_MaxNodes = nodes;
    return limits;
}

void ExpectEmpty(const YDataTreeNode& node, const std::string& what)
{
    EXPECT_TRUE(node.m_Name.IsEmpty()) << what;
    EXPECT_EQ(node.m_SubItems.m_Count, 0) << what;
    EXPECT_EQ(node.m_Attributes.m_Count, 0) << what;
    EXPECT_TRUE(node.m_Value.IsEmpty()) << what;
}

using Loader = std::function<void(YDataTreeNode&, YStream&, const YDataTreeLoadLimits&)>;
const Loader kLoad = [](YDataTreeNode& n, YStream& s, const YDataTreeLoadLimits& l) { n.Load(s, l); };
const Loader kLoadYBX = [](YDataTreeNode& n, YStream& s, const YDataTreeLoadLimits& l) { n.LoadYBX(s, l); };
const Loader kLoadXML = [](YDataTreeNode& n, YStream& s, const YDataTreeLoadLimits& l) { n.LoadXML(s, l); };
const Loader kReadYBX = [](YDataTreeNode& n, YStream& s, const YDataTreeLoadLimits& l) { n.ReadYBX(s, l); };
const Loader kReadXML = [](YDataTreeNode& n, YStream& s, const YDataTreeLoadLimits& l) { n.ReadXML(s, l); };

// The message of what loading the bytes threw into a node that held a tree before, which must
// be empty afterwards; "" when it loaded.
std::string Refusal(const std::string& bytes, const Loader& load, const YDataTreeLoadLimits& limits, const std::string& what)
{
    YDataTreeNode node(S("before"));
    node.AddSubItem(S("old"))->SetAttribute(Key("k"), Int(1));
    BytesStream stream(bytes);
    try
    {
        load(node, stream, limits);
    }
    catch (const YException& e)
    {
        EXPECT_EQ(e.GetCode(), YException::kIOError) << what;
        ExpectEmpty(node, what);
        return MessageOf(e);
    }
    EXPECT_FALSE(node.m_Name.IsEmpty()) << what;
    return "";
}

// A plain tree of `children` empty sub-items under a root with `attributes` attributes.
void Wide(YDataTreeNode& tree, int children, int attributes)
{
    tree.m_Name = S("root");
    for (int i = 0; i < attributes; ++i)
        tree.m_Attributes.Append(YDataTreeAttribute::New(Key(("k" + std::to_string(i)).c_str()), Int(i)));
    for (int i = 0; i < children; ++i) tree.AddSubItem(S("c"));
}

std::string SavedXML(const YDataTreeNode& tree, bool compress)
{
    YMemoryStream out;
    tree.SaveXML(out, compress, false);
    return Bytes(out);
}
}  // namespace

// Bombs of a few KB that inflate to four times the limit: every loader that reaches them refuses
// them with the inflater's message, and Load does not go on to try the other forms.
TEST(YDataTreeLoadLimits, CompressedBombsAreRefused)
{
    const size_t big = size_t(4 * kByteLimit);
    const std::string refused = "Compressed data inflates to more than 1048576 bytes.";
    struct Case { const char* what; std::string bytes; std::vector<Loader> loaders; };
    const Case cases[] = {
        {"XML, one long line", XmlOneLine(big), {kLoad, kLoadXML}},
        {"XML, long element text", XmlManyLines(big), {kLoad, kLoadXML}},
        {"YBX, long element name", YbxLongName(big), {kLoad, kLoadYBX}},
        {"$ text of YBX", DollarText(YbxLongName(big)), {kLoad}},
        {"$ text of XML", DollarText(XmlOneLine(big)), {kLoad}},
    };
    for (const Case& c : cases)
    {
        EXPECT_LT(c.bytes.size(), size_t(64) << 10) << c.what;
        for (size_t i = 0; i < c.loaders.size(); ++i)
            EXPECT_EQ(Refusal(c.bytes, c.loaders[i], Limits(kByteLimit, 1000), c.what), refused) << c.what << " " << i;
    }
}

// The same forms just below the limit load.
TEST(YDataTreeLoadLimits, CompressedDataUpToTheLimitLoads)
{
    const size_t fits = size_t(kByteLimit) - 100;
    const std::string forms[] = {XmlOneLine(fits), XmlManyLines(fits - 100), YbxLongName(fits - 100),
                                 DollarText(YbxLongName(fits - 100))};
    for (const std::string& bytes : forms) EXPECT_EQ(Refusal(bytes, kLoad, Limits(kByteLimit, 1000), "fits"), "");
    YDataTreeNode node;
    BytesStream stream(XmlOneLine(fits));
    node.Load(stream, Limits(kByteLimit, 1000));
    EXPECT_EQ(TextOf(node.m_Value), std::string(fits, 'x'));
}

// Nodes and attribute entries count together against the node limit, in every form; the count
// starts again for each form tried.
TEST(YDataTreeLoadLimits, TreesWithTooManyNodesAreRefused)
{
    const std::string refused = "The data tree has more than 1000 nodes and attributes.";
    struct Case { int children; int attributes; bool fits; } cases[] = {
        {999, 0, true}, {1000, 0, false}, {0, 999, true}, {0, 1000, false}, {499, 500, true}, {500, 500, false},
    };
    for (const Case& c : cases)
    {
        YDataTreeNode tree;
        Wide(tree, c.children, c.attributes);
        const std::string what = std::to_string(c.children) + " children, " + std::to_string(c.attributes) + " attributes";
        struct Form { std::string bytes; std::vector<Loader> loaders; } forms[] = {
            {SavedYBX(tree, false), {kLoad, kLoadYBX, kReadYBX}},
            {SavedYBX(tree, true), {kLoad, kLoadYBX}},
            {SavedXML(tree, false), {kLoad, kLoadXML, kReadXML}},
            {SavedXML(tree, true), {kLoad, kLoadXML}},
            {DollarText(SavedYBX(tree, true)), {kLoad}},
        };
        for (const Form& f : forms)
            for (const Loader& load : f.loaders)
                EXPECT_EQ(Refusal(f.bytes, load, Limits(kByteLimit, 1000), what), c.fits ? "" : refused) << what;
    }
    // ParseYBX on its own keeps the same count.
    YDataTreeNode tree;
    Wide(tree, 1000, 0);
    const std::string ybx = SavedYBX(tree, false);
    YBuffer data;
    data.Resize(int64_t(ybx.size()));
    std::memcpy(data.m_Data, ybx.data(), ybx.size());
    YDataTreeNode parsed;
    EXPECT_EQ(MessageOf(Thrown([&] { parsed.ParseYBX(data, 4, Limits(kByteLimit, 1000)); })), refused);
    ExpectEmpty(parsed, "ParseYBX");
    parsed.ParseYBX(data, 4, Limits(kByteLimit, 1001));
    EXPECT_EQ(parsed.m_SubItems.m_Count, 1000);
}

// The attributes of one tag are counted as they are made, before the tag ends.
TEST(YDataTreeLoadLimits, OneTagWithEndlessAttributesIsRefusedEarly)
{
    std::string xml = "<a";
    for (int i = 0; i < 5000; ++i) xml += " k=\"v\"";
    EXPECT_EQ(Refusal(xml, kReadXML, Limits(kByteLimit, 100), "no end"), "The data tree has more than 100 nodes and attributes.");
}

// An allocation that fails inside a loader comes out as the framework's exception, at any point
// of the data, and leaves the node empty.
TEST(YDataTreeLoadLimits, AllocationFailureBecomesAYException)
{
    RandomTrees random(3);
    YDataTreeNode tree;
    random.Fill(tree, 0);
    for (int i = 0; i < 20; ++i) random.Fill(*tree.AddSubItem(S("x")), 1);
    struct Form { std::string bytes; std::vector<Loader> loaders; } forms[] = {
        {SavedYBX(tree, false), {kLoad, kLoadYBX, kReadYBX}},
        {SavedYBX(tree, true), {kLoad, kLoadYBX}},
        {SavedXML(tree, false), {kLoad, kLoadXML, kReadXML}},
        {SavedXML(tree, true), {kLoad, kLoadXML}},
    };
    for (const Form& f : forms)
        for (int64_t failAt : {int64_t(0), int64_t(5), int64_t(f.bytes.size() / 2), int64_t(f.bytes.size()) - 1})
            for (const Loader& load : f.loaders)
            {
                const std::string& bytes = f.bytes;
                YDataTreeNode node(S("before"));
                FailingStream stream(bytes, failAt);
                const YException e = Thrown([&] { load(node, stream, YDataTreeLoadLimits()); });
                EXPECT_EQ(MessageOf(e), "Not enough memory to load the data tree.") << failAt;
                EXPECT_EQ(e.GetCode(), YException::kGeneral);
                ExpectEmpty(node, "allocation failure");
            }
}
}  // namespace data_tree_load_limits_test
