/*
 * Drives the window backend with synthetic SDL events and scripted input, then checks what reaches
 * the application delegate, the views and the pixels. A typical test opens a backend, attaches a
 * window to the main screen, pumps events through a host loop and compares recorded calls or
 * colours. Tests that need a real X server skip themselves unless the environment enables them,
 * while the offscreen test runs anywhere it can open its backend. GL state is shared between
 * tests, so each one shuts it down before opening and again after closing.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/AppShell/GLContext.h"
#include "Platform/AppShell/HostLoop.h"
#include "Platform/AppShell/InputScript.h"
#include "Platform/AppShell/PngImage.h"
#include "Platform/AppShell/Views.h"
#include "Platform/AppShell/WindowBackend.h"

// This file's own names: its test program compiles as one unit.
namespace WindowBackendTestsFile
{

using namespace appshell;

namespace
{
    // Collects the callbacks in one list, so their order across different handlers can be compared
    // in a single check. Several tests use it only because a HostLoop needs a delegate.
    struct LifeCycleRecorder : ApplicationDelegate
    {
        std::vector<std::string> events;
        bool DidFinishLaunching() override { events.push_back("launch"); return true; }
        void DidBecomeActive() override { events.push_back("active"); }
        void WillResignActive() override { events.push_back("resign"); }
        void DidEnterBackground() override { events.push_back("background"); }
        void WillEnterForeground() override { events.push_back("foreground"); }
        void DidReceiveMemoryWarning() override { events.push_back("memory"); }
        void WillTerminate() override { events.push_back("terminate"); }
    };

    // Feeds the loop one scripted event per pass, so the delegate calls caused by one event are
    // finished before the next arrives. The first pass pushes nothing, which lets launch and
    // activation come first. With six events, passes two to seven push them and the tenth asks the
    // loop to end, which bounds the run even if no event stops it.
    struct WindowEventSource : EventSource
    {
        WindowBackend& backend;
        std::vector<SDL_Event> script;
        size_t passes = 0;
        explicit WindowEventSource(WindowBackend& b) : backend(b) {}
        void PumpEvents(HostLoop& loop) override
        {
            // One scripted event a pass, through SDL's own queue.
            if (passes > 0 && passes - 1 < script.size())
                SDL_PushEvent(&script[passes - 1]);
            ++passes;
            backend.PumpEvents(loop);
            if (passes > script.size() + 3)
                loop.Terminate();
        }
    };

    SDL_Event WindowEvent(uint32_t window, uint8_t which)
    {
        // Zeroing the whole union leaves the fields not set here with defined values.
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window;
        e.window.event = which;
        return e;
    }

    bool WindowTestsEnabled()
    {
        // Only the presence of the variables counts, not their values. DISPLAY is needed as well
        // because the screenshot tools and the window talk to an X server.
        return std::getenv("VZ_WINDOW_TESTS") != nullptr && std::getenv("DISPLAY") != nullptr;
    }

    // The root window through xwd and netpbm: P6 pixels, rows top down.
    bool Screenshot(Image& shot, const std::string& pngPath)
    {
        // Only the converter's messages are dropped. Complaints from xwd still reach the test's
        // output.
        const std::string command = "xwd -silent -root | xwdtopnm 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return false;
        int w = 0, h = 0, max = 0;
        const bool header = std::fscanf(pipe, "P6 %d %d %d", &w, &h, &max) == 3 && (max == 255 || max == 65535);
        // Consumes the single whitespace byte between the header and the pixels. Left in the
        // stream, it would shift every sample by one byte.
        std::fgetc(pipe);
        const size_t bytesPerChannel = max == 65535 ? 2 : 1;
        // A failed header may leave sizes at zero or below, and the clamp then gives an empty
        // buffer instead of a huge one.
        std::vector<uint8_t> rgb((size_t)std::max(w, 0) * std::max(h, 0) * 3 * bytesPerChannel);
        const bool read = header && std::fread(rgb.data(), 1, rgb.size(), pipe) == rgb.size();
        // Closed before the result is examined so that both outcomes release the pipe. The exit
        // status is not used: a short pixel read is what signals failure.
        pclose(pipe);
        if (!read)
            return false;
        shot.width = w;
        shot.height = h;
        shot.rgba.resize((size_t)w * h * 4);
        for (size_t i = 0; i < (size_t)w * h; ++i)
        {
            for (int c = 0; c < 3; ++c)
            {
                // Index of the sample's first byte. The green of pixel 2 in a sixteen-bit image is
                // at (2 * 3 + 1) * 2 = 14. A sample of 0x8080, which is 32896, then becomes (32896
                // * 255 + 32767) / 65535 = 128, and even the largest sample stays within 32 bits.
                const size_t at = (i * 3 + c) * bytesPerChannel;
                // Sixteen-bit samples, big-endian, scaled back to eight.
                shot.rgba[i * 4 + c] = bytesPerChannel == 1 ? rgb[at]
                                                            : (uint8_t)((((unsigned)rgb[at] << 8 | rgb[at + 1]) * 255u + 32767u) / 65535u);
            }
            // The dump carries no alpha, so the picture is made opaque.
            shot.rgba[i * 4 + 3] = 255;
        }
        // The PNG is only there for a person to look at after a mismatch. Failing to encode or
        // open it does not fail the screenshot.
        std::vector<uint8_t> png;
        if (EncodePngImage(shot, png))
            if (FILE* f = std::fopen(pngPath.c_str(), "wb"))
            {
                std::fwrite(png.data(), 1, png.size(), f);
                std::fclose(f);
            }
        return true;
    }
}

TEST(WindowBackend, LifeCycleFollowsTheWindowsEvents)
{
    if (!WindowTestsEnabled())
        GTEST_SKIP() << "run on an X server by Platform/AppShell.WindowTestsUnderX";
    ShutdownGL();
    LifeCycleRecorder app;
    HostLoop loop(app);
    WindowBackend backend;
    std::string error;
    ASSERT_TRUE(backend.Open(320, 200, "life cycle", error)) << error;
    EXPECT_EQ(GetMainScreen().GetBoundsSize().width, 320);
    EXPECT_GT(GetMainScreen().GetMaximumFramesPerSecond(), 0);
    Window window(GetMainScreen());
    backend.Attach(&window);
    window.MakeKeyAndVisible();
    WindowEventSource source(backend);
    const uint32_t id = backend.GetWindowID();
    // The script needs the real window id, so it can only be built once the backend is open.
    source.script = {WindowEvent(id, SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(id, SDL_WINDOWEVENT_FOCUS_GAINED),
                     WindowEvent(id, SDL_WINDOWEVENT_MINIMIZED), WindowEvent(id, SDL_WINDOWEVENT_RESTORED)};
    SDL_Event low{};
    low.type = SDL_APP_LOWMEMORY;
    source.script.push_back(low);
    source.script.push_back(WindowEvent(id, SDL_WINDOWEVENT_CLOSE));
    EXPECT_EQ(loop.Run(source), 0);
    // The first two calls come from starting up. Losing focus gives resign and regaining it gives
    // active. Minimizing gives resign then background, and restoring gives foreground then active,
    // the mirror order. Low memory and closing add one call each.
    EXPECT_EQ(app.events, (std::vector<std::string>{"launch", "active", "resign", "active", "resign", "background",
                                                    "foreground", "active", "memory", "terminate"}));
    backend.Close();
    ShutdownGL();
}

// Offscreen a present only notes the frame: the read composes the window as
// it was presented, and a second read gives the same picture.
TEST(WindowBackend, AnOffscreenReadShowsThePresentedFrame)
{
    ShutdownGL();
    WindowBackend backend;
    std::string error;
    ASSERT_TRUE(backend.OpenOffscreen(32, 24, error)) << error;
    Window window(GetMainScreen());
    backend.Attach(&window);
    window.MakeKeyAndVisible();
    Image image;
    image.width = 32;
    image.height = 24;
    image.rgba.resize((size_t)32 * 24 * 4);
    for (size_t i = 0; i < image.rgba.size(); i += 4)
    {
        // Red encodes the column and green the row, so a flipped or shifted picture cannot match.
        // Byte 132 starts pixel 33, at column 1 and row 1, and gets red 8 and green 10. The
        // largest values, 31 * 8 = 248 and 23 * 10 = 230, still fit a byte.
        image.rgba[i] = (uint8_t)(i / 4 % 32 * 8);
        image.rgba[i + 1] = (uint8_t)(i / 4 / 32 * 10);
        image.rgba[i + 2] = 0x80;
        image.rgba[i + 3] = 0xFF;
    }
    ImageView view({{0, 0}, {32, 24}});
    // The view gets its own copy, so the local image remains an independent reference for the
    // comparison.
    view.SetImage(std::make_shared<Image>(image));
    window.AddSubview(&view);
    LifeCycleRecorder app;
    HostLoop loop(app);
    backend.PumpEvents(loop);
    ASSERT_TRUE(backend.Present());
    // The second read comes with no new present in between, so it shows that reading does not use
    // up or alter the frame.
    for (int read = 0; read < 2; ++read)
    {
        Image frame;
        ASSERT_TRUE(backend.ReadOffscreenFrame(frame));
        ASSERT_EQ(frame.rgba.size(), image.rgba.size());
        for (size_t i = 0; i < image.rgba.size(); ++i)
        {
            // Alpha is left out of the comparison, which is about the visible colours only.
            if (i % 4 == 3)
                continue;
            // One step of difference is allowed for rounding during composition.
            ASSERT_NEAR(frame.rgba[i], image.rgba[i], 1) << "read " << read << ", byte " << i;
        }
    }
    backend.Close();
    ShutdownGL();
}

TEST(WindowBackend, ScreenshotShowsTheComposedImageAtTheCentre)
{
    if (!WindowTestsEnabled())
        GTEST_SKIP() << "run on an X server by Platform/AppShell.WindowTestsUnderX";
    ShutdownGL();
    WindowBackend backend;
    std::string error;
    ASSERT_TRUE(backend.Open(256, 160, "composition", error)) << "error: " << error;
    Window window(GetMainScreen());
    backend.Attach(&window);
    window.MakeKeyAndVisible();
    Image image;
    image.width = 256;
    image.height = 160;
    image.rgba.resize((size_t)256 * 160 * 4);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 256; ++x)
        {
            // Red follows the column, green stretches the rows over 0 to 255 and blue follows the
            // diagonal. The centre pixel (128, 80) is therefore red 128, green 80 * 255 / 159 =
            // 128 and blue 208.
            uint8_t* p = &image.rgba[((size_t)y * 256 + x) * 4];
            p[0] = (uint8_t)x;
            p[1] = (uint8_t)(y * 255 / 159);
            p[2] = (uint8_t)((x + y) & 0xFF);
            p[3] = 255;
        }
    auto shared = std::make_shared<Image>(image);
    ImageView view({{0, 0}, {256, 160}});
    view.SetImage(shared);
    window.AddSubview(&view);
    LifeCycleRecorder app;
    HostLoop loop(app);
    backend.PumpEvents(loop);
    // The X server maps and shows the window asynchronously. Five presents 20 ms apart give it
    // time, with events pumped in between, before the screen is captured.
    for (int i = 0; i < 5; ++i)
    {
        SDL_Delay(20);
        backend.PumpEvents(loop);
        ASSERT_TRUE(backend.Present());
    }
    int wx = 0, wy = 0;
    // The screenshot covers the whole root window, so the window's position is needed to find its
    // pixels.
    SDL_GetWindowPosition(SDL_GetWindowFromID(backend.GetWindowID()), &wx, &wy);
    Image shot;
    const std::string png = std::string(::testing::TempDir()) + "window-composition.png";
    ASSERT_TRUE(Screenshot(shot, png)) << "xwd or xwdtopnm failed";
    // Nine points around the centre, at most 20 columns and 10 rows away, stay well clear of the
    // window's edges.
    for (int dy : {-10, 0, 10})
        for (int dx : {-20, 0, 20})
        {
            const int x = 128 + dx, y = 80 + dy;
            // With the window at (100, 50), the centre pixel (128, 80) is looked up at (228, 130)
            // on the screen.
            const int sx = wx + x, sy = wy + y;
            // Part of the window may lie off the screen, so the position is checked before it is
            // used as an index.
            ASSERT_TRUE(sx >= 0 && sy >= 0 && sx < shot.width && sy < shot.height);
            // A tolerance of 2 absorbs rounding, while a sideways shift of three columns would
            // already show in red.
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(shot.rgba[((size_t)sy * shot.width + sx) * 4 + c], image.rgba[((size_t)y * 256 + x) * 4 + c], 2)
                    << "pixel " << x << "," << y << " channel " << c << " (screenshot " << png << ")";
        }
    backend.Close();
    ShutdownGL();
}

namespace
{
    // What a view hears of its touches.
    struct TouchRecordingView : View
    {
        using View::View;
        // One touch as it was at the moment of the call. The same touch object is reported again
        // as it moves, so its position and tap count are copied here, while the pointer is kept to
        // compare identity.
        struct Heard
        {
            // Which override was called: 0 began, 1 moved, 3 ended, 4 cancelled.
            int handler;
            TouchPtr touch;
            Point location, previous;
            int tapCount;
            // Number of touches in the whole event, which can exceed those delivered in this call.
            size_t all;
        };
        std::vector<Heard> heard;
        // Adds one entry per touch in the set, so a call carrying two touches would leave two
        // entries.
        void Record(int handler, const TouchSet& touches, const TouchEvent& event)
        {
            for (const TouchPtr& t : touches)
                heard.push_back({handler, t, t->location, t->previousLocation, t->tapCount, event.allTouches.size()});
        }
        void TouchesBegan(const TouchSet& t, const TouchEvent& e) override { Record(0, t, e); }
        void TouchesMoved(const TouchSet& t, const TouchEvent& e) override { Record(1, t, e); }
        void TouchesEnded(const TouchSet& t, const TouchEvent& e) override { Record(3, t, e); }
        void TouchesCancelled(const TouchSet& t, const TouchEvent& e) override { Record(4, t, e); }
    };

    // The click count defaults to a single click. The touch test passes 2 and expects it back as
    // the tap count.
    SDL_Event MouseButton(uint32_t window, bool down, uint8_t button, int x, int y, uint8_t clicks = 1)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = window;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = clicks;
        e.button.x = x;
        e.button.y = y;
        return e;
    }

    // The state is the mask of buttons held during the motion, with 0 meaning that the pointer
    // merely hovers.
    SDL_Event MouseMotion(uint32_t window, uint32_t state, int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window;
        e.motion.state = state;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }

    // SDL gives finger positions as fractions of the window, not as points: 0.5 across a width of
    // 320 is 160.
    SDL_Event Finger(uint32_t window, uint32_t type, float x, float y)
    {
        SDL_Event e{};
        e.type = type;
        e.tfinger.windowID = window;
        // Device and finger ids are fixed, so a down and a later up belong to the same finger.
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = 3;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.pressure = 0.5f;
        return e;
    }
}

TEST(WindowBackend, TheLeftButtonAndFingersAreTouchesOfTheViewUnderThem)
{
    if (!WindowTestsEnabled())
        GTEST_SKIP() << "run on an X server by Platform/AppShell.WindowTestsUnderX";
    ShutdownGL();
    WindowBackend backend;
    std::string error;
    ASSERT_TRUE(backend.Open(320, 200, "touches", error)) << error;
    Window window(GetMainScreen());
    backend.Attach(&window);
    // The view covers x from 40 to 240 and y from 30 to 130 of the window. Its offset turns the
    // window point (60, 50) into (20, 20), and the finger's (160, 100) into (120, 70).
    TouchRecordingView view({{40, 30}, {200, 100}});
    window.AddSubview(&view);
    window.MakeKeyAndVisible();
    LifeCycleRecorder app;
    HostLoop loop(app);
    backend.PumpEvents(loop);
    const uint32_t id = backend.GetWindowID();
    const SDL_Event script[] = {
        MouseMotion(id, 0, 60, 50),                       // no button: no touch
        MouseButton(id, true, SDL_BUTTON_LEFT, 60, 50, 2), // began at (20, 20) of the view
        MouseButton(id, true, SDL_BUTTON_RIGHT, 80, 50),   // other buttons are nothing
        MouseMotion(id, SDL_BUTTON_LMASK, 70, 50),
        Finger(id, SDL_FINGERDOWN, 0.5f, 0.5f),            // (160, 100) of the window
        Finger(id, SDL_FINGERUP, 0.5f, 0.5f),
        MouseButton(id, false, SDL_BUTTON_LEFT, 70, 50),
    };
    // SDL_PushEvent copies the event into its queue but takes a non-const pointer, hence the copy
    // of each constant entry. A single pump then has to work through all seven.
    for (SDL_Event e : script)
        SDL_PushEvent(&e);
    backend.PumpEvents(loop);
    // Seven events give five calls, since the hover and the right press produce none.
    ASSERT_EQ(view.heard.size(), 5u);
    const TouchPtr mouse = view.heard[0].touch;
    const TouchPtr finger = view.heard[2].touch;
    EXPECT_NE(mouse, finger);
    // The last field counts the event's touches. It is 2 for both finger calls because the mouse
    // button is still held, and the final 1 shows that an ending touch still counts itself.
    struct Expected
    {
        int handler;
        TouchPtr touch;
        double x, y;
        size_t all;
    } expected[] = {{0, mouse, 20, 20, 1}, {1, mouse, 30, 20, 1}, {0, finger, 120, 70, 2}, {3, finger, 120, 70, 2},
                    {3, mouse, 30, 20, 1}};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(view.heard[i].handler, expected[i].handler) << i;
        EXPECT_EQ(view.heard[i].touch, expected[i].touch) << i;
        EXPECT_EQ(view.heard[i].location.x, expected[i].x) << i;
        EXPECT_EQ(view.heard[i].location.y, expected[i].y) << i;
        EXPECT_EQ(view.heard[i].all, expected[i].all) << i;
    }
    EXPECT_EQ(view.heard[0].tapCount, 2);
    // The move's previous position is where the press was.
    EXPECT_EQ(view.heard[1].previous.x, 20);
    EXPECT_EQ(mouse->type, 0);
    EXPECT_EQ(mouse->force, 0.0);
    // A finger's force is the pressure from its event, whereas the mouse has none.
    EXPECT_EQ(finger->force, 0.5);
    EXPECT_EQ(mouse->view, &view);
    EXPECT_TRUE(backend.GetActiveTouches().empty());

    // The feeder's entries take the same path on the next pump.
    InputFeeder feeder;
    // Both entries are due at time 0. Finger positions in a script are window points, unlike the
    // fractions in SDL's events.
    ASSERT_TRUE(feeder.Load("0 mouse down 60 50\n0 finger down 0 10 10\n"));
    backend.SetInputFeeder(&feeder);
    view.heard.clear();
    backend.PumpEvents(loop);
    ASSERT_EQ(view.heard.size(), 1u) << "the finger at (10, 10) is outside the view";
    EXPECT_EQ(view.heard[0].handler, 0);
    EXPECT_EQ(view.heard[0].location.x, 20);
    // The finger that missed the view is still tracked as an active touch beside the mouse.
    EXPECT_EQ(backend.GetActiveTouches().size(), 2u);
    // The feeder is declared after the backend and so is destroyed before it. Detaching it keeps
    // the backend from holding a pointer to a dead object.
    backend.SetInputFeeder(nullptr);
    backend.Close();
    ShutdownGL();
}

// The mouse's pointer between presses rests where it moved or let go (pixels
// from the lower left); a held button, the pointer leaving the window and
// scripted input leave none.
TEST(WindowBackend, ThePointerRestsWhereItMovedOrLetGoWithNoButtonHeld)
{
    if (!WindowTestsEnabled())
        GTEST_SKIP() << "run on an X server by Platform/AppShell.WindowTestsUnderX";
    ShutdownGL();
    WindowBackend backend;
    std::string error;
    ASSERT_TRUE(backend.Open(320, 200, "pointer", error)) << error;
    Window window(GetMainScreen());
    backend.Attach(&window);
    window.MakeKeyAndVisible();
    LifeCycleRecorder app;
    HostLoop loop(app);
    backend.PumpEvents(loop);
    const uint32_t id = backend.GetWindowID();
    // Pixels per window point. It differs from 1 where the drawable is larger than the window.
    const double scale = backend.GetPixelWidth() / 320.0;
    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.windowID = id;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    // The steps form one sequence and each starts from the state the previous one left. The right
    // press, for example, expects (70, 40) because that is where the left button was released.
    const struct
    {
        const char* what;
        SDL_Event event;
        bool rests;
        double x, y; // window points
    } steps[] = {
        // (The server's own pointer may lie over the window as it maps.)
        {"off the window", leave, false, 0, 0},
        {"moved, no button", MouseMotion(id, 0, 60, 50), true, 60, 50},
        {"pressed", MouseButton(id, true, SDL_BUTTON_LEFT, 60, 50), false, 0, 0},
        {"dragged", MouseMotion(id, SDL_BUTTON_LMASK, 70, 50), false, 0, 0},
        {"let go", MouseButton(id, false, SDL_BUTTON_LEFT, 70, 40), true, 70, 40},
        {"a right press", MouseButton(id, true, SDL_BUTTON_RIGHT, 90, 40), true, 70, 40},
        {"left the window", leave, false, 0, 0},
        {"back over it", MouseMotion(id, 0, 10, 190), true, 10, 190},
    };
    float x = -1, y = -1;
    for (const auto& step : steps)
    {
        SDL_Event e = step.event;
        SDL_PushEvent(&e);
        backend.PumpEvents(loop);
        // Stops at the first wrong answer, since the later steps depend on this state.
        ASSERT_EQ(backend.GetRestingPointer(x, y), step.rests) << step.what;
        if (!step.rests)
            continue;
        EXPECT_FLOAT_EQ(x, (float)(step.x * scale)) << step.what;
        // Events count y from the top and the resting pointer from the bottom. The point y = 190
        // in a height of 200 gives 10 times the scale.
        EXPECT_FLOAT_EQ(y, (float)((200 - step.y) * scale)) << step.what;
    }
    // Scripted input is no pointer of the window system's, but its touch
    // takes the mouse position over until the pointer moves again.
    InputFeeder feeder;
    // Press and release arrive in the same pump, so no button is held afterwards. That nothing
    // rests therefore comes from the input being scripted.
    ASSERT_TRUE(feeder.Load("0 mouse down 100 20\n0 mouse up 100 20\n"));
    backend.SetInputFeeder(&feeder);
    backend.PumpEvents(loop);
    EXPECT_FALSE(backend.GetRestingPointer(x, y));
    backend.SetInputFeeder(nullptr);
    // A real motion event makes the pointer rest again, now at the new place.
    SDL_Event moved = MouseMotion(id, 0, 30, 20);
    SDL_PushEvent(&moved);
    backend.PumpEvents(loop);
    ASSERT_TRUE(backend.GetRestingPointer(x, y));
    EXPECT_FLOAT_EQ(x, (float)(30 * scale));
    backend.Close();
    ShutdownGL();
}

}  // namespace WindowBackendTestsFile
