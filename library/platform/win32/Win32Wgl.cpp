#include "platform/win32/Win32Wgl.h"

#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32Gdi.h"
#include "platform/win32/Win32WindowInternal.h"

#include <cerrno>
#include <dlfcn.h>
#include <mutex>
#include <unordered_set>

namespace Win32
{
struct GlContextRecord
{
    GlContextRecord* share = nullptr;
    void* native = nullptr;
    DWORD currentThread = 0;
};

namespace
{
std::mutex g_WglLock;
std::unordered_set<HGLRC>& Contexts()
{
    static auto* set = new std::unordered_set<HGLRC>();
    return *set;
}
thread_local HGLRC t_Current = nullptr;
thread_local HDC t_CurrentDc = nullptr;

bool Valid(HGLRC context)
{
    std::lock_guard<std::mutex> g(g_WglLock);
    return context && Contexts().count(context);
}

// Makes the GLX context of the record, first the one it shares with.
bool Realise(HGLRC context)
{
    if (context->native) return true;
    void* share = nullptr;
    if (context->share)
    {
        if (!Realise(context->share)) return false;
        share = context->share->native;
    }
    context->native = Backend().CreateGlContext(share);
    return context->native != nullptr;
}

bool NameIs(const char16_t* name, const char* wanted)
{
    for (; *name && *wanted; ++name, ++wanted)
    {
        const char16_t c = (*name >= u'A' && *name <= u'Z') ? char16_t(*name + 32) : *name;
        if (c != char16_t(*wanted)) return false;
    }
    return *name == 0 && *wanted == 0;
}
}  // namespace

HMODULE_GL LoadLibraryW(const char16_t* name)
{
    if (!name || !NameIs(name, "opengl32.dll"))
    {
        SetLastError(ENOENT);
        return nullptr;
    }
    return Backend().OpenGlLibrary();
}

void* GetGlProcAddress(const char* name)
{
    void* library = Backend().OpenGlLibrary();
    if (!library || !name) return nullptr;
    if (void* p = dlsym(library, name)) return p;
    using GetProc = void* (*)(const unsigned char*);
    auto getProc = reinterpret_cast<GetProc>(dlsym(library, "glXGetProcAddressARB"));
    return getProc ? getProc(reinterpret_cast<const unsigned char*>(name)) : nullptr;
}

HGLRC wglCreateContext(HDC dc)
{
    if (!WindowFromDC(dc)) return nullptr;
    if (!Backend().HasDisplay())
    {
        SetLastError(ERROR_NO_DISPLAY);
        return nullptr;
    }
    if (GetPixelFormat(dc) != 1)
    {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    auto* context = new GlContextRecord();
    std::lock_guard<std::mutex> g(g_WglLock);
    Contexts().insert(context);
    return context;
}

BOOL wglDeleteContext(HGLRC context)
{
    if (!Valid(context)) return FALSE;
    if (t_Current == context) wglMakeCurrent(nullptr, nullptr);
    void* native;
    {
        std::lock_guard<std::mutex> g(g_WglLock);
        // Contexts that were to share with it but were never made lose the share: the objects
        // they would have shared go with it.
        for (HGLRC other : Contexts())
            if (other->share == context) other->share = context->share;
        Contexts().erase(context);
        native = context->native;
    }
    if (native) Backend().DestroyGlContext(native);
    delete context;
    return TRUE;
}

BOOL wglMakeCurrent(HDC dc, HGLRC context)
{
    if (!context)
    {
        if (t_Current) Backend().MakeGlCurrent(nullptr, nullptr);
        if (t_Current) t_Current->currentThread = 0;
        t_Current = nullptr;
        t_CurrentDc = nullptr;
        return TRUE;
    }
    HWND hwnd = WindowFromDC(dc);
    if (!hwnd || !Valid(context)) return FALSE;
    if (context->currentThread && context->currentThread != GetCurrentThreadId())
    {
        SetLastError(ERROR_ACCESS_DENIED_WINDOW);
        return FALSE;
    }
    if (!Realise(context) || !Backend().MakeGlCurrent(hwnd, context->native)) return FALSE;
    if (t_Current && t_Current != context) t_Current->currentThread = 0;
    context->currentThread = GetCurrentThreadId();
    t_Current = context;
    t_CurrentDc = dc;
    return TRUE;
}

HGLRC wglGetCurrentContext() { return t_Current; }
HDC wglGetCurrentDC() { return t_CurrentDc; }

BOOL wglShareLists(HGLRC source, HGLRC destination)
{
    if (!Valid(source) || !Valid(destination) || source == destination) return FALSE;
    std::lock_guard<std::mutex> g(g_WglLock);
    if (destination->native)
    {
        // GLX shares only when a context is made; this one already is.
        SetLastError(ERROR_GL_REFUSED);
        return FALSE;
    }
    for (HGLRC c = source; c; c = c->share)
        if (c == destination) return FALSE;  // no cycles
    destination->share = source;
    return TRUE;
}

void* wglGetProcAddress(const char* name) { return GetGlProcAddress(name); }
}  // namespace Win32
