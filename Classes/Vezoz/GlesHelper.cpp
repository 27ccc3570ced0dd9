/*
 * Builds, tears down and presents the OpenGL ES buffers of a display surface, keeping the GL names
 * in the surface record, where 0 means the object does not exist. A rebuild goes system surface,
 * target surface, depth, then engine buffers, because each step reads names or formats stored by
 * the ones before it. In a frame, PreparePresentGLES resolves multisampling, copies an off-screen
 * image to the system buffer and discards spent contents; PresentGLES then shows the system
 * renderbuffer. Both work under a GlContextGuard, which hands the caller's context back.
 * InitRenderingGLES has to run first, since its support flags choose the paths taken here.
 */
#include "Classes/Vezoz/GlesHelper.h"

#include "Platform/AppShell/GLLibrary.h"

#include "Classes/ShellEngineCalls.h"
#include "Classes/VezozAppController.h"
#include "Platform/AppShell/GLContext.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/ProcessExit.h"

namespace
{
    // Shared by all surfaces and false until InitRenderingGLES has run, so a surface built earlier
    // gets neither discards nor packed depth and stencil.
    bool s_DiscardSupported = false;
    bool s_PackedDepthStencilSupported = false;

    // The caller names the pointer type through decltype of the field it fills, so a field's
    // signature has to match the GL entry point whose name is passed.
    template <typename F>
    F Lookup(const char* name)
    {
        return reinterpret_cast<F>(appshell::Egl().GetProcAddress(name));
    }

    SurfaceFunctionsGLES LoadSurfaceFunctions()
    {
        SurfaceFunctionsGLES f;
        f.invalidateFramebuffer = Lookup<decltype(f.invalidateFramebuffer)>("glInvalidateFramebuffer");
        f.discardFramebufferEXT = Lookup<decltype(f.discardFramebufferEXT)>("glDiscardFramebufferEXT");
        f.blitFramebuffer = Lookup<decltype(f.blitFramebuffer)>("glBlitFramebuffer");
        f.resolveMultisampleFramebufferAPPLE =
            Lookup<decltype(f.resolveMultisampleFramebufferAPPLE)>("glResolveMultisampleFramebufferAPPLE");
        f.renderbufferStorageMultisample = Lookup<decltype(f.renderbufferStorageMultisample)>("glRenderbufferStorageMultisample");
        f.renderbufferStorageMultisampleAPPLE =
            Lookup<decltype(f.renderbufferStorageMultisampleAPPLE)>("glRenderbufferStorageMultisampleAPPLE");
        return f;
    }

    // Reads through the context without a null test; callers return early when the surface has
    // none.
    bool IsApi3(const VezozDisplaySurfaceGLES* s)
    {
        return s->context->GetAPI() >= 3;
    }

    // Tells GL that the attachments' contents may be dropped, which spares tiled GPUs writing them
    // back to memory. It acts on whatever framebuffer is bound to the target, so bind first. A
    // missing entry point makes it a no-op, costing speed but not correctness.
    void Discard(const VezozDisplaySurfaceGLES* s, GLenum target, int count, const GLenum* attachments)
    {
        SurfaceFunctionsGLES& gl = GetSurfaceFunctionsGLES();
        if (IsApi3(s))
        {
            if (gl.invalidateFramebuffer != nullptr)
                gl.invalidateFramebuffer(target, count, attachments);
        }
        else if (gl.discardFramebufferEXT != nullptr)
            gl.discardFramebufferEXT(target, count, attachments);
    }

    // Allocates storage for the renderbuffer that is bound at the time, at target size and with
    // the surface's sample count. Colour and depth both come through here, so their size and
    // samples agree, as a complete framebuffer requires.
    void MultisampleStorage(const VezozDisplaySurfaceGLES* s, GLenum format)
    {
        SurfaceFunctionsGLES& gl = GetSurfaceFunctionsGLES();
        auto storage = IsApi3(s) ? gl.renderbufferStorageMultisample : gl.renderbufferStorageMultisampleAPPLE;
        if (storage != nullptr)
            storage(GL_RENDERBUFFER, s->msaaSamples, format, (GLsizei)s->targetWidth, (GLsizei)s->targetHeight);
    }

