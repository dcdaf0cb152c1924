// The product's stored state: the bypass, then the definition's part (the oversampling choice,
// the A/B slot, the editor size between them and the current presets, the current presets, the
// modules the product stores itself and the A/B values of the public macro controls). The chain
// is not part of it: it is the built-in one.
#include "CustomPlugin.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YHashedKey.h"
#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"

void CustomPlugin::Store(const YStoreContext& context)
{
    if (!context.m_Node) return;
    YDataTreeNode& node = *context.m_Node;
    try
    {
        // Written only when on; a restore without it turns the bypass off.
        const YHashedKey bypassKey = YHashedKey::FromLiteral("Bypass");
        if (context.IsStoring())
        {
            if (IsBypassed())
            {
                YVariant v;
                v.SetInt8(1);
                node.SetAttribute(bypassKey, v);
            }
        }
        else
            SetBypass(node.HasAttribute(bypassKey) && node.GetAttribute(bypassKey).AsBool());

        StoreDefinitionState(context);
    }
    catch (const YException&)
    {
        // Ends the store; the keys handled so far keep their values.
    }
    catch (...)
    {
        YFormat text(YString("SYSTEM EXCEPTION! {0}"));
        text.AddString(YString("CustomPlugin::Store"));
        YDebugLog(text.GetText());
    }
}

void CustomPlugin::StoreInstanceKeys(const YStoreContext& context)
{
    // The editor size, only for a resizable editor.
    if (!GetDefinition().IsResizable()) return;
    YDataTreeNode& node = *context.m_Node;
    const YHashedKey key = YHashedKey::FromLiteral("EditorSize2");
    if (context.IsStoring())
    {
        YFormat text(YString("{0.6},{1.6}"));
        text.AddInteger(m_EditorWidth).AddInteger(m_EditorHeight);
        YVariant v;
        v.SetText(text.GetText());
        node.SetAttribute(key, v);
        return;
    }
    if (!node.HasAttribute(key)) return;
    YString text;
    node.GetAttribute(key).GetText(text);
    int32_t size[2] = {0, 0};
    {
        YFormatScanner scan(YString("{0},{1}"), text);
        scan.ReadInt(size[0]).ReadInt(size[1]);
        if (scan.GetFieldCount() != 2)
        {
            size[0] = size[1] = 0;
            YFormatScanner again(YString("{0};{1}"), text);
            again.ReadInt(size[0]).ReadInt(size[1]);
        }
    }
    SetEditorSize(size[0], size[1]);
}

void CustomPlugin::StoreEngineSettings(const YStoreContext& context) { YAudioPluginModular::Store(context); }
