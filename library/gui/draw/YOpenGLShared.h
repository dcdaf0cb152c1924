// What every OpenGL drawer and texture record of the process shares: the set-up window with the
// global context every window context shares its textures with, the driver's limits, the GPU
// mode's framebuffer choice and the queue of texture names that records dying on other threads
// leave for the GUI thread to delete.
//
// Threads: the GUI thread, except the deletion queue and the live-record list (any thread, under
// the queue's lock) and the global-context test of a dying record (atomic).
#pragma once

#include "platform/win32/Win32Handles.h"

#include <atomic>
#include <cstdint>
#include <vector>

class YCriticalSection;
class YOpenGLTexture;

struct YOpenGLShared
{
    static YOpenGLShared& Get();

    Win32::HWND setupWindow = nullptr;
    Win32::HDC setupDC = nullptr;
    int pixelFormat = 0;
    std::atomic<Win32::HGLRC> globalContext{nullptr};
    int32_t maxTextureSize = 2147483647;
    // Textures of any size; false for good once the driver refuses one or its limit is 2048 or less.
    bool exactSizeTextures = true;
    // Set by tests: the limit attaching records instead of asking the driver (0: ask).
    int32_t maxTextureSizeOverride = 0;

    // Guards the two lists below.
    YCriticalSection& QueueLock();
    std::vector<uint32_t> deletionQueue;
    std::vector<YOpenGLTexture*> liveRecords;

    // Deletes the queued names in one call; some context of the share group must be current.
    void DeletePendingTextures();
    // Queued names not yet deleted (tests).
    size_t PendingCount();

private:
    YOpenGLShared() = default;
};
