/*
 * Two lists of function names drive the whole table machinery. Each is expanded here into a struct
 * with one typed pointer per name, and GLLibrary.cpp passes the same list, with the library's file
 * name and prefix, to the macro that defines its table. A function is therefore added in one
 * place, its line in the list. OpenGLLibraries comes first, where a failure can still be reported
 * to the caller; code after that reaches the pointers through Egl() and Gl().
 */
#pragma once

// EGL and OpenGL ES, opened when the first GL display is made rather than
// linked: a run without graphics ("-nographics") never loads them, nor the
// dispatch libraries and driver they bring. The functions keep their own
// declarations; a call goes through the tables, `Egl().MakeCurrent(...)`,
// `Gl().BindTexture(...)`. The engine's device finds its functions itself
// (GlesEntryPointLoading); these tables serve the shell's contexts, the
// composition and the platform code around the device.
//
// Include this before any header that turns the GL prototypes off.

#include <EGL/egl.h>
#include <GLES3/gl3.h>

#include <string>

namespace appshell
{
// Names stand without their prefix, because the expansion pastes it on: BindAPI stands for
// eglBindAPI. A name has to be declared by EGL/egl.h, or the struct below does not compile;
// GetPlatformDisplay, for one, needs a header of EGL 1.5. Each line but the last ends in a
// backslash, so a name appended at the end needs one added to the line before it. Since one
// function that cannot be found fails the opening, each name added here is also a new demand on
// the installed library.
#define VZ_EGL_FUNCTIONS(X)                                                                                            \
    X(BindAPI)                                                                                                         \
    X(ChooseConfig)                                                                                                    \
    X(CreateContext)                                                                                                   \
    X(CreateWindowSurface)                                                                                             \
    X(DestroyContext)                                                                                                  \
    X(DestroySurface)                                                                                                  \
    X(GetError)                                                                                                        \
    X(GetPlatformDisplay)                                                                                              \
    X(GetProcAddress)                                                                                                  \
    X(Initialize)                                                                                                      \
    X(MakeCurrent)                                                                                                     \
    X(SwapBuffers)                                                                                                     \
    X(Terminate)

// The same scheme with the prefix gl and the prototypes of GLES3/gl3.h. BlitFramebuffer belongs to
// OpenGL ES 3.0, the rest exist in 2.0 already. A filled pointer says only that the library has
// the function, not that the current context supports it, so code that may run on a version 2
// context has to look at the context's version before it blits.
#define VZ_GL_FUNCTIONS(X)                                                                                             \
    X(ActiveTexture)                                                                                                   \
    X(AttachShader)                                                                                                    \
    X(BindBuffer)                                                                                                      \
    X(BindFramebuffer)                                                                                                 \
    X(BindRenderbuffer)                                                                                                \
    X(BindTexture)                                                                                                     \
    X(BlendFunc)                                                                                                       \
    X(BlitFramebuffer)                                                                                                 \
    X(CheckFramebufferStatus)                                                                                          \
    X(Clear)                                                                                                           \
    X(ClearColor)                                                                                                      \
    X(CompileShader)                                                                                                   \
    X(CopyTexImage2D)                                                                                                  \
    X(CreateProgram)                                                                                                   \
    X(CreateShader)                                                                                                    \
    X(DeleteFramebuffers)                                                                                              \
    X(DeleteProgram)                                                                                                   \
    X(DeleteRenderbuffers)                                                                                             \
    X(DeleteShader)                                                                                                    \
    X(DeleteTextures)                                                                                                  \
    X(Disable)                                                                                                         \
    X(DrawArrays)                                                                                                      \
    X(Enable)                                                                                                          \
    X(EnableVertexAttribArray)                                                                                         \
    X(FramebufferRenderbuffer)                                                                                         \
    X(FramebufferTexture2D)                                                                                            \
    X(GenFramebuffers)                                                                                                 \
    X(GenRenderbuffers)                                                                                                \
    X(GenTextures)                                                                                                     \
    X(GetAttribLocation)                                                                                               \
    X(GetError)                                                                                                        \
    X(GetIntegerv)                                                                                                     \
    X(GetProgramiv)                                                                                                    \
    X(GetShaderInfoLog)                                                                                                \
    X(GetShaderiv)                                                                                                     \
    X(GetString)                                                                                                       \
    X(LinkProgram)                                                                                                     \
    X(PixelStorei)                                                                                                     \
    X(ReadPixels)                                                                                                      \
    X(RenderbufferStorage)                                                                                             \
    X(ShaderSource)                                                                                                    \
    X(TexImage2D)                                                                                                      \
    X(TexParameteri)                                                                                                   \
    X(TexSubImage2D)                                                                                                   \
    X(UseProgram)                                                                                                      \
    X(VertexAttribPointer)                                                                                             \
    X(Viewport)

    // The pointers start out null and are of use only once the library is open, so take the table
    // from Egl() rather than making one of your own.
    struct EglFunctions
    {
// X(SwapBuffers) becomes `decltype(&::eglSwapBuffers) SwapBuffers = nullptr;`. The operand of
// decltype is never evaluated, so naming the function here leaves no reference for the linker and
// the program needs no link to libEGL. The type is taken from the real prototype, so a call with
// wrong arguments still fails to compile. The leading :: looks the function up in the global
// namespace.
#define VZ_EGL_DECLARE(name) decltype(&::egl##name) name = nullptr;
        // Only the helper macro is undefined after use. The list itself has to stay defined, since
        // GLLibrary.cpp expands it again.
        VZ_EGL_FUNCTIONS(VZ_EGL_DECLARE)
#undef VZ_EGL_DECLARE
    };

    // A struct apart from the EGL one because bare names can coincide: GetError is in both lists,
    // and as members of one struct the two would clash. Egl().GetError() is eglGetError,
    // Gl().GetError() is glGetError, and each reports only its own library's errors.
    struct GlFunctions
    {
// X(BindTexture) becomes `decltype(&::glBindTexture) BindTexture = nullptr;`. This needs the
// prototype itself to be visible, which is why a header that turns the prototypes off must not
// come first.
#define VZ_GL_DECLARE(name) decltype(&::gl##name) name = nullptr;
        VZ_GL_FUNCTIONS(VZ_GL_DECLARE)
#undef VZ_GL_DECLARE
    };

    // Opens both libraries (once, from any thread); false with the reason
    // when either or one of its functions cannot be found. Later calls
    // answer the same. Called before the first GL display is made.
    bool OpenGLLibraries(std::string* error = nullptr);

    // The functions, opened now if they were not; a missing library ends
    // the program with the reason. Code that runs on a GL display or a
    // current context calls these.
    const EglFunctions& Egl();
    // Getting the table makes no context current. The pointers are the same for every thread, but
    // a current context belongs to one thread, so a call acts on whatever context the calling
    // thread has made current.
    const GlFunctions& Gl();
}
