// The product module is made by the first test that creates an instance; as a host's adapter
// would, the test program gives its reference back before it exits, so the module and its GUI
// system go while the platform layer under them still exists.
#include "runtime/YModule.h"

#include <gtest/gtest.h>

namespace
{
class ReleaseProductModule : public ::testing::Environment
{
public:
    void TearDown() override
    {
        if (YModule* module = YModule::Find(YString("Sirelo")))
        {
            module->AddRef();
            YModuleDecRef(module);
        }
    }
};
const auto* const g_Release = ::testing::AddGlobalTestEnvironment(new ReleaseProductModule);
}  // namespace