    // Zeroing the caller's field matters as much as the delete: later choices test names such as
    // targetFB and msaaFB against 0, and a second call then does nothing.
    void DeleteFramebuffer(uint32_t& name)
    {
        if (name != 0)
            appshell::Gl().DeleteFramebuffers(1, &name);
        name = 0;
    }

    void DeleteRenderbuffer(uint32_t& name)
    {
        if (name != 0)
            appshell::Gl().DeleteRenderbuffers(1, &name);
        name = 0;
    }

    void Release(RenderSurfaceBase*& surface)
    {
        IosPlayerDestroyRenderSurfaceId(surface);
        surface = nullptr;
    }
}

// The entry points are looked up once, on the first call, and every later caller shares the same
// table. An entry may be null, so test it before calling.
SurfaceFunctionsGLES& GetSurfaceFunctionsGLES()
{
    static SurfaceFunctionsGLES s_Functions = LoadSurfaceFunctions();
    return s_Functions;
}

// Sets the three support flags for the chosen API. On ES 3 the features are core, so no context is
// consulted; on ES 2 each depends on an extension. With any other API the flags keep their earlier
// values.
void InitRenderingGLES()
{
    const int api = VezozSelectedRenderingAPI();
    if (api != apiOpenGLES2 && api != apiOpenGLES3)
    {
        // The surfaces below cannot exist without an OpenGL ES context.
        IosPlayerFatalCheckFailed("api == apiOpenGLES2 || api == apiOpenGLES3", "InitRenderingGLES", __FILE__, __LINE__);
        return;
    }
    if (api == apiOpenGLES3)
    {
        s_DiscardSupported = true;
        SetMultisamplingAllowed(true);
        s_PackedDepthStencilSupported = true;
        return;
    }
    // The extensions of the engine's own context.
    GlContextGuard guard(IosPlayerGetMainGLContext());
    s_DiscardSupported = IosPlayerGlesHasExtension("GL_EXT_discard_framebuffer");
    SetMultisamplingAllowed(IosPlayerGlesHasExtension("GL_APPLE_framebuffer_multisample"));
    s_PackedDepthStencilSupported = IosPlayerGlesHasExtension("GL_OES_packed_depth_stencil");
}

bool IsDiscardSupportedGLES()
{
    return s_DiscardSupported;
}

bool IsPackedDepthStencilSupportedGLES()
{
    return s_PackedDepthStencilSupported;
}

// With a context to share with, the new one takes that context's API and the api argument is
// ignored: an ES 2 context with api 3 still gives ES 2, because sharing needs matching versions.
appshell::GLContext* CreateSharedContextGLES(appshell::GLContext* context, int api)
{
    if (context != nullptr)
        return appshell::GLContext::Create(context->GetAPI(), context);
    return appshell::GLContext::Create(api);
}

GlContextGuard::GlContextGuard(appshell::GLContext* context)
{
    Enter(context);
}

GlContextGuard::GlContextGuard(const VezozDisplaySurfaceBase* surface)
{
    // A Metal surface has no context to switch to.
    if (surface != nullptr && surface->api != apiMetal)
        Enter(static_cast<const VezozDisplaySurfaceGLES*>(surface)->context);
}

// Switches both GL and the engine's record of the current context, and skips both when the context
// is already current. That makes nested guards cheap, as when a create function calls its destroy
// function. A null context makes target equal saved, so MakeCurrent is not reached through null.
void GlContextGuard::Enter(appshell::GLContext* context)
{
    m_Saved = appshell::GLContext::GetCurrent();
    // Without a context (no API chosen) nothing switches.
    m_Target = context != nullptr ? context : m_Saved;
    if (m_Target != m_Saved)
    {
        m_Target->MakeCurrent();
        IosPlayerGlesSetCurrentContext(m_Target);
    }
}

