/*
 * Builds a complete game through GameWorld and checks how its services are joined and that they
 * are freed with it. Substitutes are named first, Build then makes the composition, and the
 * director starts and runs a game in it. The first test drives the weeks with the application's
 * clock; the second processes one week directly and then lets the world end.
 */
#include <gtest/gtest.h>

#include "Platform/AppShell/Clock.h"
#include "game/flow/GameDirector.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/data/SaveStore.h"
#include "game/model/staff/StaffViews.h"
#include "game/rules/SalesSimulator.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/services/ServiceDefaults.h"
#include "testing/GameWorld.h"

namespace
{
    using GameWorldTest = EngineTest::EngineFixture;
}

TEST_F(GameWorldTest, TheWorldIsTheInstallersCompositionWithItsSubstitutesOverTheSeams)
{
    const mrt::Ref<Game::MemorySaveStore> saves = mrt::New<Game::MemorySaveStore>();
    GameTest::GameWorld world;
    // No office scene and no figures' assets: the staff go without views.
    world.Substitute<Game::ISaveStore>(saves).Substitute<Game::IViewRegistry>(mrt::New<Game::NoViews>()).Build();
    ASSERT_TRUE(world.director);
    EXPECT_EQ(world.director, world.Get<Game::GameDirector>()) << "the director is the composition's one";
    EXPECT_EQ(world.director->WeeklyProcessor, world.Get<Game::WeeklyProcessor>());
    // The cast brings both sides to the same interface pointer, so this compares identity: the
    // director must hold the very store passed in, not another store of the same class.
    EXPECT_EQ(world.director->Saves.Get(), static_cast<Game::ISaveStore*>(saves.Get())) << "the substitute in the installer's place";
    EXPECT_EQ(world.Get<Game::WeeklyProcessor>()->Sales.Lock(), world.Get<Game::SalesSimulator>()) << "the services' links are made";
    // The composition is already made at this point, so a substitute could no longer reach the
    // services; the call must throw and not be silently ignored.
    EXPECT_THROW(world.Substitute<Game::ISaveStore>(saves), mrt::InvalidOperationException::Throwable) << "substitutes come before the build";

    world.director->NewGame();
    ASSERT_TRUE(world.director->Company);
    // The composition's clock drives the weeks: 4000 ms of game time each.
    world.director->StartClock();
    // Twenty steps of 0.5 seconds are 10000 ms, enough for two weeks of 4000 ms with 2000 ms over.
    // The check asks for at least week 2, not for an exact week.
    for (int frame = 0; frame < 20; ++frame)
    {
        appshell::StepClock(0.5);
        world.director->UpdateTimeFromProcessClock();
    }
    EXPECT_GE(world.director->Company->week, 2);
}

TEST_F(GameWorldTest, NothingTheWorldMadeOutlivesIt)
{
    // Declared outside the block so that they can be asked after the world is gone. Being weak,
    // they do not keep anything alive themselves.
    mrt::WeakRef<Game::GameDirector> director;
    mrt::WeakRef<Game::WeeklyProcessor> weekly;
    mrt::WeakRef<Game::Company> company;
    mrt::WeakRef<injection::Container> container;
    {
        GameTest::GameWorld world;
        world.Substitute<Game::IViewRegistry>(mrt::New<Game::NoViews>()).Build();
        world.director->NewGame();
        // A week is played so that links made while the game runs are covered too, not only those
        // made by Build.
        world.director->WeeklyProcessor->ProcessWeek(world.director->Company);
        director = world.director;
        weekly = world.director->WeeklyProcessor;
        company = world.director->Company;
        container = world.container;
    }
    // Objects that hold each other are not freed by reference counting alone, so the end of the
    // world has to break the ring. A new strong link that is not released there would show up
    // here.
    EXPECT_FALSE(director.Lock()) << "the director and its services hold each other until the world ends";
    EXPECT_FALSE(weekly.Lock());
    EXPECT_FALSE(company.Lock()) << "the company holds its director";
    EXPECT_FALSE(container.Lock());
}
