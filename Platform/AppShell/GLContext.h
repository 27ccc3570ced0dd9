#pragma once

// OpenGL ES contexts of the shell over EGL on Mesa. The display is the
// window system's while a window back end runs, else EGL's surfaceless
// platform (tests, CI, offscreen runs). Every context shares its objects with
// the first one made, so display contexts see the chosen context's objects.

#include <cstdint>
#include <vector>

namespace appshell
{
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
    // layer's pixel size behind a framebuffer, made in the current context.
    class DrawableLayer
    {
    public:
        DrawableLayer() = default;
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

    private:
        int m_Width = 0;
        int m_Height = 0;
        uint32_t m_Renderbuffer = 0;
        uint32_t m_Framebuffer = 0;
    };
}
