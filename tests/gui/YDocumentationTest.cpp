// The documentation export: sections written for a window's controls, the pictures cut out of the
// window's screenshot, and the pages read back by xmllint and pngcheck. The window system paints
// each control as a block of its own colour, so every picture can be checked pixel by pixel.
// Pages and pictures go into "doc_export" beside the test program.
#include "gui/controls/YDocumentation.h"

#include "core/YEvent.h"
#include "core/YException.h"
#include "core/YVariant.h"
#include "graphics/YBitmap.h"
#include "gui/window/YWindows.h"
#include "io/YDataTreeNode.h"

#include "ControlFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace YDocumentationTest
{
using ControlFixture::Text;
namespace fs = std::filesystem;

namespace
{
// Paints every shown control of a window as a block of its colour over white.
class PaintingSystem : public ControlFixture::RecordingWindowSystem
{
public:
    void RenderWindow(YControl* window, YBitmap& bitmap) override
    {
        ++renders;
        const YPoint size = window->GetDisplayedSize();
        bitmap.SetSize(size.x, size.y);
        PaintTree(*window, bitmap);
    }
    void PaintTree(const YControl& control, YBitmap& bitmap)
    {
        const auto it = colours.find(&control);
        const YPoint size = control.GetDisplayedSize();
        if (it != colours.end() && control.IsShownInWindow() && size.x > 0 && size.y > 0)
        {
            YRect r{control.absolutePosition.x, control.absolutePosition.y, control.absolutePosition.x + size.x - 1,
                    control.absolutePosition.y + size.y - 1};
            bitmap.FillRect(r, YColor::FromARGB(it->second));
        }
        for (const auto& child : control.GetSubControls()) PaintTree(*child, bitmap);
    }
    std::map<const YControl*, uint32_t> colours;
    int renders = 0;
};

// A control type whose help document describes its type, as the standard controls' do.
class TypedControl : public YControl
{
public:
    using YControl::YControl;
    void GetHelp(YDataTreeNode& node) override
    {
        YControl::GetHelp(node);
        node.SetAttribute(YHashedKey::FromLiteral("controlname"), YVariant()).SetText(YString("Knob"));
        node.SetAttribute(YHashedKey::FromLiteral("control"), YVariant()).SetText(YString("Turn it: <value>drag</value>."));
        for (const char* item : {"Drag up or down.", "Double-click: default."})
            node.AddSubItem(YString("controlitem"))->m_Value.SetText(YString::FromCString(item));
    }
};

// A button whose documentation hook runs its click event, which documents another window, as
// the editors' hooks do.
class OpeningButton : public YControl
{
public:
    OpeningButton(YControl* parent, const YString& name, YControl* opens) : YControl(parent, name), m_Opens(opens)
    {
        clickEvent.Connect(this, &OpeningButton::OnClick);
    }
    void Press(YDocumentationContext* context) override
    {
        ++presses;
        YEventValue args;
        args.m_Sender = this;
        args.m_Value = int64_t(reinterpret_cast<intptr_t>(context));
        clickEvent.ExecuteImmediately(args);
    }
    void OnClick(const YEventValue& args)
    {
        auto* context = reinterpret_cast<YDocumentationContext*>(intptr_t(args.m_Value));
        YDocumentation::DocumentWindow(*m_Opens, *context, YString(), -1, false);
    }
    YEventOfValue clickEvent;
    int presses = 0;

private:
    YControl* m_Opens;
};

std::string ExportFolder(const std::string& name)
{
    const fs::path folder = fs::canonical("/proc/self/exe").parent_path() / "doc_export" / name;
    fs::remove_all(folder);
    fs::create_directories(folder / "images");
    return folder.string();
}

struct DocDesktop
{
    explicit DocDesktop(const std::string& folderName)
    {
        context.defaultStyle = &style;
        context.windowSystem = &system;
        desktop.flags.isDesktop = true;
        folder = ExportFolder(folderName);
        doc.output = &html;
        doc.imagesFolder = YString::FromCString((folder + "/images").c_str());
    }
    YControl* Window(const char* name, YPoint size)
    {
        windows.emplace_back(YControl::Create<YControl>(&desktop, YString::FromCString(name)));
        YControl* w = windows.back().get();
        w->size = size;
        w->controlType = 2;
        w->flags.applyComputedSize = false;
        system.colours[w] = 0xFFE0E0E0u;
        return w;
    }
    template <class T = YControl, class... Extra>
    T* Add(YControl* parent, const char* name, YRect rect, int32_t type, uint32_t colour, const char* help, Extra... extra)
    {
        T* c = new T(parent, YString::FromCString(name), extra...);
        c->absolutePosition = {rect.left, rect.top};
        c->position = {rect.left - parent->absolutePosition.x, rect.top - parent->absolutePosition.y};
        c->size = {rect.right - rect.left + 1, rect.bottom - rect.top + 1};
        c->controlType = type;
        if (help) c->help = YString::FromCString(help);
        system.colours[c] = colour;
        return c;
    }
    std::string Html() const { return Text(html.GetText()); }
    std::vector<std::string> Pictures() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder + "/images")) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    YBitmap Picture(const std::string& file) const
    {
        YBitmap b;
        b.LoadPNGFile(YString::FromCString((folder + "/images/" + file).c_str()));
        return b;
    }
    // A page around the fragments, as a driver writes it.
    std::string WritePage()
    {
        const std::string path = folder + "/index.html";
        std::ofstream(path) << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Editor</title></head><body>"
                            << Html() << "</body></html>\n";
        return path;
    }

    ControlFixture::LayoutStyle style;
    PaintingSystem system;
    YGUIContext context;
    YControl desktop{nullptr, YString("Desktop"), &context};
    std::vector<std::unique_ptr<YControl>> windows;
    std::string folder;
    YDocumentationText html;
    YDocumentationContext doc;
};

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// What the tool printed (both streams) and whether it succeeded.
bool RunTool(const std::string& command, std::string& output)
{
    const std::string capture = command + " 2>&1";
    FILE* pipe = popen(capture.c_str(), "r");
    if (!pipe) return false;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    return pclose(pipe) == 0;
}
}  // namespace

