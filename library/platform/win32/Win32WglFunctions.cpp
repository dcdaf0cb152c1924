#include "platform/win32/Win32WglFunctions.h"

#include "platform/win32/Win32Wgl.h"

#include <dlfcn.h>
#include <mutex>
#include <string>

namespace Win32
{
namespace
{
GlFunctions g_Gl;
void* g_Glew = nullptr;
bool g_GlewReady = false;

template <class F>
bool Fetch(F& entry, const char* name)
{
    entry = reinterpret_cast<F>(GetGlProcAddress(name));
    return entry != nullptr;
}

// GLEW keeps each entry point in a variable named "__glew" plus the name without "gl".
template <class F>
void FetchFromGlew(F& entry, const char* glName)
{
    entry = nullptr;
    if (!g_Glew) return;
    const std::string variable = std::string("__glew") + (glName + 2);
    if (auto* slot = static_cast<F*>(dlsym(g_Glew, variable.c_str()))) entry = *slot;
}

void* OpenGlew()
{
    static std::once_flag once;
    static void* library = nullptr;
    std::call_once(once, [] {
        library = dlopen("libGLEW.so.2.2", RTLD_NOW | RTLD_LOCAL);
        if (!library) library = dlopen("libGLEW.so", RTLD_NOW | RTLD_LOCAL);
    });
    return library;
}
}  // namespace

const GlFunctions& Gl() { return g_Gl; }

GlFunctions ReplaceGlFunctions(const GlFunctions& table)
{
    GlFunctions previous = g_Gl;
    g_Gl = table;
    return previous;
}

bool LoadGlFunctions()
{
    // Fetched again for every new context: the library the entries come from belongs to the
    // window back-end, which a process may replace.
    GlFunctions t;
    const bool ok = Fetch(t.Viewport, "glViewport") && Fetch(t.Scissor, "glScissor") &&
                    Fetch(t.ClearColor, "glClearColor") && Fetch(t.Clear, "glClear") &&
                    Fetch(t.MatrixMode, "glMatrixMode") && Fetch(t.LoadIdentity, "glLoadIdentity") &&
                    Fetch(t.Ortho, "glOrtho") && Fetch(t.Translatef, "glTranslatef") && Fetch(t.Enable, "glEnable") &&
                    Fetch(t.Disable, "glDisable") && Fetch(t.Hint, "glHint") && Fetch(t.TexEnvi, "glTexEnvi") &&
                    Fetch(t.EnableClientState, "glEnableClientState") &&
                    Fetch(t.DisableClientState, "glDisableClientState") && Fetch(t.BlendFunc, "glBlendFunc") &&
                    Fetch(t.Color4ub, "glColor4ub") && Fetch(t.LineWidth, "glLineWidth") &&
                    Fetch(t.VertexPointer, "glVertexPointer") && Fetch(t.ColorPointer, "glColorPointer") &&
                    Fetch(t.TexCoordPointer, "glTexCoordPointer") && Fetch(t.DrawArrays, "glDrawArrays") &&
                    Fetch(t.GenTextures, "glGenTextures") && Fetch(t.DeleteTextures, "glDeleteTextures") &&
                    Fetch(t.BindTexture, "glBindTexture") && Fetch(t.TexImage2D, "glTexImage2D") &&
                    Fetch(t.TexParameteri, "glTexParameteri") && Fetch(t.GetError, "glGetError") &&
                    Fetch(t.GetIntegerv, "glGetIntegerv") && Fetch(t.PixelStorei, "glPixelStorei") &&
                    Fetch(t.ReadBuffer, "glReadBuffer") && Fetch(t.ReadPixels, "glReadPixels") &&
                    Fetch(t.Flush, "glFlush");
    if (!ok) return false;
    g_Gl = t;
    return true;
}

unsigned int GlewInit()
{
    constexpr unsigned int kGlewOk = 0, kGlewNoLibrary = 1, kGlewNoGlxDisplay = 4;
    g_Glew = OpenGlew();
    if (!g_Glew) return kGlewNoLibrary;
    using Init = unsigned int (*)();
    auto init = reinterpret_cast<Init>(dlsym(g_Glew, "glewInit"));
    if (!init) return kGlewNoLibrary;
    const unsigned int status = init();
    g_GlewReady = status == kGlewOk || status == kGlewNoGlxDisplay;
    if (!g_GlewReady) return status;
    FetchFromGlew(g_Gl.GenFramebuffers, "glGenFramebuffers");
    FetchFromGlew(g_Gl.DeleteFramebuffers, "glDeleteFramebuffers");
    FetchFromGlew(g_Gl.BindFramebuffer, "glBindFramebuffer");
    FetchFromGlew(g_Gl.FramebufferTexture2D, "glFramebufferTexture2D");
    FetchFromGlew(g_Gl.CheckFramebufferStatus, "glCheckFramebufferStatus");
    FetchFromGlew(g_Gl.DrawBuffers, "glDrawBuffers");
    return kGlewOk;
}

bool GlewHasExtension(const char* name)
{
    if (!g_GlewReady || !name) return false;
    std::string n(name);
    if (n.rfind("GL_", 0) != 0) return false;
    const std::string variable = "__GLEW_" + n.substr(3);
    auto* flag = static_cast<const GLboolean*>(dlsym(g_Glew, variable.c_str()));
    return flag && *flag;
}

const char* GlErrorName(GLenum code)
{
    switch (code)
    {
    case 0: return "GL_NO_ERROR";
    case 0x0500: return "GL_INVALID_ENUM";
    case 0x0501: return "GL_INVALID_VALUE";
    case 0x0502: return "GL_INVALID_OPERATION";
    case 0x0503: return "GL_STACK_OVERFLOW";
    case 0x0504: return "GL_STACK_UNDERFLOW";
    case 0x0505: return "GL_OUT_OF_MEMORY";
    case 0x0506: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    default: return "unknown error";
    }
}
}  // namespace Win32
