#pragma once

// The window back end over SDL2: one desktop window stands for the device's
// screen. Its events drive the application's life cycle through the host
// loop: the first show is the first activation, focus lost and gained are
// resign and activation, minimise and restore are background and
// foreground, closing terminates, the system's low-memory event is the
// memory warning. The left mouse button is a touch. After each frame the
// window's views are composed onto the window's EGL surface and swapped.

#include <cstdint>
#include <string>

#include "Platform/AppShell/Compositor.h"
#include "Platform/AppShell/HostLoop.h"
#include "Platform/AppShell/Views.h"

namespace appshell
{
    class GLContext;

    class WindowBackend : public EventSource
    {
    public:
        WindowBackend();
        ~WindowBackend() override;
        WindowBackend(const WindowBackend&) = delete;
        WindowBackend& operator=(const WindowBackend&) = delete;

        // The back end of the running process, null headless.
        static WindowBackend* Current();

        // Opens the window system and a hidden window of the size in points;
        // the main screen takes the window's facts. False with the reason
        // when no window system can be reached.
        bool Open(int width, int height, const char* title, std::string& error);
        void Close();
        bool IsOpen() const { return m_Native != nullptr; }

        // The application's window whose views the back end shows; it is
        // shown once the window is key and visible.
        void Attach(Window* window);
        Window* GetAttachedWindow() const { return m_Window; }

        void PumpEvents(HostLoop& loop) override;
        // Only the touches already waiting (between frames).
        void PumpTouchEvents();
        void DidRunFrame(HostLoop& loop) override;
        // Composes the attached window and swaps; false when nothing could
        // be drawn.
        bool Present();

        // Seconds of events handled; the SDL window id (tests push events
        // through SDL's queue, the scripted input's path).
        uint32_t GetWindowID() const;
        int GetPixelWidth() const;
        int GetPixelHeight() const;
        bool IsShown() const { return m_Shown; }
        bool IsActive() const { return m_Active; }

    private:
        void UpdateScreenFacts();
        void DeliverTouch(int phase, int x, int y);
        void HandleMouse(const void* event);
        void OnWindowResized(Size size);

        void* m_Native = nullptr;
        void* m_Surface = nullptr;
        GLContext* m_Context = nullptr;
        Window* m_Window = nullptr;
        Compositor m_Compositor;
        View* m_TouchView = nullptr;
        bool m_Shown = false;
        bool m_Active = false;
        bool m_Minimised = false;
        bool m_Resizing = false;
        bool m_LayerPresented = false;
    };
}
