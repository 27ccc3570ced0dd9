/*
 * Checks that UiFacade passes its calls on to the display found among the host's panels, and that
 * a default display answers when there is none. The recording display is not registered by the
 * fixture: each test puts it into the host's panels, or takes it out, to decide who receives the
 * next call. The order of these steps against the calls is what the tests are about.
 */
#include <gtest/gtest.h>

#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/flow/UiFacade.h"

// This file's own names: its test program compiles as one unit.
namespace UiFacadeTestsFile
{

using DirectorTest::RecordingHud;
using DirectorTest::RecordingPanelHost;

namespace
{
    class UiFacadeTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            DirectorTest::RegisterDirectorTestClasses();
            host = mrt::New<RecordingPanelHost>();
            hud = mrt::New<RecordingHud>();
            // The facade gets the host and not a display, and here the host has no panels yet.
            facade = mrt::New<Game::UiFacade>(host);
        }
        mrt::Ref<RecordingPanelHost> host;
        mrt::Ref<RecordingHud> hud;
        mrt::Ref<Game::UiFacade> facade;
    };
}

TEST_F(UiFacadeTest, FullProgressShowsTheBarFullAtOnceAndFalseHidesIt)
{
    host->panels.push_back(hud);
    facade->ShowFullProgress(true);
    EXPECT_TRUE(hud->barShown);
    EXPECT_EQ(hud->progress.value, 1.0);
    EXPECT_FALSE(hud->animated);
    facade->ShowFullProgress(false);
    EXPECT_FALSE(hud->barShown);
}

TEST_F(UiFacadeTest, ModesAndResetsForwardToTheDisplayFoundAtEachCall)
{
    facade->ShowDevelopmentMode(); // not registered yet: the default takes it
    host->panels.push_back(hud);
    facade->ShowEngineMode();
    facade->ShowSpecialProjectMode();
    facade->CloseHudAgain();
    facade->ResetAfterResult();
    bool bumped = false;
    facade->BumpCounter(mrt::Str("design"), [&] { bumped = true; });
    // The first mode call is missing because it came before the display was registered; it is not
    // repeated later.
    EXPECT_EQ(hud->calls, (std::vector<std::string>{"mode 2", "mode 3", "close", "reset", "bump"}));
    EXPECT_TRUE(bumped);
    EXPECT_EQ(facade->GetCounterPosition(mrt::Str("design")).x, 3);
}

TEST_F(UiFacadeTest, EachCallReachesTheDisplayRegisteredThen)
{
    // The display is replaced (the first one gone), taken away and given back.
    host->panels.push_back(hud);
    facade->ShowEngineMode();
    EXPECT_EQ(hud->calls, (std::vector<std::string>{"mode 2"}));
    host->panels.clear();
    // With the panel list emptied as well, the test holds the old display no longer, so a facade
    // that had kept it from the first call would be found out.
    hud = nullptr;
    auto second = mrt::New<RecordingHud>();
    host->panels.push_back(second);
    facade->ShowDevelopmentMode();
    host->panels.clear();
    // No display is registered now, so this call is lost: the second display's list goes from mode
    // 1 straight to mode 3.
    facade->ShowEngineMode();
    host->panels.push_back(second);
    facade->ShowSpecialProjectMode();
    EXPECT_EQ(second->calls, (std::vector<std::string>{"mode 1", "mode 3"}));
}

TEST_F(UiFacadeTest, WithoutPanelsEveryOperationIsQuiet)
{
    facade->RefreshCounters();
    facade->SetProgress(0.5, true, 100.0);
    facade->SetMessageCounter(3);
    bool bumped = false;
    // The callback has to run even without a display, or a caller that goes on from it would wait
    // forever.
    facade->BumpCounter(mrt::Str("design"), [&] { bumped = true; });
    EXPECT_TRUE(bumped) << "the default display completes at once";
    // A facade made without a host must fall back to the default display as well.
    auto bare = mrt::New<Game::UiFacade>();
    bare->RefreshCounters();
    bare->ShowFullProgress(true);
    // The recording display exists but was never registered, so nothing may have reached it.
    EXPECT_TRUE(hud->calls.empty());
}

}  // namespace UiFacadeTestsFile
