#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/AppShell/PngImage.h"
#include "nlohmann/json.hpp"
#include "testing/ScratchFolders.h"

// The screen checks' form: the player runs a screen script offscreen on the
// widget-check data (LIBGL_ALWAYS_SOFTWARE=1, no X server) and its
// screenshots are compared with the references under Tests/data; under an X
// server (tools/ScreenScript.PlayerScreensUnderX) the same script runs in a
// window. After a deliberate change to what a screen shows, write them again
// with VZ_REGENERATE_SCREENS=1 build/tools_ScreenScript_Tests and look at
// the images before committing them.
namespace PlayerScreensTestsFile
{
    namespace fs = std::filesystem;

    struct Played
    {
        int status = -1;
        std::string output;
        std::string documents;
        std::string bundle;
    };

    std::string ReadText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // A bundle of the player beside the widget-check data, a data folder of
    // its own and the script, in the test's own folder (kept when the test
    // fails); the player's status and its output. The mode
    // is the player's switch: offscreen, or none for a window.
    // The run's data folder may start as a copy of one made before (a
    // driven career's save, DrivenSave).
    // `environment` goes before the player's command ("NAME=value ...").
    Played Play(const std::string& name, const std::string& script, const std::string& mode = "-offscreen",
                const std::string& data = VZ_WIDGET_CHECK_DATA_DIR, const std::string& savedData = "", const std::string& environment = "")
    {
        const fs::path bundle = TestScratch::TestFolder() / ("player-screens-" + name);
        fs::remove_all(bundle);
        fs::create_directories(bundle);
        // The run starts on a data folder made before it (a driven career's save).
        if (!savedData.empty())
            fs::copy(savedData, bundle / "data", fs::copy_options::recursive);
        std::error_code error;
        fs::create_hard_link(VZ_PLAYER_EXECUTABLE, bundle / "vezoz-player", error);
        if (error)
            fs::copy_file(VZ_PLAYER_EXECUTABLE, bundle / "vezoz-player");
        fs::create_directory_symlink(data, bundle / "Data");
        std::ofstream(bundle / "check.txt") << script;
        const std::string log = (bundle / "run.log").string();
        // VZ_SCREENS_IN_WINDOW (with an X server set) plays the offscreen
        // checks in the player's window, its taps through the window's
        // input path: the played session checked as a person meets it.
        const bool inWindow = mode == "-offscreen" && std::getenv("VZ_SCREENS_IN_WINDOW") != nullptr && std::getenv("DISPLAY") != nullptr;
        const std::string command = "cd '" + bundle.string() + "' && LIBGL_ALWAYS_SOFTWARE=1 " + environment + " ./vezoz-player " + (inWindow ? std::string() : mode) +
                                    " -screen-script check.txt -screen-data data > run.log 2>&1";
        Played played;
        const int status = std::system(command.c_str());
        played.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        played.output = ReadText(log);
        played.documents = (bundle / "data" / "data" / "vezoz3d").string();
        played.bundle = bundle.string();
        return played;
    }

    // A data folder holding the save the driver makes in slot 1 when the
    // seed-1 career reaches the moment (a week, or a screen the game opens),
    // in the test's own folder;
    // empty (with the driver's output reported) when it fails. The driver's
    // output goes to `output` when asked for.
    std::string DrivenSave(const std::string& moment, std::string* output = nullptr, int seed = 1)
    {
        const std::string name = moment + (seed != 1 ? "-seed" + std::to_string(seed) : std::string());
        const fs::path saved = TestScratch::TestFolder() / ("saved-" + name);
        fs::remove_all(saved);
        fs::create_directories(saved);
        const std::string log = (TestScratch::TestFolder() / ("drive-" + name + ".log")).string();
        const std::string drive = "SDL_AUDIODRIVER=dummy '" + std::string(VZ_PLAYER_EXECUTABLE) +
                                  "' -batchmode -nographics -drive -drive-seed " + std::to_string(seed) + " -drive-stop-at " + moment +
                                  " -drive-save-slot 1 -drive-data '" + saved.string() + "' > '" + log + "' 2>&1";
        const int status = std::system(drive.c_str());
        if (output)
            *output = ReadText(log);
        if (status != 0)
        {
            ADD_FAILURE() << ReadText(log);
            return "";
        }
        return saved.string();
    }
    std::string DrivenSave(int week) { return DrivenSave(std::to_string(week)); }

    // The main path's script, offscreen and in a window.
    const char* const kMainScript = "wait active Canvas/Samples/Swatch\n"
                                    "tap Canvas/Samples/Swatch\n"
                                    "tap @128,92\n"
                                    "tap \"Scaled Canvas/Target\"\n"
                                    "check ui-state == \"\"\n"
                                    "check save-file(start) == 0\n"
                                    "screenshot widget-check.png 128x72\n";

    // A part of a screenshot left out of its comparison, in pixels from the
    // top left: x0 <= x < x1, y0 <= y < y1.
    struct ShotArea
    {
        int x0, y0, x1, y1;
        bool Contains(size_t pixel, int width) const
        {
            const int x = int(pixel % size_t(width)), y = int(pixel / size_t(width));
            return x >= x0 && x < x1 && y >= y0 && y < y1;
        }
    };

