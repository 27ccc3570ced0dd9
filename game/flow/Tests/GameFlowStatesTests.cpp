/*
 * Exercises the flow states from outside: their names, what entering and leaving does to attached
 * panels and views, and what gets logged. States are created directly with mrt::New and wired by
 * assigning their fields, then driven through Entered and Left. The fixture routes the static
 * logger sink into a vector, so log output becomes something a test can assert on.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/flow/GameFlowStates.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace GameFlowStatesTestsFile
{

using namespace TallowinCommonCore;

namespace
{
    class SwitchPanel final : public Game::IStatePanel
    {
        MRT_CLASS(SwitchPanel, Game::IStatePanel)
    public:
        bool active = true;
        int32_t switches = 0;
        void SetActive(bool value) override
        {
            active = value;
            ++switches;
        }
    };

    void RegisterTestClasses()
    {
        // Runs from SetUp, so the same assembly name is registered again for each test in the
        // fixture.
        TestClasses::Register("GameFlowStatesTests.dll", [](mrt::Assembly& a) { a.Register<SwitchPanel>("FlowStatesTest", "SwitchPanel"); });
    }

    class GameFlowStatesTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineTest::EngineFixture::SetUp();
            RegisterTestClasses();
            // The sink captures this and stores the category as a plain integer; levels other than
            // Error are dropped.
            Logger::Sink = LogSink::FromCallable([this](LogCategory c, LogLevel l, mrt::Ref<mrt::String>, mrt::Ref<mrt::String>) {
                if (l == LogLevel::Error)
                    errorCategories.push_back(static_cast<int32_t>(c));
            });
        }
        void TearDown() override
        {
            // The sink is static and points into this fixture. Left in place, a later log call
            // would write to a destroyed vector.
            Logger::Sink = nullptr;
            EngineTest::EngineFixture::TearDown();
        }

        std::vector<int32_t> errorCategories;
    };
}

TEST_F(GameFlowStatesTest, TheTwentyEightStatesHaveDistinctNamesAndInstancesOfAClassShareIt)
{
    // A set collapses duplicates, so two states sharing a name would give 27 names against 28
    // states.
    std::set<std::string> names;
    const auto states = Game::CreateGameFlowStates();
    for (const auto& s : *states)
        names.insert(s->get_Name()->ToUtf8());
    EXPECT_EQ(states->Count(), 28);
    EXPECT_EQ(names.size(), 28u);
    EXPECT_EQ(mrt::New<Game::ReleaseState>()->get_Name()->ToUtf8(), mrt::New<Game::ReleaseState>()->get_Name()->ToUtf8());
    EXPECT_EQ(mrt::New<Game::NoticeState02>()->get_Name()->ToUtf8(), std::string("NoticeState02"));
}

TEST_F(GameFlowStatesTest, EnteringAndLeavingTheReleaseLeavesBothPanelsActive)
{
    auto release = mrt::New<Game::ReleaseState>();
    auto a = mrt::New<SwitchPanel>(), b = mrt::New<SwitchPanel>();
    release->PanelA = a;
    release->PanelB = b;
    release->Entered(nullptr);
    EXPECT_FALSE(a->active);
    EXPECT_FALSE(b->active);
    release->Left();
    EXPECT_TRUE(a->active);
    EXPECT_TRUE(b->active);
}

TEST_F(GameFlowStatesTest, ShowingStatesLeaveTheirViewAloneWhilePresentationIsSuppressed)
{
    // Each pass builds a new state and view, so visibility from one pass can't leak into the
    // other.
    for (bool suppressed : {true, false})
    {
        auto state = mrt::New<Game::NoticeState11>();
        auto view = mrt::New<Game::StateScreenView>();
        state->Attach(view);
        state->PresentationSuppressed = [suppressed] { return suppressed; };
        state->Entered(nullptr);
        EXPECT_EQ(view->Visible, !suppressed);
    }
    // The counter-example: NoticeState07 shows its view even though its suppression callback
    // returns true.
    auto always = mrt::New<Game::NoticeState07>();
    auto view = mrt::New<Game::StateScreenView>();
    always->Attach(view);
    always->PresentationSuppressed = [] { return true; };
    always->Entered(nullptr);
    EXPECT_TRUE(view->Visible);
}

TEST_F(GameFlowStatesTest, TheErrorStateLogsItsErrorOnEntry)
{
    auto state = mrt::New<Game::ErrorState>();
    state->Log = Logger::For<Game::ErrorState>();
    state->Entered(nullptr);
    // ASSERT stops the test here, so the index below never reads an empty vector.
    ASSERT_EQ(errorCategories.size(), 1u);
    // The number is the LogCategory value after the sink's cast; renumbering that enum changes it.
    EXPECT_EQ(errorCategories[0], 2);
}

}  // namespace GameFlowStatesTestsFile
