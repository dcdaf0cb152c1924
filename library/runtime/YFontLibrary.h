// The font rasteriser (FreeType), started by the first user and stopped by the last.
//
// Every module holds one use from its construction to its destruction, so the rasteriser runs
// while any module exists; code that draws text takes further uses around its own work. The
// count is guarded by a lock of its own: any thread may acquire and release.
#pragma once

#include <cstdint>

struct FT_LibraryRec_;

class YFontLibrary
{
public:
    // Adds one use; the first (count 0 to 1) starts the rasteriser. When the rasteriser cannot
    // be started the use still counts (so that uses and releases stay paired) and GetLibrary
    // gives null until the last release.
    static void Acquire();
    // Drops one use; the last stops the rasteriser. A release without a use is ignored.
    static void Release();

    // The running rasteriser, or null. Valid while the caller holds a use.
    static FT_LibraryRec_* GetLibrary();
    static int32_t GetUseCount();

    // What the last release runs before the rasteriser stops: the drawing layers above set it to
    // drop what they made with the rasteriser (faces, the system font list). It runs outside the
    // use-count lock, after GetLibrary has begun to answer null. Null: nothing.
    using ShutdownHook = void (*)();
    static void SetShutdownHook(ShutdownHook hook);
};

// The framework's names for the two operations.
inline void AcquireFontLibrary() { YFontLibrary::Acquire(); }
inline void ReleaseFontLibrary() { YFontLibrary::Release(); }
