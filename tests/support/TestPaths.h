// Paths the build hands to the tests at run time: CTest sets them as environment variables
// (sirelo_add_test_binary in cmake/Sirelo.cmake), so that no object depends on where the tree or
// the build folder is.
#pragma once

#include <cstdlib>
#include <string>

// The path in the environment variable `name`; empty when it is not set (the caller's assertion
// on opening it then fails with the variable's name in view).
inline std::string PathFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}