GlContextGuard::~GlContextGuard()
{
    if (m_Target == m_Saved)
        return;
    // The saved context may be null when nothing was current on entry; this call then clears the
    // current context instead of dereferencing it.
    IosShellSetCurrentGLContext(m_Saved);
    IosPlayerGlesSetCurrentContext(m_Saved);
}

void IosShellSetCurrentGLContext(appshell::GLContext* context)
{
    if (context != nullptr)
        context->MakeCurrent();
    else
        appshell::GLContext::ClearCurrent();
}

appshell::GLContext* IosShellCurrentGLContext()
{
    return appshell::GLContext::GetCurrent();
}

// Makes the renderbuffer backed by the layer and the framebuffer around it. When the engine
// renders straight into the system framebuffer, the destroy step also drops the depth buffer, so
// depth has to be created again after this.
void CreateSystemSurfaceGLES(VezozDisplaySurfaceGLES* s)
{
    if (s->context == nullptr)
        return;
    GlContextGuard guard(s->context);
    DestroySystemSurfaceGLES(s);
    if (s->layer != nullptr)
    {
        // The layer's properties are set before storage is taken from it, since they determine the
        // storage that results. Without retained backing, a presented image cannot be counted on
        // in the next frame.
        s->layer->opaque = true;
        s->layer->retainedBacking = false;
        s->layer->colorFormat = "RGBA8";
    }
    // The target surface's multisample storage and the engine buffers reuse this format, which is
    // one reason the system surface is created first.
    s->colorFormat = 0x8058;
    appshell::Gl().GenRenderbuffers(1, &s->systemColorRB);
    appshell::Gl().BindRenderbuffer(GL_RENDERBUFFER, s->systemColorRB);
    s->context->RenderbufferStorageFromDrawable(s->layer);
    appshell::Gl().GenFramebuffers(1, &s->systemFB);
    IosPlayerGlesBindFramebufferTarget(0, s->systemFB);
    appshell::Gl().FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s->systemColorRB);
}

void DestroySystemSurfaceGLES(VezozDisplaySurfaceGLES* s)
{
    if (s->context == nullptr)
        return;
    GlContextGuard guard(s->context);
    appshell::Gl().BindRenderbuffer(GL_RENDERBUFFER, 0);
    IosPlayerGlesBindFramebufferTarget(0, 0);
    if (s->systemColorRB != 0)
    {
        // The layer's storage is detached while the renderbuffer still exists, and the call acts
        // on the bound renderbuffer, hence the bind just before it.
        appshell::Gl().BindRenderbuffer(GL_RENDERBUFFER, s->systemColorRB);
        s->context->RenderbufferStorageFromDrawable(nullptr);
        appshell::Gl().BindRenderbuffer(GL_RENDERBUFFER, 0);
        DeleteRenderbuffer(s->systemColorRB);
    }
    // Without a target or multisample framebuffer the depth buffer hangs on
    // the system framebuffer and goes with it.
    if (s->targetFB == 0 && s->msaaFB == 0)
        DeleteRenderbuffer(s->depthRB);
    DeleteFramebuffer(s->systemFB);
}