TEST(Documentation, AWindowWithAKnobGivesItsSectionsAndPictures)
{
    DocDesktop d("window_and_knob");
    YControl* editor = d.Window("Editor", {400, 300});
    editor->help = YString("The <module>editor</module>.");
    d.Add(editor, "Gain", {20, 30, 59, 69}, 7, 0xFF2080C0u, "<name>Gain</name> sets the <value>level</value>.<p>More</p>");
    YDocumentation::DocumentWindow(*editor, d.doc, YString("Editor"), 0, false);
    EXPECT_EQ(d.Html(),
              "\n\n\n<div class=\"container1\">"
              "\n<h1>Editor</h1>\n<div align=\"center\"><img class=\"mainscreenshot\"  src=\"images/Editor.png\" width=\"300\" /></div>\n"
              "\n<p>\nThe <span class=\"module\">editor</span>.\n</p>"
              "\n\n<h6><img src=\"images/Editor_Gain.png\" width=\"30\" />\nGain</h6>"
              "\n<p>\n<span class=\"name\">Gain</span> sets the <span class=\"value\">level</span>.<br />More\n</p>"
              "</div>");
    EXPECT_EQ(d.doc.depth, 0);
    EXPECT_EQ(d.doc.headingLevel, 1);
    EXPECT_EQ(d.doc.windowImage, nullptr);
    EXPECT_EQ(d.context.documentedWindow, nullptr);
    EXPECT_EQ(d.Pictures(), (std::vector<std::string>{"Editor.png", "Editor_Gain.png"}));
    const YBitmap knob = d.Picture("Editor_Gain.png");
    ASSERT_EQ(knob.GetWidth(), 40);
    ASSERT_EQ(knob.GetHeight(), 40);
    EXPECT_EQ(knob.GetPixel(0, 0), 0xFF2080C0u);
    EXPECT_EQ(knob.GetPixel(39, 39), 0xFF2080C0u);
    const YBitmap whole = d.Picture("Editor.png");
    EXPECT_EQ(whole.GetWidth(), 400);
    EXPECT_EQ(whole.GetPixel(20, 30), 0xFF2080C0u);
    EXPECT_EQ(whole.GetPixel(19, 30), 0xFFE0E0E0u);

    std::string out;
    EXPECT_TRUE(RunTool("xmllint --html --noout '" + d.WritePage() + "'", out)) << out;
    EXPECT_EQ(out, "");
    out.clear();
    EXPECT_TRUE(RunTool("cd '" + d.folder + "/images' && pngcheck -q *.png", out)) << out;
}

