// What an instance is created from: the product module, the creation name and sub-name.
#pragma once

#include "core/YString.h"

class YModule;

struct YAudioPluginDescriptor
{
    YModule* m_Module = nullptr;
    YString m_Name;
    YString m_SubName;
};
