// Fonts: faces and glyphs checked against FreeType's own answers through python3-freetype, the
// system font list checked against fc-query's names, the cache file, sharing and failures.
#include "GraphicsTestUtil.h"

#include "core/YException.h"
#include "core/YMemoryStream.h"
#include "graphics/YFont.h"
#include "graphics/YFontFace.h"
#include "io/YDataTreeNode.h"
#include "io/YFileStream.h"
#include "runtime/YFontLibrary.h"
#include "support/TempUserFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace font_test
{
namespace fs = std::filesystem;

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";

std::string Narrow(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out += char(s[i]);
    return out;
}
YString Text(const std::string& s) { return YString::FromCString(s.c_str()); }

std::string MessageOf(const std::function<void()>& f, int32_t* code = nullptr)
{
    try
    {
        f();
    }
    catch (const YException& e)
    {
        if (code) *code = e.GetCode();
        return Narrow(e.GetMessage());
    }
    return "(no exception)";
}

// The rasteriser running for one test, the program's "Fonts" folder holding the given DejaVu
// files, and no cache file: every test starts from a fresh scan.
class Fonts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!fs::exists(kDejaVu + "DejaVuSans.ttf")) GTEST_SKIP() << "fonts-dejavu-core is not installed";
        YFontLibrary::Acquire();
        folder = Narrow(YFont::GetProgramFontFolder());
        cache = Narrow(YFont::GetCacheFilePath());
        fs::remove_all(folder);
        fs::remove(cache);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        if (folder.empty()) return;
        YFontLibrary::Release();
        fs::remove_all(folder);
        fs::remove(cache);
    }
    void Install(std::initializer_list<const char*> files)
    {
        for (const char* f : files) fs::copy_file(kDejaVu + f, folder + "/" + f, fs::copy_options::overwrite_existing);
    }
    std::string folder, cache;
};

YFontDescription Describe(const char* name, double height, bool bold = false, bool italic = false)
{
    YFontDescription d;
    d.name = YString::FromCString(name);
    d.height = d.width = height;
    d.bold = bold;
    d.italic = italic;
    d.allowStyleFallback = true;
    return d;
}

struct OracleGlyph
{
    int code = 0, index = 0, advance = 0, advanceY = 0, left = 0, top = 0, width = 0, rows = 0;
    std::string coverage;  // hex, rows top first
};
struct OracleFace
{
    long ascender = 0, descender = 0, height = 0;
    std::vector<OracleGlyph> glyphs;
};

OracleFace AskFreeType(const std::string& font, double height, int xx, int xy, const std::vector<int>& codes)
{
    std::string args = "'" + font + "' " + std::to_string(height) + " " + std::to_string(height) + " " +
                       std::to_string(xx) + " " + std::to_string(xy);
    for (int c : codes) args += " " + std::to_string(c);
    const OracleResult r = RunOracle(PythonCommand("tests/graphics/font_oracle.py", args));
    EXPECT_EQ(r.status, 0) << r.out;
    std::istringstream in(r.out);
    OracleFace face;
    std::string word;
    in >> word >> face.ascender >> face.descender >> face.height;
    for (size_t i = 0; i < codes.size(); ++i)
    {
        OracleGlyph g;
        in >> g.code >> g.index >> g.advance >> g.advanceY >> g.left >> g.top >> g.width >> g.rows >> g.coverage;
        if (g.coverage == "-") g.coverage.clear();
        face.glyphs.push_back(g);
    }
    return face;
}

std::string CoverageHex(const YAlphaMask* mask)
{
    if (mask == nullptr) return "";
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (int32_t y = 0; y < mask->GetHeight(); ++y)
        for (int32_t x = 0; x < mask->GetWidth(); ++x)
        {
            const uint8_t v = mask->Row(y)[x];
            hex += digits[v >> 4];
            hex += digits[v & 15];
        }
    return hex;
}