TEST(Documentation, WhichControlsGetASection)
{
    DocDesktop d("sections");
    YControl* editor = d.Window("Editor", {300, 200});
    // Only its name tag around its title: no section, but its sub-controls still get theirs.
    YControl* gain = d.Add(editor, "Gain", {10, 10, 109, 109}, 3, 0xFF000080u, "<NAME>Gain</name>");
    d.Add(gain, "Trim", {20, 20, 39, 39}, 7, 0xFF0000FFu, "Fine gain.");
    // A panel without help whose sub-controls have none: no section.
    YControl* quiet = d.Add(editor, "Quiet", {120, 10, 169, 59}, 3, 0xFF008000u, nullptr);
    d.Add(quiet, "Silent", {125, 15, 134, 24}, 7, 0xFF00FF00u, nullptr);
    // A panel without help with one sub-control that has help: heading and picture only.
    YControl* voiced = d.Add(editor, "Voiced", {180, 10, 279, 109}, 3, 0xFF800000u, nullptr);
    d.Add(voiced, "Speaker", {190, 20, 209, 39}, 7, 0xFFFF0000u, "Speaks.");
    YDocumentation::DocumentWindow(*editor, d.doc, YString("Editor"), 0, false);
    const std::string html = d.Html();
    EXPECT_EQ(Count(html, "<h6>"), 2) << html;
    EXPECT_EQ(Count(html, "Gain</h"), 0) << html;
    EXPECT_NE(html.find("\nTrim</h6>\n<p>\nFine gain.\n</p>"), std::string::npos) << html;
    EXPECT_EQ(html.find("Quiet"), std::string::npos);
    EXPECT_EQ(html.find("Silent"), std::string::npos);
    EXPECT_NE(html.find("<div class=\"container2\">\n<h2>Voiced</h2>\n<div align=\"center\"><img class=\"mainscreenshot\"  "
                        "src=\"images/Editor_Voiced.png\" width=\"75\" /></div>\n\n\n<h6>"),
              std::string::npos)
        << html;
    // Containers' closing tags balance their openings.
    EXPECT_EQ(Count(html, "<div class=\"container"), Count(html, "</div>") - Count(html, "<div align"));
}

TEST(Documentation, TitlesComeFromACapitalisedNameOrTheHelp)
{
    const struct
    {
        const char* name;
        const char* help;
        int32_t level;
        const char* heading;
    } cases[] = {
        {"main window", "Controls.", 1, "<h1>w1</h1>"},
        {"Main window", "Controls.", 1, "<h1>Main window</h1>"},
        {"", "The <name>Main Panel</name> holds.", 1, "<h1>Main Panel</h1>"},
        {"Main", "Controls.", 7, "<h5>Main</h5>"},
        {"Main", "<img icon> holds <img icon>.", 2, "<h2>Main</h2>"},
    };
    for (const auto& c : cases)
    {
        DocDesktop d("titles");
        YControl* w = d.Window("w1", {100, 80});
        w->help = YString::FromCString(c.help);
        d.doc.headingLevel = c.level;
        YDocumentation::DocumentWindow(*w, d.doc, YString::FromCString(c.name), 0, false);
        const std::string html = d.Html();
        EXPECT_NE(html.find(c.heading), std::string::npos) << c.name << ": " << html;
        const std::string level = std::to_string(std::min(c.level, 5));
        EXPECT_NE(html.find("<div class=\"container" + level + "\">"), std::string::npos) << html;
        if (std::string(c.help).find("icon") != std::string::npos)
            EXPECT_NE(html.find("<p>\nThis holds This.\n</p>"), std::string::npos) << html;
        EXPECT_EQ(d.doc.headingLevel, c.level);
    }
}

