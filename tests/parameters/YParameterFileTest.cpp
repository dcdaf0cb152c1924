// The file-path parameter: a chooser steps through its folder's files by its normalized value, the
// other kinds only hold a path; the path and the custom-path switch are stored; the automation face
// lists nothing and allocates nothing.
#include "TestText.h"
#include "support/AllocationCounter.h"
#include "support/TempFolder.h"

#include "core/YHashedKey.h"
#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "io/YFileFilter.h"
#include "io/YStoreContext.h"
#include "parameters/YParameterFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace YParameterFileTest
{
namespace
{
YString S(const std::string& text) { return YString::FromCString(text.c_str()); }

// A folder with a.wav, b.wav, c.wav and a text file the audio filter leaves out.
struct Folder
{
    TempFolder temp;
    YFileFilterList audio{YString("Audio files"), YString("wav")};
    Folder()
    {
        for (const char* name : {"a.wav", "b.wav", "c.wav", "notes.txt"}) std::ofstream(temp / name) << "x";
    }
};

void Make(YParameterFile& p, Folder& folder, const char* path, int32_t kind = YParameterFile::kKindChooser)
{
    p.Register(nullptr, YString("Impulse"), YString("Impulse"), YString(), S(path), kind, &folder.audio);
    p.SetBaseFolder(S(folder.temp.Path()));
}

YStoreContext Context(YDataTreeNode& node, bool storing)
{
    YStoreContext c;
    c.m_Node = &node;
    c.m_Flags = uint8_t(YStoreContext::kCurrentKeys | (storing ? YStoreContext::kStore : 0));
    return c;
}
}  // namespace

TEST(ParameterFile, AChooserStepsThroughItsFoldersFiles)
{
    Folder folder;
    YParameterFile p;
    Make(p, folder, "b.wav");
    EXPECT_EQ(p.GetType(), 6);
    EXPECT_EQ(p.GetFileCount(), 3);  // the text file is filtered out
    EXPECT_DOUBLE_EQ(p.GetNormalized(), 0.5);
    EXPECT_TRUE(p.SetNormalized(1.0));
    EXPECT_EQ(Utf8(p.GetPath()), "c.wav");
    EXPECT_EQ(Utf8(p.GetValueText()), "c");
    EXPECT_FALSE(p.SetNormalized(1.0));
    EXPECT_EQ(Utf8(p.NormalizedToText(0.0)), "a");
    // (n - 1) x rounds half to even: 0.25 of two steps is 0.5, which goes to a.
    EXPECT_EQ(Utf8(p.NormalizedToText(0.25)), "a");
    EXPECT_EQ(Utf8(p.NormalizedToText(0.75)), "c");
    EXPECT_EQ(Utf8(p.GetFullPath()), folder.temp.Path() + "/c.wav");
}

TEST(ParameterFile, UnlistedFilesEmptyFoldersAndOtherKinds)
{
    Folder folder;
    struct Case
    {
        const char* what;
        const char* path;
        int32_t kind;
        bool missingBase;
        double normalized;
        const char* text;  // NormalizedToText(0)
        bool moves;        // SetNormalized(1) changes the file
    };
    const Case cases[] = {
        {"a file not in the list stands at 0", "zz.wav", YParameterFile::kKindChooser, false, 0.0, "a", true},
        {"a folder that does not exist", "b.wav", YParameterFile::kKindChooser, true, 0.0, "Undefined", false},
        {"a plain edit", "b.wav", 0, false, 0.0, "", false},
        {"a path edit", "b.wav", YParameterFile::kKindPathEdit, false, 0.0, "", false},
        {"an unknown kind is a plain edit", "b.wav", 7, false, 0.0, "", false},
    };
    for (const Case& c : cases)
    {
        YParameterFile p;
        Make(p, folder, c.path, c.kind);
        if (c.missingBase) p.SetBaseFolder(S(folder.temp / "missing"));
        EXPECT_EQ(p.GetNormalized(), c.normalized) << c.what;
        EXPECT_EQ(Utf8(p.NormalizedToText(0.0)), c.text) << c.what;
        EXPECT_EQ(p.SetNormalized(1.0), c.moves) << c.what;
        EXPECT_EQ(p.HasOption(YParameterBase::kOptionAutomatable), c.kind == YParameterFile::kKindChooser) << c.what;
    }
    YParameterFile chooser;
    Make(chooser, folder, "zz.wav");
    EXPECT_EQ(chooser.GetCurrentIndex(), 0);
}

TEST(ParameterFile, ANewBaseFolderOrCustomPathListsAgain)
{
    Folder first, second;
    std::ofstream(second.temp / "d.wav") << "x";
    YParameterFile p;
    Make(p, first, "b.wav");
    EXPECT_EQ(p.GetFileCount(), 3);
    p.SetBaseFolder(S(second.temp.Path()));
    EXPECT_EQ(p.GetFileCount(), 4);
    EXPECT_DOUBLE_EQ(p.GetNormalized(), 1.0 / 3.0);
    // With custom path the path is used as it is: a relative one lies in the working folder.
    p.SetPath(S(first.temp / "c.wav"));
    p.SetCustomPath(true);
    EXPECT_EQ(p.GetFileCount(), 3);
    EXPECT_DOUBLE_EQ(p.GetNormalized(), 1.0);
}

TEST(ParameterFile, PathAndCustomPathAreStored)
{
    Folder folder;
    YParameterFile p;
    Make(p, folder, "b.wav");
    p.SetPath(S(folder.temp / "a.wav"));
    p.SetCustomPath(true);
    YDataTreeNode* node = YDataTreeNode::Create(YString("Settings"));
    p.Store(Context(*node, true), false);
    YString stored;
    node->GetAttribute(YHashedKey::FromText(YString("#Impulse"))).ToString(stored);
    EXPECT_EQ(Utf8(stored), folder.temp / "a.wav");
    EXPECT_TRUE(node->HasAttribute(YHashedKey::FromText(YString("#ImpulseCustomPath"))));

    YParameterFile q;
    Make(q, folder, "c.wav");
    q.Store(Context(*node, false), false);
    EXPECT_TRUE(q.IsCustomPath());
    EXPECT_EQ(Utf8(q.GetPath()), folder.temp / "a.wav");
    EXPECT_EQ(q.GetNormalized(), 0.0);

    // A node without the second attribute turns custom path off; without the first the path is empty.
    YDataTreeNode* older = YDataTreeNode::Create(YString("Settings"));
    YVariant path;
    path.SetText(YString("b.wav"));
    older->SetAttribute(YHashedKey::FromText(YString("#Impulse")), path);
    q.Store(Context(*older, false), false);
    EXPECT_FALSE(q.IsCustomPath());
    EXPECT_DOUBLE_EQ(q.GetNormalized(), 0.5);
    YDataTreeNode* empty = YDataTreeNode::Create(YString("Settings"));
    q.Store(Context(*empty, false), false);
    EXPECT_EQ(Utf8(q.GetPath()), "");

    // A plain edit writes its path and never the custom-path attribute.
    YParameterFile plain;
    Make(plain, folder, "b.wav", 0);
    plain.SetCustomPath(true);
    YDataTreeNode* plainNode = YDataTreeNode::Create(YString("Settings"));
    plain.Store(Context(*plainNode, true), false);
    EXPECT_TRUE(plainNode->HasAttribute(YHashedKey::FromText(YString("#Impulse"))));
    EXPECT_FALSE(plainNode->HasAttribute(YHashedKey::FromText(YString("#ImpulseCustomPath"))));
    for (YDataTreeNode* n : {node, older, empty, plainNode}) YDataTreeNode::Release(n);
}

TEST(ParameterFile, AutomationListsNothingAndAllocatesNothingUntilTheMainThreadTakesIt)
{
    Folder folder;
    YParameterFile p;
    Make(p, folder, "a.wav");
    {
        // As the audio thread: the position is recorded, nothing is listed or allocated.
        AllocationCounter counter;
        p.SetAutomationTarget(1.0);
        EXPECT_DOUBLE_EQ(p.GetTargetNormalized(), 1.0);
        EXPECT_DOUBLE_EQ(p.GetNormalized(), 1.0);
        EXPECT_EQ(counter.Count(), 0);
    }
    // A file appearing now is not seen by the automation (the folder is listed off its thread)...
    std::ofstream(folder.temp / "d.wav") << "x";
    EXPECT_EQ(Utf8(p.GetPath()), "a.wav");
    EXPECT_EQ(Utf8(p.GetValueText()), "c");
    // ...and the main thread takes the position from the list it keeps.
    EXPECT_EQ(Utf8(p.GetFullPath()), folder.temp / "c.wav");
    EXPECT_EQ(Utf8(p.GetPath()), "c.wav");
}
}  // namespace YParameterFileTest