// Every glyph field and the face's metrics as FreeType gives them.
void ExpectFaceMatches(YFontFace& face, const OracleFace& expected)
{
    const int32_t ascent = int32_t(expected.ascender / 64), d = int32_t(expected.descender / 64);
    EXPECT_EQ(face.ascent, ascent);
    EXPECT_EQ(face.descent, -d);
    EXPECT_EQ(face.lineHeight, std::max(ascent - d, int32_t(expected.height / 64)));
    for (const OracleGlyph& g : expected.glyphs)
    {
        SCOPED_TRACE("code point " + std::to_string(g.code));
        const YGlyph* glyph = face.GetGlyph(char16_t(g.code));
        ASSERT_NE(glyph, nullptr);
        EXPECT_TRUE(glyph->loaded);
        EXPECT_EQ(int(glyph->glyphIndex), g.index);
        EXPECT_EQ(glyph->advance, g.advance);
        EXPECT_EQ(glyph->advanceY, g.advanceY / 64);
        EXPECT_EQ(CoverageHex(glyph->mask.get()), g.coverage);
        if (glyph->mask)
        {
            EXPECT_EQ(glyph->left, g.left);
            EXPECT_EQ(glyph->top, g.top);
            EXPECT_EQ(glyph->mask->GetWidth(), g.width);
            EXPECT_EQ(glyph->mask->GetHeight(), g.rows);
        }
    }
}

// Letters, a blank (advance, no mask), a control character and a character DejaVu lacks (index
// 0: no advance, no mask), the last direct slot and the first table entry, Greek and the euro.
const std::vector<int> kCodes = {65, 103, 32, 1, 233, 255, 256, 937, 8364, 0x4E2D};

TEST_F(Fonts, GlyphsAndMetricsEqualFreeTypeAt12And17Pixels)
{
    Install({"DejaVuSans.ttf"});
    for (double height : {12.0, 17.0})
    {
        SCOPED_TRACE(height);
        YFont font;
        font.Load(Describe("DejaVu Sans", height));
        ASSERT_NE(font.GetFace(), nullptr);
        ExpectFaceMatches(*font.GetFace(), AskFreeType(kDejaVu + "DejaVuSans.ttf", height, 0x10000, 0, kCodes));
        // Slots and table keep their records: the same record again, 255 and 256 apart.
        YFontFace& face = *font.GetFace();
        EXPECT_EQ(face.GetGlyph(256), face.GetGlyph(256));
        EXPECT_NE(face.GetGlyph(255), face.GetGlyph(256));
        EXPECT_EQ(font.GetTextWidth(YString("\x01")), 0);
        EXPECT_GT(font.GetTextWidth(YString(" ")), 0);
    }
}

TEST_F(Fonts, SyntheticItalicShearsAndBoldWidens)
{
    Install({"DejaVuSans.ttf"});  // only the upright regular file
    struct Case
    {
        bool bold, italic;
        int xx, xy;
    } cases[] = {{false, true, 0x10000, 0x4000}, {true, false, 0x14000, 0}, {true, true, 0x14000, 0x4000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.bold) + std::to_string(c.italic));
        const OracleFace expected = AskFreeType(kDejaVu + "DejaVuSans.ttf", 17, c.xx, c.xy, {65, 103, 8364});
        YFont shared;
        shared.Load(Describe("DejaVu Sans", 17, c.bold, c.italic));
        EXPECT_EQ(shared.GetFace()->bold, c.bold);
        EXPECT_EQ(shared.GetFace()->italic, c.italic);
        ExpectFaceMatches(*shared.GetFace(), expected);

        // The same styles on a private face read from a stream.
        YFileStream file(Text(kDejaVu + "DejaVuSans.ttf"), YFileStream::kRead);
        YFont own;
        own.LoadFromStream(file, c.bold, c.italic, 17, 17);
        EXPECT_FALSE(own.GetFace()->IsShared());
        ExpectFaceMatches(*own.GetFace(), expected);
    }
}

// fc-query's family and style of a font file.
std::pair<std::string, std::string> FcQuery(const std::string& file)
{
    const OracleResult r = RunOracle("fc-query -f '%{family[0]}|%{style[0]}' '" + file + "'");
    const size_t bar = r.out.find('|');
    if (r.status != 0 || bar == std::string::npos) return {};
    return {r.out.substr(0, bar), r.out.substr(bar + 1)};
}

std::string Mixed(std::string s, bool upper)
{
    for (char& c : s) c = char(upper ? toupper(c) : tolower(c));
    return s;
}

