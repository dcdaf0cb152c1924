// One entry of a parameter's context menu: its text and the tag that picking it hands back; a
// negative tag stands for a separator.
#pragma once

#include "core/YString.h"

#include <cstdint>

struct YParameterMenuItem
{
    YString m_Text;
    int32_t m_Tag = -1;
};