// Adds an off-screen texture, a multisample renderbuffer, both or neither. A 1024x768 target on a
// 2048x1536 system surface gets a texture; with equal sizes and no texture cache targetFB stays 0
// and rendering or resolving goes straight to the system framebuffer.
void CreateTargetSurfaceGLES(VezozDisplaySurfaceGLES* s)
{
    if (s->context == nullptr)
        return;
    GlContextGuard guard(s->context);
    DestroyTargetSurfaceGLES(s);
    if (s->targetWidth != s->systemWidth || s->targetHeight != s->systemHeight || s->useCVTextureCache)
    {
        // The video texture cache answers no cache: an ordinary texture.
        appshell::Gl().GenTextures(1, &s->targetColorTexture);
        // The texture binding found here is put back at the end, so that creating a surface does
        // not disturb a texture already bound in this context.
        GLint previous = 0;
        appshell::Gl().GetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        appshell::Gl().BindTexture(GL_TEXTURE_2D, s->targetColorTexture);
        // The texture has a single level, so the default mipmapping filter would leave it
        // incomplete, and ES 2 requires edge clamping for sizes that are not powers of two.
        appshell::Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        appshell::Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        appshell::Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        appshell::Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The engine is told the target is RGBA8 (colorFormat): on ES 3 the
        // texture is made in that sized format, or texel copies between it
        // and the engine's RGBA8 textures are refused as a format mismatch.
        const GLint internalFormat = IsApi3(s) ? GL_RGBA8 : GL_RGBA;
        appshell::Gl().TexImage2D(GL_TEXTURE_2D, 0, internalFormat, (GLsizei)s->targetWidth, (GLsizei)s->targetHeight, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        appshell::Gl().GenFramebuffers(1, &s->targetFB);
        IosPlayerGlesBindFramebufferTarget(0, s->targetFB);
        appshell::Gl().FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s->targetColorTexture, 0);
        appshell::Gl().BindTexture(GL_TEXTURE_2D, (GLuint)previous);
    }
    if (IsMultisamplingAllowed() && s->msaaSamples >= 2)
    {
        appshell::Gl().GenRenderbuffers(1, &s->msaaColorRB);
        appshell::Gl().BindRenderbuffer(GL_RENDERBUFFER, s->msaaColorRB);
        appshell::Gl().GenFramebuffers(1, &s->msaaFB);
        IosPlayerGlesBindFramebufferTarget(0, s->msaaFB);
        MultisampleStorage(s, s->colorFormat);
        appshell::Gl().FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s->msaaColorRB);
    }
}

void DestroyTargetSurfaceGLES(VezozDisplaySurfaceGLES* s)
{
    if (s->context == nullptr)
        return;
    GlContextGuard guard(s->context);
    // A texture that came with a texture cache is forgotten here, not deleted. The name is cleared
    // only afterwards because the unbind call still needs it.
    if (s->targetColorTexture != 0 && s->cvTextureCache == nullptr)
    {
        appshell::Gl().DeleteTextures(1, &s->targetColorTexture);
        IosPlayerGlesUnbindTexture(s->targetColorTexture);
    }
    s->targetColorTexture = 0;
    IosPlayerGlesBindFramebufferTarget(0, 0);
    IosPlayerGlesBindFramebufferTarget(1, 0);
    s->cvTextureCacheTexture = nullptr;
    s->cvPixelBuffer = nullptr;
    s->cvTextureCache = nullptr;
    DeleteFramebuffer(s->targetFB);
    DeleteRenderbuffer(s->msaaColorRB);
    DeleteFramebuffer(s->msaaFB);
}

// Attaches depth to the framebuffer the engine draws into, so the system and target surfaces must
// already exist. With depth disabled, depthRB stays 0 after the destroy call, and
// CreateEngineBuffersGLES takes that as no depth.
void CreateDepthSurfaceGLES(VezozDisplaySurfaceGLES* s)
{
    if (s->context == nullptr)
        return;
    GlContextGuard guard(s->context);
    DestroyDepthSurfaceGLES(s);
    if (s->disableDepthAndStencil)
        return;
    // With packed support one renderbuffer serves as both depth and stencil attachment; without it
    // the stencil attachment is left empty.
    s->depthFormat = IsPackedDepthStencilSupportedGLES() ? 0x88F0 : 0x81A6;
    appshell::Gl().GenRenderbuffers(1, &s->depthRB);
    appshell::Gl().BindRenderbuffer(GL_RENDERBUFFER, s->depthRB);
    if (!IsMultisamplingAllowed() || s->msaaSamples <= 1)
        appshell::Gl().RenderbufferStorage(GL_RENDERBUFFER, s->depthFormat, (GLsizei)s->targetWidth, (GLsizei)s->targetHeight);
    else
        MultisampleStorage(s, s->depthFormat);
    // Multisample comes first, then the off-screen target, then the system framebuffer.
    // CreateEngineBuffersGLES picks in the same order, and the two must agree or the engine would
    // draw without this depth buffer.
    const uint32_t framebuffer = s->msaaFB != 0 ? s->msaaFB : s->targetFB != 0 ? s->targetFB : s->systemFB;
    IosPlayerGlesBindFramebufferTarget(0, framebuffer);
    appshell::Gl().FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s->depthRB);
    if (IsPackedDepthStencilSupportedGLES())
        appshell::Gl().FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s->depthRB);
}

