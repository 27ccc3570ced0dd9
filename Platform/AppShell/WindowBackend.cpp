#include "Platform/AppShell/WindowBackend.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Platform/AppShell/GLContext.h"

namespace appshell
{
    namespace
    {
        WindowBackend* s_Current = nullptr;

        SDL_Window* Native(void* w) { return static_cast<SDL_Window*>(w); }

        View* HitTest(View& view, Point point)
        {
            if (view.hidden)
                return nullptr;
            const Rect frame = view.GetFrame();
            if (point.x < frame.origin.x || point.y < frame.origin.y || point.x >= frame.origin.x + frame.size.width ||
                point.y >= frame.origin.y + frame.size.height)
                return nullptr;
            const Point inner{point.x - frame.origin.x + view.GetBounds().origin.x,
                              point.y - frame.origin.y + view.GetBounds().origin.y};
            const std::vector<View*>& children = view.GetSubviews();
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                if (View* hit = HitTest(**it, inner))
                    return hit;
            return &view;
        }
    }

    WindowBackend::WindowBackend()
    {
        s_Current = this;
    }

    WindowBackend::~WindowBackend()
    {
        Close();
        if (s_Current == this)
            s_Current = nullptr;
    }

    WindowBackend* WindowBackend::Current()
    {
        return s_Current;
    }

