/*
 * Joins an SDL window on X11, or an offscreen framebuffer standing in for it, to the application's
 * view tree: input events go in, composed frames come out. After Open or OpenOffscreen, Attach
 * links a window, and from then on PumpEvents and DidRunFrame carry one pass of the loop. Real and
 * scripted events meet in HandleEvent, which turns them into touches, controller state, key
 * strokes, typed text or lifecycle calls on the loop. A layer's present reaches Present through a
 * hook; on a window that composes and swaps at once, while offscreen it just marks a frame that a
 * later read composes. The flags for shown, active, minimised and resizing keep the lifecycle
 * calls paired and stop size changes from echoing.
 */
#include "Platform/AppShell/WindowBackend.h"

#include <chrono>
#include <thread>
#include "Platform/AppShell/GLLibrary.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "Platform/AppShell/Clock.h"
#include "Platform/AppShell/GameControllers.h"
#include "Platform/AppShell/GLContext.h"
#include "Platform/AppShell/InputScript.h"
#include "Platform/AppShell/Keyboard.h"
#include "Platform/AppShell/PngImage.h"
#include "Platform/AppShell/SdlLibrary.h"

namespace appshell
{
    namespace
    {
        // The backend constructed last, not owned here. The destructor clears it just when it
        // still names the dying object, so destroying an older backend leaves a newer one
        // reachable through Current.
        WindowBackend* s_Current = nullptr;

        SDL_Window* Native(void* w) { return static_cast<SDL_Window*>(w); }

        // The point is in the space of the view's superview. Subviews are tried last to first, so
        // the later of two overlapping siblings wins, and the view itself is the answer when none
        // of them is hit. A hidden view takes its whole subtree out, and a subview cannot be hit
        // outside its parent's frame. Right and bottom edges are excluded: a frame at x 10 with
        // width 20 takes 10 but not 30, so two views side by side never both claim a point.
        View* HitTest(View& view, Point point)
        {
            if (view.hidden)
                return nullptr;
            const Rect frame = view.GetFrame();
            if (point.x < frame.origin.x || point.y < frame.origin.y || point.x >= frame.origin.x + frame.size.width ||
                point.y >= frame.origin.y + frame.size.height)
                return nullptr;
            // Moves the point into the view's own space, including a scrolled bounds origin: (50,
            // 40) in a frame at (10, 10) whose bounds start at (0, 100) becomes (40, 130).
            const Point inner{point.x - frame.origin.x + view.GetBounds().origin.x,
                              point.y - frame.origin.y + view.GetBounds().origin.y};
            const std::vector<View*>& children = view.GetSubviews();
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                if (View* hit = HitTest(**it, inner))
                    return hit;
            return &view;
        }

        // A point of the window's space in the view's own, the way the hit
        // test walks down.
        Point FromWindow(const View& view, Point point)
        {
            // The recursion climbs to the topmost view first, so the offsets are applied from the
            // outside in, the window's own frame included. Any other order would make a touch's
            // location disagree with the hit test that chose its view.
            if (const View* parent = view.GetSuperview())
                point = FromWindow(*parent, point);
            const Rect frame = view.GetFrame();
            return {point.x - frame.origin.x + view.GetBounds().origin.x, point.y - frame.origin.y + view.GetBounds().origin.y};
        }
    }

    WindowBackend::WindowBackend()
    {
        s_Current = this;
    }

    WindowBackend::~WindowBackend()
    {
        Close();
        // The screen list holds plain pointers, so the scripted screens leave it here, before the
        // member that owns them is destroyed.
        for (const std::unique_ptr<Screen>& screen : m_ScriptScreens)
            RemoveScreenForTests(screen.get());
        if (s_Current == this)
            s_Current = nullptr;
    }

    WindowBackend* WindowBackend::Current()
    {
        return s_Current;
    }

