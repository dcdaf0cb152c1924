// Rows whose parameter is not automatable (the MIDI-learn rows) reach hosts without the
// automation flag; every other row keeps it.
#include "VST3TestInstance.h"

#include "hosts/vst3/YAudioPluginVST3Adapter.h"

#include <gtest/gtest.h>

#include <string>

namespace YVST3ParameterFlagsTest
{
using namespace Steinberg;
using namespace Steinberg::Vst;

TEST(VST3ParameterFlags, OnlyAutomatableRowsCarryTheAutomationFlag)
{
    YAudioPluginDescriptor d;
    d.m_Name = YString("Sirelo");
    auto* adapter = new YAudioPluginVST3Adapter(std::make_unique<vst3_test::TestInstance>(d));
    auto* plugin = static_cast<vst3_test::TestInstance*>(adapter->GetPlugin());
    plugin->Mute().SetOption(YParameterBase::kOptionAutomatable, false);
    adapter->initialize(nullptr);
    int checked = 0;
    for (int32 i = 0; i < adapter->getParameterCount(); ++i)
    {
        ParameterInfo info{};
        ASSERT_EQ(adapter->getParameterInfo(i, info), kResultTrue);
        const std::u16string title(info.title);
        if (title == u"Mute")
        {
            EXPECT_EQ(info.flags & ParameterInfo::kCanAutomate, 0);
            ++checked;
        }
        else if (title == u"Gain" || title == u"Mode" || title == u"Bypass")
        {
            EXPECT_NE(info.flags & ParameterInfo::kCanAutomate, 0) << std::string(title.begin(), title.end());
            ++checked;
        }
    }
    EXPECT_EQ(checked, 4);
    static_cast<IComponent*>(adapter)->release();
}
}  // namespace YVST3ParameterFlagsTest
