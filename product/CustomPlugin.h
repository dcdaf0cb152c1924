// Sirelo: the edition-1 Quintor engine with the product's identity and built-in description.
#pragma once

#include "engine/YQuintorPlugin.h"

#include <cstdint>
#include <memory>

class YParameter;

class CustomPlugin : public YQuintorPlugin
{
public:
    // The built-in description: its bytes in the library (zlib-compressed YBX).
    struct DescriptionBytes
    {
        const void* data = nullptr;
        int32_t size = 0;
    };

    // Builds the engine, takes the identity "Sirelo", makes the state object and loads the
    // built-in description into it, then reads the description's feature flags.
    explicit CustomPlugin(const YAudioPluginDescriptor& descriptor);
    ~CustomPlugin() override;

    // The parameter that supplies the output ceiling; null until Initialize binds it.
    YParameter* GetCeilingParameter() const { return m_CeilingParameter; }

    static DescriptionBytes GetBuiltInDescription();
    // Replaces the description that new instances load and returns the previous one (tests use
    // it to reach the failure path; an empty description throws).
    static DescriptionBytes SetBuiltInDescription(DescriptionBytes bytes);

private:
    YParameter* m_CeilingParameter = nullptr;
};

// Builds one product instance for a host entry point, owned by the caller. A YException of the
// construction is shown to the user in a warning box and then passed on.
std::unique_ptr<YAudioPlugin> CreatePluginInstance(const YAudioPluginDescriptor& descriptor);
