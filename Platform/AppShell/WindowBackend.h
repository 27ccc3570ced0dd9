#pragma once

// The window back end over SDL2: one desktop window stands for the device's
// screen. Its events drive the application's life cycle through the host
// loop: the first show is the first activation, focus lost and gained are
// resign and activation, minimise and restore are background and
// foreground, closing terminates, the system's low-memory event is the
// memory warning. The left mouse button is one touch for as long as it is
// held, and each finger is a touch; the mouse without a pressed button is
// nothing. A scripted input feeder's entries become the window system's
// events and take the same path. After each frame the window's views are
// composed onto the window's EGL surface and swapped.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AppShell/Compositor.h"
#include "Platform/AppShell/HostLoop.h"
#include "Platform/AppShell/Views.h"

namespace appshell
{
    class GLContext;
    class InputFeeder;
    struct ScriptedInput;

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
        // The same back end without a window system: the window's views are
        // composed into a framebuffer of the given pixel size on EGL's
        // surfaceless display, and presented frames go nowhere unless a
        // capture is set.
        bool OpenOffscreen(int width, int height, std::string& error);
        // After the given number of presented frames the last one is written
        // to the PNG file and the application terminates; a failed write is
        // logged and remembered.
        void SetOffscreenCapture(int frames, const std::string& pngPath);
        // Asked at each frame once the capture is written: the run ends when
        // it answers true (or after kMaxHeldFrames more frames). Without one
        // the run ends with the capture.
        using OffscreenEndGate = bool (*)();
        static void SetOffscreenEndGate(OffscreenEndGate gate);
        static constexpr int kMaxHeldFrames = 3000;
        bool OffscreenCaptureFailed() const { return m_CaptureFailed; }
        // The last frame presented offscreen, composed now, rows from the
        // top; false without the offscreen mode.
        bool ReadOffscreenFrame(Image& image);
        // A frame presented on a layer the back end does not compose (a Metal
        // drawable): it counts as the loop pass's engine frame all the same.
        // The render thread may note it while the main thread runs the pass.
        void NoteFramePresented() { m_LayerPresented.store(true, std::memory_order_release); }
        void Close();
        bool IsOpen() const { return m_Native != nullptr || m_Offscreen; }
        bool IsOffscreen() const { return m_Offscreen; }

        // The application's window whose views the back end shows; it is
        // shown once the window is key and visible.
        void Attach(Window* window);
        Window* GetAttachedWindow() const { return m_Window; }

        void PumpEvents(HostLoop& loop) override;
        // Until the window system first exposes the shown window.
        void WaitForFirstExpose();
        // Only the touches already waiting (between frames).
        void PumpTouchEvents();
        // One window-system event (an SDL_Event) on the path of the polled
        // ones; the life-cycle events need the loop.
        void HandleEvent(const void* event, HostLoop* loop);

        // The feeder whose due entries each pump delivers first; null none.
        // The back end does not own it.
        void SetInputFeeder(InputFeeder* feeder) { m_Feeder = feeder; }
        InputFeeder* GetInputFeeder() const { return m_Feeder; }
        // The feeder's due entries, delivered now (also without a window
        // system: touches reach the attached window's views).
        void DeliverScriptedInput(HostLoop* loop);
        // The touches on the screen now.
        TouchSet GetActiveTouches() const;
        // The engine's input step has taken this frame's touches; the events
        // held back for the next frame are delivered now. `perFrame`: the
        // engine keeps one state a touch a frame (its touch table), so from
        // now on a touch's press or end closes its source's events for the
        // frame. Without it (touches as a queue of events) nothing is held.
        void TouchesTaken(bool perFrame);
        void DidRunFrame(HostLoop& loop) override;
        // Composes the attached window and swaps; false when nothing could
        // be drawn. Offscreen the composition waits for the frame's read.
        bool Present();

        // Where the window system's pointer rests over the window with no
        // button held (a mouse's pointer between presses), in pixels from the
        // lower left; false before it has moved there, while a button is held,
        // once it left the window and after any touch (scripted or a finger's)
        // until it moves again. Scripted input moves no pointer.
        bool GetRestingPointer(float& x, float& y) const;

        // Seconds of events handled; the SDL window id (tests push events
        // through SDL's queue, the scripted input's path).
        uint32_t GetWindowID() const;
        int GetPixelWidth() const;
        int GetPixelHeight() const;
        bool IsShown() const { return m_Shown; }
        bool IsActive() const { return m_Active; }

    private:
        void UpdateScreenFacts();
        bool Compose();
        bool WriteCapture();
        struct ActiveTouch
        {
            int64_t source; // -1 the left mouse button, else the finger
            TouchPtr touch;
        };
        void DeliverTouch(int64_t source, int phase, Point point, int clicks, double force);
        // A touch's press and its end each close the source's events for
        // the frame, as a phone's screen reports a touch once a frame: the
        // press is seen where it went down, not where a quick hand had
        // moved it by the frame's end, and a release and the next press of
        // the same button are not taken for two fingers.
        struct HeldTouch
        {
            int64_t source;
            int phase;
            Point point;
            int clicks;
            double force;
        };
        bool HoldsTouchesOf(int64_t source) const;
        bool HandleMouse(const void* event);
        // Key-downs offered to the window's views as key commands.
        void HandleKey(const void* event);
        void Inject(const ScriptedInput& entry, HostLoop* loop);
        // The window system's own pointer events (not scripted ones): where it rests.
        void NotePointer(const void* event);
        Size GetWindowPointSize() const;
        void OnWindowResized(Size size);

        void* m_Native = nullptr;
        void* m_Surface = nullptr;
        GLContext* m_Context = nullptr;
        Window* m_Window = nullptr;
        Compositor m_Compositor;
        std::vector<ActiveTouch> m_Touches;
        // Sources whose touch began or ended since the engine last took the
        // touches, and their later events, in order.
        std::vector<int64_t> m_ClosedSources;
        std::vector<HeldTouch> m_HeldTouches;
        bool m_TouchesPerFrame = false;
        int64_t m_NextTouchId = 1;
        InputFeeder* m_Feeder = nullptr;
        Point m_RestingPointer{};
        bool m_PointerResting = false;
        // The modifiers held as the key events told (scripted ones carry
        // no modifier state of their own).
        uint16_t m_Modifiers = 0;
        std::vector<std::unique_ptr<Screen>> m_ScriptScreens;
        bool m_Shown = false;
        bool m_Active = false;
        bool m_Minimised = false;
        bool m_Resizing = false;
        std::atomic<bool> m_LayerPresented{false};
        bool m_Offscreen = false;
        int m_OffscreenWidth = 0;
        int m_OffscreenHeight = 0;
        uint32_t m_OffscreenFramebuffer = 0;
        uint32_t m_OffscreenColor = 0;
        // A frame presented offscreen and not composed yet.
        bool m_ComposePending = false;
        int m_CaptureFrames = 0;
        int m_PresentedFrames = 0;
        // Frames run since the capture was written while the end gate held the run.
        int m_HeldFrames = -1;
        std::string m_CapturePath;
        bool m_CaptureFailed = false;
    };
}
