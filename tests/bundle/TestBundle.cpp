// The test bundle's product: the gain test instance under the product's name, with an editor of
// colour blocks, so that the probe, the validator and the scanner load a real VST 3 module before
// the product itself is wired in.
#include "TestBundleEditor.h"

#include "hosts/YHostEntry.h"

std::unique_ptr<YAudioPlugin> CreatePluginInstance(const YAudioPluginDescriptor& descriptor)
{
    return std::make_unique<TestBundleInstance>(descriptor);
}
