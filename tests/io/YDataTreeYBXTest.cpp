// The YBX binary form byte for byte, its reader's rejections, and the loader that recognises
// every stored form.
#include "support/Oracle.h"
#include "support/TempFolder.h"
#include "TreeTestUtil.h"
#include "io/YFileStream.h"

#include <zlib.h>

namespace data_tree_ybx_test
{
namespace
{
// Bytes from a text of hexadecimal pairs and quoted ASCII runs: "00 'YBX' 58".
std::string B(const std::string& pattern)
{
    std::string out;
    for (size_t i = 0; i < pattern.size();)
    {
        if (pattern[i] == ' ')
            ++i;
        else if (pattern[i] == '\'')
        {
            const size_t end = pattern.find('\'', i + 1);
            out += pattern.substr(i + 1, end - i - 1);
            i = end + 1;
        }
        else
        {
            out += char(std::stoi(pattern.substr(i, 2), nullptr, 16));
            i += 2;
        }
    }
    return out;
}

std::string SavedYBX(const YDataTreeNode& node, bool compress = false)
{
    YMemoryStream out;
    node.SaveYBX(out, compress);
    return Bytes(out);
}

std::string Inflated(const std::string& z)
{
    std::string out(1 << 20, '\0');
    uLongf n = uLongf(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(z.data()), uLong(z.size())) != Z_OK)
        return "<not zlib>";
    out.resize(n);
    return out;
}

YVariant Typed(int type, int64_t value)
{
    YVariant v;
    switch (type)
    {
    case YVariant::kInt64: v.SetInt64(value); break;
    case YVariant::kInt32: v.SetInt(int32_t(value)); break;
    case YVariant::kInt16: v.SetInt16(int16_t(value)); break;
    default: v.SetInt8(int8_t(value)); break;
    }
    return v;
}

YException ReadError(const std::string& bytes)
{
    YDataTreeNode node;
    BytesStream stream(bytes);
    return Thrown([&] { node.ReadYBX(stream); });
}

struct DisableYBX
{
    DisableYBX() { YDataTreeNode::SetDisableYBX(true); }
    ~DisableYBX() { YDataTreeNode::SetDisableYBX(false); }
};
}

TEST(YDataTreeYBX, LoneRoot)
{
    YDataTreeNode root(S("a"));
    EXPECT_EQ(SavedYBX(root), B("00 'YBX' 'X' 'a' 00 '~'"));
    EXPECT_EQ(Inflated(SavedYBX(root, true)), B("00 'YBX' 'X' 'a' 00 '~'"));
}

TEST(YDataTreeYBX, IntegersTakeTheNarrowestTag)
{
    struct Case { int type; int64_t value; const char* bytes; int readType; };
    const Case cases[] = {
        {YVariant::kInt32, 300, "'2' 2C 01", YVariant::kInt16},
        {YVariant::kInt32, -1, "'1' FF", YVariant::kInt8},
        {YVariant::kInt64, 70000, "'4' 70 11 01 00", YVariant::kInt32},
        {YVariant::kInt64, 100, "'1' 64", YVariant::kInt8},
        {YVariant::kInt64, 5000000000, "'8' 00 F2 05 2A 01 00 00 00", YVariant::kInt64},
        {YVariant::kInt64, -129, "'2' 7F FF", YVariant::kInt16},
        {YVariant::kInt16, 127, "'1' 7F", YVariant::kInt8},
        {YVariant::kInt16, -128, "'1' 80", YVariant::kInt8},
        {YVariant::kInt32, 32768, "'4' 00 80 00 00", YVariant::kInt32},
        {YVariant::kInt8, 0, "'1' 00", YVariant::kInt8},
        {YVariant::kInt64, INT64_MIN, "'8' 00 00 00 00 00 00 00 80", YVariant::kInt64},
    };
    for (const Case& c : cases)
    {
        YDataTreeNode root(S("n"));
        root.SetAttribute(Key("v"), Typed(c.type, c.value));
        const std::string bytes = SavedYBX(root);
        EXPECT_EQ(bytes, B("00 'YBX' 'X' 'n' 00 'A' 'v' 00 " + std::string(c.bytes) + " '~'")) << c.value;
        YDataTreeNode back;
        BytesStream stream(bytes);
        back.ReadYBX(stream);
        const YVariant& v = back.GetAttribute(Key("v"));
        EXPECT_EQ(v.GetType(), c.readType) << c.value;
        EXPECT_EQ(v.AsInt64(), c.value);
    }
}