TEST(Documentation, AWindowIsDocumentedOnceUnderItsName)
{
    DocDesktop d("once");
    YControl* w = d.Window("Editor", {100, 80});
    w->help = YString("Help.");
    YDocumentation::DocumentWindow(*w, d.doc, YString("Editor"), 0, false);
    YDocumentation::DocumentWindow(*w, d.doc, YString("EDITOR"), 0, false);
    YDocumentation::DocumentWindow(*w, d.doc, YString(), 0, false);  // the window's own name
    EXPECT_EQ(Count(d.Html(), "<h1>"), 1);
    YDocumentation::DocumentWindow(*w, d.doc, YString("#"), 0, false);
    YDocumentation::DocumentWindow(*w, d.doc, YString("#"), 0, false);
    EXPECT_EQ(Count(d.Html(), "<h1>"), 3);
    // Each screenshot of the same window got a file of its own.
    EXPECT_EQ(d.Pictures(), (std::vector<std::string>{"Editor.png", "Editor0.png", "Editor1.png"}));
}

TEST(Documentation, ASubWindowIsWrappedInItsMarkers)
{
    DocDesktop d("subwindow");
    YControl* options = d.Window("Options", {200, 100});
    options->help = YString("Choices.");
    YControl* group = d.Add(options, "Group", {10, 10, 109, 59}, 3, 0xFF404040u, "A group.");
    d.Add(group, "Choice", {20, 20, 39, 39}, 7, 0xFF808080u, "One choice.");
    d.doc.depth = 1;  // a page is in progress
    YDocumentation::DocumentWindow(*options, d.doc, YString(), 1, false);
    const std::string html = d.Html();
    // The first section has no container block; the group's section opens its own.
    EXPECT_EQ(html.rfind("<div class=\"subwindow\">\n<h1>Options</h1>", 0), 0u) << html;
    EXPECT_NE(html.find("\n\n\n<div class=\"container2\">\n<h2>Group</h2>"), std::string::npos) << html;
    EXPECT_EQ(html.substr(html.size() - 12), "</div></div>") << html;
    EXPECT_FALSE(d.doc.inSubWindow);
    EXPECT_EQ(d.doc.depth, 1);

    // A picture that cannot be written throws out of the export and leaves the context as it was.
    d.doc.imagesFolder = YString("/proc/no-pictures-here");
    EXPECT_THROW(YDocumentation::DocumentWindow(*options, d.doc, YString("#"), 1, false), YException);
    EXPECT_FALSE(d.doc.inSubWindow);
    EXPECT_EQ(d.doc.depth, 1);
    EXPECT_EQ(d.doc.headingLevel, 1);
    EXPECT_EQ(d.doc.windowImage, nullptr);
}