    bool WindowBackend::Open(int width, int height, const char* title, std::string& error)
    {
        if (m_Native != nullptr)
            return true;
        if (width <= 0 || height <= 0)
        {
            error = "the window size must be positive";
            return false;
        }
        // The contexts are EGL's on the X11 display; the video subsystem
        // starts once and stays for the process (a second start can fall
        // through to another driver).
        static bool s_VideoStarted = false;
        if (!s_VideoStarted)
        {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
            SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
            if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            {
                error = std::string("no window system: ") + SDL_GetError();
                return false;
            }
            s_VideoStarted = true;
        }
        SDL_Window* window = SDL_CreateWindow(title != nullptr ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                              width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
        if (window == nullptr)
        {
            error = std::string("no window: ") + SDL_GetError();
            Close();
            return false;
        }
        m_Native = window;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        {
            error = "the window is not an X11 window";
            Close();
            return false;
        }
        if (!UseWindowSystemGLDisplay(true))
        {
            error = "a surfaceless GL display is already in use";
            Close();
            return false;
        }
        m_Surface = CreateWindowGLSurface((uintptr_t)info.info.x11.window);
        if (m_Surface == nullptr)
        {
            error = "no EGL surface for the window";
            Close();
            return false;
        }
        UpdateScreenFacts();
        const Size size = GetMainScreen().GetBoundsSize();
        GetMainScreen().SetAppliedOrientation(size.width > size.height ? 3 : 1);
        // A layer's present shows the window with that layer's frame.
        DrawableLayer::SetPresentHook(
            [](DrawableLayer&, void* backend) {
                auto* self = static_cast<WindowBackend*>(backend);
                if (self->Present())
                    self->m_LayerPresented = true;
            },
            this);
        return true;
    }

    void WindowBackend::Close()
    {
        if (m_Native != nullptr)
            DrawableLayer::SetPresentHook(nullptr, nullptr);
        if (m_Context != nullptr)
        {
            {
                GLContextGuard guard(m_Context);
                m_Compositor.Release();
            }
            delete m_Context;
            m_Context = nullptr;
        }
        if (m_Surface != nullptr)
        {
            DestroyGLSurface(m_Surface);
            m_Surface = nullptr;
        }
        if (m_Native != nullptr)
        {
            SDL_DestroyWindow(Native(m_Native));
            m_Native = nullptr;
        }
        if (m_Window != nullptr)
            m_Window->onResize = nullptr;
        m_Window = nullptr;
        m_Shown = m_Active = m_Minimised = false;
    }

    void WindowBackend::Attach(Window* window)
    {
        if (m_Window != nullptr)
            m_Window->onResize = nullptr;
        m_Window = window;
        if (window != nullptr)
            window->onResize = [this](Size size) { OnWindowResized(size); };
    }

    void WindowBackend::OnWindowResized(Size size)
    {
        if (m_Native == nullptr || m_Resizing)
            return;
        m_Resizing = true;
        SDL_SetWindowSize(Native(m_Native), (int)std::lround(size.width), (int)std::lround(size.height));
        m_Resizing = false;
        UpdateScreenFacts();
    }

    uint32_t WindowBackend::GetWindowID() const
    {
        return m_Native != nullptr ? SDL_GetWindowID(Native(m_Native)) : 0;
    }

    int WindowBackend::GetPixelWidth() const
    {
        int w = 0, h = 0;
        if (m_Native != nullptr)
            SDL_GetWindowSizeInPixels(Native(m_Native), &w, &h);
        return w;
    }

    int WindowBackend::GetPixelHeight() const
    {
        int w = 0, h = 0;
        if (m_Native != nullptr)
            SDL_GetWindowSizeInPixels(Native(m_Native), &w, &h);
        return h;
    }

    void WindowBackend::UpdateScreenFacts()
    {
        SDL_Window* window = Native(m_Native);
        int w = 0, h = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window, &w, &h);
        SDL_GetWindowSizeInPixels(window, &pw, &ph);
        Screen& screen = GetMainScreen();
        screen.SetBoundsSize({(double)w, (double)h});
        screen.SetScale(w > 0 && pw > 0 ? (double)pw / w : 1.0);
        SDL_DisplayMode mode;
        const int display = SDL_GetWindowDisplayIndex(window);
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0)
            screen.SetMaximumFramesPerSecond(mode.refresh_rate);
    }

    void WindowBackend::DeliverTouch(int phase, int x, int y)
    {
        if (m_Window == nullptr)
            return;
        Touch touch;
        touch.phase = phase;
        touch.identifier = 1;
        touch.location = {(double)x, (double)y};
        if (phase == 0)
            m_TouchView = HitTest(*m_Window, touch.location);
        View* view = m_TouchView;
        if (view == nullptr)
            return;
        const std::vector<Touch> touches{touch};
        switch (phase)
        {
            case 0: view->TouchesBegan(touches); break;
            case 1: view->TouchesMoved(touches); break;
            case 3: view->TouchesEnded(touches); break;
            default: view->TouchesCancelled(touches); break;
        }
        if (phase >= 3)
            m_TouchView = nullptr;
    }

    void WindowBackend::PumpTouchEvents()
    {
        if (m_Native == nullptr)
            return;
        SDL_PumpEvents();
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEBUTTONUP) == 1)
            HandleMouse(&event);
    }

    void WindowBackend::HandleMouse(const void* e)
    {
        const SDL_Event& event = *static_cast<const SDL_Event*>(e);
        switch (event.type)
        {
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT)
                    DeliverTouch(0, event.button.x, event.button.y);
                break;
            case SDL_MOUSEMOTION:
                if (m_TouchView != nullptr && (event.motion.state & SDL_BUTTON_LMASK))
                    DeliverTouch(1, event.motion.x, event.motion.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT && m_TouchView != nullptr)
                    DeliverTouch(3, event.button.x, event.button.y);
                break;
            default:
                break;
        }
    }

    void WindowBackend::PumpEvents(HostLoop& loop)
    {
        if (m_Native == nullptr)
            return;
        if (!m_Shown && m_Window != nullptr && m_Window->IsKeyAndVisible())
        {
            m_Shown = true;
            SDL_ShowWindow(Native(m_Native));
            // The first show is the first activation, whether or not the
            // window system reports it.
            m_Active = true;
            loop.Activate();
        }
        SDL_Event event;
        while (!loop.IsStopped() && SDL_PollEvent(&event))
        {
            switch (event.type)
            {
                case SDL_QUIT:
                    loop.Terminate();
                    break;
                case SDL_APP_LOWMEMORY:
                    loop.MemoryWarning();
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEMOTION:
                case SDL_MOUSEBUTTONUP:
                    HandleMouse(&event);
                    break;
                case SDL_WINDOWEVENT:
                    switch (event.window.event)
                    {
                        case SDL_WINDOWEVENT_FOCUS_LOST:
                            if (m_Active)
                            {
                                m_Active = false;
                                loop.Resign();
                            }
                            break;
                        case SDL_WINDOWEVENT_FOCUS_GAINED:
                            if (m_Shown && !m_Active && !m_Minimised)
                            {
                                m_Active = true;
                                loop.Activate();
                            }
                            break;
                        case SDL_WINDOWEVENT_MINIMIZED:
                            if (!m_Minimised)
                            {
                                if (m_Active)
                                {
                                    m_Active = false;
                                    loop.Resign();
                                }
                                m_Minimised = true;
                                loop.EnterBackground();
                            }
                            break;
                        case SDL_WINDOWEVENT_RESTORED:
                            if (m_Minimised)
                            {
                                m_Minimised = false;
                                loop.EnterForeground();
                                m_Active = true;
                                loop.Activate();
                            }
                            break;
                        case SDL_WINDOWEVENT_SIZE_CHANGED:
                            if (m_Window != nullptr && !m_Resizing)
                            {
                                m_Resizing = true;
                                m_Window->Resize({(double)event.window.data1, (double)event.window.data2});
                                m_Resizing = false;
                            }
                            UpdateScreenFacts();
                            break;
                        case SDL_WINDOWEVENT_CLOSE:
                            loop.Terminate();
                            break;
                        default:
                            break;
                    }
                    break;
                default:
                    break;
            }
        }
    }

    void WindowBackend::DidRunFrame(HostLoop&)
    {
        // A frame whose layer was presented is on the window already.
        if (!m_LayerPresented)
            Present();
        m_LayerPresented = false;
    }

    bool WindowBackend::Present()
    {
        if (m_Native == nullptr || m_Surface == nullptr || m_Window == nullptr || !m_Shown)
            return false;
        if (m_Context == nullptr)
        {
            // The composition's own context, sharing the chosen one's objects.
            m_Context = GLContext::Create(3);
            if (m_Context == nullptr)
                m_Context = GLContext::Create(2);
            if (m_Context == nullptr)
                return false;
        }
        GLContext* previous = GLContext::GetCurrent();
        if (!m_Context->MakeCurrent(m_Surface))
            return false;
        m_Window->LayoutIfNeeded();
        const bool composed = m_Compositor.Compose(*m_Window, 0, GetPixelWidth(), GetPixelHeight());
        const bool swapped = SwapGLSurface(m_Surface);
        if (previous != nullptr)
            previous->MakeCurrent();
        else
            GLContext::ClearCurrent();
        return composed && swapped;
    }
}
