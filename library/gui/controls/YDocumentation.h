// The editor documents itself as HTML: for every documented window a screenshot, then one section
// per control from the control's help document, with a picture of the control cut out of the
// window's screenshot and the help markup turned into HTML. Windows that buttons open document
// themselves in place as sub-windows (through the controls' Press hooks), and one description
// block per control type is collected for a page of its own.
//
// A driver (tools/docexport) makes a YDocumentationContext, switches the GUI context's
// documentation mode on and calls DocumentWindow for each window; the fragments refer to their
// pictures as "images/<file>", so the pages lie next to the context's images folder.
//
// Threads: the GUI thread.
#pragma once

#include "core/YString.h"
#include "core/YStringArray.h"
#include "core/YTextMap.h"

#include <cstdint>

class YBitmap;
class YControl;

// Receives the HTML in the order it is written; both operations append the text unchanged.
class YDocumentationOutput
{
public:
    virtual ~YDocumentationOutput() = default;
    virtual void Write(const YString& text) = 0;
    virtual void WriteLiteral(const char* text) { Write(YString::FromCString(text)); }
};

// Collects everything in one text.
class YDocumentationText : public YDocumentationOutput
{
public:
    void Write(const YString& text) override { m_Text.Append(text); }
    const YString& GetText() const { return m_Text; }

private:
    YString m_Text;
};

struct YDocumentationContext
{
    // The names of the windows documented so far, in no-case order.
    YSortedStringArray documentedWindows;
    YDocumentationOutput* output = nullptr;  // not owned
    // The screenshot of the window being documented (not owned); null outside DocumentWindow.
    YBitmap* windowImage = nullptr;
    // Where the control pictures go.
    YString imagesFolder;
    // Control-type name -> its HTML description block.
    YTextMap controlTypeSections;
    int32_t depth = 0;
    int32_t windowDepth = 0;
    // The level of the next main section; sections use at most 5.
    int32_t headingLevel = 1;
    // Set while the first section of a sub-window is written inside its sub-window block.
    bool inSubWindow = false;

    // True when the name was documented before; otherwise records it and answers false.
    bool MarkWindow(const YString& name);
    void Write(const YString& text);
};

class YDocumentation
{
public:
    // Container control types: window, panel, control and menu.
    static bool IsContainerType(int32_t controlType);

    // Documents a window, or a control that stands for one. mode 0: as a page; above 0: inside
    // the page in progress; below 0: as a page when nothing is being documented, else inside it.
    // A window documented under its name before is skipped (the name "#" is never skipped; an
    // empty name means the control's own). Throws "Window has been unexpectedly closed." when
    // the control is hidden or has no size; the context is restored either way.
    static void DocumentWindow(YControl& control, YDocumentationContext& context, const YString& name, int32_t mode,
                               bool flag);
    // For windows that a button opens: shows the window, documents it and closes it again.
    static void ShowCaptureAndClose(YControl& window, YDocumentationContext& context, const YString& name, int32_t mode);
    // The sections of one control, its control-type block, then its sub-controls; then its Press
    // hook while the documentation mode is on.
    static void DocumentControl(YControl& control, YDocumentationContext& context, const YString& name, bool flag);
    // Some sub-control at any depth has a help text.
    static bool HasHelpBelow(const YControl& control);
    // The section of a control without text of its own (drivers that pass the flag); returns
    // whether it opened a container block that the caller closes.
    static bool DocumentEmptySection(YControl& control, YDocumentationContext& context, const YString& title);

    // ---- pictures ----
    // The names of the control and its named ancestors, each cut to maxLength characters,
    // outermost first, joined with "_".
    static YString GetPathName(const YControl& control, int32_t maxLength);
    // Cuts the control's picture out of the window image, saves it as a PNG file in the images
    // folder and returns the attribute text ' src="images/<file>" width="<W>" '; empty without a
    // window image. Failures to make or write the picture throw.
    static YString SaveControlImage(YControl& control, YDocumentationContext& context, const YString& prefix);
    // The display width of a picture: 3/4 of its width (halves to even), at most 800.
    static int32_t DisplayWidth(int32_t pixelWidth);

private:
    static void PrepareWindowForScreenshot(YControl& control, YControl& window);
    static void GrabWindow(YControl& window, YBitmap& image);
    // The file name for the stem that is not taken in the images folder yet.
    static YString FreeFileName(const YDocumentationContext& context, const YString& stem);
};
