// The product's framework module (a GUI module): one per product name per process, shared by
// every instance.
#pragma once

#include "gui/window/YWindowsModule.h"

#include <cstdint>

class CustomPluginModule : public YWindowsModule
{
public:
    // The module-creation function that YModule::FindOrCreate calls (under the module-map lock)
    // when no module is registered for the name.
    static YModule* Create(const YString& name);
    ~CustomPluginModule() override;

    void Initialize() override;
};

// The resource library the library carries: its start and size, set while the library loads.
struct YEmbeddedResourceLibrary
{
    const void* data = nullptr;
    int32_t size = 0;
};
extern YEmbeddedResourceLibrary EmbeddedResourceLibrary;
