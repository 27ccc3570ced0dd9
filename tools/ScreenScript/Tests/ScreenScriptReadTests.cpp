/*
 * Checks how screen scripts are read and what they can ask for when no game is up. ReadScript
 * turns text into steps or one fault, and the first tests compare the steps' fields, the feeder
 * lines SwipeLines makes and the messages of DescribeError. The ScreenValues tests start an engine
 * without a game, look values up through FindValue and check which table an entry comes from and
 * the reason given when it has nothing to read. The ScreenPoints test installs a screen of fixed
 * size in the global screen manager and checks which window point a screen pixel maps to.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/AppShell/WindowBackend.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "tools/PlayerDataBuilder/PlayerDataBuilder.h"
#include "tools/ScreenScript/ScreenPoints.h"
#include "tools/ScreenScript/ScreenScript.h"
#include "tools/ScreenScript/ScreenValues.h"

namespace ScreenScriptReadTestsFile
{
    using namespace screenscript;

    // Every kind of step reads with its words; comments, blank lines and
    // quoted words are taken as documented.
    TEST(ScreenScriptRead, EveryStepReadsWithItsWords)
    {
        const Script script = ReadScript("# the main menu\n"
                                         "wait state \"MainMenu\" 300\n"
                                         "\n"
                                         "wait active Canvas/Menu/NewGame\r\n"
                                         "wait frames 4\n"
                                         "tap \"Canvas/Menu/New \\\"Game\\\"\"\n"
                                         "drag Canvas/Slider/Handle @200.5,40 0.5\n"
                                         "back\n"
                                         "type \"VZ 0001\"\n"
                                         "hold 2 1.5\n"
                                         "check cash >= 30000\n"
                                         "check ui-state != \"StartState\"\n"
                                         "check save-file(start) == 1\n"
                                         "screenshot menu.png 256x144\n"
                                         "enter PanelState\n"
                                         "canvases off\n"
                                         "measure 90\n"
                                         "speak \"Axel Langley\" \"Coffee first.\"\n"
                                         "offer office_expansion_offer\n"
                                         "call \"Office Scene\" PlayCelebration\n"
                                         "layout\n"
                                         "layout \"Main Canvas/Main Screen\"\n"
                                         "close");
        ASSERT_TRUE(script.ok()) << DescribeError(script);
        // ASSERT leaves the test here, since the lines below index into steps and would read past
        // its end if the count were smaller.
        ASSERT_EQ(script.steps.size(), 21u);
        const std::vector<Step>& s = script.steps;
        EXPECT_EQ(s[0].kind, Step::WaitState);
        EXPECT_EQ(s[0].name, "MainMenu");
        EXPECT_EQ(s[0].count, 300);
        EXPECT_EQ(s[0].line, 2);
        EXPECT_EQ(s[1].kind, Step::WaitActive);
        // No frame limit is written on this step, so the default fills count.
        EXPECT_EQ(s[1].count, kDefaultFrameLimit);
        // The script ends this line with \r\n, and the carriage return must not become part of the
        // text.
        EXPECT_EQ(s[1].text, "wait active Canvas/Menu/NewGame");
        EXPECT_EQ(s[2].kind, Step::WaitFrames);
        EXPECT_EQ(s[2].count, 4);
        // Quotes keep the spaces inside one word, and an escaped quote within them stands for the
        // character itself, so the path has the inner quotes but not the outer ones.
        EXPECT_EQ(s[3].to.path, "Canvas/Menu/New \"Game\"");
        EXPECT_EQ(s[4].kind, Step::Drag);
        EXPECT_EQ(s[4].from.path, "Canvas/Slider/Handle");
        // The @ form sets isPoint with x and y, while a plain word goes into path. One step may
        // mix both, as here: from a path to a point.
        EXPECT_TRUE(s[4].to.isPoint);
        EXPECT_EQ(s[4].to.x, 200.5);
        EXPECT_EQ(s[4].to.y, 40.0);
        EXPECT_EQ(s[4].seconds, 0.5);
        EXPECT_EQ(s[5].kind, Step::Back);
        EXPECT_EQ(s[6].kind, Step::Type);
        EXPECT_EQ(s[6].name, "VZ 0001");
        EXPECT_EQ(s[7].kind, Step::Hold);
        EXPECT_EQ(s[7].count, 2);
        EXPECT_EQ(s[7].seconds, 1.5);
        EXPECT_EQ(s[8].op, Op::GreaterOrEqual);
        EXPECT_EQ(s[8].number, 30000.0);
        // The quotes decide the kind of comparison: 30000 is kept in number, while "StartState" is
        // kept in expectedText with expectsText set.
        EXPECT_FALSE(s[8].expectsText);
        EXPECT_TRUE(s[9].expectsText);
        EXPECT_EQ(s[9].op, Op::NotEqual);
        EXPECT_EQ(s[9].expectedText, "StartState");
        // save-file(start) is split at the parenthesis: the part before it goes to name, the part
        // inside to argument.
        EXPECT_EQ(s[10].name, "save-file");
        EXPECT_EQ(s[10].argument, "start");
        EXPECT_EQ(s[11].kind, Step::Screenshot);
        EXPECT_EQ(s[11].width, 256);
        EXPECT_EQ(s[11].height, 144);
        EXPECT_EQ(s[11].line, 14);
        EXPECT_EQ(s[12].kind, Step::Enter);
        EXPECT_EQ(s[12].name, "PanelState");
        EXPECT_EQ(s[13].kind, Step::Canvases);
        EXPECT_EQ(s[13].count, 0);
        EXPECT_EQ(s[14].kind, Step::Measure);
        EXPECT_EQ(s[14].count, 90);
        EXPECT_EQ(s[15].kind, Step::Speak);
        EXPECT_EQ(s[15].name, "Axel Langley");
        EXPECT_EQ(s[15].expectedText, "Coffee first.");
        EXPECT_EQ(s[16].kind, Step::Offer);
        EXPECT_EQ(s[16].name, "office_expansion_offer");
        EXPECT_EQ(s[17].kind, Step::Call);
        // The object's path goes into to, as it does for tap, which leaves name for the method.
        EXPECT_EQ(s[17].to.path, "Office Scene");
        EXPECT_EQ(s[17].name, "PlayCelebration");
        EXPECT_EQ(s[18].kind, Step::Layout);
        // Without a path the name stays empty. That cannot be confused with a written path,
        // because layout "" is refused, as the fault cases below show.
        EXPECT_EQ(s[18].name, "");
        EXPECT_EQ(s[19].kind, Step::Layout);
        EXPECT_EQ(s[19].name, "Main Canvas/Main Screen");
        EXPECT_EQ(s[20].kind, Step::Close);
    }

    // A wait on the machine's clock reads its seconds.
    TEST(ScreenScriptRead, AWaitOnTheMachinesClockReadsItsSeconds)
    {
        const Script script = ReadScript("wait seconds 2.5\n");
        ASSERT_TRUE(script.ok()) << DescribeError(script);
        ASSERT_EQ(script.steps.size(), 1u);
        EXPECT_EQ(script.steps[0].kind, Step::WaitSeconds);
        EXPECT_EQ(script.steps[0].seconds, 2.5);
    }

    // A swipe reads as a drag does; its feeder lines move on with the press
    // (a drag's first move waits a frame) and let go as the last move's frame ends.
    TEST(ScreenScriptRead, ASwipeMovesOnFromThePressesOwnFrame)
    {
        const Script script = ReadScript("swipe @10,20 Canvas/Slot 0.1\n");
        ASSERT_TRUE(script.ok()) << DescribeError(script);
        ASSERT_EQ(script.steps.size(), 1u);
        EXPECT_EQ(script.steps[0].kind, Step::Swipe);
        EXPECT_TRUE(script.steps[0].from.isPoint);
        EXPECT_EQ(script.steps[0].to.path, "Canvas/Slot");
        EXPECT_EQ(script.steps[0].seconds, 0.1);
        // 0.1 s at 30 frames a second is 3 frames, so the 30 units are covered in 3 moves of 10.
        // The first move has the time of the press, 0, and the others follow 1/30 s apart. The
        // last one reaches the end point at 0.066667, and the release comes one frame later, at
        // 0.1.
        EXPECT_EQ(SwipeLines({0, 0}, {30, 0}, 0.1, 1.0 / 30.0), "0 mouse down 0.000 0.000\n"
                                                                "0.000000 mouse move 10.000 0.000\n"
                                                                "0.033333 mouse move 20.000 0.000\n"
                                                                "0.066667 mouse move 30.000 0.000\n"
                                                                "0.100000 mouse up 30.000 0.000\n");
    }

    // A fault is reported at its line and column, and the script keeps no steps.
    TEST(ScreenScriptRead, AFaultIsNamedAtItsLineAndColumn)
    {
        struct Case
        {
            const char* text;
            const char* error;
        };
        // Columns count from 1 and point at the word at fault: in "  jump Canvas" that is column
        // 3. Missing words have no column of their own, so the one just past the last word is
        // given, as in 2:4 for a bare tap. An unclosed quote is reported where it opens. Ranges
        // are probed just outside their ends, such as 0 and 601 seconds for a wait.
        const Case cases[] = {
            {"wait frames 2\ntap\n", "2:4: missing words; the step is: tap <path or @x,y>"},
            {"tap \"Canvas/Open", "1:5: the quoted word is not closed"},
            {"  jump Canvas", "1:3: unknown step \"jump\""},
            {"wait soon 3", "1:6: wait takes state, active, frames or seconds, not \"soon\""},
            {"wait seconds 0", "1:14: a wait takes more than 0 and at most 600 seconds"},
            {"wait seconds 601", "1:14: a wait takes more than 0 and at most 600 seconds"},
            {"wait seconds 2 3", "1:16: wait seconds takes one time"},
            {"wait frames -1", "1:13: a frame count is a whole number from 0 to 100000"},
            {"wait state Menu 0", "1:17: a frame limit is a whole number from 1 to 100000"},
            {"tap a b", "1:7: too many words; the step is: tap <path or @x,y>"},
            {"drag @1,2 @3 0.5", "1:11: a target is a path or @x,y"},
            {"drag a b 0", "1:10: a drag takes more than 0 and at most 600 seconds"},
            {"swipe a b", "1:10: missing words; the step is: swipe <from> <to> <seconds>"},
            {"swipe a b 700", "1:11: a swipe takes more than 0 and at most 600 seconds"},
            {"hold 11 1", "1:6: a hold takes 1 to 10 fingers"},
            {"type \"\"", "1:6: an empty text"},
            {"type a b", "1:8: too many words; the step is: type <text>"},
            {"check cash ~ 3", "1:12: the comparison is one of == != < <= > >="},
            {"check cash == lots", "1:15: the expected value is a number or a \"text\""},
            {"check ui-state < \"A\"", "1:16: a text compares with == or != only"},
            {"check save-file(start == 1", "1:7: a value's argument is written name(argument)"},
            {"screenshot ../up.png 10x10", "1:12: a screenshot is a file name without folders"},
            {"screenshot a.png 10by10", "1:18: a size is <width>x<height>, each 1 to 4096"},
            {"check cash == nan", "1:15: the expected value is a number or a \"text\""},
            {"close now", "1:7: too many words; the step is: close"},
            {"enter", "1:6: missing words; the step is: enter <flow state>"},
            {"canvases dim", "1:10: canvases are on or off"},
            {"measure 0", "1:9: a measure takes 1 to 100000 frames"},
            {"speak Axel", "1:11: missing words; the step is: speak <staff member> <text>"},
            {"speak Axel \"\"", "1:12: an empty text"},
            {"offer", "1:6: missing words; the step is: offer <event id>"},
            {"call Office", "1:12: missing words; the step is: call <path> <method>"},
            {"layout a b", "1:10: too many words; the step is: layout [<path>]"},
            {"layout \"\"", "1:8: an empty path"},
            // The window is closed: nothing can follow.
            {"close\n# the end\n  back", "3:3: no step follows close"},
        };
        for (const Case& c : cases)
        {
            const Script script = ReadScript(c.text);
            EXPECT_FALSE(script.ok()) << c.text;
            // A script is taken whole or not at all: the first case has a good wait step before
            // its fault, and that step must be dropped as well.
            EXPECT_TRUE(script.steps.empty()) << c.text;
            EXPECT_EQ(DescribeError(script), c.error) << c.text;
        }
        EXPECT_TRUE(ReadScript("").ok());
        // Quotes mean nothing inside a comment, so the open one here must not count as an unclosed
        // word.
        EXPECT_TRUE(ReadScript("# only a comment with a \"quote\n").ok());
    }

    // The value table holds this values; a company value without a
    // game up is missing, with the reason.
    TEST(ScreenValues, TheTableNamesItsValuesAndACompanyValueNeedsAGame)
    {
        // The game's classes, as the player has them.
        ASSERT_TRUE(StartEngine(PlayerDataEngineOptions()));
        for (const char* name : {"cash", "week", "staff", "released", "notifications", "ui-state", "save-file", "current-room",
                                 "left-room-share", "office-camera-x", "screen-state", "paused", "creation-step", "command-menu",
                                 "booked-offer", "project-bonus", "final-score", "company-name", "founder-gender", "founder-look-a"})
            EXPECT_NE(FindValue(name), nullptr) << name;
        // An unknown name gives a null pointer, so a caller that takes names from a script has to
        // test the result before using it.
        EXPECT_EQ(FindValue("money"), nullptr);
        EXPECT_TRUE(FindValue("save-file")->takesArgument);
        EXPECT_FALSE(FindValue("cash")->takesArgument);
        // A read that has nothing to give returns an empty result and puts the reason in why.
        std::string why;
        EXPECT_FALSE(FindValue("cash")->read("", why));
        EXPECT_EQ(why, "no game is up");
        EXPECT_FALSE(FindValue("booked-offer")->read("", why));
        EXPECT_EQ(why, "no game is up");
        // With no game up, final-score still answers about its recorded total, so its reason
        // differs from the one cash gives.
        EXPECT_FALSE(FindValue("final-score")->read("", why));
        EXPECT_EQ(why, "no final score has recorded its total");
        EXPECT_FALSE(FindValue("current-room")->read("", why));
        EXPECT_FALSE(FindValue("office-camera-x")->read("", why));
        EXPECT_EQ(why, "no office camera");
        EXPECT_TRUE(FindValue("command-menu")->takesArgument);
        for (const char* company : {"company-name", "founder-gender", "founder-look-a"})
        {
            EXPECT_FALSE(FindValue(company)->read("", why)) << company;
            EXPECT_EQ(why, "no game is up") << company;
        }
        // Unlike the values above, this one gives a result with no game up. ASSERT guards the
        // optional because the next line reads through it.
        const std::optional<Value> screen = FindValue("screen-state")->read("", why);
        ASSERT_TRUE(screen) << "the screen's state reads before the screen has states";
        EXPECT_TRUE(screen->isText);
        EXPECT_FALSE(FindValue("command-menu")->read("Main Canvas/Main Screen", why)) << "no such object without a scene";
        // A name with a path in it is refused as a slot, and the reason quotes the argument as it
        // was given.
        EXPECT_FALSE(FindValue("save-file")->read("../x", why));
        EXPECT_EQ(why, "\"../x\" is no slot name");
        // Each ScreenValues test starts and stops an engine of its own, so none of them relies on
        // another having run.
        StopEngine();
    }

    // The release report's values are found beside the common ones, none
    // of them under a name the common table has, and each needs a game.
    TEST(ScreenValues, TheReleaseValuesAreFoundAndNeedAGame)
    {
        ASSERT_TRUE(StartEngine(PlayerDataEngineOptions()));
        for (const NamedValue& value : ReleaseValueTable())
        {
            // Comparing addresses proves that the lookup ends at this very entry; an entry of the
            // same name in another table, found first, would fail here.
            EXPECT_EQ(FindValue(value.name), &value) << value.name;
            // STRNE compares the characters. Comparing the pointers would pass even for two equal
            // names stored apart.
            for (const NamedValue& common : ValueTable())
                EXPECT_STRNE(common.name, value.name);
            std::string why;
            // The same argument goes to every entry, whether it takes one or not, so the missing
            // game has to be reported ahead of any complaint about the argument.
            EXPECT_FALSE(value.read("notification_game_finished_header", why)) << value.name;
            EXPECT_EQ(why, "no game is up") << value.name;
        }
        EXPECT_TRUE(FindValue("queued")->takesArgument);
        EXPECT_FALSE(FindValue("founder-experience")->takesArgument);
        EXPECT_FALSE(FindValue("last-released")->takesArgument);
        StopEngine();
    }

    // The creation's values are found beside the others under their own
    // names; without a game the project's values are missing, saying so,
    // and a path that names nothing says that.
    TEST(ScreenValues, TheCreationValuesAreFoundAndNeedAProjectOrAnObject)
    {
        ASSERT_TRUE(StartEngine(PlayerDataEngineOptions()));
        for (const NamedValue& value : CreationValueTable())
        {
            EXPECT_EQ(FindValue(value.name), &value) << value.name;
            for (const NamedValue& common : ValueTable())
                EXPECT_STRNE(common.name, value.name);
            for (const NamedValue& release : ReleaseValueTable())
                EXPECT_STRNE(release.name, value.name);
        }
        // The reasons tell what a value depends on: the project values miss a project,
        // owned-platforms asks for a game, and row-model and shown-cost take a path and repeat it
        // when no object is there.
        const struct
        {
            const char* name;
            const char* argument;
            const char* why;
        } cases[] = {
            {"project-genre", "", "no project is under way"},
            {"project-platform", "0", "no project is under way"},
            {"project-cost", "", "no project is under way"},
            {"owned-platforms", "", "no game is up"},
            {"row-model", "No Canvas/Row", "no object at No Canvas/Row"},
            {"shown-cost", "No Canvas/Panel", "no object at No Canvas/Panel"},
        };
        for (const auto& c : cases)
        {
            // Declared inside the loop, so a read that fails without giving a reason cannot pass
            // on the text left by the case before it.
            std::string why;
            EXPECT_FALSE(FindValue(c.name)->read(c.argument, why)) << c.name;
            EXPECT_EQ(why, c.why) << c.name;
        }
        EXPECT_TRUE(FindValue("project-platform")->takesArgument);
        EXPECT_TRUE(FindValue("row-model")->takesArgument);
        StopEngine();
    }

    // The pages' values are found under their own names, each takes a
    // path, and a path that names nothing says so.
    TEST(ScreenValues, ThePageValuesAreFoundAndNeedTheirObject)
    {
        ASSERT_TRUE(StartEngine(PlayerDataEngineOptions()));
        for (const NamedValue& value : PageValueTable())
        {
            EXPECT_EQ(FindValue(value.name), &value) << value.name;
            EXPECT_TRUE(value.takesArgument) << value.name;
            // The three other tables are walked through pointers in one list, so a further table
            // needs just one more entry here.
            for (const auto* other : {&ValueTable(), &ReleaseValueTable(), &CreationValueTable()})
                for (const NamedValue& named : *other)
                    EXPECT_STRNE(named.name, value.name);
            std::string why;
            EXPECT_FALSE(value.read("No Canvas/Page", why)) << value.name;
            EXPECT_EQ(why, "no object at No Canvas/Page") << value.name;
        }
        StopEngine();
    }

    // The game's screen at the size it renders, whatever the window's.
    class RenderingScreen final : public ScreenManager
    {
    public:
        // The size is fixed at construction and reported by the two overrides, so the game's size
        // and the window's can be set apart.
        RenderingScreen(int width, int height) : m_Width(width), m_Height(height) {}
        int GetWidth() const override { return m_Width; }
        int GetHeight() const override { return m_Height; }

    private:
        int m_Width, m_Height;
    };

    // A pixel of the game's screen is the window point whose touch lands on
    // it: the window stretches the game's 1280 x 720 over its own size once
    // it is resized, so a tap computed from the window's pixels alone would
    // miss its button.
    TEST(ScreenPoints, APixelOfTheGamesScreenIsWhereTheWindowsTouchLandsOnIt)
    {
        // Expected points follow x = pixelX * windowWidth / 1280 and y = windowHeight - pixelY *
        // windowHeight / 720. Pixels count up from the bottom and points down from the top, hence
        // the subtraction. In the 1600 x 700 window, pixel (640, 360) gives x = 640 * 1.25 = 800
        // and y = 700 - 350 = 350, and pixel (0, 0) lands at the lower left, (0, 700).
        const struct
        {
            int windowWidth, windowHeight;
            float pixelX, pixelY;
            double pointX, pointY;
        } cases[] = {
            {1280, 720, 640, 360, 640, 360},
            {1280, 720, 100, 700, 100, 20},
            {1600, 700, 640, 360, 800, 350},
            {1600, 700, 0, 0, 0, 700},
            {800, 600, 1280, 720, 800, 0},
        };
        // The installed manager is kept here and put back at the end, because screen lives on this
        // function's stack and must not stay installed after it returns.
        ScreenManager* previous = GetScreenManagerPtr();
        RenderingScreen screen(1280, 720);
        SetScreenManager(&screen);
        for (const auto& c : cases)
        {
            appshell::WindowBackend backend;
            std::string why;
            ASSERT_TRUE(backend.OpenOffscreen(c.windowWidth, c.windowHeight, why)) << why;
            appshell::Point point;
            ASSERT_TRUE(WindowPointOfPixels(Vector3f(c.pixelX, c.pixelY, 0), point, why)) << why;
            EXPECT_DOUBLE_EQ(point.x, c.pointX) << c.windowWidth << " x " << c.windowHeight;
            EXPECT_DOUBLE_EQ(point.y, c.pointY) << c.windowWidth << " x " << c.windowHeight;
        }
        SetScreenManager(previous);
    }
}
