// One entry of a parameter's context menu: its text, the hint shown beside it, the icon of the
// instance's own popup and the tag that picking it hands back; a negative tag stands for a
// separator.
#pragma once

#include "core/YString.h"

#include <cstdint>

struct YParameterMenuItem
{
    // The entries the instance offers.
    enum Tag : int32_t { kTagDefaultValue = 1, kTagHelp = 4 };

    YParameterMenuItem() = default;
    YParameterMenuItem(const YString& text, int32_t tag, const YString& hint = YString(), int32_t icon = 0)
        : m_Text(text), m_Tag(tag), m_Hint(hint), m_Icon(icon)
    {
    }

    YString m_Text;
    int32_t m_Tag = -1;
    YString m_Hint;
    int32_t m_Icon = 0;
};
