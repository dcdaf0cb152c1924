// The control-structure file of the caption's export command and the screenshot names, without a
// display: the tree written for a window, its attributes, replacing an older file, and a write
// failure shown through the message box.
#include "gui/window/YWindowExport.h"

#include "gui/controls/YLayout.h"
#include "gui/controls/YMessageBox.h"
#include "io/YDataTreeNode.h"
#include "io/YFile.h"

#include "ControlFixture.h"
#include "support/TempUserFolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace YWindowExportTest
{
using ControlFixture::Desktop;
using ControlFixture::Text;
namespace fs = std::filesystem;

namespace
{
class RecordingBox : public YMessageBox
{
public:
    void Error(YControl* window, const YString& message) override
    {
        owners.push_back(window);
        messages.push_back(Text(message));
    }
    std::vector<YControl*> owners;
    std::vector<std::string> messages;
};

std::string Attribute(const YDataTreeNode& node, const char* key)
{
    const YHashedKey k = YHashedKey::FromLiteral(key);
    return const_cast<YDataTreeNode&>(node).HasAttribute(k) ? Text(node.GetAttributeString(k, YString())) : "-";
}

std::vector<const YDataTreeNode*> Children(const YDataTreeNode& node, const char* name)
{
    std::vector<const YDataTreeNode*> out;
    for (const YDataTreeNode* c = node.m_SubItems.m_First; c; c = c->m_Next)
        if (Text(c->m_Name) == name) out.push_back(c);
    return out;
}

bool XmllintReads(const std::string& path)
{
    const std::string command = "xmllint --noout '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    char buffer[256];
    std::string out;
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    return pclose(pipe) == 0 && out.empty();
}

YControl* Child(YControl* parent, const char* name, YPoint at, YPoint size)
{
    YControl* c = YControl::Create<YControl>(parent, YString::FromCString(name));
    c->position = at;
    c->absolutePosition = {parent->absolutePosition.x + at.x, parent->absolutePosition.y + at.y};
    c->size = size;
    return c;
}
}  // namespace

TEST(ControlStructure, AWindowWithTwoButtonsGivesItsFile)
{
    Desktop desk;
    YControl* editor = desk.NewWindow({300, 200}, "Editor");
    Child(editor, "Ok", {10, 10}, {40, 20});
    Child(editor, "Cancel", {60, 10}, {40, 20});
    const std::string path = Text(YWindowExport::GetControlStructurePath(*editor));
    EXPECT_EQ(fs::path(path).filename(), "ControlStructure_Editor.xml");
    EXPECT_EQ(fs::path(path).parent_path().filename(), "!temp");
    fs::remove(path);
    YWindowExport::ExportControlStructure(*editor);
    ASSERT_TRUE(fs::exists(path));
    EXPECT_TRUE(XmllintReads(path));
    YDataTreeNode root;
    root.LoadFile(YString::FromCString(path.c_str()));
    EXPECT_EQ(Text(root.m_Name), "ControlStructure");
    EXPECT_EQ(Attribute(root, "ID"), "Editor");
    EXPECT_EQ(Attribute(root, "SUBCONTROLS"), "2");
    EXPECT_EQ(Attribute(root, "Size"), "300,200");
    const auto controls = Children(root, "control");
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(Attribute(*controls[0], "ID"), "Ok");
    EXPECT_EQ(Attribute(*controls[1], "ID"), "Cancel");
    for (const YDataTreeNode* c : controls)
    {
        EXPECT_EQ(Attribute(*c, "SUBCONTROLS"), "0");
        EXPECT_EQ(Attribute(*c, "Visible"), "-");
        EXPECT_EQ(Attribute(*c, "Size"), "40,20");
    }
    EXPECT_EQ(Attribute(*controls[1], "Pos"), "60,10");
    EXPECT_EQ(desk.system.busy, 0);  // the wait pointer went back

    // A second export replaces the file.
    Child(editor, "Help", {110, 10}, {40, 20});
    YWindowExport::ExportControlStructure(*editor);
    YDataTreeNode again;
    again.LoadFile(YString::FromCString(path.c_str()));
    EXPECT_EQ(Attribute(again, "SUBCONTROLS"), "3");
    EXPECT_EQ(Children(again, "control").size(), 3u);
}

TEST(ControlStructure, StatesGeometryAndLayouts)
{
    Desktop desk;
    YControl* editor = desk.NewWindow({300, 200}, "States");
    YControl* panel = Child(editor, "Panel", {-5, 12}, {100, 80});
    YControl* inner = Child(panel, "Inner", {5, 5}, {20, 20});
    YControl* hidden = Child(editor, "Hidden", {120, 10}, {30, 30});
    hidden->SetVisible(false);
    YControl* folded = Child(editor, "Folded", {160, 10}, {50, 90});
    folded->flags.collapsable = true;
    folded->collapsedSize = {30, 16};
    folded->SetCollapsed({1, nullptr, true});
    folded->flags.helpRoot = true;
    folded->flags.collectsHelp = false;
    folded->flags.passesInput = false;
    auto* layout = new YStackLayout(editor, true);
    YControl* a = Child(editor, "A", {0, 120}, {10, 10});
    YControl* b = Child(editor, "B", {20, 120}, {10, 10});
    layout->AddControl(*a);
    layout->AddControl(*b);
    new YStackLayout(panel, false);  // an empty layout
    editor->SetClientControl(panel);
    (void)inner;

    YDataTreeNode root(YString("ControlStructure"));
    YWindowExport::WriteControlStructure(*editor, root);
    EXPECT_EQ(Attribute(root, "SUBCONTROLS"), "6");
    EXPECT_EQ(Attribute(root, "ClientLayout"), "Panel");
    const auto layouts = Children(root, "layout");
    ASSERT_EQ(layouts.size(), 1u);
    YString value;
    layouts[0]->m_Value.ToString(value);
    EXPECT_EQ(Text(value), "A, B, ");
    const auto controls = Children(root, "control");
    ASSERT_EQ(controls.size(), 5u);
    const YDataTreeNode& panelNode = *controls[0];
    EXPECT_EQ(Attribute(panelNode, "Pos"), "-5,12");
    EXPECT_EQ(Attribute(panelNode, "TotalPos"), "-5,12");
    EXPECT_EQ(Attribute(panelNode, "LayoutRatio"), "100,100");
    const auto panelLayouts = Children(panelNode, "layout");
    ASSERT_EQ(panelLayouts.size(), 1u);
    panelLayouts[0]->m_Value.ToString(value);
    EXPECT_EQ(Text(value), "");
    EXPECT_EQ(Attribute(*Children(panelNode, "control")[0], "Visible"), "-");

    const YDataTreeNode& hiddenNode = *controls[1];
    EXPECT_EQ(Attribute(hiddenNode, "Visible"), "0");
    EXPECT_EQ(Attribute(hiddenNode, "VisibleControl"), "0");

    const YDataTreeNode& foldedNode = *controls[2];
    EXPECT_EQ(Attribute(foldedNode, "Collapsed"), "1");
    EXPECT_EQ(Attribute(foldedNode, "Size"), "50,16");
    EXPECT_EQ(Attribute(foldedNode, "HelpRoot"), "1");
    EXPECT_EQ(Attribute(foldedNode, "ShowSubControlHelp"), "0");
    EXPECT_EQ(Attribute(foldedNode, "EnabledSubControls"), "0");
    EXPECT_EQ(Attribute(foldedNode, "Plastic"), "-");

    // A shown control inside a hidden panel: only "Visible".
    panel->SetVisible(false);
    YDataTreeNode second(YString("ControlStructure"));
    YWindowExport::WriteControlStructure(*editor, second);
    const YDataTreeNode& innerNode = *Children(*Children(second, "control")[0], "control")[0];
    EXPECT_EQ(Attribute(innerNode, "Visible"), "0");
    EXPECT_EQ(Attribute(innerNode, "VisibleControl"), "-");
}

TEST(ControlStructure, AWriteFailureIsShownThroughTheMessageBox)
{
    Desktop desk;
    RecordingBox box;
    desk.context.messageBox = &box;
    YControl* broken = desk.NewWindow({100, 100}, "Broken");
    const std::string path = Text(YWindowExport::GetControlStructurePath(*broken));
    fs::remove_all(path);
    fs::create_directories(path + "/occupied");  // a folder where the file should go
    YWindowExport::ExportControlStructure(*broken);
    ASSERT_EQ(box.messages.size(), 1u);
    EXPECT_EQ(box.owners[0], broken);
    EXPECT_FALSE(box.messages[0].empty());
    EXPECT_EQ(desk.system.busy, 0);
    fs::remove_all(path);
}

TEST(WindowScreenshot, AFailureIsShownAndThePointerComesBack)
{
    Desktop desk;
    RecordingBox box;
    desk.context.messageBox = &box;
    YControl* w = desk.NewWindow({100, 100}, "Blank");
    // The recording window system renders nothing: the picture has no pixels.
    YWindowExport::SaveWindowScreenshot(*w);
    ASSERT_EQ(box.messages.size(), 1u);
    EXPECT_EQ(box.messages[0], "Empty image cannot be saved to PNG.");
    EXPECT_EQ(box.owners[0], w);
    EXPECT_EQ(desk.system.busy, 0);
}

TEST(WindowScreenshot, TheMakersNameLeavesTheBaseName)
{
    const struct
    {
        const char* product;
        const char* base;
    } cases[] = {{"Talvaro Sirelo", "Sirelo"}, {"TALVARO Sirelo", "Sirelo"}, {"talvaro Talvaro Sirelo", "Sirelo"},
                 {"Sirelo by Talvaro ", "Sirelo by "}, {"Talvaro", "Talvaro"}, {"Sirelo", "Sirelo"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(Text(YWindowExport::ScreenshotBaseName(YString::FromCString(c.product))), c.base) << c.product;
}

TEST(WindowScreenshot, AWindowWithoutANativeWindowIgnoresTheCommand)
{
    Desktop desk;
    YControl* w = desk.NewWindow({100, 100}, "Plain");
    YWindowExport::RunExportCommand(*w);
    EXPECT_EQ(desk.system.busy, 0);
    EXPECT_TRUE(desk.system.log.empty());
}
}  // namespace YWindowExportTest
