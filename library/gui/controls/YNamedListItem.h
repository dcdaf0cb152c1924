// List items of the presets window's lists: a named item that labels, orders and compares itself
// by its name, and an item showing a picture with a text.
//
// Threads: the GUI thread.
#pragma once

#include "core/YString.h"
#include "graphics/YImageRef.h"
#include "gui/controls/YItemArray.h"

#include <cstdint>
#include <memory>

class YValue;

class YNamedListItem : public YListItem
{
public:
    explicit YNamedListItem(const YString& name) : m_Name(name) {}

    // Stores the flags and marks the item changed; the linked switch follows (1 for non-zero
    // flags, 0 for zero; written only when it differs). Returns whether the flags are non-zero.
    bool SetFlags(uint32_t value);
    uint32_t GetFlags() const { return m_Flags; }
    // The switch that follows the flags: a byte of the caller's (null: the item's own).
    void LinkSwitch(uint8_t* target) { m_Switch = target ? target : &m_OwnSwitch; }
    uint8_t GetSwitch() const { return *m_Switch; }
    bool IsChanged() const { return m_Changed != 0; }

    // A new single-line caption showing the name.
    YImageRef GetLabel() const;
    YString GetName() const { return m_Name; }
    // Names compared without regard to case and accents.
    int32_t Compare(const YListItem& other) const override;
    int32_t CompareName(const YString& text) const { return m_Name.CompareNoCase(text); }

    // A value the item carries (its owner's choice); the item deletes it when it owns it.
    void SetValue(YValue* value, bool owned);
    YValue* GetValue() const { return m_Value; }

private:
    uint32_t m_Flags = 0;
    uint8_t m_Changed = 0;
    uint8_t m_OwnSwitch = 0;
    uint8_t* m_Switch = &m_OwnSwitch;
    YString m_Name;
    std::unique_ptr<YValue> m_OwnedValue;
    YValue* m_Value = nullptr;
};

// A picture with a text, and up to two values it may own.
class YImageListItem : public YListItem
{
public:
    YImageListItem(const YImageRef& image, const YString& text) : m_Image(image), m_Text(text) {}
    const YImageRef& GetImage() const { return m_Image; }
    const YString& GetText() const { return m_Text; }
    void SetValue(int32_t slot, YValue* value, bool owned);
    YValue* GetValue(int32_t slot) const { return m_Values[slot]; }

private:
    YImageRef m_Image;
    std::unique_ptr<YValue> m_OwnedValues[2];
    YValue* m_Values[2] = {nullptr, nullptr};
    YString m_Text;
};