TEST_F(Fonts, FaceNamesFoundInAnyLetterCaseAsFcQueryNamesThem)
{
    if (RunOracle("fc-query --version").status != 0) GTEST_SKIP() << "fc-query (fontconfig) is not installed";
    const char* files[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                           "DejaVuSans-BoldOblique.ttf", "DejaVuSans-ExtraLight.ttf", "DejaVuSansCondensed-Bold.ttf"};
    for (const char* f : files) Install({f});
    for (const char* f : files)
    {
        SCOPED_TRACE(f);
        const auto [family, style] = FcQuery(kDejaVu + f);
        ASSERT_FALSE(family.empty());
        const bool bold = style.find("Bold") != std::string::npos;
        const bool italic = style.find("Oblique") != std::string::npos;
        // The four standard styles stand under the family name; the others carry their style.
        const bool standard = style == "Book" || style == "Bold" || style == "Oblique" || style == "Bold Oblique";
        const std::string name = standard ? family : family + " " + style;
        for (bool upper : {false, true})
        {
            YFontFileEntry entry;
            YFont::FindFontFile(Text(Mixed(name, upper)), bold, italic, false, entry);
            EXPECT_EQ(Narrow(entry.path), folder + "/" + f);
            EXPECT_EQ(entry.bold, bold);
            EXPECT_EQ(entry.italic, italic);
        }
    }
    // Accents fold like letter case.
    YFontFileEntry entry;
    YFont::FindFontFile(YString::FromUTF16(u"D\u00e9j\u00e0Vu Sans"), false, false, false, entry);
    EXPECT_EQ(Narrow(entry.path), folder + "/DejaVuSans.ttf");
}

TEST_F(Fonts, MissingNamesAndStylesAndFallback)
{
    Install({"DejaVuSans.ttf", "DejaVuSans-ExtraLight.ttf"});
    YFontFileEntry entry;
    EXPECT_EQ(MessageOf([&] { YFont::FindFontFile(YString("Nowhere Sans"), false, false, true, entry); }),
              "Font Nowhere Sans was not found in the system.");
    EXPECT_EQ(MessageOf([&] { YFont::FindFontFile(YString("DejaVu Sans ExtraLight"), true, false, false, entry); }),
              "Font DejaVu Sans ExtraLight was not found in the system with correct styles.");
    // With fallback the only file of the name serves, and the face makes the style itself.
    YFont font;
    font.Load(Describe("dejavu sans extralight", 12, true, false));
    EXPECT_EQ(Narrow(font.GetFace()->path), folder + "/DejaVuSans-ExtraLight.ttf");
    EXPECT_TRUE(font.GetFace()->bold);
}

TEST_F(Fonts, ProgramFolderSuppressesTheSystemFolders)
{
    Install({"DejaVuSans-Bold.ttf"});
    YFont::ReScanSystemFonts();
    ASSERT_EQ(YFont::CountSystemFonts(), 1);
    // An empty program folder: the system folders are scanned (DejaVu is installed there).
    fs::remove(folder + "/DejaVuSans-Bold.ttf");
    YFont::ReScanSystemFonts();
    EXPECT_GT(YFont::CountSystemFonts(), 1);
    YFontFileEntry entry;
    YFont::FindFontFile(YString("DejaVu Sans"), false, false, false, entry);
    EXPECT_EQ(fs::path(Narrow(entry.path)).filename(), "DejaVuSans.ttf");
}

// The cache file's records as "path|face|I|B" lines.
std::vector<std::string> CacheRecords(const std::string& cache)
{
    YDataTreeNode root;
    YFileStream file(Text(cache), YFileStream::kRead);
    root.Load(file);
    EXPECT_EQ(Narrow(root.m_Name), "YSystemFontCacheAll");
    std::vector<std::string> out;
    YDataTreeSubItemIterator it;
    it.Begin(root, YString("Font"));
    while (it.Next())
    {
        YDataTreeNode* n = it.GetCurrent();
        out.push_back(fs::path(Narrow(n->GetAttributeString(YHashedKey::FromLiteral("Path"), YString()))).filename().string() +
                      "|" + Narrow(n->GetAttributeString(YHashedKey::FromLiteral("Face"), YString())) + "|" +
                      Narrow(n->GetAttributeString(YHashedKey::FromLiteral("I"), YString("-"))) + "|" +
                      Narrow(n->GetAttributeString(YHashedKey::FromLiteral("B"), YString("-"))));
    }
    return out;
}

