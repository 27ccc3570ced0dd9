/*
 * Checks that the flow's states, the UI state table and the screen's state machine agree with one
 * another. Some tests compare the table with the flow states and record types alone; others drive
 * an AppStateMachine or a UiStateHost and call Frame, because a change that was asked for lands
 * only in a later frame. The fixture collects logged errors, so a test can ask for silence as well
 * as for exactly one message.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/flow/AppRootStartup.h"
#include "game/flow/GameFlowStates.h"
#include "game/ui/GameUiController.h"
#include "game/ui/UiStateHost.h"
#include "game/ui/panels/MainScreenPanel.h"
#include "game/ui/UiStateTable.h"
#include "game/ui/UiStates.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "managed/common-framework/Localization/Tests/LocalizationTestSupport.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

namespace UiStateTableTestsFile
{
    using namespace TallowinCommonCore;

    class UiStateTableTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            // The sink captures this fixture, so TearDown has to remove it before the fixture
            // goes. An error without a text still adds an entry, which keeps the count right.
            Logger::Sink = LogSink::FromCallable([this](LogCategory, LogLevel l, mrt::Ref<mrt::String>, mrt::Ref<mrt::String> m) {
                if (l == LogLevel::Error)
                    errors.push_back(m ? m->ToUtf8() : "");
            });
        }
        void TearDown() override
        {
            Logger::Sink = nullptr;
            EngineTest::EngineFixture::TearDown();
        }
        std::vector<std::string> errors;
    };

    TEST_F(UiStateTableTest, EveryFlowStateHasOneRowNamingAKnownUiState)
    {
        // Held as strings, because bare char16_t pointers would be compared by address and not by
        // text.
        std::set<std::u16string> uiStates;
        for (const char16_t* name : Game::UiStateNames())
            EXPECT_TRUE(uiStates.insert(name).second) << "UI state listed twice";
        EXPECT_EQ(std::u16string(Game::UiStateNames()[0]), Game::UiStateNames::InGame);

        const auto states = Game::CreateGameFlowStates();
        // Equal counts, together with a row found for each state below, leave no row over,
        // provided that the state names differ.
        ASSERT_EQ(states->Count(), static_cast<int32_t>(Game::UiStateRows().size())) << "one row per flow state, no more";
        for (const mrt::Ref<AppState>& state : *states)
        {
            const Game::UiStateRow* row = Game::FindUiStateRow(state->get_Name());
            ASSERT_NE(row, nullptr) << mrt::ToUtf8(state->get_Name());
            EXPECT_TRUE(uiStates.count(row->uiState)) << mrt::ToUtf8(state->get_Name());
        }
        // A null name is a valid question that finds no row.
        EXPECT_EQ(Game::FindUiStateRow(nullptr), nullptr);
    }

    TEST_F(UiStateTableTest, TheHostEntersTheRowsUiStateWithTheRecordAndAStateWithoutARowChangesNothing)
    {
        LocaTest::UseFrameworkScripts();
        const mrt::Ref<AppStateMachine> host = AppStateMachine::Create(mrt::Str("Screens"), Game::CreateUiStates(), mrt::Str(Game::UiStateNames::InGame));
        ASSERT_TRUE(host);
        // The machine needs a frame to arrive in its start state before the name can be checked.
        Frame();
        ASSERT_EQ(mrt::ToUtf8(host->get_CurrentStateName()), "InGame");

        auto record = mrt::New<Game::CreationPromptArgs>();
        // The return value says only that a row was found. The change itself is seen after the
        // next Frame.
        EXPECT_TRUE(Game::EnterUiStateFor(host.Get(), mrt::Str(Game::NoticeState02::kName), record, Logger::For<Game::UiScreenState>().Get()));
        Frame();
        EXPECT_EQ(mrt::ToUtf8(host->get_CurrentStateName()), "GameCreation");
        // Compares the pointers: the state must receive this very record, not an equal one.
        EXPECT_EQ(host->get_PendingData().Get(), record.Get());
        // The framework's own note (no transition player in a test scene).
        errors.clear();

        EXPECT_FALSE(Game::EnterUiStateFor(host.Get(), mrt::Str("NoSuchState"), nullptr, Logger::For<Game::UiScreenState>().Get()));
        Frame();
        EXPECT_EQ(mrt::ToUtf8(host->get_CurrentStateName()), "GameCreation");
        // An ASSERT, since the next line reads errors[0] and must not run on an empty list.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("NoSuchState"), std::string::npos);
    }

    // The match goes by the record's class alone, so empty records are enough here.
    TEST_F(UiStateTableTest, APanelTakesOnlyItsStatesOpeningRecord)
    {
        const Game::UiStateRow& creation = *Game::FindUiStateRow(mrt::Str(Game::NoticeState02::kName));
        const Game::UiStateRow& stage = *Game::FindUiStateRow(mrt::Str(Game::ChoicesState::kName));
        const Game::UiStateRow& release = *Game::FindUiStateRow(mrt::Str(Game::ReleaseState::kName));
        const Game::UiStateRow& review = *Game::FindUiStateRow(mrt::Str(Game::ReviewState::kName));
        EXPECT_TRUE(Game::IsOpeningRecordOf(creation, mrt::New<Game::CreationPromptArgs>()));
        EXPECT_TRUE(Game::IsOpeningRecordOf(stage, mrt::New<Game::ChoicesArgs>()));
        EXPECT_TRUE(Game::IsOpeningRecordOf(release, mrt::New<Game::ReleaseArgs>()));
        EXPECT_TRUE(Game::IsOpeningRecordOf(review, mrt::New<Game::NoticeArgs>()));
        // A record that belongs to another row is refused. Null is refused too, even for the
        // review row, which does name a record type.
        EXPECT_FALSE(Game::IsOpeningRecordOf(creation, mrt::New<Game::NoticeArgs>()));
        EXPECT_FALSE(Game::IsOpeningRecordOf(release, mrt::New<Game::NoticeArgs>()));
        EXPECT_FALSE(Game::IsOpeningRecordOf(review, nullptr));
    }

    TEST_F(UiStateTableTest, TheScreensHostFollowsTheFlowStatesThePanelHostEnters)
    {
        LocaTest::UseFrameworkScripts();
        auto panels = mrt::New<Game::RootPanelHost>();
        // No main screen is needed. Passing the panel host is what connects the two: from here on
        // its EnterState reaches the new host.
        const mrt::Ref<Game::UiStateHost> host = Game::UiStateHost::Create(nullptr, panels.Get());
        ASSERT_TRUE(host);
        EXPECT_EQ(Game::UiStateHost::Current(), host);
        Frame();
        EXPECT_EQ(mrt::ToUtf8(host->get_CurrentStateName()), "InGame");

        auto record = mrt::New<Game::ReleaseArgs>();
        panels->EnterState(mrt::Str(Game::ReleaseState::kName), record);
        Frame();
        EXPECT_EQ(mrt::ToUtf8(host->get_CurrentStateName()), "ReleaseReport");
        EXPECT_EQ(host->machine->get_PendingData().Get(), record.Get());
        // The streamed message is evaluated only when the check fails, so front() is never called
        // on an empty list.
        EXPECT_TRUE(errors.empty()) << errors.front() << ": the host changes without a transition and says nothing";

        panels->EnterState(mrt::Str("NoSuchState"), nullptr);
        Frame();
        EXPECT_EQ(mrt::ToUtf8(host->get_CurrentStateName()), "ReleaseReport");
        // The first change left no error behind, so the single entry belongs to the unknown state.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("NoSuchState"), std::string::npos);
    }

    // The host keeps the UI state it last entered for the flow, until that
    // is forgotten; a flow state without a row leaves it as it was. A
    // screen that switches after a load reads it before the change lands.
    TEST_F(UiStateTableTest, TheHostKeepsTheUiStateItLastFollowedTheFlowInto)
    {
        LocaTest::UseFrameworkScripts();
        auto panels = mrt::New<Game::RootPanelHost>();
        const mrt::Ref<Game::UiStateHost> host = Game::UiStateHost::Create(nullptr, panels.Get());
        ASSERT_TRUE(host);
        // The host starts in the in-game state, but no flow state led it there, so there is
        // nothing followed yet.
        EXPECT_FALSE(host->get_FollowedState());
        panels->EnterState(mrt::Str(Game::ReleaseState::kName), mrt::New<Game::ReleaseArgs>());
        ASSERT_TRUE(host->get_FollowedState()) << "known at once, before the change's frame";
        EXPECT_EQ(mrt::ToUtf8(host->get_FollowedState()), "ReleaseReport");
        panels->EnterState(mrt::Str("NoSuchState"), nullptr);
        // The unknown state doesn't clear the value; ForgetFollowedState does.
        EXPECT_EQ(mrt::ToUtf8(host->get_FollowedState()), "ReleaseReport");
        host->ForgetFollowedState();
        EXPECT_FALSE(host->get_FollowedState());
        // Lets the change asked for above run its course before the fixture is torn down.
        Frame();
    }
}
