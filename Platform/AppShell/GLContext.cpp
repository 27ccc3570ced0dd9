/*
 * Keeps the process's one EGL display and configuration, the OpenGL ES contexts made on it and the
 * layers that hold what they draw. The display opens on first need, so the choice between window
 * system and surfaceless has to come before that. A context created without a partner shares
 * objects with the oldest living one, which lets a layer be found by its renderbuffer number
 * alone. To present, the renderbuffer bound in the current context is looked up among the layers,
 * and the layer found calls the present hook. The display, the contexts and the layers are
 * process-wide, while the current context is tracked per thread.
 */
#include "Platform/AppShell/GLContext.h"

#include "Platform/AppShell/GLLibrary.h"

#include <EGL/eglext.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

namespace appshell
{
    namespace
    {
        // Recursive because functions that hold it call others that take it again: ShutdownGL
        // deletes contexts whose destructor locks, and RenderbufferStorageFromDrawable calls
        // FindByRenderbuffer. A plain mutex would deadlock there.
        std::recursive_mutex s_Mutex;
        EGLDisplay s_Display = EGL_NO_DISPLAY;
        EGLConfig s_Config = nullptr;
        bool s_WindowSystem = false;
        // Remembers a failed opening, so that later requests fail at once instead of trying and
        // printing again. UseWindowSystemGLDisplay and ShutdownGL clear it.
        bool s_Failed = false;
        // Living contexts in the order of their creation; the front one is the default partner for
        // sharing.
        std::vector<GLContext*> s_Contexts;
        // EGL keeps a current context for each thread, and this mirrors it. A switch made through
        // EGL directly, past MakeCurrent and ClearCurrent, would not show here.
        thread_local GLContext* s_Current = nullptr;
        std::vector<DrawableLayer*> s_Layers;
        DrawableLayer::PresentHook s_PresentHook = nullptr;
        void* s_PresentHookData = nullptr;

        // Reads the binding of the calling thread's context, so one must be current. 0 means no
        // renderbuffer is bound.
        GLuint BoundRenderbuffer()
        {
            GLint bound = 0;
            Gl().GetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
            return (GLuint)bound;
        }

        // Terminating the display unloads the driver modules it loaded, with
        // what they keep for the process; a module unloaded leaves its
        // allocations nameless to the leak checker. Loaded once, they stay.
        void KeepDriverModulesLoaded()
        {
            dl_iterate_phdr(
                [](dl_phdr_info* info, size_t, void*) {
                    const char* name = info->dlpi_name;
                    // RTLD_NOLOAD loads nothing new and just finds the module already there;
                    // RTLD_NODELETE then marks it to stay when its last user closes it. Returning
                    // 0 below keeps the walk going.
                    if (name != nullptr && std::strstr(name, "_dri.so") != nullptr)
                        dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
                    return 0;
                },
                nullptr);
        }

