// The framework globals load the built-in resource library into the global resource library.
#include "io/ResourceLibraryFixture.h"
#include "runtime/YFrameworkGlobals.h"
#include "runtime/YGlobalResources.h"

#include <gtest/gtest.h>

namespace global_resources_test
{
using namespace resource_fixture;

TEST(YGlobalResources, TheGlobalsLoadTheBuiltInLibraryIntoIt)
{
    YResourceLibrary source;
    Build(source, kItems);
    const std::string image = Saved(source);

    YFrameworkGlobals& globals = YFrameworkGlobals::Get();
    ASSERT_FALSE(globals.IsStarted());
    auto* resources = new YGlobalResources;
    YGlobalResourceLibrary* previous = globals.SetResourceLibrary(resources);
    YFrameworkGlobals::RegisterBuiltInResourceLibrary(image.data(), int32_t(image.size()));
    globals.Start();
    EXPECT_TRUE(resources->HasIndex());
    EXPECT_EQ(resources->GetLibrary().GetResourceCount(), int32_t(kItems.size()));
    EXPECT_TRUE(resources->GetLibrary().HasResource(S(kItems[0].id)));
    globals.Shutdown();
    EXPECT_FALSE(resources->HasIndex());
    EXPECT_EQ(resources->GetLibrary().GetResourceCount(), 0);
    YFrameworkGlobals::RegisterBuiltInResourceLibrary(nullptr, 0);
    delete globals.SetResourceLibrary(previous);
}
}  // namespace global_resources_test