TEST(YDataTreeYBX, OtherValueForms)
{
    struct Case { const char* what; YVariant value; const char* bytes; };
    YVariant f, d, latin, euro, narrow, empty, plain, packed;
    f.SetFloat(1.5f);
    d.SetDouble(-0.25);
    latin.SetText(W(u"\u00e9"));
    euro.SetText(W(u"\u20ac"));
    narrow.SetText(YString("abc"));
    plain.SetBinary("xyz", 3, false);
    packed.SetBinary("xyz", 3, true);
    const std::string stored(reinterpret_cast<const char*>(packed.GetBinary()->m_Data), size_t(packed.GetBinary()->m_Size));
    std::string count(4, '\0');
    count[0] = char(stored.size());
    const Case cases[] = {
        {"float", f, "'f' 00 00 C0 3F"},
        {"double", d, "'d' 00 00 00 00 00 00 D0 BF"},
        {"latin-1 text", latin, "'s' E9 00"},
        {"utf-8 text", euro, "'u' 03 00 00 00 E2 82 AC"},
        {"8-bit text", narrow, "'s' 'abc' 00"},
        {"empty text", empty, "'s' 00"},
        {"bytes", plain, "'b' 03 00 00 00 'xyz'"},
    };
    for (const Case& c : cases)
    {
        YDataTreeNode root(S("n"));
        root.SetAttribute(Key("v"), c.value);
        const std::string bytes = SavedYBX(root);
        EXPECT_EQ(bytes, B("00 'YBX' 'X' 'n' 00 'A' 'v' 00 " + std::string(c.bytes) + " '~'")) << c.what;
        YDataTreeNode back;
        BytesStream stream(bytes);
        back.ReadYBX(stream);
        EXPECT_EQ(back.GetAttribute(Key("v")).Compare(c.value), 0) << c.what;
        EXPECT_EQ(back.GetAttribute(Key("v")).GetType(), c.value.GetType()) << c.what;
    }
    // Compressed bytes are stored as the variant keeps them, with the 'z' tag.
    YDataTreeNode root(S("n"));
    root.SetAttribute(Key("v"), packed);
    EXPECT_EQ(SavedYBX(root), B("00 'YBX' 'X' 'n' 00 'A' 'v' 00 'z'") + count + stored + "~");
    YDataTreeNode back;
    BytesStream stream(SavedYBX(root));
    back.ReadYBX(stream);
    EXPECT_TRUE(back.GetAttribute(Key("v")).IsCompressed());
    YMemoryStream out;
    back.GetAttribute(Key("v")).WriteBinaryTo(out, false, true, 100);
    EXPECT_EQ(Bytes(out), "xyz");
}

TEST(YDataTreeYBX, TreeLayout)
{
    YDataTreeNode root(S("root"));
    root.m_Value = Int(0);  // a number always has its 'V'
    YDataTreeNode* a = root.AddSubItem(S("a"));
    a->SetAttribute(Key("k"), Text(S("t")));
    a->AddSubItem(S("b"))->m_Value = Text(S("x"));
    root.AddSubItem(S("c"));  // the empty text has no 'V'
    // Names: 8-bit as they are, UTF-16 one byte per character (base letters above 255).
    root.AddSubItem(W(u"\u00e4\u0101"))->SetAttribute(YHashedKey::FromText(W(u"k\u0107")), Int(1));
    EXPECT_EQ(SavedYBX(root), B("00 'YBX' 'X' 'root' 00 'V' '1' 00"
                                " 'X' 'a' 00 'A' 'k' 00 's' 't' 00 'X' 'b' 00 'V' 's' 'x' 00 '/' '/'"
                                " 'X' 'c' 00 '/'"
                                " 'X' E4 'a' 00 'A' 'kc' 00 '1' 01 '/' '~'"));
}

TEST(YDataTreeYBX, KeyNamesLoseTheirBlanks)
{
    YDataTreeNode node;
    BytesStream stream(B("00 'YBX' 'X' 'n' 00 'A' 'my key' 00 '1' 05 'A' ' a' 09 'b' 00 '1' 06 '~'"));
    node.ReadYBX(stream);
    EXPECT_EQ(Utf8(node.m_Attributes.m_First->m_Key.m_Name), "mykey");
    EXPECT_EQ(node.GetAttribute(Key("MYKEY")).AsInt(), 5);
    EXPECT_EQ(node.GetAttribute(Key("ab")).AsInt(), 6);
}

TEST(YDataTreeYBX, BytesAfterTheEndAreNotRead)
{
    YDataTreeNode node;
    BytesStream stream(B("00 'YBX' 'X' 'n' 00 '~' 'garbage' FF"));
    node.ReadYBX(stream);
    EXPECT_EQ(Utf8(node.m_Name), "n");
}

