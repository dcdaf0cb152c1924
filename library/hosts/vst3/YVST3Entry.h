// The VST 3 module entries that the library exports (C linkage, nothing else is exported):
// GetPluginFactory, InitDll and ExitDll, the Linux module entries ModuleEntry and ModuleExit
// (hosts' Linux loaders refuse a module without them) and YVST3DispatchCreateInstance.
#pragma once

#include "platform/vst3/Vst3Base.h"

#define YVST3_EXPORT extern "C" __attribute__((visibility("default")))

YVST3_EXPORT Steinberg::IPluginFactory* GetPluginFactory();
YVST3_EXPORT bool InitDll();
YVST3_EXPORT bool ExitDll();
YVST3_EXPORT bool ModuleEntry(void* sharedLibraryHandle);
YVST3_EXPORT bool ModuleExit();
YVST3_EXPORT Steinberg::FUnknown* YVST3DispatchCreateInstance(void* context, const char* productName,
                                                               const char* subName);
