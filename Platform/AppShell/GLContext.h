#pragma once

// OpenGL ES contexts of the shell over EGL on Mesa. The display is the
// window system's while a window back end runs, else EGL's surfaceless
// platform (tests, CI, offscreen runs). Every context shares its objects with
// the first one made, so display contexts see the chosen context's objects.

#include <cstdint>
#include <vector>

namespace appshell
{
    class DrawableLayer;

    class GLContext
    {
    public:
        // A context of OpenGL ES 3 or 2; null when none can be made (the
        // reason is logged to standard error).
        static GLContext* Create(int api, GLContext* shareWith = nullptr);
        ~GLContext();
        GLContext(const GLContext&) = delete;
        GLContext& operator=(const GLContext&) = delete;

        int GetAPI() const { return m_API; }
        // The version the context reports, 3 or 2.
        int GetMajorVersion() const;
        // Current without a surface (drawing goes to framebuffer objects),
        // or with the window's surface when one is given.
        bool MakeCurrent(void* surface = nullptr);
        static void ClearCurrent();
        static GLContext* GetCurrent();
        void* GetNativeContext() const { return m_Context; }
        // The first context made: every context shares its objects.
        static GLContext* GetShareGroup();

        // The drawable's storage for the renderbuffer bound to GL_RENDERBUFFER
        // in the current context: RGBA8 at the layer's drawable size, and the
        // layer shows that renderbuffer from then on. A null layer takes the
        // bound renderbuffer's storage away from its layer. False when no
        // storage was given.
        bool RenderbufferStorageFromDrawable(DrawableLayer* layer);
        // Presents the layer whose storage is the bound renderbuffer; false
        // when none is.
        bool PresentRenderbuffer();

    private:
        GLContext() = default;
        int m_API = 0;
        void* m_Context = nullptr;
    };

    // The EGL display in use, opened on first use; null when EGL has none.
    void* GetGLDisplay();
    void* GetGLConfig();
    // The window back end asks for the window system's display before the
    // first context exists; false keeps the surfaceless one.
    bool UseWindowSystemGLDisplay(bool use);
    bool IsWindowSystemGLDisplay();
    // Ends every context and the display (the end of the process, tests).
    void ShutdownGL();
    // A window surface for a native window of the display; null on failure.
    void* CreateWindowGLSurface(uintptr_t nativeWindow);
    void DestroyGLSurface(void* surface);
    bool SwapGLSurface(void* surface);

    // Restores the previously current context when it leaves scope.
    class GLContextGuard
    {
    public:
        explicit GLContextGuard(GLContext* context);
        ~GLContextGuard();

    private:
        GLContext* m_Previous;
        bool m_Changed;
    };

    // The drawable layer of a rendering view: a colour renderbuffer of the
    // layer's pixel size. Either the layer makes it itself behind a
    // framebuffer of its own (Resize), or a context gives the storage to a
    // renderbuffer of the caller's (GLContext::RenderbufferStorageFromDrawable),
    // which then stays the caller's to delete.
    class DrawableLayer
    {
    public:
        DrawableLayer();
        ~DrawableLayer();
        DrawableLayer(const DrawableLayer&) = delete;
        DrawableLayer& operator=(const DrawableLayer&) = delete;

        // (Re)allocates the storage; false when the framebuffer is incomplete.
        bool Resize(int width, int height);
        void Release();
        int GetWidth() const { return m_Width; }
        int GetHeight() const { return m_Height; }
        uint32_t GetRenderbuffer() const { return m_Renderbuffer; }
        uint32_t GetFramebuffer() const { return m_Framebuffer; }
        // RGBA rows bottom up, as GL reads them.
        std::vector<uint8_t> ReadPixels() const;

        // The size in pixels that storage from a context takes: the view's
        // bounds times its scale.
        void SetDrawableSize(int width, int height) { m_DrawableWidth = width; m_DrawableHeight = height; }
        int GetDrawableWidth() const { return m_DrawableWidth; }
        int GetDrawableHeight() const { return m_DrawableHeight; }
        // The drawable's properties: opaque, retained backing, colour format
        // ("RGBA8").
        bool opaque = false;
        bool retainedBacking = false;
        const char* colorFormat = "RGBA8";

        // Presents the layer's renderbuffer: the present hook shows it (the
        // window back end composes and swaps); without one the renderbuffer
        // stays for read-back.
        void Present();
        int GetPresentCount() const { return m_Presents; }
        typedef void (*PresentHook)(DrawableLayer& layer, void* userData);
        static void SetPresentHook(PresentHook hook, void* userData);
        // The layer whose storage is the renderbuffer, else null.
        static DrawableLayer* FindByRenderbuffer(uint32_t renderbuffer);

    private:
        friend class GLContext;
        int m_Width = 0;
        int m_Height = 0;
        int m_DrawableWidth = 0;
        int m_DrawableHeight = 0;
        uint32_t m_Renderbuffer = 0;
        uint32_t m_Framebuffer = 0;
        // The renderbuffer came from a context's storage call: not ours.
        bool m_External = false;
        int m_Presents = 0;
    };
}
