#include "hosts/vst3/YVST3Entry.h"

#include "hosts/vst3/YVST3Factory.h"

Steinberg::IPluginFactory* GetPluginFactory() { return YVST3Factory::Get(); }

bool InitDll() { return true; }

bool ExitDll() { return true; }

bool ModuleEntry(void*) { return true; }

bool ModuleExit() { return true; }
