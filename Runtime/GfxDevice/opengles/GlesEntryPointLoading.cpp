/*
 * Fills the function pointers of a GlesApi by looking up GL names. Each lookup goes through
 * GlesGetProcAddress, which asks the installed resolver or, without one, eglGetProcAddress.
 * Loading has two stages: LoadGLStringEntryPoints gets the queries that tell version and
 * extensions, then LoadGLEntryPoints fills the rest for a known context level. The second stage
 * asks HasGLExtension throughout, so the extension list must be in place before it runs. Within it
 * the order of the calls sets the priority, because most of them write only to a slot that is
 * still empty.
 */
#include "Runtime/GfxDevice/opengles/GlesEntryPointLoading.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

#include "Runtime/GfxDevice/opengles/GlesApi.h"

namespace
{
    // Null means EGL is used. Changing it affects later lookups only; pointers already stored in a
    // GlesApi stay as they are.
    std::atomic<GlesProcResolver> s_Resolver{nullptr};

    typedef void* (*EglGetProcAddressFunction)(const char* name);

    // EGL hands out a dispatch stub even for a name no driver knows, so a
    // resolved pointer alone never tells whether a feature exists: extension
    // slots are loaded only when their extension is reported.
    void* EglResolve(const char* name)
    {
        static EglGetProcAddressFunction s_GetProcAddress = nullptr;
        static std::once_flag s_Once;
        // The search runs once per process, even when several threads arrive together. A failed
        // search is kept too: the pointer stays null and later calls don't try again.
        std::call_once(s_Once, [] {
            // A null path opens the program itself, so an EGL that is already linked in or
            // globally loaded is found before another library is opened.
            void* self = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
            void* symbol = self != nullptr ? dlsym(self, "eglGetProcAddress") : nullptr;
            if (symbol == nullptr)
            {
                // The handle is never closed, since the function pointer taken from it must stay
                // valid for the life of the process.
                void* egl = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_LOCAL);
                symbol = egl != nullptr ? dlsym(egl, "eglGetProcAddress") : nullptr;
            }
            s_GetProcAddress = reinterpret_cast<EglGetProcAddressFunction>(symbol);
        });
        return s_GetProcAddress != nullptr ? s_GetProcAddress(name) : nullptr;
    }

    // Overwrites the slot unconditionally, so a name that doesn't resolve leaves it null. Fallback
    // and Replace never clear a slot.
    template<typename F>
    void Load(F& slot, const char* name)
    {
        slot = reinterpret_cast<F>(GlesGetProcAddress(name));
    }

    // Writes the slot only when it is still empty and the name resolves.
    template<typename F>
    bool Fallback(F& slot, const char* name)
    {
        // A filled slot ends the call before any lookup, so among several Fallback calls on one
        // slot the first name that resolves wins.
        if (slot != nullptr)
            return false;
        if (void* found = GlesGetProcAddress(name))
        {
            slot = reinterpret_cast<F>(found);
            return true;
        }
        return false;
    }

    // The reverse priority of Fallback: a resolved name displaces what is there, while an
    // unresolved one keeps the earlier pointer.
    template<typename F>
    void Replace(F& slot, const char* name)
    {
        if (void* found = GlesGetProcAddress(name))
            slot = reinterpret_cast<F>(found);
    }

    bool Ext(GLExtensionId id) { return HasGLExtension(id); }
}

// Passing null returns to the EGL lookup. Call it before the loading functions, or they will use
// the previous source.
void SetGlesProcResolver(GlesProcResolver resolver)
{
    s_Resolver.store(resolver);
}

void* GlesGetProcAddress(const char* name)
{
    // The pointer is read once into a local, so the null test and the call see the same resolver
    // even if another thread swaps it in between.
    if (GlesProcResolver resolver = s_Resolver.load())
        return resolver(name);
    return EglResolve(name);
}