TEST(YDataTreeYBX, Rejections)
{
    const std::string head = B("00 'YBX' 'X' 'n' 00");
    struct Case { std::string bytes; const char* message; };
    const Case cases[] = {
        {B("00 'YBX'"), "YBX data ends before its end command."},
        {B("00 'YB'"), "Not an YBX file."},
        {B("01 'YBX' 'X' 'n' 00 '~'"), "Not an YBX file."},
        {head + "/~", "Incorrect YBX ending."},
        {head, "YBX data ends before its end command."},
        {head + B("'X' 's' 00 '~'"), "Unexpected YBX end."},
        {B("00 'YBX' '~'"), "Unexpected YBX end."},
        {B("00 'YBX' 'V' '1' 01 '~'"), "YBX data has a command before its first element."},
        {B("00 'YBX' '/'"), "YBX data has a command before its first element."},
        {head + "Q", "Incorrect YBX command identifier."},
        {B("00 'YBX' 'X' 'n'"), "Not a terminated string for GetStringLength."},
        {B("00 'YBX' 'X'"), "Invalid buffer GetStringLength call."},
        {head + B("'V' '!' '~'"), "Unknown variant type."},
        {head + B("'V' 'q' '~'"), "Unknown variant type."},
        {head + B("'V' 'u' FF FF FF FF '~'"), "Data range not available."},
        {head + B("'V' 'u' 05 00 00 00 'ab'"), "Data range not available."},
        {head + B("'V' 'b' 00 00 00 80 '~'"), "Data range not available."},
        {head + B("'V' 'B' 00 00 00 00 00 00 00 80 '~'"), "Data range not available."},
        {head + B("'V' 'Z' FF FF FF FF FF FF FF 7F '~'"), "Data range not available."},
        {head + B("'V' '4' 01 02"), "YBX value lies beyond the end of the data."},
        {head + B("'V' 'd' 01 02 03 04 05 06 07"), "YBX value lies beyond the end of the data."},
        {head + B("'V'"), "YBX value lies beyond the end of the data."},
        {head + B("'V' 's' 'abc'"), "Not a terminated string for GetStringLength."},
    };
    for (const Case& c : cases)
    {
        const YException e = ReadError(c.bytes);
        EXPECT_EQ(MessageOf(e), c.message) << c.message;
        EXPECT_EQ(e.GetCode(), 0) << c.message;
    }
}

// Every stored form of a tree, named: plain and compressed YBX, plain XML (compact or indented)
// and compressed XML, and the "$" text form.
static std::vector<std::pair<std::string, std::string>> StoredForms(const YDataTreeNode& tree, bool compactXML = true)
{
    std::vector<std::pair<std::string, std::string>> forms;
    YMemoryStream s1, s2, s3, s4;
    tree.SaveYBX(s1, false);
    forms.push_back({"plain YBX", Bytes(s1)});
    tree.SaveYBX(s2, true);
    forms.push_back({"compressed YBX", Bytes(s2)});
    tree.SaveXML(s3, false, compactXML);
    forms.push_back({"plain XML", Bytes(s3)});
    tree.SaveXML(s4, true, true);
    forms.push_back({"compressed XML", Bytes(s4)});
    YString text;
    tree.SaveToText(text);
    forms.push_back({"text", Utf8(text)});
    return forms;
}

TEST(YDataTreeYBX, NestingIsBounded)
{
    const std::string refused = "The data tree is nested more than 256 levels deep.";
    // The root and `elements - 1` sub-items, each inside the one before.
    auto nested = [](int elements) {
        std::string bytes = B("00 'YBX'");
        for (int i = 0; i < elements; ++i) bytes += B("'X' 'd' 00");
        return bytes + std::string(size_t(elements - 1), '/') + "~";
    };
    const int most = YDataTreeNode::kMaxLoadDepth;
    YDataTreeNode node;
    BytesStream stream(nested(most + 1));
    node.ReadYBX(stream);
    EXPECT_EQ(node.CountSubItemsDeep(S("d")), most);
    EXPECT_EQ(MessageOf(ReadError(nested(most + 2))), refused);
    EXPECT_EQ(MessageOf(ReadError(nested(100000))), refused);
    // XML is bounded the same way.
    auto xml = [](int elements) {
        std::string text;
        for (int i = 0; i < elements; ++i) text += "<d>";
        return text;
    };
    YDataTreeNode deep;
    BytesStream fits(xml(most + 1));
    deep.ReadXML(fits);
    EXPECT_EQ(deep.CountSubItemsDeep(S("d")), most);
    BytesStream tooDeep(xml(most + 2));
    EXPECT_EQ(MessageOf(Thrown([&] { deep.ReadXML(tooDeep); })), refused);
}

