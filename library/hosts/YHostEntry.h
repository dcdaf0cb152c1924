// The creation step that every host entry shares: the product's module object is fetched (made
// on first use), a creation descriptor is filled and the product is constructed by
// CreatePluginInstance, which the product defines.
#pragma once

#include <memory>

class YAudioPlugin;
struct YAudioPluginDescriptor;

// Defined by the product (or by a test bundle): constructs the product object. A YException from
// the product's construction has been shown to the user and is thrown on.
std::unique_ptr<YAudioPlugin> CreatePluginInstance(const YAudioPluginDescriptor& descriptor);

namespace YHostEntry
{
// Widens the 8-bit names, makes sure the module exists and constructs the product. Throws what
// module creation or construction throws.
std::unique_ptr<YAudioPlugin> CreateInstance(const char* productName, const char* subName);
}  // namespace YHostEntry
