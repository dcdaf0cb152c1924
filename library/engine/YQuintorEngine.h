// The Quintor modular engine: a modular plug-in whose constructor fills the module-type
// registry with the 31 types and both alias maps. Every engine instance, nested ones included,
// fills its own registry.
#pragma once

#include "engine/YAudioPluginModular.h"

class YQuintorEngine : public YAudioPluginModular
{
public:
    explicit YQuintorEngine(const YAudioPluginDescriptor& descriptor);

    // The parameter ids that the product's built-in settings address in a module type whose
    // module class is not built yet (null-terminated; empty for other types).
    static const char* const* GetStandInParameterPaths(const YString& shortId);
};