TEST_F(Fonts, CacheFileRewrittenOnlyWhenFontsChange)
{
    Install({"DejaVuSans.ttf", "DejaVuSans-BoldOblique.ttf"});
    YFont::ReScanSystemFonts();
    ASSERT_TRUE(fs::exists(cache));
    EXPECT_EQ(CacheRecords(cache),
              (std::vector<std::string>{"DejaVuSans-BoldOblique.ttf|DejaVu Sans|1|1", "DejaVuSans.ttf|DejaVu Sans|-|-"}));

    const auto past = fs::last_write_time(cache) - std::chrono::hours(1);
    fs::last_write_time(cache, past);
    YFont::ReScanSystemFonts();
    EXPECT_EQ(fs::last_write_time(cache), past);  // nothing changed: not written

    Install({"DejaVuSans-Oblique.ttf"});  // a new file is added at the end
    YFont::ReScanSystemFonts();
    EXPECT_NE(fs::last_write_time(cache), past);
    EXPECT_EQ(CacheRecords(cache).back(), "DejaVuSans-Oblique.ttf|DejaVu Sans|1|-");

    fs::remove(folder + "/DejaVuSans.ttf");  // a file gone leaves the cache file
    fs::last_write_time(cache, past);
    YFont::ReScanSystemFonts();
    EXPECT_NE(fs::last_write_time(cache), past);
    EXPECT_EQ(CacheRecords(cache), (std::vector<std::string>{"DejaVuSans-BoldOblique.ttf|DejaVu Sans|1|1",
                                                             "DejaVuSans-Oblique.ttf|DejaVu Sans|1|-"}));
    EXPECT_EQ(YFont::CountSystemFonts(), 2);
}

TEST_F(Fonts, CachedRecordsAreTrustedAndADamagedCacheIsRebuilt)
{
    Install({"DejaVuSans.ttf"});
    // A record for a file the rasteriser could not read: taken from the cache without opening it.
    WriteFileBytes(folder + "/Stored.ttf", "not a font");
    YDataTreeNode root{YString("YSystemFontCacheAll")};
    YDataTreeNode* record = root.AddSubItem(YString("Font"));
    YFontFileEntry stored;
    stored.path = Text(folder + "/Stored.ttf");
    stored.faceName = YString("Cached Only");
    stored.italic = true;
    stored.Serialize(*record, true);
    fs::create_directories(fs::path(cache).parent_path());
    root.SaveYBXFile(Text(cache), false);
    YFont::ReScanSystemFonts();
    YFontFileEntry entry;
    YFont::FindFontFile(YString("cached only"), false, true, false, entry);
    EXPECT_EQ(Narrow(entry.path), folder + "/Stored.ttf");
    EXPECT_EQ(YFont::CountSystemFonts(), 2);

    WriteFileBytes(cache, "\x01\x02 damaged");
    YFont::ReScanSystemFonts();
    EXPECT_EQ(YFont::CountSystemFonts(), 1);  // the unreadable file is left out
    EXPECT_EQ(CacheRecords(cache), (std::vector<std::string>{"DejaVuSans.ttf|DejaVu Sans|-|-"}));
}

TEST_F(Fonts, FacesSharedByDescriptionAndReleasedByTheLastFont)
{
    Install({"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"});
    auto first = std::make_unique<YFont>();
    YFont second, bold;
    first->Load(Describe("DejaVu Sans", 12));
    second.Load(Describe("DEJAVU SANS", 12));
    bold.Load(Describe("DejaVu Sans", 12, true));
    EXPECT_EQ(first->GetFace(), second.GetFace());
    EXPECT_NE(first->GetFace(), bold.GetFace());
    EXPECT_EQ(first->GetFace()->GetReferenceCount(), 2);
    EXPECT_EQ(YFontFace::CountSharedFaces(), 2);

    YFontFace* face = first->GetFace();
    first->Load(Describe("dejavu sans", 12));  // the same description: nothing touched
    EXPECT_EQ(face->GetReferenceCount(), 2);
    first.reset();
    EXPECT_EQ(second.GetFace(), face);
    EXPECT_EQ(face->GetReferenceCount(), 1);
    second.Clear();
    bold.Clear();
    EXPECT_EQ(YFontFace::CountSharedFaces(), 0);
}

