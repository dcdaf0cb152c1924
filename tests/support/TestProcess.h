// Which process a test case runs in. The plain build's test main runs each case in a child forked
// from the process that loaded the binary and its libraries (TestMain.cpp); it names that process in
// SIRELO_TEST_FORKED_FROM, so that a test about what happened at load time can look at it.
#pragma once

#include <cstdlib>
#include <string>

// "/proc/<pid>" of the process that loaded this binary: the forking runner, or this process.
inline std::string LoadingProcessFolder()
{
    const char* pid = std::getenv("SIRELO_TEST_FORKED_FROM");
    return std::string("/proc/") + (pid && *pid ? pid : "self");
}
