// The control attributes of GUI descriptions.
#include "gui/controls/YControl.h"

#include "core/YHashedKey.h"
#include "core/YVariant.h"
#include "gui/controls/YElementRegistry.h"
#include "io/YDataTreeNode.h"

namespace
{
// The attribute's value when the node has it (then cached by the node), else null.
const YVariant* Attribute(YDataTreeNode& node, const char* name)
{
    return node.HasAttribute(YHashedKey::FromLiteral(name)) ? &node.GetCachedAttribute() : nullptr;
}

void ReadBool(YDataTreeNode& node, const char* name, bool& field)
{
    if (const YVariant* v = Attribute(node, name)) field = v->AsBool();
}

void ReadInt(YDataTreeNode& node, const char* name, int32_t& field)
{
    if (const YVariant* v = Attribute(node, name)) field = v->AsInt();
}

// A keyword attribute: its index in the table, or fallback for an empty or unknown text.
template <class Lookup>
void ReadKeyword(YDataTreeNode& node, const char* name, Lookup lookup, int32_t fallback, int32_t& field)
{
    const YVariant* v = Attribute(node, name);
    if (!v) return;
    YString text;
    v->ToString(text);
    const int32_t index = lookup(text);
    field = index < 0 ? fallback : index;
}

YString ReadText(YDataTreeNode& node, const char* name, const YString& fallback)
{
    const YVariant* v = Attribute(node, name);
    if (!v) return fallback;
    YString text;
    v->ToString(text);
    return text;
}
}  // namespace

void YControl::LoadAttributes(YDataTreeNode& node)
{
    ReadBool(node, "visible", flags.visible);
    ReadKeyword(node, "controltype", LookupControlType, kTypeWindow, controlType);
    ReadBool(node, "enabled", flags.enabled);
    ReadBool(node, "tabstop", flags.tabStop);
    ReadKeyword(node, "font", LookupFont, 0, fontIndex);
    if (const YVariant* v = Attribute(node, "colorize")) colorizeColour = uint32_t(v->AsInt());
    ReadInt(node, "posx", position.x);
    ReadInt(node, "posy", position.y);
    ReadInt(node, "sizex", size.x);
    ReadInt(node, "sizey", size.y);
    ReadInt(node, "minclientsizex", minimumClientSize.x);
    ReadInt(node, "minclientsizey", minimumClientSize.y);
    if (const YVariant* v = Attribute(node, "autodetectminimalsize")) flags.autoMinWidth = flags.autoMinHeight = v->AsBool();
    ReadBool(node, "overlaycontrol", flags.overlayControl);
    ReadBool(node, "plastic", flags.plastic);
    ReadBool(node, "plasticadaptsize", flags.plasticAdaptSize);
    ReadBool(node, "collapsable", flags.collapsable);
    if (const YVariant* v = Attribute(node, "collapsed")) SetCollapsed({uint8_t(v->AsBool() ? 1 : 0), nullptr, true});
    ReadInt(node, "layoutratiox", cellRatio.x);
    ReadInt(node, "layoutratioy", cellRatio.y);
    ReadInt(node, "layoutborderx", layoutBorder.x);
    ReadInt(node, "layoutbordery", layoutBorder.y);
    if (const YVariant* v = Attribute(node, "clientlayout"))
        if (v->AsBool() && m_Parent) m_Parent->SetClientControl(this);
    int32_t placementCode = placement;
    ReadKeyword(node, "layoutplacement", LookupPlacement, 0, placementCode);
    placement = uint8_t(placementCode);
    ReadBool(node, "layoutsaveratiox", flags.keepAspectX);
    ReadBool(node, "layoutsaveratioy", flags.keepAspectY);
    int32_t captionType = m_CaptionType;
    ReadKeyword(node, "captiontype", LookupCaptionType, 0, captionType);
    m_Caption = ReadText(node, "caption", m_Caption);
    m_CaptionType = captionType;
    // The help text first: an explicit "showhelp" overrides the option a help text turns on.
    if (Attribute(node, "help")) SetHelp(ReadText(node, "help", help));
    if (const YVariant* v = Attribute(node, "showhelp"))
        optionFlags = uint8_t(v->AsBool() ? optionFlags | kOptionShowHelp : optionFlags & ~kOptionShowHelp);
    ReadBool(node, "useparenthelp", flags.useParentHelp);
    ReadBool(node, "closeonescape", flags.closeOnEscape);
    ReadBool(node, "movetoscreencenter", flags.moveToScreenCenter);
    ReadBool(node, "autosavestate", flags.autoSaveState);
    ReadBool(node, "savewindowpos", flags.saveWindowPos);
    ReadBool(node, "savewindowsize", flags.saveWindowSize);
    ReadBool(node, "enablesavestate", flags.enableSaveState);
    ReadBool(node, "savesubcontrolstate", flags.saveSubControlState);
    CreateChildElements(*this, node);
}
