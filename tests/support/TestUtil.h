// Small helpers shared by the stream tests.
#pragma once

#include "TestText.h"
#include "core/YException.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Runs `call` and returns the YException it threw; fails the test when nothing was thrown.
inline YException Thrown(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const YException& e)
    {
        return e;
    }
    ADD_FAILURE() << "no YException thrown";
    return YException(YString(""), -1);
}

inline std::string MessageOf(const YException& e) { return Utf8(e.GetMessage()); }
