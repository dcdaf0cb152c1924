#include "gui/controls/YDocumentation.h"

#include "core/YException.h"
#include "core/YHashedKey.h"
#include "core/YRounding.h"
#include "core/YVariant.h"
#include "graphics/YBitmap.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YGUIContext.h"
#include "gui/controls/YHelpHTML.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "io/YDataTreeNode.h"
#include "io/YFile.h"
#include "runtime/YModule.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace
{
constexpr int32_t kControlTypeWindow = 2;
constexpr int32_t kControlTypeEmpty = 0;
constexpr int32_t kPathNamePart = 56;
constexpr int32_t kMaxStemFolderLength = 250;
constexpr int32_t kMaxPictureNumber = 999;
constexpr int32_t kMaxDisplayWidth = 800;
constexpr int32_t kMaxHeadingLevel = 5;
// A control whose larger side is not above this gets no large picture or empty section.
constexpr int32_t kSmallestSection = 7;

YString Join(std::initializer_list<YString> parts)
{
    YString text;
    for (const YString& part : parts) text.Append(part);
    return text;
}

YString Number(int32_t n) { return YString::FromInteger(n); }

YString AttributeText(const YDataTreeNode& node, const char* key)
{
    return node.GetAttributeString(YHashedKey::FromLiteral(key), YString());
}

// The text between the first "<name>" and the first "</name>" (letter case ignored); empty when
// either is missing or the closing tag comes first.
YString NameTagText(const YString& info)
{
    static const YString open("<name>"), close("</name>");
    const int32_t start = info.FindNoCase(open, 0);
    const int32_t end = info.FindNoCase(close, 0);
    if (start < 0 || end < 0 || end < start + open.GetLength()) return YString();
    return info.Mid(start + open.GetLength(), end - start - open.GetLength());
}

bool StartsWithCapital(const YString& text) { return !text.IsEmpty() && text[0] >= u'A' && text[0] <= u'Z'; }

// The control's rectangle in window coordinates (inclusive); right < left when it has no area.
YRect WindowRect(const YControl& control)
{
    const YPoint size = control.GetDisplayedSize();
    return {control.absolutePosition.x, control.absolutePosition.y, control.absolutePosition.x + size.x - 1,
            control.absolutePosition.y + size.y - 1};
}

bool IsEmptyRect(const YRect& r) { return r.right < r.left || r.bottom < r.top; }

YRect Union(const YRect& a, const YRect& b)
{
    if (IsEmptyRect(a)) return b;
    if (IsEmptyRect(b)) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

void WriteLiteral(YDocumentationContext& context, const char* text)
{
    if (context.output) context.output->WriteLiteral(text);
}

bool HasArea(const YControl& control)
{
    const YPoint size = control.GetDisplayedSize();
    return size.x > 0 && size.y > 0;
}

// Restores what DocumentWindow changed, on every way out.
struct YWindowDocumentationScope
{
    YDocumentationContext& context;
    YGUIContext* gui;
    YControl* savedDocumentedWindow;
    YBitmap* savedImage;
    int32_t savedWindowDepth;
    ~YWindowDocumentationScope()
    {
        context.windowDepth = savedWindowDepth;
        context.windowImage = savedImage;
        if (gui) gui->documentedWindow = savedDocumentedWindow;
    }
};

// Raises the heading level (and marks a sub-window) for the span of one nested documentation.
struct YHeadingScope
{
    YDocumentationContext& context;
    int32_t rise;
    YHeadingScope(YDocumentationContext& c, int32_t r) : context(c), rise(r) { context.headingLevel += rise; }
    ~YHeadingScope() { context.headingLevel -= rise; }
};
}  // namespace

bool YDocumentationContext::MarkWindow(const YString& name)
{
    const int32_t n = documentedWindows.GetCount();
    int32_t first = 0, last = n - 1;
    while (first <= last)
    {
        const int32_t middle = first + (last - first) / 2;
        const int32_t order = documentedWindows[middle].CompareNoCase(name);
        if (order == 0) return true;
        if (order < 0)
            first = middle + 1;
        else
            last = middle - 1;
    }
    documentedWindows.Insert(name);
    return false;
}

void YDocumentationContext::Write(const YString& text)
{
    if (output) output->Write(text);
}

bool YDocumentation::IsContainerType(int32_t controlType)
{
    return controlType == 2 || controlType == 3 || controlType == 4 || controlType == 23;
}

bool YDocumentation::HasHelpBelow(const YControl& control)
{
    for (const auto& child : control.GetSubControls())
        if (!child->help.IsEmpty() || HasHelpBelow(*child)) return true;
    return false;
}

void YDocumentation::GrabWindow(YControl& window, YBitmap& image)
{
    if (YWin32WindowSystem* system = window.GetWindowSystem()) system->RenderWindow(&window, image);
}

void YDocumentation::PrepareWindowForScreenshot(YControl& control, YControl& window)
{
    control.ResetState();
    if (window.flags.applyComputedSize) window.size = {0, 0};
    window.flags.sizesComputed = false;
    {
        const bool realised = window.flags.windowRealised;
        window.flags.windowRealised = false;
        struct Restore
        {
            YControl& w;
            bool realised;
            ~Restore() { w.flags.windowRealised = realised; }
        } restore{window, realised};
        window.ComputeSizes();
    }
    if (window.flags.windowRealised) window.RelayoutWindow();
    if (YWindows* system = YWindows::Get())
    {
        YEventValue args;
        args.m_Sender = &control;
        system->windowPrepareEvent.ExecuteImmediately(args);
    }
    control.ResetState();
    if (window.flags.windowRealised)
    {
        window.Invalidate();
        if (window.flags.hasNativeWindow) window.UpdateWindow();
    }
}

void YDocumentation::DocumentWindow(YControl& control, YDocumentationContext& context, const YString& name, int32_t mode,
                                    bool flag)
{
    static const YString kAlways("#");
    YString windowName = name;
    if (windowName.CompareNoCase(kAlways) != 0)
    {
        if (windowName.IsEmpty()) windowName = control.GetName();
        if (context.MarkWindow(windowName)) return;
    }
    YControl& window = *control.GetWindowOrSelf();
    YGUIContext* gui = control.GetContext();
    YWindowDocumentationScope scope{context, gui, gui ? gui->documentedWindow : nullptr, context.windowImage,
                                    context.windowDepth};
    if (gui) gui->documentedWindow = &window;
    if (gui && gui->documentationMode != 0) PrepareWindowForScreenshot(control, window);

    auto image = std::make_unique<YBitmap>();
    context.windowImage = image.get();
    if (!HasArea(control) || !control.IsShownInWindow()) throw YException(YString("Window has been unexpectedly closed."));
    GrabWindow(window, *image);
    context.windowDepth = context.depth;

    if (mode == 0 || (mode < 0 && context.depth <= 0))
        DocumentControl(control, context, windowName, flag);
    else if (control.IsWindow())
    {
        YHeadingScope heading(context, control.controlType != kControlTypeWindow ? 1 : 0);
        WriteLiteral(context, "<div class=\"subwindow\">");
        context.inSubWindow = true;
        struct ClearSubWindow
        {
            YDocumentationContext& context;
            ~ClearSubWindow() { context.inSubWindow = false; }
        } clear{context};
        DocumentControl(control, context, YString(), flag);
        context.inSubWindow = false;
        WriteLiteral(context, "</div>");
    }
    else
    {
        YHeadingScope heading(context, 1);
        DocumentControl(control, context, YString(), flag);
    }
}

void YDocumentation::ShowCaptureAndClose(YControl& window, YDocumentationContext& context, const YString& name, int32_t mode)
{
    window.flags.autoSaveState = false;
    window.flags.cancelOnDeactivate = false;
    window.Show();
    DocumentWindow(window, context, name, mode, false);
    window.CloseTree();
}

namespace
{
// The heading level for a section: the context's, at most 5.
int32_t SectionLevel(const YDocumentationContext& context) { return std::min(context.headingLevel, kMaxHeadingLevel); }

YString ContainerOpening(int32_t level)
{
    return Join({YString("\n\n\n<div class=\"container"), Number(level), YString("\">")});
}

// Keeps depth and heading level balanced on every way out of DocumentControl.
struct YControlDocumentationScope
{
    YDocumentationContext& context;
    int32_t headingLevel;
    explicit YControlDocumentationScope(YDocumentationContext& c) : context(c), headingLevel(c.headingLevel)
    {
        ++context.depth;
    }
    ~YControlDocumentationScope()
    {
        context.headingLevel = headingLevel;
        --context.depth;
    }
};

bool DocumentationModeOn(const YControl& control)
{
    const YGUIContext* gui = control.GetContext();
    return gui && gui->documentationMode != 0;
}

YString SectionTitle(const YControl& control, const YString& name, const YString& info)
{
    if (StartsWithCapital(name)) return name;
    if (control.flags.mainEditorControl)
    {
        const YGUIContext* gui = control.GetContext();
        return gui && gui->module ? gui->module->GetName() : YString();
    }
    YString title = NameTagText(info);
    if (title.IsEmpty()) title = control.GetCaption();
    if (title.IsEmpty()) title = control.GetName();
    return title;
}
}  // namespace

bool YDocumentation::DocumentEmptySection(YControl& control, YDocumentationContext& context, const YString& title)
{
    const YPoint size = control.GetDisplayedSize();
    if (std::max(size.x, size.y) <= kSmallestSection) return false;
    const int32_t level = SectionLevel(context);
    YString section("<p></p>");
    bool opened = false;
    if (!context.inSubWindow)
    {
        section.Append(ContainerOpening(level));
        opened = true;
    }
    if (!title.IsEmpty())
        section.Append(Join({YString("\n<h"), Number(level), YString(">"), title, YString("</h"), Number(level), YString(">\n")}));
    section.Append(Join({YString("<div align=\"center\"><img class=\"mainscreenshot\" "), SaveControlImage(control, context, YString()),
                         YString("/></div>\n")}));
    context.Write(section);
    return opened;
}

void YDocumentation::DocumentControl(YControl& control, YDocumentationContext& context, const YString& name, bool flag)
{
    bool opened = false;
    {
        YControlDocumentationScope scope(context);
        YDataTreeNode help;
        control.GetHelp(help);
        YString info = AttributeText(help, "info");
        YString title = SectionTitle(control, name, info);

        const bool container = IsContainerType(control.controlType);
        const bool hasText = container ? !info.IsEmpty() || HasHelpBelow(control) : !info.IsEmpty();
        bool section = false;
        if (!hasText || info.CompareNoCase(Join({YString("<name>"), title, YString("</name>")})) == 0)
        {
            // Nothing of its own to say (or only its name): at most the driver's empty section.
            if (flag) opened = DocumentEmptySection(control, context, title);
        }
        else
            section = !(info.IsEmpty() && title.IsEmpty());
        if (section)
        {
            info = ConvertHelpMarkupToHTML(info);
            const bool iconInTitle = ReplaceTitleIcons(title, [&] {
                return Join({YString("<img"), SaveControlImage(control, context, YString()), YString("/>")});
            });
            ReplaceIconReferences(info);

            YString text;
            const YPoint size = control.GetDisplayedSize();
            if ((control.flags.helpRoot || container) && std::max(size.x, size.y) > kSmallestSection)
            {
                const int32_t level = SectionLevel(context);
                ++context.headingLevel;
                if (!context.inSubWindow)
                {
                    text.Append(ContainerOpening(level));
                    opened = true;
                }
                text.Append(Join({YString("\n<h"), Number(level), YString(">"), title, YString("</h"), Number(level),
                                  YString(">\n<div align=\"center\"><img class=\"mainscreenshot\" "),
                                  SaveControlImage(control, context, YString()), YString("/></div>\n")}));
            }
            else if (iconInTitle)
                text = Join({YString("\n\n<h6>"), title, YString("</h6>")});
            else
                text = Join({YString("\n\n<h6><img"), SaveControlImage(control, context, YString()), YString("/>\n"), title,
                             YString("</h6>")});
            if (!info.IsEmpty()) text.Append(Join({YString("\n<p>\n"), info, YString("\n</p>")}));
            context.Write(text);
        }
        context.inSubWindow = false;

        // The control-type block, made once per type, only for windows nobody owns.
        const YString type = AttributeText(help, "controlname");
        if (!control.GetWindowOrSelf()->GetOwnerWindow() && !type.IsEmpty() && !context.controlTypeSections.Find(type))
        {
            YString block = Join({YString("<h3>"), type, YString("</h3>\n\n<div align=\"center\"><img"),
                                  SaveControlImage(control, context, YString("CONTROLS_")),
                                  YString("/></div>\n\n<div class=\"controltypeinfo\">"), AttributeText(help, "control"),
                                  YString("</div>\n\n<ul>")});
            static const YString kItem("controlitem");
            for (const YDataTreeNode* item = help.m_SubItems.m_First; item; item = item->m_Next)
            {
                if (item->m_Name.CompareNoCase(kItem) != 0) continue;
                YString itemText;
                item->m_Value.ToString(itemText);
                block.Append(Join({YString("<li>"), itemText, YString("</li>\n")}));
            }
            block.Append(YString("</ul>"));
            context.controlTypeSections.Add(type, ConvertHelpMarkupToHTML(block));
        }

        if (control.flags.documentSubControls)
        {
            // By index: what a sub-control's documentation opens or closes may change the list.
            for (size_t i = 0; i < control.GetSubControls().size(); ++i)
            {
                YControl& child = *control.GetSubControls()[i];
                if (child.flags.lendsMinimum || !HasArea(child) || !child.IsShownInWindow()) continue;
                if (child.flags.documented)
                    DocumentControl(child, context, YString(), false);
                else if (DocumentationModeOn(control))
                    child.Press(&context);
                const YPoint childSize = child.GetDisplayedSize();
                if (context.windowImage && (context.windowImage->GetWidth() != childSize.x || context.windowImage->GetHeight() != childSize.y))
                    GrabWindow(*control.GetWindowOrSelf(), *context.windowImage);
            }
        }
    }
    if (opened) context.Write(YString("</div>"));
    if (DocumentationModeOn(control)) control.Press(&context);
}

YString YDocumentation::GetPathName(const YControl& control, int32_t maxLength)
{
    YString path;
    for (const YControl* c = &control; c && !c->flags.isDesktop; c = c->IsWindow() ? nullptr : c->GetParent())
    {
        if (c->GetName().IsEmpty()) continue;
        YString part = c->GetName().Left(std::min(maxLength, c->GetName().GetLength()));
        if (!path.IsEmpty()) part.Append(u'_');
        path.Replace(0, 0, part);
    }
    return path;
}

int32_t YDocumentation::DisplayWidth(int32_t pixelWidth)
{
    return std::min(kMaxDisplayWidth, YRoundToInt32(double(pixelWidth) * 0.75));
}

YString YDocumentation::FreeFileName(const YDocumentationContext& context, const YString& stem)
{
    const YString plain = Join({stem, YString(".png")});
    if (!YFile::Exists(YFile::JoinPath(context.imagesFolder, plain))) return plain;
    YString name;
    for (int32_t k = 0; k <= kMaxPictureNumber; ++k)
    {
        name = Join({stem, Number(k), YString(".png")});
        if (!YFile::Exists(YFile::JoinPath(context.imagesFolder, name))) break;
    }
    return name;
}

YString YDocumentation::SaveControlImage(YControl& control, YDocumentationContext& context, const YString& prefix)
{
    const YBitmap* window = context.windowImage;
    if (!window || window->GetWidth() == 0 || window->GetHeight() == 0) return YString();

    YRect area = WindowRect(control);
    if (const YControl* label = control.GetLinkedLabel())
        area = Union(area, WindowRect(*label));
    else if (control.controlType == kControlTypeEmpty && !control.GetSubControls().empty())
    {
        YRect children{0, 0, -1, -1};
        for (const auto& child : control.GetSubControls()) children = Union(children, WindowRect(*child));
        const YRect own = area;
        area = {std::max(children.left, own.left), std::max(children.top, own.top), std::min(children.right, own.right),
                std::min(children.bottom, own.bottom)};
    }
    std::unique_ptr<YBitmap> picture = YBitmap::CreateWithSize(area.right - area.left + 1, area.bottom - area.top + 1);
    if (picture->GetWidth() > 0 && picture->GetHeight() > 0)
    {
        YRect dest{0, 0, picture->GetWidth() - 1, picture->GetHeight() - 1};
        picture->CopyRect(dest, *window, area.left, area.top);
    }

    YString stem = prefix;
    stem.Append(GetPathName(control, kPathNamePart));
    stem.ReplaceAll(u'/', YString());
    const int32_t room = std::max(kMaxStemFolderLength - context.imagesFolder.GetLength(), 0);
    if (stem.GetLength() > room) stem = stem.Left(room);
    const YString file = FreeFileName(context, stem);
    picture->SaveToPNGFile(YFile::JoinPath(context.imagesFolder, file));
    return Join({YString(" src=\"images/"), file, YString("\" width=\""), Number(DisplayWidth(picture->GetWidth())),
                 YString("\" ")});
}
