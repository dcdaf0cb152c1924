#include "runtime/YFontLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>

namespace
{
// Constant-initialised and never destroyed in an order that matters: modules deleted during
// the process's static clean-up still release their use here.
std::mutex g_Lock;
int32_t g_Uses = 0;
FT_Library g_Library = nullptr;
YFontLibrary::ShutdownHook g_ShutdownHook = nullptr;
}  // namespace

void YFontLibrary::Acquire()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    if (g_Uses++ == 0)
    {
        FT_Library library = nullptr;
        g_Library = FT_Init_FreeType(&library) == 0 ? library : nullptr;
    }
}

void YFontLibrary::Release()
{
    FT_Library stopping = nullptr;
    ShutdownHook hook = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_Lock);
        if (g_Uses == 0) return;
        if (--g_Uses > 0) return;
        stopping = g_Library;
        g_Library = nullptr;
        hook = g_ShutdownHook;
    }
    // The hook takes the locks of the layers above; those take this one, so it runs outside it.
    if (hook) hook();
    if (stopping) FT_Done_FreeType(stopping);
}

void YFontLibrary::SetShutdownHook(ShutdownHook hook)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    g_ShutdownHook = hook;
}

FT_LibraryRec_* YFontLibrary::GetLibrary()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    return g_Library;
}

int32_t YFontLibrary::GetUseCount()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    return g_Uses;
}
