#include "CustomPluginModule.h"

#include "modules/YBuiltModules.h"
#include "runtime/YFrameworkGlobals.h"

extern const unsigned char g_SireloResources[];
extern const int32_t g_SireloResourcesSize;

YEmbeddedResourceLibrary EmbeddedResourceLibrary;

namespace
{
// Runs while the library loads, before any entry point: the framework start-up loads the
// resource library from here, and the module map makes this product's module.
bool RegisterEmbeddedResourceLibrary()
{
    EmbeddedResourceLibrary = {g_SireloResources, g_SireloResourcesSize};
    YFrameworkGlobals::RegisterBuiltInResourceLibrary(EmbeddedResourceLibrary.data, EmbeddedResourceLibrary.size);
    YModule::RegisterFactory(&CustomPluginModule::Create);
    // The module classes that are built replace their engine stand-ins.
    YRegisterBuiltModules();
    return true;
}
const bool g_Registered = RegisterEmbeddedResourceLibrary();
}  // namespace

YModule* CustomPluginModule::Create(const YString& name)
{
    auto* module = new CustomPluginModule;
    module->SetName(name);
    return module;
}

CustomPluginModule::~CustomPluginModule() = default;

void CustomPluginModule::Initialize() { YModule::Initialize(); }
