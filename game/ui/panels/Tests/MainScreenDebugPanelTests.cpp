// The developers' panel's operations and its guard, without drawing.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/ManagedRuntime/Exception.h"
#include "game/flow/GameDirector.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/root/AppRoot.h"
#include "game/ui/panels/MainScreenDebugPanel.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "managed/engine/IMGUI/GUIUtility.h"

namespace
{
    using namespace ScreenPanelTest;
    using Game::MainScreenDebugPanel;

    class DebugPanelTest : public PanelFixture
    {
    protected:
        std::unique_ptr<DirectorTest::DirectorWorld> world;
        mrt::Ref<MainScreenDebugPanel> panel;

        void SetUp() override
        {
            PanelFixture::SetUp();
            world = std::make_unique<DirectorTest::DirectorWorld>();
            panel = UiObject("Debug")->AddComponent<MainScreenDebugPanel>();
            panel->appRoot = root;
            panel->gameDirector = world->director;
        }
    };

    TEST_F(DebugPanelTest, TenYearsMoveTheWeekCounter480WeeksAtOnceAndCashChangesLeaveNoLog)
    {
        world->director->ElapsedGameMs = 40 * 4000.0;
        world->company->week = 40;
        panel->DebugAddYears(10);
        EXPECT_EQ(world->company->week, 520);
        const int32_t entries = world->company->cashLog->Count();
        const double cash = world->company->cash;
        panel->DebugAddCash(MainScreenDebugPanel::kCashStep);
        panel->DebugAddCash(-2 * MainScreenDebugPanel::kCashStep);
        EXPECT_EQ(world->company->cash, cash - MainScreenDebugPanel::kCashStep);
        EXPECT_EQ(world->company->cashLog->Count(), entries);
    }

    TEST_F(DebugPanelTest, TheSaveLevelStaysWithinFourToSeven)
    {
        struct Case
        {
            int32_t start, delta, expected;
        };
        for (const Case c : {Case{4, -1, 4}, Case{7, 1, 7}, Case{6, 1, 7}, Case{5, -1, 4}})
        {
            panel->debugSaveLevel = c.start;
            panel->ChangeSaveLevel(c.delta);
            EXPECT_EQ(panel->debugSaveLevel, c.expected) << c.start << " " << c.delta;
        }
    }

    TEST_F(DebugPanelTest, AFailureInTheRowsIsLoggedButTheGuisExitGoesOn)
    {
        int after = 0;
        MainScreenDebugPanel::Guarded([&after] {
            mrt::Throw<mrt::InvalidOperationException>("broken row");
            ++after;
        });
        EXPECT_EQ(after, 0);
        EXPECT_EQ(CountWith(TallowinCommonCore::LogLevel::Error, "broken row"), 1);
        EXPECT_THROW(MainScreenDebugPanel::Guarded([] { mrt::Throw<VezozEngine::ExitGUIException>(); }), mrt::Thrown<VezozEngine::ExitGUIException>);
    }

    TEST_F(DebugPanelTest, TheDebugLogKeepsItsLastTenThousandCharactersOnceItReachesFifteenThousand)
    {
        root->debugText = nullptr;
        root->AppendDebugLog(mrt::Str(std::string(14999, 'a')));
        EXPECT_EQ(root->debugText->Length(), 14999);
        root->AppendDebugLog(mrt::Str("b"));
        ASSERT_EQ(root->debugText->Length(), Game::AppRoot::kDebugLogKept);
        EXPECT_EQ(root->debugText->View().back(), u'b');
        root->debugText = nullptr;
    }
}