TEST_F(Fonts, AFailedLoadKeepsTheOldFaceAndIsTriedAgain)
{
    Install({"DejaVuSans.ttf"});
    YFont font;
    font.Load(Describe("DejaVu Sans", 12));
    YFontFace* face = font.GetFace();
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_EQ(MessageOf([&] { font.Load(Describe("Gone Sans", 12)); }), "Font Gone Sans was not found in the system.");
    EXPECT_EQ(font.GetFace(), face);
    EXPECT_EQ(Narrow(font.GetDescription().name), "DejaVu Sans");
}

TEST_F(Fonts, DamagedFontDataAndRefusedSizes)
{
    const std::string bytes = ReadFileBytes(kDejaVu + "DejaVuSans.ttf");
    struct Case
    {
        const char* name;
        std::string data;
        const char* message;
    } cases[] = {
        {"not a font", std::string(4096, 'x'), "Invalid file contents. Unknown font file format."},
        {"cut in its table directory", bytes.substr(0, 12), "Invalid file contents. Invalid font file format."},
        {"empty", "", "Invalid file contents. Invalid font file format."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YMemoryStream stream;
        stream.Write(c.data.data(), int64_t(c.data.size()));
        stream.Seek(0, YStream::kFromStart);
        YFont font;
        int32_t code = 0;
        EXPECT_EQ(MessageOf([&] { font.LoadFromStream(stream, false, false, 12, 12); }, &code), c.message);
        EXPECT_EQ(code, 256);
        EXPECT_EQ(font.GetFace(), nullptr);
    }
    // A height FreeType refuses is retried at 90 % steps until one is accepted.
    YMemoryStream stream;
    stream.Write(bytes.data(), int64_t(bytes.size()));
    stream.Seek(0, YStream::kFromStart);
    YFont big;
    big.LoadFromStream(stream, false, false, 80000, 12);
    const double accepted = big.GetFace()->GetHeight();
    EXPECT_LT(accepted, 80000 * 0.9);
    auto freeTypeAccepts = [](double h) {
        return RunOracle(PythonCommand("tests/graphics/font_oracle.py", "--accepts '" + kDejaVu + "DejaVuSans.ttf' " +
                                                                            std::to_string(h)))
            .out;
    };
    EXPECT_EQ(freeTypeAccepts(accepted), "1\n");
    EXPECT_EQ(freeTypeAccepts(accepted / double(0.9f)), "0\n");
    // Only the height shrinks: a width FreeType refuses is never accepted.
    stream.Seek(0, YStream::kFromStart);
    EXPECT_EQ(MessageOf([&] { big.LoadFromStream(stream, false, false, 12, 80000); }),
              "Unable to accept required font size.");
}

TEST_F(Fonts, TheLastLibraryReleaseDropsFacesAndTheList)
{
    Install({"DejaVuSans.ttf"});
    YFont font;
    font.Load(Describe("DejaVu Sans", 12));
    const int32_t widthOfA = font.GetTextWidth(YString("A"));
    EXPECT_EQ(YFontFace::CountSharedFaces(), 1);
    YFontLibrary::Release();
    EXPECT_EQ(YFontFace::CountSharedFaces(), 0);
    EXPECT_EQ(YFont::CountSystemFonts(), 0);
    // A font that outlives the rasteriser keeps what it rendered and draws nothing new.
    EXPECT_EQ(font.GetTextWidth(YString("A")), widthOfA);
    EXPECT_EQ(font.GetTextWidth(YString("B")), 0);
    font.Clear();
    YFontLibrary::Acquire();  // the fixture's release
    // The list is built again on the next look-up.
    YFontFileEntry entry;
    YFont::FindFontFile(YString("DejaVu Sans"), false, false, false, entry);
    EXPECT_EQ(YFont::CountSystemFonts(), 1);
}
}  // namespace font_test