TEST(Documentation, AClosedWindowThrowsAndTheExportGoesOn)
{
    DocDesktop d("closed");
    YControl* editor = d.Window("Editor", {300, 200});
    editor->help = YString("Editor.");
    YControl* closed = d.Window("Closed", {100, 100});
    closed->help = YString("Never seen.");
    closed->SetVisible(false);

    try
    {
        YDocumentation::DocumentWindow(*closed, d.doc, YString(), 0, false);
        FAIL() << "no exception";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), "Window has been unexpectedly closed.");
    }
    EXPECT_EQ(d.doc.windowImage, nullptr);
    EXPECT_EQ(d.context.documentedWindow, nullptr);

    // A button's hook opens the closed window while the editor is documented: the click event
    // swallows the failure and the controls after the button are still documented.
    d.context.documentationMode = 1;
    auto* button = d.Add<OpeningButton>(editor, "Open", {10, 10, 49, 29}, 9, 0xFF00A000u, "Opens.", closed);
    d.Add(editor, "After", {60, 10, 99, 29}, 7, 0xFF00A0A0u, "Comes after.");
    YDocumentation::DocumentWindow(*editor, d.doc, YString(), 0, false);
    EXPECT_EQ(button->presses, 1);
    EXPECT_NE(d.Html().find("\nAfter</h6>"), std::string::npos) << d.Html();
    EXPECT_EQ(d.Html().find("Never seen"), std::string::npos);
    EXPECT_EQ(d.doc.depth, 0);
    EXPECT_EQ(d.context.documentedWindow, nullptr);
}

TEST(Documentation, AControlTypeBlockIsMadeOncePerType)
{
    DocDesktop d("control_types");
    YControl* editor = d.Window("Editor", {200, 100});
    d.Add<TypedControl>(editor, "Gain", {10, 10, 49, 49}, 7, 0xFF102030u, "Gain.");
    d.Add<TypedControl>(editor, "Pan", {60, 10, 99, 49}, 7, 0xFF302010u, "Pan.");
    YDocumentation::DocumentWindow(*editor, d.doc, YString(), 0, false);
    const YString* block = d.doc.controlTypeSections.Find(YString("knob"));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Text(*block), "<h3>Knob</h3>\n\n<div align=\"center\"><img src=\"images/CONTROLS_Editor_Gain.png\" width=\"30\" "
                            "/></div>\n\n<div class=\"controltypeinfo\">Turn it: <span class=\"value\">drag</span>.</div>\n\n"
                            "<ul><li>Drag up or down.</li>\n<li>Double-click: default.</li>\n</ul>");
    EXPECT_EQ(d.Pictures(), (std::vector<std::string>{"CONTROLS_Editor_Gain.png", "Editor.png", "Editor_Gain.png", "Editor_Pan.png"}));
}

TEST(Documentation, ADriverThatPassesTheFlagGetsEmptySections)
{
    DocDesktop d("empty_sections");
    YControl* editor = d.Window("Editor", {200, 100});
    d.Add(editor, "Blank", {10, 10, 49, 49}, 7, 0xFF101010u, nullptr);
    d.Add(editor, "Tiny", {60, 10, 67, 17}, 7, 0xFF202020u, nullptr);   // 8 x 8: big enough
    d.Add(editor, "Dot", {70, 10, 76, 16}, 7, 0xFF303030u, nullptr);    // 7 x 7: too small
    YControl* named = d.Add(editor, "Named", {80, 10, 119, 49}, 7, 0xFF404040u, "<name>Named</name>");
    d.doc.headingLevel = 3;
    for (const auto& c : editor->GetSubControls()) YDocumentation::DocumentControl(*c, d.doc, YString(), true);
    EXPECT_EQ(d.Html(),
              "<p></p>\n\n\n<div class=\"container3\">\n<h3>Blank</h3>\n<div align=\"center\"><img class=\"mainscreenshot\" "
              "/></div>\n</div>"
              "<p></p>\n\n\n<div class=\"container3\">\n<h3>Tiny</h3>\n<div align=\"center\"><img class=\"mainscreenshot\" "
              "/></div>\n</div>"
              "<p></p>\n\n\n<div class=\"container3\">\n<h3>Named</h3>\n<div align=\"center\"><img class=\"mainscreenshot\" "
              "/></div>\n</div>");
    (void)named;
    EXPECT_EQ(d.doc.headingLevel, 3);
    EXPECT_TRUE(d.Pictures().empty());  // no window image outside DocumentWindow: no pictures
}

