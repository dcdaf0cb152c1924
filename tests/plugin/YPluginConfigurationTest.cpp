#include "io/YDataTreeNode.h"
#include "plugin/YAudioPlugin.h"
#include "runtime/YModule.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "parameters/YAssignAllOption.h"
#include "plugin/YPluginConfiguration.h"
#include "support/Oracle.h"
#include "support/PathText.h"
#include "support/TempUserFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace YPluginConfigurationTest
{
namespace
{
using C = YPluginConfiguration;

// The user's application-data folder of the framework (the company folder under the XDG data
// folder, here inside the temporary user folders).
std::string UserData() { return Bytes(YModule::GetDataPath_User(YString(), false)); }

YAudioPluginDescriptor Descriptor()
{
    YAudioPluginDescriptor d;
    d.m_Name = YString("ConfigTest");
    return d;
}

// Each test starts without configuration files and with the switches unread.
class PluginConfiguration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::remove(UserData() + "/YPluginConfiguration.xml");
        C::MarkUnread();
        YAudioPlugin probe(Descriptor());
        std::filesystem::remove(Bytes(probe.GetGlobalConfigurationPath()));
        C::MarkUnread();
    }
    void TearDown() override { YDataTreeNode::SetDisableYBX(false); }

    // Reads the switches as the first construction of a process does.
    static void ConstructFirstInstance()
    {
        C::MarkUnread();
        YAudioPlugin instance(Descriptor());
    }
};

std::string Attribute(YDataTreeNode& node, const char* key)
{
    if (!node.HasAttribute(YHashedKey::FromLiteral(key))) return "<none>";
    YString text;
    node.GetCachedAttribute().ToString(text);
    return Bytes(text);
}
}  // namespace

TEST_F(PluginConfiguration, WithoutAFileTheSwitchesTakeTheirDefaultsAndNoFileIsMade)
{
    ConstructFirstInstance();
    EXPECT_EQ(C::Get(C::kACM), 0);
    EXPECT_FALSE(YAssignAllOption::IsOn());
    EXPECT_EQ(C::Get(C::kSurround), 0);
    EXPECT_EQ(C::Get(C::kAmbisonics), 0);
    EXPECT_EQ(C::Get(C::kConfirmationEnabled), 1);
    EXPECT_EQ(C::Get(C::kDefaultColorsByType), 1);
    EXPECT_EQ(C::Get(C::kAllowStyleChangeToFit), 1);
    EXPECT_FALSE(std::filesystem::exists(UserData() + "/YPluginConfiguration.xml"));
}

// A hand-written file with any root name; values keep their low byte; the file is read once per
// process.
TEST_F(PluginConfiguration, HandWrittenFileIsReadOnceWithLowBytes)
{
    WriteFileBytes(UserData() + "/YPluginConfiguration.xml",
                   "<?xml version=\"1.0\"?>\n<Anything Surround=\"1\" ACM=\"257\" ConfirmationEnabled=\"0\"/>\n");
    ConstructFirstInstance();
    EXPECT_EQ(C::Get(C::kSurround), 1);
    EXPECT_EQ(C::Get(C::kACM), 1);
    // The parameter groups see the same switch.
    EXPECT_TRUE(YAssignAllOption::IsOn());
    EXPECT_EQ(C::Get(C::kConfirmationEnabled), 0);
    EXPECT_EQ(C::Get(C::kAmbisonics), 0);
    EXPECT_EQ(C::Get(C::kAllowStyleChangeToFit), 1);

    WriteFileBytes(UserData() + "/YPluginConfiguration.xml", "<Configuration Surround=\"0\"/>");
    YAudioPlugin second(Descriptor());
    EXPECT_EQ(C::Get(C::kSurround), 1);
}

TEST_F(PluginConfiguration, UnreadableOrEmptyFilesGiveDefaults)
{
    for (const char* content : {"", "not a data tree at all \x01\x02", "<Configuration ACM=\"2\""})
    {
        SCOPED_TRACE(content);
        WriteFileBytes(UserData() + "/YPluginConfiguration.xml", content);
        ConstructFirstInstance();
        EXPECT_EQ(C::Get(C::kConfirmationEnabled), 1);
        EXPECT_EQ(C::Get(C::kSurround), 0);
        EXPECT_NE(C::Get(C::kACM), C::kUnread);
    }
}

// A layout change as the settings menu makes it: load, set "GUI", save. Other children and
// attributes stay; "BandPluginDefaultSettings" goes.
TEST_F(PluginConfiguration, GlobalConfigurationKeepsOtherContentButDropsBandDefaults)
{
    YAudioPlugin instance(Descriptor());
    const std::string path = Bytes(instance.GetGlobalConfigurationPath());
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFileBytes(path, "<Settings Theme=\"Dark\"><Recent Path=\"/a\"/><BandPluginDefaultSettings X=\"1\"/>"
                         "<Window W=\"3\"/><BandPluginDefaultSettings/></Settings>");
    for (bool text : {false, true})
    {
        SCOPED_TRACE(text);
        YDataTreeNode::SetDisableYBX(text);
        YDataTreeNode tree{YString("Whatever")};
        instance.LoadGlobalConfiguration(tree);
        YVariant layout;
        layout.SetInt(3);
        tree.SetAttribute(YHashedKey::FromLiteral("GUI"), layout);
        instance.SaveGlobalConfiguration(tree);

        YDataTreeNode back{YString()};
        instance.LoadGlobalConfiguration(back);
        EXPECT_EQ(Bytes(back.m_Name), "Configuration");
        EXPECT_EQ(Attribute(back, "GUI"), "3");
        EXPECT_EQ(Attribute(back, "Theme"), "Dark");
        EXPECT_NE(back.FindSubItem(YString("Recent")), nullptr);
        EXPECT_NE(back.FindSubItem(YString("Window")), nullptr);
        EXPECT_EQ(back.FindSubItem(YString("BandPluginDefaultSettings")), nullptr);
        if (text)
        {
            const OracleResult lint = RunOracle("xmllint --noout '" + path + "' 2>&1");
            EXPECT_EQ(lint.status, 0) << lint.out;
        }
        else
        {
            EXPECT_NE(ReadFileBytes(path).substr(0, 1), "<");  // compressed YBX, whatever the extension
            EXPECT_EQ(UserData().rfind(TempUserRoot(), 0), 0u);
        }
    }
}

TEST_F(PluginConfiguration, MissingGlobalConfigurationGivesAFileWithOnlyTheLayout)
{
    YAudioPlugin instance(Descriptor());
    YDataTreeNode tree{YString()};
    instance.LoadGlobalConfiguration(tree);
    EXPECT_EQ(Bytes(tree.m_Name), "Configuration");
    YVariant layout;
    layout.SetInt(2);
    tree.SetAttribute(YHashedKey::FromLiteral("GUI"), layout);
    YDataTreeNode::SetDisableYBX(true);
    instance.SaveGlobalConfiguration(tree);
    const OracleResult lint = RunOracle("xmllint --noout '" + Bytes(instance.GetGlobalConfigurationPath()) + "' 2>&1");
    EXPECT_EQ(lint.status, 0) << lint.out;
    YDataTreeNode back{YString()};
    instance.LoadGlobalConfiguration(back);
    EXPECT_EQ(Attribute(back, "GUI"), "2");
    EXPECT_EQ(back.m_SubItems.m_First, nullptr);
}
}  // namespace YPluginConfigurationTest
