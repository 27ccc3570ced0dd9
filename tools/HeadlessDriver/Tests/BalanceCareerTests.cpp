// Whole careers on the shipped content, played by the headless driver's
// strategies from their seeds: the balance the game is tuned for.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/AppShell/Clock.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/data/ResearchItem.h"
#include "tools/HeadlessDriver/HeadlessDriver.h"
#include "tools/HeadlessDriver/Tests/CareerWorld.h"

using driver::Strategy;

namespace
{
    const std::string& ContentFolder()
    {
        static const std::string s_Folder = std::string(VZ_SOURCE_DIR) + "/data/game";
        return s_Folder;
    }

    class BalanceCareerTest : public EngineTest::EngineFixture
    {
    };
}

TEST_F(BalanceCareerTest, Trace)
{
    appshell::UseSteppedClock();
    driver::ReadGameTimeFromProcessClock(true);
    driver::SeedRandomSources(1);
    DriverTest::CareerWorld world(nullptr, ContentFolder());
    driver::DriverOptions o;
    o.years = 2;
    driver::HeadlessDriver drive(o);
    drive.Attach(world.director);
    world.director->StartClock();
    int64_t lastWeek = -1;
    for (int frame = 0; frame < 2000 && !drive.IsFinished(); ++frame)
    {
        drive.Decide();
        appshell::StepClock(0.5);
        world.director->UpdateTime();
        Game::GameDirector& d = *world.director;
        if (d.Company && static_cast<int64_t>(d.Company->week) != lastWeek)
        {
            lastWeek = static_cast<int64_t>(d.Company->week);
            const auto& item = d.CurrentDevelopmentItem;
            std::printf("week %lld step %d project %d item %s progress %.3f pending %d cash %.0f paused %d queue %d\n", (long long)lastWeek, d.CreationStep,
                        d.Company->currentProject ? 1 : 0, item && item->Id ? item->Id->ToUtf8().c_str() : "-", item ? item->Progress : -1.0,
                        d.PendingDevelopmentItems ? d.PendingDevelopmentItems->Count() : -1, d.Company->cash, d.IsPausedByInterface ? 1 : 0,
                        d.Company->notificationQueue ? d.Company->notificationQueue->Count() : -1);
        }
    }
    drive.Detach();
    driver::ReadGameTimeFromProcessClock(false);
}

TEST_F(BalanceCareerTest, Probe)
{
    const char* seedsText = std::getenv("VZ_PROBE_SEEDS");
    const char* yearsText = std::getenv("VZ_PROBE_YEARS");
    const char* strategyText = std::getenv("VZ_PROBE_STRATEGY");
    const int seeds = seedsText ? std::atoi(seedsText) : 1;
    const int years = yearsText ? std::atoi(yearsText) : 30;
    const Strategy strategy = strategyText ? *driver::ParseStrategy(strategyText) : Strategy::Default;
    for (int seed = 1; seed <= seeds; ++seed)
    {
        driver::DriverOptions o;
        o.seed = static_cast<uint32_t>(seed);
        o.years = years;
        o.strategy = strategy;
        const auto start = std::chrono::steady_clock::now();
        const DriverTest::CareerRun run = DriverTest::PlayCareer(o, nullptr, ContentFolder());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s  (%.2f s, %lld frames)\n", run.summary.ToText().c_str(), seconds, static_cast<long long>(run.frames));
    }
}