namespace
{
class PrepareListener : public YEventListener
{
public:
    void OnPrepare(const YEventValue& args)
    {
        senders.push_back(static_cast<YControl*>(args.m_Sender));
        // What a handler sets up shows in the screenshot taken next.
        if (recolour) system->colours[recolour] = 0xFFFF00FFu;
    }
    std::vector<YControl*> senders;
    PaintingSystem* system = nullptr;
    YControl* recolour = nullptr;
};
}  // namespace

TEST(Documentation, InDocumentationModeTheWindowIsPreparedBeforeItsScreenshot)
{
    auto gui = std::make_unique<YWindows>();
    YWindows::Set(gui.get());
    {
        DocDesktop d("prepared");
        YControl* editor = d.Window("Editor", {100, 60});
        editor->help = YString("Editor.");
        YControl* lamp = d.Add(editor, "Lamp", {10, 10, 29, 29}, 7, 0xFF000000u, "A lamp.");
        PrepareListener listener;
        listener.system = &d.system;
        gui->windowPrepareEvent.Connect(&listener, &PrepareListener::OnPrepare);
        YDocumentation::DocumentWindow(*editor, d.doc, YString("#"), 0, false);
        EXPECT_TRUE(listener.senders.empty());  // documentation mode off
        d.context.documentationMode = 1;
        listener.recolour = lamp;
        YDocumentation::DocumentWindow(*editor, d.doc, YString("#"), 0, false);
        ASSERT_EQ(listener.senders.size(), 1u);
        EXPECT_EQ(listener.senders[0], editor);
        EXPECT_EQ(d.Picture("Editor_Lamp0.png").GetPixel(5, 5), 0xFFFF00FFu);
        EXPECT_EQ(d.Picture("Editor_Lamp.png").GetPixel(5, 5), 0xFF000000u);
        gui->windowPrepareEvent.DisconnectAll();
    }
    YWindows::Set(nullptr);
}

// ---- pictures ----

TEST(DocumentationImages, NamesFollowTheTreeAndCountUpWhenTaken)
{
    DocDesktop d("picture_names");
    YControl* editor = d.Window("Editor", {400, 300});
    YControl* main = d.Add(editor, "Main", {10, 10, 209, 159}, 3, 0xFF404040u, nullptr);
    YControl* gain = d.Add(main, "Gain", {20, 20, 59, 59}, 7, 0xFF2080C0u, nullptr);
    const std::string longName(80, 'k');
    YControl* knob = d.Add(main, longName.c_str(), {60, 20, 79, 39}, 7, 0xFF2080C0u, nullptr);
    YBitmap shot;
    d.system.RenderWindow(editor, shot);
    d.doc.windowImage = &shot;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Text(YDocumentation::SaveControlImage(*gain, d.doc, YString())),
                  std::string(" src=\"images/Editor_Main_Gain") + (i == 0 ? "" : std::to_string(i - 1)) + ".png\" width=\"30\" ");
    EXPECT_EQ(Text(YDocumentation::GetPathName(*knob, 56)), "Editor_Main_" + longName.substr(0, 56));
    YDocumentation::SaveControlImage(*knob, d.doc, YString("CONTROLS_"));
    EXPECT_TRUE(fs::exists(d.folder + "/images/CONTROLS_Editor_Main_" + longName.substr(0, 56) + ".png"));
    d.doc.windowImage = nullptr;
    EXPECT_EQ(Text(YDocumentation::SaveControlImage(*gain, d.doc, YString())), "");
}

