// Resource libraries: the stream format, look-up by name, resource streams, and rejection of
// damaged libraries.
#include "io/ResourceLibraryFixture.h"

#include <vector>

namespace resource_library_test
{
using namespace resource_fixture;

namespace
{
std::string ReadAll(YStream& stream)
{
    std::string out;
    char piece[7];
    for (int64_t n; (n = stream.Read(piece, sizeof(piece))) > 0;) out.append(piece, size_t(n));
    return out;
}

std::string Le32(int32_t v)
{
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}

}

TEST(YResourceLibrary, SaveAndLoad)
{
    YResourceLibrary library;
    Build(library, kItems);
    const std::string bytes = Saved(library);
    EXPECT_EQ(bytes.substr(0, 4), std::string(4, '\0'));
    // The reserved word is ignored on reading and written as 0 again.
    std::string other = bytes;
    other[0] = 'Q';
    YResourceLibrary loaded;
    BytesStream stream(other);
    loaded.Load(stream);
    ASSERT_EQ(loaded.GetResourceCount(), int32_t(kItems.size()));
    for (int32_t i = 0; i < loaded.GetResourceCount(); ++i)
    {
        YResource& r = loaded.GetResourceAt(i);
        EXPECT_EQ(Utf8(r.m_Id), kItems[size_t(i)].id);
        EXPECT_EQ(r.m_Compressed, i == 2);
        EXPECT_EQ(ReadAll(r.GetStream()), kItems[size_t(i)].bytes) << kItems[size_t(i)].id;
        EXPECT_EQ(r.m_Node->GetAttribute(Key("offset")).AsInt(), library.GetResourceAt(i).m_Node->GetAttribute(Key("offset")).AsInt());
    }
    EXPECT_EQ(Saved(loaded), bytes);
    EXPECT_EQ(loaded.Compare(library), 0);
    // The index is compressed YBX.
    const int32_t indexSize = *reinterpret_cast<const int32_t*>(bytes.data() + 4);
    YDataTreeNode index;
    BytesStream indexStream(bytes.substr(12, size_t(indexSize)));
    index.LoadYBX(indexStream);
    EXPECT_EQ(index.Compare(library), 0);
}

TEST(YResourceLibrary, LookUpWithoutRegardToCase)
{
    YResourceLibrary library;
    Build(library, kItems);
    EXPECT_EQ(&library.GetResource(S("KNOB")), &library.GetResourceAt(0));
    EXPECT_TRUE(library.HasResource(S("style.XML")));
    EXPECT_FALSE(library.HasResource(S("Knob2")));
    const YException e = Thrown([&] { library.GetResource(S("Missing")); });
    EXPECT_EQ(MessageOf(e), "Cannot find requested resource (Missing).");
    EXPECT_EQ(e.GetCode(), 0);
}

TEST(YResourceLibrary, ResourceStreams)
{
    YResourceLibrary library;
    Build(library, kItems);
    YStream& knob = library.GetResource(S("knob")).GetStream();
    char first[10];
    ASSERT_EQ(knob.Read(first, 10), 10);
    EXPECT_EQ(std::string(first, 10), "knob image");
    YStream& again = library.GetResource(S("knob")).GetMemoryStream();
    char repeat[10];
    ASSERT_EQ(again.Read(repeat, 10), 10);
    EXPECT_EQ(std::string(repeat, 10), "knob image");  // the position went back to 0
    char byte;
    EXPECT_LE(library.GetResource(S("Empty")).GetStream().Read(&byte, 1), 0);
    EXPECT_EQ(ReadAll(library.GetResource(S("Wide")).GetMemoryStream()), kItems[4].bytes);
    YResource& style = library.GetResource(S("Style.xml"));
    EXPECT_EQ(ReadAll(style.GetStream()), kItems[2].bytes);
    EXPECT_EQ(ReadAll(style.GetStream()), kItems[2].bytes);  // opened twice
    EXPECT_EQ(MessageOf(Thrown([&] { style.GetMemoryStream(); })), "Attempt to attach compressed resource using memory-stream.");
}

TEST(YResourceLibrary, IndexWithoutResources)
{
    YDataTreeNode index(S("Library"));
    index.AddSubItem(S("other"));
    YMemoryStream indexBytes;
    index.SaveXML(indexBytes, false, false);  // any stored form is accepted
    const std::string bytes = Le32(0) + Le32(int32_t(indexBytes.GetSize())) + Le32(0) + Bytes(indexBytes);
    YResourceLibrary library;
    BytesStream stream(bytes);
    library.Load(stream);
    EXPECT_EQ(library.GetResourceCount(), 0);
    EXPECT_FALSE(library.HasResource(S("other")));
    EXPECT_NE(library.FindSubItem(S("resources")), nullptr);  // added, empty
}

TEST(YResourceLibrary, LoadFromMemoryBorrowsTheBytes)
{
    YResourceLibrary source;
    Build(source, kItems);
    const std::string bytes = Saved(source);
    YResourceLibrary library;
    library.LoadFromMemory(bytes.data(), int64_t(bytes.size()));
    EXPECT_TRUE(library.m_Data.IsBorrowed());
    EXPECT_EQ(library.m_Data.m_Data, reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size() - library.m_Data.m_Size);
    EXPECT_EQ(ReadAll(library.GetResource(S("style.xml")).GetStream()), kItems[2].bytes);
    EXPECT_EQ(Thrown([&] { library.LoadFromMemory(bytes.data(), int64_t(bytes.size()) - 1); }).GetCode(), 0);
    EXPECT_EQ(library.GetResourceCount(), 0);
}

TEST(YResourceLibrary, Rejections)
{
    // Index entries that place a resource outside the data block, or lack a required attribute.
    struct Case { const char* what; const char* key; int32_t value; const char* message; };
    const Case cases[] = {
        {"offset past the data", "offset", 1000, "Resource Knob lies outside the library's data."},
        {"size past the data", "size", 17, "Resource Knob lies outside the library's data."},
        {"negative offset", "offset", -1, "Resource Knob lies outside the library's data."},
        {"negative size", "size", -5, "Resource Knob lies outside the library's data."},
        {"huge size", "size", INT32_MAX, "Resource Knob lies outside the library's data."},
        {"no id", "id", 0, "Could not find required attribute (id)."},
        {"no size", "size", 0, "Could not find required attribute (size)."},
        {"no offset", "offset", 0, "Could not find required attribute (offset)."},
    };
    for (const Case& c : cases)
    {
        YResourceLibrary library;
        Build(library, {{"Knob", "sixteen bytes!!!", 0}});
        YDataTreeNode* item = library.GetSubItem(S("resources"))->GetSubItem(S("resource"));
        if (std::string(c.message).find("required") != std::string::npos)
            item->RemoveAttribute(Key(c.key));
        else
            item->SetAttribute(Key(c.key), Int(c.value));
        const std::string bytes = Saved(library);
        YResourceLibrary loaded;
        BytesStream stream(bytes);
        EXPECT_EQ(MessageOf(Thrown([&] { loaded.Load(stream); })), c.message) << c.what;
        EXPECT_EQ(loaded.GetResourceCount(), 0) << c.what;
    }
    // Headers: short, negative sizes, sizes beyond the bytes present.
    YResourceLibrary library;
    Build(library, kItems);
    const std::string good = Saved(library);
    const int32_t indexSize = *reinterpret_cast<const int32_t*>(good.data() + 4);
    const std::string rest = good.substr(12);
    struct Header { const char* what; std::string bytes; const char* message; };
    const Header headers[] = {
        {"short header", good.substr(0, 11), "Could not read the required data from stream."},
        {"negative index size", Le32(0) + Le32(-1) + Le32(0) + rest, "Invalid resource library (index size)."},
        {"negative data size", Le32(0) + Le32(indexSize) + Le32(-7) + rest, "Invalid resource library (data size)."},
        {"index beyond the end", Le32(0) + Le32(INT32_MAX) + Le32(0) + rest, "Could not read the required data from stream."},
        {"data beyond the end", Le32(0) + Le32(indexSize) + Le32(INT32_MAX) + rest, "Could not read the required data from stream."},
    };
    for (const Header& h : headers)
    {
        YResourceLibrary loaded;
        Build(loaded, kItems);  // whatever it held goes first
        BytesStream stream(h.bytes);
        EXPECT_EQ(MessageOf(Thrown([&] { loaded.Load(stream); })), h.message) << h.what;
        EXPECT_EQ(loaded.GetResourceCount(), 0) << h.what;
    }
}

TEST(YResourceLibrary, DamagedLibrariesGiveOnlyYException)
{
    YResourceLibrary library;
    Build(library, kItems);
    const std::string good = Saved(library);
    auto check = [](const std::string& bytes) {
        try
        {
            YResourceLibrary loaded;
            BytesStream stream(bytes);
            loaded.Load(stream);
            // Whatever loaded is readable to its end.
            for (int32_t i = 0; i < loaded.GetResourceCount(); ++i) ReadAll(loaded.GetResourceAt(i).GetStream());
        }
        catch (const YException&)
        {
        }
        catch (...)
        {
            return false;
        }
        return true;
    };
    for (size_t n = 0; n < good.size(); ++n) ASSERT_TRUE(check(good.substr(0, n))) << "prefix " << n;
    std::mt19937 rng(5);
    for (int round = 0; round < 500; ++round)
    {
        std::string bytes = good;
        for (int k = 1 + int(rng() % 3); k > 0; --k) bytes[rng() % bytes.size()] ^= char(1 << (rng() % 8));
        ASSERT_TRUE(check(bytes)) << "round " << round;
    }
}

// The index loads within the limits, each compressed resource inflates within the byte limit
// on its own (a library may hold many), and a refused or failed load leaves the library empty.
TEST(YResourceLibrary, LimitsBoundTheIndexAndEachResource)
{
    constexpr int64_t kBytes = int64_t(1) << 20;
    YDataTreeLoadLimits limits;
    limits.m_MaxInflatedBytes = kBytes;
    const std::string refused = "Compressed data inflates to more than 1048576 bytes.";
    YResourceLibrary library;
    Build(library, {{"Big", std::string(size_t(4 * kBytes), 'b'), 1},
                    {"Fits", std::string(size_t(kBytes), 'f'), 1},
                    {"Also", std::string(size_t(kBytes) - 1, 'a'), 1}});
    const std::string bytes = Saved(library);
    EXPECT_LT(bytes.size(), size_t(32) << 10);
    for (int fromMemory = 0; fromMemory < 2; ++fromMemory)
    {
        YResourceLibrary loaded;
        BytesStream stream(bytes);
        if (fromMemory)
            loaded.LoadFromMemory(bytes.data(), int64_t(bytes.size()), limits);
        else
            loaded.Load(stream, limits);
        EXPECT_EQ(ReadAll(loaded.GetResource(S("Fits")).GetStream()), std::string(size_t(kBytes), 'f'));
        for (int again = 0; again < 2; ++again)
            EXPECT_EQ(MessageOf(Thrown([&] { ReadAll(loaded.GetResource(S("Big")).GetStream()); })), refused);
        EXPECT_EQ(ReadAll(loaded.GetResource(S("Also")).GetStream()).size(), size_t(kBytes) - 1);
    }
    // Without explicit limits the named default bounds the resources.
    YResourceLibrary byDefault;
    BytesStream stream(bytes);
    byDefault.Load(stream);
    EXPECT_EQ(byDefault.GetResource(S("Big")).m_InflateLimit, YDataTreeLoadLimits::kMaxInflatedBytes);

    // An index that inflates too far, or holds too many nodes, refuses the library.
    const std::string bomb = Deflated("<a>" + std::string(size_t(4 * kBytes), 'x') + "</a>");
    struct Case { const char* what; std::string bytes; YDataTreeLoadLimits limits; const char* message; };
    YDataTreeLoadLimits fewNodes = limits;
    fewNodes.m_MaxNodes = 10;
    const Case cases[] = {
        {"index bomb", Le32(0) + Le32(int32_t(bomb.size())) + Le32(0) + bomb, limits, "Compressed data inflates to more than 1048576 bytes."},
        {"too many nodes", bytes, fewNodes, "The data tree has more than 10 nodes and attributes."},
    };
    for (const Case& c : cases)
        for (int fromMemory = 0; fromMemory < 2; ++fromMemory)
        {
            YResourceLibrary loaded;
            Build(loaded, kItems);
            BytesStream in(c.bytes);
            const YException e = Thrown([&] {
                if (fromMemory)
                    loaded.LoadFromMemory(c.bytes.data(), int64_t(c.bytes.size()), c.limits);
                else
                    loaded.Load(in, c.limits);
            });
            EXPECT_EQ(MessageOf(e), c.message) << c.what;
            EXPECT_EQ(loaded.GetResourceCount(), 0) << c.what;
            EXPECT_EQ(loaded.m_SubItems.m_Count, 0) << c.what;
            EXPECT_EQ(loaded.m_Data.m_Size, 0) << c.what;
        }
}

// An allocation that fails while a library loads comes out as the framework's exception.
TEST(YResourceLibrary, AllocationFailureBecomesAYException)
{
    YResourceLibrary library;
    Build(library, kItems);
    const std::string bytes = Saved(library);
    for (int64_t failAt : {int64_t(0), int64_t(6), int64_t(20), int64_t(bytes.size()) - 1})
    {
        YResourceLibrary loaded;
        Build(loaded, kItems);
        FailingStream stream(bytes, failAt);
        const YException e = Thrown([&] { loaded.Load(stream); });
        EXPECT_EQ(MessageOf(e), "Not enough memory to load the resource library.") << failAt;
        EXPECT_EQ(loaded.GetResourceCount(), 0);
        EXPECT_EQ(loaded.m_SubItems.m_Count, 0);
    }
}
}  // namespace resource_library_test
