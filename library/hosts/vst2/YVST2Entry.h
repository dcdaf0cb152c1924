// The VST 2 entries the library exports (C linkage): VSTPluginMain, which hosts call with their
// callback, and YVST2DispatchCreateInstance. The names "main" and "MAIN" that old hosts look for
// are the same function, given at link time (see the hosts' CMakeLists).
#pragma once

#include "platform/vst2/Vst2Abi.h"

#define YVST2_EXPORT extern "C" __attribute__((visibility("default")))

class YAudioPluginVSTAdapter;

// Host main thread. Null when the host answers its version with 0, or when no instance is made.
YVST2_EXPORT Vst2::AEffect* VSTPluginMain(Vst2::HostCallback host);
// Host main thread. Makes the product's instance and its adapter; null on any failure (a
// YException's message has been shown by the product's construction).
YVST2_EXPORT YAudioPluginVSTAdapter* YVST2DispatchCreateInstance(const char* productName, const char* subName,
                                                                 int32_t uniqueId, Vst2::HostCallback host);
