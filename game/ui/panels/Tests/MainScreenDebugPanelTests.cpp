// The developers' panel's operations and its guard, without drawing.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/ManagedRuntime/Exception.h"
#include "game/flow/DirectorState.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/GameAssembly.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/StaffViews.h"
#include "game/flow/AppRoot.h"
#include "game/ui/panels/MainScreenDebugPanel.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "managed/engine/IMGUI/GUIUtility.h"

namespace
{
    using namespace ScreenPanelTest;
    using Game::MainScreenDebugPanel;

    // Counts the office refreshes the panel asks for.
    class CountingViews final : public Game::IViewRegistry
    {
        MRT_CLASS(CountingViews, Game::IViewRegistry)
    public:
        mrt::Ref<mrt::Object> FindOrCreateView(Game::Character*, bool) override { return nullptr; }
        mrt::Ref<Game::ISymbolBubble> GetSymbolBubble(Game::Character*) override { return nullptr; }
        void RemoveView(Game::Character*) override {}
        void SwitchBoostOn(Game::Character*) override {}
        void RefreshOfficeViews() override { ++refreshes; }
        int refreshes = 0;
    };

    class DebugPanelTest : public PanelFixture
    {
    protected:
        std::unique_ptr<DirectorTest::DirectorWorld> world;
        mrt::Ref<MainScreenDebugPanel> panel;

        void SetUp() override
        {
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<CountingViews>("DebugPanelTests", "CountingViews");
                return true;
            }();
            (void)s_Registered;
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

    TEST_F(DebugPanelTest, TheSideRoomsOpenOnlyAtTheTopOfficeLevel)
    {
        const mrt::Ref<CountingViews> views = mrt::New<CountingViews>();
        world->director->Views = views;
        const mrt::Ref<Game::CompanyProgress>& progress = world->company->progress;
        for (const int32_t level : {1, 2, 3})
        {
            world->company->officeLevel = level;
            EXPECT_FALSE(panel->ShowsExtensionRow()) << "no side-room buttons at level " << level;
            panel->DebugOpenExtension(true);
        }
        EXPECT_FALSE(progress->extensionAOpen);
        EXPECT_EQ(views->refreshes, 0);

        world->company->officeLevel = MainScreenDebugPanel::kExtensionLevel;
        EXPECT_TRUE(panel->ShowsExtensionRow());
        panel->DebugOpenExtension(false);
        EXPECT_TRUE(progress->extensionBOpen);
        EXPECT_FALSE(progress->extensionAOpen) << "each button opens its own room";
        panel->DebugOpenExtension(true);
        EXPECT_TRUE(progress->extensionAOpen);
        EXPECT_EQ(views->refreshes, 2) << "the office is drawn again after each";
        world->director->Views = nullptr;
    }

    TEST_F(DebugPanelTest, StaffDiagnosticsWriteALinePerFactAndPerMemberAndTheLogGoesToTheClipboard)
    {
        root->debugText = nullptr;
        panel->CopyDebugLog();
        EXPECT_EQ(mrt::ToUtf8(panel->clipboardText), "") << "no log copies as an empty text";

        world->company->staff->Clear();
        for (const char* name : {"Founder", "Busy"})
        {
            auto member = mrt::New<Game::Character>();
            member->name = mrt::Str(name);
            world->company->staff->Add(member);
        }
        (*world->company->staff)[1]->state = 2;
        world->director->SetCreationStep(1);
        panel->AppendStaffDiagnostics();
        const std::string log = mrt::ToUtf8(root->debugText);
        EXPECT_NE(log.find("New game possible: yes\n"), std::string::npos) << log;
        EXPECT_NE(log.find("Idle staff: 1\n"), std::string::npos) << log;
        EXPECT_NE(log.find("State 0, name Founder\nState 2, name Busy\n"), std::string::npos) << log;

        panel->CopyDebugLog();
        EXPECT_EQ(mrt::ToUtf8(panel->clipboardText), log);
        EXPECT_EQ(mrt::ToUtf8(VezozEngine::GUIUtility::get_systemCopyBuffer()), log);
        root->debugText = nullptr;
    }

    TEST_F(DebugPanelTest, TheFanAndExtraCommandButtonsChangeTheCompanyDirectly)
    {
        world->company->audience = 5;
        panel->DebugAddFans(MainScreenDebugPanel::kFansStep);
        EXPECT_EQ(world->company->audience, 1000005);
        panel->DebugEnableExtraCommand();
        EXPECT_TRUE(world->company->progress->extraCommandOn);
        EXPECT_TRUE(world->company->progress->extraCommandShown);
    }
}
