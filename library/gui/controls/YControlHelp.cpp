// Help of controls: the help text, the help node controls fill, and the help document shown in
// the information box.
#include "gui/controls/YControl.h"

#include "core/YException.h"
#include "core/YHashedKey.h"
#include "core/YVariant.h"
#include "graphics/YImageRef.h"
#include "graphics/YRichText.h"
#include "gui/controls/YGUIContext.h"
#include "gui/controls/YInformationBox.h"
#include "io/YDataTreeNode.h"

#include <memory>

namespace
{
constexpr char kInfoStart[] = "<p><s/>";
constexpr char kEntryStart[] = "<p><s/><left>";
constexpr char kHintStart[] = "<p/><p><i><cgreen>";
constexpr char kPointAndPressF1[] =
    "Move mouse cursor on a control and press F1 to get detailed info about it. If the F1 key is captured by "
    "another application, try using Ctrl+F1 or Ctrl+H.";
constexpr char kHintEnd[] = "</cgreen></i>";
constexpr char kHelpTitle[] = "Help";

YHashedKey InfoKey() { return YHashedKey::FromLiteral("info"); }

// The node's "info" text; false when it has none.
bool ReadInfo(YDataTreeNode& node, YString& info)
{
    if (!node.HasAttribute(InfoKey())) return false;
    node.GetCachedAttribute().ToString(info);
    return true;
}

void AppendEntry(YString& list, const YString& text)
{
    list.Append(YString(kEntryStart));
    list.Append(text);
}
}  // namespace

void YControl::SetHelp(const YString& text)
{
    help = text;
    if (text.IsEmpty()) return;
    flags.useParentHelp = false;
    optionFlags |= kOptionShowHelp;
}

void YControl::GetHelp(YDataTreeNode& node)
{
    if (help.IsEmpty()) return;
    YVariant text;
    text.SetText(help);
    node.SetAttribute(InfoKey(), text);
}

YString YControl::BuildPartsHelp()
{
    YString list;
    if (!flags.collectsHelp) return list;
    for (const auto& child : m_SubControls)
    {
        YControl& part = *child;
        if (!part.flags.visible) continue;
        if (part.flags.mergeChildHelp)
        {
            list.Append(part.BuildPartsHelp());
        }
        else if (part.flags.helpInParent)
        {
            YDataTreeNode node;
            part.GetHelp(node);
            YString info;
            if (ReadInfo(node, info)) AppendEntry(list, info);
        }
    }
    return list;
}

YString YControl::BuildHelpDocument(YControl* control)
{
    YString document;
    if (!control) return document;
    // The nearest ancestor that does not use its parent's help (or the window) fills the node
    // last, so its text wins over those of the controls below it.
    YDataTreeNode node;
    YControl* source = control;
    while (!source->IsWindow() && source->flags.useParentHelp && source->m_Parent)
    {
        source->GetHelp(node);
        source = source->m_Parent;
    }
    source->GetHelp(node);
    const YString parts = control->BuildPartsHelp();
    YString info;
    const bool hasInfo = ReadInfo(node, info);
    if (!hasInfo && parts.IsEmpty()) return document;
    document.Append(YString::FromCString(kRichTextHelpTagSets));
    if (hasInfo)
    {
        document.Append(YString(kInfoStart));
        document.Append(info);
    }
    document.Append(parts);
    if (!parts.IsEmpty())
    {
        document.Append(YString(kHintStart));
        document.Append(YString(kPointAndPressF1));
        document.Append(YString(kHintEnd));
    }
    return document;
}

void YControl::ShowControlHelp(YGUIContext* context, YControl* control)
{
    if (!context || !context->informationBox || !control) return;
    const YString document = BuildHelpDocument(control);
    if (document.IsEmpty()) return;
    auto richText = std::make_unique<YRichText>();
    try
    {
        richText->SetText(document);
    }
    catch (const YException&)
    {
        // A faulty help text: what was read up to the fault is still worth showing.
    }
    const YImageRef shown = MakeRichTextRef(std::move(richText));
    context->informationBox->ShowInformation(control->GetWindowOrSelf(), YString(kHelpTitle), shown);
}

void YControl::ShowHelpFrom(YControl* target)
{
    YControl* top = GetWindowOrSelf();
    ShowControlHelp(top->m_Context, target);
}
