/*
 * Checks that SessionParts, given a plain IGameSession pointer, hands out a session's areas and
 * records when the session is a GameDirector, and nulls when it is not. One test runs the same
 * list of null checks on a null session and on a small session class of its own; the other
 * compares each result with the address the director itself gives. Both go through the interface
 * pointer, so SessionParts has to find out by itself what stands behind it.
 */
#include <gtest/gtest.h>

#include "game/flow/DirectorClock.h"
#include "game/flow/GameDirector.h"
#include "game/flow/SessionParts.h"
#include "game/foundation/core/Tests/GameTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace SessionPartsTestsFile
{

namespace
{
    // A session that is not the game's: a screen's test stand-in.
    class StandIn final : public Game::IGameSession
    {
        MRT_CLASS(StandIn, Game::IGameSession)
    public:
        mrt::Ref<Game::Company> GetCompany() override { return nullptr; }
        mrt::Ref<mrt::String> NewGuidString() override { return mrt::Str("s"); }
        double GetGameTimeMs() override { return 0; }
        double GetDevelopmentProgress() override { return 0; }
    };

    // A foreign session is no error: the lookups give null, and AreasOf still returns a struct,
    // with its pointers null.
    void ExpectNoParts(Game::IGameSession* session)
    {
        const Game::DirectorAreas areas = Game::SessionParts::AreasOf(session);
        EXPECT_EQ(areas.contracts, nullptr);
        EXPECT_EQ(areas.clock, nullptr);
        EXPECT_EQ(areas.saving, nullptr);
        EXPECT_EQ(areas.creation, nullptr);
        EXPECT_EQ(areas.research, nullptr);
        EXPECT_EQ(areas.labs, nullptr);
        EXPECT_EQ(Game::SessionParts::ServicesOf(session), nullptr);
        EXPECT_EQ(Game::SessionParts::RunStateOf(session), nullptr);
        EXPECT_EQ(Game::SessionParts::LabRecordOf(session), nullptr);
        EXPECT_EQ(Game::SessionParts::ClockRecordOf(session), nullptr);
        EXPECT_EQ(Game::SessionParts::CreationRecordOf(session), nullptr);
        EXPECT_EQ(Game::SessionParts::ResearchRecordOf(session), nullptr);
        EXPECT_EQ(Game::SessionParts::SavingRecordOf(session), nullptr);
        // Without a creation area the answer is false, so a caller that waits for idle does not
        // take a missing session for an idle one.
        EXPECT_FALSE(Game::SessionParts::IsCreationIdle(session));
    }
}

TEST(SessionPartsTest, NoSessionAndAStandInHaveNoParts)
{
    // The class is registered before the first StandIn is made below.
    TestClasses::Register("SessionPartsTests.dll", [](mrt::Assembly& a) { a.Register<StandIn>("SessionPartsTest", "StandIn"); });
    ExpectNoParts(nullptr);
    const mrt::Ref<StandIn> standIn = mrt::New<StandIn>();
    ExpectNoParts(standIn.Get());
}

TEST(SessionPartsTest, TheGamesSessionHandsItsOwnAreasAndRecords)
{
    const mrt::Ref<Game::GameDirector> director = mrt::New<Game::GameDirector>();
    Game::IGameSession* session = director.Get();
    const Game::DirectorAreas areas = Game::SessionParts::AreasOf(session);
    EXPECT_EQ(areas.contracts, &director->Contracts());
    EXPECT_EQ(areas.clock, &director->Clock());
    EXPECT_EQ(areas.saving, &director->Saving());
    EXPECT_EQ(areas.creation, &director->Creation());
    EXPECT_EQ(areas.research, &director->Research());
    EXPECT_EQ(areas.labs, &director->Labs());
    // The records are the director itself seen through its base types. The cast moves the pointer
    // to that base's place within the object, so each comparison needs the cast to the matching
    // type.
    EXPECT_EQ(Game::SessionParts::ServicesOf(session), static_cast<Game::DirectorServices*>(director.Get()));
    EXPECT_EQ(Game::SessionParts::RunStateOf(session), static_cast<Game::DirectorRunState*>(director.Get()));
    EXPECT_EQ(Game::SessionParts::LabRecordOf(session), static_cast<Game::LabsState*>(director.Get()));
    EXPECT_EQ(Game::SessionParts::ClockRecordOf(session), static_cast<Game::ClockState*>(director.Get()));
    EXPECT_EQ(Game::SessionParts::CreationRecordOf(session), static_cast<Game::CreationState*>(director.Get()));
    EXPECT_EQ(Game::SessionParts::ResearchRecordOf(session), static_cast<Game::ResearchState*>(director.Get()));
    EXPECT_EQ(Game::SessionParts::SavingRecordOf(session), static_cast<Game::SavingState*>(director.Get()));
    // Idle follows the creation's step, whatever it stands at.
    for (const int32_t step : {0, 1, 2})
    {
        // The expected value is asked of the director, not written out. The test thus holds the
        // two answers together and leaves open which step counts as idle.
        director->CreationStep = step;
        EXPECT_EQ(Game::SessionParts::IsCreationIdle(session), director->IsCreationIdle()) << step;
    }
}

}
