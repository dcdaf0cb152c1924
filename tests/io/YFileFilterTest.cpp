#include "io/YFileFilter.h"
#include "io/YFileListEntry.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace file_filter_test
{
namespace
{
YString W(const std::u16string& s) { return YString::FromUTF16(s.data(), int32_t(s.size())); }

std::vector<std::u16string> Extensions(const YFileFilter& filter)
{
    std::vector<std::u16string> out;
    for (const YString& e : filter.m_Extensions) out.push_back(U16(e));
    return out;
}
}  // namespace

TEST(YFileFilter, SplitsAndSortsTheExtensions)
{
    const YFileFilter filter(YString("Audio files"), YString("wav;rf64;yaf;aif;aiff;mp3;flac"));
    EXPECT_EQ(U16(filter.m_Description), u"Audio files");
    const std::vector<std::u16string> expected = {u"aif", u"aiff", u"flac", u"mp3", u"rf64", u"wav", u"yaf"};
    EXPECT_EQ(Extensions(filter), expected);

    // No-case order; an empty text leaves no extensions.
    const YFileFilter mixed(YString("Images"), YString("PNG;jpg;Jpeg;tga"));
    std::vector<std::u16string> got = Extensions(mixed);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], u"Jpeg");
    EXPECT_EQ(got[1], u"jpg");
    EXPECT_EQ(got[2], u"PNG");
    EXPECT_EQ(got[3], u"tga");
    EXPECT_EQ(YFileFilter(YString("Any"), YString("")).m_Extensions.GetCount(), 0);
}

TEST(YFileFilter, FindExtensionByHalving)
{
    const YFileFilter filter(YString("Audio files"), YString("wav;rf64;yaf;aif;aiff;mp3;flac"));
    const int32_t last = filter.m_Extensions.GetCount() - 1;
    const char16_t* present[] = {u"aif", u"AIFF", u"flac", u"Mp3", u"rf64", u"WAV", u"yaf"};
    for (int32_t i = 0; i <= last; ++i) EXPECT_EQ(filter.FindExtension(W(present[i])), i) << i;
    for (const char16_t* absent : {u"", u"a", u"aiffx", u"ogg", u"zzz", u"wa"})
        EXPECT_EQ(filter.FindExtension(W(absent)), -1) << Utf8Of(absent);
    // Accents are folded: "flàc" finds "flac".
    EXPECT_EQ(filter.FindExtension(W(u"fl\u00E0c")), 2);
}

TEST(YFileFilterList, AcceptsByExtension)
{
    YFileFilterList audio;
    audio.Add(YString("Audio files"), YString("wav;rf64;yaf;aif;aiff;mp3;flac"));
    struct Case
    {
        std::u16string name;
        bool accepted;
    };
    const Case cases[] = {
        {u"TAKE 1.WAV", true},
        {u"voice.flac", true},
        {u"/home/user/My.Samples/loop.aiff", true},
        {u"archive.tar.mp3", true},
        {u"voice.txt", false},
        {u"voice", false},          // no dot
        {u"voice.", false},         // ends in a dot: empty extension
        {u"My.Samples/voice", false},  // the dot of a folder does not count
        {u"voice.wav.bak", false},
        {u"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(audio.Accepts(W(c.name)), c.accepted) << Utf8Of(c.name);
    EXPECT_TRUE(audio.Accepts(YString("x.mp3")));  // a narrow name reads the same
}

TEST(YFileFilterList, AFilterWithoutExtensionsAcceptsEverything)
{
    YFileFilterList list;
    EXPECT_FALSE(list.Accepts(YString("a.wav")));  // no filters: nothing
    EXPECT_FALSE(list.Accepts(YString("")));

    list.Add(YString("Text files"), YString("txt;rtf"));
    EXPECT_FALSE(list.Accepts(YString("voice.")));
    EXPECT_TRUE(list.Accepts(YString("notes.TXT")));
    list.Add(YString("All files"), YString(""));
    for (const char* name : {"voice.", "voice", "a.wav", ""}) EXPECT_TRUE(list.Accepts(YString::FromCString(name))) << name;
}

TEST(YFileFilterList, EmptyPiecesOfTheExtensionTextMatchAnEmptyExtension)
{
    // "png;;jpg" splits into png, an empty piece and jpg.
    YFileFilterList list;
    list.Add(YString("Images"), YString("png;;jpg"));
    EXPECT_EQ(list.GetFilter(0)->m_Extensions.GetCount(), 3);
    EXPECT_TRUE(list.Accepts(YString("a.png")));
    EXPECT_TRUE(list.Accepts(YString("noextension")));
    EXPECT_FALSE(list.Accepts(YString("a.gif")));
}

TEST(YFileFilterList, AddKeepsOrderAndGrowsOneSlotAtATime)
{
    YFileFilterList list;
    const char* names[] = {"Audio files", "Image files", "Text files", "Models"};
    for (int i = 0; i < 4; ++i)
    {
        list.Add(YString::FromCString(names[i]), YString("x"));
        EXPECT_EQ(list.GetCount(), i + 1);
        EXPECT_EQ(list.m_Filters.GetCapacity(), i + 1);
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(U16(list.GetFilter(i)->m_Description), U16(YString::FromCString(names[i])));
}

TEST(YFileFilterList, ClearKeepingObjectsHandsThemOver)
{
    YFileFilterList list;
    list.Add(YString("Audio files"), YString("wav;mp3"));
    list.Add(YString("Text files"), YString("txt"));
    YFileFilter* audio = list.m_Filters[0];
    YFileFilter* text = list.m_Filters[1];

    list.Clear(true, false);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.m_Filters.GetCapacity(), 2);
    EXPECT_FALSE(list.Accepts(YString("a.wav")));
    // Still alive for their new owner (the sanitizer build would see a use after free).
    EXPECT_EQ(U16(audio->m_Description), u"Audio files");
    EXPECT_EQ(text->m_Extensions.GetCount(), 1);
    delete audio;
    delete text;

    list.Add(YString("Audio files"), YString("wav"));
    list.Clear(false, true);  // deletes the filter (a leak would show in the sanitizer build)
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.m_Filters.GetCapacity(), 0);
    list.Add(YString("Audio files"), YString("wav"));
    EXPECT_TRUE(list.Accepts(YString("a.wav")));
}

TEST(YFileListEntry, DirectoryBit)
{
    struct Case
    {
        uint32_t attributes;
        bool directory;
    };
    // 16 is the directory attribute; 32 archive, 128 normal, 2 hidden, 1024 reparse point.
    const Case cases[] = {{16, true}, {16 | 2 | 1024, true}, {32, false}, {128, false}, {0, false}, {0xFFFFFFEFu, false}};
    for (const Case& c : cases)
    {
        YFileListEntry entry;
        entry.m_IsDirectory = !c.directory;
        EXPECT_EQ(entry.SetAttributes(c.attributes), c.directory) << c.attributes;
        EXPECT_EQ(entry.m_IsDirectory, c.directory) << c.attributes;
    }
}
}  // namespace file_filter_test
