// The stand-in of a module type whose module class is not built yet. It lets every registered
// type create, so that settings naming it load and a chain holding it runs: it copies each
// input bus to its output at latency 0 (it does not process yet), registers as inert 0..1 values
// the parameter paths that the product's built-in settings address in that type, and keeps its
// stored settings verbatim so that they come back unchanged.
#pragma once

#include "io/YDataTreeNode.h"
#include "parameters/YParameterDouble.h"
#include "plugin/YAudioPlugin.h"

#include <memory>
#include <vector>

struct YStoreContext;

class YPassThroughModule : public YAudioPlugin
{
public:
    // typeName: the type's name; parameterPaths: null-terminated list of parameter ids.
    YPassThroughModule(const YAudioPluginDescriptor& descriptor, const char* typeName, const char* const* parameterPaths);
    ~YPassThroughModule() override;

    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override;

    // Stores the kept settings into the node (its attributes and sub-items), or keeps a copy of
    // the node's.
    void StoreSettings(const YStoreContext& context);
    const YDataTreeNode& GetKeptSettings() const { return m_Kept; }
    // The instance's settings are the kept ones.
    void Store(const YStoreContext& context) override { StoreSettings(context); }

    // Whether a block through the instance's path comes out exactly as it went in: at the host
    // rate, without a channel mode, auto gain, limiter or audition of the difference (the
    // settings that make the path itself change the sound). Host main thread.
    bool PassesUnchanged();

    // The registered parameter with that id (case ignored), or null.
    YParameterDouble* FindParameter(const YString& id) const;

private:
    std::vector<std::unique_ptr<YParameterDouble>> m_Parameters;
    YDataTreeNode m_Kept;
};