void DestroyDepthSurfaceGLES(VezozDisplaySurfaceGLES* s)
{
    if (s->context == nullptr)
        return;
    GlContextGuard guard(s->context);
    DeleteRenderbuffer(s->depthRB);
}

// Wraps the GL objects in engine surfaces. It has to run again whenever a name, size or format
// changes, as the engine surfaces are given those values here.
void CreateEngineBuffersGLES(VezozDisplaySurfaceGLES* s)
{
    if (s->context == nullptr)
        return;
    GlContextGuard guard(s->context);
    // Just one of texture and renderbuffer ends up nonzero: direct and multisampled rendering use
    // a renderbuffer, a plain off-screen target uses its texture.
    uint32_t framebuffer = s->systemFB, texture = 0, renderbuffer = s->systemColorRB;
    if (s->msaaFB != 0)
    {
        framebuffer = s->msaaFB;
        renderbuffer = s->msaaColorRB;
    }
    else if (s->targetFB != 0)
    {
        framebuffer = s->targetFB;
        texture = s->targetColorTexture;
        renderbuffer = 0;
    }
    const DisplaySurfaceDesc target = TargetSurfaceDesc(*s);
    s->engineColorBuffer = IosPlayerCreateColorSurface(s->engineColorBuffer, true, texture, renderbuffer, s->colorFormat, target);
    if (s->depthRB != 0)
        s->engineDepthBuffer = IosPlayerCreateColorSurface(s->engineDepthBuffer, false, 0, s->depthRB, s->depthFormat, target);
    else
        s->engineDepthBuffer = IosPlayerDestroyRenderSurface(s->engineDepthBuffer, false, target);
    IosPlayerGlesRegisterFramebuffer(s->engineColorBuffer, s->engineDepthBuffer, framebuffer);
    if (s->msaaFB != 0 || s->targetFB != 0)
    {
        const DisplaySurfaceDesc system = SystemSurfaceDesc(*s);
        s->systemColorBuffer = IosPlayerCreateColorSurface(s->systemColorBuffer, true, 0, s->systemColorRB, s->colorFormat, system);
        s->systemDepthBuffer = IosPlayerDestroyRenderSurface(s->systemDepthBuffer, false, system);
        IosPlayerGlesRegisterFramebuffer(s->systemColorBuffer, s->systemDepthBuffer, s->systemFB);
        // Only with both framebuffers does the resolved image sit in a texture apart from what the
        // engine draws into. With multisampling alone the resolve lands in the system framebuffer,
        // and with a target alone the engine's colour buffer is already that texture.
        if (s->msaaFB != 0 && s->targetFB != 0)
            s->resolvedColorBuffer =
                IosPlayerCreateColorSurface(s->resolvedColorBuffer, true, s->targetColorTexture, 0, s->colorFormat, target);
        else
            Release(s->resolvedColorBuffer);
    }
    else
    {
        // The engine's surface goes with the pointer, or it would be lost.
        Release(s->resolvedColorBuffer);
    }
}

// Has no context test, unlike the other destroy functions, so engine surfaces are released even
// when the record holds no context.
void DestroyEngineBuffersGLES(VezozDisplaySurfaceGLES* s)
{
    Release(s->engineColorBuffer);
    Release(s->systemColorBuffer);
    Release(s->engineDepthBuffer);
    Release(s->systemDepthBuffer);
    Release(s->resolvedColorBuffer);
}

