// What the host probes share: their checks and failure count, their arguments and loading the
// library under test (a .so, or a VST 3 bundle's library).
#pragma once

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace probe
{
inline int g_Failures = 0;

inline void Check(bool ok, const std::string& what)
{
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok) ++g_Failures;
}

// Prints the count and gives the exit status: 0 when every check passed.
inline int Finish()
{
    std::printf("%d failures\n", g_Failures);
    return g_Failures == 0 ? 0 : 1;
}

struct Options
{
    std::string path;
    bool anyGain = false;    // a sine must come out, at any gain
    bool skipAudio = false;  // no audio checks
    bool product = false;    // only what holds for any instance
    bool editor = false;     // also open the editor in a host window (the test bundle's blocks)
};

// <library.so | bundle.vst3> [--any-gain] [--skip-audio] [--product] [--editor]; false (usage printed)
// without a path.
inline bool ParseArguments(int argc, char** argv, const char* tool, Options& options)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <library.so | bundle.vst3> [--any-gain | --skip-audio] [--product] [--editor]\n", tool);
        return false;
    }
    options.path = argv[1];
    for (int i = 2; i < argc; ++i)
    {
        const std::string a = argv[i];
        options.anyGain = options.anyGain || a == "--any-gain";
        options.skipAudio = options.skipAudio || a == "--skip-audio";
        options.product = options.product || a == "--product";
        options.editor = options.editor || a == "--editor";
    }
    if (options.path.size() > 5 && options.path.compare(options.path.size() - 5, 5, ".vst3") == 0)
    {
        const std::string name = options.path.substr(options.path.find_last_of('/') + 1);
        options.path += "/Contents/x86_64-linux/" + name.substr(0, name.size() - 5) + ".so";
    }
    return true;
}

// dlopen's handle, or null with the reason printed.
inline void* OpenLibrary(const std::string& path)
{
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), dlerror());
    return library;
}
}  // namespace probe
