#include "hosts/YHostEntry.h"

#include "core/YString.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "runtime/YModule.h"

namespace YHostEntry
{
std::unique_ptr<YAudioPlugin> CreateInstance(const char* productName, const char* subName)
{
    YString name;
    name.AssignCString(productName ? productName : "");
    YModule::GetByName(name);
    YString sub;
    sub.AssignCString(subName ? subName : "");
    YAudioPluginDescriptor descriptor;
    descriptor.m_Name = name;
    descriptor.m_SubName = sub;
    descriptor.m_Module = YModule::Find(name);
    return CreatePluginInstance(descriptor);
}
}  // namespace YHostEntry