// Loading tries one form after another; too deep a tree in any of them refuses the whole load
// instead of counting as "another form" and ending as an empty tree.
TEST(YDataTreeYBX, LoadRefusesTooDeepATreeInEveryForm)
{
    for (const int levels : {YDataTreeNode::kMaxLoadDepth, YDataTreeNode::kMaxLoadDepth + 1})
    {
        YDataTreeNode tree(S("State"));
        YDataTreeNode* node = &tree;
        for (int i = 0; i < levels; ++i) node = node->AddSubItem(S("d"));
        for (const auto& [what, bytes] : StoredForms(tree))
        {
            YDataTreeNode loaded;
            BytesStream in(bytes);
            if (levels <= YDataTreeNode::kMaxLoadDepth)
            {
                loaded.Load(in);
                EXPECT_EQ(loaded.Compare(tree), 0) << what;
                continue;
            }
            EXPECT_EQ(MessageOf(Thrown([&] { loaded.Load(in); })), "The data tree is nested more than 256 levels deep.") << what;
            EXPECT_TRUE(loaded.m_Name.IsEmpty()) << what;
            EXPECT_EQ(loaded.m_SubItems.m_Count, 0) << what;
        }
    }
}

TEST(YDataTreeYBX, LoadReadsEveryForm)
{
    YDataTreeNode tree(S("State"));
    tree.SetAttribute(Key("Version"), Int(3));
    tree.SetAttribute(Key("Name"), Text(W(u"Vocal \u20ac take")));
    YDataTreeNode* module = tree.AddSubItem(S("Module"));
    module->SetAttribute(Key("Depth"), Text(S("0.5")));
    module->SetValueData("\x00\x01\x02", 3, false);
    tree.AddSubItem(S("Empty"));

    std::vector<std::pair<std::string, std::string>> forms = StoredForms(tree, false);
    const std::string& text = forms[4].second;
    EXPECT_EQ(text[0], '$');
    EXPECT_EQ(text.find('\n'), std::string::npos);
    YMemoryStream xml;
    tree.SaveXML(xml, false, false);
    forms.push_back({"text of XML", "$" + Utf8(YStream::ToBase64Text(xml, true, false)) + "\nmore lines"});
    for (const auto& [what, bytes] : forms)
    {
        YDataTreeNode loaded(S("old name"));
        loaded.AddSubItem(S("old"));
        // A stream that starts elsewhere: the load starts at the stream's position.
        BytesStream stream("prefix" + bytes);
        stream.Seek(6, YStream::kFromStart);
        loaded.Load(stream);
        EXPECT_EQ(loaded.Compare(tree), 0) << what;
        EXPECT_EQ(Utf8(loaded.m_Name), "State") << what;
    }
}

TEST(YDataTreeYBX, LoadOfUnrecognisedData)
{
    YDataTreeNode node(S("kept?"));
    node.AddSubItem(S("old"));
    BytesStream hello("hello");
    node.Load(hello);  // no exception
    EXPECT_TRUE(node.m_Name.IsEmpty());
    EXPECT_EQ(node.m_SubItems.m_Count, 0);
    // XML that fails part-way leaves what the plain XML attempt read.
    BytesStream broken("<a><b/><c></d>");
    node.Load(broken);
    EXPECT_EQ(Utf8(node.m_Name), "a");
    EXPECT_EQ(node.m_SubItems.m_Count, 2);
    BytesStream empty("");
    EXPECT_EQ(MessageOf(Thrown([&] { node.Load(empty); })), "Could not read the required data from stream.");
    BytesStream dollar("$");
    EXPECT_EQ(MessageOf(Thrown([&] { node.Load(dollar); })), "Could not load a line from stream.");
}

TEST(YDataTreeYBX, FilesAndTheDisableSwitch)
{
    TempFolder folder;
    const YString path = S((folder / "tree.ybx").c_str());
    YDataTreeNode tree(S("Config"));
    tree.AddSubItem(S("Item"))->SetAttribute(Key("on"), Int(1));
    tree.SaveYBXFile(path, true);
    EXPECT_EQ(Inflated(ReadFileBytes(folder / "tree.ybx")), SavedYBX(tree));
    YDataTreeNode loaded;
    loaded.LoadFile(path);
    EXPECT_EQ(loaded.Compare(tree), 0);
    {
        DisableYBX off;
        EXPECT_TRUE(YDataTreeNode::IsYBXDisabled());
        tree.SaveYBXFile(path, false);
        EXPECT_EQ(ReadFileBytes(folder / "tree.ybx").rfind("<?xml", 0), 0u);
        YMemoryStream memory;
        tree.SaveYBX(memory, false);
        EXPECT_EQ(Bytes(memory).rfind("<?xml", 0), 0u);
        YDataTreeNode xml;
        xml.LoadFile(path);
        EXPECT_EQ(xml.Compare(tree), 0);
    }
    EXPECT_FALSE(YDataTreeNode::IsYBXDisabled());
    tree.SaveYBXFile(path, false);
    EXPECT_EQ(ReadFileBytes(folder / "tree.ybx"), SavedYBX(tree));
    EXPECT_EQ(Thrown([&] { loaded.LoadFile(S((folder / "missing.ybx").c_str())); }).GetCode(), 257);
}
}  // namespace data_tree_ybx_test
