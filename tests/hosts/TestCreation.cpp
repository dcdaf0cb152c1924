// The product of the hosts tests: the gain test instance, or a failure when a test asks for one.
#include "VST3TestInstance.h"

#include "core/YException.h"
#include "hosts/YHostEntry.h"

namespace vst3_test
{
bool g_FailCreation = false;
}

std::unique_ptr<YAudioPlugin> CreatePluginInstance(const YAudioPluginDescriptor& descriptor)
{
    if (vst3_test::g_FailCreation) throw YException(YString("The product cannot be made."));
    return std::make_unique<vst3_test::TestInstance>(descriptor);
}