// These three can be loaded before the level is known, as they depend on neither level nor
// extensions. A name that doesn't resolve leaves its slot null.
void LoadGLStringEntryPoints(GlesApi& api)
{
    Load(api.glGetString, "glGetString");
    Load(api.glGetIntegerv, "glGetIntegerv");
    Load(api.glGetStringi, "glGetStringi");
}

// Expects the final context level and a filled extension list. Slots that only Fallback writes
// should be empty on entry, because a pointer left from an earlier context would be kept.
void LoadGLEntryPoints(GlesApi& api, GLContextLevel level)
{
    // The bound is inclusive. Slot index and name index must follow the same order, or a pointer
    // would land in a slot with another signature. The plain assignment also clears old pointers
    // in this range when a name fails.
    for (int slot = 0; slot <= kGlesSlot_glGetTextureLevelParameteriv; ++slot)
        *api.Slot(slot) = GlesGetProcAddress(GetGlesEntryPointName(slot));

    const bool es = IsGLESLevel(level);
    const bool desktop = IsDesktopGLLevel(level);

    if (Ext(kGL_ARB_draw_buffers_blend))
    {
        Fallback(api.glBlendFuncSeparatei, "glBlendFuncSeparateiARB");
        Fallback(api.glBlendEquationi, "glBlendEquationiARB");
        Fallback(api.glBlendEquationSeparatei, "glBlendEquationSeparateiARB");
    }
    // The rows the table loads "always" are loaded here under the extension
    // that defines their names, so that a filled slot still means the driver
    // has the function. The EXT name wins over a resolved core function.
    if (Ext(kGL_EXT_multisampled_render_to_texture))
    {
        Replace(api.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleEXT");
        Fallback(api.glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleEXT");
    }
    if (Ext(kGL_APPLE_framebuffer_multisample))
        Fallback(api.glResolveMultisampleFramebufferAPPLE, "glResolveMultisampleFramebufferAPPLE");
    // Coming after the EXT block, these names fill only what it left empty. For renderbuffer
    // storage the order is EXT, an already resolved core function, IMG, APPLE, then NV.
    if (Ext(kGL_IMG_multisampled_render_to_texture))
    {
        Fallback(api.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleIMG");
        Fallback(api.glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleIMG");
    }
    if (Ext(kGL_APPLE_framebuffer_multisample))
        Fallback(api.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleAPPLE");
    if (Ext(kGL_NV_framebuffer_multisample))
        Fallback(api.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleNV");

    // The extension's functions carry a KHR suffix on ES but have plain names on desktop GL, hence
    // the split by API. An ES context without the extension enters neither branch.
    if (es && Ext(kGL_KHR_debug))
    {
        Fallback(api.glDebugMessageControl, "glDebugMessageControlKHR");
        Fallback(api.glDebugMessageCallback, "glDebugMessageCallbackKHR");
        Fallback(api.glDebugMessageInsert, "glDebugMessageInsertKHR");
        Fallback(api.glObjectLabel, "glObjectLabelKHR");
        Fallback(api.glGetObjectLabel, "glGetObjectLabelKHR");
        Fallback(api.glPushDebugGroup, "glPushDebugGroupKHR");
        Fallback(api.glPopDebugGroup, "glPopDebugGroupKHR");
    }
    else if (desktop && (level >= 10 || Ext(kGL_KHR_debug)))
    {
        Fallback(api.glDebugMessageControl, "glDebugMessageControl");
        Fallback(api.glDebugMessageCallback, "glDebugMessageCallback");
        Fallback(api.glDebugMessageInsert, "glDebugMessageInsert");
        Fallback(api.glObjectLabel, "glObjectLabel");
        Fallback(api.glGetObjectLabel, "glGetObjectLabel");
        Fallback(api.glPushDebugGroup, "glPushDebugGroup");
        Fallback(api.glPopDebugGroup, "glPopDebugGroup");
    }
    if (Ext(kGL_EXT_debug_marker))
    {
        Fallback(api.glPushGroupMarkerEXT, "glPushGroupMarkerEXT");
        Fallback(api.glPopGroupMarkerEXT, "glPopGroupMarkerEXT");
    }
    if (Ext(kGL_EXT_debug_label))
    {
        Fallback(api.glLabelObjectEXT, "glLabelObjectEXT");
        Fallback(api.glGetObjectLabelEXT, "glGetObjectLabelEXT");
    }

    // EXT goes first, so its pointers stay when both extensions are reported. With "EXT" the first
    // name built is "glGenQueriesEXT". Each joined string lives only until its call ends, so a
    // resolver must not keep the name pointer.
    for (const char* suffix : {"EXT", "NV"})
    {
        if (!Ext(suffix[0] == 'E' ? kGL_EXT_disjoint_timer_query : kGL_NV_timer_query))
            continue;
        const core::string s(suffix);
        Fallback(api.glGenQueries, (core::string("glGenQueries") + s).c_str());
        Fallback(api.glDeleteQueries, (core::string("glDeleteQueries") + s).c_str());
        Fallback(api.glBeginQuery, (core::string("glBeginQuery") + s).c_str());
        Fallback(api.glEndQuery, (core::string("glEndQuery") + s).c_str());
        Fallback(api.glGetQueryObjectui64v, (core::string("glGetQueryObjectui64v") + s).c_str());
    }

    // Chosen by level alone. Level 2, for example, takes neither branch and leaves the slot
    // unchanged.
    if (level == 3 || level == 4)
        Fallback(api.glTexBuffer, "glTexBufferEXT");
    else if (level >= 10 && level <= 12)
        Fallback(api.glTexBuffer, "glTexBuffer");

    // Only one branch runs, so a single name is tried. If OES and EXT are both reported and the
    // first test fails, a failed OES lookup doesn't lead on to the EXT name.
    if ((level >= 10 && level <= 12) || Ext(kGL_ARB_texture_view))
        Fallback(api.glTextureView, "glTextureView");
    else if (Ext(kGL_OES_texture_view))
        Fallback(api.glTextureView, "glTextureViewOES");
    else if (Ext(kGL_EXT_texture_view))
        Fallback(api.glTextureView, "glTextureViewEXT");

    if (Ext(kGL_OES_texture_3D))
    {
        Fallback(api.glTexImage3D, "glTexImage3DOES");
        Fallback(api.glTexSubImage3D, "glTexSubImage3DOES");
    }
    if (Ext(kGL_OES_vertex_array_object))
    {
        Fallback(api.glBindVertexArray, "glBindVertexArrayOES");
        Fallback(api.glDeleteVertexArrays, "glDeleteVertexArraysOES");
        Fallback(api.glGenVertexArrays, "glGenVertexArraysOES");
    }
    if (Ext(kGL_EXT_draw_buffers))
        Fallback(api.glDrawBuffers, "glDrawBuffersEXT");
    else if (Ext(kGL_NV_draw_buffers))
        Fallback(api.glDrawBuffers, "glDrawBuffersNV");
    if (Ext(kGL_NV_read_buffer))
        Fallback(api.glReadBuffer, "glReadBufferNV");
    if (Ext(kGL_NV_framebuffer_blit))
        Fallback(api.glBlitFramebuffer, "glBlitFramebufferNV");
    // The discard function takes the same parameters as glInvalidateFramebuffer, so callers can
    // use one slot for both.
    if (Ext(kGL_EXT_discard_framebuffer))
        Fallback(api.glInvalidateFramebuffer, "glDiscardFramebufferEXT");
    if (Ext(kGL_EXT_map_buffer_range))
    {
        Fallback(api.glMapBufferRange, "glMapBufferRangeEXT");
        Fallback(api.glFlushMappedBufferRange, "glFlushMappedBufferRangeEXT");
        // Unmapping may come under either suffix. The EXT name is looked up only if the OES one
        // left the slot empty.
        Fallback(api.glUnmapBuffer, "glUnmapBufferOES");
        Fallback(api.glUnmapBuffer, "glUnmapBufferEXT");
    }
    // Covers contexts that report this extension without the range one; if both are there, an
    // unmap pointer found above is kept.
    if (Ext(kGL_OES_mapbuffer))
    {
        Fallback(api.glMapBuffer, "glMapBufferOES");
        Fallback(api.glUnmapBuffer, "glUnmapBufferOES");
    }
    if (Ext(kGL_OES_get_program_binary))
    {
        Fallback(api.glGetProgramBinary, "glGetProgramBinaryOES");
        Fallback(api.glProgramBinary, "glProgramBinaryOES");
    }
    if (Ext(kGL_OES_copy_image))
        Fallback(api.glCopyImageSubData, "glCopyImageSubDataOES");
    else if (Ext(kGL_EXT_copy_image))
        Fallback(api.glCopyImageSubData, "glCopyImageSubDataEXT");
    if (Ext(kGL_OES_tessellation_shader))
        Fallback(api.glPatchParameteri, "glPatchParameteriOES");
    else if (Ext(kGL_EXT_tessellation_shader))
        Fallback(api.glPatchParameteri, "glPatchParameteriEXT");
    // The else keeps both draw functions on one suffix instead of mixing OES and EXT.
    if (Ext(kGL_OES_draw_elements_base_vertex))
    {
        Fallback(api.glDrawElementsBaseVertex, "glDrawElementsBaseVertexOES");
        Fallback(api.glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexOES");
    }
    else if (Ext(kGL_EXT_draw_elements_base_vertex))
    {
        Fallback(api.glDrawElementsBaseVertex, "glDrawElementsBaseVertexEXT");
        Fallback(api.glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexEXT");
    }
    if (Ext(kGL_ARB_sparse_texture))
        Fallback(api.glTexPageCommitment, "glTexPageCommitmentARB");
    else if (Ext(kGL_EXT_sparse_texture))
        Fallback(api.glTexPageCommitment, "glTexPageCommitmentEXT");
    if (Ext(kGL_EXT_texture_storage))
    {
        Fallback(api.glTexStorage2D, "glTexStorage2DEXT");
        Fallback(api.glTexStorage3D, "glTexStorage3DEXT");
    }
    if (Ext(kGL_KHR_blend_equation_advanced))
        Fallback(api.glBlendBarrier, "glBlendBarrierKHR");
    else if (Ext(kGL_NV_blend_equation_advanced))
        Fallback(api.glBlendBarrier, "glBlendBarrierNV");
    // Limited to levels 2 to 4, so desktop levels skip it even when the extension is reported. The
    // multisampled variant needs both extensions.
    if (level >= 2 && level <= 4 && Ext(kGL_OVR_multiview))
    {
        Fallback(api.glFramebufferTextureMultiviewOVR, "glFramebufferTextureMultiviewOVR");
        if (Ext(kGL_OVR_multiview_multisampled_render_to_texture))
            Fallback(api.glFramebufferTextureMultisampleMultiviewOVR, "glFramebufferTextureMultisampleMultiviewOVR");
    }
    // Desktop levels start at 10 on the same scale, so this test admits them as well as levels 3
    // and 4.
    if (level >= 3)
    {
        Fallback(api.glTexImage2DMultisample, "glTexImage2DMultisample");
        Fallback(api.glTexStorage2DMultisample, "glTexStorage2DMultisample");
    }
    if (Ext(kGL_ARB_direct_state_access))
        Fallback(api.glGetTextureParameteriv, "glGetTextureParameteriv");

    // Compressed 3D and array images: the core function from ES 3.0 and
    // desktop GL on, the OES one on ES 2.0 with 3D textures. A texture that
    // needs it while it stays empty is refused by the texture code.
    if (level >= 2)
        Fallback(api.glCompressedTexImage3D, "glCompressedTexImage3D");
    if (Ext(kGL_OES_texture_3D))
        Fallback(api.glCompressedTexImage3D, "glCompressedTexImage3DOES");
}
