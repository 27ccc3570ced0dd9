/*
 * Prepares a call layer for the GL context that is current on the calling thread. The steps feed
 * one another: the string functions give the extension list, its bits help select the entry
 * points, and the translation tables are filled from the capabilities detected after that. The
 * context handle comes from eglGetCurrentContext, looked up once at run time.
 */
#include <dlfcn.h>

#include <atomic>
#include <mutex>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/GlesCapabilities.h"
#include "Runtime/GfxDevice/opengles/GlesEntryPointLoading.h"

namespace
{
    typedef void* (*EglGetCurrentContextFunction)();

    EglGetCurrentContextFunction GetEglCurrentContextFunction()
    {
        static EglGetCurrentContextFunction s_Function = nullptr;
        static std::once_flag s_Once;
        std::call_once(s_Once, [] {
            void* self = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
            void* symbol = self != nullptr ? dlsym(self, "eglGetCurrentContext") : nullptr;
            // libEGL.so.1 is opened only when the process itself does not offer the symbol. The
            // handle is never closed, so the function stays callable.
            if (symbol == nullptr)
            {
                void* egl = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_LOCAL);
                symbol = egl != nullptr ? dlsym(egl, "eglGetCurrentContext") : nullptr;
            }
            s_Function = reinterpret_cast<EglGetCurrentContextFunction>(symbol);
        });
        return s_Function;
    }
}

GLContextHandle GetCurrentGLContextHandle()
{
    EglGetCurrentContextFunction function = GetEglCurrentContextFunction();
    void* context = function != nullptr ? function() : nullptr;
    return context != nullptr ? (GLContextHandle)(uintptr_t)context : kInvalidGLContextHandle;
}

void InitCallLayerGLES(CallLayerGLES& layer, GraphicsCaps& caps, GLContextLevel level)
{
    layer.m_Context = GetCurrentGLContextHandle();
    // Only the address is kept, so caps must outlive the layer's use of it.
    layer.m_Caps = &caps;
    SetCurrentCallLayer(&layer);
    caps.gles.glesLevel = level;

    LoadGLStringEntryPoints(layer.api);
    GLExtensionList extensions;
    QueryGLExtensionList(layer.api, level, extensions);
    ParseGLExtensionBits(extensions);
    LoadGLEntryPoints(layer.api, level);
    DetectGLESCapabilities(layer, caps, level, extensions);
    FillTranslationTables(layer.tables, caps, level);
    for (GLenum& target : layer.m_UnitTargets)
        target = GL_TEXTURE_2D;

    // Tested last, because the flag lives in caps, which detection has to fill first.
    if (caps.gles.bindBufferArrayRestoreWorkaround)
        layer.InstallBindBufferArrayRestore();
}
