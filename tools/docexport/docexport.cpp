// docexport <folder>: documents a test window, as the editor's documentation export does, into
// <folder>/index.html with its pictures in <folder>/images and the control-type descriptions in
// <folder>/controltypes.html. The window is drawn in software without a display; its controls are
// colour blocks with help texts, one of them a button that opens a second window, which is
// documented in place as a sub-window.
//
// Exit status 0 when the pages were written; 1 with a message on standard error otherwise.
#include "core/YEvent.h"
#include "core/YException.h"
#include "core/YHashedKey.h"
#include "core/YVariant.h"
#include "core/YColor.h"
#include "graphics/YDrawer.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YDocumentation.h"
#include "gui/controls/YGUIContext.h"
#include "gui/window/YGlobalGUISettings.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "io/YDataTreeNode.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
std::string Narrow(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i)
    {
        const uint32_t c = s[i];
        if (c < 0x80)
            out.push_back(char(c));
        else if (c < 0x800)
            out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        else
            out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    }
    return out;
}

// A control shown as a block of one colour.
class Block : public YControl
{
public:
    Block(YControl* parent, const YString& name, uint32_t colour) : YControl(parent, name), m_Colour(colour) {}
    void Paint(YDrawer& drawer) override
    {
        const YPoint s = GetDisplayedSize();
        drawer.FillRectangle({0, 0, s.x - 1, s.y - 1}, YColor::FromARGB(m_Colour), kBlendCopy);
    }

private:
    uint32_t m_Colour;
};

// A knob-like block whose help describes its control type.
class KnobBlock : public Block
{
public:
    using Block::Block;
    void GetHelp(YDataTreeNode& node) override
    {
        Block::GetHelp(node);
        node.SetAttribute(YHashedKey::FromLiteral("controlname"), YVariant()).SetText(YString("Knob"));
        node.SetAttribute(YHashedKey::FromLiteral("control"), YVariant())
            .SetText(YString("A <control>knob</control> sets a value by dragging."));
        for (const char* item : {"Drag up or down to change the value.", "<shortcut>Double-click</shortcut> resets it."})
            node.AddSubItem(YString("controlitem"))->m_Value.SetText(YString::FromCString(item));
    }
};

// A button whose documentation hook opens its window through its click event, as the editor's
// buttons do.
class OpenerBlock : public Block
{
public:
    OpenerBlock(YControl* parent, const YString& name, uint32_t colour, YControl* opens)
        : Block(parent, name, colour), m_Opens(opens)
    {
        clickEvent.Connect(this, &OpenerBlock::OnClick);
    }
    void Press(YDocumentationContext* context) override
    {
        YEventValue args;
        args.m_Sender = this;
        args.m_Value = int64_t(reinterpret_cast<intptr_t>(context));
        clickEvent.ExecuteImmediately(args);
    }
    void OnClick(const YEventValue& args)
    {
        auto* context = reinterpret_cast<YDocumentationContext*>(intptr_t(args.m_Value));
        YDocumentation::ShowCaptureAndClose(*m_Opens, *context, YString(), 1);
    }
    YEventOfValue clickEvent;

private:
    YControl* m_Opens;
};

template <class T, class... Extra>
T* Place(YControl* parent, const char* name, YRect r, int32_t type, const char* help, Extra... extra)
{
    T* c = new T(parent, YString::FromCString(name), extra...);
    c->position = {r.left - parent->absolutePosition.x, r.top - parent->absolutePosition.y};
    c->absolutePosition = {r.left, r.top};
    c->size = {r.right - r.left + 1, r.bottom - r.top + 1};
    c->frameRect = c->visibleRect = {0, 0, c->size.x - 1, c->size.y - 1};
    c->controlType = type;
    c->flags.applyComputedSize = false;
    c->flags.sizesComputed = true;
    if (help) c->help = YString::FromCString(help);
    return c;
}

// Windows are made under the desktop object, which does not own them.
std::unique_ptr<YControl> MakeWindow(YControl* desktop, YGUIContext& context, const char* name, YPoint size,
                                     uint32_t colour, bool shown)
{
    auto w = std::make_unique<Block>(desktop, YString::FromCString(name), colour);
    w->controlType = 2;
    w->size = size;
    w->frameRect = w->visibleRect = {0, 0, size.x - 1, size.y - 1};
    w->flags.applyComputedSize = false;
    w->flags.autoSaveState = false;
    w->flags.moveToScreenCenter = false;
    w->flags.windowRealised = true;
    w->flags.sizesComputed = true;
    context.windowSystem->CreateNativeWindow(w.get(), YString::FromCString(name), false, {20, 20}, size, false);
    if (shown) context.windowSystem->ShowWindowNormal(w.get());
    w->SetVisible(shown);
    return w;
}

