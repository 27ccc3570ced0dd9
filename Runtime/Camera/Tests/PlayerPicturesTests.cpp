#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/opengles/Tests/GlesPictureSupport.h"
#include "testing/ScratchFolders.h"

// The player executable's pictures: `vezoz-player` started offscreen
// ("-offscreen <png> <frames>") on the render-check data and on the game's
// own data, and, under an X server, the same data in a window. The first
// scene's reference is Runtime/Camera/Tests/data/first-scene.png; after a
// change to what "level0" shows, run this test program with
// VZ_REGENERATE_FIRST_SCENE=1 to write it again from the offscreen frame,
// and look at the new image before committing it.

namespace PlayerPicturesTestsFile
{
    namespace fs = std::filesystem;

    // Frames presented before the picture: the first present comes before
    // the first scene has loaded.
    constexpr int kFrames = 3;

    struct Picture
    {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgba;
        const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
    };

    bool ReadPicture(const std::string& path, Picture& picture)
    {
        return GlesPictureSupport::ReadPNG(path, picture.width, picture.height, picture.rgba, false);
    }

    bool WritePicture(const std::string& path, const Picture& picture)
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = png_uint_32(picture.width);
        image.height = png_uint_32(picture.height);
        image.format = PNG_FORMAT_RGBA;
        return png_image_write_to_file(&image, path.c_str(), 0, picture.rgba.data(), 0, nullptr) != 0;
    }

    // A folder standing for the player's bundle: the executable beside a
    // "Data" link to the given data.
    std::string MakeBundle(const std::string& name, const std::string& data)
    {
        // In the test's own folder, kept when the test fails.
        const fs::path bundle = TestScratch::TestFolder() / ("player-pictures-" + name);
        fs::remove_all(bundle);
        fs::create_directories(bundle);
        std::error_code error;
        fs::create_hard_link(VZ_PLAYER_EXECUTABLE, bundle / "vezoz-player", error);
        if (error)
            fs::copy_file(VZ_PLAYER_EXECUTABLE, bundle / "vezoz-player");
        fs::create_directory_symlink(data, bundle / "Data");
        return bundle.string();
    }

    // Frames until the start screen offers its button (the sign-in, its
    // two seconds' pause and the game's set-up).
    constexpr int kStartScreenReadyFrames = 240;

    bool RunOffscreen(const std::string& bundle, Picture& frame, int frames = kFrames)
    {
        const std::string png = bundle + "/offscreen.png";
        const std::string command = "LIBGL_ALWAYS_SOFTWARE=1 '" + bundle + "/vezoz-player' -offscreen '" + png + "' " +
                                    std::to_string(frames) + " > '" + bundle + "/offscreen.log' 2>&1";
        return std::system(command.c_str()) == 0 && ReadPicture(png, frame);
    }

    bool WindowTestsEnabled()
    {
        return std::getenv("VZ_WINDOW_TESTS") != nullptr && std::getenv("DISPLAY") != nullptr;
    }

    // The player in its window: once the log shows the line that says the
    // first scene runs, the window has the given size and a few frames later
    // (a shot of one flat colour is taken again), the window's part of the
    // screen is shot through xwd and netpbm (the window itself has an alpha
    // visual netpbm misreads), then the player is sent SIGTERM and must end
    // with status 0.
    bool RunInWindow(const std::string& bundle, const std::string& readyLine, int width, int height, Picture& shot)
    {
        const std::string log = bundle + "/window.log", png = bundle + "/window.png";
        std::ostringstream script;
        script << "LIBGL_ALWAYS_SOFTWARE=1 '" << bundle << "/vezoz-player' > '" << log << "' 2>&1 & pid=$!\n"
               << "for i in $(seq 1 600); do grep -q '" << readyLine << "' '" << log << "' 2>/dev/null && break; sleep 0.1; done\n"
               // A loaded machine can log the line before the window has its
               // size: wait for it (up to 30 s), then a second for its frame.
               << "for i in $(seq 1 300); do\n"
               << "  id=$(xwininfo -root -tree | awk '/\"Vezoz Player\"/ {print $1; exit}')\n"
               << "  set -- $(xwininfo -id \"$id\" 2>/dev/null | awk '/Absolute upper-left|Width:|Height:/ {print $NF}')\n"
               << "  [ \"$3\" = " << width << " ] && [ \"$4\" = " << height << " ] && break; sleep 0.1\n"
               << "done\nsleep 1\n"
               // Shot again while it shows one flat colour (no frame drawn yet), up to 30 s.
               << "for i in $(seq 1 60); do\n"
               << "  xwd -silent -root | xwdtopnm 2>/dev/null | pnmcut $1 $2 $3 $4 > '" << bundle << "/window.pnm'\n"
               << "  [ \"$(ppmhist -noheader '" << bundle << "/window.pnm' | wc -l)\" -gt 1 ] && break; sleep 0.5\n"
               << "done\n"
               << "pnmtopng '" << bundle << "/window.pnm' > '" << png << "'\n"
               << "shot=$?\nkill -TERM $pid\nwait $pid || exit 1\nexit $shot\n";
        const std::string scriptPath = bundle + "/window.sh";
        std::ofstream(scriptPath) << script.str();
        return std::system(("sh '" + scriptPath + "'").c_str()) == 0 && ReadPicture(png, shot);
    }

    // The X client calls that resize a window as a user's window manager
    // would, taken from the X library at run time: its header's macros
    // would reach every test file of this program.
    class XClient
    {
    public:
        XClient()
        {
            m_Library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
            if (m_Library == nullptr)
                return;
            m_Open = reinterpret_cast<void* (*)(const char*)>(dlsym(m_Library, "XOpenDisplay"));
            m_Close = reinterpret_cast<int (*)(void*)>(dlsym(m_Library, "XCloseDisplay"));
            m_MoveResize = reinterpret_cast<int (*)(void*, unsigned long, int, int, unsigned, unsigned)>(dlsym(m_Library, "XMoveResizeWindow"));
            m_Sync = reinterpret_cast<int (*)(void*, int)>(dlsym(m_Library, "XSync"));
            if (m_Open != nullptr && m_Close != nullptr && m_MoveResize != nullptr && m_Sync != nullptr)
                m_Display = m_Open(nullptr);
        }
        ~XClient()
        {
            if (m_Display != nullptr)
                m_Close(m_Display);
            if (m_Library != nullptr)
                dlclose(m_Library);
        }
        XClient(const XClient&) = delete;
        XClient& operator=(const XClient&) = delete;
        bool Ok() const { return m_Display != nullptr; }
        void MoveResize(unsigned long window, int x, int y, int width, int height)
        {
            m_MoveResize(m_Display, window, x, y, (unsigned)width, (unsigned)height);
            m_Sync(m_Display, 0);
        }

    private:
        void* m_Library = nullptr;
        void* m_Display = nullptr;
        void* (*m_Open)(const char*) = nullptr;
        int (*m_Close)(void*) = nullptr;
        int (*m_MoveResize)(void*, unsigned long, int, int, unsigned, unsigned) = nullptr;
        int (*m_Sync)(void*, int) = nullptr;
    };

    // The X screen's size; false when it cannot be read.
    bool XScreenSize(int& width, int& height)
    {
        FILE* pipe = popen("xwininfo -root | awk '/Width:|Height:/ {print $NF}'", "r");
        if (pipe == nullptr)
            return false;
        const bool read = std::fscanf(pipe, "%d %d", &width, &height) == 2;
        pclose(pipe);
        return read;
    }

    // The player's window on the X server, by the name it is shown under; 0
    // when there is none. Its position and size come through the out values.
    unsigned long FindPlayerWindow(int& x, int& y, int& width, int& height)
    {
        FILE* pipe = popen("id=$(xwininfo -root -tree | awk '/\"Vezoz Player\"/ {print $1; exit}'); [ -n \"$id\" ] && "
                           "echo $id $(xwininfo -id $id | awk '/Absolute upper-left|Width:|Height:/ {print $NF}')",
                           "r");
        if (pipe == nullptr)
            return 0;
        char id[64] = {};
        const bool read = std::fscanf(pipe, "%63s %d %d %d %d", id, &x, &y, &width, &height) == 5;
        pclose(pipe);
        return read ? std::strtoul(id, nullptr, 0) : 0;
    }

    // The window's part of the screen through xwd and netpbm (the window
    // itself has an alpha visual netpbm misreads).
    bool ShootWindow(const std::string& png, int x, int y, int width, int height, Picture& shot)
    {
        const std::string command = "xwd -silent -root | xwdtopnm 2>/dev/null | pnmcut " + std::to_string(x) + " " + std::to_string(y) + " " +
                                    std::to_string(width) + " " + std::to_string(height) + " | pnmtopng > '" + png + "'";
        return std::system(command.c_str()) == 0 && ReadPicture(png, shot);
    }

    // The worst difference of a channel's mean over blocks of 40 x 40 pixels
    // of the reference and the same part of a picture of another size (the
    // reference stretched over it): a stretched copy of the same frame keeps
    // every block's mean within a few steps, while a frame without its scene,
    // or black, is far off where the scene has its shapes. -1 when either
    // picture is empty.
    int WorstBlockDifference(const Picture& reference, const Picture& shot)
    {
        constexpr int kBlock = 40;
        if (reference.width < kBlock || reference.height < kBlock || shot.width <= 0 || shot.height <= 0)
            return -1;
        int worst = 0;
        for (int by = 0; by + kBlock <= reference.height; by += kBlock)
            for (int bx = 0; bx + kBlock <= reference.width; bx += kBlock)
            {
                const int sx0 = bx * shot.width / reference.width, sx1 = std::max(sx0 + 1, (bx + kBlock) * shot.width / reference.width);
                const int sy0 = by * shot.height / reference.height, sy1 = std::max(sy0 + 1, (by + kBlock) * shot.height / reference.height);
                for (int c = 0; c < 3; ++c)
                {
                    double a = 0, b = 0;
                    for (int y = by; y < by + kBlock; ++y)
                        for (int x = bx; x < bx + kBlock; ++x)
                            a += reference.At(x, y)[c];
                    for (int y = sy0; y < sy1; ++y)
                        for (int x = sx0; x < sx1; ++x)
                            b += shot.At(x, y)[c];
                    a /= double(kBlock) * kBlock;
                    b /= double(sx1 - sx0) * (sy1 - sy0);
                    worst = std::max(worst, int(std::lround(std::fabs(a - b))));
                }
            }
        return worst;
    }

    // The worst channel difference of two pictures of one size, leaving out
    // the pixels the mask refuses; -1 when the sizes differ.
    template<class Mask>
    int WorstDifference(const Picture& a, const Picture& b, Mask counts)
    {
        if (a.width != b.width || a.height != b.height)
            return -1;
        int worst = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (counts(x, y))
                    for (int c = 0; c < 3; ++c)
                        worst = std::max(worst, std::abs(int(a.At(x, y)[c]) - int(b.At(x, y)[c])));
        return worst;
    }

    struct Rect
    {
        int x0, y0, x1, y1;
        bool Contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
        // A pixel whose centre lies less than one pixel from an edge.
        bool NearEdge(int x, int y) const
        {
            const bool inOuter = x >= x0 - 1 && x <= x1 && y >= y0 - 1 && y <= y1;
            const bool inInner = x > x0 && x < x1 - 1 && y > y0 && y < y1 - 1;
            return inOuter && !inInner;
        }
    };

    // The render-check scene as its camera sees it: orthographic of size 1
    // on the 64 x 64 screen (32 pixels a unit), the unit cube at the origin
    // facing it and the builder's sprite renderers around it, each shape
    // computed from its texels, colours and blend (pictures run top-down).
    struct RenderCheckView
    {
        static constexpr int kSide = 64;
        static constexpr float kOrthographicSize = 1.0f;
        static constexpr float kCubeHalfExtent = 0.5f;
        static constexpr uint8_t kBackground[3] = {51, 102, 153};
        static constexpr uint8_t kCube[3] = {230, 128, 26};
        static constexpr uint8_t kSprite[3] = {26, 204, 77};
        static constexpr uint8_t kQuad[3] = {204, 51, 179};
        static constexpr uint8_t kCheckerEven[3] = {240, 240, 240};
        static constexpr uint8_t kCheckerOdd[3] = {20, 40, 120};
        static constexpr uint8_t kBlended[4] = {255, 64, 0, 128};
        static constexpr uint8_t kGlyph[3] = {255, 204, 51};
        static constexpr uint8_t kUI[3] = {255, 0, 102};
        static constexpr Rect kSpriteRect{4, 52, 12, 60}, kQuadRect{4, 4, 12, 12}, kCheckerRect{48, 2, 60, 14},
            kBlendedRect{54, 8, 62, 16}, kGlyphRect{52, 52, 60, 60}, kUIRect{28, 52, 36, 60};

        Rect cube{};
        RenderCheckView()
        {
            const float pixelsPerUnit = kSide / (2.0f * kOrthographicSize);
            const int lo = int(kSide * 0.5f - kCubeHalfExtent * pixelsPerUnit), hi = int(kSide * 0.5f + kCubeHalfExtent * pixelsPerUnit);
            cube = Rect{lo, lo, hi, hi};
        }
        bool AwayFromEdges(int x, int y) const
        {
            for (const Rect& r : {cube, kSpriteRect, kQuadRect, kCheckerRect, kBlendedRect, kGlyphRect, kUIRect})
                if (r.NearEdge(x, y))
                    return false;
            return true;
        }
        // Where rounding of the blend may give one either way.
        bool Blended(int x, int y) const { return kBlendedRect.Contains(x, y); }
        // Texel (tx, ty) of a 4 x 4 texture over a rectangle; ty counts up
        // from the bottom row, as the texture's rows do.
        static void Texel(const Rect& r, int x, int y, int& tx, int& ty)
        {
            tx = (x - r.x0) * 4 / (r.x1 - r.x0);
            ty = (r.y1 - 1 - y) * 4 / (r.y1 - r.y0);
        }
        void Colour(int x, int y, uint8_t* out) const
        {
            int tx = 0, ty = 0;
            std::copy_n(kBackground, 3, out);
            if (cube.Contains(x, y))
                std::copy_n(kCube, 3, out);
            if (kQuadRect.Contains(x, y))
                std::copy_n(kQuad, 3, out);
            if (kCheckerRect.Contains(x, y))
            {
                Texel(kCheckerRect, x, y, tx, ty);
                std::copy_n((tx + ty) % 2 == 0 ? kCheckerEven : kCheckerOdd, 3, out);
            }
            if (kSpriteRect.Contains(x, y))
                std::copy_n(kSprite, 3, out);
            // The sprite shader premultiplies and blends one / one minus
            // source alpha.
            if (kBlendedRect.Contains(x, y))
            {
                const float a = kBlended[3] / 255.0f;
                for (int c = 0; c < 3; ++c)
                    out[c] = uint8_t(std::lround(kBlended[c] * a + out[c] * (1.0f - a)));
            }
            // The glyph covers its left column and bottom row.
            if (kGlyphRect.Contains(x, y))
            {
                Texel(kGlyphRect, x, y, tx, ty);
                if (tx == 0 || ty == 0)
                    std::copy_n(kGlyph, 3, out);
            }
            if (kUIRect.Contains(x, y))
                std::copy_n(kUI, 3, out);
        }
        Picture Reference() const
        {
            Picture picture;
            picture.width = picture.height = kSide;
            picture.rgba.resize(size_t(kSide) * kSide * 4);
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                {
                    uint8_t* out = &picture.rgba[(size_t(y) * kSide + x) * 4];
                    Colour(x, y, out);
                    out[3] = 255;
                }
            return picture;
        }
    };

    // Compares a frame with a reference pixel by pixel with the tolerance
    // the function gives (-1: not compared); on a mismatch writes the frame
    // and a difference image (16 times the difference) as <name>.png and
    // <name>-diff.png in the test's output folder and says where.
    template<class Tolerance>
    ::testing::AssertionResult MatchesPicture(const std::string& name, const Picture& frame, const Picture& reference, Tolerance tolerance)
    {
        if (frame.width != reference.width || frame.height != reference.height)
            return ::testing::AssertionFailure() << name << ": " << frame.width << " x " << frame.height << " against "
                                                 << reference.width << " x " << reference.height;
        Picture diff = frame;
        int bad = 0, worstX = 0, worstY = 0, worst = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
            {
                uint8_t* d = &diff.rgba[(size_t(y) * frame.width + x) * 4];
                const int allowed = tolerance(x, y);
                int largest = 0;
                for (int c = 0; c < 3; ++c)
                {
                    const int delta = std::abs(int(frame.At(x, y)[c]) - int(reference.At(x, y)[c]));
                    largest = std::max(largest, delta);
                    d[c] = uint8_t(std::min(255, delta * 16));
                }
                d[3] = 255;
                if (allowed >= 0 && largest > allowed)
                {
                    if (bad++ == 0 || largest > worst)
                        worst = largest, worstX = x, worstY = y;
                }
            }
        if (bad == 0)
            return ::testing::AssertionSuccess();
        const std::string base = (fs::path(::testing::TempDir()) / name).string();
        WritePicture(base + ".png", frame);
        WritePicture(base + "-diff.png", diff);
        return ::testing::AssertionFailure() << name << ": " << bad << " pixels beyond the tolerance, the worst " << worst << " at (" << worstX
                                             << ", " << worstY << "); see " << base << ".png and " << base << "-diff.png";
    }

    const std::string kFirstSceneReference = std::string(VZ_TEST_DATA_DIR) + "/first-scene.png";
    const std::string kRenderCheckReference = VZ_RENDER_CHECK_REFERENCE;

    // The render-check scene at each device level the player can choose
    // (its data names OpenGL ES 3 or only OpenGL ES 2): the frame shows the
    // shapes the test computes, and equals the kept reference
    // (tools/PlayerDataBuilder/Tests/data/render-check.png) within 1 where
    // a blend rounds and exactly elsewhere, edges left out of neither. Run
    // with VZ_REGENERATE_RENDER_CHECK=1 to write the reference again from the
    // level-2 frame; look at it before committing it.
    struct RenderCheckLevel
    {
        const char* name;
        const char* data;
        // The device's line in the player's log.
        const char* device;
    };

    void PrintTo(const RenderCheckLevel& level, std::ostream* out) { *out << level.name; }

    class RenderCheckScene : public ::testing::TestWithParam<RenderCheckLevel>
    {
    };

    // The cube of a loaded scene, on the window's back buffer: both the
    // scene's culling mask and the back buffer's depth clear are on the way.
    TEST_P(RenderCheckScene, FirstFrameOffscreenShowsTheComputedShapesAndTheReference)
    {
        const RenderCheckLevel& level = GetParam();
        Picture frame, reference;
        const std::string bundle = MakeBundle(std::string("render-check-") + level.name, level.data);
        ASSERT_TRUE(RunOffscreen(bundle, frame)) << "see " << bundle;
        std::ifstream log(bundle + "/offscreen.log");
        const std::string logText((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_NE(logText.find(level.device), std::string::npos) << bundle << "/offscreen.log";
        const RenderCheckView view;
        EXPECT_TRUE(MatchesPicture(std::string("render-check-computed-") + level.name, frame, view.Reference(),
                                   [&](int x, int y) { return !view.AwayFromEdges(x, y) ? -1 : view.Blended(x, y) ? 1 : 0; }));
        if (std::getenv("VZ_REGENERATE_RENDER_CHECK") != nullptr && std::string(level.name) == "level2")
        {
            ASSERT_TRUE(WritePicture(kRenderCheckReference, frame));
        }
        ASSERT_TRUE(ReadPicture(kRenderCheckReference, reference)) << kRenderCheckReference;
        EXPECT_TRUE(MatchesPicture(std::string("render-check-") + level.name, frame, reference,
                                   [&](int x, int y) { return !view.AwayFromEdges(x, y) || view.Blended(x, y) ? 1 : 0; }));
    }

    INSTANTIATE_TEST_SUITE_P(PlayerPictures, RenderCheckScene,
                             ::testing::Values(RenderCheckLevel{"level2", VZ_RENDER_CHECK_DATA_DIR, "Context level  <OpenGL ES 3.0>"},
                                               RenderCheckLevel{"level1", VZ_RENDER_CHECK_LEVEL1_DATA_DIR, "Context level  <OpenGL ES 2.0>"}),
                             [](const ::testing::TestParamInfo<RenderCheckLevel>& info) { return std::string(info.param.name); });

    // The render-check scene with Metal first in its API list: the player
    // takes the Metal device over the stand-in, which draws nothing and
    // validates every call. 60 frames each present the main display's
    // drawable (but the one drawn over the surface the game's view rebuilds
    // at start, which is left unpresented on purpose), every renderer of the scene (the cube and six sprites) is a
    // draw of the last frame, the stand-in counted no broken rule and the
    // run logs nothing amiss.
    TEST(PlayerPictures, MetalRunPresentsEveryFrameAndDrawsTheSceneWithoutValidationErrors)
    {
        const std::string bundle = MakeBundle("render-check-metal", VZ_RENDER_CHECK_METAL_DATA_DIR);
        const std::string log = bundle + "/offscreen.log";
        const std::string command = "'" + bundle + "/vezoz-player' -offscreen '" + bundle + "/offscreen.png' 60 > '" + log + "' 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << "see " << log;
        std::ifstream in(log);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("Initializing Metal device caps: "), std::string::npos) << log;
        const size_t at = text.find("Metal: ");
        ASSERT_NE(at, std::string::npos) << log;
        unsigned long long frames = 0, presented = 0, unpresented = 0, draws = 0;
        ASSERT_EQ(std::sscanf(text.c_str() + at, "Metal: %llu frames, %llu drawables presented, %llu left unpresented, %llu draws in the last frame",
                              &frames, &presented, &unpresented, &draws),
                  4)
            << log;
        EXPECT_GE(presented, 60u) << log;
        EXPECT_EQ(unpresented, 1u) << "the start's rebuilt surface; " << log;
        EXPECT_EQ(presented + unpresented, frames) << "a present per frame; " << log;
        EXPECT_EQ(draws, 7u) << log;
        EXPECT_NE(text.find("Metal stand-in: 0 validation errors\n"), std::string::npos) << log;
        // Every logged error and warning carries its file line.
        EXPECT_EQ(text.find("(Filename:"), std::string::npos) << "the run logs no error or warning; " << log;
    }

    TEST(PlayerPictures, FirstSceneOffscreenMatchesTheReference)
    {
        const std::string bundle = MakeBundle("first-scene", VZ_PLAYER_DATA_DIR);
        Picture frame, reference;
        ASSERT_TRUE(RunOffscreen(bundle, frame)) << "see " << bundle;
        if (std::getenv("VZ_REGENERATE_FIRST_SCENE") != nullptr)
        {
            ASSERT_TRUE(WritePicture(kFirstSceneReference, frame));
        }
        ASSERT_TRUE(ReadPicture(kFirstSceneReference, reference));
        // The waiting line under the tagline grows a dot a step of real time:
        // frames the loop runs without presenting (a busy machine at start)
        // count for it, so on a loaded machine the captured frame can already
        // show one. Everything else of the frame equals the reference exactly.
        const Rect waitingLine{500, 380, 780, 420};
        EXPECT_EQ(WorstDifference(frame, reference, [&](int x, int y) { return !waitingLine.Contains(x, y); }), 0)
            << "offscreen frame " << bundle;
    }

    // The switches that give the start-up log's errors, warnings, assertions
    // and exceptions their file line and leave it off every plain log line.
    const char kComplaintsMarked[] = "-stackTraceLogType None -forceFullStacktrace Error Assert Warning Exception";

    std::string ReadText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // The first complaint of a log (its message and the marker line), or ""
    // when there is none. The game's one-time reports ("... (reported
    // once)") are logged as errors by design and are no complaint.
    std::string FirstComplaint(const std::string& text)
    {
        const std::string marker = "(Filename:";
        size_t from = 0;
        for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + marker.size()))
        {
            // The entry: what the log wrote since the marker before.
            const std::string entry = text.substr(from, at - from);
            from = at + marker.size();
            if (entry.find("(reported once)") == std::string::npos)
                return entry.substr(entry.size() > 300 ? entry.size() - 300 : 0);
        }
        return "";
    }

    // The game's start on its built data, headless and offscreen: the first
    // scene starts (the application root reaches its system-version line;
    // offscreen, once the start screen has set the game up) and nothing on
    // the way is an error, a warning, an assertion or an exception.
    TEST(PlayerPictures, TheGamesStartLogsNoErrorOrWarning)
    {
        const std::string bundle = MakeBundle("start-log", VZ_PLAYER_DATA_DIR);
        const std::string ready = "Start-up continues on system version";
        const std::string headless = bundle + "/headless.log", offscreen = bundle + "/offscreen.log";
        std::ostringstream script;
        script << "'" << bundle << "/vezoz-player' -batchmode -nographics " << kComplaintsMarked << " > '" << headless
               << "' 2>&1 & pid=$!\n"
               << "for i in $(seq 1 600); do grep -q '" << ready << "' '" << headless << "' && break; sleep 0.1; done\n"
               << "sleep 0.5\nkill -TERM $pid\nwait $pid || exit 1\n"
               << "LIBGL_ALWAYS_SOFTWARE=1 '" << bundle << "/vezoz-player' -offscreen '" << bundle << "/offscreen.png' 240 "
               << kComplaintsMarked << " > '" << offscreen << "' 2>&1\n";
        std::ofstream(bundle + "/start.sh") << script.str();
        ASSERT_EQ(std::system(("sh '" + bundle + "/start.sh'").c_str()), 0) << "see " << bundle;
        for (const std::string& log : {headless, offscreen})
        {
            const std::string text = ReadText(log);
            EXPECT_NE(text.find(ready), std::string::npos) << log << ":\n" << text;
            EXPECT_EQ(FirstComplaint(text), "") << log << ":\n" << text;
        }
    }

    // The player in its window, resized as the window system resizes it (an
    // X client's request) through sizes of other shapes and back: after each
    // size the window shows the start screen over the office, the frame the
    // offscreen run draws at 1280 x 720 stretched over the window (the game
    // keeps the rendering size it asked for). A layer left without storage
    // after a resize showed black from then on, and a render target below
    // the window's size lost the office. The window is shot at each size
    // into the test's folder. Needs an X screen wide enough for the largest
    // size (Camera.ResizedPlayerWindowUnderX starts one).
    TEST(PlayerPictures, ResizedWindowDrawsTheSceneAtEverySize)
    {
        if (!WindowTestsEnabled())
            GTEST_SKIP() << "needs an X server (VZ_WINDOW_TESTS and DISPLAY)";
        const std::string bundle = MakeBundle("resized-window", VZ_PLAYER_DATA_DIR);
        Picture reference;
        ASSERT_TRUE(RunOffscreen(bundle, reference, kStartScreenReadyFrames)) << "see " << bundle;
        XClient client;
        ASSERT_TRUE(client.Ok()) << "no X client connection";
        int screenWidth = 0, screenHeight = 0;
        ASSERT_TRUE(XScreenSize(screenWidth, screenHeight));
        if (screenWidth < 1600 || screenHeight < 900)
            GTEST_SKIP() << "the X screen (" << screenWidth << " x " << screenHeight << ") is smaller than the largest size";

        const std::string log = bundle + "/resized-window.log";
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        const std::string player = bundle + "/vezoz-player";
        char* const argv[] = {const_cast<char*>(player.c_str()), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, player.c_str(), &files, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&files);

        // Polls every tenth of a second, up to 30 s.
        auto waitFor = [](const std::function<bool()>& done) {
            for (int i = 0; i < 300; ++i)
            {
                if (done())
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            return false;
        };
        int x = 0, y = 0, width = 0, height = 0;
        unsigned long window = 0;
        const bool started = waitFor([&] {
            std::ifstream in(log);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            return text.find("Start-up continues on system version") != std::string::npos &&
                   (window = FindPlayerWindow(x, y, width, height)) != 0 && width == reference.width && height == reference.height;
        });
        struct
        {
            int width, height;
        } const sizes[] = {{1280, 720}, {1600, 700}, {1000, 750}, {1280, 720}, {1280, 760}, {1300, 730}, {800, 600}, {1600, 900}};
        if (started)
        {
            // The start screen offers its button a little later.
            std::this_thread::sleep_for(std::chrono::seconds(2));
            int step = 0;
            for (const auto& size : sizes)
            {
                SCOPED_TRACE(std::to_string(step) + ": " + std::to_string(size.width) + " x " + std::to_string(size.height));
                client.MoveResize(window, 0, 0, size.width, size.height);
                ASSERT_TRUE(waitFor([&] { return FindPlayerWindow(x, y, width, height) == window && width == size.width && height == size.height; }));
                // A few frames at the new size.
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                Picture shot;
                const std::string png = bundle + "/resized-" + std::to_string(step++) + "-" + std::to_string(size.width) + "x" +
                                        std::to_string(size.height) + ".png";
                ASSERT_TRUE(ShootWindow(png, x, y, size.width, size.height, shot)) << png;
                ASSERT_EQ(shot.width, size.width) << png;
                const int worst = WorstBlockDifference(reference, shot);
                EXPECT_GE(worst, 0) << png;
                EXPECT_LE(worst, 8) << "the window does not show the scene: " << png;
            }
        }
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(started) << "the player's window never showed the start screen at 1280 x 720; see " << log;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "see " << log;
    }

    // Under an X server (the window harness): the window shows what the
    // offscreen frame shows.
    TEST(PlayerPictures, WindowShowsTheOffscreenPictures)
    {
        if (!WindowTestsEnabled())
            GTEST_SKIP() << "needs an X server (VZ_WINDOW_TESTS and DISPLAY)";
        const std::string firstScene = MakeBundle("first-scene-window", VZ_PLAYER_DATA_DIR);
        Picture shot, reference;
        // The window is shot once the start screen has set the game up and
        // shows its button; the offscreen frame of that moment is the reference.
        ASSERT_TRUE(RunOffscreen(firstScene, reference, kStartScreenReadyFrames)) << "see " << firstScene;
        ASSERT_TRUE(RunInWindow(firstScene, "Start-up continues on system version", reference.width, reference.height, shot))
            << "see " << firstScene;
        EXPECT_LE(WorstDifference(shot, reference, [](int, int) { return true; }), 2) << "window shot " << firstScene;

        const std::string renderCheck = MakeBundle("render-check-window", VZ_RENDER_CHECK_DATA_DIR);
        ASSERT_TRUE(ReadPicture(kRenderCheckReference, reference));
        ASSERT_TRUE(RunInWindow(renderCheck, "UnloadTime", reference.width, reference.height, shot)) << "see " << renderCheck;
        EXPECT_TRUE(MatchesPicture("render-check-window", shot, reference, [](int, int) { return 2; }));
    }
}