void PreparePresentGLES(VezozDisplaySurfaceGLES* s)
{
    if (s->context == nullptr)
        return;
    static const GLenum kDepthStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    static const GLenum kAll[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    // Without a target framebuffer the target and system sizes were equal at creation, so the
    // blit's target-sized rectangles fit the system framebuffer too.
    const uint32_t resolveInto = s->targetFB != 0 ? s->targetFB : s->systemFB;
    {
        GlContextGuard guard(s->context);
        if (IsMultisamplingAllowed() && s->msaaSamples >= 2)
        {
            // Target 0 binds both: the read binding is set after it.
            IosPlayerGlesBindFramebufferTarget(0, resolveInto);
            IosPlayerGlesBindFramebufferTarget(1, s->msaaFB);
            // Only colour is resolved, so multisampled depth and stencil are finished with by now.
            if (IsApi3(s) || IsDiscardSupportedGLES())
                Discard(s, GL_READ_FRAMEBUFFER, 2, kDepthStencil);
            SurfaceFunctionsGLES& gl = GetSurfaceFunctionsGLES();
            if (!IsApi3(s))
            {
                if (gl.resolveMultisampleFramebufferAPPLE != nullptr)
                    gl.resolveMultisampleFramebufferAPPLE();
            }
            else if (gl.blitFramebuffer != nullptr)
            {
                const GLint w = (GLint)s->targetWidth, h = (GLint)s->targetHeight;
                // Source and destination rectangles are identical because ES 3 refuses a
                // multisample resolve that scales or shifts; any scaling is left to the later copy
                // to the system buffer.
                gl.blitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            }
        }
        // Capture follows the resolve so that it reads single-sample pixels. The read binding
        // still points at the multisample framebuffer after a resolve, so it is moved to the
        // resolved one first.
        if (s->captureEnabled && IosPlayerBeforePresent())
        {
            IosPlayerGlesBindFramebufferTarget(1, resolveInto);
            IosPlayerAfterPresent();
        }
    }
    // Called between the guards, so the listener runs with the caller's context current, and
    // before the image is copied to the system buffer.
    IosShellNotifyFrameResolved();
    if (s->targetColorTexture != 0)
    {
        GlContextGuard guard(IosShellMainDisplayContextGLES());
        if (s->systemColorBuffer == nullptr || s->systemDepthBuffer == nullptr)
            ErrorString("surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        else
            IosPlayerPresentDisplay(s->resolvedColorBuffer != nullptr ? s->resolvedColorBuffer : s->engineColorBuffer,
                                    s->systemColorBuffer, s->systemDepthBuffer);
    }
    // These discards come last because the copy above still reads the target or resolved colour.
    // The system framebuffer loses just depth and stencil: its colour is what PresentGLES is about
    // to show.
    if (IsDiscardSupportedGLES())
    {
        GlContextGuard guard(s->context);
        if (s->msaaFB != 0)
        {
            // The multisample buffer itself: a screenshot may have bound
            // another framebuffer for reading since the resolve.
            IosPlayerGlesBindFramebufferTarget(1, s->msaaFB);
            Discard(s, GL_READ_FRAMEBUFFER, 3, kAll);
        }
        if (s->targetFB != 0)
        {
            IosPlayerGlesBindFramebufferTarget(0, s->targetFB);
            Discard(s, GL_FRAMEBUFFER, 3, kAll);
        }
        IosPlayerGlesBindFramebufferTarget(0, s->systemFB);
        Discard(s, GL_FRAMEBUFFER, 2, kDepthStencil);
    }
}

// Shows what PreparePresentGLES left in the system renderbuffer. Presenting acts on the bound
// renderbuffer, and other code may have bound another one since, so it is bound again here.
void PresentGLES(VezozDisplaySurfaceGLES* s)
{
    if (s->context == nullptr || s->systemColorRB == 0)
        return;
    GlContextGuard guard(s->context);
    appshell::Gl().BindRenderbuffer(GL_RENDERBUFFER, s->systemColorRB);
    s->context->PresentRenderbuffer();
}