const char* kPageHead = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%s</title>\n"
                        "<style>.name{font-weight:bold}.shortcut{font-style:italic}.subwindow{margin-left:2em}"
                        "</style>\n</head>\n<body>\n";

void WritePage(const std::filesystem::path& path, const char* title, const std::string& body)
{
    char head[512];
    std::snprintf(head, sizeof head, kPageHead, title);
    std::ofstream page(path, std::ios::binary);
    page << head << body << "\n</body>\n</html>\n";
    if (!page) throw std::runtime_error("could not write " + path.string());
}

int Run(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder / "images");
    setenv("SIRELO_HEADLESS", "1", 1);
    g_GPUAcceleration = 0;
    auto windows = std::make_unique<YWindows>();
    YWindows::Set(windows.get());
    windows->EnsureWindowSystem(nullptr);
    YGUIContext context;
    context.windowSystem = windows->GetWindowSystem();
    std::string html, types;
    {
        YControl desktop(nullptr, YString("Desktop"), &context);
        desktop.flags.isDesktop = true;

        const std::unique_ptr<YControl> optionsWindow = MakeWindow(&desktop, context, "Options", {240, 140}, 0xFFD8D8E0u, false);
        YControl* options = optionsWindow.get();
        options->help = YString("The <name>Options</name> window holds the settings of the corrector.");
        Place<Block>(options, "Latency", {20, 20, 119, 49}, 9, "<name>Latency</name> chooses the block size.", 0xFF6070A0u);
        Place<Block>(options, "Quality", {20, 70, 119, 99}, 9, "<name>Quality</name> chooses the detector's effort.", 0xFF70A060u);

        const std::unique_ptr<YControl> editorWindow = MakeWindow(&desktop, context, "Editor", {480, 300}, 0xFF283038u, true);
        YControl* editor = editorWindow.get();
        editor->help = YString("The <module>editor</module> corrects the pitch of a voice.");
        YControl* correction = Place<Block>(editor, "Correction", {10, 40, 229, 259}, 3,
                                            "<name>Correction</name> holds the corrector's controls.", 0xFF3C4858u);
        Place<KnobBlock>(correction, "Speed", {30, 70, 89, 129}, 7,
                         "<name>Speed</name> sets how fast <img icon> pulls a note to the scale.<p>"
                         "<shortcut>Double-click</shortcut> resets it.</p>",
                         0xFFC08020u);
        Place<KnobBlock>(correction, "Amount", {120, 70, 179, 129}, 7,
                         "<name>Amount</name> sets how much of the correction is applied: <range>0 to 100 %</range>.",
                         0xFF20A0C0u);
        YControl* output = Place<Block>(editor, "Output", {250, 40, 469, 259}, 3, nullptr, 0xFF3C4858u);
        Place<KnobBlock>(output, "Mix", {270, 70, 329, 129}, 7, "<img icon> <name>Mix</name> blends the dry voice in.",
                         0xFF40B060u);
        Place<OpenerBlock>(output, "OptionsButton", {270, 180, 369, 209}, 9,
                           "<name>Options</name> opens the <reference>Options</reference> window.", 0xFFA0A0A0u, options);

        context.documentationMode = 1;
        YDocumentationText text;
        YDocumentationContext doc;
        doc.output = &text;
        doc.imagesFolder = YString::FromCString((folder / "images").string().c_str());
        YDocumentation::DocumentWindow(*editor, doc, YString("Editor"), 0, false);
        context.documentationMode = 0;
        html = Narrow(text.GetText());
        const YString* knob = doc.controlTypeSections.Find(YString("Knob"));
        if (knob) types = Narrow(*knob);
        context.windowSystem->DestroyWindow(options);
        context.windowSystem->DestroyWindow(editor);
    }
    YWindows::Set(nullptr);
    windows.reset();
    WritePage(folder / "index.html", "Editor", html);
    WritePage(folder / "controltypes.html", "Control types", types);
    return 0;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: docexport <folder>\n");
        return 1;
    }
    try
    {
        return Run(argv[1]);
    }
    catch (const YException& e)
    {
        std::fprintf(stderr, "docexport: %s\n", Narrow(e.GetMessage()).c_str());
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "docexport: %s\n", e.what());
    }
    return 1;
}