        // The caller holds s_Mutex. s_Display is set as the last step, so a display other than
        // EGL_NO_DISPLAY is initialized and has its configuration in s_Config.
        bool OpenDisplay()
        {
            if (s_Display != EGL_NO_DISPLAY)
                return true;
            if (s_Failed)
                return false;
            // The libraries are opened with the first display.
            std::string error;
            if (!OpenGLLibraries(&error))
            {
                std::fprintf(stderr, "EGL: %s\n", error.c_str());
                s_Failed = true;
                return false;
            }
            const EGLenum platform = s_WindowSystem ? EGL_PLATFORM_X11_KHR : EGL_PLATFORM_SURFACELESS_MESA;
            EGLDisplay display = Egl().GetPlatformDisplay(platform, EGL_DEFAULT_DISPLAY, nullptr);
            EGLint major = 0, minor = 0;
            if (display == EGL_NO_DISPLAY || !Egl().Initialize(display, &major, &minor))
            {
                std::fprintf(stderr, "EGL: no %s display (error 0x%x)\n", s_WindowSystem ? "window-system" : "surfaceless",
                             (unsigned)Egl().GetError());
                s_Failed = true;
                return false;
            }
            // Has to follow Initialize, which brings the driver in; before it there would be no
            // module to find.
            KeepDriverModulesLoaded();
            Egl().BindAPI(EGL_OPENGL_ES_API);
            // The surface type has to match the mode, since a window surface needs a configuration
            // with the window bit. The color sizes are minimums, not exact values.
            const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                         EGL_SURFACE_TYPE, s_WindowSystem ? EGL_WINDOW_BIT : EGL_PBUFFER_BIT,
                                         EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                         EGL_NONE};
            EGLint count = 0;
            // ChooseConfig also succeeds when nothing matches and then reports a count of 0, so
            // both are tested.
            if (!Egl().ChooseConfig(display, attributes, &s_Config, 1, &count) || count < 1)
            {
                std::fprintf(stderr, "EGL: no RGBA8 OpenGL ES configuration\n");
                // s_Display is not set yet, so ShutdownGL would not end this display later.
                Egl().Terminate(display);
                s_Failed = true;
                return false;
            }
            s_Display = display;
            return true;
        }
    }

    // Returns null for a version other than 2 or 3 or when EGL refuses. The new context is not
    // made current. It ends by delete or by ShutdownGL, after which the pointer must not be used.
    GLContext* GLContext::Create(int api, GLContext* shareWith)
    {
        if (api != 2 && api != 3)
            return nullptr;
        std::lock_guard<std::recursive_mutex> lock(s_Mutex);
        if (!OpenDisplay())
            return nullptr;
        // Without this, renderbuffer numbers of separate contexts could collide, and a lookup by
        // number could find the wrong layer.
        if (shareWith == nullptr && !s_Contexts.empty())
            shareWith = s_Contexts.front();
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, api, EGL_NONE};
        EGLContext context = Egl().CreateContext(s_Display, s_Config,
                                              shareWith != nullptr ? (EGLContext)shareWith->m_Context : EGL_NO_CONTEXT, attributes);
        if (context == EGL_NO_CONTEXT)
        {
            std::fprintf(stderr, "EGL: no OpenGL ES %d context (error 0x%x)\n", api, (unsigned)Egl().GetError());
            return nullptr;
        }
        GLContext* result = new GLContext();
        result->m_API = api;
        result->m_Context = context;
        s_Contexts.push_back(result);
        return result;
    }

    GLContext::~GLContext()
    {
        std::lock_guard<std::recursive_mutex> lock(s_Mutex);
        if (s_Current == this)
            ClearCurrent();
        if (m_Context != nullptr && s_Display != EGL_NO_DISPLAY)
            Egl().DestroyContext(s_Display, (EGLContext)m_Context);
        // ShutdownGL deletes contexts until the list is empty, so its loop ends only because each
        // one takes itself out here.
        s_Contexts.erase(std::remove(s_Contexts.begin(), s_Contexts.end(), this), s_Contexts.end());
    }

    // Asks the context itself, because a driver may give a newer compatible version than the one
    // requested. The guard makes this context current for the query and puts the previous one
    // back. Later major versions are reported as 3.
    int GLContext::GetMajorVersion() const
    {
        GLContextGuard guard(const_cast<GLContext*>(this));
        GLint major = 0;
        Gl().GetIntegerv(GL_MAJOR_VERSION, &major);
        // An ES 2 context knows no GL_MAJOR_VERSION and leaves 0.
        return Gl().GetError() == GL_NO_ERROR && major >= 3 ? 3 : 2;
    }

    // One surface serves for drawing and reading; null binds none, and drawing then goes to
    // framebuffer objects. s_Current changes only on success, as a refused switch leaves EGL's
    // current context in place.
    bool GLContext::MakeCurrent(void* surface)
    {
        EGLSurface s = surface != nullptr ? (EGLSurface)surface : EGL_NO_SURFACE;
        if (!Egl().MakeCurrent(s_Display, s, s, (EGLContext)m_Context))
            return false;
        s_Current = this;
        return true;
    }

    void GLContext::ClearCurrent()
    {
        if (s_Display != EGL_NO_DISPLAY)
            Egl().MakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        s_Current = nullptr;
    }

    GLContext* GLContext::GetCurrent()
    {
        return s_Current;
    }

    // The oldest living context, or null when there is none. The answer changes once that context
    // is deleted.
    GLContext* GLContext::GetShareGroup()
    {
        std::lock_guard<std::recursive_mutex> lock(s_Mutex);
        return s_Contexts.empty() ? nullptr : s_Contexts.front();
    }

    // Gives the bound renderbuffer storage of the layer's drawable size and ties the layer to it;
    // a null layer unties it and drops the storage. This context must be current on the calling
    // thread with a renderbuffer bound, otherwise the result is false.
    bool GLContext::RenderbufferStorageFromDrawable(DrawableLayer* layer)
    {
        if (s_Current != this)
            return false;
        const GLuint renderbuffer = BoundRenderbuffer();
        if (renderbuffer == 0)
            return false;
        std::lock_guard<std::recursive_mutex> lock(s_Mutex);
        if (layer == nullptr)
        {
            // Only a tie made by this method is undone. A renderbuffer the layer generated itself
            // stays recorded in the layer.
            if (DrawableLayer* owner = DrawableLayer::FindByRenderbuffer(renderbuffer); owner != nullptr && owner->m_External)
            {
                owner->m_Renderbuffer = 0;
                owner->m_Width = owner->m_Height = 0;
                owner->m_External = false;
            }
            Gl().RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 0, 0);
            return true;
        }
        // The drawable size is what is asked for; m_Width and m_Height record the storage really
        // given and are set at the end.
        const int w = layer->m_DrawableWidth, h = layer->m_DrawableHeight;
        if (w <= 0 || h <= 0)
            return false;
        // Storage of the layer's own goes; the new one is the caller's.
        if (!layer->m_External && layer->m_Renderbuffer != renderbuffer)
            layer->Release();
        // Errors an earlier call left in the context are not this call's:
        // read them away first, or a storage given would count as refused
        // and the layer would show nothing from then on.
        for (int pending = 0; pending < 8 && Gl().GetError() != GL_NO_ERROR; ++pending)
        {
        }
        Gl().RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        if (Gl().GetError() != GL_NO_ERROR)
            return false;
        // Recorded only once the storage was accepted; from here PresentRenderbuffer finds the
        // layer by this number. While m_External is set, Resize and Release forget the
        // renderbuffer without deleting it, since it belongs to the caller.
        layer->m_Renderbuffer = renderbuffer;
        layer->m_External = true;
        layer->m_Width = w;
        layer->m_Height = h;
        return true;
    }

    // False when this context is not current or when no layer holds the bound renderbuffer. The
    // mutex is not held while the layer presents.
    bool GLContext::PresentRenderbuffer()
    {
        if (s_Current != this)
            return false;
        DrawableLayer* layer = DrawableLayer::FindByRenderbuffer(BoundRenderbuffer());
        if (layer == nullptr)
            return false;
        layer->Present();
        return true;
    }

    void* GetGLDisplay()
    {
        std::lock_guard<std::recursive_mutex> lock(s_Mutex);
        return OpenDisplay() ? s_Display : nullptr;
    }

    void* GetGLConfig()
    {
        return GetGLDisplay() != nullptr ? s_Config : nullptr;
    }

    // With a display open, this merely tells whether it is of the wanted kind. Before that it
    // picks the kind and clears an earlier failure: after surfaceless has failed, passing true
    // lets the next request try the window system.
    bool UseWindowSystemGLDisplay(bool use)
    {
        std::lock_guard<std::recursive_mutex> lock(s_Mutex);
        if (s_Display != EGL_NO_DISPLAY)
            return s_WindowSystem == use;
        s_WindowSystem = use;
        s_Failed = false;
        return true;
    }

    bool IsWindowSystemGLDisplay()
    {
        return s_WindowSystem;
    }

    void ShutdownGL()
    {
        std::lock_guard<std::recursive_mutex> lock(s_Mutex);
        GLContext::ClearCurrent();
        // Contexts go while the display is still valid, since their destructors destroy them on
        // it; terminating comes after. The state reset below lets a later request open a display
        // anew, surfaceless unless chosen otherwise.
        while (!s_Contexts.empty())
            delete s_Contexts.back();
        if (s_Display != EGL_NO_DISPLAY)
            Egl().Terminate(s_Display);
        s_Display = EGL_NO_DISPLAY;
        s_Config = nullptr;
        s_Failed = false;
        s_WindowSystem = false;
    }

    void* CreateWindowGLSurface(uintptr_t nativeWindow)
    {
        // Asking for the display opens it if needed. A surfaceless display is refused because its
        // configuration was not chosen for windows.
        if (GetGLDisplay() == nullptr || !s_WindowSystem)
            return nullptr;
        EGLSurface surface = Egl().CreateWindowSurface(s_Display, s_Config, (EGLNativeWindowType)nativeWindow, nullptr);
        if (surface == EGL_NO_SURFACE)
        {
            std::fprintf(stderr, "EGL: no window surface (error 0x%x)\n", (unsigned)Egl().GetError());
            return nullptr;
        }
        return surface;
    }

    void DestroyGLSurface(void* surface)
    {
        // After ShutdownGL there is no display to destroy the surface on, so the call does
        // nothing.
        if (surface != nullptr && s_Display != EGL_NO_DISPLAY)
            Egl().DestroySurface(s_Display, (EGLSurface)surface);
    }

    bool SwapGLSurface(void* surface)
    {
        return surface != nullptr && Egl().SwapBuffers(s_Display, (EGLSurface)surface);
    }

    GLContextGuard::GLContextGuard(GLContext* context) : m_Previous(GLContext::GetCurrent()), m_Changed(context != m_Previous)
    {
        // When the wanted context is already current, nothing is switched here or in the
        // destructor, which makes nested guards for one context cheap.
        if (m_Changed && context != nullptr)
            context->MakeCurrent();
    }

    GLContextGuard::~GLContextGuard()
    {
        if (!m_Changed)
            return;
        if (m_Previous != nullptr)
            m_Previous->MakeCurrent();
        else
            GLContext::ClearCurrent();
    }

    DrawableLayer::DrawableLayer()
    {
        std::lock_guard<std::recursive_mutex> lock(s_Mutex);
        s_Layers.push_back(this);
    }

    DrawableLayer::~DrawableLayer()
    {
        // Deleting the layer's GL objects needs a current context, so a layer with storage of its
        // own is best destroyed while one is current.
        Release();
        std::lock_guard<std::recursive_mutex> lock(s_Mutex);
        s_Layers.erase(std::remove(s_Layers.begin(), s_Layers.end(), this), s_Layers.end());
    }

    DrawableLayer* DrawableLayer::FindByRenderbuffer(uint32_t renderbuffer)
    {
        // Layers without storage hold 0, so without this test a lookup of 0 would return the first
        // of them.
        if (renderbuffer == 0)
            return nullptr;
        std::lock_guard<std::recursive_mutex> lock(s_Mutex);
        for (DrawableLayer* layer : s_Layers)
            if (layer->m_Renderbuffer == renderbuffer)
                return layer;
        return nullptr;
    }

    void DrawableLayer::SetPresentHook(PresentHook hook, void* userData)
    {
        s_PresentHook = hook;
        s_PresentHookData = userData;
    }

    void DrawableLayer::Present()
    {
        // Counts every present, also when no hook is set. The one hook serves all layers and runs
        // on the presenting thread.
        ++m_Presents;
        if (s_PresentHook != nullptr)
            s_PresentHook(*this, s_PresentHookData);
    }

    // Gives the layer a renderbuffer and framebuffer of its own in the wanted size; a context must
    // be current. A size of 0 or less releases the storage and returns false. If the framebuffer
    // is not complete, the recorded size becomes 0 and ReadPixels returns nothing.
    bool DrawableLayer::Resize(int width, int height)
    {
        if (width <= 0 || height <= 0)
        {
            Release();
            return false;
        }
        if (m_External)
        {
            // The caller's renderbuffer stays the caller's.
            m_Renderbuffer = 0;
            m_External = false;
        }
        // Objects from an earlier size are kept, and only the storage is specified again.
        if (m_Renderbuffer == 0)
            Gl().GenRenderbuffers(1, &m_Renderbuffer);
        if (m_Framebuffer == 0)
            Gl().GenFramebuffers(1, &m_Framebuffer);
        GLint previous = 0;
        Gl().GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        // The framebuffer binding is restored below, but this renderbuffer stays bound, so a
        // PresentRenderbuffer that follows finds this layer.
        Gl().BindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffer);
        Gl().RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        Gl().BindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        Gl().FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffer);
        const bool complete = Gl().CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        Gl().BindFramebuffer(GL_FRAMEBUFFER, (GLuint)previous);
        m_Width = complete ? width : 0;
        m_Height = complete ? height : 0;
        return complete;
    }

    void DrawableLayer::Release()
    {
        if (m_External)
        {
            m_Renderbuffer = 0;
            m_External = false;
        }
        // GL names can be deleted only with a context current; without one they are just
        // forgotten.
        if (GLContext::GetCurrent() != nullptr)
        {
            if (m_Framebuffer != 0)
                Gl().DeleteFramebuffers(1, &m_Framebuffer);
            if (m_Renderbuffer != 0)
                Gl().DeleteRenderbuffers(1, &m_Renderbuffer);
        }
        m_Framebuffer = m_Renderbuffer = 0;
        m_Width = m_Height = 0;
    }

    // Returns tightly packed RGBA, four bytes a pixel, bottom row first as GL delivers it: 640 by
    // 480 gives 1228800 bytes. A layer without storage gives an empty vector before any GL call.
    std::vector<uint8_t> DrawableLayer::ReadPixels() const
    {
        std::vector<uint8_t> pixels((size_t)m_Width * m_Height * 4);
        if (pixels.empty())
            return pixels;
        GLint previous = 0;
        Gl().GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        // Storage from a context has no framebuffer of the layer's.
        GLuint framebuffer = m_Framebuffer;
        if (framebuffer == 0)
        {
            Gl().GenFramebuffers(1, &framebuffer);
            Gl().BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            Gl().FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffer);
        }
        Gl().BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // An alignment of 8 left by other code would pad odd widths, 3 pixels from 12 bytes to 16,
        // and the rows would run past the end of the vector.
        Gl().PixelStorei(GL_PACK_ALIGNMENT, 1);
        Gl().ReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        Gl().BindFramebuffer(GL_FRAMEBUFFER, (GLuint)previous);
        // True only for the temporary framebuffer made above; the layer's own is kept for the next
        // read.
        if (framebuffer != m_Framebuffer)
            Gl().DeleteFramebuffers(1, &framebuffer);
        return pixels;
    }
}
