#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/Tests/GlesPictureSupport.h"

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
        const fs::path bundle = fs::path(::testing::TempDir()) / ("player-pictures-" + name);
        fs::remove_all(bundle);
        fs::create_directories(bundle);
        std::error_code error;
        fs::create_hard_link(VZ_PLAYER_EXECUTABLE, bundle / "vezoz-player", error);
        if (error)
            fs::copy_file(VZ_PLAYER_EXECUTABLE, bundle / "vezoz-player");
        fs::create_directory_symlink(data, bundle / "Data");
        return bundle.string();
    }

    bool RunOffscreen(const std::string& bundle, Picture& frame)
    {
        const std::string png = bundle + "/offscreen.png";
        const std::string command = "LIBGL_ALWAYS_SOFTWARE=1 '" + bundle + "/vezoz-player' -offscreen '" + png + "' " +
                                    std::to_string(kFrames) + " > '" + bundle + "/offscreen.log' 2>&1";
        return std::system(command.c_str()) == 0 && ReadPicture(png, frame);
    }

    bool WindowTestsEnabled()
    {
        return std::getenv("VZ_WINDOW_TESTS") != nullptr && std::getenv("DISPLAY") != nullptr;
    }

    // The player in its window: once the log shows the line that says the
    // first scene runs and a few frames later, the window's part of the
    // screen is shot through xwd and netpbm (the window itself has an alpha
    // visual netpbm misreads), then the player is sent SIGTERM and must end
    // with status 0.
    bool RunInWindow(const std::string& bundle, const std::string& readyLine, Picture& shot)
    {
        const std::string log = bundle + "/window.log", png = bundle + "/window.png";
        std::ostringstream script;
        script << "LIBGL_ALWAYS_SOFTWARE=1 '" << bundle << "/vezoz-player' > '" << log << "' 2>&1 & pid=$!\n"
               << "for i in $(seq 1 600); do grep -q '" << readyLine << "' '" << log << "' && break; sleep 0.1; done\nsleep 1\n"
               << "id=$(xwininfo -root -tree | awk '/\"Vezoz Player\"/ {print $1; exit}')\n"
               << "set -- $(xwininfo -id \"$id\" | awk '/Absolute upper-left|Width:|Height:/ {print $NF}')\n"
               << "xwd -silent -root | xwdtopnm 2>/dev/null | pnmcut $1 $2 $3 $4 | pnmtopng > '" << png << "'\n"
               << "shot=$?\nkill -TERM $pid\nwait $pid || exit 1\nexit $shot\n";
        const std::string scriptPath = bundle + "/window.sh";
        std::ofstream(scriptPath) << script.str();
        return std::system(("sh '" + scriptPath + "'").c_str()) == 0 && ReadPicture(png, shot);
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

    // The render-check scene as its camera sees it: orthographic of size 1
    // on the 64 x 64 screen, the unit cube at the origin facing it.
    struct RenderCheckView
    {
        static constexpr int kSide = 64;
        static constexpr float kOrthographicSize = 1.0f;
        static constexpr float kCubeHalfExtent = 0.5f;
        static constexpr uint8_t kBackground[3] = {51, 102, 153};
        static constexpr uint8_t kCube[3] = {230, 128, 26};
        // The sprite's pixels: columns 4 to 12 of the bottom rows 4 to 12
        // (pictures run top-down).
        static constexpr uint8_t kSprite[3] = {26, 204, 77};
        static constexpr int kSpriteX0 = 4, kSpriteX1 = 12, kSpriteY0 = kSide - 12, kSpriteY1 = kSide - 4;

        float lo = 0.0f, hi = 0.0f;
        RenderCheckView()
        {
            const float pixelsPerUnit = kSide / (2.0f * kOrthographicSize);
            lo = kSide * 0.5f - kCubeHalfExtent * pixelsPerUnit;
            hi = kSide * 0.5f + kCubeHalfExtent * pixelsPerUnit;
        }
        // A pixel whose centre lies at least one pixel from every edge.
        bool AwayFromEdges(int x, int y) const
        {
            const float cx = x + 0.5f, cy = y + 0.5f;
            const bool nearX = (std::abs(cx - lo) < 1.0f || std::abs(cx - hi) < 1.0f) && cy > lo - 1.0f && cy < hi + 1.0f;
            const bool nearY = (std::abs(cy - lo) < 1.0f || std::abs(cy - hi) < 1.0f) && cx > lo - 1.0f && cx < hi + 1.0f;
            const bool nearSprite = x >= kSpriteX0 - 1 && x <= kSpriteX1 && y >= kSpriteY0 - 1 && y <= kSpriteY1 &&
                                    !(x > kSpriteX0 && x < kSpriteX1 - 1 && y > kSpriteY0 && y < kSpriteY1 - 1);
            return !nearX && !nearY && !nearSprite;
        }
        Picture Reference() const
        {
            Picture picture;
            picture.width = picture.height = kSide;
            picture.rgba.resize(size_t(kSide) * kSide * 4);
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                {
                    const bool inside = x + 0.5f > lo && x + 0.5f < hi && y + 0.5f > lo && y + 0.5f < hi;
                    const bool sprite = x >= kSpriteX0 && x < kSpriteX1 && y >= kSpriteY0 && y < kSpriteY1;
                    const uint8_t* colour = inside ? kCube : (sprite ? kSprite : kBackground);
                    uint8_t* out = &picture.rgba[(size_t(y) * kSide + x) * 4];
                    std::copy_n(colour, 3, out);
                    out[3] = 255;
                }
            return picture;
        }
    };

    const std::string kFirstSceneReference = std::string(VZ_TEST_DATA_DIR) + "/first-scene.png";

    // The cube of a loaded scene, on the window's back buffer: both the
    // scene's culling mask and the back buffer's depth clear are on the way.
    TEST(PlayerPictures, RenderCheckFirstFrameOffscreenShowsTheProjectedCube)
    {
        Picture frame;
        ASSERT_TRUE(RunOffscreen(MakeBundle("render-check", VZ_RENDER_CHECK_DATA_DIR), frame)) << "see " << ::testing::TempDir();
        const RenderCheckView view;
        EXPECT_LE(WorstDifference(frame, view.Reference(), [&](int x, int y) { return view.AwayFromEdges(x, y); }), 1);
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
        EXPECT_EQ(WorstDifference(frame, reference, [](int, int) { return true; }), 0) << "offscreen frame " << bundle;
    }

    // Under an X server (the window harness): the window shows what the
    // offscreen frame shows.
    TEST(PlayerPictures, WindowShowsTheOffscreenPictures)
    {
        if (!WindowTestsEnabled())
            GTEST_SKIP() << "needs an X server (VZ_WINDOW_TESTS and DISPLAY)";
        const std::string firstScene = MakeBundle("first-scene-window", VZ_PLAYER_DATA_DIR);
        Picture shot, reference;
        ASSERT_TRUE(RunInWindow(firstScene, "Start-up continues on system version", shot)) << "see " << firstScene;
        ASSERT_TRUE(ReadPicture(kFirstSceneReference, reference));
        EXPECT_LE(WorstDifference(shot, reference, [](int, int) { return true; }), 2) << "window shot " << firstScene;

        const std::string renderCheck = MakeBundle("render-check-window", VZ_RENDER_CHECK_DATA_DIR);
        Picture frame;
        ASSERT_TRUE(RunOffscreen(renderCheck, frame)) << "see " << renderCheck;
        ASSERT_TRUE(RunInWindow(renderCheck, "UnloadTime", shot)) << "see " << renderCheck;
        const RenderCheckView view;
        EXPECT_LE(WorstDifference(shot, frame, [&](int x, int y) { return view.AwayFromEdges(x, y); }), 2)
            << "window shot " << renderCheck;
    }
}