TEST(DocumentationImages, PicturesCoverLabelsAndTheChildrenOfEmptyControls)
{
    DocDesktop d("picture_areas");
    YControl* editor = d.Window("Editor", {400, 300});
    YControl* knob = d.Add(editor, "Knob", {100, 100, 139, 139}, 7, 0xFF0000FFu, nullptr);
    YControl* label = d.Add(editor, "Label", {100, 140, 159, 149}, 8, 0xFFFF0000u, nullptr);
    knob->SetLinkedLabel(label);
    // An "empty" control whose two children lie far apart, one of them partly outside it.
    YControl* group = d.Add(editor, "Group", {200, 20, 349, 199}, 0, 0xFF00FF00u, nullptr);
    d.Add(group, "Left", {210, 30, 219, 39}, 7, 0xFF000080u, nullptr);
    d.Add(group, "Right", {330, 150, 369, 189}, 7, 0xFF800000u, nullptr);
    YBitmap shot;
    d.system.RenderWindow(editor, shot);
    d.doc.windowImage = &shot;

    EXPECT_EQ(Text(YDocumentation::SaveControlImage(*knob, d.doc, YString())), " src=\"images/Editor_Knob.png\" width=\"45\" ");
    const YBitmap both = d.Picture("Editor_Knob.png");
    EXPECT_EQ(both.GetWidth(), 60);
    EXPECT_EQ(both.GetHeight(), 50);
    EXPECT_EQ(both.GetPixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(both.GetPixel(59, 45), 0xFFFF0000u);
    EXPECT_EQ(both.GetPixel(59, 0), 0xFFE0E0E0u);  // the window beside the knob

    YDocumentation::SaveControlImage(*group, d.doc, YString());
    const YBitmap area = d.Picture("Editor_Group.png");
    EXPECT_EQ(area.GetWidth(), 349 - 210 + 1);  // cut at the group's right edge
    EXPECT_EQ(area.GetHeight(), 189 - 30 + 1);
    EXPECT_EQ(area.GetPixel(0, 0), 0xFF000080u);
    EXPECT_EQ(area.GetPixel(area.GetWidth() - 1, area.GetHeight() - 1), 0xFF800000u);

    // A control reaching past the window image: what lies outside stays white.
    YControl* outside = d.Add(editor, "Outside", {380, 280, 419, 319}, 7, 0xFF123456u, nullptr);
    YDocumentation::SaveControlImage(*outside, d.doc, YString());
    const YBitmap cut = d.Picture("Editor_Outside.png");
    EXPECT_EQ(cut.GetWidth(), 40);
    EXPECT_EQ(cut.GetPixel(39, 39), 0xFFFFFFFFu);

    std::string out;
    EXPECT_TRUE(RunTool("cd '" + d.folder + "/images' && pngcheck -q *.png", out)) << out;
}

TEST(DocumentationImages, DisplayWidthsAndAFolderPathThatLeavesNoRoom)
{
    const struct
    {
        int32_t pixels, shown;
    } widths[] = {{1200, 800}, {301, 226}, {40, 30}, {2, 2}, {6, 4}, {1067, 800}, {1066, 800}, {1065, 799}};
    for (const auto& w : widths) EXPECT_EQ(YDocumentation::DisplayWidth(w.pixels), w.shown) << w.pixels;

    DocDesktop d("long_folder");
    std::string deep = d.folder + "/images";
    while (deep.size() < 260) deep += "/" + std::string(std::min<size_t>(60, 260 - deep.size() - 1 + 1), 'f');
    deep = deep.substr(0, 260);
    if (deep.back() == '/') deep.back() = 'g';
    fs::create_directories(deep);
    d.doc.imagesFolder = YString::FromCString(deep.c_str());
    YControl* editor = d.Window("Editor", {50, 50});
    YControl* knob = d.Add(editor, "Knob", {0, 0, 9, 9}, 7, 0xFF0000FFu, nullptr);
    YBitmap shot;
    d.system.RenderWindow(editor, shot);
    d.doc.windowImage = &shot;
    for (const char* expected : {".png", "0.png", "1.png"})
        EXPECT_EQ(Text(YDocumentation::SaveControlImage(*knob, d.doc, YString())),
                  std::string(" src=\"images/") + expected + "\" width=\"8\" ");
}
}  // namespace YDocumentationTest
