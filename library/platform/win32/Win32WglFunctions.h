// The OpenGL entry points the OpenGL drawer calls, fetched from the GL library the WGL stand-in
// loaded (never linked), and the extension loader GLEW, also loaded at run time: its glewInit
// fills the framebuffer-object entry points, which we then read from it.
//
// The table is process-wide and filled once a context is current (Load). Tests may replace it
// with one whose entries record what is drawn and forward to the real ones.
//
// Threads: the GUI thread, with a context current.
#pragma once

#include <cstdint>

namespace Win32
{
// GL's own types, spelled without its header so that this one stays light.
using GLenum = unsigned int;
using GLuint = unsigned int;
using GLint = int;
using GLsizei = int;
using GLfloat = float;
using GLdouble = double;
using GLboolean = unsigned char;
using GLubyte = unsigned char;
using GLbitfield = unsigned int;

struct GlFunctions
{
    // OpenGL 1.1
    void (*Viewport)(GLint, GLint, GLsizei, GLsizei) = nullptr;
    void (*Scissor)(GLint, GLint, GLsizei, GLsizei) = nullptr;
    void (*ClearColor)(GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;
    void (*Clear)(GLbitfield) = nullptr;
    void (*MatrixMode)(GLenum) = nullptr;
    void (*LoadIdentity)() = nullptr;
    void (*Ortho)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) = nullptr;
    void (*Translatef)(GLfloat, GLfloat, GLfloat) = nullptr;
    void (*Enable)(GLenum) = nullptr;
    void (*Disable)(GLenum) = nullptr;
    void (*Hint)(GLenum, GLenum) = nullptr;
    void (*TexEnvi)(GLenum, GLenum, GLint) = nullptr;
    void (*EnableClientState)(GLenum) = nullptr;
    void (*DisableClientState)(GLenum) = nullptr;
    void (*BlendFunc)(GLenum, GLenum) = nullptr;
    void (*Color4ub)(GLubyte, GLubyte, GLubyte, GLubyte) = nullptr;
    void (*LineWidth)(GLfloat) = nullptr;
    void (*VertexPointer)(GLint, GLenum, GLsizei, const void*) = nullptr;
    void (*ColorPointer)(GLint, GLenum, GLsizei, const void*) = nullptr;
    void (*TexCoordPointer)(GLint, GLenum, GLsizei, const void*) = nullptr;
    void (*DrawArrays)(GLenum, GLint, GLsizei) = nullptr;
    void (*GenTextures)(GLsizei, GLuint*) = nullptr;
    void (*DeleteTextures)(GLsizei, const GLuint*) = nullptr;
    void (*BindTexture)(GLenum, GLuint) = nullptr;
    void (*TexImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) = nullptr;
    void (*TexParameteri)(GLenum, GLenum, GLint) = nullptr;
    GLenum (*GetError)() = nullptr;
    void (*GetIntegerv)(GLenum, GLint*) = nullptr;
    void (*PixelStorei)(GLenum, GLint) = nullptr;
    void (*ReadBuffer)(GLenum) = nullptr;
    void (*ReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) = nullptr;
    void (*Flush)() = nullptr;
    // Framebuffer objects and draw buffers (through GLEW; null without them)
    void (*GenFramebuffers)(GLsizei, GLuint*) = nullptr;
    void (*DeleteFramebuffers)(GLsizei, const GLuint*) = nullptr;
    void (*BindFramebuffer)(GLenum, GLuint) = nullptr;
    void (*FramebufferTexture2D)(GLenum, GLenum, GLenum, GLuint, GLint) = nullptr;
    GLenum (*CheckFramebufferStatus)(GLenum) = nullptr;
    void (*DrawBuffers)(GLsizei, const GLenum*) = nullptr;
};

// The table in use (entries null until LoadGlFunctions succeeded).
const GlFunctions& Gl();
// Fetches the OpenGL 1.1 entries from the loaded library (the framebuffer entries are cleared
// until GlewInit); false (table unchanged) when one is missing or the library is not loaded.
bool LoadGlFunctions();
// Replaces the table (tests); returns the previous one.
GlFunctions ReplaceGlFunctions(const GlFunctions& table);

// GLEW's glewInit for the current context: 0 (GLEW_OK) or GLEW's error code; 1 when the GLEW
// library cannot be loaded. On success, and also for GLEW_ERROR_NO_GLX_DISPLAY (GLEW has then
// loaded the GL entries but not its GLX ones), the framebuffer entries of the table are filled.
unsigned int GlewInit();
// GLEW's answer for an extension (e.g. "GL_ARB_framebuffer_object"); false before GlewInit.
bool GlewHasExtension(const char* name);
// The standard name of an OpenGL error code ("GL_INVALID_VALUE"), or "unknown error".
const char* GlErrorName(GLenum code);
}  // namespace Win32