    // Leaves the window hidden; PumpEvents shows it once an attached window is key and visible.
    // When a backend window already exists the call succeeds and ignores the new size and title.
    // Failures after the window is created go through Close, so a failed call leaves nothing half
    // built and can be repeated.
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
        // Set after the video start has succeeded, so a failed start is tried again by the next
        // Open.
        if (!s_VideoStarted)
        {
            if (OpenSdl(&error) == nullptr)
                return false;
            // SDL reads the driver hint while the video subsystem starts, so it has to be set
            // first. The driver is pinned because the GL surface below is made from an X11 window
            // handle. The second hint keeps SDL from asking the window manager to bypass
            // compositing.
            Sdl().SetHint(SDL_HINT_VIDEODRIVER, "x11");
            Sdl().SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
            if (Sdl().InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            {
                error = std::string("no window system: ") + Sdl().GetError();
                return false;
            }
            s_VideoStarted = true;
            // Without a controller subsystem there are only scripted ones.
            Sdl().InitSubSystem(SDL_INIT_GAMECONTROLLER);
        }
        SDL_Window* window = Sdl().CreateWindow(title != nullptr ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                              width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
        if (window == nullptr)
        {
            error = std::string("no window: ") + Sdl().GetError();
            Close();
            return false;
        }
        // Stored before the remaining checks, since Close destroys the window through this member
        // when one of them fails.
        m_Native = window;
        SDL_SysWMinfo info;
        // SDL checks this version field to know which layout of the structure the caller was built
        // with, so it must be filled before the query.
        SDL_VERSION(&info.version);
        if (!Sdl().GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        {
            error = "the window is not an X11 window";
            Close();
            return false;
        }
        // The window-system display and the surfaceless one exclude each other in a process: this
        // call refuses when the other kind is in use, as OpenOffscreen does the other way round.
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
        // Has to come before the orientation, which is chosen from the size this writes to the
        // main screen. A 1024 by 768 window gets orientation 3; a taller or square one gets 1.
        UpdateScreenFacts();
        const Size size = GetMainScreen().GetBoundsSize();
        GetMainScreen().SetAppliedOrientation(size.width > size.height ? 3 : 1);
        // A layer's present shows the window with that layer's frame.
        DrawableLayer::SetPresentHook(
            [](DrawableLayer&, void* backend) {
                // The flag is raised just for a frame that Present accepted. One refused, because
                // the window is not shown yet for instance, leaves it down, and DidRunFrame then
                // presents by itself. The release store pairs with the exchange there. The hook
                // holds a plain pointer to this backend, which is why Close removes it.
                auto* self = static_cast<WindowBackend*>(backend);
                if (self->Present())
                    self->m_LayerPresented.store(true, std::memory_order_release);
            },
            this);
        return true;
    }

    // Makes no GL object: the context and the framebuffer come with the first composition. The
    // size stays fixed afterwards, because OnWindowResized does nothing without a native window.
    bool WindowBackend::OpenOffscreen(int width, int height, std::string& error)
    {
        if (IsOpen())
            return true;
        if (width <= 0 || height <= 0)
        {
            error = "the window size must be positive";
            return false;
        }
        if (IsWindowSystemGLDisplay())
        {
            error = "a window-system GL display is already in use";
            return false;
        }
        m_Offscreen = true;
        m_OffscreenWidth = width;
        m_OffscreenHeight = height;
        UpdateScreenFacts();
        GetMainScreen().SetAppliedOrientation(width > height ? 3 : 1);
        DrawableLayer::SetPresentHook(
            [](DrawableLayer&, void* backend) {
                auto* self = static_cast<WindowBackend*>(backend);
                if (self->Present())
                    self->m_LayerPresented.store(true, std::memory_order_release);
            },
            this);
        return true;
    }

    namespace
    {
        // Kept outside the backend, so a gate that was set outlives Close and holds for a backend
        // made later. Null means no gate; otherwise a true result lets the run end after its
        // capture.
        std::atomic<WindowBackend::OffscreenEndGate> s_OffscreenEndGate{nullptr};
    }

    // Counting starts afresh with this call: with 3 frames, the third presented engine frame from
    // now on is written. Zero or a negative number turns the capture off.
    void WindowBackend::SetOffscreenCapture(int frames, const std::string& pngPath)
    {
        m_CaptureFrames = frames;
        m_CapturePath = pngPath;
        m_PresentedFrames = 0;
        m_CaptureFailed = false;
    }

    bool WindowBackend::WriteCapture()
    {
        Image image;
        if (!ReadOffscreenFrame(image))
            return false;
        std::vector<uint8_t> bytes;
        if (!EncodePngImage(image, bytes))
            return false;
        std::ofstream file(m_CapturePath, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
        // The stream buffers what is written, so a full disk may show up at the flush and nowhere
        // earlier. A file that could not be opened is reported here too, as the stream is then
        // already in its failed state.
        return static_cast<bool>(file.flush());
    }

    bool WindowBackend::ReadOffscreenFrame(Image& image)
    {
        if (!m_Offscreen)
            return false;
        // Present has only marked the frame, so the drawing happens now, with the views as they
        // stand at this read. Clearing the mark lets further reads reuse the framebuffer until the
        // next present.
        if (m_ComposePending)
        {
            m_ComposePending = false;
            if (!Compose())
                return false;
        }
        GLContextGuard guard(m_Context);
        image.width = m_OffscreenWidth;
        image.height = m_OffscreenHeight;
        // The cast comes first so that the product is computed in size_t; 20000 by 30000 pixels
        // need 2.4 billion bytes, more than a 32-bit int holds.
        image.rgba.resize((size_t)image.width * image.height * 4);
        Gl().BindFramebuffer(GL_FRAMEBUFFER, m_OffscreenFramebuffer);
        Gl().PixelStorei(GL_PACK_ALIGNMENT, 1);
        Gl().ReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
        Gl().BindFramebuffer(GL_FRAMEBUFFER, 0);
        // GL's rows run bottom up, the image's top down.
        const size_t row = (size_t)image.width * 4;
        // Swaps rows from both ends towards the middle in place. With a height of 5, rows 0 and 4
        // and rows 1 and 3 change places, and row 2 stays where it is.
        for (int y = 0; y < image.height / 2; ++y)
            std::swap_ranges(image.rgba.begin() + (ptrdiff_t)(y * row), image.rgba.begin() + (ptrdiff_t)((y + 1) * row),
                             image.rgba.begin() + (ptrdiff_t)((image.height - 1 - y) * row));
        return true;
    }

    // Works from any stage of a failed Open and may be called repeatedly, since each resource is
    // tested and then reset. The order matters: the hook goes first so no layer presents into a
    // closing backend, then the GL objects while their context exists, then the context, the
    // surface, and last the native window the surface was made on.
    void WindowBackend::Close()
    {
        if (m_Native != nullptr || m_Offscreen)
            DrawableLayer::SetPresentHook(nullptr, nullptr);
        if (m_Context != nullptr)
        {
            {
                // The deletes need the composition's context current. The inner block ends the
                // guard's life before the context it was given is deleted.
                GLContextGuard guard(m_Context);
                m_Compositor.Release();
                if (m_OffscreenFramebuffer != 0)
                    Gl().DeleteFramebuffers(1, &m_OffscreenFramebuffer);
                if (m_OffscreenColor != 0)
                    Gl().DeleteRenderbuffers(1, &m_OffscreenColor);
                m_OffscreenFramebuffer = m_OffscreenColor = 0;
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
            Sdl().DestroyWindow(Native(m_Native));
            m_Native = nullptr;
        }
        // The application owns the window and may keep it longer than this backend, so the
        // callback that captured this object is cut.
        if (m_Window != nullptr)
            m_Window->onResize = nullptr;
        m_Window = nullptr;
        m_Shown = m_Active = m_Minimised = false;
        m_Offscreen = m_ComposePending = false;
        m_Touches.clear();
    }

    // The old window loses its callback first; otherwise resizing it would still change the native
    // window. Passing null just detaches.
    void WindowBackend::Attach(Window* window)
    {
        if (m_Window != nullptr)
            m_Window->onResize = nullptr;
        m_Window = window;
        if (window != nullptr)
            window->onResize = [this](Size size) { OnWindowResized(size); };
    }

    // Carries a size set by the application to the native window. The flag separates the two
    // directions: while HandleEvent is applying a size from the window system, the callback ends
    // here instead of sending that size back. Sizes are rounded to the nearest point, so 799.5
    // becomes 800 where a cast would give 799.
    void WindowBackend::OnWindowResized(Size size)
    {
        if (m_Native == nullptr || m_Resizing)
            return;
        m_Resizing = true;
        Sdl().SetWindowSize(Native(m_Native), (int)std::lround(size.width), (int)std::lround(size.height));
        m_Resizing = false;
        UpdateScreenFacts();
    }

    // Zero stands for no native window; SDL does not give that id to a real one.
    uint32_t WindowBackend::GetWindowID() const
    {
        return m_Native != nullptr ? Sdl().GetWindowID(Native(m_Native)) : 0;
    }

    // Offscreen a point is a pixel, so the requested size is returned unchanged. With neither a
    // native window nor the offscreen mode the answer is 0, and GetPixelHeight follows the same
    // rules.
    int WindowBackend::GetPixelWidth() const
    {
        if (m_Offscreen)
            return m_OffscreenWidth;
        int w = 0, h = 0;
        if (m_Native != nullptr)
            Sdl().GetWindowSizeInPixels(Native(m_Native), &w, &h);
        return w;
    }

    int WindowBackend::GetPixelHeight() const
    {
        if (m_Offscreen)
            return m_OffscreenHeight;
        int w = 0, h = 0;
        if (m_Native != nullptr)
            Sdl().GetWindowSizeInPixels(Native(m_Native), &w, &h);
        return h;
    }

    // Needs the native window unless the backend is offscreen. Called again after size changes,
    // since points and pixels can both move.
    void WindowBackend::UpdateScreenFacts()
    {
        if (m_Offscreen)
        {
            GetMainScreen().SetBoundsSize({(double)m_OffscreenWidth, (double)m_OffscreenHeight});
            GetMainScreen().SetScale(1.0);
            return;
        }
        SDL_Window* window = Native(m_Native);
        int w = 0, h = 0, pw = 0, ph = 0;
        Sdl().GetWindowSize(window, &w, &h);
        Sdl().GetWindowSizeInPixels(window, &pw, &ph);
        Screen& screen = GetMainScreen();
        screen.SetBoundsSize({(double)w, (double)h});
        // A width of 1024 points over 2048 pixels gives a scale of 2. If either width is 0, the
        // scale falls back to 1 rather than becoming 0 or dividing by zero.
        screen.SetScale(w > 0 && pw > 0 ? (double)pw / w : 1.0);
        SDL_DisplayMode mode;
        const int display = Sdl().GetWindowDisplayIndex(window);
        // When the display or its mode cannot be read, the screen keeps its earlier refresh. A
        // rate of 0, SDL's value for unknown, is stored as it is, and Screen answers 60 for it.
        if (display >= 0 && Sdl().GetCurrentDisplayMode(display, &mode) == 0)
            screen.SetMaximumFramesPerSecond(mode.refresh_rate);
    }

    // Falls back to the attached window's bounds so that scripted finger input can be scaled even
    // when no backend window is open. With no window at all the size is zero.
    Size WindowBackend::GetWindowPointSize() const
    {
        if (m_Native != nullptr)
        {
            int w = 0, h = 0;
            Sdl().GetWindowSize(Native(m_Native), &w, &h);
            return {(double)w, (double)h};
        }
        if (m_Offscreen)
            return {(double)m_OffscreenWidth, (double)m_OffscreenHeight};
        return m_Window != nullptr ? m_Window->GetBounds().size : Size();
    }

    TouchSet WindowBackend::GetActiveTouches() const
    {
        TouchSet all;
        for (const ActiveTouch& t : m_Touches)
            all.push_back(t.touch);
        return all;
    }

    // Keeps one Touch object per source from press to end, with -1 for the mouse and non-negative
    // numbers for fingers. A second press from a source already down is dropped, as is a move or
    // end from one that never went down or whose press hit no view.
    void WindowBackend::DeliverTouch(int64_t source, int phase, Point point, int clicks, double force)
    {
        // Any touch, scripted or a finger's, takes the mouse position over
        // until the window system's pointer moves again.
        if (phase == kTouchPhaseBegan)
            m_PointerResting = false;
        if (m_Window == nullptr)
            return;
        if (HoldsTouchesOf(source))
        {
            m_HeldTouches.push_back({source, phase, point, clicks, force});
            return;
        }
        auto it = std::find_if(m_Touches.begin(), m_Touches.end(), [source](const ActiveTouch& t) { return t.source == source; });
        if (phase == kTouchPhaseBegan)
        {
            if (it != m_Touches.end())
                return;
            // The view is chosen once, at the press. Later moves and the end go to that same view
            // even when the finger has left its frame, with locations still given in its space.
            View* view = HitTest(*m_Window, point);
            if (view == nullptr)
                return;
            auto touch = std::make_shared<Touch>();
            touch->identifier = m_NextTouchId++;
            touch->view = view;
            touch->tapCount = clicks;
            touch->location = touch->previousLocation = FromWindow(*view, point);
            m_Touches.push_back({source, touch});
            // Adding to the vector may move its storage, so the iterator found earlier is no
            // longer valid and is taken again.
            it = m_Touches.end() - 1;
        }
        else
        {
            if (it == m_Touches.end())
                return;
            Touch& touch = *it->touch;
            touch.previousLocation = touch.location;
            touch.location = FromWindow(*touch.view, point);
        }
        // A shared copy, not a reference: the entry may be erased below, and the handlers still
        // need the object.
        const TouchPtr changed = it->touch;
        changed->phase = phase;
        changed->timestamp = GetClockSeconds();
        // The left button reports no force; a finger its pressure.
        changed->force = force;
        changed->maximumPossibleForce = source < 0 ? 0.0 : 1.0;
        TouchEvent event;
        event.timestamp = changed->timestamp;
        // The list is built before the erase, so an ending touch still appears in its own event.
        // Touches other than the changed one are marked stationary, whatever phase they had
        // before.
        for (const ActiveTouch& t : m_Touches)
        {
            if (t.touch != changed)
                t.touch->phase = kTouchPhaseStationary;
            event.allTouches.push_back(t.touch);
        }
        // Removed before the handler runs, so a handler that asks GetActiveTouches no longer finds
        // a touch that has just ended or been cancelled.
        if (phase >= kTouchPhaseEnded)
            m_Touches.erase(it);
        // A press or an end closes its source until TouchesTaken is called; a move does not. In
        // per-frame mode a quick tap is thus spread over two frames, where a reader looking once a
        // frame would otherwise miss the press.
        if (phase == kTouchPhaseBegan || phase >= kTouchPhaseEnded)
            m_ClosedSources.push_back(source);
        const TouchSet touches{changed};
        View* view = changed->view;
        switch (phase)
        {
            case kTouchPhaseBegan: view->TouchesBegan(touches, event); break;
            case kTouchPhaseMoved: view->TouchesMoved(touches, event); break;
            case kTouchPhaseEnded: view->TouchesEnded(touches, event); break;
            default: view->TouchesCancelled(touches, event); break;
        }
    }

    bool WindowBackend::HoldsTouchesOf(int64_t source) const
    {
        if (!m_TouchesPerFrame)
            return false;
        // The second test keeps a source's events in order: nothing may overtake an earlier event
        // of that source that is still waiting. Other sources pass freely.
        return std::find(m_ClosedSources.begin(), m_ClosedSources.end(), source) != m_ClosedSources.end() ||
               std::any_of(m_HeldTouches.begin(), m_HeldTouches.end(), [source](const HeldTouch& t) { return t.source == source; });
    }

    // Marks the point where the player has read the touches: sources open again and waiting events
    // are replayed in order. If an up, a down and an up wait for one finger, the first call
    // delivers the up, the next the down and the third the last up. Passing false ends the
    // holding, and everything waiting is delivered at once.
    void WindowBackend::TouchesTaken(bool perFrame)
    {
        m_TouchesPerFrame = perFrame;
        m_ClosedSources.clear();
        std::vector<HeldTouch> held;
        // The list is emptied into a local one first, because DeliverTouch may add to the member
        // while this loop runs.
        held.swap(m_HeldTouches);
        // A held press or end closes its source again: what follows it waits on.
        for (const HeldTouch& t : held)
            DeliverTouch(t.source, t.phase, t.point, t.clicks, t.force);
    }

    // Brings in touches between two calls of PumpEvents. Window, key, text and controller events
    // stay queued, so no lifecycle call can happen from here.
    void WindowBackend::PumpTouchEvents()
    {
        if (m_Native == nullptr)
            return;
        Sdl().PumpEvents();
        SDL_Event event;
        // SDL takes a range of event numbers. This one spans motion, button down and button up,
        // and the finger range below likewise includes finger up, whose number lies between the
        // two named.
        while (Sdl().PeepEvents(&event, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEBUTTONUP) == 1)
        {
            NotePointer(&event);
            HandleMouse(&event);
        }
        while (Sdl().PeepEvents(&event, 1, SDL_GETEVENT, SDL_FINGERDOWN, SDL_FINGERMOTION) == 1)
            HandleMouse(&event);
    }

    // Returns true for an event of these kinds even when it produces no touch, such as a right
    // click or a move with no button held, so HandleEvent looks no further.
    bool WindowBackend::HandleMouse(const void* e)
    {
        const SDL_Event& event = *static_cast<const SDL_Event*>(e);
        switch (event.type)
        {
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // The window system's mouse made from a finger is that finger.
                if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
                    DeliverTouch(-1, event.type == SDL_MOUSEBUTTONDOWN ? kTouchPhaseBegan : kTouchPhaseEnded, {(double)event.button.x, (double)event.button.y},
                                 event.button.clicks > 0 ? event.button.clicks : 1, 0.0);
                return true;
            case SDL_MOUSEMOTION:
                if ((event.motion.state & SDL_BUTTON_LMASK) && event.motion.which != SDL_TOUCH_MOUSEID)
                    DeliverTouch(-1, kTouchPhaseMoved, {(double)event.motion.x, (double)event.motion.y}, 1, 0.0);
                return true;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
            {
                // SDL gives finger positions as fractions of the window, from 0 to 1: 0.25 across
                // 1024 points is 256. Mouse positions arrive in points and need no scaling.
                const Size size = GetWindowPointSize();
                const int phase = event.type == SDL_FINGERDOWN ? kTouchPhaseBegan
                                  : event.type == SDL_FINGERUP ? kTouchPhaseEnded
                                                               : kTouchPhaseMoved;
                // Finger ids are unique per touch device only.
                const int64_t source = (int64_t)(((uint64_t)event.tfinger.touchId << 32) ^ (uint64_t)event.tfinger.fingerId) & INT64_MAX;
                // The mask on the source clears the sign bit, so a finger can never be taken for
                // the mouse's -1, which DeliverTouch also uses to decide the maximum force.
                DeliverTouch(source, phase, {event.tfinger.x * size.width, event.tfinger.y * size.height}, 1,
                             event.tfinger.pressure);
                return true;
            }
            default:
                return false;
        }
    }

    namespace
    {
        // Controllers need no window: their events are handled with or
        // without the loop.
        bool HandleController(const SDL_Event& event)
        {
            switch (event.type)
            {
                case SDL_CONTROLLERDEVICEADDED:
                {
                    // In this event the number is a device index, while the other controller
                    // events carry an instance id. The id is therefore looked up from the opened
                    // device before the entry is found or added.
                    SDL_GameController* native = Sdl().GameControllerOpen(event.cdevice.which);
                    if (native == nullptr)
                        return true;
                    const int32_t instance = Sdl().JoystickInstanceID(Sdl().GameControllerGetJoystick(native));
                    GameController& c = FindOrAddGameController(instance);
                    // An entry may still hold an earlier handle for the same instance. That one is
                    // closed before it is replaced, but not when it is the handle just opened.
                    if (c.native != nullptr && c.native != native)
                        Sdl().GameControllerClose(static_cast<SDL_GameController*>(c.native));
                    c.native = native;
                    const char* name = Sdl().GameControllerName(native);
                    c.vendorName = name != nullptr ? name : "";
                    return true;
                }
                case SDL_CONTROLLERDEVICEREMOVED:
                    // The handle is closed while the entry that stores it still exists. A scripted
                    // controller has none, hence the null test.
                    for (GameController& c : GetGameControllers())
                        if (c.instance == event.cdevice.which && c.native != nullptr)
                            Sdl().GameControllerClose(static_cast<SDL_GameController*>(c.native));
                    RemoveGameController(event.cdevice.which);
                    return true;
                case SDL_CONTROLLERBUTTONDOWN:
                case SDL_CONTROLLERBUTTONUP:
                {
                    // The number indexes a fixed array, so a button beyond it is consumed without
                    // being stored; axes are treated the same way.
                    if (event.cbutton.button >= kGameControllerButtonCount)
                        return true;
                    GameController& c = FindOrAddGameController(event.cbutton.which);
                    const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
                    // Presses are counted as well as stored as a state, so one that starts and
                    // ends between two reads still leaves a trace.
                    if (down && event.cbutton.button == kButtonGuide)
                    {
                        ++c.pausePresses;
                        ++c.pauseCount;
                    }
                    c.buttons[event.cbutton.button] = down;
                    return true;
                }
                case SDL_CONTROLLERAXISMOTION:
                {
                    if (event.caxis.axis >= kGameControllerAxisCount)
                        return true;
                    GameController& c = FindOrAddGameController(event.caxis.which);
                    // SDL's range is lopsided: 32767 gives exactly 1, but -32768 would give
                    // slightly less than -1, so the lower end is clamped.
                    c.axes[event.caxis.axis] = std::max(-1.0f, event.caxis.value / 32767.0f);
                    return true;
                }
                default:
                    return false;
            }
        }
    }

    namespace
    {
        // The character a key gives with Shift applied on the US layout.
        char16_t UsLayoutCharacter(SDL_Keycode key, bool shift)
        {
            if (key >= 'a' && key <= 'z')
                return (char16_t)(shift ? key - 'a' + 'A' : key);
            // The two strings are matched by position, '2' with '@' for example, so they must keep
            // the same length and order.
            const char* plain = "1234567890-=[];'\\`,./";
            const char* shifted = "!@#$%^&*()_+{}:\"|~<>?";
            for (int i = 0; plain[i] != 0; ++i)
                if (key == plain[i])
                    return (char16_t)(shift ? shifted[i] : plain[i]);
            switch (key)
            {
                case SDLK_SPACE: return u' ';
                case SDLK_TAB: return u'\t';
                case SDLK_RETURN: return u'\r';
                case SDLK_BACKSPACE: return u'\b';
                default: return 0;
            }
        }

        char16_t KeypadCharacter(SDL_Keycode key)
        {
            // SDL numbers the keypad digits 1 to 9 in a row with 0 after 9, so 0 cannot be
            // computed this way and has its own case.
            if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
                return (char16_t)(u'1' + (key - SDLK_KP_1));
            switch (key)
            {
                case SDLK_KP_0: return u'0';
                case SDLK_KP_PERIOD: return u'.';
                case SDLK_KP_DIVIDE: return u'/';
                case SDLK_KP_MULTIPLY: return u'*';
                case SDLK_KP_MINUS: return u'-';
                case SDLK_KP_PLUS: return u'+';
                case SDLK_KP_ENTER: return u'\r';
                case SDLK_KP_EQUALS: return u'=';
                default: return 0;
            }
        }

        // Left and right keys set the same flag, because these masks cover both sides. Shift and
        // Ctrl together give 0x60000.
        uint32_t ModifierFlags(Uint16 mod)
        {
            uint32_t flags = 0;
            if (mod & KMOD_CAPS) flags |= 0x10000;
            if (mod & KMOD_SHIFT) flags |= 0x20000;
            if (mod & KMOD_CTRL) flags |= 0x40000;
            if (mod & KMOD_ALT) flags |= 0x80000;
            if (mod & KMOD_GUI) flags |= 0x100000;
            return flags;
        }

        // Offers the key in the hit test's order, later siblings and deeper views first and the
        // view itself last. The first one to take it ends the search, and a hidden view's subtree
        // is not asked.
        bool OfferKey(View& view, const KeyStroke& press)
        {
            if (view.hidden)
                return false;
            const std::vector<View*>& children = view.GetSubviews();
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                if (OfferKey(**it, press))
                    return true;
            return view.PressKey(press);
        }
    }

    // An editing keyboard gets the first chance at its own keys. Otherwise the press updates the
    // tracked modifiers, becomes a KeyStroke and is offered to the views of the attached window.
    void WindowBackend::HandleKey(const void* e)
    {
        const SDL_Event& event = *static_cast<const SDL_Event*>(e);
        const SDL_Keycode key = event.key.keysym.sym;
        // While the keyboard edits, these keys are its own.
        if (event.type == SDL_KEYDOWN)
        {
            const bool edit = key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE || key == SDLK_BACKSPACE;
            const Keyboard::EditKey editKey = key == SDLK_ESCAPE      ? Keyboard::kEscape
                                              : key == SDLK_BACKSPACE ? Keyboard::kBackspace
                                                                      : Keyboard::kReturn;
            if (edit && GetKeyboard().PressEditKey(editKey))
                return;
        }
        // The bit of the key itself when it is a modifier, and 0 for any other key; the later
        // branches use it to tell the two apart.
        Uint16 held = 0;
        switch (key)
        {
            case SDLK_LSHIFT: case SDLK_RSHIFT: held = KMOD_LSHIFT; break;
            case SDLK_LCTRL: case SDLK_RCTRL: held = KMOD_LCTRL; break;
            case SDLK_LALT: case SDLK_RALT: held = KMOD_LALT; break;
            case SDLK_LGUI: case SDLK_RGUI: held = KMOD_LGUI; break;
            case SDLK_CAPSLOCK: held = KMOD_CAPS; break;
            default: break;
        }
        if (event.type == SDL_KEYUP)
        {
            // Key commands are presses only: a release just ends a modifier.
            if (held != KMOD_CAPS)
                m_Modifiers = (uint16_t)(m_Modifiers & ~held);
            return;
        }
        // Caps Lock is a toggle: one press turns it on, the next turns it off, and its release
        // above changes nothing. The other modifiers last from press to release.
        if (held == KMOD_CAPS)
            m_Modifiers = (uint16_t)(m_Modifiers ^ KMOD_CAPS);
        else
            m_Modifiers = (uint16_t)(m_Modifiers | held);
        // Scripted key events carry no modifier state, so the tracked one is merged in. A script
        // that presses Shift and then the A key gets the input "A" with flag 0x20000.
        const Uint16 mod = (Uint16)(event.key.keysym.mod | m_Modifiers);
        KeyStroke press;
        press.flags = ModifierFlags(mod);
        switch (key)
        {
            case SDLK_UP: press.special = KeyStroke::kUpArrow; break;
            case SDLK_DOWN: press.special = KeyStroke::kDownArrow; break;
            case SDLK_LEFT: press.special = KeyStroke::kLeftArrow; break;
            case SDLK_RIGHT: press.special = KeyStroke::kRightArrow; break;
            case SDLK_ESCAPE: press.special = KeyStroke::kEscape; break;
            default: break;
        }
        if (press.special == KeyStroke::kNone && held == 0)
        {
            // The keypad is tried first because its keys also set a flag: keypad 1 gives "1" with
            // 0x200000, the main row's 1 gives "1" without it. A key that yields no character in
            // either table is not offered at all.
            char16_t c = KeypadCharacter(key);
            if (c != 0)
                press.flags |= 0x200000;
            else
                c = UsLayoutCharacter(key, (mod & KMOD_SHIFT) != 0);
            if (c == 0)
                return;
            press.input = std::u16string(1, c);
        }
        else if (held != 0)
            // A modifier key alone: only its own flag.
            press.flags = ModifierFlags(held);
        if (m_Window != nullptr)
            OfferKey(*m_Window, press);
    }

    // Input is handled first and works without a loop. What remains is lifecycle and window
    // events, which are dropped when the loop is null.
    void WindowBackend::HandleEvent(const void* e, HostLoop* loop)
    {
        if (HandleMouse(e) || HandleController(*static_cast<const SDL_Event*>(e)))
            return;
        if (static_cast<const SDL_Event*>(e)->type == SDL_KEYDOWN || static_cast<const SDL_Event*>(e)->type == SDL_KEYUP)
        {
            HandleKey(e);
            return;
        }
        const SDL_Event& event = *static_cast<const SDL_Event*>(e);
        if (event.type == SDL_TEXTINPUT)
        {
            GetKeyboard().TypeText(event.text.text);
            return;
        }
        if (loop == nullptr)
            return;
        switch (event.type)
        {
            case SDL_QUIT:
                loop->Terminate();
                break;
            case SDL_APP_LOWMEMORY:
                loop->MemoryWarning();
                break;
            case SDL_WINDOWEVENT:
                switch (event.window.event)
                {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // The flag makes Resign and Activate alternate, however often the window
                        // system repeats a focus event. A gain before the first show is ignored,
                        // since PumpEvents makes that activation itself.
                        if (m_Active)
                        {
                            m_Active = false;
                            loop->Resign();
                        }
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        if (m_Shown && !m_Active && !m_Minimised)
                        {
                            m_Active = true;
                            loop->Activate();
                        }
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        // The loop hears Resign before EnterBackground. If the focus was lost
                        // first, Resign has already been sent and is not repeated.
                        if (!m_Minimised)
                        {
                            if (m_Active)
                            {
                                m_Active = false;
                                loop->Resign();
                            }
                            m_Minimised = true;
                            loop->EnterBackground();
                        }
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        // The mirror of minimising: EnterForeground, then Activate. Focus gained
                        // while still minimised was ignored above, and one that follows finds the
                        // flag already set, so the activation happens once.
                        if (m_Minimised)
                        {
                            m_Minimised = false;
                            loop->EnterForeground();
                            m_Active = true;
                            loop->Activate();
                        }
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // While the flag is up, the window's resize callback returns at once in
                        // OnWindowResized; without it the new size would be sent straight back to
                        // SDL. The screen facts are read afterwards because the scale may have
                        // changed too.
                        if (m_Window != nullptr && !m_Resizing)
                        {
                            m_Resizing = true;
                            m_Window->Resize({(double)event.window.data1, (double)event.window.data2});
                            m_Resizing = false;
                        }
                        if (m_Native != nullptr)
                            UpdateScreenFacts();
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        loop->Terminate();
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }

    // Builds the SDL event that a real device would cause and passes it to HandleEvent, so scripts
    // run through the same code as real input. Fields left unset are zero. NotePointer is not
    // called on this path, so a scripted mouse never sets the resting pointer.
    void WindowBackend::Inject(const ScriptedInput& entry, HostLoop* loop)
    {
        SDL_Event e{};
        const uint32_t window = GetWindowID();
        // Indexed by the action: 0 is a press and 2 a release. The middle slot is for moves, which
        // carry no button state.
        const Uint8 pressed[3] = {SDL_PRESSED, 0, SDL_RELEASED};
        switch (entry.kind)
        {
            case ScriptedInput::kMouse:
                if (entry.action == 1)
                {
                    e.type = SDL_MOUSEMOTION;
                    e.motion.windowID = window;
                    // HandleMouse ignores motion without the left button, so a scripted move has
                    // to claim it is held.
                    e.motion.state = SDL_BUTTON_LMASK;
                    e.motion.x = (Sint32)std::lround(entry.x);
                    e.motion.y = (Sint32)std::lround(entry.y);
                }
                else
                {
                    e.type = entry.action == 0 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                    e.button.windowID = window;
                    e.button.button = SDL_BUTTON_LEFT;
                    e.button.state = pressed[entry.action];
                    e.button.clicks = (Uint8)entry.clicks;
                    e.button.x = (Sint32)std::lround(entry.x);
                    e.button.y = (Sint32)std::lround(entry.y);
                }
                break;
            case ScriptedInput::kFinger:
            {
                const Size size = GetWindowPointSize();
                e.type = entry.action == 0 ? SDL_FINGERDOWN : entry.action == 1 ? SDL_FINGERMOTION : SDL_FINGERUP;
                e.tfinger.windowID = window;
                e.tfinger.touchId = 1;
                e.tfinger.fingerId = (SDL_FingerID)entry.id;
                // Converts points to the fractions HandleMouse expects, which it multiplies back:
                // 512 of 1024 becomes 0.5 and then 512 again. An empty window gives 0 instead of a
                // division by zero.
                e.tfinger.x = size.width > 0 ? (float)(entry.x / size.width) : 0.0f;
                e.tfinger.y = size.height > 0 ? (float)(entry.y / size.height) : 0.0f;
                e.tfinger.pressure = (float)entry.value;
                break;
            }
            case ScriptedInput::kKey:
                e.type = entry.action == 0 ? SDL_KEYDOWN : SDL_KEYUP;
                e.key.windowID = window;
                e.key.state = pressed[entry.action];
                e.key.keysym.sym = (SDL_Keycode)entry.code;
                e.key.keysym.scancode = Sdl().GetScancodeFromKey((SDL_Keycode)entry.code);
                break;
            case ScriptedInput::kText:
                e.type = SDL_TEXTINPUT;
                e.text.windowID = window;
                // The event holds a fixed array, so longer text is cut to fit, and a terminating
                // zero is always written.
                std::snprintf(e.text.text, sizeof(e.text.text), "%s", entry.text.c_str());
                break;
            case ScriptedInput::kButton:
                e.type = entry.action == 0 ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
                e.cbutton.which = (SDL_JoystickID)entry.id;
                e.cbutton.button = (Uint8)entry.code;
                e.cbutton.state = pressed[entry.action];
                break;
            case ScriptedInput::kAxis:
                e.type = SDL_CONTROLLERAXISMOTION;
                e.caxis.which = (SDL_JoystickID)entry.id;
                e.caxis.axis = (Uint8)entry.code;
                // Each side is scaled by its own limit, so -1 becomes -32768 and 1 becomes 32767,
                // both within 16 bits. The value is expected to lie between -1 and 1.
                e.caxis.value = (Sint16)std::lround(entry.value < 0 ? entry.value * 32768.0 : entry.value * 32767.0);
                break;
            case ScriptedInput::kFocus:
                e.type = SDL_WINDOWEVENT;
                e.window.windowID = window;
                e.window.event = entry.action == 0 ? SDL_WINDOWEVENT_FOCUS_LOST : SDL_WINDOWEVENT_FOCUS_GAINED;
                break;
            case ScriptedInput::kQuit:
                e.type = SDL_QUIT;
                break;
            case ScriptedInput::kScreen:
                // The extra screens are not the window system's: they join
                // the screen list as a test's screens do.
                if (entry.action == 0)
                {
                    // The list gets a plain pointer while m_ScriptScreens keeps ownership; moving
                    // the unique_ptr does not move the screen. Removal takes the latest scripted
                    // screen, out of the list first and then destroyed, and does nothing when
                    // there is none.
                    auto screen = std::make_unique<Screen>();
                    screen->SetBoundsSize({entry.x, entry.y});
                    AddScreenForTests(screen.get());
                    m_ScriptScreens.push_back(std::move(screen));
                }
                else if (!m_ScriptScreens.empty())
                {
                    RemoveScreenForTests(m_ScriptScreens.back().get());
                    m_ScriptScreens.pop_back();
                }
                return;
        }
        e.common.timestamp = Sdl().GetTicks();
        HandleEvent(&e, loop);
    }

    // Without a loop, scripted touches, keys, text and controller input still arrive, but focus
    // and quit entries have no effect.
    void WindowBackend::DeliverScriptedInput(HostLoop* loop)
    {
        if (m_Feeder == nullptr)
            return;
        for (const ScriptedInput& entry : m_Feeder->TakeDue())
            Inject(entry, loop);
    }

    void WindowBackend::PumpEvents(HostLoop& loop)
    {
        if ((m_Native != nullptr || m_Offscreen) && !m_Shown && m_Window != nullptr && m_Window->IsKeyAndVisible())
        {
            // Must be set before Present, which refuses frames until the window counts as shown.
            m_Shown = true;
            if (m_Native != nullptr)
            {
                Sdl().ShowWindow(Native(m_Native));
                WaitForFirstExpose();
            }
            // The launch screen goes on the window before the activation:
            // the start it schedules holds the main thread until the first
            // scene's first frame replaces it.
            Present();
            // The first show is the first activation, whether or not the
            // window system reports it.
            m_Active = true;
            loop.Activate();
        }
        DeliverScriptedInput(&loop);
        // Offscreen there is no event queue to poll; scripted input is all that arrives.
        if (m_Native == nullptr)
            return;
        SDL_Event event;
        // The loop is tested before each event, so after a quit the remaining events stay in the
        // queue instead of reaching an application that has stopped.
        while (!loop.IsStopped() && Sdl().PollEvent(&event))
        {
            NotePointer(&event);
            HandleEvent(&event, &loop);
        }
    }

    // Tracks where the pointer lies, in points, while the left button is up. Mouse events that SDL
    // makes from a finger are ignored, and leaving the window ends the resting state.
    void WindowBackend::NotePointer(const void* e)
    {
        const SDL_Event& event = *static_cast<const SDL_Event*>(e);
        switch (event.type)
        {
            case SDL_MOUSEMOTION:
                if (event.motion.which == SDL_TOUCH_MOUSEID)
                    return;
                m_RestingPointer = {(double)event.motion.x, (double)event.motion.y};
                m_PointerResting = (event.motion.state & SDL_BUTTON_LMASK) == 0;
                return;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                    return;
                // Held, the button is a touch; released, the pointer rests where it let go.
                m_RestingPointer = {(double)event.button.x, (double)event.button.y};
                m_PointerResting = event.type == SDL_MOUSEBUTTONUP;
                return;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_LEAVE)
                    m_PointerResting = false;
                return;
            default:
                return;
        }
    }

    // Answers in pixels with y measured from the bottom. At 800 by 600 points and scale 2, a
    // pointer at (100, 150) gives (200, 900). On false, x and y are left untouched.
    bool WindowBackend::GetRestingPointer(float& x, float& y) const
    {
        if (!m_PointerResting)
            return false;
        const Size points = GetWindowPointSize();
        if (!(points.width > 0 && points.height > 0))
            return false;
        const double scaleX = GetPixelWidth() / points.width, scaleY = GetPixelHeight() / points.height;
        x = (float)(m_RestingPointer.x * scaleX);
        y = (float)((points.height - m_RestingPointer.y) * scaleY);
        return true;
    }

    void WindowBackend::WaitForFirstExpose()
    {
        // The window system maps a window after the call that shows it, and
        // what is drawn before its first expose is lost. A second at most:
        // a window system that never reports it only delays the start.
        const uint32_t start = Sdl().GetTicks();
        // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFF0 to
        // 0x10 it gives 32.
        while (Sdl().GetTicks() - start < 1000)
        {
            Sdl().PumpEvents();
            SDL_Event events[16];
            // The events are looked at but not removed, so PumpEvents still handles them
            // afterwards.
            const int count = Sdl().PeepEvents(events, 16, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
            for (int i = 0; i < count; ++i)
                if (events[i].window.event == SDL_WINDOWEVENT_EXPOSED)
                    return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Closes a pass of the loop: puts the views on the window if no layer did, then decides
    // whether an offscreen run has its capture and may end.
    void WindowBackend::DidRunFrame(HostLoop& loop)
    {
        // A frame whose layer was presented is on the window already. Only
        // such frames count for the capture: passes of the loop without an
        // engine frame show the launch screen.
        const bool engineFrame = m_LayerPresented.exchange(false, std::memory_order_acq_rel);
        if (!engineFrame)
            Present();
        // A negative count means no hold. Once the capture is written and the gate is shut, each
        // pass asks the gate again and adds one if it is still shut. The run ends when the gate
        // opens, is removed, or has stayed shut for more than kMaxHeldFrames passes.
        if (m_HeldFrames >= 0)
        {
            const OffscreenEndGate gate = s_OffscreenEndGate.load();
            if (!gate || gate() || ++m_HeldFrames > kMaxHeldFrames)
            {
                m_HeldFrames = -1;
                loop.Terminate();
            }
            return;
        }
        // The count is raised last in the condition, so passes without an engine frame leave it
        // alone. With 3 frames asked for, the first two return here and the third goes on to the
        // capture.
        if (!m_Offscreen || m_CaptureFrames <= 0 || !engineFrame || ++m_PresentedFrames < m_CaptureFrames)
            return;
        // Zeroed before writing, so one request gives one attempt, even if the loop runs more
        // passes. A failed write ends the run at once without asking the gate.
        m_CaptureFrames = 0;
        if (!WriteCapture())
        {
            std::fprintf(stderr, "The offscreen frame cannot be written to %s\n", m_CapturePath.c_str());
            m_CaptureFailed = true;
            loop.Terminate();
            return;
        }
        // The capture is the frame asked for; the run goes on while the
        // gate holds it (frames the player's start-up still needs).
        const OffscreenEndGate gate = s_OffscreenEndGate.load();
        if (gate && !gate())
        {
            m_HeldFrames = 0;
            return;
        }
        loop.Terminate();
    }

    void WindowBackend::SetOffscreenEndGate(OffscreenEndGate gate) { s_OffscreenEndGate.store(gate); }

    // True means the frame was accepted: composed and swapped on a window, just marked for the
    // next read offscreen. It is refused without an attached window or before the first show.
    bool WindowBackend::Present()
    {
        if ((!m_Offscreen && (m_Native == nullptr || m_Surface == nullptr)) || m_Window == nullptr || !m_Shown)
            return false;
        // Offscreen no one sees a frame until it is read: composing each one
        // would copy the whole window for nothing, so the read composes the
        // last one presented.
        if (m_Offscreen)
        {
            m_ComposePending = true;
            return true;
        }
        return Compose();
    }

    bool WindowBackend::Compose()
    {
        // Created on first use and kept until Close. Version 3 is asked for first and 2 is the
        // fallback; when both fail, the next frame tries again.
        if (m_Context == nullptr)
        {
            // The composition's own context, sharing the chosen one's objects.
            m_Context = GLContext::Create(3);
            if (m_Context == nullptr)
                m_Context = GLContext::Create(2);
            if (m_Context == nullptr)
                return false;
        }
        // Remembered before the switch and restored at the end, so a layer that presents in the
        // middle of its own GL work finds its context current again. If there was none, none is
        // left current.
        GLContext* previous = GLContext::GetCurrent();
        if (!m_Context->MakeCurrent(m_Offscreen ? nullptr : m_Surface))
            return false;
        // GL does not share framebuffer objects between contexts, so this one is made in the
        // composition's context, and Close deletes it there too.
        if (m_Offscreen && m_OffscreenFramebuffer == 0)
        {
            // The window's stand-in, made in the composition's context.
            Gl().GenRenderbuffers(1, &m_OffscreenColor);
            Gl().BindRenderbuffer(GL_RENDERBUFFER, m_OffscreenColor);
            Gl().RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, m_OffscreenWidth, m_OffscreenHeight);
            Gl().GenFramebuffers(1, &m_OffscreenFramebuffer);
            Gl().BindFramebuffer(GL_FRAMEBUFFER, m_OffscreenFramebuffer);
            Gl().FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_OffscreenColor);
            Gl().BindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        // Pending layout is done first, so the frame shows the views at their new places.
        m_Window->LayoutIfNeeded();
        // Framebuffer 0 is the window surface itself. Offscreen the views are drawn into the
        // framebuffer that ReadOffscreenFrame reads, and there is nothing to swap.
        const bool composed = m_Compositor.Compose(*m_Window, m_Offscreen ? m_OffscreenFramebuffer : 0, GetPixelWidth(), GetPixelHeight());
        const bool swapped = m_Offscreen || SwapGLSurface(m_Surface);
        if (previous != nullptr)
            previous->MakeCurrent();
        else
            GLContext::ClearCurrent();
        return composed && swapped;
    }
}
