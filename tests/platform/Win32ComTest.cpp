#include "platform/win32/Win32Com.h"

#include <gtest/gtest.h>

#include <thread>

namespace win32_com_test
{
TEST(Win32Com, StartsCountPerThread)
{
    std::thread([] {
        EXPECT_EQ(Win32::CoInitialize(nullptr), Win32::S_OK);
        EXPECT_EQ(Win32::CoInitialize(nullptr), Win32::S_FALSE);
        Win32::CoUninitialize();
        Win32::CoUninitialize();
        Win32::CoUninitialize();  // one more end than starts is ignored
        EXPECT_EQ(Win32::CoInitialize(nullptr), Win32::S_OK);
        Win32::CoUninitialize();
    }).join();
}
}  // namespace win32_com_test