    // The largest channel difference of two pictures, -1 when their sizes
    // differ.
    int WorstDifference(const appshell::Image& a, const appshell::Image& b, const ShotArea* leftOut = nullptr)
    {
        if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size())
            return -1;
        int worst = 0;
        for (size_t i = 0; i < a.rgba.size(); ++i)
            if (i % 4 != 3 && (leftOut == nullptr || !leftOut->Contains(i / 4, int(a.width))))
                worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
        return worst;
    }

    // The screenshot against its reference picture (written again first with
    // VZ_REGENERATE_SCREENS): the same size, every channel within 2.
    void ExpectShotMatchesReference(const std::string& shot, const std::string& reference, const ShotArea* leftOut = nullptr)
    {
        if (std::getenv("VZ_REGENERATE_SCREENS") != nullptr)
            fs::copy_file(shot, reference, fs::copy_options::overwrite_existing);
        appshell::Image frame, expected;
        std::string why;
        ASSERT_TRUE(appshell::ReadPngImageFile(shot, frame, why)) << why;
        ASSERT_TRUE(appshell::ReadPngImageFile(reference, expected, why)) << why;
        const int worst = WorstDifference(frame, expected, leftOut);
        EXPECT_GE(worst, 0) << "sizes differ";
        EXPECT_LE(worst, 2) << "the screenshot " << shot << " differs from " << reference;
    }

    // What the tests here make (bundles holding a link of the player,
    // driven saves, logs) goes when the test passes; a failed test keeps it
    // and its output names where. A folder the program's tests share goes
    // when the program ends with all of them passed.
    TEST(PlayerScreens, WhatATestMadeGoesWhenItPassesAndIsNamedWhenItFails)
    {
        const fs::path own = TestScratch::TestFolder();
        EXPECT_TRUE(fs::is_directory(own));
        EXPECT_TRUE(fs::is_empty(own));
        EXPECT_EQ(TestScratch::TestFolder(), own) << "one folder a test";
        for (const bool passed : {true, false})
        {
            SCOPED_TRACE(passed ? "passed" : "failed");
            TestScratch::Settler settler;
            const fs::path made = own / (passed ? "passed" : "failed");
            const fs::path shared = own / (passed ? "shared-passed" : "shared-failed");
            fs::create_directories(made / "bundle" / "data");
            std::ofstream(made / "bundle" / "run.log") << "the player's output";
            fs::create_directory_symlink(VZ_WIDGET_CHECK_DATA_DIR, made / "bundle" / "Data");
            fs::create_directories(shared);
            EXPECT_TRUE(settler.AddForTest(made));
            EXPECT_FALSE(settler.AddForTest(made)) << "named once";
            settler.AddForProgram(shared);
            ::testing::internal::CaptureStdout();
            settler.SettleTest(passed, "Suite.Case");
            const std::string said = ::testing::internal::GetCapturedStdout();
            EXPECT_EQ(fs::exists(made), !passed);
            EXPECT_TRUE(fs::is_directory(VZ_WIDGET_CHECK_DATA_DIR)) << "a link goes, not what it points to";
            EXPECT_TRUE(fs::exists(shared)) << "kept for the program's other tests";
            if (passed)
                EXPECT_EQ(said, "");
            else
                EXPECT_EQ(said, "Suite.Case failed; what it made is kept for a look:\n  " + made.string() + "\n");
            ::testing::internal::CaptureStdout();
            settler.SettleTest(true, "Suite.Next");
            EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
            EXPECT_EQ(fs::exists(made), !passed) << "settled with its own test only";
            ::testing::internal::CaptureStdout();
            settler.SettleProgram(passed);
            ::testing::internal::GetCapturedStdout();
            EXPECT_EQ(fs::exists(shared), !passed);
        }
    }

    // The main path: a tap reaches the feeder as a mouse down and up at the
    // window point of the swatch's centre (x 8-40, y 8-40 from the top left
    // of the 256 x 144 screen, one point a pixel), checks hold, and the
    // screenshot is that frame scaled; two runs give the same bytes.
    TEST(PlayerScreens, AScriptTapsChecksAndShootsTheWidgetCheckScreenAlike)
    {
        const std::string script = kMainScript;
        const Played first = Play("main", script);
        ASSERT_EQ(first.status, 0) << first.output;
        EXPECT_NE(first.output.find("check.txt:2: fed 0 mouse down 24.000 24.000;0.100000 mouse up 24.000 24.000;"), std::string::npos)
            << first.output;
        EXPECT_NE(first.output.find("check.txt:3: fed 0 mouse down 128.000 52.000;"), std::string::npos) << first.output;
        // Through a canvas of scale 2: its units (10, 10) to (30, 20) are the
        // pixels 20-60 across and 20-40 up, centred 114 points from the top.
        EXPECT_NE(first.output.find("check.txt:4: fed 0 mouse down 40.000 114.000;"), std::string::npos) << first.output;
        EXPECT_NE(first.output.find("screen script check.txt: 7 steps held"), std::string::npos) << first.output;
        const std::string shot = first.documents + "/widget-check.png";
        appshell::Image frame;
        std::string why;
        ASSERT_TRUE(appshell::ReadPngImageFile(shot, frame, why)) << why;
        EXPECT_EQ(frame.width, 128);
        EXPECT_EQ(frame.height, 72);

        const Played second = Play("again", script);
        ASSERT_EQ(second.status, 0) << second.output;
        EXPECT_EQ(ReadText(second.documents + "/widget-check.png"), ReadText(shot)) << "two runs, two screenshots";

        const std::string reference = std::string(VZ_TEST_DATA_DIR) + "/widget-check.png";
        if (std::getenv("VZ_REGENERATE_SCREENS") != nullptr)
            fs::copy_file(shot, reference, fs::copy_options::overwrite_existing);
        appshell::Image expected;
        ASSERT_TRUE(appshell::ReadPngImageFile(reference, expected, why)) << why;
        EXPECT_EQ(expected.width, frame.width);
        EXPECT_EQ(expected.height, frame.height);
        EXPECT_TRUE(expected.rgba == frame.rgba) << "the screenshot " << shot << " differs from " << reference;
    }

    // The shared widgets' stage: the back key shows it, a tap on the
    // header's back button is counted once and starts the typewriter on
    // "Hired: Ada", which shows five characters three frames after the
    // tap (0.03 s a character, frames of 1/30 s, the start deferred two
    // frames); the picture is the widgets' reference (game/ui/widgets).
    TEST(PlayerScreens, TheHeadersBackButtonCountsOneClickAndStartsTheTypewriter)
    {
        const char* const script = "wait active Canvas/Samples/Swatch\n"
                                   "back\n"
                                   "wait active \"GameWidgets/Panel Header\"\n"
                                   "wait frames 2\n"
                                   "check click-count(WidgetsCheck) == 0\n"
                                   "tap \"GameWidgets/Panel Header/Back Button\"\n"
                                   "wait frames 3\n"
                                   "check click-count(WidgetsCheck) == 1\n"
                                   "check visible-characters(GameWidgets/Typewriter) == 5\n"
                                   "screenshot widgets.png 256x144\n";
        const Played played = Play("widgets", script);
        ASSERT_EQ(played.status, 0) << played.output;
        ExpectShotMatchesReference(played.documents + "/widgets.png", std::string(VZ_SOURCE_DIR) + "/game/ui/widgets/Tests/data/widgets.png");
    }

    // The game-time displays' stage: three fingers show a sales card
    // open on four weeks, a platform chart with its guide lines and gauge,
    // a review card of 7 (three stars and a half) and the focus sliders at
    // 50, 25 and 25; the picture is the charts' reference (game/ui/charts).
    TEST(PlayerScreens, ThreeFingersShowTheGameTimeDisplays)
    {
        const Played played = Play("displays", "wait active Canvas/Samples/Swatch\n"
                                               "hold 3 0.1\n"
                                               "wait active \"GameDisplays/Focus Sliders/Focus0\"\n"
                                               "wait frames 3\n"
                                               "screenshot displays.png 256x144\n");
        ASSERT_EQ(played.status, 0) << played.output;
        ExpectShotMatchesReference(played.documents + "/displays.png", std::string(VZ_SOURCE_DIR) + "/game/ui/charts/Tests/data/displays.png");
    }

    // The research order page's stage: a tap in the bottom left corner shows
    // the page for a company of 800,000 with the first tier completed: six
    // options of tiers 2 and 3, continue not taken before a pick. The fifth
    // option (marked as the chosen row) and the slider's middle (50 %: 50,000
    // + 9,500 a percent, 525,000) make continue take its tap and show the
    // purchase row; buy charges the
    // price, starts the ordered research and ends the purchase row. The
    // picture is the confirmation (game/ui/pages).
    TEST(PlayerScreens, TheResearchOrderPageBuysTheChosenOptionAtTheSlidersPrice)
    {
        const std::string page = "ResearchOrder/Panel/OrderPage";
        const Played played = Play("order", "wait active Canvas/Samples/Swatch\n"
                                            "tap @3,3\n"
                                            "wait active " + page + "\n"
                                            "wait frames 3\n"
                                            "check order-options(" + page + ") == 6\n"
                                            "check text(" + page + "/Options/ListItem0/Text) == \"Advanced line: compact\"\n"
                                            "check interactable(" + page + "/ContinueButton) == 0\n"
                                            "check active(ResearchOrder/Panel/Price/Confirm) == 0\n"
                                            "check active(" + page + "/Options/ListItem4/Selected) == 0\n"
                                            "tap " + page + "/Options/ListItem4\n"
                                            "check interactable(" + page + "/ContinueButton) == 1\n"
                                            // The chosen row alone shows its selected look.
                                            "check active(" + page + "/Options/ListItem4/Selected) == 1\n"
                                            "check active(" + page + "/Options/ListItem0/Selected) == 0\n"
                                            "tap " + page + "/Amount\n"
                                            "wait frames 1\n"
                                            "check text(ResearchOrder/Panel/Price/PriceText) == \"Price: 525K\"\n"
                                            "tap " + page + "/ContinueButton\n"
                                            "wait frames 1\n"
                                            "check active(ResearchOrder/Panel/Price/Confirm) == 1\n"
                                            "screenshot research-order.png 256x144\n"
                                            "tap ResearchOrder/Panel/Price/Confirm/BuyButton\n"
                                            "wait frames 1\n"
                                            "check order-cash(" + page + ") == 275000\n"
                                            "check order-running(" + page + ") == 1\n"
                                            "check active(ResearchOrder/Panel/Price/Confirm) == 0\n");
        ASSERT_EQ(played.status, 0) << played.output;
        ExpectShotMatchesReference(played.documents + "/research-order.png",
                                   std::string(VZ_SOURCE_DIR) + "/game/ui/pages/Tests/data/research-order.png");
    }

    // The sectioned list's stage: a tap in the top right corner shows three
    // sections over twenty entries (twelve, eight and none), 540 wide and 30
    // apart on a strip 480 wide, snapped to the first. The second section's
    // tab scrolls the content to that section's scroll end: the snap
    // position bringing its left edge (x 570) to the strip's origin, plus
    // the strip's width: -90, within 0.5 x 90 / 1110 s and a frame. There
    // that section begins within the strip's width and 10, so its tab is
    // marked; the empty section stays off. A tap on an entry shows the start
    // control.
    TEST(PlayerScreens, ASectionTabScrollsToItsSectionAndAnEntryTapShowsTheStartControl)
    {
        const std::string content = "GameLists/Panel/Strip/Viewport/Content";
        const Played played = Play("sections", "wait active Canvas/Samples/Swatch\n"
                                               "tap @250,138\n"
                                               "wait active " + content + "/Section1/ListItem7\n"
                                               "wait frames 3\n"
                                               "check anchored-x(" + content + ") == 0\n"
                                               "check active(" + content + "/Section2) == 0\n"
                                               "check active(GameLists/Panel/StartButton) == 0\n"
                                               "check active(GameLists/Panel/Tabs/Tab0/Selected) == 1\n"
                                               "tap GameLists/Panel/Tabs/Tab1\n"
                                               "wait frames 8\n"
                                               "check anchored-x(" + content + ") == -90\n"
                                               "check active(GameLists/Panel/Tabs/Tab1/Selected) == 1\n"
                                               "check active(GameLists/Panel/Tabs/Tab0/Selected) == 0\n"
                                               "tap " + content + "/Section0/ListItem4\n"
                                               "check active(GameLists/Panel/StartButton) == 1\n"
                                               "screenshot sections.png 256x144\n");
        ASSERT_EQ(played.status, 0) << played.output;
        ExpectShotMatchesReference(played.documents + "/sections.png", std::string(VZ_SOURCE_DIR) + "/game/foundation/ui/Tests/data/sections.png");
    }

    // Under an X server (the window harness): in a window the engine's
    // capture gives the picture the offscreen run gives.
    TEST(PlayerScreens, WindowScreenshotMatchesTheOffscreenReference)
    {
        if (std::getenv("VZ_WINDOW_TESTS") == nullptr || std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X server (VZ_WINDOW_TESTS and DISPLAY)";
        const Played played = Play("window", kMainScript, "");
        ASSERT_EQ(played.status, 0) << played.output;
        appshell::Image frame, expected;
        std::string why;
        ASSERT_TRUE(appshell::ReadPngImageFile(played.documents + "/widget-check.png", frame, why)) << why;
        ASSERT_TRUE(appshell::ReadPngImageFile(std::string(VZ_TEST_DATA_DIR) + "/widget-check.png", expected, why)) << why;
        const int worst = WorstDifference(frame, expected);
        EXPECT_GE(worst, 0) << "sizes differ";
        EXPECT_LE(worst, 2) << "the window's screenshot " << played.documents << "/widget-check.png";
    }

    // A drag over 0.5 s from the slider's handle to past its right end
    // moves its value from 0 to 1 and its handle from one end of the slide
    // area (x 58) to the other (x 198): a tap on the handle lands there, and
    // the picture shows it there, in the tint of a slider the pointer rests
    // on (245/255 of its colour), with the bar's white where it was.
    TEST(PlayerScreens, ADragMovesASliderFromOneEndToTheOther)
    {
        const Played played = Play("drag", "screenshot start.png 256x144\n"
                                           "check slider-value(Canvas/Samples/Slider) == 0\n"
                                           "drag \"Canvas/Samples/Slider/Handle Slide Area/Handle\" @216,72 0.5\n"
                                           "check slider-value(Canvas/Samples/Slider) == 1\n"
                                           "screenshot end.png 256x144\n"
                                           "tap \"Canvas/Samples/Slider/Handle Slide Area/Handle\"\n");
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_NE(played.output.find("check.txt:3: fed 0 mouse down 58.000 72.000;"), std::string::npos) << played.output;
        EXPECT_NE(played.output.find("0.066667 mouse move "), std::string::npos) << "the moves start a frame after the press: " << played.output;
        EXPECT_NE(played.output.find("0.533333 mouse move 216.000 72.000;"), std::string::npos) << played.output;
        EXPECT_NE(played.output.find("check.txt:6: fed 0 mouse down 198.000 72.000;"), std::string::npos) << played.output;

        appshell::Image start, end;
        std::string why;
        ASSERT_TRUE(appshell::ReadPngImageFile(played.documents + "/start.png", start, why)) << why;
        ASSERT_TRUE(appshell::ReadPngImageFile(played.documents + "/end.png", end, why)) << why;
        ASSERT_EQ(start.width, 256);
        ASSERT_EQ(end.width, 256);
        auto at = [](const appshell::Image& image, int x, int y) {
            const uint8_t* p = &image.rgba[(size_t(y) * image.width + x) * 4];
            return std::vector<int>{p[0], p[1], p[2]};
        };
        const std::vector<int> handle = at(start, 58, 72), bar = at(start, 198, 72);
        EXPECT_EQ(bar, (std::vector<int>{255, 255, 255})) << "the bar's white at the far end before the drag";
        EXPECT_NE(handle, bar) << "the handle at the start";
        std::vector<int> tinted;
        for (int c : handle)
            tinted.push_back((c * 245 + 127) / 255);
        EXPECT_EQ(at(end, 58, 72), bar) << "nothing of the handle stays at the start: " << played.documents << "/end.png";
        EXPECT_EQ(at(end, 198, 72), tinted) << "the handle at the far end: " << played.documents << "/end.png";
    }

    // The widgets' screen: a tap on the button runs the handler its owner
    // bound (the board's count), a tap on the radio row's second option
    // moves the selection there from the first, and the screen equals
    // game/foundation/ui/Tests/data/widgets.png within 2 a channel.
    TEST(PlayerScreens, TheWidgetsAnswerTapsAsTheirOwnerBoundThem)
    {
        const Played played = Play("widgets", "wait active Widgets/Button\n"
                                              "check clicks(Widgets/Board) == 0\n"
                                              "check \"active(Widgets/Radio Row/Option 1/Marker)\" == 1\n"
                                              "tap Widgets/Button\n"
                                              "check clicks(Widgets/Board) == 1\n"
                                              "tap \"Widgets/Radio Row/Option 2\"\n"
                                              "check \"active(Widgets/Radio Row/Option 1/Marker)\" == 0\n"
                                              "check \"active(Widgets/Radio Row/Option 2/Marker)\" == 1\n"
                                              "check clicks(Widgets/Board) == 1\n"
                                              "screenshot widgets.png 256x144\n");
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_NE(played.output.find("screen script check.txt: 10 steps held"), std::string::npos) << played.output;
        ExpectShotMatchesReference(played.documents + "/widgets.png", std::string(VZ_SOURCE_DIR) + "/game/foundation/ui/Tests/data/widgets.png");
    }

    // A failing step ends the player with status 1 and names the step's
    // line: a check that does not hold, a tap on a path of no object, a wait
    // whose frame limit passes.
    TEST(PlayerScreens, AFailingStepEndsWithStatusOneAndItsLine)
    {
        struct Case
        {
            const char* name;
            const char* script;
            const char* message;
        };
        const Case cases[] = {
            {"check", "wait frames 1\ncheck ui-state == \"ReleaseState\"\n",
             "check.txt:2: check ui-state == \"ReleaseState\": the check failed: ui-state is \"\""},
            {"tap", "tap Canvas/Samples/Nowhere\n", "check.txt:1: tap Canvas/Samples/Nowhere: no object at Canvas/Samples/Nowhere"},
            {"wait", "# never\nwait state ReleaseState 5\n", "check.txt:2: wait state ReleaseState 5: the UI state ReleaseState did not come in 5 frames"},
            {"value", "check cash > 0\n", "check.txt:1: check cash > 0: cash is not there: no game is up"},
        };
        for (const Case& c : cases)
        {
            const Played played = Play(std::string("fail-") + c.name, c.script);
            EXPECT_EQ(played.status, 1) << c.name << "\n" << played.output;
            EXPECT_NE(played.output.find(c.message), std::string::npos) << c.name << "\n" << played.output;
        }
    }

    // The layout check on its own cases (the widget-check data's "Layout
    // Cases", 1280 x 720 units on the small screen): the good half holds
    // (a text that fits, wraps or shrinks, a text on a card covering
    // another, a plain colour panel, a row with its value), and the faulty
    // half fails with every fault listed at once, each named by its object
    // and rule, the good cases named nowhere (the card over "Under" covers
    // it whole: only a graphic over part of a text hides it).
    TEST(PlayerScreens, TheLayoutCheckHoldsForTheGoodCasesAndListsEveryFaultOfTheFaultyOnes)
    {
        const Played played = Play("layout", "wait active Canvas/Samples/Swatch\n"
                                             "call WidgetsCheck ShowLayoutCases\n"
                                             "wait active \"Layout Cases/Good\"\n"
                                             "wait frames 2\n"
                                             "layout \"Layout Cases/Good\"\n"
                                             "layout \"Layout Cases/Faulty\"\n");
        EXPECT_EQ(played.status, 1) << played.output;
        EXPECT_NE(played.output.find("check.txt:6: layout \"Layout Cases/Faulty\": 10 layout faults on the screen without a UI state:"), std::string::npos)
            << played.output;
        struct Fault
        {
            const char* object;
            const char* rule;
        };
        const Fault faults[] = {
            {"Too Wide", "box: the text runs out of its box"},
            {"Cut", "box: the text is cut"},
            {"Broken", "box: a word is broken over two lines"},
            {"Tiny", "size: the text is 10.0 px high at 1280 x 720, under 12 px"},
            {"Faint", "contrast: the text's contrast"},
            {"Second", "overlap: the text is drawn over Layout Cases/Faulty/First"},
            {"White Square", "sprite: the image has no sprite of its own"},
            {"Row/Value", "value: the row shows no value"},
            {"Hidden", "overlap: the text is partly hidden under Layout Cases/Faulty/Bar"},
            {"Over Icon", "overlap: the text is drawn over part of Layout Cases/Faulty/Icon"},
        };
        for (const Fault& f : faults)
            EXPECT_NE(played.output.find(std::string("\n  Layout Cases/Faulty/") + f.object + ": " + f.rule), std::string::npos) << f.object << "\n"
                                                                                                                                << played.output;
        EXPECT_EQ(played.output.find("Layout Cases/Good/"), std::string::npos) << played.output;
    }

    // The game's recording bridge in the running player: unavailable, with
    // no record button, unless the fake recorder answers; the sound plays its
    // office music from the packed item table.
    TEST(PlayerScreens, TheFakeRecorderMakesScreenRecordingAvailableAndTheSoundPlays)
    {
        // The music starts with the game, which the start screen sets up.
        const Played real = Play("recording-none",
                                 "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                 "check recording-available == 0\ncheck recording-overlay == 0\ncheck music != \"\"\n",
                                 "-offscreen", VZ_PLAYER_DATA_DIR);
        EXPECT_EQ(real.status, 0) << real.output;
        EXPECT_EQ(real.output.find("GameSound:"), std::string::npos) << real.output;
        const Played fake = Play("recording-fake", "wait frames 3\ncheck recording-available == 1\ncheck recording-overlay == 1\n",
                                 "-offscreen -fake-screen-recording", VZ_PLAYER_DATA_DIR);
        EXPECT_EQ(fake.status, 0) << fake.output;
        EXPECT_EQ(fake.output.find("entry points are missing"), std::string::npos) << fake.output;
    }

    // A script that does not read is refused before the shell starts, with
    // its line and column.
    // The game's own data with an empty data folder: the start screen has
    // no save to continue, so its button starts a new game.
    TEST(PlayerScreens, WithoutSavesTheStartScreenStartsANewGame)
    {
        const Played played = Play("start", "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                            "check start-caption == \"New game\"\n"
                                            "layout\n"
                                            "screenshot start-screen.png 256x144\n"
                                            "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                            "wait frames 30\n"
                                            "check screen-state == \"NewGame\"\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR);
        ASSERT_EQ(played.status, 0) << played.output;
        ExpectShotMatchesReference(played.documents + "/start-screen.png", std::string(VZ_SOURCE_DIR) + "/game/ui/Tests/data/start-screen.png");
    }

    // From an empty data folder the start screen's button opens the new
    // company panel over the first office; two steps of look A and the
    // second gender give look 9 (the second gender's own first look), and
    // the start writes the default company name into a new save in slot 1.
    TEST(PlayerScreens, ANewCompanyStartsFromTheNewCompanyPanel)
    {
        const std::string card = "\"Dialog Canvas/New Company/Card/";
        const Played played = Play("new-company",
                                   "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait active " + card + "StartButton\" 120\n"
                                   "wait frames 20\n"
                                   "check screen-state == \"NewGame\"\n"
                                   "check paused == 1\n"
                                   "layout\n"
                                   "screenshot new-company.png 256x144\n"
                                   // Each tap after the buttons' lock of half a second.
                                   "tap " + card + "NextLookA\"\nwait frames 20\n"
                                   "tap " + card + "NextLookA\"\nwait frames 20\n"
                                   "tap " + card + "GenderToggle1\"\nwait frames 20\n"
                                   "tap " + card + "StartButton\"\n"
                                   "wait frames 60\n"
                                   "check company-name == \"Garage Games\"\n"
                                   "check founder-gender == 1\n"
                                   "check founder-look-a == 9\n"
                                   "check save-file(1) == 1\n"
                                   // The running game's UI finds the game's sprites.
                                   "check \"ui-sprite(genre_icon_action)\" == \"genre_icon_action\"\n"
                                   "check \"ui-sprite(face_busy_3)\" == \"face_busy_3\"\n"
                                   "check screen-state != \"NewGame\"\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR);
        ASSERT_EQ(played.status, 0) << played.output;
        // Stored inactive, the panel still got the screen's services before it woke.
        EXPECT_EQ(played.output.find("has no reporter"), std::string::npos) << played.output;
        EXPECT_EQ(played.output.find("has no sound"), std::string::npos) << played.output;
        EXPECT_EQ(played.output.find("Exception"), std::string::npos) << played.output;
        ExpectShotMatchesReference(played.documents + "/new-company.png", std::string(VZ_SOURCE_DIR) + "/game/ui/Tests/data/new-company.png");
    }

    // A second new company starts from the default company name: typed
    // into the field, the second name is the company's (the first one's
    // name stayed in the field, marked as typed, and the typing went on
    // after it: "Second CoThird Co").
    TEST(PlayerScreens, TheSecondNewCompanysNameFieldStartsFromTheDefaultName)
    {
        const std::string card = "\"Dialog Canvas/New Company/Card/";
        const std::string start = "wait active " + card + "StartButton\" 120\n"
                                  "wait frames 20\n"
                                  "tap " + card + "CompanyName\"\n"
                                  "wait frames 5\n";
        const Played played = Play("second-company-name",
                                   "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n" + start +
                                   "type \"Second Co\"\n"
                                   "wait frames 5\n"
                                   "tap " + card + "StartButton\"\n"
                                   "wait frames 60\n"
                                   "check company-name == \"Second Co\"\n"
                                   // The welcome's offers closed.
                                   "wait frames 120\n"
                                   "back\n"
                                   "wait frames 30\n"
                                   "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                   "wait frames 10\n"
                                   "tap \"Menu Canvas/Main Menu/Card/Page1/MenuRoot/MenuButton2\"\n" + start +
                                   "type \"Third Co\"\n"
                                   "wait frames 5\n"
                                   "tap " + card + "StartButton\"\n"
                                   "wait frames 60\n"
                                   "check company-name == \"Third Co\"\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR);
        ASSERT_EQ(played.status, 0) << played.output;
    }

    void InGerman(const std::string& saved);

    // The choice dialogs of the new company panel hold their buttons within
    // their edges (the last one hung over the foot), and a slot's menu in
    // the load list keeps its title clear of its cross (the cross cut it).
    TEST(PlayerScreens, TheChoiceDialogsHoldTheirButtonsAndTheSlotMenusTitleStandsClearOfItsCross)
    {
        const std::string card = "Dialog Canvas/New Company/Card/";
        const auto inside = [&](const char* dialog, const char* button) {
            return std::string("check \"outside-by(") + card + dialog + "/" + button + "|" + card + dialog + ")\" == 0\n";
        };
        const Played choices = Play("choice-dialogs",
                                    "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                    "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                    "wait active \"" + card + "StartButton\" 120\n"
                                    "wait frames 20\n"
                                    "tap \"" + card + "LengthButton\"\n"
                                    "wait frames 20\n" +
                                    inside("Length Choices", "ShortChoice") + inside("Length Choices", "LongChoice") +
                                    "tap \"" + card + "Length Choices/NormalChoice\"\n"
                                    "wait frames 20\n"
                                    "tap \"" + card + "TutorialButton\"\n"
                                    "wait frames 20\n" +
                                    inside("Tutorial Choice", "TutorialToggle"),
                                    "-offscreen", VZ_PLAYER_DATA_DIR);
        EXPECT_EQ(choices.status, 0) << choices.output;

        const std::string saved = DrivenSave(13);
        ASSERT_FALSE(saved.empty());
        const std::string menu = "Slots Canvas/Save Slots/Slot Actions/Card/";
        for (const bool english : {true, false})
        {
            if (!english)
                InGerman(saved);
            const Played slotMenu = Play(english ? "slot-menu-title" : "slot-menu-title-de",
                                     "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                     "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                     "wait frames 60\n"
                                     "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                     "wait frames 10\n"
                                     "tap \"Menu Canvas/Main Menu/Card/Page1/MenuRoot/LoadButton\"\n"
                                     "wait frames 10\n"
                                     "screenshot slot-list.png 1280x720\n"
                                     "layout \"Slots Canvas/Save Slots\"\n"
                                     // The new-game row's menu button shows as a button on the row's blue.
                                     "check \"tint(Slots Canvas/Save Slots/Root/ListMode/List/2/MenuButton)\" == \"0.18 0.22 0.30\"\n"
                                     "tap \"Slots Canvas/Save Slots/Root/ListMode/List/1/MenuButton\"\n"
                                     "wait active \"" + menu + "CloseButton\" 60\n"
                                     "wait frames 10\n"
                                     "check \"text(" + menu + "Title)\" != \"\"\n"
                                     "check \"gap-by(" + menu + "Title|" + menu + "CloseButton)\" >= 8\n"
                                     "check \"text(" + menu + "CancelButton/Text)\" == \"" + (english ? "Cancel" : "Abbrechen") + "\"\n"
                                     "screenshot slot-menu.png 1280x720\n"
                                     "layout \"Slots Canvas/Save Slots/Slot Actions\"\n"
                                     // The menu's dialogs: the transfer's and the delete question.
                                     "tap \"" + menu + "ExportButton\"\n"
                                     "wait active \"Slots Canvas/Save Slots/Transfer Dialog/Card/CancelButton\" 60\n"
                                     "wait frames 10\n"
                                     "screenshot transfer.png 1280x720\n"
                                     "layout \"Slots Canvas/Save Slots/Transfer Dialog\"\n"
                                     "tap \"Slots Canvas/Save Slots/Transfer Dialog/Card/CancelButton\"\n"
                                     "wait frames 20\n"
                                     // The free slot's menu (the import alone, its word as the title) and the import's dialog.
                                     "tap \"Slots Canvas/Save Slots/Root/ListMode/List/2/MenuButton\"\n"
                                     "wait active \"" + menu + "ImportButton\" 60\n"
                                     "wait frames 10\n"
                                     "check \"gap-by(" + menu + "Title|" + menu + "CloseButton)\" >= 8\n"
                                     "layout \"Slots Canvas/Save Slots/Slot Actions\"\n"
                                     "tap \"" + menu + "ImportButton\"\n"
                                     "wait active \"Slots Canvas/Save Slots/Transfer Dialog/Card/CancelButton\" 60\n"
                                     "wait frames 10\n"
                                     "screenshot import.png 1280x720\n"
                                     "check \"text(Slots Canvas/Save Slots/Transfer Dialog/Card/CodeInput/Text Area/Placeholder)\" == \"" + (english ? "Transfer code" : "Übertragungscode") + "\"\n"
                                     "layout \"Slots Canvas/Save Slots/Transfer Dialog\"\n"
                                     "tap \"Slots Canvas/Save Slots/Transfer Dialog/Card/CancelButton\"\n"
                                     "wait frames 20\n"
                                     "tap \"Slots Canvas/Save Slots/Root/ListMode/List/1/MenuButton\"\n"
                                     "wait active \"" + menu + "DeleteButton\" 60\n"
                                     "wait frames 10\n"
                                     "tap \"" + menu + "DeleteButton\"\n"
                                     "wait active \"Dialog Canvas/Dialog/Root/Card/FirstButton\" 30\n"
                                     "wait frames 10\n"
                                     "screenshot delete.png 1280x720\n"
                                     "layout \"Dialog Canvas/Dialog/Root/Card\"\n",
                                     "-offscreen", VZ_PLAYER_DATA_DIR, saved);
            EXPECT_EQ(slotMenu.status, 0) << (english ? "in English\n" : "in German\n") << slotMenu.output;
        }
    }

    // The back key on the new company panel (no choice open) is its header's
    // back button: the start screen comes back with nothing saved and the
    // company made for the panel standing still; the header's button does
    // the same, and only the start button starts the company.
    TEST(PlayerScreens, TheNewCompanyPanelsBackKeyReturnsToTheStartScreenAndStartsNothing)
    {
        const std::string start = "\"Start Canvas/Start Screen/ContinueButton\"";
        const std::string card = "\"Dialog Canvas/New Company/Card/";
        const std::string open = "tap " + start + "\nwait active " + card + "StartButton\" 120\nwait frames 20\n";
        const Played played = Play("new-company-back",
                                   "wait active " + start + " 600\n" + open +
                                   "back\n"
                                   "wait active " + start + " 60\n"
                                   "check screen-state == \"Title\"\n"
                                   "check save-file(1) == 0\n"
                                   "check start-caption == \"New game\"\n"
                                   "wait frames 30\n"
                                   "check paused == 1\n"
                                   "check week == 0\n" +
                                   open +
                                   "tap " + card + "BackButton\"\n"
                                   "wait active " + start + " 60\n"
                                   "check save-file(1) == 0\n" +
                                   open +
                                   "tap " + card + "StartButton\"\n"
                                   "wait state NoticeState04 600\n"
                                   "check save-file(1) == 1\n"
                                   "check week < 0.2\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("SafeInvoke: the action to invoke is null."), std::string::npos) << played.output;
    }

    // From an empty data folder: the start screen's button, the new company
    // panel's start with its defaults, and the welcome command's boost offers.
    const char* const kNewCompanyToTheWelcomeBoost = "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                                     "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                                     "wait active \"Dialog Canvas/New Company/Card/StartButton\" 120\n"
                                                     "wait frames 20\n"
                                                     "tap \"Dialog Canvas/New Company/Card/StartButton\"\n"
                                                     "wait state NoticeState04 600\n";

    // From an empty data folder the new company's welcome command opens the
    // boost offers over the office, with the game standing (the new company
    // panel's close resumes the game it leaves); its three rows fill in, and
    // the back key closes it without a purchase and lets the game run again.
    TEST(PlayerScreens, TheWelcomeCommandsBoostOffersListTheirRowsAndTheBackKeyClosesThem)
    {
        const std::string card = "\"Development Canvas/Project Boost/Card/";
        // No game is in development yet: the title names the next one (the
        // project's pattern would end on its empty name), in both languages.
        const struct
        {
            const char* name;
            const char* environment;
            const char* title;
        } languages[] = {{"boost", "", "A push for your next game"}, {"boost-de", "LANG=de_DE.UTF-8", "Ein Schub für dein nächstes Spiel"}};
        for (const auto& language : languages)
        {
            const Played played = Play(language.name,
                                       std::string(kNewCompanyToTheWelcomeBoost) +
                                       "wait active " + card + "List/ListItem2\" 30\n"
                                       "check screen-state == \"ProjectBoost\"\n"
                                       // The status bar docks over the boosts and goes back over the office.
                                       "check \"active(Status Bar/Docked/Content)\" == 1\n"
                                       "check paused == 1\n"
                                       "check cash == 70000\n"
                                       "check \"text(Development Canvas/Project Boost/Card/Title)\" == \"" + language.title + "\"\n"
                                       "back\n"
                                       "wait frames 10\n"
                                       "check screen-state == \"InGame\"\n"
                                       "check \"active(Status Bar/Undocked/Content)\" == 1\n"
                                       "check paused == 0\n"
                                       "check cash == 70000\n",
                                       "-offscreen", VZ_PLAYER_DATA_DIR, "", language.environment);
            ASSERT_EQ(played.status, 0) << played.output;
            EXPECT_EQ(played.output.find("Exception"), std::string::npos) << played.output;
        }
    }

    // A company started at the window reports its start: the toast shows
    // the unlock, the data folder's achievements.json holds it as the
    // platform's completed achievement, and analytics.log holds the start's
    // and the report's events, one JSON line each.
    TEST(PlayerScreens, ANewCompanysStartUnlocksItsAchievementAndTheDataFolderKeepsItAndTheEvents)
    {
        const Played played = Play("start-achievement",
                                   std::string(kNewCompanyToTheWelcomeBoost) +
                                   "wait active \"Development Canvas/Project Boost/Card/List/ListItem2\" 30\n"
                                   "back\n"
                                   "wait active \"Toast Canvas/Achievement Toast/Toast\" 300\n"
                                   "check toast == \"Fresh Start\"\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR);
        ASSERT_EQ(played.status, 0) << played.output;
        const nlohmann::json stored = nlohmann::json::parse(ReadText(played.documents + "/achievements.json"), nullptr, false);
        ASSERT_TRUE(stored.is_object() && stored.contains("completed")) << ReadText(played.documents + "/achievements.json");
        EXPECT_EQ(stored["completed"], nlohmann::json::array({"com.vezoz.studio.fresh_start"}));
        std::vector<nlohmann::json> events;
        std::istringstream lines(ReadText(played.documents + "/analytics.log"));
        for (std::string line; std::getline(lines, line);)
            events.push_back(nlohmann::json::parse(line, nullptr, false));
        const std::vector<nlohmann::json> expected{{{"event", "Company started"}, {"parameters", {{"tutorial", "True"}}}},
                                                   {{"event", "achievement_reported"}, {"parameters", {{"AchievementId", "fresh_start"}}}}};
        EXPECT_EQ(events, expected) << ReadText(played.documents + "/analytics.log");
    }

    // Past the welcome's boost offers (closed with the back key), the
    // office's new-game command, until the creation panel's home is up.
    const char* const kWelcomeBoostToTheCreationHome =
        "wait frames 10\n"
        "back\n"
        "wait frames 10\n"
        "tap \"Main Canvas/Main Screen/OfficeTap\"\n"
        "wait active \"Main Canvas/Main Screen/Command Menu/Command Layout/Command01\" 30\n"
        "wait frames 20\n"
        "tap \"Main Canvas/Main Screen/Command Menu/Command Layout/Command01\"\n"
        "wait active \"Dialog Canvas/Game Creation/Card/Choices/StartButton\" 60\n"
        "wait frames 20\n";

    // The captions no code sets read in the player's language: a first
    // start in German (its language from LANG) shows the new company panel
    // and, past the welcome's offers, the creation home in German, and both
    // pass the layout check.
    TEST(PlayerScreens, TheNewCompanyPanelAndTheCreationHomeReadInGerman)
    {
        const char* const before = std::getenv("LANG");
        const std::string kept = before ? before : "";
        setenv("LANG", "de_DE.UTF-8", 1);
        const std::string card = "Dialog Canvas/New Company/Card/";
        const std::string home = "Dialog Canvas/Game Creation/Card/Choices/";
        const Played played = Play("german-captions",
                                   "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait active \"" + card + "StartButton\" 120\n"
                                   "wait frames 20\n"
                                   "check language == \"de\"\n"
                                   "check \"text(" + card + "Title)\" == \"Deine neue Firma\"\n"
                                   "check \"text(" + card + "Company Label)\" == \"Firma\"\n"
                                   "check \"text(" + card + "Founder Label)\" == \"Gründer\"\n"
                                   "check \"text(" + card + "Hair)\" == \"Haare\"\n"
                                   "check \"text(" + card + "RandomLook/Text)\" == \"Überrasch mich\"\n"
                                   "check \"text(" + card + "GenderToggle1/Text)\" == \"Sie\"\n"
                                   "layout\n"
                                   "tap \"" + card + "StartButton\"\n"
                                   "wait state NoticeState04 600\n" +
                                   kWelcomeBoostToTheCreationHome +
                                   "check \"text(" + home + "Home/Topic Label)\" == \"Thema\"\n"
                                   "check \"text(" + home + "Home/Platform Label)\" == \"Plattformen\"\n"
                                   "check \"text(" + home + "StartButton/Text)\" == \"Weiter\"\n"
                                   "check \"text(" + home + "Genre Page/Heading)\" == \"Wähle ein Genre\"\n"
                                   "layout\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR);
        if (before)
            setenv("LANG", kept.c_str(), 1);
        else
            unsetenv("LANG");
        ASSERT_EQ(played.status, 0) << played.output;
    }

    // From an empty data folder, past the welcome's boost offers, the
    // office's new-game command opens the creation panel on its home page
    // with the game standing; a tap on the first genre opens the genre page
    // and the back key goes home again. The home page equals
    // game/ui/Tests/data/game-creation.png. A second back key at home
    // cancels the creation and lets the game run again; so does, once the
    // panel is open again, a tap beside its card (a tap on the card does not).
    TEST(PlayerScreens, TheNewGameCommandOpensTheCreationPanelsHomeAndItsGenrePage)
    {
        const std::string creation = "Dialog Canvas/Game Creation/Card/Choices/";
        const Played played = Play("creation",
                                   std::string(kNewCompanyToTheWelcomeBoost) + kWelcomeBoostToTheCreationHome +
                                   "check screen-state == \"GameCreation\"\n"
                                   "check paused == 1\n"
                                   "check \"active(" + creation + "Home)\" == 1\n"
                                   "layout\n"
                                   "screenshot game-creation.png 256x144\n"
                                   "tap \"" + creation + "Home/Genres/Genre0\"\n"
                                   "wait frames 20\n"
                                   "check \"active(" + creation + "Genre Page)\" == 1\n"
                                   "check \"active(" + creation + "Home)\" == 0\n"
                                   "back\n"
                                   "wait frames 10\n"
                                   "check \"active(" + creation + "Home)\" == 1\n"
                                   "check screen-state == \"GameCreation\"\n"
                                   // A second back key at home drops the project (a key counts
                                   // as held for half a second after its press).
                                   "wait frames 20\n"
                                   "back\n"
                                   "wait frames 10\n"
                                   "check creation-step == 1\n"
                                   "check screen-state == \"InGame\"\n"
                                   "check paused == 0\n"
                                   // Opened again: a tap on the card's bare margin keeps
                                   // the creation, a tap beside the card drops it.
                                   "tap \"Main Canvas/Main Screen/OfficeTap\"\n"
                                   "wait active \"Main Canvas/Main Screen/Command Menu/Command Layout/Command01\" 30\n"
                                   "wait frames 20\n"
                                   "tap \"Main Canvas/Main Screen/Command Menu/Command Layout/Command01\"\n"
                                   "wait active \"Dialog Canvas/Game Creation/Card/Choices/StartButton\" 60\n"
                                   "wait frames 20\n"
                                   "tap @300,200\n"
                                   "wait frames 10\n"
                                   "check screen-state == \"GameCreation\"\n"
                                   "check creation-step == 3\n"
                                   "tap @40,360\n"
                                   "wait frames 10\n"
                                   "check creation-step == 1\n"
                                   "check screen-state == \"InGame\"\n"
                                   "check paused == 0\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("Exception"), std::string::npos) << played.output;
        ExpectShotMatchesReference(played.documents + "/game-creation.png", std::string(VZ_SOURCE_DIR) + "/game/ui/Tests/data/game-creation.png");
    }

    // Two quick flicks on the creation panel's topic list, each from the
    // list's middle upwards in 0.2 s: the first release leaves the scroll
    // rect its own velocity (a factor of 1), the second, chained to it,
    // multiplies the velocity it had at release by 2.2 (the two drags are
    // alike, so their own velocities are: the second reads 2.2 times the
    // first).
    TEST(PlayerScreens, TwoQuickFlicksOnTheTopicListChainTheSecondsVelocity)
    {
        const std::string list = "Dialog Canvas/Game Creation/Card/Choices/Topic Page/List";
        const std::string flick = "drag \"" + list + "/Viewport\" @640,480 0.2\nwait frames 1\n";
        const Played played = Play("flicks",
                                   std::string(kNewCompanyToTheWelcomeBoost) + kWelcomeBoostToTheCreationHome +
                                   "tap \"Dialog Canvas/Game Creation/Card/Choices/Home/TopicButton\"\n"
                                   "wait active \"" + list + "/Viewport/Content/ListItem0\" 60\n"
                                   "wait frames 30\n"
                                   "check \"scroll-velocity(" + list + ")\" == 0\n" +
                                   flick +
                                   "check \"flick-factor(" + list + ")\" == 1\n"
                                   "check \"scroll-velocity(" + list + ")\" >= 300\n"
                                   "check \"scroll-velocity(" + list + ")\" <= 360\n" +
                                   flick +
                                   "check \"flick-factor(" + list + ")\" == 2.2\n"
                                   "check \"scroll-velocity(" + list + ")\" >= 660\n"
                                   "check \"scroll-velocity(" + list + ")\" <= 792\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR);
        ASSERT_EQ(played.status, 0) << played.output;
    }

    // From an empty data folder through the office's new-game command: the
    // pick pages list the company's genres, topics and platforms, and a tap
    // on a page's first row makes the project's choice the row shows; the
    // home shows no price until a choice costs something (the bought
    // platform's); the start opens the features, a feature and the finish put the game into
    // development at the cost the panel showed, with the autosave two frames
    // later.
    // A minute spent on the creation panel earns the achievement for it,
    // named for what it rewards: a first game's planning met "Speed Demon".
    TEST(PlayerScreens, AMinutePlanningANewGameEarnsTheCarefulPlannersAchievement)
    {
        const Played played = Play("careful-planner",
                                   std::string(kNewCompanyToTheWelcomeBoost) + kWelcomeBoostToTheCreationHome +
                                   // A minute and a bit on the runner's clock (1/30 s a frame): the
                                   // fresh start's toast has had its six seconds by then.
                                   "wait frames 1815\n"
                                   "check toast == \"Careful Planner\"\n"
                                   "check \"text(Toast Canvas/Achievement Toast/Toast/Description)\" == \"Spend more than a minute planning a new game.\"\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR);
        ASSERT_EQ(played.status, 0) << played.output;
    }

    // A fresh company's topic page names the topics it has not researched
    // yet as such (their rows showed a dark tile and nothing else), and the
    // platform page's row of a platform still to buy carries its buy button
    // on a face of its own (the word stood on the row like a caption); the
    // two pages' pictures are `topic-page.png` and `platform-page.png`.
    TEST(PlayerScreens, TheTopicPageNamesTheLockedTopicsAndThePlatformPageShowsItsBuyButton)
    {
        const std::string choices = "Dialog Canvas/Game Creation/Card/Choices/";
        const std::string topics = choices + "Topic Page/List/Viewport/Content/";
        const std::string platforms = choices + "Platform Page/List/Viewport/Content/";
        const Played played = Play("creation-locked-and-buy",
                                   std::string(kNewCompanyToTheWelcomeBoost) + kWelcomeBoostToTheCreationHome +
                                   "tap \"" + choices + "Home/TopicButton\"\n"
                                   "wait active \"" + topics + "ListItem4\" 60\n"
                                   "wait frames 30\n"
                                   "check \"active(" + topics + "ListItem3/Lock)\" == 0\n"
                                   "check \"active(" + topics + "ListItem4/Lock)\" == 1\n"
                                   "check \"text(" + topics + "ListItem4/Lock/Lock Caption)\" == \"Not researched yet\"\n"
                                   "layout \"" + topics + "ListItem4\"\n"
                                   "screenshot topic-page.png 256x144\n"
                                   "back\n"
                                   "wait frames 15\n"
                                   "tap \"" + choices + "Home/Platforms/Platform0\"\n"
                                   "wait active \"" + platforms + "ListItem0/BuyButton\" 60\n"
                                   "wait frames 30\n"
                                   "layout \"" + platforms + "ListItem0\"\n"
                                   "screenshot platform-page.png 256x144\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR);
        ASSERT_EQ(played.status, 0) << played.output;
        for (const char* shot : {"topic-page.png", "platform-page.png"})
            ExpectShotMatchesReference(played.documents + "/" + shot, std::string(VZ_SOURCE_DIR) + "/game/ui/pages/Tests/data/" + shot);
    }

    // The creation's features each show their category's tile (every row
    // kept its prefab's music note), and the chosen one is ticked with a
    // mark of readable size (a dot of a few pixels in the row's corner).
    TEST(PlayerScreens, TheCreationsFeaturesShowTheirCategoryTilesAndTheChosenOnesTick)
    {
        const std::string choices = "Dialog Canvas/Game Creation/Card/Choices/";
        const std::string features = "Dialog Canvas/Game Creation/Card/Confirm/List/Viewport/Content/";
        const auto pick = [&](const std::string& button, const std::string& page, int row) {
            return "tap \"" + choices + button + "\"\n"
                   "wait active \"" + choices + page + "/List/Viewport/Content/ListItem" + std::to_string(row) + "\" 60\n"
                   "wait frames 10\n"
                   "tap \"" + choices + page + "/List/Viewport/Content/ListItem" + std::to_string(row) + "/RowButton\"\n"
                   "wait frames 20\n"
                   "back\n"
                   "wait frames 15\n";
        };
        const Played played = Play("creation-features",
                                   std::string(kNewCompanyToTheWelcomeBoost) + kWelcomeBoostToTheCreationHome +
                                   pick("Home/Genres/Genre0", "Genre Page", 0) + pick("Home/TopicButton", "Topic Page", 0) +
                                   // The computer the company owns.
                                   pick("Home/Platforms/Platform0", "Platform Page", 1) +
                                   "tap \"" + choices + "StartButton\"\n"
                                   "wait active \"" + features + "ListItem2\" 60\n"
                                   "wait frames 20\n"
                                   "check \"sprite(" + features + "ListItem0/Icon)\" == \"category_icon_6\"\n"
                                   "check \"sprite(" + features + "ListItem2/Icon)\" == \"category_icon_9\"\n"
                                   "tap \"" + features + "ListItem0/RowButton\"\n"
                                   "wait frames 20\n"
                                   "check \"active(" + features + "ListItem0/Marker)\" == 1\n"
                                   "check \"sprite(" + features + "ListItem0/Marker)\" == \"CheckMark\"\n"
                                   "check \"window-width(" + features + "ListItem0/Marker)\" >= 16\n"
                                   "check \"active(" + features + "ListItem1/Marker)\" == 0\n"
                                   "layout \"" + features + "\"\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR);
        ASSERT_EQ(played.status, 0) << played.output;
    }

    TEST(PlayerScreens, TheCreationWalkPicksThroughItsPagesToAGameInDevelopment)
    {
        const std::string card = "Dialog Canvas/Game Creation/Card/";
        const std::string choices = card + "Choices/";
        const auto firstRow = [&](const std::string& page) { return "\"" + page + "/List/Viewport/Content/ListItem0"; };
        const auto tapFirstRow = [&](const std::string& page) {
            return "wait active " + firstRow(page) + "\" 60\nwait frames 5\ntap " + firstRow(page) + "/RowButton\"\nwait frames 20\n";
        };
        const std::string genrePage = choices + "Genre Page";
        const std::string topicPage = choices + "Topic Page";
        const std::string platformPage = choices + "Platform Page";
        const Played played = Play("creation-walk",
                                   std::string(kNewCompanyToTheWelcomeBoost) + kWelcomeBoostToTheCreationHome +
                                   // Nothing chosen costs anything yet: no price shows.
                                   "check \"text(" + choices + "Home/Cost)\" == \"\"\n"
                                   "tap \"" + choices + "Home/Genres/Genre0\"\n"
                                   "wait frames 20\n" +
                                   "wait active " + firstRow(genrePage) + "\" 60\nwait frames 10\n"
                                   "screenshot genre-page.png 256x144\n" +
                                   tapFirstRow(genrePage) +
                                   "check \"row-model(" + genrePage + "/List/Viewport/Content/ListItem0)\" == \"action\"\n"
                                   "check project-genre == \"action\"\n"
                                   "check \"active(" + genrePage + ")\" == 1\n"
                                   "back\n"
                                   "wait frames 10\n"
                                   "tap \"" + choices + "Home/TopicButton\"\n"
                                   "wait frames 20\n" +
                                   tapFirstRow(topicPage) +
                                   "check \"row-model(" + topicPage + "/List/Viewport/Content/ListItem0)\" == \"topic_monster_taming\"\n"
                                   "check project-topic == \"topic_monster_taming\"\n"
                                   "back\n"
                                   "wait frames 10\n"
                                   "tap \"" + choices + "Home/Platforms/Platform0\"\n"
                                   "wait frames 20\n"
                                   "wait active " + firstRow(platformPage) + "\" 60\nwait frames 5\n"
                                   "check \"row-model(" + platformPage + "/List/Viewport/Content/ListItem0)\" == \"korvane_k8\"\n"
                                   "check cash == 70000\n"
                                   "check owned-platforms == 1\n"
                                   // The first platform is not the company's yet: bought from its row.
                                   "tap " + firstRow(platformPage) + "/BuyButton\"\n"
                                   "wait active \"Dialog Canvas/Dialog/Root/Card/FirstButton\" 30\n"
                                   "wait frames 20\n"
                                   "tap \"Dialog Canvas/Dialog/Root/Card/FirstButton\"\n"
                                   "wait frames 20\n"
                                   "check cash == 50000\n"
                                   "check owned-platforms == 2\n"
                                   "check \"project-platform(0)\" == \"korvane_k8\"\n"
                                   "back\n"
                                   "wait frames 10\n"
                                   "check \"active(" + choices + "Home)\" == 1\n"
                                   // The home's buttons show the picks' own tiles.
                                   "check \"sprite(" + choices + "Home/Platforms/Platform0/Icon)\" == \"platform_korvane_k8\"\n"
                                   "check \"sprite(" + choices + "Home/TopicButton/Icon)\" == \"topic_icon_topic_monster_taming\"\n"
                                   "check \"sprite(Toast Canvas/Achievement Toast/Toast/Icon)\" == \"achievement_icon_fresh_start\"\n"
                                   "layout \"" + choices + "Home/Platforms/Platform0/Icon\"\n"
                                   // The chosen platform's button is filled and names it.
                                   "check \"active(" + choices + "Home/Platforms/Platform0/Filled)\" == 1\n"
                                   "check \"active(" + choices + "Home/Platforms/Platform1/Filled)\" == 0\n"
                                   "screenshot creation-chosen.png 256x144\n"
                                   "layout \"" + choices + "Home/Platforms/Platform0\"\n"
                                   "layout \"" + choices + "Home/TopicButton/Icon\"\n"
                                   "check \"shown-cost(Dialog Canvas/Game Creation)\" == 20000\n"
                                   "check \"text(" + choices + "Home/Cost)\" == \"Cost: 20K\"\n"
                                   "tap \"" + choices + "StartButton\"\n"
                                   "wait frames 20\n"
                                   "check \"active(" + card + "Confirm)\" == 1\n" +
                                   tapFirstRow(card + "Confirm") +
                                   "check \"shown-cost(Dialog Canvas/Game Creation)\" == 25000\n"
                                   "check creation-step == 3\n"
                                   "tap \"" + card + "Confirm/FinishButton\"\n"
                                   // In development: the game runs on into its first stage at once.
                                   "check creation-step >= 4\n"
                                   "check project-features == 1\n"
                                   "check project-cost == 25000\n"
                                   "check screen-state == \"InGame\"\n"
                                   // The autosave of the company's start is older; the finish's comes two frames on.
                                   "check \"slot-age(autosave)\" > 1\n"
                                   "wait frames 2\n"
                                   "check \"slot-age(autosave)\" < 0.05\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("Exception"), std::string::npos) << played.output;
        ExpectShotMatchesReference(played.documents + "/genre-page.png", std::string(VZ_SOURCE_DIR) + "/game/ui/pages/Tests/data/genre-page.png");
        ExpectShotMatchesReference(played.documents + "/creation-chosen.png", std::string(VZ_SOURCE_DIR) + "/game/ui/Tests/data/creation-chosen.png");
    }

    // A driven career saved in slot 1 is continued from the start screen;
    // the menu pauses it and its load list shows the slots on disk
    // (game/ui/Tests/data/main-menu.png, game/ui/saves/Tests/data/load-list.png).
    TEST(PlayerScreens, TheMainMenuOverAContinuedGameListsTheSlotsOnDisk)
    {
        const std::string saved = DrivenSave(13);
        ASSERT_FALSE(saved.empty());
        const Played played = Play("menu",
                                   "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                   "check start-caption == \"Continue\"\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait frames 60\n"
                                   "check screen-state == \"InGame\"\n"
                                   "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                   "wait frames 10\n"
                                   "check screen-state == \"MainMenu\"\n"
                                   "check paused == 1\n"
                                   "layout\n"
                                   "screenshot main-menu.png 256x144\n"
                                   "tap \"Menu Canvas/Main Menu/Card/Page1/MenuRoot/LoadButton\"\n"
                                   "wait frames 10\n"
                                   "check slot-rows == 3\n"
                                   "layout\n"
                                   "screenshot load-list.png 256x144\n"
                                   // Closed, the load list leaves the menu over the
                                   // office still blurred.
                                   "back\n"
                                   "wait frames 20\n"
                                   "check \"active(Menu Canvas/Main Menu/Card/Page1)\" == 1\n"
                                   "check blur-keyword == 1\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        ExpectShotMatchesReference(played.documents + "/main-menu.png", std::string(VZ_SOURCE_DIR) + "/game/ui/Tests/data/main-menu.png");
        ExpectShotMatchesReference(played.documents + "/load-list.png", std::string(VZ_SOURCE_DIR) + "/game/ui/saves/Tests/data/load-list.png");
    }

    // Over a continued game the menu's new game is left with the back key
    // for the menu, the company as it was; the menu's close returns to the
    // running game.
    TEST(PlayerScreens, TheMenusNewGameIsLeftWithTheBackKeyAndTheMenusCloseReturnsToTheGame)
    {
        const std::string saved = DrivenSave(13);
        ASSERT_FALSE(saved.empty());
        const std::string root = "\"Menu Canvas/Main Menu/Card/Page1/MenuRoot/";
        const Played played = Play("menu-close",
                                   "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait frames 60\n"
                                   "check \"slot-hash-kept(1)\" == 1\n"
                                   "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                   "wait frames 20\n"
                                   "tap " + root + "MenuButton2\"\n"
                                   "wait active \"Dialog Canvas/New Company/Card/StartButton\" 120\n"
                                   "wait frames 20\n"
                                   "back\n"
                                   "wait frames 20\n"
                                   "check screen-state == \"MainMenu\"\n"
                                   "check company-name == \"Pixel Studios\"\n"
                                   "check \"slot-hash-kept(1)\" == 1\n"
                                   "tap " + root + "MenuButton5\"\n"
                                   "wait frames 20\n"
                                   "check screen-state == \"InGame\"\n"
                                   "check paused == 0\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("SafeInvoke: the action to invoke is null."), std::string::npos) << played.output;
    }

    // Three fingers held on the office (the menu's diagnostics hold) are a
    // gesture, not three taps: no command menu opens, and the next tap
    // reaches the menu button; held over the menu, they start no new game.
    TEST(PlayerScreens, AThreeFingerHoldTapsNothingAndTheNextTapReachesItsButton)
    {
        const std::string saved = DrivenSave(13);
        ASSERT_FALSE(saved.empty());
        const Played played = Play("hold",
                                   "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait frames 60\n"
                                   "hold 3 0.5\n"
                                   "wait frames 20\n"
                                   "check \"command-menu(Main Canvas/Main Screen)\" == 0\n"
                                   "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                   "wait frames 20\n"
                                   "check screen-state == \"MainMenu\"\n"
                                   "hold 3 0.5\n"
                                   "wait frames 20\n"
                                   "check screen-state == \"MainMenu\"\n"
                                   "tap \"Menu Canvas/Main Menu/Card/Page1/MenuRoot/ContinueButton\"\n"
                                   "wait frames 20\n"
                                   "check screen-state == \"InGame\"\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
    }

    // The start of a check on a driven save: the start screen continues it
    // into the running game.
    const char* const kContinueSaved = "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                       "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                       "wait frames 60\n"
                                       "check screen-state == \"InGame\"\n";

    // A tap on the office of a continued career opens the command menu at
    // that point: the game stands in its UI state, paused, with the tapped
    // founder's commands; the back key closes the menu and lets the game run.
    TEST(PlayerScreens, AnOfficeTapOpensTheCommandMenuAndTheBackKeyClosesIt)
    {
        const std::string saved = DrivenSave(23);
        ASSERT_FALSE(saved.empty());
        const Played played = Play("commands",
                                   std::string(kContinueSaved) +
                                   "check \"command-menu(Main Canvas/Main Screen)\" == 0\n"
                                   // No panel is open: nothing is blurred.
                                   "check blur-keyword == 0\n"
                                   "check blur-texture == 0\n"
                                   "layout\n"
                                   "tap @640,360\n"
                                   // The settings' main-commands controller plays each
                                   // button's entrance: it grows to size, then rests.
                                   "wait frames 2\n"
                                   "check \"scale-x(Main Canvas/Main Screen/Command Menu/Command Layout/Command08)\" < 1\n"
                                   "wait frames 18\n"
                                   "check \"scale-x(Main Canvas/Main Screen/Command Menu/Command Layout/Command08)\" == 1\n"
                                   "check \"animator-state(Main Canvas/Main Screen/Command Menu/Command Layout/Command08)\" != 0\n"
                                   "check \"command-menu(Main Canvas/Main Screen)\" == 1\n"
                                   "check screen-state == \"InGame\"\n"
                                   "check paused == 1\n"
                                   "check \"active(Main Canvas/Main Screen/Command Menu/Command Layout/Command08)\" == 1\n"
                                   "check \"active(Main Canvas/Main Screen/Command Menu/Command Layout/Command11)\" == 1\n"
                                   "check \"active(Main Canvas/Main Screen/Command Menu/Command Layout/Command01)\" == 0\n"
                                   // The open menu blurs the office behind it: one
                                   // capture, shrunk to a ninth of the screen's width.
                                   "check blur-keyword == 1\n"
                                   "check blur-texture == 115\n"
                                   "layout\n"
                                   "screenshot main-screen.png 256x144\n"
                                   "back\n"
                                   "wait frames 5\n"
                                   "check \"command-menu(Main Canvas/Main Screen)\" == 0\n"
                                   "check blur-keyword == 0\n"
                                   "check blur-texture == 0\n"
                                   "check paused == 0\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        ExpectShotMatchesReference(played.documents + "/main-screen.png", std::string(VZ_SOURCE_DIR) + "/game/ui/Tests/data/main-screen.png");
    }

    // Saving from the menu writes the running game into the company's slot
    // (its record now holds the running week, which the game, running again
    // under the notice, has passed by at most a frame, and the save is new on
    // this run's clock, which stands behind the driver's) and shows the saved
    // notice for half a second; the load list then shows the slots on disk.
    // Without a graphics device nothing is blurred: the title's cover over
    // the loaded office asks for the blur as in the window, and no blurred
    // copy is ever made nor its keyword switched on.
    // The start screen's shade lies over the title's cover of the same shape:
    // one shade of the two's darkness (0.55 over 0.55) is drawn in place of
    // both, and the start screen's own tint comes back once it is gone.
    TEST(PlayerScreens, TheStartScreenDrawsOneShadeForItsOwnAndTheTitlesCover)
    {
        const std::string saved = DrivenSave(22);
        ASSERT_FALSE(saved.empty());
        const Played played = Play("stacked-shade",
                                   "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                   "check \"active(Title Canvas/Title/Shade)\" == 1\n"
                                   "check \"drawn(Title Canvas/Title/Shade)\" == 0\n"
                                   "check \"drawn(Start Canvas/Start Screen/Backdrop)\" == 1\n"
                                   "check \"tint-alpha(Start Canvas/Start Screen/Backdrop)\" > 0.797\n"
                                   "check \"tint-alpha(Start Canvas/Start Screen/Backdrop)\" < 0.798\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait frames 60\n"
                                   "check screen-state == \"InGame\"\n"
                                   "check \"active(Start Canvas/Start Screen/Backdrop)\" == 0\n"
                                   "check \"tint-alpha(Start Canvas/Start Screen/Backdrop)\" > 0.549\n"
                                   "check \"tint-alpha(Start Canvas/Start Screen/Backdrop)\" < 0.551\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
    }

    TEST(PlayerScreens, WithoutGraphicsTheTitlesCoverBlursNothing)
    {
        const std::string saved = DrivenSave(22);
        ASSERT_FALSE(saved.empty());
        const Played played = Play("blur-nographics",
                                   "wait frames 120\n"
                                   "check screen-state == \"Title\"\n"
                                   "check \"active(Title Canvas/Title/Shade)\" == 1\n"
                                   "check \"active(Main Camera)\" == 1\n"
                                   "check blur-keyword == 0\n"
                                   "check blur-texture == 0\n",
                                   "-batchmode -nographics", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("Exception"), std::string::npos) << played.output;
    }

    TEST(PlayerScreens, SavingFromTheMenuRewritesTheSlotAndShowsTheNoticeBriefly)
    {
        const std::string saved = DrivenSave(22);
        ASSERT_FALSE(saved.empty());
        const Played played = Play("save",
                                   std::string(kContinueSaved) +
                                   "check \"slot-age(1)\" < -10\n"
                                   "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                   "wait frames 10\n"
                                   "check paused == 1\n"
                                   "tap \"Menu Canvas/Main Menu/Card/Page1/MenuRoot/SaveButton\"\n"
                                   "wait frames 1\n"
                                   // The clock runs on for the frames since the save.
                                   "check \"slot-weeks-behind(1)\" >= 0\n"
                                   "check \"slot-weeks-behind(1)\" < 0.1\n"
                                   "check \"slot-age(1)\" >= 0\n"
                                   "check \"slot-age(1)\" < 1\n"
                                   "check \"active(Main Canvas/Main Screen/SavedNotice)\" == 1\n"
                                   "wait frames 20\n"
                                   "check \"active(Main Canvas/Main Screen/SavedNotice)\" == 0\n"
                                   // The game runs on into its next stage's choices: confirmed as they come.
                                   "wait active \"Development Canvas/Development Stage/Card/ConfirmButton\" 300\n"
                                   "wait frames 20\n"
                                   "tap \"Development Canvas/Development Stage/Card/ConfirmButton\"\n"
                                   "wait frames 10\n"
                                   "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                   "wait frames 10\n"
                                   "tap \"Menu Canvas/Main Menu/Card/Page1/MenuRoot/LoadButton\"\n"
                                   "wait frames 10\n"
                                   "check slot-rows == 3\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
    }

    // Another company while one runs: the menu's new game opens the new
    // company panel over the running company, whose start makes a fresh one
    // (week 0, the starting cash) and saves it in the next free slot beside
    // the running one's;
    // loading the first company from the load list then brings its week
    // and cash back, takes the load's cover down and the game answers taps.
    TEST(PlayerScreens, TheMenusNewGameStartsAFreshCompanyAndTheLoadListBringsTheFirstBack)
    {
        const std::string saved = DrivenSave(13);
        ASSERT_FALSE(saved.empty());
        const nlohmann::json first = nlohmann::json::parse(ReadText(saved + "/data/vezoz3d/1.txt"), nullptr, false);
        ASSERT_TRUE(first.is_object() && first.contains("cash") && first["cash"].is_number()) << "slot 1's metadata";
        std::ostringstream cash;
        cash.precision(17);
        cash << first["cash"].get<double>();
        const Played played = Play("switch-company",
                                   std::string(kContinueSaved) +
                                   "check week == 13\n"
                                   "check staff-points > 0\n"
                                   "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                   "wait frames 10\n"
                                   "tap \"Menu Canvas/Main Menu/Card/Page1/MenuRoot/MenuButton2\"\n"
                                   "wait active \"Dialog Canvas/New Company/Card/StartButton\" 120\n"
                                   "wait frames 20\n"
                                   "check screen-state == \"NewGame\"\n"
                                   // The running company stays until the start.
                                   "check week == 13\n"
                                   "tap \"Dialog Canvas/New Company/Card/StartButton\"\n"
                                   "wait state NoticeState04 300\n"
                                   "check company-name == \"Garage Games\"\n"
                                   "check slot-week(2) == 0\n"
                                   "check slot-cash(2) == 70000\n"
                                   "check slot-week(1) == 13\n"
                                   "wait active \"Development Canvas/Project Boost/Card/List/ListItem2\" 30\n"
                                   "back\n"
                                   "wait frames 10\n"
                                   "check screen-state == \"InGame\"\n"
                                   // The first company's points in flight went with it.
                                   "check staff-points == 0\n"
                                   "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                   "wait frames 10\n"
                                   "tap \"Menu Canvas/Main Menu/Card/Page1/MenuRoot/LoadButton\"\n"
                                   "wait frames 10\n"
                                   "tap \"Slots Canvas/Save Slots/Root/ListMode/List/1\"\n"
                                   // The load waits 0.8 s behind its cover.
                                   "wait frames 40\n"
                                   "check week == 13\n"
                                   "check cash == " + cash.str() + "\n"
                                   "check screen-state == \"InGame\"\n"
                                   "check \"active(Overlay Canvas/Overlay)\" == 0\n"
                                   "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                   "wait frames 10\n"
                                   "check screen-state == \"MainMenu\"\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("Exception"), std::string::npos) << played.output;
    }

    // Slot 1's save copied into slots 2 to 5 of the same data folder, each
    // copy's summary naming its own slot: every numbered slot taken.
    void FillEveryNumberedSlot(const std::string& saved)
    {
        const fs::path documents = fs::path(saved) / "data" / "vezoz3d";
        const nlohmann::json first = nlohmann::json::parse(ReadText((documents / "1.txt").string()), nullptr, false);
        ASSERT_TRUE(first.is_object()) << "slot 1's summary";
        for (int n = 2; n <= 5; ++n)
        {
            const std::string slot = std::to_string(n);
            fs::copy_file(documents / "slot_1.txt", documents / ("slot_" + slot + ".txt"), fs::copy_options::overwrite_existing);
            nlohmann::json summary = first;
            summary["slot"] = slot;
            std::ofstream(documents / (slot + ".txt")) << summary.dump();
        }
    }

    // With every numbered slot taken, the menu's new game asks for the slot
    // its company goes into: the list shows in the new company panel's place,
    // its close goes back to that panel (the game still standing there), and
    // a slot taken after the overwrite question holds the new company; the
    // load list then closes as it should. The back key on the question
    // answers it alone, the list still open beneath.
    TEST(PlayerScreens, WithEverySlotTakenTheNewGameAsksForTheSlotToOverwrite)
    {
        const std::string saved = DrivenSave(13);
        ASSERT_FALSE(saved.empty());
        FillEveryNumberedSlot(saved);
        const std::string panel = "\"Dialog Canvas/New Company/Card/StartButton\"";
        const std::string slots = "Slots Canvas/Save Slots/Root/";
        const Played played = Play("every-slot-taken",
                                   std::string(kContinueSaved) +
                                   "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                   "wait frames 10\n"
                                   "tap \"Menu Canvas/Main Menu/Card/Page1/MenuRoot/MenuButton2\"\n"
                                   "wait active " + panel + " 120\n"
                                   "wait frames 20\n"
                                   "tap " + panel + "\n"
                                   "wait active \"" + slots + "ListMode/List/3\" 300\n"
                                   "wait frames 10\n"
                                   "check \"active(Dialog Canvas/New Company)\" == 0\n"
                                   "check slot-rows == 6\n"
                                   "tap \"" + slots + "CloseButton\"\n"
                                   "wait active " + panel + " 60\n"
                                   "wait frames 20\n"
                                   "check screen-state == \"NewGame\"\n"
                                   "check \"active(" + slots + "ListMode)\" == 0\n"
                                   "tap " + panel + "\n"
                                   "wait active \"" + slots + "ListMode/List/3\" 300\n"
                                   "wait frames 10\n"
                                   "tap \"" + slots + "ListMode/List/3\"\n"
                                   "wait active \"Dialog Canvas/Dialog/Root/Card/FirstButton\" 30\n"
                                   "wait frames 20\n"
                                   // The back key answers the question alone: the list stays.
                                   "back\n"
                                   "wait frames 10\n"
                                   "check \"active(Dialog Canvas/Dialog/Root)\" == 0\n"
                                   "check \"active(" + slots + "ListMode/List/3)\" == 1\n"
                                   "check screen-state == \"NewGame\"\n"
                                   "check slot-week(3) == 13\n"
                                   "tap \"" + slots + "ListMode/List/3\"\n"
                                   "wait active \"Dialog Canvas/Dialog/Root/Card/FirstButton\" 30\n"
                                   "wait frames 20\n"
                                   "tap \"Dialog Canvas/Dialog/Root/Card/FirstButton\"\n"
                                   "wait state NoticeState04 300\n"
                                   "check slot-week(3) == 0\n"
                                   "check slot-cash(3) == 70000\n"
                                   "check slot-week(2) == 13\n"
                                   "wait active \"Development Canvas/Project Boost/Card/List/ListItem2\" 30\n"
                                   "back\n"
                                   "wait frames 10\n"
                                   "check screen-state == \"InGame\"\n"
                                   "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                   "wait frames 10\n"
                                   "tap \"Menu Canvas/Main Menu/Card/Page1/MenuRoot/LoadButton\"\n"
                                   "wait frames 10\n"
                                   "check \"active(" + slots + "CloseButton)\" == 1\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("Exception"), std::string::npos) << played.output;
    }

    // The achievements page over a continued game lists the visible
    // achievements of the game's manager (the 35 but the eleven hidden,
    // none of them unlocked yet).
    TEST(PlayerScreens, TheAchievementsPageListsTheVisibleAchievements)
    {
        const std::string saved = DrivenSave(13);
        ASSERT_FALSE(saved.empty());
        const std::string card = "Menu Canvas/Main Menu/Card/";
        const Played played = Play("achievements",
                                   "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait frames 60\n"
                                   "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                   "wait frames 10\n"
                                   "tap \"" + card + "Page1/MenuRoot/MenuButton9\"\n"
                                   "wait frames 30\n"
                                   "check \"active(" + card + "Page5)\" == 1\n"
                                   "check \"achievements-shown(" + card + "Page5)\" == 24\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
    }

    // The settings pages over a continued game: the sound switch, the hint
    // mode and a notification switch are stored at once, leaving the
    // settings page flushes them, and a second run on the same data folder reads them
    // back. The settings page equals game/ui/pages/Tests/data/settings-page.png.
    TEST(PlayerScreens, TheSettingsPagesStoreTheirSwitchesAcrossARestart)
    {
        const std::string saved = DrivenSave(13);
        ASSERT_FALSE(saved.empty());
        const std::string card = "Menu Canvas/Main Menu/Card/";
        const Played first = Play("settings",
                                  "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                  "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                  "wait frames 60\n"
                                  "check screen-state == \"InGame\"\n"
                                  "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                  "wait frames 10\n"
                                  "tap \"" + card + "Page1/MenuRoot/MenuButton6\"\n"
                                  "wait frames 5\n"
                                  "check \"active(" + card + "Page2)\" == 1\n"
                                  "check \"active(" + card + "Page2/Recording)\" == 0\n"
                                  "layout\n"
                                  "screenshot settings-page.png 256x144\n"
                                  "tap \"" + card + "Page2/SoundToggle\"\n"
                                  "check sound-on == 0\n"
                                  "check setting(sound_on) == \"False\"\n"
                                  "tap \"" + card + "Page2/HintMode2\"\n"
                                  "check hints-off == 1\n"
                                  "check notify-switch(5) == 0\n"
                                  "tap \"" + card + "Page2/NotificationsButton\"\n"
                                  "wait frames 2\n"
                                  "check \"active(" + card + "Page7)\" == 1\n"
                                  "tap \"" + card + "Page7/Switch5/Button\"\n"
                                  "check notify-switch(5) == 1\n"
                                  "tap \"" + card + "Header/BackButton\"\n"
                                  "wait frames 2\n"
                                  "check \"active(" + card + "Page2)\" == 1\n"
                                  "tap \"" + card + "Header/BackButton\"\n"
                                  "wait frames 20\n"
                                  "check \"active(" + card + "Page1/MenuRoot)\" == 1\n"
                                  "tap \"" + card + "Page1/MenuRoot/ContinueButton\"\n"
                                  "wait frames 10\n"
                                  "check screen-state == \"InGame\"\n",
                                  "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(first.status, 0) << first.output;
        ExpectShotMatchesReference(first.documents + "/settings-page.png", std::string(VZ_SOURCE_DIR) + "/game/ui/pages/Tests/data/settings-page.png");

        const std::string kept = fs::path(first.documents).parent_path().parent_path().string();
        const Played second = Play("settings-again",
                                   "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait frames 60\n"
                                   "check sound-on == 0\n"
                                   "check setting(sound_on) == \"False\"\n"
                                   "check hints-off == 1\n"
                                   "check notify-switch(5) == 1\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, kept);
        EXPECT_EQ(second.status, 0) << second.output;
    }

    // The language page over a continued game: the second language's entry
    // switches the interface to German, the settings caption names it in
    // its own language and its code is stored; once the settings page is
    // left, a second run on the same data folder starts in it. The settings page in German equals
    // game/ui/pages/Tests/data/settings-page-german.png; it, the load list, the start screen and
    // the office pass the layout check in German.
    TEST(PlayerScreens, TheLanguagePageSwitchesTheInterfaceToTheSecondLanguage)
    {
        const std::string saved = DrivenSave(13);
        ASSERT_FALSE(saved.empty());
        const std::string card = "Menu Canvas/Main Menu/Card/";
        const Played first = Play("language",
                                  "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                  "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                  "wait frames 60\n"
                                  "check screen-state == \"InGame\"\n"
                                  "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                  "wait frames 10\n"
                                  "tap \"" + card + "Page1/MenuRoot/MenuButton6\"\n"
                                  "wait frames 5\n"
                                  "check language == \"en\"\n"
                                  "check \"text(" + card + "Page2/LanguageButton/Text)\" == \"English\"\n"
                                  "tap \"" + card + "Page2/LanguageButton\"\n"
                                  "wait active \"" + card + "Page6/List/Viewport/Content/ListItem1\" 120\n"
                                  "wait frames 30\n"
                                  "tap \"" + card + "Page6/List/Viewport/Content/ListItem1\"\n"
                                  "wait frames 20\n"
                                  "check language == \"de\"\n"
                                  "check \"active(" + card + "Page2)\" == 1\n"
                                  "check setting(language) == \"de\"\n"
                                  "check \"text(" + card + "Page2/LanguageButton/Text)\" == \"Deutsch\"\n"
                                  // The captions no code sets follow the language too.
                                  "check \"text(" + card + "Page2/SoundToggleCaption)\" == \"Soundeffekte\"\n"
                                  // The privacy button's caption follows the switch too.
                                  "check \"text(" + card + "Page2/PrivacyButton/Text)\" == \"Datenschutz\"\n"
                                  "check \"text(Main Canvas/Main Screen/MenuButton/Text)\" == \"Menü\"\n"
                                  "layout\n"
                                  "screenshot settings-page-german.png 256x144\n"
                                  // Leaving the settings page stores the settings, in the cloud too.
                                  "tap \"" + card + "Header/BackButton\"\n"
                                  "wait frames 20\n"
                                  "check \"active(" + card + "Page1/MenuRoot)\" == 1\n"
                                  // The load list in German: the rows' names and ages in its words.
                                  "tap \"" + card + "Page1/MenuRoot/LoadButton\"\n"
                                  "wait frames 10\n"
                                  "check \"text(Slots Canvas/Save Slots/Root/ListMode/List/1/SaveTime)\" == \"gerade eben\"\n"
                                  "layout\n",
                                  "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(first.status, 0) << first.output;
        ExpectShotMatchesReference(first.documents + "/settings-page-german.png",
                                   std::string(VZ_SOURCE_DIR) + "/game/ui/pages/Tests/data/settings-page-german.png");

        const std::string kept = fs::path(first.documents).parent_path().parent_path().string();
        const Played second = Play("language-again",
                                   "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                   "check setting(language) == \"de\"\n"
                                   "check language == \"de\"\n"
                                   "check \"text(Start Canvas/Start Screen/ContinueButton/Text)\" == \"Weiterspielen\"\n"
                                   "check \"text(Start Canvas/Start Screen/Tagline)\" == \"Führe dein eigenes Spielestudio\"\n"
                                   "layout\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait frames 60\n"
                                   "layout\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, kept);
        EXPECT_EQ(second.status, 0) << second.output;
    }

    // A driven career with released games, continued from the start screen:
    // the released-games command wakes the game picker (stored inactive) over
    // the paused game, listing the games in their detail rows, and its
    // button closes it again. Each released game shows its review's score
    // (the whole and the fraction, in the language's decimal separator);
    // the cash summary's rows say what they are; a member's commands, opened
    // by a tap on the founder at the back desk, stand clear of the company's
    // sign on the wall. In English, then in German.
    void InGerman(const std::string& saved);

    TEST(PlayerScreens, TheReleasedGamesCommandOpensTheGamePicker)
    {
        const std::string saved = DrivenSave(330);
        ASSERT_FALSE(saved.empty());
        const std::string row = "Dialog Canvas/Game Picker/Card/List/Viewport/Content/ListItem0/";
        const std::string summary = "HUD Canvas/Company HUD/Cash Summary/";
        const std::string cash = "Status Bar/Undocked/Content/Cells/Cash/";
        // On the window (points), the coin's right edge and the figure's left
        // edge clear of it; the docked bar's cells keep the same offsets.
        const std::string coinRight = "460", coinClear = "466";
        struct Language
        {
            const char* name;
            const char* income;
            const char* fraction;
        };
        for (const Language& language : {Language{"en", "Income", ".99"}, Language{"de", "Einnahmen", ",99"}})
        {
            const bool english = std::string(language.name) == "en";
            if (!english)
                InGerman(saved);
            const Played played = Play(std::string("picker-") + language.name,
                                       "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                       "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                       "wait frames 60\n"
                                       "check screen-state == \"InGame\"\n"
                                       "check \"text(" + summary + "Income Caption)\" == \"" + language.income + "\"\n"
                                       // The millions' cash ("4,7 Mio.") stands clear of its coin,
                                       // also in the docked bar's narrower cells; the version in
                                       // the corner is read at a glance.
                                       "check \"window-left(" + cash + "Figure)\" >= " + coinClear + "\n"
                                       "check \"window-right(" + cash + "Coin)\" <= " + coinRight + "\n"
                                       "check \"font-size(Main Canvas/Main Screen/VersionLabel)\" >= 24\n"
                                       "layout\n"
                                       // The founder's commands over the back wall: the
                                       // sign stays in sight (the layout check measures it).
                                       "tap @640,470\n"
                                       "wait frames 20\n"
                                       "check \"command-menu(Main Canvas/Main Screen)\" == 1\n"
                                       "layout\n"
                                       "back\n"
                                       "wait frames 15\n"
                                       // The floor before the desks: no member is under the
                                       // tap, so the menu holds the company's commands.
                                       "tap @200,150\n"
                                       "wait frames 20\n"
                                       "check tapped-staff == \"\"\n"
                                       "tap \"Main Canvas/Main Screen/Command Menu/Command Layout/Command08\"\n"
                                       "wait frames 30\n"
                                       "check screen-state == \"GamePicker\"\n"
                                       "check paused == 1\n"
                                       // Each game shows in its detail row, the latest first,
                                       // with its seven figures and its score.
                                       "check \"text(" + row + "Name)\" == \"Pixel Studios Game 12\"\n"
                                       "check \"active(" + row + "List/Figure(Clone))\" == 1\n"
                                       "check \"text(" + row + "Score)\" != \"-\"\n"
                                       "check \"digit-form(" + row + "Fraction)\" == \"" + language.fraction + "\"\n"
                                       // Each figure's caption and value side by side, the date beside its caption.
                                       "layout\n" +
                                       (english ? "screenshot game-picker.png 256x144\n" : "") +
                                       "tap \"Dialog Canvas/Game Picker/Card/ConfirmButton\"\n"
                                       "wait frames 30\n"
                                       "check screen-state == \"InGame\"\n",
                                       "-offscreen", VZ_PLAYER_DATA_DIR, saved);
            ASSERT_EQ(played.status, 0) << language.name << "\n" << played.output;
            if (english)
                ExpectShotMatchesReference(played.documents + "/game-picker.png", std::string(VZ_SOURCE_DIR) + "/game/ui/Tests/data/game-picker.png");
        }
    }

    // The save transfer's values on a continued game: the running company,
    // slot 1 saved and slot 3 empty, nothing on the clipboard. (The game's
    // own saves write their metadata without the slot key, so slot-key is
    // read only after an import has written one.)
    TEST(PlayerScreens, TheTransferValuesReadTheRunningCompanyAndTheSlotsMetadata)
    {
        const std::string saved = DrivenSave(13);
        ASSERT_FALSE(saved.empty());
        const Played played = Play("transfer-values",
                                   "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait frames 60\n"
                                   "check company-name != \"\"\n"
                                   "check slot-empty(1) == 0\n"
                                   "check slot-empty(3) == 1\n"
                                   "check clipboard == \"\"\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
    }

    // A continued career whose first game went on sale the week before (its
    // first week computed, nothing booked yet; the seed-1 career's week 16):
    // the cash summary shows what it showed at the save, not 0, 0 and 0, and
    // the released game's detail row shows the figures its sales card
    // counts, not the placeholders of a game that has sold nothing.
    TEST(PlayerScreens, AContinuedCareersFirstSalesWeekShowsItsFiguresAndTheSavedCashSummary)
    {
        const std::string saved = DrivenSave(16);
        ASSERT_FALSE(saved.empty());
        const std::string row = "Dialog Canvas/Game Picker/Card/List/Viewport/Content/ListItem0/";
        const Played played = Play("first-sales-week",
                                   "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait frames 60\n"
                                   "check screen-state == \"InGame\"\n"
                                   "check \"text(HUD Canvas/Company HUD/Cash Summary/Net)\" != \"0\"\n"
                                   "check \"text(HUD Canvas/Company HUD/Cash Summary/Net)\" != \"\"\n"
                                   "screenshot first-sales-week-office.png 640x360\n"
                                   "tap @200,150\n"
                                   "wait frames 20\n"
                                   "tap \"Main Canvas/Main Screen/Command Menu/Command Layout/Command08\"\n"
                                   "wait frames 30\n"
                                   "check screen-state == \"GamePicker\"\n"
                                   "check \"text(" + row + "Name)\" == \"Pixel Studios Game 1\"\n"
                                   "check \"text(" + row + "List/Figure(Clone)/Value)\" != \"-\"\n"
                                   "screenshot first-sales-week-picker.png 640x360\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
    }

    // The main screen's sales board over a continued career whose first
    // game went on sale the week before (the seed-1 career's week 16, its
    // reviews read and its next game begun): the load shows its card with
    // its one week, collapsed along the right edge.
    // The menu's first showing starts the game's clock; three game weeks
    // later (the next game's first two stages confirmed on the way, the
    // first earning its work at the sliders' even shares) the card has four
    // week columns, and a tap on its handle opens its drawer.
    // The picture equals game/ui/charts/Tests/data/sales-board.png. A second
    // tap closes the drawer and a drag of the handle draws it out again.
    TEST(PlayerScreens, AContinuedCareersGameOnSaleGrowsAWeekColumnAWeekOnTheSalesBoard)
    {
        const std::string saved = DrivenSave(16);
        ASSERT_FALSE(saved.empty());
        const std::string card = "Main Canvas/Main Screen/Sales Board/Cards/Card 1";
        const std::string confirm = "\"Development Canvas/Development Stage/Card/ConfirmButton\"";
        const std::string confirmStage = "wait active " + confirm + " 400\nwait frames 20\ntap " + confirm + "\n";
        const Played played = Play("sales-board",
                                   "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait frames 60\n"
                                   "check screen-state == \"InGame\"\n"
                                   "check released == 1\n"
                                   "check sales-cards == 1\n"
                                   "check card-weeks(1) == 1\n"
                                   // Folded, the card's name stays clear of its chart and
                                   // of the side bar's entries; its handle's hit area draws
                                   // nothing (it showed as a dark tab left of the card).
                                   "layout\n"
                                   "check \"tint-alpha(" + card + "/Drawer/Drag Handle)\" == 0\n"
                                   "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                   "wait frames 10\n"
                                   "tap \"Menu Canvas/Main Menu/Card/Page1/MenuRoot/ContinueButton\"\n"
                                   "wait frames 10\n" +
                                   confirmStage + "wait frames 560\n" + confirmStage +
                                   "wait frames 10\n"
                                   "check week == 19\n"
                                   "check sales-cards == 1\n"
                                   "check card-weeks(1) == 4\n"
                                   "check card-expanded(1) == 0\n"
                                   "tap \"" + card + "/Drawer/Drag Handle\"\n"
                                   "wait frames 30\n"
                                   "check card-expanded(1) == 1\n"
                                   "layout\n"
                                   "screenshot sales-board.png 256x144\n"
                                   "tap \"" + card + "/Drawer/Drag Handle\"\n"
                                   "wait frames 30\n"
                                   "check card-expanded(1) == 0\n"
                                   // Drawn out by its handle: leftwards past half the card's growth.
                                   "drag \"" + card + "/Drawer/Drag Handle\" @856,496 0.5\n"
                                   "wait frames 30\n"
                                   "check card-expanded(1) == 1\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        ExpectShotMatchesReference(played.documents + "/sales-board.png", std::string(VZ_SOURCE_DIR) + "/game/ui/charts/Tests/data/sales-board.png");
    }

    // A slot moved away through the transfer folder: the load list's slot 1
    // opens its menu, the export's terms are ticked and confirmed, and the
    // dialog shows the stand-in's first counted code while the clipboard
    // holds it with its prefix. The picture is the dialog in that mode,
    // game/ui/saves/Tests/data/transfer-code.png. Deleting the slot through
    // its menu and the dialog then takes it off the list.
    TEST(PlayerScreens, ASlotsExportShowsItsTransferCodeAndCopiesIt)
    {
        const std::string saved = DrivenSave(13);
        ASSERT_FALSE(saved.empty());
        const fs::path folder = TestScratch::TestFolder() / "transfer-folder";
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string slots = "Slots Canvas/Save Slots/";
        const Played played = Play("transfer",
                                   std::string(kContinueSaved) +
                                   "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                   "wait frames 10\n"
                                   "tap \"Menu Canvas/Main Menu/Card/Page1/MenuRoot/LoadButton\"\n"
                                   "wait frames 10\n"
                                   "tap \"" + slots + "Root/ListMode/List/1/MenuButton\"\n"
                                   "wait frames 10\n"
                                   "check \"active(" + slots + "Slot Actions)\" == 1\n"
                                   "tap \"" + slots + "Slot Actions/Card/ExportButton\"\n"
                                   "wait frames 10\n"
                                   "check \"active(" + slots + "Transfer Dialog)\" == 1\n"
                                   "tap \"" + slots + "Transfer Dialog/Card/Checkbox\"\n"
                                   "tap \"" + slots + "Transfer Dialog/Card/ConfirmButton\"\n"
                                   "wait frames 30\n"
                                   "check clipboard == \"VZ-000000001\"\n"
                                   "screenshot transfer-code.png 256x144\n",
                                   "-offscreen -transfer-folder '" + folder.string() + "' -transfer-counted-codes", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("Exception"), std::string::npos) << played.output;
        ExpectShotMatchesReference(played.documents + "/transfer-code.png", std::string(VZ_SOURCE_DIR) + "/game/ui/saves/Tests/data/transfer-code.png");
        EXPECT_TRUE(fs::exists(folder / "VZ-000000001.zip")) << "the stand-in keeps the exported package under its code";

        // The code taken to another data folder (an earlier save of the same
        // career, slot 2 free): the free slot's menu imports the package
        // into slot 2 and the game loads it, the exported company with its
        // week and cash, the slot's metadata naming its new key.
        const nlohmann::json exported = nlohmann::json::parse(ReadText(played.documents + "/1.txt"), nullptr, false);
        ASSERT_TRUE(exported.is_object() && exported.contains("cash") && exported["cash"].is_number()) << "slot 1's metadata on A";
        const std::string other = DrivenSave(10);
        ASSERT_FALSE(other.empty());
        std::ostringstream cash;
        cash.precision(17);
        cash << exported["cash"].get<double>();
        const Played imported = Play("transfer-import",
                                     std::string(kContinueSaved) +
                                     "check week == 10\n"
                                     "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                     "wait frames 10\n"
                                     "tap \"Menu Canvas/Main Menu/Card/Page1/MenuRoot/LoadButton\"\n"
                                     "wait frames 10\n"
                                     "check slot-empty(2) == 1\n"
                                     "tap \"" + slots + "Root/ListMode/List/2/MenuButton\"\n"
                                     "wait frames 10\n"
                                     "check \"active(" + slots + "Slot Actions/Card/ExportButton)\" == 0\n"
                                     "check \"active(" + slots + "Slot Actions/Card/DeleteButton)\" == 0\n"
                                     "tap \"" + slots + "Slot Actions/Card/ImportButton\"\n"
                                     "wait frames 10\n"
                                     "tap \"" + slots + "Transfer Dialog/Card/CodeInput\"\n"
                                     "wait frames 5\n"
                                     "type 000000001\n"
                                     "wait frames 5\n"
                                     "tap \"" + slots + "Transfer Dialog/Card/Checkbox\"\n"
                                     "tap \"" + slots + "Transfer Dialog/Card/ConfirmButton\"\n"
                                     "wait frames 30\n"
                                     "tap \"" + slots + "Transfer Dialog/Card/ConfirmButton\"\n"
                                     "wait frames 90\n"
                                     "check screen-state == \"InGame\"\n"
                                     "check week == 13\n"
                                     "check cash == " + cash.str() + "\n"
                                     "check slot-key(2) == \"2\"\n"
                                     "check slot-empty(1) == 0\n",
                                     "-offscreen -transfer-folder '" + folder.string() + "' -transfer-counted-codes", VZ_PLAYER_DATA_DIR, other);
        ASSERT_EQ(imported.status, 0) << imported.output;
        EXPECT_EQ(imported.output.find("Exception"), std::string::npos) << imported.output;
        fs::remove_all(folder);

        // The same slot deleted through its menu and the dialog's confirm
        // leaves the list refreshed without it.
        const Played deleted = Play("transfer-delete",
                                    std::string(kContinueSaved) +
                                    "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                    "wait frames 10\n"
                                    "tap \"Menu Canvas/Main Menu/Card/Page1/MenuRoot/LoadButton\"\n"
                                    "wait frames 10\n"
                                    "check slot-empty(1) == 0\n"
                                    "check slot-rows == 3\n"
                                    "tap \"" + slots + "Root/ListMode/List/1/MenuButton\"\n"
                                    "wait frames 10\n"
                                    "tap \"" + slots + "Slot Actions/Card/DeleteButton\"\n"
                                    "wait active \"Dialog Canvas/Dialog/Root/Card/FirstButton\" 30\n"
                                    "tap \"Dialog Canvas/Dialog/Root/Card/FirstButton\"\n"
                                    "wait frames 30\n"
                                    "check slot-empty(1) == 1\n"
                                    // The autosave and new-game rows stay.
                                    "check slot-rows == 2\n",
                                    "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(deleted.status, 0) << deleted.output;
    }

    TEST(PlayerScreens, AScriptThatDoesNotReadIsRefusedBeforeAnyFrame)
    {
        const Played played = Play("unread", "wait frames 1\nhold 0 1\n");
        EXPECT_EQ(played.status, 2) << played.output;
        EXPECT_NE(played.output.find("check.txt:2:6: a hold takes 1 to 10 fingers"), std::string::npos) << played.output;
        EXPECT_EQ(played.output.find("applicationDidFinishLaunching"), std::string::npos) << played.output;
    }

    // A run told to stop at a screen the driver would answer at once (the
    // finished game's report) leaves it open and saves there: the game's
    // first release is still to come in that save.
    TEST(PlayerScreens, ADrivenRunStopsAtTheFinishedGamesReportWithItUnanswered)
    {
        std::string output;
        const std::string saved = DrivenSave("ReleaseState", &output);
        ASSERT_FALSE(saved.empty());
        EXPECT_NE(output.find("stopped at ReleaseState (game week "), std::string::npos) << output;
        const Played played = Play("release-stop",
                                   "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait frames 60\n"
                                   "check released == 0\n"
                                   "check notifications == 1\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        EXPECT_EQ(played.status, 0) << played.output;
    }

    // The finished game's report on the running screen, from the seed-1
    // career saved with it open: the continued save comes back to the
    // report; a tap outside the card fast-forwards it to its buttons, and
    // the release files the game under the report's name, gives the founder
    // the award's experience, writes the autosave two frames later and
    // returns to the game. The reviews come next: they hold the game until
    // they are revealed and continued, and leave the queue; the clock then
    // runs on past the release week, and the idle studio's office menu offers
    // a new game, whose command raises the creation prompt. The report's
    // picture is game/ui/Tests/data/release-report.png, the reviews'
    // reviews.png beside it.
    TEST(PlayerScreens, TheReleaseReportOfAContinuedSaveReleasesTheGameAndThePlayGoesOn)
    {
        const std::string saved = DrivenSave("ReleaseState");
        ASSERT_FALSE(saved.empty());
        const std::string card = "\"Release Canvas/Release Report/Card/";
        const std::string reviews = "\"Release Canvas/Review Reveal/Card/";
        const std::string commands = "Main Canvas/Main Screen/Command Menu/Command Layout/";
        const std::string creationPrompt = "notification_new_game_header";
        const Played played = Play("release-report",
                                   std::string("wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                               "tap \"Start Canvas/Start Screen/ContinueButton\"\n") +
                                   "wait active " + card + "Slide\" 600\n"
                                   "check ui-state == \"ReleaseState\"\n"
                                   "check released == 0\n"
                                   "check founder-experience == 0\n"
                                   "wait frames 30\n"
                                   "tap @40,40\n"
                                   "wait active " + card + "ReleaseButton\" 900\n"
                                   "wait frames 10\n"
                                   "check week == 14\n"
                                   "check \"anchored-x(Release Canvas/Release Report/Card/Slide)\" == -290\n"
                                   "layout\n"
                                   // The technology and the design points, each with its glyph.
                                   "check \"sprite(Release Canvas/Release Report/Card/Slide/FirstCounter/Icon)\" == \"stat_icon_tech\"\n"
                                   "check \"sprite(Release Canvas/Release Report/Card/Slide/SecondCounter/Icon)\" == \"stat_icon_design\"\n"
                                   // The team's row shows the founder's face, not a bare disc.
                                   "check \"sprite(Release Canvas/Release Report/Card/Awards/Staff/Staff Entry(Clone)/Portrait)\" == \"face_0\"\n"
                                   "screenshot release-report.png 256x144\n"
                                   "tap " + card + "ReleaseButton\"\n"
                                   "check released == 1\n"
                                   // The loaded company's cash on the bar, not the
                                   // placeholder the bar wakes with (11K): the game's
                                   // clock stood while the report was up.
                                   "check \"text(Status Bar/Undocked/Content/Cells/Cash/Figure)\" == \"26K\"\n"
                                   "check last-released == \"Pixel Studios Game 1\"\n"
                                   // The first game's topic and its pairing with the
                                   // genre are new: half again the experience of a
                                   // repeat (43.90291443318128).
                                   "check founder-experience == 65.854371649771934\n"
                                   "check save-file(autosave) == 0\n"
                                   "wait frames 2\n"
                                   "check save-file(autosave) == 1\n"
                                   "check screen-state == \"InGame\"\n"
                                   "check \"queued(notification_game_finished_header)\" == 0\n"
                                   "wait state ReviewState 300\n"
                                   "check paused == 1\n"
                                   "check \"queued(#review)\" == 1\n"
                                   // Taps beside the cards speed the reveal up.
                                   "tap @40,40\ntap @40,40\ntap @40,40\ntap @40,40\n"
                                   "wait active " + reviews + "ContinueButton\" 900\n"
                                   // The last card has rolled its score and lit its stars.
                                   "wait active " + reviews + "Review3/Done\" 900\n"
                                   "wait frames 15\n"
                                   "layout\n"
                                   "screenshot reviews.png 256x144\n"
                                   "tap " + reviews + "ContinueButton\"\n"
                                   "wait frames 10\n"
                                   "check \"queued(#review)\" == 0\n"
                                   "check screen-state == \"InGame\"\n"
                                   "check paused == 0\n"
                                   "wait frames 150\n"
                                   "check week > 14\n"
                                   // Idle in the garage: the office's menu offers a new game.
                                   "tap @640,360\n"
                                   "wait frames 20\n"
                                   "check \"command-menu(Main Canvas/Main Screen)\" == 1\n"
                                   "check paused == 1\n"
                                   "check \"active(" + commands + "Command01)\" == 1\n"
                                   "tap \"" + commands + "Command01\"\n"
                                   "check creation-step == 3\n"
                                   "check \"queued(" + creationPrompt + ")\" == 1\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("Exception"), std::string::npos) << played.output;
        // The stats slid aside, the bars named by the areas' texts, the buttons shown.
        ExpectShotMatchesReference(played.documents + "/release-report.png", std::string(VZ_SOURCE_DIR) + "/game/ui/Tests/data/release-report.png");
        // Every review with its score, stars, source and quote under the game's name.
        ExpectShotMatchesReference(played.documents + "/reviews.png", std::string(VZ_SOURCE_DIR) + "/game/ui/Tests/data/reviews.png");
    }

    // The office of a driven career on the running screen: the seeded run
    // stops at week 316 in the studio (the level-3 office) with three staff
    // members besides the founder and saves; the start screen continues that
    // save, the office shows the studio with its four figures, the camera
    // at the main room, a bubble over each figure (none speaking) and the
    // hire spot over the first free desk.
    TEST(PlayerScreens, AContinuedCareerShowsItsOfficeWithEveryFigureAtItsDesk)
    {
        const char* const script = "wait active \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait frames 90\n"
                                   "check staff == 4\n"
                                   "check current-room == 1\n"
                                   "check office-camera-x == 0\n"
                                   "check office-level == 3\n"
                                   "check bubbles == 4\n"
                                   "check bubbles-speaking == 0\n"
                                   "check hire-desk == 4\n"
                                   "screenshot office.png 256x144\n";
        const std::string saved = DrivenSave(316);
        ASSERT_FALSE(saved.empty());
        const Played played = Play("office", script, "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_NE(played.output.find("screen script check.txt: 11 steps held"), std::string::npos) << played.output;
        ExpectShotMatchesReference(played.documents + "/office.png",
                                   std::string(VZ_TEST_DATA_DIR) + "/../../../../game/ui/office/Tests/data/office-studio.png");
    }

    // A driven save with its company record changed as a test needs it (a
    // layout the seeded career never reaches): the slot's save and its
    // summary read, changed and written back as the save code keeps them.
    void EditDrivenSave(const std::string& saved, void (*edit)(nlohmann::json& company, nlohmann::json& summary),
                        const std::string& slot = "1")
    {
        const fs::path folder = fs::path(saved) / "data" / "vezoz3d";
        nlohmann::json save = nlohmann::json::parse(ReadText((folder / ("slot_" + slot + ".txt")).string()));
        nlohmann::json summary = nlohmann::json::parse(ReadText((folder / (slot + ".txt")).string()));
        ASSERT_TRUE(save.contains("company"));
        edit(save["company"], summary);
        std::ofstream(folder / ("slot_" + slot + ".txt"), std::ios::binary | std::ios::trunc) << save.dump();
        std::ofstream(folder / (slot + ".txt"), std::ios::binary | std::ios::trunc) << summary.dump();
    }

    // The studio of two members besides the founder in its level-3 office,
    // its game in its last stage: the seed-1 career's week 308, in the slot
    // and in the week's autosave (which Continue takes).
    const int kStudioWeek = 308;
    std::string DrivenStudio() { return DrivenSave(kStudioWeek); }

    // A driven save played in German: the player's language is the one its
    // settings keep (the driver's is English).
    void InGerman(const std::string& saved)
    {
        const fs::path folder = fs::path(saved) / "data" / "vezoz3d";
        std::ofstream(folder / "language.txt", std::ios::binary | std::ios::trunc) << "de";
        std::string settings = ReadText((folder / "settings.txt").string());
        const std::string english = "\"language\":\"en\"";
        const size_t at = settings.find(english);
        ASSERT_NE(at, std::string::npos) << settings;
        settings.replace(at, english.size(), "\"language\":\"de\"");
        std::ofstream(folder / "settings.txt", std::ios::binary | std::ios::trunc) << settings;
    }

    // A grown company's load list: its fans' figure and its date, in German
    // the longest ("237,5 Tsd. Fans", "Jahr 15, Monat 8, Woche 1" in week
    // 700), stay within their places left of the row's menu button, in both
    // languages.
    TEST(PlayerScreens, TheLoadListKeepsAGrownCompanysFansClearOfTheRowsMenu)
    {
        for (const int week : {400, 700})
        {
            const std::string saved = DrivenSave(week);
            ASSERT_FALSE(saved.empty());
            for (const bool english : {true, false})
            {
                if (!english)
                    InGerman(saved);
                const Played played = Play(std::string(english ? "load-fans-en-" : "load-fans-de-") + std::to_string(week),
                                           "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                           "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                           "wait frames 60\n"
                                           "check screen-state == \"InGame\"\n"
                                           "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                           "wait frames 10\n"
                                           "tap \"Menu Canvas/Main Menu/Card/Page1/MenuRoot/LoadButton\"\n"
                                           "wait frames 10\n"
                                           "check slot-rows >= 1\n"
                                           "screenshot load-fans.png 1280x720\n"
                                           "layout \"Slots Canvas/Save Slots\"\n",
                                           "-offscreen", VZ_PLAYER_DATA_DIR, saved);
                EXPECT_EQ(played.status, 0) << "week " << week << (english ? " in English" : " in German") << "\n" << played.output;
            }
        }
    }

    const char* const kContinueScript = "wait active \"Start Canvas/Start Screen/ContinueButton\"\n"
                                        "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                        "wait frames 90\n";

    // The polishing of a game ends at the person's word: the seed-1 career
    // saved in week 12, its first game in the bug-fixing stage, shows the
    // development card's release button; a tap on it ends the stage (the
    // button goes) and the release report follows. Played on through the
    // release and its reviews, the card stays up, idle: its prompt to tap
    // the office stands alone, the faded-out project name above it leaves
    // no trace of its outline (the title's row is the card's plain colour).
    TEST(PlayerScreens, TheReleaseButtonEndsThePolishingAndTheReportFollows)
    {
        const std::string saved = DrivenSave(12);
        ASSERT_FALSE(saved.empty());
        const std::string card = "Development Canvas/Development HUD/Display/Card/";
        const std::string release = card + "ReleaseButton";
        const std::string report = "\"Release Canvas/Release Report/Card/";
        const std::string reviews = "\"Release Canvas/Review Reveal/Card/ContinueButton\"";
        const Played played = Play("release-button",
                                   std::string(kContinueScript) +
                                   "check screen-state == \"InGame\"\n"
                                   "check \"active(" + release + ")\" == 1\n"
                                   "tap \"" + release + "\"\n"
                                   "wait frames 5\n"
                                   "check \"active(" + release + ")\" == 0\n"
                                   "wait active " + report + "Slide\" 900\n"
                                   "wait frames 30\n"
                                   "tap @40,40\n"
                                   "wait active " + report + "ReleaseButton\" 900\n"
                                   "wait frames 10\n"
                                   "tap " + report + "ReleaseButton\"\n"
                                   "wait state ReviewState 300\n"
                                   "tap @40,40\ntap @40,40\ntap @40,40\ntap @40,40\n"
                                   "wait active " + reviews + " 900\n"
                                   "wait frames 15\n"
                                   "tap " + reviews + "\n"
                                   "wait frames 60\n"
                                   "check \"active(" + card + "Title)\" == 1\n"
                                   "check \"text(" + card + "Status)\" == \"Tap the office to choose what to do next\"\n"
                                   "check \"window-left(" + card + "Title)\" == 906.7\n"
                                   "check \"window-top(" + card + "Title)\" == 582.7\n"
                                   "check \"window-width(" + card + "Title)\" == 333.3\n"
                                   "check \"window-height(" + card + "Title)\" == 18.7\n"
                                   "screenshot idle-card.png 1280x720\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_NE(played.output.find("screen script check.txt: 30 steps held"), std::string::npos) << played.output;
        appshell::Image shot;
        std::string why;
        ASSERT_TRUE(appshell::ReadPngImageFile(played.documents + "/idle-card.png", shot, why)) << why;
        ASSERT_EQ(shot.width, 1280);
        // The title's rect, checked above, a pixel in from its edges.
        const uint8_t* plain = &shot.rgba[size_t(585 * shot.width + 909) * 4];
        int worst = 0;
        for (int y = 585; y < 600; ++y)
            for (int x = 909; x < 1238; ++x)
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(int(shot.rgba[size_t(y * shot.width + x) * 4 + c]) - int(plain[c])));
        EXPECT_LE(worst, 2) << "the idle card's title row shows ink: " << played.documents << "/idle-card.png";
    }

    // The research choice over the running game: the seed-1 career saved
    // at its first game's report (the release turns the office's research
    // command on) with a second-level item among its research (skill trees,
    // 40K, more than the 38K the company holds). The game released and its
    // reviews continued, the idle garage's menu offers the command, which
    // opens the research choice over the paused game with the status bar
    // docked: the topic entry first, then the items by category (game
    // design with the two designs, market reach), none in the sections
    // between. A tap on the item the cash does not cover flashes the cash
    // and changes nothing; a tap on the first-level item and the confirm
    // start it for exactly the 20K its row shows. The picture (both rows,
    // the dearer price in the warning colour) is
    // game/ui/lists/Tests/data/research-rows.png.
    TEST(PlayerScreens, TheResearchCommandListsTheItemsByCategoryAndARowThePlayerCannotPayFlashesTheCash)
    {
        const std::string saved = DrivenSave("ReleaseState");
        ASSERT_FALSE(saved.empty());
        EditDrivenSave(saved, [](nlohmann::json& company, nlohmann::json&) {
            company["availableResearch"].push_back("design_skill_trees");
            // Short of the dearer row's 40K, not of the cheaper one's 20K.
            company["cash"] = 38000;
        });
        const std::string card = "\"Release Canvas/Release Report/Card/";
        const std::string reviews = "\"Release Canvas/Review Reveal/Card/";
        const std::string home = "Career Canvas/Research Choice/Card/HomePage/Strip/Content/";
        const std::string command = "Main Canvas/Main Screen/Command Menu/Command Layout/Command05";
        const std::string dear = home + "Section1/ListItem0";
        const std::string cheap = home + "Section1/ListItem1";
        // The button lock of the tap before lasts half a second.
        const std::string pastLock = "wait frames 60\n";
        const Played played = Play("research-rows",
                                   std::string("wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                               "tap \"Start Canvas/Start Screen/ContinueButton\"\n") +
                                   "wait active " + card + "Slide\" 600\n"
                                   "wait frames 30\n"
                                   "tap @40,40\n"
                                   "wait active " + card + "ReleaseButton\" 900\n"
                                   "wait frames 10\n"
                                   "tap " + card + "ReleaseButton\"\n"
                                   "wait state ReviewState 300\n"
                                   "tap @40,40\ntap @40,40\ntap @40,40\ntap @40,40\n"
                                   "wait active " + reviews + "ContinueButton\" 900\n"
                                   "wait frames 15\n"
                                   "tap " + reviews + "ContinueButton\"\n"
                                   "wait frames 30\n"
                                   "tap @640,360\n"
                                   "wait frames 20\n"
                                   "check \"active(" + command + ")\" == 1\n"
                                   "tap \"" + command + "\"\n"
                                   "wait active \"" + home + "Section3/ListItem0\" 120\n" + pastLock +
                                   "check screen-state == \"ResearchChoice\"\n"
                                   "check paused == 1\n"
                                   "check \"active(" + home + "Section0/ListItem0)\" == 1\n"
                                   "check \"active(" + home + "Section2)\" == 0\n"
                                   "check \"text(" + dear + "/Price Tag/Cash)\" == \"40K\"\n"
                                   "check \"text(" + cheap + "/Price Tag/Cash)\" == \"20K\"\n"
                                   // Each amount beside the glyph of what pays it (the research
                                   // points' figure stood alone under the price).
                                   "check \"sprite(" + cheap + "/Price Tag/Cash/Glyph)\" == \"icon_cash\"\n"
                                   "check \"sprite(" + cheap + "/Price Tag/Points/Glyph)\" == \"kind_icon_game\"\n"
                                   "check cash == 38000\n"
                                   // The panel says what it asks above its tabs.
                                   "check \"text(Career Canvas/Research Choice/Card/HomePage/Title)\" == \"What shall we research next?\"\n"
                                   // Every category's tab reads in full at a readable size.
                                   "layout\n"
                                   "screenshot research-rows.png 256x144\n"
                                   "check \"cash-flash(Status Bar)\" == 0\n"
                                   "tap \"" + dear + "\"\n"
                                   "check \"cash-flash(Status Bar)\" == 1\n"
                                   "check cash == 38000\n" + pastLock +
                                   "check \"cash-flash(Status Bar)\" == 0\n"
                                   "tap \"" + cheap + "\"\n" + pastLock +
                                   "check researching == \"\"\n"
                                   "tap \"Career Canvas/Research Choice/Card/ConfirmButton\"\n"
                                   // Paid as it starts (the month's costs may fall due
                                   // once the game runs on).
                                   "check cash == 18000\n"
                                   "wait frames 10\n"
                                   "check screen-state == \"InGame\"\n"
                                   "check researching == \"design_guided_tutorials\"\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("Exception"), std::string::npos) << played.output;
        ExpectShotMatchesReference(played.documents + "/research-rows.png",
                                   std::string(VZ_SOURCE_DIR) + "/game/ui/lists/Tests/data/research-rows.png");
    }

    // The first release opens the research and the staff's tasks in play:
    // the seed-1 career saved at its first game's report, with the cash it
    // had before its first licence.
    // The game released and its reviews continued, the idle garage's menu
    // offers the research command and the founder's task. The founder's
    // task lists the long courses beside the trainings (the lab work waits
    // for the third office); the research lists the topic entry first, whose
    // page's long list of topics scrolls under a drag begun in the gap
    // between two rows (the fresh topics lie further down). Played in
    // German: the report, the reviews, the menu, the founder's tasks and the
    // research's pages pass the layout check.
    TEST(PlayerScreens, TheFirstReleaseOpensTheResearchAndTheFoundersTasksAndTheResearchOffersTheTopics)
    {
        const std::string saved = DrivenSave("ReleaseState");
        ASSERT_FALSE(saved.empty());
        InGerman(saved);
        // The career's first licence leaves 18K at the first report, short of
        // the topic research: the company has the 38K it had before.
        EditDrivenSave(saved, [](nlohmann::json& company, nlohmann::json&) { company["cash"] = 38000; });
        const std::string card = "\"Release Canvas/Release Report/Card/";
        const std::string reviews = "\"Release Canvas/Review Reveal/Card/";
        const std::string commands = "Main Canvas/Main Screen/Command Menu/Command Layout/";
        const std::string staff = "Career Canvas/Staff Research/Card/Pages/Strip/Content/";
        const std::string research = "Career Canvas/Research Choice/Card/";
        const std::string pastLock = "wait frames 60\n";
        const Played played = Play("first-release-research",
                                   std::string("wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                               "tap \"Start Canvas/Start Screen/ContinueButton\"\n") +
                                   "wait active " + card + "Slide\" 600\n"
                                   "wait frames 30\n"
                                   "tap @40,40\n"
                                   "wait active " + card + "ReleaseButton\" 900\n"
                                   "wait frames 10\n"
                                   "check language == \"de\"\n"
                                   "check \"text(Release Canvas/Release Report/Card/DiscardButton/Text)\" == \"Verwerfen\"\n"
                                   "layout\n"
                                   "tap " + card + "ReleaseButton\"\n"
                                   "wait state ReviewState 300\n"
                                   "tap @40,40\ntap @40,40\ntap @40,40\ntap @40,40\n"
                                   "wait active " + reviews + "ContinueButton\" 900\n"
                                   "wait frames 15\n"
                                   "check \"text(Release Canvas/Review Reveal/Card/ContinueButton/Text)\" == \"Weiter\"\n"
                                   "layout\n"
                                   "tap " + reviews + "ContinueButton\"\n"
                                   "wait frames 30\n"
                                   "tap @640,360\n"
                                   "wait frames 20\n"
                                   "layout\n"
                                   "check \"active(" + commands + "Command05)\" == 1\n"
                                   "check \"active(" + commands + "Command10)\" == 1\n"
                                   "tap \"" + commands + "Command10\"\n"
                                   "wait active \"" + staff + "Section4/ListItem0\" 300\n"
                                   "check \"active(" + staff + "Section2)\" == 0\n"
                                   "check \"text(" + staff + "Section3/ListItem2/Name)\" == \"Forschungskurs\"\n"
                                   "check \"text(" + staff + "Section3/ListItem4/Name)\" == \"Meisterklasse\"\n"
                                   "check \"text(Career Canvas/Staff Research/Card/Title)\" == \"Wähle eine Aufgabe\"\n"
                                   "wait frames 30\n"
                                   "layout\n"
                                   "back\n"
                                   "wait frames 10\n"
                                   "check screen-state == \"InGame\"\n"
                                   "tap @640,360\n"
                                   "wait frames 20\n"
                                   "tap \"" + commands + "Command05\"\n"
                                   "wait active \"" + research + "HomePage/Strip/Content/Section0/ListItem0\" 120\n" + pastLock +
                                   "check \"row-model(" + research + "HomePage/Strip/Content/Section0/ListItem0)\" == \"topic_research\"\n"
                                   "check \"text(" + research + "HomePage/Title)\" == \"Was erforschen wir als Nächstes?\"\n"
                                   "layout\n"
                                   "tap \"" + research + "HomePage/Strip/Content/Section0/ListItem0\"\n"
                                   "wait active \"" + research + "TopicPage/List/Viewport/Content/ListItem0\" 120\n" + pastLock +
                                   "check \"anchored-y(" + research + "TopicPage/List/Viewport/Content)\" <= 1\n"
                                   "layout\n"
                                   // Pressed in the gap between the first two rows and drawn upwards.
                                   "drag @640,474 @640,674 0.8\n"
                                   "wait frames 10\n"
                                   "check \"anchored-y(" + research + "TopicPage/List/Viewport/Content)\" >= 150\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("Exception"), std::string::npos) << played.output;
    }

    // The research choice's two pages over the running game: the seed-1
    // career saved at its first game's report, nothing edited. The topic
    // entry opens the topic page under its own title (its layout checked); a fresh topic tapped
    // there and the back key home, the entry's row names that topic, marked;
    // a research picked at home takes the topic's place, and the row is the
    // topic entry again.
    TEST(PlayerScreens, BackFromTheTopicPageTheTopicEntryNamesTheChosenTopicUntilAResearchIsPicked)
    {
        const std::string saved = DrivenSave("ReleaseState");
        ASSERT_FALSE(saved.empty());
        // The career's first licence leaves 18K at the first report, short of
        // the topic research: the company has the 38K it had before.
        EditDrivenSave(saved, [](nlohmann::json& company, nlohmann::json&) { company["cash"] = 38000; });
        const std::string card = "\"Release Canvas/Release Report/Card/";
        const std::string reviews = "\"Release Canvas/Review Reveal/Card/";
        const std::string research = "Career Canvas/Research Choice/Card/";
        const std::string entry = research + "HomePage/Strip/Content/Section0/ListItem0";
        const std::string cooking = research + "TopicPage/List/Viewport/Content/ListItem4";
        const std::string pastLock = "wait frames 60\n";
        const Played played = Play("research-topic-preview",
                                   std::string("wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                               "tap \"Start Canvas/Start Screen/ContinueButton\"\n") +
                                   "wait active " + card + "Slide\" 600\n"
                                   "wait frames 30\n"
                                   "tap @40,40\n"
                                   "wait active " + card + "ReleaseButton\" 900\n"
                                   "wait frames 10\n"
                                   "tap " + card + "ReleaseButton\"\n"
                                   "wait state ReviewState 300\n"
                                   "tap @40,40\ntap @40,40\ntap @40,40\ntap @40,40\n"
                                   "wait active " + reviews + "ContinueButton\" 900\n"
                                   "wait frames 15\n"
                                   "tap " + reviews + "ContinueButton\"\n"
                                   "wait frames 30\n"
                                   "tap @640,360\n"
                                   "wait frames 20\n"
                                   "tap \"Main Canvas/Main Screen/Command Menu/Command Layout/Command05\"\n"
                                   "wait active \"" + entry + "\" 120\n" + pastLock +
                                   "check \"text(" + entry + "/Name)\" == \"Topic Research\"\n"
                                   "tap \"" + entry + "\"\n"
                                   "wait active \"" + cooking + "\" 120\n" + pastLock +
                                   "check \"active(" + research + "HomePage)\" == 0\n"
                                   "check \"text(" + research + "Header/Title)\" == \"Pick a topic to research\"\n"
                                   "check \"row-model(" + cooking + ")\" == \"topic_cooking\"\n"
                                   // The way back home points back.
                                   "check \"facing(" + research + "Header/Back Button/Icon)\" == \"left\"\n"
                                   "layout\n"
                                   "tap \"" + cooking + "\"\n"
                                   "wait frames 10\n"
                                   // The pick's check mark stands on its row.
                                   "check \"active(" + cooking + "/SelectionMarker)\" == 1\n"
                                   "layout\n"
                                   "back\n"
                                   "wait frames 10\n"
                                   "check screen-state == \"ResearchChoice\"\n"
                                   "check \"active(" + research + "TopicPage)\" == 0\n"
                                   "check \"active(" + research + "Header)\" == 0\n"
                                   "check \"text(" + entry + "/Name)\" == \"Cooking\"\n"
                                   "check \"active(" + entry + "/Marker)\" == 1\n" + pastLock +
                                   "tap \"" + research + "HomePage/Strip/Content/Section1/ListItem0\"\n"
                                   "wait frames 5\n"
                                   "check \"text(" + entry + "/Name)\" == \"Topic Research\"\n"
                                   "check \"active(" + entry + "/Marker)\" == 0\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("Exception"), std::string::npos) << played.output;
    }

    // The staff research over the running game: the seed-1 career saved at
    // its first game's report (the release turns the staff commands on). The
    // game released and its reviews continued, the garage's menu offers the
    // founder's task, which opens the staff research over the paused game:
    // the founder on the card, a tab per kind of work, the status bar
    // docked. A first-level founder in the garage is offered the long
    // courses and the trainings alone: the other kinds' sections stay hidden
    // and the strip shows the courses and the trainings beside them (the
    // trainings' tab marked), the free holiday first and then the workshops
    // at their prices. Confirm without a
    // pick changes nothing and the back key returns to the game; opened
    // again, a tap on the tech workshop and "Start" book it for exactly its
    // 20K. The member card's four skill figures each stand beside their
    // skill's tile (they stood alone, four bare numbers). The picture is
    // game/ui/Tests/data/staff-research.png.
    // The seed-1 career's first game released and its reviews continued,
    // back in the game.
    std::string FirstGameReleasedAndReviewed()
    {
        const std::string card = "\"Release Canvas/Release Report/Card/";
        const std::string reviews = "\"Release Canvas/Review Reveal/Card/";
        return std::string("wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                           "tap \"Start Canvas/Start Screen/ContinueButton\"\n") +
               "wait active " + card + "Slide\" 600\n"
               "wait frames 30\n"
               "tap @40,40\n"
               "wait active " + card + "ReleaseButton\" 900\n"
               "wait frames 10\n"
               "tap " + card + "ReleaseButton\"\n"
               "wait state ReviewState 300\n"
               "tap @40,40\ntap @40,40\ntap @40,40\ntap @40,40\n"
               "wait active " + reviews + "ContinueButton\" 900\n"
               "wait frames 15\n"
               "tap " + reviews + "ContinueButton\"\n"
               "wait frames 30\n";
    }

    TEST(PlayerScreens, TheFoundersTaskOpensTheStaffResearchWithHisCardAndBooksATraining)
    {
        const std::string saved = DrivenSave("ReleaseState");
        ASSERT_FALSE(saved.empty());
        // The career's first licence leaves 18K at the first report, short of
        // the workshop's 20K: the company has the 38K the booking is checked from.
        EditDrivenSave(saved, [](nlohmann::json& company, nlohmann::json&) { company["cash"] = 38000; });
        const std::string panel = "Career Canvas/Staff Research/Card/";
        const std::string command = "Main Canvas/Main Screen/Command Menu/Command Layout/Command10";
        const std::string training = panel + "Pages/Strip/Content/Section4/ListItem";
        const Played played = Play("staff-research",
                                   FirstGameReleasedAndReviewed() +
                                   "tap @640,360\n"
                                   "wait frames 20\n"
                                   "check \"active(" + command + ")\" == 1\n"
                                   "tap \"" + command + "\"\n"
                                   "wait active \"" + panel + "Pages/Tabs/Tab4\" 300\n"
                                   "wait frames 60\n"
                                   "check screen-state == \"StaffResearch\"\n"
                                   "check paused == 1\n"
                                   "check \"text(" + panel + "Member Card/Content/Name)\" == \"Founder\"\n"
                                   "check \"text(" + panel + "Title)\" == \"Choose a task\"\n"
                                   // His own salary, not the card's authored figure.
                                   "check \"text(" + panel + "Member Card/Content/Salary)\" == \"0\"\n"
                                   // Each of his four skill figures beside its skill's tile.
                                   "check \"sprite(" + panel + "Member Card/Content/Skill One Icon)\" == \"stat_icon_design\"\n"
                                   "check \"sprite(" + panel + "Member Card/Content/Skill Two Icon)\" == \"stat_icon_tech\"\n"
                                   "check \"sprite(" + panel + "Member Card/Content/Skill Three Icon)\" == \"category_icon_11\"\n"
                                   "check \"sprite(" + panel + "Member Card/Content/Skill Four Icon)\" == \"stat_icon_speed\"\n"
                                   "check \"text(" + panel + "Pages/Tabs/Tab0/Text)\" == \"Basics\"\n"
                                   "check \"active(" + panel + "Pages/Strip/Content/Section0)\" == 0\n"
                                   "check \"active(" + panel + "Pages/Strip/Content/Section2)\" == 0\n"
                                   "check \"text(" + panel + "Pages/Strip/Content/Section3/ListItem0/Name)\" == \"Tech Course\"\n"
                                   "check \"text(" + training + "0/Name)\" == \"Vacation\"\n"
                                   "check \"text(" + training + "1/Name)\" == \"Tech Workshop\"\n"
                                   "check \"text(" + training + "1/Price Tag/Cash)\" == \"20K\"\n"
                                   "check \"active(" + panel + "Pages/Tabs/Tab4/Selected)\" == 1\n"
                                   "check \"active(" + panel + "Pages/Tabs/Tab0/Selected)\" == 0\n"
                                   // The prices the cash does not cover read on their rows.
                                   "layout\n"
                                   "screenshot staff-research.png 256x144\n"
                                   "tap \"" + panel + "ConfirmButton\"\n"
                                   "wait frames 10\n"
                                   "check screen-state == \"StaffResearch\"\n"
                                   "check researching == \"\"\n"
                                   "back\n"
                                   "wait frames 10\n"
                                   "check screen-state == \"InGame\"\n"
                                   "check paused == 0\n"
                                   "tap @640,360\n"
                                   "wait frames 20\n"
                                   "tap \"" + command + "\"\n"
                                   "wait active \"" + training + "1\" 300\n"
                                   "wait frames 60\n"
                                   // The month's costs (8K) fell due while the game ran.
                                   "check cash == 30000\n"
                                   "tap \"" + training + "1\"\n"
                                   "wait frames 60\n"
                                   "tap \"" + panel + "ConfirmButton\"\n"
                                   "wait frames 10\n"
                                   "check screen-state == \"InGame\"\n"
                                   "check researching == \"training_tech_workshop\"\n"
                                   "check cash == 10000\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("Exception"), std::string::npos) << played.output;
        ExpectShotMatchesReference(played.documents + "/staff-research.png",
                                   std::string(VZ_SOURCE_DIR) + "/game/ui/Tests/data/staff-research.png");
    }

    // The same save continued in English and the language switched to German
    // in the settings: the founder's card reads his given name in German
    // ("Gründer", the name the game gave him, not one the player typed), his
    // salary and the training prices in German's one short form of amounts
    // (game/ui/Tests/data/staff-research-german.png).
    TEST(PlayerScreens, TheStaffCardFollowsTheLanguageSwitchedToInTheSettings)
    {
        const std::string saved = DrivenSave("ReleaseState");
        ASSERT_FALSE(saved.empty());
        const std::string panel = "Career Canvas/Staff Research/Card/";
        const std::string menu = "Menu Canvas/Main Menu/Card/";
        const std::string command = "Main Canvas/Main Screen/Command Menu/Command Layout/Command10";
        const std::string training = panel + "Pages/Strip/Content/Section4/ListItem";
        const Played played = Play("staff-research-german",
                                   FirstGameReleasedAndReviewed() +
                                   "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                   "wait frames 10\n"
                                   "tap \"" + menu + "Page1/MenuRoot/MenuButton6\"\n"
                                   "wait frames 5\n"
                                   "tap \"" + menu + "Page2/LanguageButton\"\n"
                                   "wait active \"" + menu + "Page6/List/Viewport/Content/ListItem1\" 120\n"
                                   "wait frames 30\n"
                                   "tap \"" + menu + "Page6/List/Viewport/Content/ListItem1\"\n"
                                   "wait frames 20\n"
                                   "check language == \"de\"\n"
                                   "tap \"" + menu + "Header/BackButton\"\n"
                                   "wait frames 20\n"
                                   "tap \"" + menu + "Page1/MenuRoot/ContinueButton\"\n"
                                   "wait frames 10\n"
                                   "check screen-state == \"InGame\"\n"
                                   "tap @640,360\n"
                                   "wait frames 20\n"
                                   "tap \"" + command + "\"\n"
                                   "wait active \"" + panel + "Pages/Tabs/Tab4\" 300\n"
                                   "wait frames 60\n"
                                   "check screen-state == \"StaffResearch\"\n"
                                   "check \"text(" + panel + "Member Card/Content/Name)\" == \"Gründer\"\n"
                                   "check \"text(" + panel + "Member Card/Content/Salary)\" == \"0\"\n"
                                   "check \"text(" + training + "1/Name)\" == \"Technik-Workshop\"\n"
                                   "check \"text(" + training + "1/Price Tag/Cash)\" == \"20 Tsd.\"\n"
                                   "layout\n"
                                   "screenshot staff-research-german.png 256x144\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("Exception"), std::string::npos) << played.output;
        ExpectShotMatchesReference(played.documents + "/staff-research-german.png",
                                   std::string(VZ_SOURCE_DIR) + "/game/ui/Tests/data/staff-research-german.png");
    }

    // The research lists' strips show two (the staff research) or three (the
    // research choice) sections side by side; a tab brings its section into
    // view, whole, so that its rows take taps. The seed-1 career saved at its
    // first game's report, with the lab work open and two more items to
    // research (sound and intelligence, the research choice's fourth and
    // fifth categories) and cash for all of it. The founder's task lists the
    // lab work, the long courses and the trainings: the trainings' tab
    // scrolls the strip to its end, where the tech workshop's row is tapped
    // and booked. The research choice's intelligence tab brings that section
    // to the strip's third place, and its pathfinding row is tapped and
    // started. (The strips used to keep their sections where they were: the
    // rows beyond the first ones lay outside the card and took no tap.)
    TEST(PlayerScreens, ATabBringsItsSectionIntoViewInBothResearchLists)
    {
        const std::string saved = DrivenSave("ReleaseState");
        ASSERT_FALSE(saved.empty());
        EditDrivenSave(saved, [](nlohmann::json& company, nlohmann::json&) {
            company["progress"]["StaffLabActionsOpen"] = true;
            company["availableResearch"].push_back("sound_stereo_mixing");
            company["availableResearch"].push_back("ai_pathfinding");
            company["cash"] = 2000000.0;
        });
        const std::string card = "\"Release Canvas/Release Report/Card/";
        const std::string reviews = "\"Release Canvas/Review Reveal/Card/";
        const std::string commands = "Main Canvas/Main Screen/Command Menu/Command Layout/";
        const std::string pastLock = "wait frames 60\n";
        const std::string released = std::string("wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                                  "tap \"Start Canvas/Start Screen/ContinueButton\"\n") +
                                     "wait active " + card + "Slide\" 600\n"
                                     "wait frames 30\n"
                                     "tap @40,40\n"
                                     "wait active " + card + "ReleaseButton\" 900\n"
                                     "wait frames 10\n"
                                     "tap " + card + "ReleaseButton\"\n"
                                     "wait state ReviewState 300\n"
                                     "tap @40,40\ntap @40,40\ntap @40,40\ntap @40,40\n"
                                     "wait active " + reviews + "ContinueButton\" 900\n"
                                     "wait frames 15\n"
                                     "tap " + reviews + "ContinueButton\"\n"
                                     "wait frames 30\n"
                                     "tap @640,360\n"
                                     "wait frames 20\n";
        const std::string staff = "Career Canvas/Staff Research/Card/";
        const std::string staffRows = staff + "Pages/Strip/Content/";
        const Played booked = Play("staff-research-tabs",
                                   released + "tap \"" + commands + "Command10\"\n"
                                   "wait active \"" + staffRows + "Section4/ListItem1\" 300\n" + pastLock +
                                   "check \"active(" + staffRows + "Section2/ListItem0)\" == 1\n"
                                   "check \"active(" + staffRows + "Section3/ListItem0)\" == 1\n"
                                   "tap \"" + staff + "Pages/Tabs/Tab4\"\n" + pastLock +
                                   "check \"text(" + staffRows + "Section4/ListItem1/Name)\" == \"Tech Workshop\"\n"
                                   "tap \"" + staffRows + "Section4/ListItem1\"\n" + pastLock +
                                   "tap \"" + staff + "ConfirmButton\"\n"
                                   "wait frames 10\n"
                                   "check screen-state == \"InGame\"\n"
                                   "check researching == \"training_tech_workshop\"\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(booked.status, 0) << booked.output;
        const std::string research = "Career Canvas/Research Choice/Card/";
        const std::string researchRows = research + "HomePage/Strip/Content/";
        const Played started = Play("research-choice-tabs",
                                    released + "tap \"" + commands + "Command05\"\n"
                                    "wait active \"" + researchRows + "Section5/ListItem0\" 120\n" + pastLock +
                                    "check \"row-model(" + researchRows + "Section5/ListItem0)\" == \"ai_pathfinding\"\n"
                                    "tap \"" + research + "HomePage/Tabs/Tab5\"\n" + pastLock +
                                    "tap \"" + researchRows + "Section5/ListItem0\"\n" + pastLock +
                                    "tap \"" + research + "ConfirmButton\"\n"
                                    "wait frames 10\n"
                                    "check screen-state == \"InGame\"\n"
                                    "check researching == \"ai_pathfinding\"\n",
                                    "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(started.status, 0) << started.output;
    }

    // The staff list over the running game: the seed-1 career saved at its
    // first game's report, with two more members in the record. Nothing in
    // play opens the list yet, so the script enters its state as a
    // notification of its own would. Three cards in staff order, the
    // founder's without "FireButton"; the second card's dismissal asks, and
    // "Let go" leaves two members; the third, far on in experience, shows
    // level 13. The picture is game/ui/Tests/data/staff-list.png.
    TEST(PlayerScreens, TheStaffListShowsACardPerMemberAndTheSecondsDismissalLeavesTwo)
    {
        const std::string saved = DrivenSave("ReleaseState");
        ASSERT_FALSE(saved.empty());
        EditDrivenSave(saved, [](nlohmann::json& company, nlohmann::json&) {
            nlohmann::json& staff = company["staff"];
            const nlohmann::json founder = staff[0];
            const char* const members[2][2] = {{"m2", "Rosa Imbert"}, {"m3", "Theo Lindqvist"}};
            for (int i = 0; i < 2; ++i)
            {
                nlohmann::json member = founder;
                member["id"] = members[i][0];
                member["name"] = members[i][1];
                // A typed name: the founder's given one is kept by its key.
                member["nameKey"] = nullptr;
                member["seat"] = i + 1;
                member["salary"] = 1500.0;
                member["designSkill"] = 0.3 + 0.1 * i;
                // The third member has come far on projects: his card shows
                // the level his experience reached, not his hiring rating.
                if (i == 1)
                    member["experience"] = 40000.0;
                staff.push_back(member);
            }
        });
        const std::string card = "\"Release Canvas/Release Report/Card/";
        const std::string reviews = "\"Release Canvas/Review Reveal/Card/";
        const std::string members = "Career Canvas/Staff List/Card/Members/";
        const Played played = Play("staff-list",
                                   std::string("wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                               "tap \"Start Canvas/Start Screen/ContinueButton\"\n") +
                                   "wait active " + card + "Slide\" 600\n"
                                   "wait frames 30\n"
                                   "tap @40,40\n"
                                   "wait active " + card + "ReleaseButton\" 900\n"
                                   "wait frames 10\n"
                                   "tap " + card + "ReleaseButton\"\n"
                                   "wait state ReviewState 300\n"
                                   "tap @40,40\ntap @40,40\ntap @40,40\ntap @40,40\n"
                                   "wait active " + reviews + "ContinueButton\" 900\n"
                                   "wait frames 15\n"
                                   "tap " + reviews + "ContinueButton\"\n"
                                   "wait frames 30\n"
                                   "check screen-state == \"InGame\"\n"
                                   "check staff == 3\n"
                                   "enter PanelState\n"
                                   "wait active \"" + members + "ListItem2\" 120\n"
                                   "wait frames 30\n"
                                   "check screen-state == \"StaffList\"\n"
                                   "check paused == 1\n"
                                   "check \"text(" + members + "ListItem0/Staff Card/Content/Name)\" == \"Founder\"\n"
                                   "check \"text(" + members + "ListItem1/Staff Card/Content/Name)\" == \"Rosa Imbert\"\n"
                                   "check \"text(" + members + "ListItem2/Staff Card/Content/Level)\" == \"Level 13\"\n"
                                   "check \"active(" + members + "ListItem0/Staff Card/Content/FireButton)\" == 0\n"
                                   "check \"active(" + members + "ListItem2/Staff Card/Content/FireButton)\" == 1\n"
                                   // Each card shows its member's face (the founder's look, copied to the others).
                                   "check \"sprite(" + members + "ListItem0/Staff Card/Content/Portrait)\" == \"face_0\"\n"
                                   "check \"sprite(" + members + "ListItem2/Staff Card/Content/Portrait)\" == \"face_0\"\n"
                                   "layout \"" + members + "ListItem0/Staff Card/Content/Portrait\"\n"
                                   "screenshot staff-list.png 256x144\n"
                                   "tap \"" + members + "ListItem1/Staff Card/Content/FireButton\"\n"
                                   "wait active \"Dialog Canvas/Staff Dismissal/Card/ConfirmButton\" 120\n"
                                   "wait frames 60\n"
                                   // The question stands above the answers (it lay under them).
                                   "check \"overlap-by(Dialog Canvas/Staff Dismissal/Card/Question|Dialog Canvas/Staff Dismissal/Card/ConfirmButton)\" == 0\n"
                                   "check \"overlap-by(Dialog Canvas/Staff Dismissal/Card/Question|Dialog Canvas/Staff Dismissal/Card/CancelButton)\" == 0\n"
                                   "layout \"Dialog Canvas/Staff Dismissal\"\n"
                                   "tap \"Dialog Canvas/Staff Dismissal/Card/ConfirmButton\"\n"
                                   "wait frames 20\n"
                                   "check staff == 2\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("Exception"), std::string::npos) << played.output;
        ExpectShotMatchesReference(played.documents + "/staff-list.png", std::string(VZ_SOURCE_DIR) + "/game/ui/Tests/data/staff-list.png");
    }

    // Two games on sale (the seed-1 career's week 55, its second game's
    // sales taken up again in the record: the career never sells two at
    // once): two cards, and opening the second one's drawer closes the
    // first's. The picture is game/ui/charts/Tests/data/sales-cards.png.
    TEST(PlayerScreens, OpeningTheSecondSalesCardClosesTheFirst)
    {
        const std::string saved = DrivenSave(55);
        ASSERT_FALSE(saved.empty());
        EditDrivenSave(saved, [](nlohmann::json& company, nlohmann::json&) {
            nlohmann::json& game = company["releasedGames"][1];
            game["salesEnded"] = false;
            game["unitsSold"] = game["unitsLimit"].get<double>() * 0.5;
        });
        const std::string cards = "Main Canvas/Main Screen/Sales Board/Cards/";
        const Played played = Play("sales-cards",
                                   std::string(kContinueScript) +
                                   "check screen-state == \"InGame\"\n"
                                   "check sales-cards == 2\n"
                                   "tap \"" + cards + "Card 1/Drawer/Drag Handle\"\n"
                                   "wait frames 30\n"
                                   "check card-expanded(1) == 1\n"
                                   "check card-expanded(2) == 0\n"
                                   "tap \"" + cards + "Card 2/Drawer/Drag Handle\"\n"
                                   "wait frames 30\n"
                                   "check card-expanded(2) == 1\n"
                                   "check card-expanded(1) == 0\n"
                                   "screenshot sales-cards.png 256x144\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        ExpectShotMatchesReference(played.documents + "/sales-cards.png", std::string(VZ_SOURCE_DIR) + "/game/ui/charts/Tests/data/sales-cards.png");
    }

    // A service game on sale (the seed-1 career's week 55, its second game
    // made one and its sales taken up again in the record): its card offers
    // the withdrawal, which asks first; the yes takes the game off the
    // market. The picture of the question is game/ui/charts/Tests/data/withdrawal.png.
    TEST(PlayerScreens, AServiceGamesCardWithdrawsItOnceThePlayerSaysYes)
    {
        const std::string saved = DrivenSave(55);
        ASSERT_FALSE(saved.empty());
        EditDrivenSave(saved, [](nlohmann::json& company, nlohmann::json&) {
            nlohmann::json& game = company["releasedGames"][1];
            game["salesEnded"] = false;
            game["unitsSold"] = game["unitsLimit"].get<double>() * 0.5;
            game["details"]["IsServiceGame"] = true;
        });
        const std::string card = "Main Canvas/Main Screen/Sales Board/Cards/Card 1/Drawer/";
        const Played played = Play("withdrawal",
                                   std::string(kContinueScript) +
                                   "check screen-state == \"InGame\"\n"
                                   "check sales-cards == 2\n"
                                   "check card-kind(1) == 1\n"
                                   "check card-kind(2) == 2\n"
                                   "tap \"" + card + "Drag Handle\"\n"
                                   "wait frames 30\n"
                                   "check card-expanded(1) == 1\n"
                                   "tap \"" + card + "Open Part/ActionA\"\n"
                                   "wait frames 20\n"
                                   "check withdrawn == 0\n"
                                   "layout\n"
                                   "screenshot withdrawal.png 256x144\n"
                                   "tap \"Dialog Canvas/Dialog/Root/Card/FirstButton\"\n"
                                   "wait frames 10\n"
                                   "check withdrawn == 1\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        ExpectShotMatchesReference(played.documents + "/withdrawal.png", std::string(VZ_SOURCE_DIR) + "/game/ui/charts/Tests/data/withdrawal.png");
    }

    // An own platform on sale has a card of its own, with a second chart:
    // the seed-1 career's week-255 save with a console of the company's in
    // its record (no seeded career builds one), three weeks of support kept. Folded, the card shows the
    // platform's name and total over the charts' place, the mask hiding both
    // charts; opened, the two charts stand one over the other beside the
    // texts and the game's card under it moves down clear of its actions
    // (sales-cards.png under game/ui/charts/Tests/data shows the games'
    // cards).
    TEST(PlayerScreens, AnOwnPlatformsFoldedCardShowsItsNameClearOfItsCharts)
    {
        const std::string saved = DrivenSave(255);
        ASSERT_FALSE(saved.empty());
        EditDrivenSave(saved, [](nlohmann::json& company, nlohmann::json&) {
            company["ownPlatforms"].push_back(nlohmann::json::parse(R"({"id": "pixel_box", "name": "Pixel Box", "Maker": "Pixel Studios",
                "StartSize": 1.4, "EndSize": 0.4, "Price": 0, "ReleaseDate": {"year": 9, "month": 1, "week": 1}, "EndDate": null,
                "GenreWeights": {"Indices": [1, 2, 3, 4, 5, 6]}, "AudienceWeights": {}, "Generation": 3,
                "IsCustom": true, "IconName": "", "SalesTotal": 250000, "SalesHistoryA": [1000, 2000, 3000], "SalesHistoryB": [30, 55, 70],
                "SupportScore": 70, "UnitCount": 5000, "Rating": 1, "QualityFactor": 1})"));
        });
        const std::string card = "Main Canvas/Main Screen/Sales Board/Cards/Card 1/";
        const Played played = Play("platform-card",
                                   std::string(kContinueScript) +
                                   "check screen-state == \"InGame\"\n"
                                   "check \"text(" + card + "Drawer/Title)\" == \"Pixel Box\"\n"
                                   // Its chart shows its support weeks and where its support stands.
                                   "check \"text(" + card + "Drawer/Open Part/Platform Chart/Status)\" == \"Market heat 70\"\n"
                                   "check card-expanded(1) == 0\n"
                                   "layout\n"
                                   "tap \"" + card + "Drawer/Drag Handle\"\n"
                                   "wait frames 30\n"
                                   "check card-expanded(1) == 1\n"
                                   "layout\n"
                                   "screenshot platform-card.png 256x144\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        ExpectShotMatchesReference(played.documents + "/platform-card.png", std::string(VZ_SOURCE_DIR) + "/game/ui/charts/Tests/data/platform-card.png");
    }

    // The small office and the garage from the seed-1 career's studio
    // (DrivenStudio, two staff members besides the founder, moved back to
    // level 2 and to level 1): each shows its own layout with the figures at
    // desks 1 and 2 and the founder's between them, and a tap on the second
    // desk's figure picks that member (Clara Oakes) and opens the command
    // menu: the company's commands in the garage, his own in the office.
    TEST(PlayerScreens, TheGarageAndTheSmallOfficeShowTheirLayoutAndATapPicksTheFigure)
    {
        const std::string saved = DrivenStudio();
        ASSERT_FALSE(saved.empty());
        const std::string garage = saved + "-garage";
        const std::string small = saved + "-small";
        for (const std::string& copy : {garage, small})
        {
            fs::remove_all(copy);
            fs::copy(saved, copy, fs::copy_options::recursive);
        }
        // Continue takes the week's autosave, which is newer than the slot.
        for (const char* slot : {"1", "autosave"})
        {
            EditDrivenSave(
                garage,
                [](nlohmann::json& company, nlohmann::json& summary) {
                    company["officeLevel"] = 1;
                    summary["officeLevel"] = 1;
                    // The member resting in that week back at his desk, free for commands.
                    for (nlohmann::json& member : company["staff"])
                        member["state"] = 0;
                },
                slot);
            EditDrivenSave(
                small,
                [](nlohmann::json& company, nlohmann::json& summary) {
                    company["officeLevel"] = 2;
                    summary["officeLevel"] = 2;
                    // The member resting in that week back at his desk, free for commands.
                    for (nlohmann::json& member : company["staff"])
                        member["state"] = 0;
                },
                slot);
        }
        // The garage shows no hire spot; in the small office it stands over
        // desk 3, the first free one. In the garage the menu holds the
        // company's commands; in the office the tapped member's: his
        // dismissal, and neither the office nor the released games.
        const std::string layout = "check \"active(Main Canvas/Main Screen/Command Menu/Command Layout/Command";
        const struct
        {
            int level;
            std::string data;
            const char* reference;
            std::string hire;
        } cases[] = {{1, garage, "office-level1.png",
                      "check hire-desk == -1\n" + layout + "08)\" == 1\n" + layout + "14)\" == 0\n"},
                     {2, small, "office-level2.png",
                      "check hire-desk == 3\n" + layout + "14)\" == 1\n" + layout + "12)\" == 1\n" + layout + "07)\" == 0\n" + layout +
                          "08)\" == 0\n"}};
        for (const auto& c : cases)
        {
            // The second desk's figure: world (5.53, 1.11) under the camera at
            // the main room, 60 points a unit from the screen's middle.
            const std::string script = std::string(kContinueScript) + "check office-level == " + std::to_string(c.level) +
                                       "\n"
                                       "check staff == 3\n"
                                       "check current-room == 1\n"
                                       "screenshot office.png 256x144\n"
                                       "tap @972,427\n"
                                       "wait frames 20\n"
                                       "check tapped-staff == \"Clara Oakes\"\n"
                                       "check \"command-menu(Main Canvas/Main Screen)\" == 1\n" +
                                       c.hire;
            const Played played = Play("office-" + std::to_string(c.level), script, "-offscreen", VZ_PLAYER_DATA_DIR, c.data);
            ASSERT_EQ(played.status, 0) << played.output;
            ExpectShotMatchesReference(played.documents + "/office.png", std::string(VZ_SOURCE_DIR) + "/game/ui/office/Tests/data/" + c.reference);
        }
    }

    // The main menu's settings page under the header: its first row (the
    // language and the notifications) stands clear of the header's back
    // button, which it ran into, in English and German.
    TEST(PlayerScreens, TheSettingsPagesFirstRowStandsClearOfTheHeadersBackButton)
    {
        const std::string saved = DrivenSave(13);
        ASSERT_FALSE(saved.empty());
        for (const bool english : {true, false})
        {
            if (!english)
                InGerman(saved);
            const Played played = Play(english ? "settings-header-en" : "settings-header-de",
                                       std::string(kContinueScript) +
                                           "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                           "wait frames 10\n"
                                           "tap \"Menu Canvas/Main Menu/Card/Page1/MenuRoot/MenuButton6\"\n"
                                           "wait frames 15\n"
                                           "check \"active(Menu Canvas/Main Menu/Card/Page2/LanguageButton)\" == 1\n"
                                           "layout \"Menu Canvas\"\n",
                                       "-offscreen", VZ_PLAYER_DATA_DIR, saved);
            EXPECT_EQ(played.status, 0) << played.output;
        }
    }

    // Six fan letters for the side bar, all of its entries, queued in a save.
    nlohmann::json SixSideEntries()
    {
        nlohmann::json queue = nlohmann::json::array();
        for (int i = 1; i <= 6; ++i)
            queue.push_back({{"tag", nullptr}, {"header", "A letter from fan " + std::to_string(i)}, {"text", "We love your games."},
                             {"buttonText", {"notification_button_ok"}}, {"delay", 0.0}, {"sound", nullptr}, {"soundVolume", 0.0},
                             {"eventId", nullptr}, {"effects", nlohmann::json::array()}, {"choices", nullptr}, {"icon", nullptr},
                             {"attachment", nullptr}, {"highlight", false}, {"isFirstPage", true}, {"type", 4}, {"developmentOnly", false},
                             {"extraFlag", false}, {"rightToLeft", false}, {"showMarker", false}, {"caption", ""}, {"category", 0},
                             {"sideNotification", true}});
        return queue;
    }

    // A data folder holding what a driven seed-1 career of that many years
    // leaves: its autosave only, the company without a slot of its own.
    std::string DrivenAutosave(int years)
    {
        const std::string name = "autosave-" + std::to_string(years);
        const fs::path saved = TestScratch::TestFolder() / ("saved-" + name);
        fs::remove_all(saved);
        fs::create_directories(saved);
        const std::string log = (TestScratch::TestFolder() / ("drive-" + name + ".log")).string();
        const std::string drive = "SDL_AUDIODRIVER=dummy '" + std::string(VZ_PLAYER_EXECUTABLE) +
                                  "' -batchmode -nographics -drive -drive-seed 1 -drive-years " + std::to_string(years) + " -drive-data '" +
                                  saved.string() + "' > '" + log + "' 2>&1";
        if (std::system(drive.c_str()) != 0)
        {
            ADD_FAILURE() << ReadText(log);
            return "";
        }
        return saved.string();
    }

    // Side entries the running company's bar shows are its own: the menu's
    // new game starts the new company with none, and its first save keeps
    // none of them.
    TEST(PlayerScreens, TheMenusNewGameStartsWithoutTheRunningCompanysSideEntries)
    {
        const std::string saved = DrivenSave(13);
        ASSERT_FALSE(saved.empty());
        EditDrivenSave(saved, [](nlohmann::json& company, nlohmann::json&) { company["notificationQueue"] = SixSideEntries(); });
        const Played played = Play("new-game-side-entries",
                                   std::string(kContinueSaved) +
                                   // The entries slide in one after another.
                                   "wait frames 200\n"
                                   "check side-entries == 6\n"
                                   "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                   "wait frames 10\n"
                                   "tap \"Menu Canvas/Main Menu/Card/Page1/MenuRoot/MenuButton2\"\n"
                                   "wait active \"Dialog Canvas/New Company/Card/StartButton\" 120\n"
                                   "wait frames 20\n"
                                   "tap \"Dialog Canvas/New Company/Card/StartButton\"\n"
                                   "wait state NoticeState04 300\n"
                                   "check side-entries == 0\n"
                                   "check slot-week(2) == 0\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        const nlohmann::json second =
            nlohmann::json::parse(ReadText(played.bundle + "/data/data/vezoz3d/slot_2.txt"), nullptr, false);
        ASSERT_TRUE(second.is_object() && second.contains("company")) << "slot 2's record";
        const nlohmann::json& side = second["company"]["uiState"];
        ASSERT_TRUE(side.is_object()) << second["company"].dump().substr(0, 200);
        EXPECT_TRUE(side["entries"].empty()) << side.dump();
        EXPECT_TRUE(side["queue"].empty()) << side.dump();
    }

    // A driven career continued from its autosave has no slot of its own:
    // the menu's new game asks before the new company takes the autosave's
    // place. "No" leaves the running company as it was, on the new company
    // panel; "Yes" starts the new company in slot 1, and the autosave then
    // holds it.
    TEST(PlayerScreens, ANewGameOverACompanyOnlyTheAutosaveHoldsAsksFirst)
    {
        const std::string saved = DrivenAutosave(1);
        ASSERT_FALSE(saved.empty());
        const std::string start = "\"Dialog Canvas/New Company/Card/StartButton\"";
        const std::string card = "Dialog Canvas/Dialog/Root/Card/";
        const Played played = Play("new-game-over-autosave",
                                   std::string(kContinueSaved) +
                                   "check week > 30\n"
                                   "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                   "wait frames 10\n"
                                   "tap \"Menu Canvas/Main Menu/Card/Page1/MenuRoot/MenuButton2\"\n"
                                   "wait active " + start + " 120\n"
                                   "wait frames 20\n"
                                   "tap " + start + "\n"
                                   "wait active \"" + card + "SecondButton\" 60\n"
                                   "wait frames 20\n"
                                   "check \"text(" + card + "TitleRow/Title)\" == \"Kept only in the autosave\"\n"
                                   // The body's last line keeps clear of the answers.
                                   "check \"gap-by(" + card + "Body|" + card + "FirstButton)\" >= 8\n"
                                   "check \"gap-by(" + card + "Body|" + card + "SecondButton)\" >= 8\n"
                                   "screenshot autosave-question.png 1280x720\n"
                                   "layout \"" + card.substr(0, card.size() - 1) + "\"\n"
                                   "tap \"" + card + "SecondButton\"\n"
                                   "wait frames 20\n"
                                   "check screen-state == \"NewGame\"\n"
                                   "check week > 30\n"
                                   "tap " + start + "\n"
                                   "wait active \"" + card + "FirstButton\" 60\n"
                                   "wait frames 20\n"
                                   "tap \"" + card + "FirstButton\"\n"
                                   "wait state NoticeState04 300\n"
                                   "check week < 1\n"
                                   "check slot-week(1) < 1\n"
                                   "wait frames 10\n"
                                   "check slot-week(autosave) < 1\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("Exception"), std::string::npos) << played.output;
    }

    // A slot whose record is one format version newer than the game's is
    // refused, from the load list over a running game and from the start
    // screen's continue (it the newest save), and the player stays where he
    // was: the dialog says why (one answer), the cover is down, no new
    // company starts, and after the answer the list (the game as it was)
    // or the start screen's button takes the input; in German too.
    TEST(PlayerScreens, ALoadOfANewerSaveIsRefusedWithItsReasonWherePlayerWas)
    {
        const std::string base = DrivenSave(13);
        ASSERT_FALSE(base.empty());
        const std::string dialog = "Dialog Canvas/Dialog/Root/Card";
        const std::string refused = "wait active \"" + dialog + "/FirstButton\" 300\n"
                                    "wait frames 20\n"
                                    "check \"active(" + dialog + "/SecondButton)\" == 0\n"
                                    // The one answer stands in the card's middle.
                                    "check \"off-centre-by(" + dialog + "/FirstButton|" + dialog + ")\" <= 1\n"
                                    "check \"active(Overlay Canvas/Overlay)\" == 0\n"
                                    "layout \"" + dialog + "\"\n"
                                    "tap \"" + dialog + "/FirstButton\"\n"
                                    "wait frames 20\n"
                                    "check \"active(Development Canvas/Project Boost)\" == 0\n";
        struct Case
        {
            const char* name;
            bool newest;
            bool german;
            std::string script;
        };
        const std::vector<Case> cases = {
            {"newer-from-list", false, false,
             std::string(kContinueSaved) + "check week == 13\n"
                                           "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                           "wait frames 10\n"
                                           "tap \"Menu Canvas/Main Menu/Card/Page1/MenuRoot/LoadButton\"\n"
                                           "wait frames 10\n"
                                           "tap \"Slots Canvas/Save Slots/Root/ListMode/List/2\"\n" +
                 refused +
                 "check \"active(Slots Canvas/Save Slots/Root)\" == 1\n"
                 "check week == 13\n"
                 "tap \"Slots Canvas/Save Slots/Root/CloseButton\"\n"
                 "wait frames 20\n"
                 "check screen-state == \"MainMenu\"\n"
                 "check \"active(Slots Canvas/Save Slots/Root)\" == 0\n"},
            {"newer-from-start", true, false,
             "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
             "wait frames 10\n"
             "tap \"Start Canvas/Start Screen/ContinueButton\"\n" +
                 refused + "check screen-state == \"Title\"\n"
                           "check \"active(Start Canvas/Start Screen/ContinueButton)\" == 1\n"},
            {"newer-from-start-de", true, true,
             "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
             "wait frames 10\n"
             "tap \"Start Canvas/Start Screen/ContinueButton\"\n" +
                 refused + "check screen-state == \"Title\"\n"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            const std::string saved = base + "-" + c.name;
            fs::remove_all(saved);
            fs::copy(base, saved, fs::copy_options::recursive);
            const fs::path documents = fs::path(saved) / "data" / "vezoz3d";
            nlohmann::json record = nlohmann::json::parse(ReadText((documents / "slot_1.txt").string()));
            ASSERT_TRUE(record["formatVersion"].is_number_integer());
            record["formatVersion"] = record["formatVersion"].get<int>() + 1;
            std::ofstream(documents / "slot_2.txt", std::ios::binary | std::ios::trunc) << record.dump();
            nlohmann::json summary = nlohmann::json::parse(ReadText((documents / "1.txt").string()));
            summary["slot"] = "2";
            summary["saveTime"] = summary["saveTime"].get<double>() + (c.newest ? 100000.0 : -100000.0);
            std::ofstream(documents / "2.txt", std::ios::binary | std::ios::trunc) << summary.dump();
            if (c.german)
                InGerman(saved);
            const Played played = Play(c.name, c.script, "-offscreen", VZ_PLAYER_DATA_DIR, saved);
            EXPECT_EQ(played.status, 0) << played.output;
            EXPECT_EQ(played.output.find("Exception"), std::string::npos) << played.output;
        }
    }

    // The headquarters with its last front desk free (the seed-1 career's
    // week 495, one member fewer) and six side entries queued: the hire
    // spot over that desk stood under the side bar's lowest entries; it
    // now stands left of the bar's column, clear of every entry, in English
    // and German.
    TEST(PlayerScreens, TheHeadquartersHireSpotStandsClearOfTheSideEntries)
    {
        const std::string saved = DrivenSave(495);
        ASSERT_FALSE(saved.empty());
        EditDrivenSave(saved, [](nlohmann::json& company, nlohmann::json&) {
            nlohmann::json staff = nlohmann::json::array();
            for (const nlohmann::json& member : company["staff"])
                if (member["seat"] != 6)
                    staff.push_back(member);
            company["staff"] = staff;
            company["notificationQueue"] = SixSideEntries();
        });
        for (const bool english : {true, false})
        {
            if (!english)
                InGerman(saved);
            const Played played = Play(english ? "hq-entries-en" : "hq-entries-de",
                                       std::string(kContinueScript) + "check office-level == 4\n"
                                                                      "check hire-desk == 6\n"
                                                                      // The six entries slide in one after another.
                                                                      "wait frames 200\n"
                                                                      "layout \"Main Canvas/Side Notification Bar\"\n"
                                                                      "layout \"HUD Canvas/Company HUD/HireButton\"\n",
                                       "-offscreen", VZ_PLAYER_DATA_DIR, saved);
            EXPECT_EQ(played.status, 0) << played.output;
        }
    }

    // A game polished with all six side entries shown (the seed-1 career's
    // week 604, seven on the staff: the headquarters, and moved back to the
    // studio): the release button, which stood above the development card's
    // right corner over the lowest entry, stands clear of every entry, and
    // the studio's back row, whose right desk reached under the entries at
    // full width, too; in English and German.
    TEST(PlayerScreens, TheReleaseButtonAndTheBackRowStandClearOfTheSideEntries)
    {
        const std::string headquarters = DrivenSave(604);
        ASSERT_FALSE(headquarters.empty());
        const std::string studio = headquarters + "-studio";
        fs::remove_all(studio);
        fs::copy(headquarters, studio, fs::copy_options::recursive);
        for (const char* slot : {"1", "autosave"})
        {
            EditDrivenSave(
                headquarters, [](nlohmann::json& company, nlohmann::json&) { company["notificationQueue"] = SixSideEntries(); }, slot);
            EditDrivenSave(
                studio,
                [](nlohmann::json& company, nlohmann::json& summary) {
                    company["notificationQueue"] = SixSideEntries();
                    company["officeLevel"] = 3;
                    summary["officeLevel"] = 3;
                },
                slot);
        }
        const std::string card = "Development Canvas/Development HUD/Display/Card";
        const struct
        {
            int level;
            std::string data;
        } offices[] = {{3, studio}, {4, headquarters}};
        for (const auto& office : offices)
            for (const bool english : {true, false})
            {
                if (!english)
                    InGerman(office.data);
                const Played played = Play("release-entries-" + std::to_string(office.level) + (english ? "-en" : "-de"),
                                           std::string(kContinueScript) + "check office-level == " + std::to_string(office.level) + "\n"
                                           "check staff == 7\n"
                                           "check \"active(" + card + "/ReleaseButton)\" == 1\n"
                                           // The six entries slide in one after another.
                                           "wait frames 200\n"
                                           "check \"active(Main Canvas/Side Notification Bar/Entries/Side Notification Entry(Clone))\" == 1\n"
                                           "check \"desks-under(" + card + ")\" == 0\n"
                                           "layout\n",
                                           "-offscreen", VZ_PLAYER_DATA_DIR, office.data);
                EXPECT_EQ(played.status, 0) << "level " << office.level << (english ? " in English" : " in German") << "\n" << played.output;
            }
    }

    // The headquarters' hire spot (the seed-1 career's week-316 save, in its
    // level-3 office) stands clear of the room panel's side entries, and the
    // development card clear of the office's desks, in English and German.
    TEST(PlayerScreens, TheHeadquartersKeepTheHireSpotAndTheDesksInSight)
    {
        const std::string saved = DrivenSave(316);
        ASSERT_FALSE(saved.empty());
        for (const bool english : {true, false})
        {
            if (!english)
                InGerman(saved);
            const Played played = Play(english ? "hq-hire-en" : "hq-hire-de",
                                       std::string(kContinueScript) + "check office-level == 3\n"
                                       "check hire-desk >= 0\n"
                                       "screenshot hq.png 1280x720\n"
                                       "layout\n",
                                       "-offscreen", VZ_PLAYER_DATA_DIR, saved);
            EXPECT_EQ(played.status, 0) << played.output;
        }
    }

    // The development card leaves every desk of the office in sight, with
    // the status bar undocked and docked: the seed-1 career's week 416 (the
    // studio), moved back to the garage and the small office too, seen
    // undocked; the headquarters come from week 495 with all seven on the
    // staff, every desk taken (the front row's last two desks stood under
    // the card), seen undocked, and again once the midyear show's booking,
    // which docks the bar over itself, is left: the bar undocks over the
    // office and the card comes back to the office's corner (it rose to
    // clear the panel's foot, over a desk's base). Each desk is drawn whole
    // on the screen (the front row's shadows ran past its bottom edge).
    TEST(PlayerScreens, TheDevelopmentCardStandsClearOfTheDesksWithTheStatusBarDockedOrNot)
    {
        const std::string studio = DrivenSave(416), headquarters = DrivenSave(495);
        ASSERT_FALSE(studio.empty());
        ASSERT_FALSE(headquarters.empty());
        // The press has just had its interview: the show's invitation is the
        // headquarters' first side entry (a game week is 4000 game ms).
        EditDrivenSave(headquarters, [](nlohmann::json& company, nlohmann::json&) {
            company["progress"]["LastInterviewTime"] = company["week"].get<double>() * 4000;
        });
        const std::string garage = studio + "-card-garage", small = studio + "-card-small";
        for (const std::string& copy : {garage, small})
        {
            fs::remove_all(copy);
            fs::copy(studio, copy, fs::copy_options::recursive);
        }
        for (const char* slot : {"1", "autosave"})
        {
            EditDrivenSave(
                garage,
                [](nlohmann::json& company, nlohmann::json& summary) {
                    company["officeLevel"] = 1;
                    summary["officeLevel"] = 1;
                },
                slot);
            EditDrivenSave(
                small,
                [](nlohmann::json& company, nlohmann::json& summary) {
                    company["officeLevel"] = 2;
                    summary["officeLevel"] = 2;
                },
                slot);
        }
        const std::string card = "Development Canvas/Development HUD/Display/Card";
        // Every desk shown whole, its base and shadow above the screen's bottom edge too;
        // the card opaque over whatever furniture stands in the corner.
        const std::string clear = "check \"active(" + card + ")\" == 1\n"
                                  "check \"tint-alpha(" + card + ")\" == 1\n"
                                  "check \"desks-under(" + card + ")\" == 0\n"
                                  "check desks-cut == 0\n";
        const struct
        {
            int level;
            std::string data;
        } offices[] = {{1, garage}, {2, small}, {3, studio}, {4, headquarters}};
        for (const auto& office : offices)
            for (const bool english : {true, false})
            {
                if (!english)
                    InGerman(office.data);
                // The show's invitation of week 448 is the headquarters' side bar's only entry.
                const bool docked = office.level == 4;
                const Played played = Play("card-desks-" + std::to_string(office.level) + (english ? "-en" : "-de"),
                                           std::string(kContinueScript) + "check office-level == " + std::to_string(office.level) + "\n" +
                                               (office.level == 4 ? "check staff == 7\n" : "") +
                                               "check \"active(Status Bar/Undocked/Content)\" == 1\n" + clear +
                                               (!docked ? std::string() : std::string() +
                                               "wait active \"Main Canvas/Side Notification Bar/Entries/Side Notification Entry(Clone)\" 900\n"
                                               "wait frames 60\n"
                                               "tap @1176,480\n"
                                               "wait active \"Career Canvas/Yearly Event Booking/Card/Offers/ListItem0\" 120\n"
                                               "back\n"
                                               "wait frames 30\n"
                                               "check screen-state == \"InGame\"\n"
                                               "check \"active(Status Bar/Undocked/Content)\" == 1\n" +
                                               clear),
                                           "-offscreen", VZ_PLAYER_DATA_DIR, office.data);
                EXPECT_EQ(played.status, 0) << "level " << office.level << (english ? " in English" : " in German") << "\n" << played.output;
            }
    }

    // A full studio (six on the staff besides the founder, the seed-1
    // career's week-419 studio with two more) seats its front row of four
    // left of the development card, every desk whole on the screen: at full
    // width its last two desks stood under the card.
    TEST(PlayerScreens, AFullStudioSeatsItsFrontRowLeftOfTheDevelopmentCard)
    {
        const std::string studio = DrivenSave(419);
        ASSERT_FALSE(studio.empty());
        for (const char* slot : {"1", "autosave"})
            EditDrivenSave(
                studio,
                [](nlohmann::json& company, nlohmann::json&) {
                    nlohmann::json& staff = company["staff"];
                    const nlohmann::json last = staff.back();
                    const char* const members[2][2] = {{"m6", "Rosa Imbert"}, {"m7", "Theo Lindqvist"}};
                    for (int i = 0; i < 2; ++i)
                    {
                        nlohmann::json member = last;
                        member["id"] = members[i][0];
                        member["name"] = members[i][1];
                        member["nameKey"] = nullptr;
                        member["seat"] = 5 + i;
                        staff.push_back(member);
                    }
                },
                slot);
        const std::string card = "Development Canvas/Development HUD/Display/Card";
        const Played played = Play("full-studio",
                                   std::string(kContinueScript) + "check office-level == 3\n"
                                                                  "check staff == 7\n"
                                                                  "check \"active(" + card + ")\" == 1\n"
                                                                  "check \"desks-under(" + card + ")\" == 0\n"
                                                                  "check desks-cut == 0\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, studio);
        EXPECT_EQ(played.status, 0) << played.output;
    }

    // The office items a company bought (the arcade cabinet and the coffee
    // counter, shown in the small office and the studio) stand in sight:
    // neither under the development card, which keeps the floor's lower
    // right corner while a game is made (the counter stood in that corner,
    // hidden but for a strip past the card's edges), and both on the screen.
    TEST(PlayerScreens, TheOfficeItemsBoughtStandClearOfTheDevelopmentCard)
    {
        const std::string studio = DrivenSave(419);
        ASSERT_FALSE(studio.empty());
        const std::string small = studio + "-items-small";
        fs::remove_all(small);
        fs::copy(studio, small, fs::copy_options::recursive);
        for (const char* slot : {"1", "autosave"})
        {
            EditDrivenSave(
                studio, [](nlohmann::json& company, nlohmann::json&) { company["progress"]["OfficeItemBought"] = true; }, slot);
            EditDrivenSave(
                small,
                [](nlohmann::json& company, nlohmann::json& summary) {
                    company["progress"]["OfficeItemBought"] = true;
                    company["officeLevel"] = 2;
                    summary["officeLevel"] = 2;
                },
                slot);
        }
        const std::string card = "Development Canvas/Development HUD/Display/Card";
        for (const auto& [level, data] : {std::pair<int, std::string>{2, small}, {3, studio}})
        {
            const Played played = Play("office-items-" + std::to_string(level),
                                       std::string(kContinueScript) + "check office-level == " + std::to_string(level) + "\n"
                                           "check \"active(" + card + ")\" == 1\n"
                                           "check \"items-under(Main Canvas)\" == 2\n"
                                           "check \"items-under(" + card + ")\" == 0\n",
                                       "-offscreen", VZ_PLAYER_DATA_DIR, data);
            EXPECT_EQ(played.status, 0) << "level " << level << "\n" << played.output;
        }
    }

    // A member's "Staff details" in the small office (the seed-1 career's
    // studio, moved to level 2): the command's notice opens the staff
    // list, paused, with a card for each of the three members. The back key
    // and, opened again, the close button each return to the running game
    // for good, and the game plays on.
    TEST(PlayerScreens, TheStaffDetailsCommandOpensTheStaffList)
    {
        const std::string saved = DrivenStudio();
        ASSERT_FALSE(saved.empty());
        for (const char* slot : {"1", "autosave"})
            EditDrivenSave(
                saved,
                [](nlohmann::json& company, nlohmann::json& summary) {
                    company["officeLevel"] = 2;
                    summary["officeLevel"] = 2;
                    // A member rests in that week: back at his desk, free for commands.
                    for (nlohmann::json& member : company["staff"])
                        member["state"] = 0;
                },
                slot);
        const std::string members = "Career Canvas/Staff List/Card/Members/";
        // The second desk's figure (as the office layout check taps it), its
        // "Staff details" command, and the list filled.
        const std::string openStaffDetails = "tap @972,427\n"
                                              "wait frames 20\n"
                                              "check \"command-menu(Main Canvas/Main Screen)\" == 1\n"
                                              "check \"active(Main Canvas/Main Screen/Command Menu/Command Layout/Command12)\" == 1\n"
                                              "tap \"Main Canvas/Main Screen/Command Menu/Command Layout/Command12\"\n"
                                              "wait active \"" + members + "ListItem2\" 120\n"
                                              "wait frames 30\n";
        const Played played = Play("staff-details",
                                   std::string(kContinueScript) +
                                       "check office-level == 2\n"
                                       "check staff == 3\n" +
                                       openStaffDetails +
                                       "check screen-state == \"StaffList\"\n"
                                       "check paused == 1\n"
                                       "check \"text(" + members + "ListItem0/Staff Card/Content/Name)\" == \"Founder\"\n"
                                       "layout\n"
                                       // The back key leaves the list for the running game, and
                                       // it stays left: the notice that opened it is finished.
                                       "back\n"
                                       "wait frames 30\n"
                                       "check screen-state == \"InGame\"\n"
                                       "check paused == 0\n" +
                                       openStaffDetails +
                                       "check screen-state == \"StaffList\"\n"
                                       "tap \"Career Canvas/Staff List/Card/CloseButton\"\n"
                                       "wait frames 30\n"
                                       "check screen-state == \"InGame\"\n"
                                       "check paused == 0\n"
                                       "check \"command-menu(Main Canvas/Main Screen)\" == 0\n"
                                       // The game plays on: the week turns.
                                       "wait frames 300\n"
                                       "check week > 207\n"
                                       "check screen-state == \"InGame\"\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("not in this scene"), std::string::npos) << played.output;
        // The cards read in German too (the longer captions on their buttons).
        InGerman(saved);
        const Played german = Play("staff-details-de",
                                   std::string(kContinueScript) + openStaffDetails + "check screen-state == \"StaffList\"\nlayout\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(german.status, 0) << german.output;
    }

    // A staff member's speech in the studio of the seed-1 career's week 308:
    // the bubble pops up over the member's figure with the text and goes
    // once its 0.8 s pop clip has run; the member's other bubbles stay.
    TEST(PlayerScreens, AStaffMembersSpeechShowsOverTheFigureAndGoesAfterItsClip)
    {
        const std::string saved = DrivenSave(308);
        ASSERT_FALSE(saved.empty());
        const std::string script = std::string(kContinueScript) +
                                   "check bubbles-speaking == 0\n"
                                   "speak \"Clara Oakes\" \"Coffee first, then code.\"\n"
                                   "wait frames 8\n"
                                   "check bubbles-speaking == 1\n"
                                   "screenshot bubble.png 256x144\n"
                                   // 0.8 s is 24 frames of the stepped clock.
                                   "wait frames 10\n"
                                   "check bubbles-speaking == 1\n"
                                   "wait frames 8\n"
                                   "check bubbles-speaking == 0\n";
        const Played played = Play("office-bubble", script, "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        ExpectShotMatchesReference(played.documents + "/bubble.png", std::string(VZ_SOURCE_DIR) + "/game/ui/office/Tests/data/office-bubble.png");
    }

    // A long line of speech (a finished research with its item's name)
    // reads in its bubble: at the smallest readable type, on two lines,
    // within the bubble, in English and German.
    TEST(PlayerScreens, AStaffMembersLongSpeechReadsOnTwoLinesInItsBubble)
    {
        const std::string saved = DrivenSave(308);
        ASSERT_FALSE(saved.empty());
        for (const bool english : {true, false})
        {
            if (!english)
                InGerman(saved);
            const std::string line = english ? "I finished my research: Online Storefront" : "Meine Forschung ist fertig: Onlineshop";
            const Played played = Play(english ? "long-speech-en" : "long-speech-de",
                                       std::string(kContinueScript) + "speak \"Clara Oakes\" \"" + line +
                                           "\"\n"
                                           // Past the pop's swell (0.2 s), at its size.
                                           "wait frames 8\n"
                                           "check bubbles-speaking == 1\n"
                                           "layout \"Office Overlay Canvas/Bubble Layer\"\n",
                                       "-offscreen", VZ_PLAYER_DATA_DIR, saved);
            EXPECT_EQ(played.status, 0) << played.output;
        }
    }

    // The staff's points in the studio of the seed-1 career's week 298,
    // its huge game in its third stage: a moment after the continue the
    // members' points rise over their heads, and one flies on to its counter
    // on the development card.
    TEST(PlayerScreens, TheStaffsPointsRiseOverTheirFiguresAndFlyToTheDevelopmentCard)
    {
        const std::string saved = DrivenSave(298);
        ASSERT_FALSE(saved.empty());
        const std::string script = std::string(kContinueScript) +
                                   "wait frames 6\n"
                                   "check staff-points > 2\n"
                                   "screenshot staff-points.png 256x144\n";
        const Played played = Play("office-staff-points", script, "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        ExpectShotMatchesReference(played.documents + "/staff-points.png",
                                   std::string(VZ_SOURCE_DIR) + "/game/ui/office/Tests/data/office-staff-points.png");
    }

    // The office's celebration in the studio of the seed-1 career's week 308
    // (the game calls it by name; nothing in the seeded career's first
    // minutes does): the trophy shelf's animator plays its controller's
    // celebration, the cup hopping and the trophy swelling, and rests again
    // once the 1.2 s clip has run.
    TEST(PlayerScreens, TheOfficeCelebrationPlaysOnTheTrophyShelfAndRestsAfterItsClip)
    {
        const std::string saved = DrivenSave(308);
        ASSERT_FALSE(saved.empty());
        const std::string script = std::string(kContinueScript) +
                                   "check office-celebrating == 0\n"
                                   "call \"Office Scene\" PlayCelebration\n"
                                   "wait frames 5\n"
                                   "check office-celebrating == 1\n"
                                   "screenshot hop.png 256x144\n"
                                   "wait frames 40\n"
                                   "check office-celebrating == 0\n"
                                   "screenshot rest.png 256x144\n";
        const Played played = Play("office-celebration", script, "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        const std::string data = std::string(VZ_SOURCE_DIR) + "/game/ui/office/Tests/data/";
        ExpectShotMatchesReference(played.documents + "/hop.png", data + "office-celebration.png");
        ExpectShotMatchesReference(played.documents + "/rest.png", data + "office-celebration-rest.png");
    }

    // The headquarters from the seed-1 career's week 708 with both labs
    // opened: a fast swipe from right to left flings the camera to the right
    // lab (stop 2 at x 22) within two seconds of frames; a tap on the room
    // panel's left entry (a drag blocker, so the tap moves no camera by
    // itself) brings it to the left lab; dragging that entry's slider from
    // its start to its middle stores half the budget for the left lab, whose
    // workers then come in by its door and walk to their workplaces, light
    // their screens and send up their first points.
    TEST(PlayerScreens, TheHeadquartersCameraFlingsBetweenItsLabsAndTheRoomPanelFocusesAndSharesThem)
    {
        const std::string saved = DrivenSave(708);
        ASSERT_FALSE(saved.empty());
        EditDrivenSave(saved, [](nlohmann::json& company, nlohmann::json&) {
            company["progress"]["LabAOpen"] = true;
            company["progress"]["LabBOpen"] = true;
            // No random event nor the press's interview comes to stop the
            // game while its camera is tried (a game week is 4000 game ms).
            company["progress"]["NextRandomEventTime"] = company["week"].get<double>() * 4000 + 400000;
            company["progress"]["LastInterviewTime"] = company["week"].get<double>() * 4000;
        });
        const std::string entry = "Main Canvas/Room Panel/Room Entries/Left Room Entry";
        const std::string script = std::string(kContinueScript) +
                                   "check office-level == 4\n"
                                   "check current-room == 1\n"
                                   "check office-camera-x == 0\n"
                                   "check left-room-share == 0\n"
                                   // The room panel, the summary and the development card's
                                   // three-digit counters each read in their places.
                                   "layout\n"
                                   "screenshot office.png 256x144\n"
                                   "drag @1100,300 @200,300 0.1\n"
                                   "wait frames 60\n"
                                   "check current-room == 2\n"
                                   "check office-camera-x > 21.99\n"
                                   "check office-camera-x < 22.01\n"
                                   "tap \"" + entry + "/Card\"\n"
                                   "wait frames 60\n"
                                   "check current-room == 0\n"
                                   "check office-camera-x > -22.01\n"
                                   "check office-camera-x < -21.99\n"
                                   "drag \"" + entry + "/Slider/Handle Slide Area/Handle\" \"" + entry + "/Slider\" 0.5\n"
                                   "wait frames 5\n"
                                   // One slider step: a point of the 156-point slide area.
                                   "check left-room-share > 0.493\n"
                                   "check left-room-share < 0.507\n"
                                   "screenshot left-lab.png 256x144\n"
                                   // The lab's workers walk in as their activity grows;
                                   // some 24 s of the stepped clock on, their first
                                   // points rise over them.
                                   "wait frames 731\n"
                                   "check lab-points > 0\n"
                                   "screenshot lab-points.png 256x144\n";
        const Played played = Play("office-4", script, "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_NE(played.output.find("screen script check.txt: 27 steps held"), std::string::npos) << played.output;
        ExpectShotMatchesReference(played.documents + "/office.png", std::string(VZ_SOURCE_DIR) + "/game/ui/office/Tests/data/office-level4.png");
        ExpectShotMatchesReference(played.documents + "/left-lab.png",
                                   std::string(VZ_SOURCE_DIR) + "/game/ui/office/Tests/data/office-left-lab.png");
        ExpectShotMatchesReference(played.documents + "/lab-points.png",
                                   std::string(VZ_SOURCE_DIR) + "/game/ui/office/Tests/data/office-lab-points.png");
    }

    // The hire spot of the seed-1 career's studio (DrivenStudio). While the
    // company is still in its opening phase (as the career saves it), a
    // tap shows the hiring hint on the pages card over the office; once
    // that phase is over the tap opens the staff search's booking with the
    // game standing, and booking at the first budget pays 20,000 under the
    // search's label for a search of 1.5 weeks and returns to the game.
    // The studio of the seed-1 career (nine games out, its stage
    // counter still at the start) books a staff search from the hire spot;
    // only a company whose first game is not out yet gets the hint.
    TEST(PlayerScreens, TheHireSpotShowsTheHintOrOpensTheStaffSearchBooking)
    {
        const std::string later = DrivenStudio();
        ASSERT_FALSE(later.empty());
        const std::string saved = later + "-opening";
        fs::remove_all(saved);
        fs::copy(later, saved, fs::copy_options::recursive);
        // Continue takes the week's autosave, which is newer than the slot.
        for (const char* slot : {"1", "autosave"})
            EditDrivenSave(saved, [](nlohmann::json& company, nlohmann::json&) { company["firstReleaseDone"] = false; }, slot);

        const std::string booking = "Development Canvas/Staff Search Booking";
        const std::string tap = std::string(kContinueScript) + "tap \"HUD Canvas/Company HUD/HireButton\"\n";
        // The hint is typed out; the shot and the layout check wait for its
        // last word (a shot mid-reveal reads as a text cut off).
        const std::string hint = tap + "wait active \"Dialog Canvas/Notification Pages/Card\" 60\n"
                                       "wait frames 150\n"
                                       "check \"visible-characters(Dialog Canvas/Notification Pages/Card/Body)\" > 95\n"
                                       "layout\n";
        const struct
        {
            const char* name;
            std::string data;
            std::string script;
            const char* reference;
        } cases[] = {
            {"hire-hint", saved,
             hint + "check screen-state == \"InGame\"\n"
                   "check \"active(" + booking + ")\" == 0\n"
                   "check paused == 1\n"
                   "screenshot shot.png 256x144\n",
             "hire-hint.png"},
            {"staff-search", later,
             tap + "wait active \"" + booking + "/Card/ConfirmButton\" 60\n"
                   "wait frames 10\n"
                   "check screen-state == \"StaffSearch\"\n"
                   // The status bar docks over the booking, compact.
                   "check \"active(Status Bar/Docked/Content)\" == 1\n"
                   "check paused == 1\n"
                   "check cash == 4938307\n"
                   "check booking-start-week == -1\n"
                   "screenshot shot.png 256x144\n"
                   "tap \"" + booking + "/Card/ConfirmButton\"\n"
                   "check cash == 4918307\n"
                   "check cash-log-amount == -20000\n"
                   "check cash-log-label == \"Staff search\"\n"
                   "check booking-start-week > 308.599\n"
                   "check booking-start-week < 308.601\n"
                   "check booking-end-week > 310.099\n"
                   "check booking-end-week < 310.101\n"
                   "check screen-state == \"InGame\"\n",
             "staff-search-booking.png"},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            const Played played = Play(c.name, c.script, "-offscreen", VZ_PLAYER_DATA_DIR, c.data);
            ASSERT_EQ(played.status, 0) << played.output;
            ExpectShotMatchesReference(played.documents + "/shot.png", std::string(VZ_SOURCE_DIR) + "/game/ui/office/Tests/data/" + c.reference);
        }
        // The German hint, longer, is typed out whole within the card too.
        InGerman(saved);
        const Played german = Play("hire-hint-de", hint + "check language == \"de\"\nscreenshot shot.png 1280x720\n", "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        EXPECT_EQ(german.status, 0) << german.output;
    }

    // A hire through the flow in the small office (the seed-1 career's
    // studio moved back to level 2, its opening phase over): the hire spot
    // stands over desk 3, the first free one; its tap books the staff search,
    // whose candidates come 1.5 weeks later; hiring the first of them seats
    // the new member's figure at desk 3 and moves the spot on to desk 4.
    TEST(PlayerScreens, AHireThroughTheFlowSeatsTheNewMemberWhereTheHireSpotStood)
    {
        const std::string saved = DrivenStudio();
        ASSERT_FALSE(saved.empty());
        // Continue takes the week's autosave, which is newer than the slot.
        for (const char* slot : {"1", "autosave"})
            EditDrivenSave(
                saved,
                [](nlohmann::json& company, nlohmann::json& summary) {
                    company["stageCounter"] = 5;
                    company["officeLevel"] = 2;
                    summary["officeLevel"] = 2;
                },
                slot);
        const std::string booking = "Development Canvas/Staff Search Booking/Card/ConfirmButton";
        const std::string candidates = "Development Canvas/Hire Candidate/Card";
        const std::string script = std::string(kContinueScript) +
                                   "check office-level == 2\n"
                                   "check staff == 3\n"
                                   "check hire-desk == 3\n"
                                   "tap \"HUD Canvas/Company HUD/HireButton\"\n"
                                   "wait active \"" + booking + "\" 60\n"
                                   "wait frames 10\n"
                                   "tap \"" + booking + "\"\n"
                                   "check screen-state == \"InGame\"\n"
                                   // 1.5 game weeks of 4 s at 30 frames a second, and some.
                                   "wait active \"" + candidates + "/List/ListItem0\" 300\n"
                                   "wait frames 10\n"
                                   "check screen-state == \"HireCandidate\"\n"
                                   "tap \"" + candidates + "/List/ListItem0\"\n"
                                   "tap \"" + candidates + "/ConfirmButton\"\n"
                                   "wait frames 30\n"
                                   "check staff == 4\n"
                                   "check \"staff-desk(Pedro Chen)\" == 3\n"
                                   "check hire-desk == 4\n"
                                   "check screen-state == \"InGame\"\n"
                                   "screenshot hired.png 256x144\n";
        const Played played = Play("hired", script, "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        ExpectShotMatchesReference(played.documents + "/hired.png", std::string(VZ_SOURCE_DIR) + "/game/ui/office/Tests/data/office-hired.png");

        // The German candidates: each name after its pick's box, the salary
        // asked on one line beside it, uncut.
        InGerman(saved);
        const Played german = Play("hired-de",
                                   std::string(kContinueScript) +
                                   "tap \"HUD Canvas/Company HUD/HireButton\"\n"
                                   "wait active \"" + booking + "\" 60\n"
                                   "wait frames 10\n"
                                   "tap \"" + booking + "\"\n"
                                   "wait active \"" + candidates + "/List/ListItem0\" 300\n"
                                   "wait frames 10\n"
                                   "check \"text(" + candidates + "/List/ListItem0/Detail)\" == \"Stufe 0, verlangt 20 Tsd. im Monat\"\n"
                                   "check \"active(" + candidates + "/List/ListItem0/Pick Box)\" == 1\n"
                                   "layout\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        EXPECT_EQ(german.status, 0) << german.output;
    }

    // The office move from the garage (the seed-1 career's studio moved
    // back to level 1): the expansion offer, made as its trigger makes it
    // (the seeded career meets it when no check can wait for it), comes
    // into the side bar; answering "Move" pays for the small office, shows
    // the transition panel and holds the game for two seconds, then shows
    // the small office with each member at its desk and the game running.
    TEST(PlayerScreens, TheOfficeMoveShowsTheTransitionThenTheNewOfficeWithEveryoneAtTheirDesks)
    {
        const std::string saved = DrivenStudio();
        ASSERT_FALSE(saved.empty());
        for (const char* slot : {"1", "autosave"})
            EditDrivenSave(
                saved,
                [](nlohmann::json& company, nlohmann::json& summary) {
                    company["officeLevel"] = 1;
                    summary["officeLevel"] = 1;
                },
                slot);
        const std::string dialog = "Dialog Canvas/Notification Dialog/Root/Card/Content/";
        const std::string script = std::string(kContinueScript) +
                                   "check office-level == 1\n"
                                   "check cash == 4938307\n"
                                   "offer office_expansion_offer\n"
                                   "wait frames 50\n"
                                   "tap \"Main Canvas/Side Notification Bar/Entries/Side Notification Entry(Clone)\"\n"
                                   "wait active \"" + dialog + "ContinueButton\" 300\n"
                                   "wait frames 10\n"
                                   "tap \"" + dialog + "ContinueButton\"\n"
                                   "wait active \"" + dialog + "Replies/Reply0\" 300\n"
                                   "tap \"" + dialog + "Replies/Reply0\"\n"
                                   "check office-level == 2\n"
                                   "check cash == 4788307\n"
                                   "check \"active(Overlay Canvas/Overlay)\" == 1\n"
                                   // Two seconds are 60 frames; the tap's own frames count in them.
                                   "wait frames 50\n"
                                   "check paused == 1\n"
                                   "check \"active(Overlay Canvas/Overlay)\" == 1\n"
                                   // The cartons of the move hide the old office.
                                   "screenshot moving.png 256x144\n"
                                   "wait frames 20\n"
                                   "check \"active(Overlay Canvas/Overlay)\" == 0\n"
                                   "check paused == 0\n"
                                   "check game-speed > 0\n"
                                   "check \"staff-desk(Declan Ramos)\" == 1\n"
                                   "check \"staff-desk(Clara Oakes)\" == 2\n"
                                   "check hire-desk == 3\n"
                                   "screenshot moved.png 256x144\n";
        const Played played = Play("office-move", script, "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        ExpectShotMatchesReference(played.documents + "/moving.png", std::string(VZ_SOURCE_DIR) + "/game/ui/office/Tests/data/office-moving.png");
        // The development card's counters go on with the game, by the real
        // time of the frames since the move: a loaded machine's frames take
        // the game further. The rest of the new office is compared.
        const ShotArea developmentCounters{150, 100, 256, 125};
        ExpectShotMatchesReference(played.documents + "/moved.png", std::string(VZ_SOURCE_DIR) + "/game/ui/office/Tests/data/office-moved.png",
                                   &developmentCounters);
    }

    // A later game's stage (the seed-1 career's week 358, in the studio,
    // with a feature column under every category it has features of, and
    // week 1140, a late game of many features in the headquarters): the strip
    // of feature columns under the category tabs shows each column whole,
    // its header and its entries, in English and German; it scrolls only
    // sideways, so a column cut above or below would stay cut (a category
    // with more features than a column holds takes more columns).
    // The last tab's jump stops at the strip's end, its section's header
    // highlighted; the tab marked is that of the section the strip then
    // starts with, as after any scroll: the last one whose left edge lies
    // at or before the strip's left edge, not the one tapped (in week 358
    // the sound's, which ends just past that edge, in week 1140 the
    // intelligence's, cut there).
    TEST(PlayerScreens, TheStagesFeatureStripShowsEachColumnWholeUnderTheTabs)
    {
        struct Case
        {
            int week;
            int markedAtTheEnd;
        };
        const std::string area = "Development Canvas/Development Stage/Card/FeatureArea/";
        for (const Case c : {Case{358, 4}, Case{1140, 5}})
        {
            const std::string saved = DrivenSave(c.week);
            ASSERT_FALSE(saved.empty());
            const std::string marked = std::to_string(c.markedAtTheEnd);
            for (const bool english : {true, false})
            {
                if (!english)
                    InGerman(saved);
                const std::string name = "stage-strip-" + std::to_string(c.week) + (english ? "-en" : "-de");
                const Played played = Play(name,
                                           std::string(kContinueScript) +
                                               "wait active \"" + area + "Scroll/Viewport/Content/Section2\" 3000\n"
                                               "wait frames 40\n"
                                               "layout \"Development Canvas/Development Stage\"\n"
                                               "check \"active(" + area + "Tabs/Tab9/Selected)\" == 0\n"
                                               "tap \"" + area + "Tabs/Tab9\"\n"
                                               // Past the jump, within the header's highlight.
                                               "wait frames 20\n"
                                               "check \"active(" + area + "Scroll/Viewport/Content/Section9/Header/Highlight)\" == 1\n"
                                               "check \"active(" + area + "Tabs/Tab9/Selected)\" == 0\n"
                                               "check \"active(" + area + "Tabs/Tab" + marked + "/Selected)\" == 1\n"
                                               "layout \"Development Canvas/Development Stage\"\n",
                                           "-offscreen", VZ_PLAYER_DATA_DIR, saved);
                EXPECT_EQ(played.status, 0) << "week " << c.week << ": " << played.output;
            }
        }
    }

    // The first stage of the seed-1 career's first game on the running
    // screen: the driver saves while the stage waits for its choices, the
    // start screen continues that save and the stage panel comes up with
    // its areas (the save keeps none with the notification) and the stage's
    // fixed feature; no slider is dragged. A tap on the feature and one on
    // ConfirmButton pay its price once under the stage's label, in the frame
    // of the tap, start the stage's work (creation step 5) and return to the
    // game. (The cash log is empty when the panel opens: the status HUD's
    // summary every tenth of a week takes it.)
    // Each focus row's area name against its slider's knob (the knob at the
    // slider's left end when the area has no share).
    std::string AreaNamesClearOfTheKnobs(const std::string& stage)
    {
        std::string checks;
        for (int i = 0; i < 3; ++i)
        {
            const std::string row = stage + "/FocusSliders/Focus Sliders/Focus" + std::to_string(i) + "/";
            checks += "check \"gap-by(" + row + "Name|" + row + "Focus Slider/Slide Area/Knob)\" >= 8\n";
        }
        return checks;
    }

    TEST(PlayerScreens, TheStagePanelPaysTheTickedFeatureOnceAndStartsTheStage)
    {
        const std::string saved = DrivenSave("ChoicesState");
        ASSERT_FALSE(saved.empty());
        const char* const stage = "Development Canvas/Development Stage/Card";
        const std::string script = std::string("wait active \"Start Canvas/Start Screen/ContinueButton\"\n"
                                               "tap \"Start Canvas/Start Screen/ContinueButton\"\n") +
                                   "wait active \"" + stage + "/ConfirmButton\" 300\n"
                                   "wait frames 10\n"
                                   "check screen-state == \"DevelopmentStage\"\n"
                                   "check paused == 1\n"
                                   "check cash == 50000\n"
                                   // The status HUD's summary took the log while the game ran.
                                   "check cash-log-entries == 0\n"
                                   "tap \"" + stage + "/FeatureArea/Scroll/Viewport/Content/Section1/Entries/design_guided_tutorials\"\n"
                                   "layout\n" +
                                   // The areas' names keep clear of their sliders' knobs, and the
                                   // continue's caption has room in its button at its full size.
                                   AreaNamesClearOfTheKnobs(stage) +
                                   "check \"font-size(" + stage + "/ConfirmButton/Text)\" == 28\n"
                                   // The game design section under its category's tile.
                                   "check \"sprite(" + stage + "/FeatureArea/Scroll/Viewport/Content/Section1/Header/Icon)\" == \"category_icon_3\"\n"
                                   "screenshot stage-panel.png 256x144\n"
                                   "tap \"" + stage + "/ConfirmButton\"\n"
                                   "check cash == 45000\n"
                                   "check cash-log-entries == 1\n"
                                   "check cash-log-amount == -5000\n"
                                   "check cash-log-label == \"Features of stage 1\"\n"
                                   "check creation-step == 5\n"
                                   "check screen-state == \"InGame\"\n";
        const Played played = Play("stage", script, "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        ExpectShotMatchesReference(played.documents + "/stage-panel.png", std::string(VZ_SOURCE_DIR) + "/game/ui/Tests/data/stage-panel.png");
    }

    // A studio's game asks for a member on each of its stage's areas: the
    // seed-1 career saved in week 358 (five on the staff) opens its huge
    // game's third stage, whose areas nobody has been put on yet. The
    // founder's face is dragged from the staff row onto all three areas: the
    // row keeps his face (he can carry several areas), each area shows it at
    // the slot's size, and the continue button, after a feature is ticked,
    // pays for it and starts the stage. The panel with the faces placed is
    // game/ui/Tests/data/stage-staff.png.
    TEST(PlayerScreens, TheStagesAreasTakeTheDraggedFacesAndTheStageGoesOn)
    {
        const std::string saved = DrivenSave(358);
        ASSERT_FALSE(saved.empty());
        const std::string card = "Development Canvas/Development Stage/Card/";
        const std::string area = card + "StaffArea/";
        const std::string founder = "\"" + area + "StaffArea2/StaffContainer/StaffTemplate(Clone)\"";
        std::string script = std::string("wait active \"Start Canvas/Start Screen/ContinueButton\"\n"
                                         "tap \"Start Canvas/Start Screen/ContinueButton\"\n") +
                             "wait active \"" + card + "ConfirmButton\" 600\n"
                             "wait frames 10\n"
                             "check staff == 5\n"
                             "check \"text(" + card + "Title)\" == \"Development stage 3\"\n"
                             // The areas' names and every section's features fit their places.
                             "layout\n"
                             // The founder's face on his drag face, round in its colours.
                             "check \"sprite(" + area + "StaffArea2/StaffContainer/StaffTemplate(Clone)/Face/Picture)\" == \"face_0\"\n"
                             // Nobody is on the third stage's areas yet: the continue is refused.
                             "tap \"" + card + "ConfirmButton\"\n"
                             "wait frames 5\n"
                             "check screen-state == \"DevelopmentStage\"\n";
        for (int i = 0; i < 3; ++i)
            script += "drag " + founder + " \"" + area + "FocusSlot" + std::to_string(i) + "\" 0.3\nwait frames 10\n" +
                      "check \"slot-member(" + area + "FocusSlot" + std::to_string(i) + ")\" == \"Founder\"\n";
        script += "check \"slot-member(" + area + "StaffArea2/StaffContainer/StaffTemplate(Clone))\" == \"Founder\"\n"
                  "tap \"" + card + "FeatureArea/Scroll/Viewport/Content/Section5/Entries/ai_pathfinding\"\n"
                  "wait frames 5\n"
                  "screenshot stage-staff.png 256x144\n"
                  "check cash == 5691005\n"
                  "tap \"" + card + "ConfirmButton\"\n"
                  "check screen-state == \"InGame\"\n"
                  "check creation-step == 5\n"
                  "check cash-log-label == \"Features of stage 3\"\n"
                  "check cash-log-amount == -10000\n"
                  "check cash == 5681005\n";
        const Played played = Play("stage-staff", script, "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        ExpectShotMatchesReference(played.documents + "/stage-staff.png", std::string(VZ_SOURCE_DIR) + "/game/ui/Tests/data/stage-staff.png");
    }

    // The same stage: a face dropped beside every area (on the stage's
    // title) goes, and the next drag still takes a face onto an area (the
    // lost drag kept every later one refused, and the stage could not go on).
    TEST(PlayerScreens, AFaceDroppedBesideTheAreasLeavesTheNextDragFree)
    {
        const std::string saved = DrivenSave(358);
        ASSERT_FALSE(saved.empty());
        const std::string card = "Development Canvas/Development Stage/Card/";
        const std::string area = card + "StaffArea/";
        const std::string founder = "\"" + area + "StaffArea2/StaffContainer/StaffTemplate(Clone)\"";
        const Played played = Play("stage-lost-drag",
                                   "wait active \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait active \"" + card + "ConfirmButton\" 600\n"
                                   "wait frames 10\n"
                                   "drag " + founder + " \"" + card + "Title\" 0.3\n"
                                   "wait frames 10\n"
                                   "check \"slot-member(" + area + "FocusSlot0)\" == \"\"\n"
                                   "drag " + founder + " \"" + area + "FocusSlot0\" 0.3\n"
                                   "wait frames 10\n"
                                   "check \"slot-member(" + area + "FocusSlot0)\" == \"Founder\"\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
    }

    // The same stage played by a quick hand: each face is swiped (moved on
    // in the frame it was pressed in, let go as it arrives) onto an area a
    // few frames after the last drop, 2 to 12 frames at the runner's 30 a
    // second (0.2 s is 6), from the staff row onto an empty area and onto an
    // occupied one, and from one area onto another. Every drag lands like
    // the first (the press was taken where the pointer had got to by its
    // frame's end: beside the face, nothing dragged, or on its neighbour).
    TEST(PlayerScreens, FacesSwipedOntoTheAreasRightAfterTheLastDropLandLikeTheFirst)
    {
        const std::string saved = DrivenSave(358);
        ASSERT_FALSE(saved.empty());
        const std::string card = "Development Canvas/Development Stage/Card/";
        const std::string area = card + "StaffArea/";
        // The staff row's faces in pixels from the lower left, 40 apart.
        const auto face = [](int i) { return "@" + std::to_string(750.667 + 40.0 * i) + ",489.333"; };
        const auto slot = [&](int i) { return "\"" + area + "FocusSlot" + std::to_string(i) + "\""; };
        struct Case
        {
            std::string from, to;
            int waitFrames; // after the last drop: the press comes two frames later still
            const char* slot0;
            const char* slot1;
            const char* slot2;
        };
        const Case cases[] = {
            {face(0), slot(0), 0, "Founder", "", ""},
            {face(1), slot(1), 4, "Founder", "Declan Ramos", ""},
            {face(2), slot(0), 0, "Clara Oakes", "Declan Ramos", ""},
            {slot(0), slot(1), 1, "Declan Ramos", "Clara Oakes", ""},
            {face(3), slot(2), 10, "Declan Ramos", "Clara Oakes", "Elliot Jennings"},
        };
        std::string script = "wait active \"Start Canvas/Start Screen/ContinueButton\"\n"
                             "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                             "wait active \"" + card + "ConfirmButton\" 600\n"
                             "wait frames 10\n";
        for (const Case& c : cases)
        {
            if (c.waitFrames > 0)
                script += "wait frames " + std::to_string(c.waitFrames) + "\n";
            script += "swipe " + c.from + " " + c.to + " 0.1\n";
            for (int i = 0; i < 3; ++i)
                script += "check \"slot-member(" + area + "FocusSlot" + std::to_string(i) + ")\" == \"" + (i == 0 ? c.slot0 : i == 1 ? c.slot1 : c.slot2) + "\"\n";
        }
        // The row keeps every member's face.
        script += "check \"slot-member(" + area + "StaffArea2/StaffContainer/StaffTemplate(Clone))\" == \"Founder\"\n";
        const Played played = Play("stage-swipes", script, "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
    }

    // The back key does not leave a stage unanswered (its notification
    // stays held by the panel, so the project stood still with nothing
    // asking again): the first stage of the small first game and the third
    // of the large one stay open, the large one's areas still empty, and
    // the continue then goes on as before and writes the autosave (months
    // of a large game's development went without one).
    TEST(PlayerScreens, TheBackKeyLeavesTheStagePanelOpenUntilTheStageIsAnswered)
    {
        const std::string card = "Development Canvas/Development Stage/Card/";
        const std::string area = card + "StaffArea/";
        const std::string founder = "\"" + area + "StaffArea2/StaffContainer/StaffTemplate(Clone)\"";
        struct Case
        {
            const char* moment;
            bool staffed;
        };
        for (const Case& c : {Case{"ChoicesState", false}, Case{"358", true}})
        {
            SCOPED_TRACE(c.moment);
            const std::string saved = DrivenSave(c.moment);
            ASSERT_FALSE(saved.empty());
            std::string script = "wait active \"Start Canvas/Start Screen/ContinueButton\"\n"
                                 "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                 "wait active \"" + card + "ConfirmButton\" 600\n"
                                 "wait frames 10\n"
                                 "check creation-step == 4\n"
                                 "back\n"
                                 "wait frames 30\n"
                                 "check screen-state == \"DevelopmentStage\"\n"
                                 "check paused == 1\n"
                                 "check creation-step == 4\n"
                                 // A tap beside the card does not close it either.
                                 "tap @20,700\n"
                                 "wait frames 30\n"
                                 "check screen-state == \"DevelopmentStage\"\n";
            if (c.staffed)
            {
                script += "check \"slot-member(" + area + "FocusSlot0)\" == \"\"\n";
                for (int i = 0; i < 3; ++i)
                    script += "drag " + founder + " \"" + area + "FocusSlot" + std::to_string(i) + "\" 0.3\nwait frames 10\n";
            }
            script += "tap \"" + card + "ConfirmButton\"\n"
                      "wait frames 5\n"
                      "check screen-state == \"InGame\"\n"
                      "check creation-step == 5\n"
                      // The answered stage is in the autosave, two frames on (the
                      // one the driver wrote stands ahead on the game's clock).
                      "check \"slot-age(autosave)\" >= 0\n"
                      "check \"slot-age(autosave)\" < 0.5\n"
                      "check \"slot-weeks-behind(autosave)\" < 0.1\n";
            const Played played = Play(std::string("stage-back-") + c.moment, script, "-offscreen", VZ_PLAYER_DATA_DIR, saved);
            EXPECT_EQ(played.status, 0) << played.output;
        }
    }

    // The status bar shows the company over the stage panel, at its full
    // size (the stage pays nothing before its continue), and docked over the
    // main menu's load list; closed, the list leaves the menu without it
    // (both hid the bar).
    TEST(PlayerScreens, TheStatusBarShowsOverTheStagePanelAndTheLoadList)
    {
        const std::string stage = DrivenSave(358), menu = DrivenSave(13);
        ASSERT_FALSE(stage.empty());
        ASSERT_FALSE(menu.empty());
        const Played overStage = Play("bar-stage",
                                      "wait active \"Start Canvas/Start Screen/ContinueButton\"\n"
                                      "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                      "wait active \"Development Canvas/Development Stage/Card/ConfirmButton\" 600\n"
                                      "wait frames 10\n"
                                      "check \"active(Status Bar/Undocked/Content)\" == 1\n"
                                      "check \"text(Status Bar/Undocked/Content/Cells/Date)\" == \"Y8 M7 W1\"\n"
                                      "layout\n",
                                      "-offscreen", VZ_PLAYER_DATA_DIR, stage);
        EXPECT_EQ(overStage.status, 0) << overStage.output;
        const Played overList = Play("bar-load-list",
                                     "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                     "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                     "wait frames 60\n"
                                     "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                     "wait frames 10\n"
                                     "check \"active(Status Bar)\" == 0\n"
                                     "tap \"Menu Canvas/Main Menu/Card/Page1/MenuRoot/LoadButton\"\n"
                                     "wait frames 10\n"
                                     "check \"active(Status Bar/Docked/Content)\" == 1\n"
                                     "check \"text(Status Bar/Docked/Content/Cells/Date)\" == \"Y1 M4 W2\"\n"
                                     "back\n"
                                     "wait frames 20\n"
                                     "check \"active(Menu Canvas/Main Menu/Card/Page1)\" == 1\n"
                                     "check \"active(Status Bar)\" == 0\n",
                                     "-offscreen", VZ_PLAYER_DATA_DIR, menu);
        EXPECT_EQ(overList.status, 0) << overList.output;
    }

    // The same stage with the members' workloads at nought: a face dropped
    // on an area fills its member's workload bar in the staff row at once
    // (two thirds of the huge game's team capacity for the first area,
    // full with the second), long before the stage is confirmed.
    // Played in German, the third stage's panel passes the layout check.
    TEST(PlayerScreens, AFaceDroppedOnAnAreaFillsItsMembersWorkloadBarAtOnce)
    {
        const std::string saved = DrivenSave(358);
        ASSERT_FALSE(saved.empty());
        InGerman(saved);
        EditDrivenSave(saved, [](nlohmann::json& company, nlohmann::json&) {
            for (nlohmann::json& member : company["staff"])
                member["condition"]["workload"] = 0;
        });
        const std::string card = "Development Canvas/Development Stage/Card/";
        const std::string area = card + "StaffArea/";
        const std::string founder = area + "StaffArea2/StaffContainer/StaffTemplate(Clone)";
        const std::string fill = "check \"workload-fill(" + founder + ")\" ";
        const Played played = Play("stage-workload",
                                   "wait active \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait active \"" + card + "ConfirmButton\" 600\n"
                                   "wait frames 10\n"
                                   "layout\n" +
                                   fill + "== 0\n"
                                   "drag \"" + founder + "\" \"" + area + "FocusSlot0\" 0.3\n"
                                   "wait frames 10\n" +
                                   fill + "> 0.66\n" + fill + "< 0.67\n"
                                   "drag \"" + founder + "\" \"" + area + "FocusSlot1\" 0.3\n"
                                   "wait frames 10\n" +
                                   fill + "== 1\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
    }

    // The office's work reaches the game on screen as it does headless: the
    // seed-1 career saved at its first stage (its first game has the 2
    // design and 2 technology points of its concept) continues on screen,
    // the stage is confirmed as it stands, and when the second stage asks
    // in week 5 the founder's points have come into the game: at least two
    // thirds of what the headless career has by then, and at most half as
    // many again (the stage's sliders stand where the driver's answers
    // did not put them). Played in German: both stages' panels pass the
    // layout check, the second's areas named in German.
    TEST(PlayerScreens, TheFoundersPointsReachTheGameOnScreenAsTheyDoHeadless)
    {
        const std::string saved = DrivenSave("ChoicesState");
        const std::string headless = DrivenSave(5);
        ASSERT_FALSE(saved.empty());
        ASSERT_FALSE(headless.empty());
        InGerman(saved);
        const nlohmann::json record = nlohmann::json::parse(ReadText(headless + "/data/vezoz3d/slot_1.txt"));
        const nlohmann::json& project = record["company"]["currentProject"];
        const int points = project["designPoints"].get<int>() + project["techPoints"].get<int>();
        ASSERT_GT(points, 4) << "the headless career works on its game";
        const std::string confirm = "\"Development Canvas/Development Stage/Card/ConfirmButton\"";
        const std::string focus = "Development Canvas/Development Stage/Card/FocusSliders/Focus Sliders/Focus";
        const Played played = Play("office-points",
                                   std::string(kContinueScript) + "wait active " + confirm + " 300\n"
                                   "wait frames 10\n"
                                   "check \"project-points(design+tech)\" == 4\n"
                                   "layout\n"
                                   "tap " + confirm + "\n"
                                   "wait frames 30\n"
                                   "wait active " + confirm + " 600\n"
                                   "check week == 5\n"
                                   "wait frames 10\n"
                                   "check \"text(" + focus + "0/Name)\" == \"Grafik\"\n"
                                   "check \"text(" + focus + "1/Name)\" == \"Sound\"\n"
                                   "layout\n"
                                   "check \"project-points(design+tech)\" >= " + std::to_string(points * 2 / 3) + "\n"
                                   "check \"project-points(design+tech)\" <= " + std::to_string(points * 3 / 2) + "\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
    }

    // The same stage's focus sliders on the running screen: Focus0 dragged
    // past its right end and the other two to their left ends keep shares of
    // 80, 10 and 10 with the stage, and the confirm leaves them so.
    TEST(PlayerScreens, TheStagesFocusSlidersKeepTheDraggedSharesWithTheStage)
    {
        const std::string saved = DrivenSave("ChoicesState");
        ASSERT_FALSE(saved.empty());
        const std::string focus = "Development Canvas/Development Stage/Card/FocusSliders/Focus Sliders/Focus";
        const auto knob = [&](int i) { return "\"" + focus + std::to_string(i) + "/Focus Slider/Slide Area/Knob\""; };
        const auto beside = [&](int i, const char* part) { return "\"" + focus + std::to_string(i) + "/" + part + "\""; };
        const std::string script = std::string("wait active \"Start Canvas/Start Screen/ContinueButton\"\n"
                                               "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                               "wait active \"Development Canvas/Development Stage/Card/ConfirmButton\" 300\n"
                                               "wait frames 10\n") +
                                   // A finger's or a mouse's size on the 1280 x 720 window:
                                   // a knob of 30 points, a slider of 140 to move it along.
                                   "check \"window-height(" + focus + "0/Focus Slider/Slide Area/Knob)\" >= 30\n"
                                   "check \"window-width(" + focus + "0/Focus Slider/Slide Area/Knob)\" >= 30\n"
                                   "check \"window-width(" + focus + "2/Focus Slider)\" >= 140\n"
                                   "drag " + knob(0) + " " + beside(0, "Effect") + " 0.3\n" +
                                   "drag " + knob(1) + " " + beside(1, "Name") + " 0.3\n" +
                                   "drag " + knob(2) + " " + beside(2, "Name") + " 0.3\n" +
                                   "wait frames 5\n"
                                   "check focus-share(0) == 80\n"
                                   "check focus-share(1) == 10\n"
                                   "check focus-share(2) == 10\n"
                                   "tap \"Development Canvas/Development Stage/Card/ConfirmButton\"\n"
                                   "check creation-step == 5\n"
                                   "check focus-share(0) == 80\n";
        const Played played = Play("focus", script, "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_NE(played.output.find("steps held"), std::string::npos) << played.output;
    }
}

namespace PlayerScreensTestsFile
{
    // The career's end on the running screen: the seed-1 career saved with
    // its final score open (its thirtieth year over, week 1440) continues
    // into the final score; a tap beside the card runs the lines ten times
    // faster, the counter's rolling digits show one value each, the total is
    // recorded once the last line is in, and continue
    // takes the notice off the queue, and the closing words open the game
    // end dialog with the game standing: its pages typed one by one (a tap
    // beside the card hurries each), the last with both answers, and the
    // title's answer leaves to the title. The final score at its end is
    // game/ui/Tests/data/final-score.png, the dialog's last page
    // game/ui/Tests/data/game-end.png.
    TEST(PlayerScreens, TheCareersEndShowsTheFinalScoreLineByLineAndTheGameEndDialog)
    {
        const std::string saved = DrivenSave("NoticeState07");
        ASSERT_FALSE(saved.empty());
        const std::string card = "\"Career Canvas/Final Score/Card/";
        const std::string end = "\"Career Canvas/Game End Dialog/Card/";
        // A page of the game end dialog typed out (hurried by a tap beside
        // the card) and its one answer, the next page, taken.
        const std::string endDialogPage = "tap @20,20\n"
                                          "wait active " + end + "PrimaryButton\" 300\n"
                                          "check \"active(" + end.substr(1) + "SecondaryButton)\" == 0\n"
                                          "wait frames 15\n"
                                          "tap " + end + "PrimaryButton\"\n"
                                          "wait frames 10\n";
        const Played played = Play("final-score",
                                   std::string("wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                               "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                               "wait state NoticeState07 600\n"
                                               "check screen-state == \"FinalScore\"\n"
                                               "check paused == 1\n"
                                               "wait frames 20\n"
                                               "tap @20,20\n") +
                                       "wait active " + card + "ContinueButton\" 1800\n"
                                       // While its digits roll, each shows one value.
                                       "wait frames 5\n"
                                       "layout " + card + "Score\"\n"
                                       // The counter's last roll ends on the total.
                                       "wait frames 39\n"
                                       // The driver's summary of the career prints its floor.
                                       "check final-score > 40049756\n"
                                       "check final-score < 44203756\n"
                                       "layout\n"
                                       "screenshot final-score.png 256x144\n"
                                       "tap " + card + "ContinueButton\"\n"
                                       "wait state GameOverState 60\n"
                                       "check \"queued(end_of_period_followup_header)\" == 0\n"
                                       "check screen-state == \"EndDialog\"\n"
                                       "check paused == 1\n" +
                                       endDialogPage + endDialogPage +
                                       // The last page, the save-restore question: both answers.
                                       "tap @20,20\n"
                                       "wait active " + end + "SecondaryButton\" 300\n"
                                       "check \"active(" + end.substr(1) + "PrimaryButton)\" == 1\n"
                                       "wait frames 15\n"
                                       "screenshot game-end.png 256x144\n"
                                       "tap " + end + "SecondaryButton\"\n"
                                       "wait frames 10\n"
                                       "check screen-state == \"Title\"\n"
                                       // The ended career would only end again: the title's
                                       // button starts a new company, beside the career's slot.
                                       "wait frames 50\n"
                                       "check start-caption == \"New game\"\n"
                                       "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                       "wait active \"Dialog Canvas/New Company/Card/StartButton\" 120\n"
                                       "wait frames 20\n"
                                       "tap \"Dialog Canvas/New Company/Card/StartButton\"\n"
                                       "wait state NoticeState04 300\n"
                                       "check week < 1\n"
                                       "check slot-week(2) < 1\n"
                                       "check slot-week(1) >= 1440\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("Exception"), std::string::npos) << played.output;
        ExpectShotMatchesReference(played.documents + "/final-score.png", std::string(VZ_SOURCE_DIR) + "/game/ui/Tests/data/final-score.png");
        // The toasts of the unlocks the final score met take turns above the card.
        const ShotArea toasts{80, 12, 176, 34};
        ExpectShotMatchesReference(played.documents + "/game-end.png", std::string(VZ_SOURCE_DIR) + "/game/ui/Tests/data/game-end.png", &toasts);
    }

    // The closing story's last page offers to play on from the checkpoint:
    // the save the company's last office move wrote (the headquarters', a
    // few hundred weeks back), loaded with the game running again, never
    // the title.
    TEST(PlayerScreens, TheEndDialogsContinueLoadsTheLastOfficeMovesCheckpoint)
    {
        const std::string saved = DrivenSave("NoticeState07");
        ASSERT_FALSE(saved.empty());
        // The driver names the company's slot only at its stop, so its office
        // moves saved without one; the slot it then takes carries them to its
        // own name, as a company started on the screen saves them ("1_office4").
        const fs::path documents = fs::path(saved) / "data" / "vezoz3d";
        for (const char* file : {"slot_1_office4.txt", "1_office4.txt"})
            ASSERT_TRUE(fs::exists(documents / file)) << (documents / file);
        const std::string card = "\"Career Canvas/Final Score/Card/";
        const std::string end = "\"Career Canvas/Game End Dialog/Card/";
        const std::string page = "tap @20,20\n"
                                 "wait active " + end + "PrimaryButton\" 300\n"
                                 "wait frames 15\n"
                                 "tap " + end + "PrimaryButton\"\n"
                                 "wait frames 10\n";
        const Played played = Play("end-checkpoint",
                                   "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait state NoticeState07 600\n"
                                   "wait frames 20\n"
                                   "tap @20,20\n"
                                   "wait active " + card + "ContinueButton\" 1800\n"
                                   "wait frames 45\n"
                                   "tap " + card + "ContinueButton\"\n"
                                   "wait state GameOverState 60\n" +
                                       page + page +
                                       "tap @20,20\n"
                                       "wait active " + end + "SecondaryButton\" 300\n"
                                       "wait frames 15\n"
                                       "check week >= 1440\n"
                                       "tap " + end + "PrimaryButton\"\n"
                                       "wait frames 90\n"
                                       // The checkpoint's game goes on (its own screens may open).
                                       "check screen-state != \"Title\"\n"
                                       "check office-level == 4\n"
                                       "check week < 1400\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("could not be read"), std::string::npos) << played.output;
    }

    // The final score a career ends with is the company's best record: kept
    // in the player's record that outlives games, for the menu's records
    // page, once the score's lines are in and the player goes on.
    TEST(PlayerScreens, TheCareersFinalScoreIsKeptAsTheCompanysBestRecord)
    {
        const std::string saved = DrivenSave("NoticeState07");
        ASSERT_FALSE(saved.empty());
        const std::string card = "\"Career Canvas/Final Score/Card/";
        const Played played = Play("best-record",
                                   "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait state NoticeState07 600\n"
                                   "wait frames 20\n"
                                   "tap @20,20\n"
                                   "wait active " + card + "ContinueButton\" 1800\n"
                                   "wait frames 45\n"
                                   "tap " + card + "ContinueButton\"\n"
                                   "wait state GameOverState 60\n"
                                   "wait frames 10\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        const nlohmann::json persistent = nlohmann::json::parse(ReadText(played.documents + "/persistent.txt"), nullptr, false);
        ASSERT_TRUE(persistent.is_object()) << ReadText(played.documents + "/persistent.txt");
        ASSERT_TRUE(persistent["bestRecords"].is_object());
        ASSERT_EQ(persistent["bestRecords"].size(), 1u) << persistent["bestRecords"].dump();
        const nlohmann::json& record = persistent["bestRecords"].begin().value();
        // The driver's summary of the career prints the score's floor.
        EXPECT_GT(record["score"].get<double>(), 40049756.0) << record.dump();
        EXPECT_LT(record["score"].get<double>(), 44203756.0) << record.dump();
    }

    // The seed-1 career's first question with two replies (the offer of a
    // small office, in week 54, its garage grown cramped) saved unanswered
    // in the queue: continued, it comes into the side bar, a tap on its
    // entry opens the dialog, the replies show once the body has typed out
    // (a tap on the card hurries it), and the second reply turns the offer
    // down: the company stays in the garage and keeps its cash.
    // The readers' question of a games magazine (the seed-7 career's first
    // notification with three replies, in week 842) reads as a sentence from its first
    // word, the magazine's name inside it ("the Game Gazette asks" opened
    // the body in lower case), under the header's tile of a question.
    TEST(PlayerScreens, TheMagazinesQuestionReadsAsASentenceFromItsFirstWord)
    {
        const std::string saved = DrivenSave("replies:3", nullptr, 7);
        ASSERT_FALSE(saved.empty());
        const std::string dialog = "Dialog Canvas/Notification Dialog/Root/Card/Content/";
        const Played played = Play("magazine-question",
                                   "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait frames 50\n"
                                   // An entry's own icon shows in its colours (tinted the entry's
                                   // blue, the news entries' icons vanished into them).
                                   "check \"tint(Main Canvas/Side Notification Bar/Entries/Side Notification Entry(Clone)/TypeIcon/CustomIcon)\" == "
                                   "\"1.00 1.00 1.00\"\n"
                                   "tap \"Main Canvas/Side Notification Bar/Entries/Side Notification Entry(Clone)\"\n"
                                   "wait active \"" + dialog + "ContinueButton\" 300\n"
                                   "wait frames 10\n"
                                   "tap \"" + dialog + "ContinueButton\"\n"
                                   "wait active \"" + dialog + "Replies/Reply2\" 300\n"
                                   "check \"text(" + dialog + "Picture0/Body)\" == \"Readers of the Global Games Report want to know: for a game about "
                                   "Theme Park in the genre Simulation, what matters more, Story or AI?\"\n"
                                   // The header's tile is the question's pictogram, as on its side entry
                                   // (every kind showed a plain disc or square).
                                   "check \"sprite(" + dialog + "TypePicture)\" == \"notification_type_0\"\n"
                                   "layout \"" + dialog + "Picture0\"\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        EXPECT_EQ(played.status, 0) << played.output;
    }

    TEST(PlayerScreens, AQuestionFromTheSideBarIsAnsweredWithItsSecondReply)
    {
        const std::string saved = DrivenSave("replies:2");
        ASSERT_FALSE(saved.empty());
        const std::string dialog = "\"Dialog Canvas/Notification Dialog/Root/Card/Content/";
        const Played played = Play("replies",
                                   std::string("wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                               "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                               // In, slid to its slot.
                                               "wait frames 50\n"
                                               "check office-level == 1\n"
                                               "check cash == 1167887\n"
                                               // The question's entry shows the tile of its type code.
                                               "check \"sprite(Main Canvas/Side Notification Bar/Entries/Side Notification Entry(Clone)/TypeIcon)\" == \"notification_type_8\"\n"
                                               "layout\n"
                                               "tap \"Main Canvas/Side Notification Bar/Entries/Side Notification Entry(Clone)\"\n") +
                                       "wait active " + dialog + "ContinueButton\" 300\n"
                                       "check \"active(" + dialog.substr(1) + "Replies/Reply1)\" == 0\n"
                                       // The hint names the tap while the body types, and goes with it.
                                       "check \"active(" + dialog.substr(1) + "ContinueButton/Hint)\" == 1\n"
                                       "wait frames 10\n"
                                       "tap " + dialog + "ContinueButton\"\n"
                                       "wait active " + dialog + "Replies/Reply1\" 300\n"
                                       "check \"active(" + dialog.substr(1) + "Replies/Reply2)\" == 0\n"
                                       "check \"active(" + dialog.substr(1) + "ContinueButton/Hint)\" == 0\n"
                                       "check paused == 1\n"
                                       "screenshot event-replies.png 256x144\n"
                                       "tap " + dialog + "Replies/Reply1\"\n"
                                       "wait frames 10\n"
                                       "check office-level == 1\n"
                                       "check cash == 1167887\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("took its default answer"), std::string::npos) << played.output;
        ExpectShotMatchesReference(played.documents + "/event-replies.png", std::string(VZ_SOURCE_DIR) + "/game/ui/Tests/data/event-replies.png");
    }

    // The same question (the garage's offer of a small office) follows the language: saved
    // in English and continued, its entry and dialog read German once the
    // settings switch the language (header, body and both replies), and a
    // continue of the same save in German shows it in German from the start.
    // A save from before the texts kept what they are made of shows its
    // texts as they were saved. The German dialog is
    // game/ui/Tests/data/event-replies-german.png.
    TEST(PlayerScreens, AQueuedQuestionFollowsTheLanguageAlsoAfterSaveAndLoad)
    {
        const std::string saved = DrivenSave("replies:2");
        ASSERT_FALSE(saved.empty());
        // Two copies of the save before any run changes it.
        const std::string again = saved + "-german", old = saved + "-old";
        for (const std::string& copy : {again, old})
        {
            fs::remove_all(copy);
            fs::copy(saved, copy, fs::copy_options::recursive);
        }
        const std::string entry = "Main Canvas/Side Notification Bar/Entries/Side Notification Entry(Clone)";
        const std::string dialog = "Dialog Canvas/Notification Dialog/Root/Card/Content/";
        const std::string card = "Menu Canvas/Main Menu/Card/";
        struct Texts
        {
            const char* header;
            const char* body;
            const char* accept;
            const char* refuse;
        };
        // The first question of two replies: the garage's offer of a small
        // office, its price a short number in each language's form.
        const Texts english{"Time to move?",
                            "The garage is getting cramped. A small office has come up for rent downtown. It has room for staff, and a real "
                            "door with your name on it. Shall we move?",
                            "Move (150K)", "Not now"};
        const Texts german{"Zeit für einen Umzug?",
                           "In der Garage wird es eng. In der Innenstadt ist ein kleines Büro zu vermieten. Es hat Platz für Mitarbeiter und "
                           "eine echte Tür mit deinem Namen darauf. Sollen wir umziehen?",
                           "Umziehen (150 Tsd.)", "Jetzt nicht"};
        // The entry opened, the typing hurried, the texts read and the dialog's picture taken.
        const auto opened = [&](const Texts& t, const std::string& shot) {
            return "tap \"" + entry + "\"\n"
                   "wait active \"" + dialog + "ContinueButton\" 300\n"
                   "wait frames 10\n"
                   "tap \"" + dialog + "ContinueButton\"\n"
                   "wait active \"" + dialog + "Replies/Reply1\" 300\n"
                   "check \"text(" + dialog + "Header)\" == \"" + t.header + "\"\n"
                   "check \"text(" + dialog + "Picture6/Body)\" == \"" + t.body + "\"\n"
                   "check \"text(" + dialog + "Replies/Reply0/Text)\" == \"" + t.accept + "\"\n"
                   "check \"text(" + dialog + "Replies/Reply1/Text)\" == \"" + t.refuse + "\"\n"
                   "layout\n" +
                   (shot.empty() ? std::string() : "screenshot " + shot + " 256x144\n") +
                   "tap \"" + dialog + "Replies/Reply1\"\n"
                   "wait frames 10\n"
                   "check office-level == 1\n";
        };
        const std::string continued = "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                      "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                      "wait frames 50\n";

        const Played switched = Play("question-language",
                                     continued +
                                     "check \"text(" + entry + "/Header)\" == \"" + english.header + "\"\n"
                                     "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                     "wait frames 10\n"
                                     "tap \"" + card + "Page1/MenuRoot/MenuButton6\"\n"
                                     "wait frames 5\n"
                                     "tap \"" + card + "Page2/LanguageButton\"\n"
                                     "wait active \"" + card + "Page6/List/Viewport/Content/ListItem1\" 120\n"
                                     "wait frames 30\n"
                                     "tap \"" + card + "Page6/List/Viewport/Content/ListItem1\"\n"
                                     "wait frames 20\n"
                                     "check language == \"de\"\n"
                                     "check \"text(" + entry + "/Header)\" == \"" + german.header + "\"\n"
                                     "tap \"" + card + "Header/BackButton\"\n"
                                     "wait frames 20\n"
                                     "tap \"" + card + "Page1/MenuRoot/ContinueButton\"\n"
                                     "wait frames 10\n"
                                     "check screen-state == \"InGame\"\n" +
                                     opened(german, "event-replies-german.png"),
                                     "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(switched.status, 0) << switched.output;
        ExpectShotMatchesReference(switched.documents + "/event-replies-german.png",
                                   std::string(VZ_SOURCE_DIR) + "/game/ui/Tests/data/event-replies-german.png");

        // The save written in English, continued in German.
        InGerman(again);
        const Played loaded = Play("question-loaded-german",
                                   continued + "check \"text(" + entry + "/Header)\" == \"" + german.header + "\"\n" + opened(german, ""),
                                   "-offscreen", VZ_PLAYER_DATA_DIR, again);
        ASSERT_EQ(loaded.status, 0) << loaded.output;

        // The same save as one written before: its queue holds the shown texts only.
        EditDrivenSave(old, [](nlohmann::json& company, nlohmann::json&) {
            size_t dropped = 0;
            for (nlohmann::json& n : company["notificationQueue"])
                dropped += n.erase("sources");
            ASSERT_GT(dropped, 0u) << company["notificationQueue"].dump();
        });
        InGerman(old);
        const Played older = Play("question-old-save",
                                  continued + "check \"text(" + entry + "/Header)\" == \"" + english.header + "\"\n" + opened(english, ""),
                                  "-offscreen", VZ_PLAYER_DATA_DIR, old);
        ASSERT_EQ(older.status, 0) << older.output;
        for (const std::string& copy : {again, old})
            fs::remove_all(copy);
    }

    // The continued week-22 career meets its first achievement at once (its
    // released game's genres fit its topic): the toast slides in under the
    // status bar and stays six seconds of real time, also with the game
    // paused under the main menu (5.5 s in it still shows, 6.2 s in it has
    // gone). The unlock the toast shows reaches the platform at once: the
    // data folder's achievements.json holds it, and a second continue of
    // the company shows no toast.
    TEST(PlayerScreens, AnAchievementsToastSlidesInAndLeavesAfterSixSecondsWhileTheGameIsPaused)
    {
        const std::string saved = DrivenSave(22);
        ASSERT_FALSE(saved.empty());
        const Played played = Play("toast",
                                   "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait active \"Toast Canvas/Achievement Toast/Toast\" 900\n"
                                   "check toast == \"Perfect Match\"\n"
                                   "check toasts-waiting == 0\n"
                                   "wait frames 15\n"
                                   "screenshot achievement-toast.png 256x144\n"
                                   "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                   "wait frames 10\n"
                                   "check paused == 1\n"
                                   "wait frames 140\n"
                                   "check toast == \"Perfect Match\"\n"
                                   "wait frames 20\n"
                                   "check toast == \"\"\n"
                                   "check \"active(Toast Canvas/Achievement Toast/Toast)\" == 0\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        ExpectShotMatchesReference(played.documents + "/achievement-toast.png", std::string(VZ_SOURCE_DIR) + "/game/ui/Tests/data/achievement-toast.png");
        const std::string stored = ReadText(played.documents + "/achievements.json");
        EXPECT_NE(stored.find("\"com.vezoz.studio.perfect_match\""), std::string::npos) << stored;
        // Continued again from the same data folder, the career meets nothing new: no toast.
        const Played again = Play("toast-again",
                                  std::string(kContinueScript) + "wait frames 300\n"
                                                                 "check toast == \"\"\n"
                                                                 "check \"active(Toast Canvas/Achievement Toast/Toast)\" == 0\n",
                                  "-offscreen", VZ_PLAYER_DATA_DIR, fs::path(played.documents).parent_path().parent_path().string());
        ASSERT_EQ(again.status, 0) << again.output;
    }

    // The toast slides in from under the status bar, not over it: on each
    // of the slide's frames (the player's clock steps a thirtieth of a
    // second a frame, so each frame's place is the same every run) the
    // layout check finds none of the bar's figures and captions partly
    // hidden under the toast, which is clipped below the bar's foot.
    TEST(PlayerScreens, TheToastSlidesInUnderTheStatusBar)
    {
        const std::string saved = DrivenSave(22);
        ASSERT_FALSE(saved.empty());
        std::string slide;
        // Half a second in, the toast has come to rest.
        for (int frame = 0; frame < 16; frame += 2)
            slide += "layout\nwait frames 2\n";
        const Played played = Play("toast-slide",
                                   "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait active \"Toast Canvas/Achievement Toast/Toast\" 900\n"
                                   "check \"window-top(Toast Canvas/Achievement Toast)\" == 80\n" +
                                   slide + "check toast == \"Perfect Match\"\n"
                                   "check \"window-top(Toast Canvas/Achievement Toast/Toast)\" == 88\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
    }

    // The achievement toast over the screens the game shows meanwhile, in
    // English and German: over the load list (the week-22 save meets its
    // first achievement at once) it stays clear of the list's title; while
    // the final score is open (its card fills the screen's height, the
    // company's name where the toast slides in) the toasts of the unlocks it
    // reports wait, and they show over the game end dialog after it (no
    // status bar there: the toast comes in from the top edge, clipped there
    // and not at the bar's foot, to where it rests under the bar). Each
    // screen passes the layout check, which compares the toast's canvas
    // with the one under it.
    TEST(PlayerScreens, TheToastStaysClearOfTheLoadListsTitleAndWaitsWhileTheFinalScoreIsOpen)
    {
        const std::string early = DrivenSave(22), end = DrivenSave("NoticeState07");
        ASSERT_FALSE(early.empty());
        ASSERT_FALSE(end.empty());
        const std::string score = "\"Career Canvas/Final Score/Card/";
        for (const bool english : {true, false})
        {
            if (!english)
            {
                InGerman(early);
                InGerman(end);
            }
            const std::string language = english ? "-en" : "-de";
            const Played list = Play("toast-load" + language,
                                     "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                     "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                     "wait active \"Toast Canvas/Achievement Toast/Toast\" 900\n"
                                     "tap \"Main Canvas/Main Screen/MenuButton\"\n"
                                     "wait frames 10\n"
                                     "tap \"Menu Canvas/Main Menu/Card/Page1/MenuRoot/LoadButton\"\n"
                                     "wait frames 10\n"
                                     "check toast == \"" + std::string(english ? "Perfect Match" : "Wie füreinander gemacht") + "\"\n"
                                     "layout\n",
                                     "-offscreen", VZ_PLAYER_DATA_DIR, early);
            EXPECT_EQ(list.status, 0) << list.output;
            const Played final = Play("toast-final" + language,
                                      "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                      "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                      "wait state NoticeState07 600\n"
                                      "wait frames 20\n"
                                      "tap @20,20\n"
                                      "wait active " + score + "ContinueButton\" 1800\n"
                                      "wait frames 44\n"
                                      "check toast == \"\"\n"
                                      "check toasts-waiting >= 1\n"
                                      "layout\n"
                                      "tap " + score + "ContinueButton\"\n"
                                      "wait state GameOverState 60\n"
                                      "wait active \"Toast Canvas/Achievement Toast/Toast\" 120\n"
                                      // No status bar here: the toast comes in from above the top
                                      // edge (its hidden place, a toast's height over the clip) and
                                      // rests up in the bar's place, clear of the dialog's card.
                                      "check \"window-top(Toast Canvas/Achievement Toast)\" == 0\n"
                                      "check \"window-top(Toast Canvas/Achievement Toast/HiddenAnchor)\" <= -74\n"
                                      "wait frames 20\n"
                                      "check \"window-top(Toast Canvas/Achievement Toast/Toast)\" < 40\n"
                                      "check \"gap-by(Toast Canvas/Achievement Toast/Toast|Career Canvas/Game End Dialog/Card)\" >= 8\n"
                                      "layout\n",
                                      "-offscreen", VZ_PLAYER_DATA_DIR, end);
            EXPECT_EQ(final.status, 0) << final.output;
        }
    }

    // The cash summary over the office shows the continued company's
    // figures from the frame the office shows (its first summary of the
    // log comes only when the week's costs are booked), in both languages,
    // each row's caption beside its figure. When the costs are booked their
    // row slides in under the card and stands there whole, its amount beside
    // its label.
    TEST(PlayerScreens, TheCashSummaryShowsTheCompanysFiguresFromTheOfficesFirstFrame)
    {
        const std::string saved = DrivenSave(28);
        ASSERT_FALSE(saved.empty());
        const std::string summary = "HUD Canvas/Company HUD/Cash Summary";
        const std::string row = "HUD Canvas/Company HUD/Cash Rows/Cash Log Row(Clone)";
        const std::string script = "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait active \"" + summary + "\" 300\n"
                                   "wait frames 1\n"
                                   "check \"text(" + summary + "/Income/Text)\" != \"\"\n"
                                   "check \"text(" + summary + "/Expenses/Text)\" != \"\"\n"
                                   "check \"text(" + summary + "/Net)\" != \"\"\n"
                                   "layout \"" + summary + "\"\n"
                                   "wait active \"" + row + "\" 900\n"
                                   // Past the row's slide in, within its hold.
                                   "wait frames 12\n"
                                   "check \"text(" + row + "/Slide/Amount)\" != \"\"\n"
                                   "check \"text(" + row + "/Slide/Entry Label)\" != \"\"\n"
                                   "check \"gap-by(" + row + "|" + summary + ")\" >= 0\n"
                                   "layout \"HUD Canvas/Company HUD\"\n";
        const Played english = Play("hud-figures", script, "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(english.status, 0) << english.output;
        InGerman(saved);
        const Played german = Play("hud-figures-de", script, "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(german.status, 0) << german.output;
    }

    // With the root's debug switch on (the runner's "-screen-debug-gui"),
    // the developers' rows draw over the main screen with its debug text,
    // and a tap on the office beside them opens no command menu and leaves
    // the game running; without the switch the same tap opens the menu. The
    // rows answer taps on the running game: "+10 years" moves the week
    // counter 480 weeks, "Cash +100M" adds the cash. The level buttons list
    // the next level's test saves; "Top office" loads the top-office save,
    // whose office shows the two extension buttons as well: the screenshot
    // holds every control, each caption inside its button. There the
    // extension buttons, the points and "Research all" set what they say,
    // "Bubble" has a member say the test line, and "Bubble in 3 s" closes
    // the panel and has a member say the typed line three seconds later.
    TEST(PlayerScreens, WithTheDebugSwitchOnTheDevelopersRowsShowAndAnOfficeTapOpensNoMenu)
    {
        const std::string saved = DrivenSave(23);
        ASSERT_FALSE(saved.empty());
        const std::string tap = std::string(kContinueSaved) + "tap @200,320\n"
                                                              "wait frames 20\n";
        // Points from the bottom left; the rows are 64 points apart from the top.
        const Played debug = Play("debug-gui",
                                  tap + "check \"command-menu(Main Canvas/Main Screen)\" == 0\n"
                                        "check paused == 0\n"
                                        "check \"active(Main Canvas/Main Screen/DebugText)\" == 1\n"
                                        // "+10 years" (the third row's right button).
                                        "check week == 23\n"
                                        "tap @896,560\n"
                                        "wait frames 5\n"
                                        "check week == 503\n"
                                        // "Cash +100M" (the second row's first button).
                                        "check cash < 100000000\n"
                                        "tap @340,626\n"
                                        "wait frames 5\n"
                                        "check cash > 100000000\n"
                                        // "+" shows level 7; its one save is "Top office".
                                        "check office-level == 1\n"
                                        "tap @729,498\n"
                                        "wait frames 3\n"
                                        "tap @934,498\n"
                                        "wait frames 90\n"
                                        "check office-level == 4\n"
                                        "check week == 432\n"
                                        "screenshot main-debug.png 256x144\n"
                                        // "Ext. B on", then "Ext. A on" (the sixth row's first two).
                                        "check extensions-open == 0\n"
                                        "tap @346,368\n"
                                        "wait frames 3\n"
                                        "check extensions-open == 2\n"
                                        "tap @444,368\n"
                                        "wait frames 3\n"
                                        "check extensions-open == 3\n"
                                        // "Points +1K" and "Research all" (the second row).
                                        "check research-points < 1000\n"
                                        "tap @735,626\n"
                                        "wait frames 3\n"
                                        "check research-points > 1800\n"
                                        "check engines == 0\n"
                                        "check researched < 20\n"
                                        "tap @476,626\n"
                                        "wait frames 3\n"
                                        "check engines == 1\n"
                                        "check researched > 60\n"
                                        // "Bubble" (the fifth row's fifth): a member says the test line.
                                        "check \"bubbles-saying(Testing, testing: can everyone read this?)\" == 0\n"
                                        "tap @898,432\n"
                                        "wait frames 10\n"
                                        "check \"bubbles-saying(Testing, testing: can everyone read this?)\" == 1\n"
                                        // "Bubble in 3 s" (the last row) closes the panel; the typed line comes later.
                                        "tap @914,114\n"
                                        "wait frames 3\n"
                                        "check debug-gui == 0\n"
                                        "check \"bubbles-saying(Hello from the office)\" == 0\n"
                                        // Three seconds on (the runner's frames are 1/30 s).
                                        "wait frames 100\n"
                                        "check \"bubbles-saying(Hello from the office)\" == 1\n",
                                  "-offscreen -screen-debug-gui", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(debug.status, 0) << debug.output;
        ExpectShotMatchesReference(debug.documents + "/main-debug.png", std::string(VZ_SOURCE_DIR) + "/game/ui/Tests/data/main-debug.png");
        const Played plain = Play("debug-gui-off", tap + "check \"command-menu(Main Canvas/Main Screen)\" == 1\n", "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(plain.status, 0) << plain.output;
    }

    // Each level's test save loads into the running game from its button:
    // level 4 the garage in its first year, 5 to 7 the offices just after
    // each move ("-" and "+" are the fourth row's square buttons, the save's
    // button the row's last).
    TEST(PlayerScreens, EachTestSaveOfTheDebugPanelLoadsIntoTheRunningGame)
    {
        const std::string saved = DrivenSave(23);
        ASSERT_FALSE(saved.empty());
        std::string script = std::string(kContinueSaved) + "tap @330,498\nwait frames 3\ntap @330,498\nwait frames 3\n";
        struct Level
        {
            int office, week;
        };
        const Level levels[] = {{1, 48}, {2, 90}, {3, 174}, {4, 432}};
        for (size_t i = 0; i < std::size(levels); ++i)
        {
            if (i > 0)
                script += "tap @729,498\nwait frames 3\n";
            // The loaded game runs on: its week only from the save's on.
            script += "tap @1000,498\nwait frames 90\ncheck office-level == " + std::to_string(levels[i].office) + "\ncheck week > " +
                      std::to_string(levels[i].week - 1) + "\ncheck week < " + std::to_string(levels[i].week + 3) + "\n";
        }
        const Played played = Play("debug-test-saves", script, "-offscreen -screen-debug-gui", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
    }
}

namespace PlayerScreensTestsFile
{
    // The design budget on the running screen, from the seed-1 career's
    // first release (the studio idle after the reviews) with the design
    // research done and the cash for a large design: the office's item
    // command opens the panel on its home page at the base and the smallest
    // scale (11,000,000); the scale slider at its middle prices 15,000,000
    // and at its end 30,000,000; with nothing ticked the approval stays
    // disabled and a tap leaves the panel open; on the items' page the game
    // design option the company researched (skill trees, worth 30,000) is
    // listed and ticking it adds 100 times its worth and enables the
    // approval; the back key goes home again, a back key at home closes it,
    // takes its notification off the queue, leaves the ticked item's id for
    // the flow that continues and lets the game run. The home page is
    // game/ui/Tests/data/design-budget.png.
    TEST(PlayerScreens, TheItemCommandPricesADesignOnTheDesignBudgetAndTheBackKeyLeavesIt)
    {
        const std::string saved = DrivenSave("ReleaseState");
        ASSERT_FALSE(saved.empty());
        EditDrivenSave(saved, [](nlohmann::json& company, nlohmann::json&) {
            company["researched"].push_back("advanced_development");
            company["researched"].push_back("design_skill_trees");
            company["cash"] = 40000000.0;
        });
        const std::string skillTrees = "Development Canvas/Design Budget/Card/ItemPage/ItemArea/Scroll/Viewport/Content/Section1/Entries/design_skill_trees";
        const Played played = Play("design-budget",
                                   "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait active \"Release Canvas/Release Report/Card/Slide\" 600\n"
                                   "wait frames 30\n"
                                   "tap @40,40\n"
                                   "wait active \"Release Canvas/Release Report/Card/ReleaseButton\" 900\n"
                                   "wait frames 10\n"
                                   "tap \"Release Canvas/Release Report/Card/ReleaseButton\"\n"
                                   "wait state ReviewState 300\n"
                                   "tap @40,40\n"
                                   "tap @40,40\n"
                                   "tap @40,40\n"
                                   "tap @40,40\n"
                                   "wait active \"Release Canvas/Review Reveal/Card/ContinueButton\" 900\n"
                                   "wait frames 15\n"
                                   "tap \"Release Canvas/Review Reveal/Card/ContinueButton\"\n"
                                   "wait frames 10\n"
                                   "check screen-state == \"InGame\"\n"
                                   "tap @640,360\n"
                                   "wait frames 20\n"
                                   "check \"command-menu(Main Canvas/Main Screen)\" == 1\n"
                                   "check \"active(Main Canvas/Main Screen/Command Menu/Command Layout/Command04)\" == 1\n"
                                   "tap \"Main Canvas/Main Screen/Command Menu/Command Layout/Command04\"\n"
                                   "wait active \"Development Canvas/Design Budget/Card/HomePage/NextStep\" 60\n"
                                   "wait frames 10\n"
                                   "check screen-state == \"DesignBudget\"\n"
                                   "check paused == 1\n"
                                   "check \"design-price(Development Canvas/Design Budget)\" == 11000000\n"
                                   "check \"interactable(Development Canvas/Design Budget/Card/ConfirmButton)\" == 0\n"
                                   "tap \"Development Canvas/Design Budget/Card/ConfirmButton\"\n"
                                   "check screen-state == \"DesignBudget\"\n"
                                   "drag \"Development Canvas/Design Budget/Card/HomePage/ScaleSlider/Handle Slide Area/Handle\" \"Development Canvas/Design Budget/Card/HomePage/ScaleSlider\" 0.5\n"
                                   "wait frames 5\n"
                                   "check \"design-price(Development Canvas/Design Budget)\" == 15000000\n"
                                   "drag \"Development Canvas/Design Budget/Card/HomePage/ScaleSlider/Handle Slide Area/Handle\" @1100,370 0.5\n"
                                   "wait frames 5\n"
                                   "check \"design-price(Development Canvas/Design Budget)\" == 30000000\n"
                                   "check \"interactable(Development Canvas/Design Budget/Card/ConfirmButton)\" == 0\n"
                                   "screenshot design-budget.png 256x144\n"
                                   "tap \"Development Canvas/Design Budget/Card/HomePage/NextStep\"\n"
                                   "wait frames 5\n"
                                   "check \"design-home(Development Canvas/Design Budget)\" == 0\n"
                                   "check \"design-price(Development Canvas/Design Budget)\" == 30000000\n"
                                   "check \"active(Development Canvas/Design Budget/Card/ItemPage/ItemArea/Scroll/Viewport/Content/Section0)\" == 0\n"
                                   "check \"active(Development Canvas/Design Budget/Card/ItemPage/ItemArea/Scroll/Viewport/Content/Section1)\" == 1\n"
                                   "tap \"" + skillTrees + "\"\n"
                                   "wait frames 5\n"
                                   "check \"design-price(Development Canvas/Design Budget)\" == 33000000\n"
                                   "check \"interactable(Development Canvas/Design Budget/Card/ConfirmButton)\" == 1\n"
                                   "back\n"
                                   "wait frames 5\n"
                                   "check \"design-home(Development Canvas/Design Budget)\" == 1\n"
                                   "check screen-state == \"DesignBudget\"\n"
                                   "check \"design-home(Development Canvas/Design Budget)\" == 1\n"
                                   "wait frames 5\n"
                                   "back\n"
                                   "wait frames 40\n"
                                   "check screen-state == \"InGame\"\n"
                                   "check paused == 0\n"
                                   "check \"queued(kind_screen_notice_12)\" == 0\n"
                                   "check pending-design-items == 1\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("Exception"), std::string::npos) << played.output;
        ExpectShotMatchesReference(played.documents + "/design-budget.png", std::string(VZ_SOURCE_DIR) + "/game/ui/Tests/data/design-budget.png");
    }

    // The preset picker on the running screen, from the seed-1 career's first
    // release (the garage idle after the reviews) with the office's second
    // choice open (a switch of the company's progress that the office's
    // extension turns on): the command opens the sponsored games over the
    // paused game, the status bar docked, the two deals a garage cannot take
    // yet locked. A locked deal can be picked but not started; the toy
    // company's game pays its 40K advance (one cash-log entry) and, two
    // frames after the game is back, the creation panel opens for the game.
    // The list is game/ui/Tests/data/preset-picker.png.
    TEST(PlayerScreens, TheSecondChoiceCommandStartsASponsoredGameFromThePresetPicker)
    {
        const std::string saved = DrivenSave("ReleaseState");
        ASSERT_FALSE(saved.empty());
        EditDrivenSave(saved, [](nlohmann::json& company, nlohmann::json&) { company["progress"]["extensionBOpen"] = true; });
        const std::string card = "Development Canvas/Preset Picker/Card/";
        const std::string command = "Main Canvas/Main Screen/Command Menu/Command Layout/Command06";
        const std::string pastLock = "wait frames 40\n";
        const Played played = Play("preset-picker",
                                   "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait active \"Release Canvas/Release Report/Card/Slide\" 600\n"
                                   "wait frames 30\n"
                                   "tap @40,40\n"
                                   "wait active \"Release Canvas/Release Report/Card/ReleaseButton\" 900\n"
                                   "wait frames 10\n"
                                   "tap \"Release Canvas/Release Report/Card/ReleaseButton\"\n"
                                   "wait state ReviewState 300\n"
                                   "tap @40,40\ntap @40,40\ntap @40,40\ntap @40,40\n"
                                   "wait active \"Release Canvas/Review Reveal/Card/ContinueButton\" 900\n"
                                   "wait frames 15\n"
                                   "tap \"Release Canvas/Review Reveal/Card/ContinueButton\"\n"
                                   "wait frames 30\n"
                                   "tap @640,360\n"
                                   "wait frames 20\n"
                                   "check \"active(" + command + ")\" == 1\n"
                                   "tap \"" + command + "\"\n"
                                   "wait active \"" + card + "List/ListItem2\" 120\n" + pastLock +
                                   "check screen-state == \"PresetPicker\"\n"
                                   "check paused == 1\n"
                                   "check \"active(Status Bar)\" == 1\n"
                                   "check \"active(" + card + "FirstList)\" == 1\n"
                                   "check \"active(" + card + "SecondList)\" == 0\n"
                                   "check \"active(" + card + "EmptyMarker)\" == 0\n"
                                   "check \"text(" + card + "List/ListItem0/Detail)\" == \"Pays 40K\"\n"
                                   "check \"text(" + card + "List/ListItem1/Detail)\" == \"Needs a larger office\"\n"
                                   "check \"interactable(" + card + "StartButton)\" == 0\n"
                                   "tap \"" + card + "List/ListItem1\"\n" + pastLock +
                                   "check \"interactable(" + card + "StartButton)\" == 0\n"
                                   "tap \"" + card + "StartButton\"\n" + pastLock +
                                   "check screen-state == \"PresetPicker\"\n"
                                   "tap \"" + card + "List/ListItem0\"\n" + pastLock +
                                   "check \"interactable(" + card + "StartButton)\" == 1\n"
                                   "screenshot preset-picker.png 256x144\n"
                                   "tap \"" + card + "StartButton\"\n"
                                   "wait frames 10\n"
                                   "check cash-log-amount == 40000\n"
                                   "check cash-log-label == \"Publisher's advance\"\n"
                                   "wait state NoticeState02 60\n"
                                   "wait frames 10\n"
                                   "check screen-state == \"GameCreation\"\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("Exception"), std::string::npos) << played.output;
        ExpectShotMatchesReference(played.documents + "/preset-picker.png", std::string(VZ_SOURCE_DIR) + "/game/ui/Tests/data/preset-picker.png");
    }

    // The sizes come with their research, the largest before the large one
    // in the seed-1 career (weeks 200 to 400): the first creation's save
    // with the size choice and the largest size researched shows Casual,
    // Medium and HUGE side by side, HUGE in the third place (214 units
    // apart) and no gap where Large will come; in English and German.
    TEST(PlayerScreens, TheCreationsSizesLineUpWithoutAGapForASizeStillToCome)
    {
        const std::string saved = DrivenSave("NoticeState02");
        ASSERT_FALSE(saved.empty());
        EditDrivenSave(saved, [](nlohmann::json& company, nlohmann::json&) {
            for (const char* id : {"advanced_development", "office_publisher_network"})
                company["researched"].push_back(id);
        });
        const std::string sizes = "Dialog Canvas/Game Creation/Card/Choices/Home/Sizes/";
        for (const bool english : {true, false})
        {
            if (!english)
                InGerman(saved);
            const Played played = Play(english ? "sizes-en" : "sizes-de",
                                       "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                       "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                       "wait active \"Dialog Canvas/Game Creation/Card/Choices/StartButton\" 120\n"
                                       "wait frames 20\n"
                                       "check \"active(" + sizes + "Size2)\" == 0\n"
                                       "check \"active(" + sizes + "Size3)\" == 1\n"
                                       "check \"anchored-x(" + sizes + "Size1)\" == 214\n"
                                       "check \"anchored-x(" + sizes + "Size3)\" == 428\n"
                                       "layout \"Dialog Canvas/Game Creation\"\n",
                                       "-offscreen", VZ_PLAYER_DATA_DIR, saved);
            EXPECT_EQ(played.status, 0) << played.output;
        }
    }

    // A research and a training under way show their progress over their
    // members: the seed-1 career's week 447 (six on the staff), two runs under way,
    // continued: the two bubbles' task bars are drawn, each filled by its
    // run's share.
    TEST(PlayerScreens, TheRunsUnderWayShowTheirProgressOverTheirMembersAfterALoad)
    {
        const std::string saved = DrivenSave(447);
        ASSERT_FALSE(saved.empty());
        const Played played = Play("run-progress",
                                   std::string(kContinueScript) + "check staff == 6\n"
                                                                  "check bubbles-progress == 2\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        EXPECT_EQ(played.status, 0) << played.output;
    }

    // The engine page of the creation, from the seed-1 career's first
    // creation (week 1) with two engines in its record, stored out of their
    // order: "EngineButton" shows once the company has an engine and opens
    // the page, which lists the engines by number (its layout checked); a tap on the second makes
    // it the project's engine, the page stays, and home the button names it.
    TEST(PlayerScreens, TheEngineButtonListsTheEnginesByNumberAndAPickBecomesTheProjectsEngine)
    {
        const std::string saved = DrivenSave("NoticeState02");
        ASSERT_FALSE(saved.empty());
        EditDrivenSave(saved, [](nlohmann::json& company, nlohmann::json&) {
            const auto engine = [](int number, const char* name) {
                return nlohmann::json{{"number", number}, {"name", name}, {"items", nlohmann::json::array()}, {"extraItems", nlohmann::json::array()},
                                      {"qualityTotal", 0.0},  {"cost", 0.0},  {"completedWeek", 0.5 * number},         {"settled", false}};
            };
            company["researchBundles"] = nlohmann::json::array({engine(2, "Lumen Engine"), engine(1, "Ember Engine")});
        });
        const std::string choices = "Dialog Canvas/Game Creation/Card/Choices/";
        const std::string rows = choices + "Engine Page/List/Viewport/Content/";
        const Played played = Play("engine-page",
                                   "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait active \"" + choices + "StartButton\" 120\n"
                                   "wait frames 20\n"
                                   "check screen-state == \"GameCreation\"\n"
                                   "check project-engine == \"\"\n"
                                   "tap \"" + choices + "Home/EngineButton\"\n"
                                   "wait active \"" + rows + "ListItem1\" 60\n"
                                   // Past the half second the button's tap locks the buttons for.
                                   "wait frames 20\n"
                                   "check \"text(" + rows + "ListItem0/Text)\" == \"Ember Engine\"\n"
                                   "check \"text(" + rows + "ListItem1/Text)\" == \"Lumen Engine\"\n"
                                   "layout\n"
                                   "tap \"" + rows + "ListItem1\"\n"
                                   "wait frames 10\n"
                                   "check project-engine == \"Lumen Engine\"\n"
                                   "check \"active(" + choices + "Engine Page)\" == 1\n"
                                   "back\n"
                                   "wait frames 10\n"
                                   "check \"active(" + choices + "Home)\" == 1\n"
                                   "check \"text(" + choices + "Home/EngineButton/Text)\" == \"Lumen Engine\"\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("Exception"), std::string::npos) << played.output;
    }

    // The feature build over the running game, from the seed-1 career's first
    // release (the garage idle after the reviews) with the development
    // research done: opened by the office menu's engine command, it lists the engine parts the company can build with by category, the
    // status bar docked over it and the default name counting the company's
    // engines; nothing ticked costs 0 and cannot be confirmed; the first
    // engine part costs its worth, and building it charges that under the
    // engine's name and starts the engine. The list is
    // game/ui/Tests/data/feature-build.png. The card passes the layout
    // check in English and German, its name field clear of the tabs.
    TEST(PlayerScreens, TheFeatureBuildTicksAnEnginePartAndStartsTheEngineForItsCost)
    {
        const std::string saved = DrivenSave("ReleaseState");
        ASSERT_FALSE(saved.empty());
        EditDrivenSave(saved, [](nlohmann::json& company, nlohmann::json&) {
            company["researched"].push_back("advanced_development");
            company["cash"] = 1000000.0;
        });
        const std::string panel = "Development Canvas/Feature Build";
        const std::string card = panel + "/Card/";
        const std::string part = card + "FeatureArea/Scroll/Viewport/Content/Section7/Entries/k1";
        const std::string opened = "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait active \"Release Canvas/Release Report/Card/Slide\" 600\n"
                                   "wait frames 30\n"
                                   "tap @40,40\n"
                                   "wait active \"Release Canvas/Release Report/Card/ReleaseButton\" 900\n"
                                   "wait frames 10\n"
                                   "tap \"Release Canvas/Release Report/Card/ReleaseButton\"\n"
                                   "wait state ReviewState 300\n"
                                   "tap @40,40\ntap @40,40\ntap @40,40\ntap @40,40\n"
                                   "wait active \"Release Canvas/Review Reveal/Card/ContinueButton\" 900\n"
                                   "wait frames 15\n"
                                   "tap \"Release Canvas/Review Reveal/Card/ContinueButton\"\n"
                                   "wait frames 30\n"
                                   "check screen-state == \"InGame\"\n"
                                   "tap \"Main Canvas/Main Screen/OfficeTap\"\n"
                                   "wait active \"Main Canvas/Main Screen/Command Menu/Command Layout/Command15\" 30\n"
                                   "wait frames 20\n"
                                   "tap \"Main Canvas/Main Screen/Command Menu/Command Layout/Command15\"\n"
                                   "wait active \"" + part + "\" 120\n"
                                   "wait frames 40\n"
                                   "check screen-state == \"FeatureBuild\"\n";
        const Played played = Play("feature-build",
                                   opened +
                                   "check paused == 1\n"
                                   "check \"active(Status Bar)\" == 1\n"
                                   "check \"text(" + card + "CostText)\" == \"Cost: 0\"\n"
                                   "check \"interactable(" + card + "ConfirmButton)\" == 0\n"
                                   "tap \"" + card + "ConfirmButton\"\n"
                                   "wait frames 40\n"
                                   "check screen-state == \"FeatureBuild\"\n"
                                   "tap \"" + part + "\"\n"
                                   "wait frames 40\n"
                                   "check \"interactable(" + card + "ConfirmButton)\" == 1\n"
                                   "screenshot feature-build.png 256x144\n"
                                   "layout \"" + panel + "\"\n"
                                   "check engine-in-development == \"\"\n"
                                   "tap \"" + card + "ConfirmButton\"\n"
                                   // Read before the running game's HUD summary takes the log.
                                   "check cash-log-label == \"Engine 1\"\n"
                                   "check cash-log-amount < 0\n"
                                   "wait frames 10\n"
                                   "check screen-state == \"InGame\"\n"
                                   "check engine-in-development == \"Engine 1\"\n"
                                   "check paused == 0\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("Exception"), std::string::npos) << played.output;
        ExpectShotMatchesReference(played.documents + "/feature-build.png", std::string(VZ_SOURCE_DIR) + "/game/ui/Tests/data/feature-build.png");

        InGerman(saved);
        const Played german = Play("feature-build-de", opened + "tap \"" + part + "\"\nwait frames 40\nlayout \"" + panel + "\"\n", "-offscreen",
                                   VZ_PLAYER_DATA_DIR, saved);
        EXPECT_EQ(german.status, 0) << german.output;
    }

    // The side job's list of the seed-1 career's week 6: its work contracts
    // in the simple row, then a client's game in the detailed one, with its
    // terms and platform; every row fits in both languages. The list,
    // scrolled to the client's game, is game/ui/Tests/data/client-jobs.png.
    TEST(PlayerScreens, TheClientGamesOfTheJobListFitTheirRowsInBothLanguages)
    {
        const std::string saved = DrivenSave(6);
        ASSERT_FALSE(saved.empty());
        EditDrivenSave(saved, [](nlohmann::json& company, nlohmann::json&) {
            company["progress"]["workMode"] = 0;
            company["progress"]["extensionAOpen"] = true;
        });
        const std::string opened = "wait active \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait frames 90\n"
                                   "tap @640,360\n"
                                   "wait frames 20\n"
                                   "tap \"Main Canvas/Main Screen/Command Menu/Command Layout/Command02\"\n"
                                   "wait active \"Development Canvas/Job Offers/Card/List/Viewport/Content/ListItem0\" 30\n"
                                   "wait frames 10\n"
                                   "check screen-state == \"JobOffer\"\n"
                                   // Up to the client's game after the work contracts.
                                   "drag @640,230 @640,470 0.4\n"
                                   "wait frames 60\n"
                                   "check \"active(Development Canvas/Job Offers/Card/List/Viewport/Content/ListItem3/Platform Block)\" == 1\n";
        const Played played = Play("client-jobs", opened + "screenshot client-jobs.png 256x144\nlayout \"Development Canvas/Job Offers\"\n", "-offscreen",
                                   VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("Exception"), std::string::npos) << played.output;
        ExpectShotMatchesReference(played.documents + "/client-jobs.png", std::string(VZ_SOURCE_DIR) + "/game/ui/Tests/data/client-jobs.png");

        InGerman(saved);
        const Played german = Play("client-jobs-de", opened + "layout \"Development Canvas/Job Offers\"\n", "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        // Before the scroll, the work contracts' rows in German too.
        const Played top = Play("job-rows-de", opened.substr(0, opened.find("drag")) + "layout \"Development Canvas/Job Offers\"\n", "-offscreen",
                                VZ_PLAYER_DATA_DIR, saved);
        EXPECT_EQ(top.status, 0) << top.output;
        EXPECT_EQ(german.status, 0) << german.output;
    }

    // The job list on the running screen: the seed-1 career's week 6 in the
    // contract work mode with the side work open; the office's mode menu
    // offers the job list and the side job, the job list opens the job
    // offer panel with the mode's offers and the game standing; confirm
    // without a pick only shakes, a tap on an offer enables it and a second
    // offer's tap replaces the pick; confirming takes that job and returns
    // to the running game. The list, each job in its row (its name and
    // weeks, its amounts of work, pay and penalty) and every row fitting, is
    // game/ui/Tests/data/job-offers.png. The side job opens it too.
    TEST(PlayerScreens, TheJobListCommandTakesTheTappedOfferOnTheJobOfferPanel)
    {
        const std::string saved = DrivenSave(6);
        ASSERT_FALSE(saved.empty());
        EditDrivenSave(saved, [](nlohmann::json& company, nlohmann::json&) {
            company["progress"]["workMode"] = 0;
            company["progress"]["extensionAOpen"] = true;
        });
        const Played played = Play("job-offers",
                                   "wait active \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait frames 90\n"
                                   "check screen-state == \"InGame\"\n"
                                   "tap @640,360\n"
                                   "wait frames 20\n"
                                   "check \"command-menu(Main Canvas/Main Screen)\" == 1\n"
                                   "check \"active(Main Canvas/Main Screen/Command Menu/Command Layout/Command01)\" == 1\n"
                                   "check \"active(Main Canvas/Main Screen/Command Menu/Command Layout/Command02)\" == 1\n"
                                   "tap \"Main Canvas/Main Screen/Command Menu/Command Layout/Command01\"\n"
                                   "wait frames 20\n"
                                   "check screen-state == \"JobOffer\"\n"
                                   "wait frames 5\n"
                                   "screenshot job-offers.png 256x144\n"
                                   "layout \"Development Canvas/Job Offers\"\n"
                                   "check paused == 1\n"
                                   "check \"interactable(Development Canvas/Job Offers/Card/ConfirmButton)\" == 0\n"
                                   "tap \"Development Canvas/Job Offers/Card/ConfirmButton\"\n"
                                   "check screen-state == \"JobOffer\"\n"
                                   "tap \"Development Canvas/Job Offers/Card/List/Viewport/Content/ListItem1/RowButton\"\n"
                                   "check \"interactable(Development Canvas/Job Offers/Card/ConfirmButton)\" == 1\n"
                                   "tap \"Development Canvas/Job Offers/Card/List/Viewport/Content/ListItem2/RowButton\"\n"
                                   "check active-job == \"\"\n"
                                   "tap \"Development Canvas/Job Offers/Card/ConfirmButton\"\n"
                                   "check active-job != \"\"\n"
                                   "check \"row-is-active-job(Development Canvas/Job Offers/Card/List/Viewport/Content/ListItem2)\" == 1\n"
                                   "check \"row-is-active-job(Development Canvas/Job Offers/Card/List/Viewport/Content/ListItem1)\" == 0\n"
                                   "wait frames 5\n"
                                   "check screen-state == \"InGame\"\n"
                                   "check paused == 0\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("Exception"), std::string::npos) << played.output;
        ExpectShotMatchesReference(played.documents + "/job-offers.png", std::string(VZ_SOURCE_DIR) + "/game/ui/Tests/data/job-offers.png");

        // The side job's command opens the same list from its notification;
        // the back key closes it without a job and the notification leaves
        // the queue, so the game runs on.
        const Played side = Play("side-job",
                                        "wait active \"Start Canvas/Start Screen/ContinueButton\"\n"
                                        "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                        "wait frames 90\n"
                                        "tap \"Main Canvas/Main Screen/OfficeTap\"\n"
                                        "wait active \"Main Canvas/Main Screen/Command Menu/Command Layout/Command02\" 30\n"
                                        "wait frames 20\n"
                                        "tap \"Main Canvas/Main Screen/Command Menu/Command Layout/Command02\"\n"
                                        "wait active \"Development Canvas/Job Offers/Card/List/Viewport/Content/ListItem1\" 30\n"
                                        "check screen-state == \"JobOffer\"\n"
                                        "check \"queued(kind_model_notice)\" == 1\n"
                                        "back\n"
                                        "wait frames 10\n"
                                        "check screen-state == \"InGame\"\n"
                                        "check paused == 0\n"
                                        "check \"queued(kind_model_notice)\" == 0\n"
                                        "check active-job == \"\"\n"
                                        "wait frames 30\n"
                                        "check screen-state == \"InGame\"\n",
                                 "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(side.status, 0) << side.output;
    }
}

namespace PlayerScreensTestsFile
{
    // The yearly show on the running screen: the seed-1 career continued
    // from week 543 (its office news of that week read) meets the show's
    // invitation in week 544 (month 5 of year 12, the headquarters with its
    // game in development, 40 bonus points on it). A tap on its side entry
    // opens the booking; the first offer (the shared table, 20,000) and the
    // confirm pay its price and book its value. In week 549 the result's side
    // entry opens the result: the project's bonus grows by
    // min(200, floor(52,556 / 1,000,000 x 200)) = 10 as it opens, the figure
    // rolls up to the stand's 52,556 and
    // continue returns to the game with the bonus kept. The
    // booking and the result at its end are game/ui/Tests/data/yearly-event-booking.png
    // and yearly-event-result.png.
    TEST(PlayerScreens, TheYearlyShowIsBookedFromItsSideEntryAndItsResultRollsUp)
    {
        const std::string saved = DrivenSave(543);
        ASSERT_FALSE(saved.empty());
        // The office's news due that week has been read: the show's invitation comes first.
        EditDrivenSave(saved, [](nlohmann::json& company, nlohmann::json&) { company["scheduledNotifications"] = nlohmann::json::array(); });
        const std::string entry = "\"Main Canvas/Side Notification Bar/Entries/Side Notification Entry(Clone)\"";
        const std::string booking = "\"Career Canvas/Yearly Event Booking/Card/";
        const std::string result = "\"Career Canvas/Yearly Event Result/Card";
        const Played played = Play("yearly-event",
                                   "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\n"
                                   "tap \"Start Canvas/Start Screen/ContinueButton\"\n"
                                   "wait frames 30\n"
                                   "wait active " + entry + " 900\n"
                                   "wait frames 30\n"
                                   "check week == 544\n"
                                   "check cash == 31903411\n"
                                   "wait frames 60\n"
                                   "tap @1176,480\n"
                                   "wait active " + booking + "Offers/ListItem0\" 120\n"
                                   "wait frames 10\n"
                                   // Opening cleared any earlier booking.
                                   "check booked-offer == -1\n"
                                   "check screen-state == \"YearlyEventBooking\"\n"
                                   "tap " + booking + "Offers/ListItem0/RowButton\"\n"
                                   "wait frames 5\n"
                                   "layout\n"
                                   "screenshot yearly-event-booking.png 256x144\n"
                                   "tap " + booking + "ConfirmButton\"\n"
                                   "wait frames 10\n"
                                   "check cash == 31883411\n"
                                   "check booked-offer == 0.1\n"
                                   "check screen-state == \"InGame\"\n"
                                   "check project-bonus == 40\n"
                                   "wait frames 540\n"
                                   "check week == 549\n"
                                   // The result's entry comes second, under the news.
                                   "tap @1176,420\n"
                                   "wait active " + result + "\" 120\n"
                                   "wait frames 2\n"
                                   "check screen-state == \"YearlyEventResult\"\n"
                                   "check project-bonus == 50\n"
                                   // What the visitors made of the stand heads its picture.
                                   "check \"text(Career Canvas/Yearly Event Result/Card/Description/Text)\" == \"Visitors crowded around our stand.\"\n"
                                   "check \"active(Career Canvas/Yearly Event Result/Card/Stands/Stand0/Picture)\" == 1\n"
                                   "wait active " + result + "/ContinueButton\" 900\n"
                                   // The gains count up for 8 s from their start: the
                                   // bonus's row shows once it has counted to 1.
                                   "wait frames 240\n"
                                   "layout\n"
                                   "screenshot yearly-event-result.png 256x144\n"
                                   "tap " + result + "/ContinueButton\"\n"
                                   "wait frames 10\n"
                                   "check screen-state == \"InGame\"\n"
                                   "check project-bonus == 50\n"
                                   "check \"queued(midyear_event_result)\" == 0\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("Exception"), std::string::npos) << played.output;
        for (const char* shot : {"yearly-event-booking.png", "yearly-event-result.png"})
            ExpectShotMatchesReference(played.documents + "/" + shot, std::string(VZ_SOURCE_DIR) + "/game/ui/Tests/data/" + shot);

        // The same result in German, its words over the stand's picture laid out as well.
        InGerman(saved);
        const Played german = Play("yearly-event-de",
                                   std::string(kContinueScript) +
                                   "wait active " + entry + " 900\n"
                                   "wait frames 60\n"
                                   "tap @1176,480\n"
                                   "wait active " + booking + "Offers/ListItem0\" 120\n"
                                   "wait frames 10\n"
                                   // Docked over the booking, the millions ("31,9 Mio.") have
                                   // the room they take undocked, clear of the date beside them.
                                   "check \"window-width(Status Bar/Docked/Content/Cells/Cash/Figure)\" >= 93\n"
                                   "tap " + booking + "Offers/ListItem0/RowButton\"\n"
                                   "wait frames 5\n"
                                   "tap " + booking + "ConfirmButton\"\n"
                                   "wait frames 600\n"
                                   "tap @1176,420\n"
                                   "wait active " + result + "/ContinueButton\" 900\n"
                                   "wait frames 240\n"
                                   "check \"text(Career Canvas/Yearly Event Result/Card/Description/Text)\" == \"Die Besucher drängten sich um unseren Stand.\"\n"
                                   "layout\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(german.status, 0) << german.output;
    }

    // The show's words agree with its figure and with each other: booked
    // in the main hall, the seed-1 career's stand of week 549 draws too few
    // visitors for the show's top 100. The result under the figure speaks
    // of the stand's place (the whole show "talking about" the studio stood
    // beside a message of a missed place), and the message after it counts
    // the figure's visitors (it called them the stand's cost, the booking's
    // price being another sum). The bar docked over the booking stands
    // undocked again over the office once it is booked.
    TEST(PlayerScreens, TheShowsResultAndMessageSpeakOfItsVisitorsAndAgree)
    {
        const std::string saved = DrivenSave(543);
        ASSERT_FALSE(saved.empty());
        // The office's news due that week has been read: the show's invitation comes first.
        EditDrivenSave(saved, [](nlohmann::json& company, nlohmann::json&) { company["scheduledNotifications"] = nlohmann::json::array(); });
        const std::string entry = "\"Main Canvas/Side Notification Bar/Entries/Side Notification Entry(Clone)\"";
        const std::string booking = "\"Career Canvas/Yearly Event Booking/Card/";
        const std::string result = "\"Career Canvas/Yearly Event Result/Card";
        const std::string body = "\"text(Dialog Canvas/Notification Dialog/Root/Card/Content/Picture0/Body)\"";
        const struct
        {
            bool english;
            const char* stand;
            const char* message;
        } languages[] = {
            {true, "Pixel Studios had the stage in the middle of the main hall.",
             "219,922 visitors came to our stand. It did not make the show's top 100 this year."},
            {false, "Pixel Studios hatte die Bühne mitten in der Haupthalle.",
             "219.922 Besucher kamen an unseren Stand. In diesem Jahr hat es nicht unter die besten 100 der Messe geschafft."},
        };
        for (const auto& language : languages)
        {
            if (!language.english)
                InGerman(saved);
            const Played played = Play(std::string("show-words-") + (language.english ? "en" : "de"),
                                       std::string(kContinueScript) +
                                       "wait active " + entry + " 900\n"
                                       "wait frames 60\n"
                                       "check \"active(Status Bar/Undocked/Content)\" == 1\n"
                                       "tap @1176,480\n"
                                       "wait active " + booking + "Offers/ListItem3\" 120\n"
                                       "wait frames 10\n"
                                       "check \"active(Status Bar/Docked/Content)\" == 1\n"
                                       "tap " + booking + "Offers/ListItem3/RowButton\"\n"
                                       "wait frames 5\n"
                                       "tap " + booking + "ConfirmButton\"\n"
                                       "wait frames 10\n"
                                       "check booked-offer == 1\n"
                                       "check screen-state == \"InGame\"\n"
                                       "check \"active(Status Bar/Undocked/Content)\" == 1\n"
                                       "wait frames 540\n"
                                       "check week == 549\n"
                                       "tap @1176,420\n"
                                       "wait active " + result + "/ContinueButton\" 900\n"
                                       "wait frames 240\n"
                                       "check \"text(Career Canvas/Yearly Event Result/Card/Description/Text)\" == \"" + language.stand + "\"\n"
                                       "layout\n"
                                       "tap " + result + "/ContinueButton\"\n"
                                       "wait frames 60\n"
                                       "check \"active(Status Bar/Undocked/Content)\" == 1\n"
                                       // The side bar's entries, the industry news among them, read at a readable
                                       // size (the German news' one long word shrank to 10 px).
                                       "layout \"Main Canvas/Side Notification Bar\"\n"
                                       // The message's entry stands where the result's stood.
                                       "tap @1176,420\n"
                                       "wait frames 180\n"
                                       "check " + body + " == \"" + language.message + "\"\n"
                                       "layout\n",
                                       "-offscreen", VZ_PLAYER_DATA_DIR, saved);
            EXPECT_EQ(played.status, 0) << (language.english ? "in English" : "in German") << "\n" << played.output;
        }
    }

    // The show's result is not left to a tap: booked by hand at each of the
    // four stands, the seed-1 career's result of week 549 waits untapped in
    // the side bar and opens by itself, with the booked stand's picture and
    // the project's bonus grown as it opens (an entry that ran out applied
    // only the notice's few points and no panel came). Left with the back
    // key, the booking books nothing, and no result comes that year, though
    // last year's stand was still on the record when the invitation came.
    TEST(PlayerScreens, TheShowsResultOpensByItselfForEveryStandAndNotWithoutOne)
    {
        const std::string saved = DrivenSave(543);
        ASSERT_FALSE(saved.empty());
        EditDrivenSave(saved, [](nlohmann::json& company, nlohmann::json&) { company["scheduledNotifications"] = nlohmann::json::array(); });
        const std::string entry = "\"Main Canvas/Side Notification Bar/Entries/Side Notification Entry(Clone)\"";
        const std::string booking = "\"Career Canvas/Yearly Event Booking/Card/";
        const std::string stands = "Career Canvas/Yearly Event Result/Card/Stands/Stand";
        for (int stand = -1; stand < 4; ++stand)
        {
            std::string script = std::string(kContinueScript) +
                                 "check booked-offer == 1\n"
                                 "wait active " + entry + " 900\n"
                                 "wait frames 60\n"
                                 "check booked-offer == -1\n"
                                 "tap @1176,480\n"
                                 "wait active " + booking + "Offers/ListItem0\" 120\n"
                                 "wait frames 10\n";
            if (stand < 0)
                script += "back\n";
            else
                script += "tap " + booking + "Offers/ListItem" + std::to_string(stand) + "/RowButton\"\n"
                          "wait frames 5\n"
                          "tap " + booking + "ConfirmButton\"\n";
            script += "wait frames 10\n"
                      "check screen-state == \"InGame\"\n"
                      "check project-bonus == 40\n"
                      "wait frames 540\n"
                      "check week == 549\n"
                      // Untapped, past the side entry's lifetime.
                      "wait frames 1200\n";
            if (stand < 0)
                // A result would stand open here, waiting for its continue.
                script += "check booked-offer == -1\n"
                          "check screen-state == \"InGame\"\n";
            else
            {
                script += "check screen-state == \"YearlyEventResult\"\n"
                          "check project-bonus > 40\n";
                for (int other = 0; other < 4; ++other)
                    script += "check \"active(" + stands + std::to_string(other) + "/Picture)\" == " + (other == stand ? "1" : "0") + "\n";
            }
            const Played played = Play("show-by-itself-" + std::to_string(stand), script, "-offscreen", VZ_PLAYER_DATA_DIR, saved);
            EXPECT_EQ(played.status, 0) << "stand " << stand << "\n" << played.output;
        }
    }

    // The open command menu holds the game for its own choice: the show's
    // invitation in the side bar (the seed-1 career's week 496) tapped
    // while the menu is open does not expand, and stays; once the back key
    // has closed the menu, the same entry opens the booking.
    // Played in German: the headquarters with the invitation in the side bar (its
    // header on two lines, its tile of the yearly show), the open menu and
    // the booking pass the layout check, the hire spot's caption in German.
    TEST(PlayerScreens, ASideEntryTappedWhileTheCommandMenuIsOpenStaysInTheBar)
    {
        const std::string saved = DrivenSave(495);
        ASSERT_FALSE(saved.empty());
        InGerman(saved);
        // The newest member let go: the full headquarters get a free desk, and
        // the hire spot its caption. The press has just had its interview, so
        // the show's invitation comes first (a game week is 4000 game ms).
        EditDrivenSave(saved, [](nlohmann::json& company, nlohmann::json&) {
            company["staff"].erase(company["staff"].size() - 1);
            company["progress"]["LastInterviewTime"] = company["week"].get<double>() * 4000;
        });
        const std::string entry = "\"Main Canvas/Side Notification Bar/Entries/Side Notification Entry(Clone)\"";
        const Played played = Play("side-entry-menu",
                                   std::string(kContinueScript) +
                                   "wait active " + entry + " 900\n"
                                   "wait frames 30\n"
                                   "check language == \"de\"\n"
                                   "check \"sprite(" + entry.substr(1, entry.size() - 2) + "/TypeIcon)\" == \"notification_type_2\"\n"
                                   "check \"text(HUD Canvas/Company HUD/HireButton/Text)\" == \"Einstellen\"\n"
                                   "layout\n"
                                   "tap @640,360\n"
                                   "wait frames 20\n"
                                   "check \"command-menu(Main Canvas/Main Screen)\" == 1\n"
                                   "layout\n"
                                   "tap " + entry + "\n"
                                   "wait frames 40\n"
                                   "check \"active(Main Canvas/Expansion)\" == 0\n"
                                   "check \"active(" + entry.substr(1, entry.size() - 2) + ")\" == 1\n"
                                   "check screen-state == \"InGame\"\n"
                                   "check \"command-menu(Main Canvas/Main Screen)\" == 1\n"
                                   "back\n"
                                   "wait frames 10\n"
                                   "check \"command-menu(Main Canvas/Main Screen)\" == 0\n"
                                   "tap " + entry + "\n"
                                   "wait active \"Career Canvas/Yearly Event Booking/Card/Offers/ListItem0\" 120\n"
                                   "check screen-state == \"YearlyEventBooking\"\n"
                                   "wait frames 10\n"
                                   "layout\n",
                                   "-offscreen", VZ_PLAYER_DATA_DIR, saved);
        ASSERT_EQ(played.status, 0) << played.output;
    }

    // The welcome's boost offers come once: closed with the back key, they
    // do not come back when the player starts again and continues the
    // company. The player's record that outlives games reads as one all
    // along: nothing of it is kept aside as damaged.
    TEST(PlayerScreens, TheWelcomesOffersClosedOnceDoNotComeBackAfterARestart)
    {
        const Played first = Play("welcome-once",
                                  std::string(kNewCompanyToTheWelcomeBoost) +
                                  "wait active \"Development Canvas/Project Boost/Card/List/ListItem2\" 30\n"
                                  "back\n"
                                  "wait frames 30\n"
                                  "check screen-state == \"InGame\"\n",
                                  "-offscreen", VZ_PLAYER_DATA_DIR);
        ASSERT_EQ(first.status, 0) << first.output;
        EXPECT_FALSE(fs::exists(first.documents + "/persistent_damaged.txt"));
        EXPECT_NE(ReadText(first.documents + "/persistent.txt"), "null");
        const Played again = Play("welcome-again",
                                  std::string(kContinueScript) +
                                  "check screen-state == \"InGame\"\n"
                                  "check notifications == 0\n",
                                  "-offscreen", VZ_PLAYER_DATA_DIR, fs::path(first.documents).parent_path().parent_path().string());
        ASSERT_EQ(again.status, 0) << again.output;
        EXPECT_FALSE(fs::exists(again.documents + "/persistent_damaged.txt"));
    }

    // What a run played, as SDL's disk driver wrote it (the kit's 32-bit
    // float frames, 48,000 a second in two channels): the level (RMS) of
    // each quarter second of its last `seconds`.
    std::vector<double> LastLevels(const std::string& file, double seconds)
    {
        const std::string bytes = ReadText(file);
        std::vector<float> samples(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        const size_t window = 48000 / 4 * 2;
        const size_t windows = size_t(seconds * 4);
        std::vector<double> levels;
        if (samples.size() < window * windows)
            return levels;
        for (size_t w = samples.size() / window - windows; w < samples.size() / window; ++w)
        {
            double sum = 0;
            for (size_t i = w * window; i < (w + 1) * window; ++i)
                sum += double(samples[i]) * samples[i];
            levels.push_back(std::sqrt(sum / double(window)));
        }
        return levels;
    }

    // The music plays under the start screen and on in the office: a run's
    // mixed output (written by SDL's disk driver in real time, hence the
    // waits on the machine's clock) carries it above silence in every
    // quarter second of its last two seconds, at the music category's level.
    // The effects alone leave it silent there. The frames of the waits run
    // undrawn, so the game's clock passes many pieces: one plays at a time
    // (a loop left on under the next would pile the level up).
    TEST(PlayerScreens, TheMusicIsHeardUnderTheStartScreenAndInTheOffice)
    {
        const std::string saved = DrivenSave(22);
        ASSERT_FALSE(saved.empty());
        const std::string disk = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=mixed.raw";
        struct Case
        {
            const char* name;
            std::string script;
            std::string savedData;
        };
        const Case cases[] = {
            {"music-start", "wait active \"Start Canvas/Start Screen/ContinueButton\" 600\nwait seconds 3\n", ""},
            {"music-office", std::string(kContinueSaved) + "wait seconds 3\n", saved},
        };
        for (const Case& c : cases)
        {
            const Played played = Play(c.name, c.script, "-offscreen", VZ_PLAYER_DATA_DIR, c.savedData, disk);
            ASSERT_EQ(played.status, 0) << played.output;
            const std::vector<double> levels = LastLevels(played.bundle + "/mixed.raw", 2.0);
            ASSERT_EQ(levels.size(), 8u) << c.name << ": the run played too little";
            for (size_t i = 0; i < levels.size(); ++i)
            {
                EXPECT_GT(levels[i], 0.01) << c.name << ", quarter " << i;
                EXPECT_LT(levels[i], 0.3) << c.name << ", quarter " << i;
            }
        }
    }
}
