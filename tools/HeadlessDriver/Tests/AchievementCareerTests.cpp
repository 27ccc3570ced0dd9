// Achievements in a running game: a seeded career with the achievement
// manager bound unlocks the same achievements at the same weeks in two runs
// on fresh data folders, and after a restart on the same folder the
// persistent record lists them in unlock order and the next check unlocks
// none of them again.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <stdlib.h>

#include "game/flow/DirectorSeams.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/SaveManager.h"
#include "game/services/social/AchievementManager.h"
#include "game/services/social/SocialService.h"
#include "tools/HeadlessDriver/DriverOptions.h"
#include "tools/HeadlessDriver/Tests/CareerWorld.h"

namespace AchievementCareerTestsFile
{

namespace
{
    using Unlocks = std::vector<std::pair<std::string, int64_t>>;

    // The manager as the director reaches it, noting each unlock with its week.
    class NotingAchievements final : public Game::IAchievementManager
    {
        MRT_CLASS(NotingAchievements, Game::IAchievementManager)
    public:
        mrt::Ref<Game::AchievementManager> manager;
        // Held by reference, so the company outlives its career and the test can check it again
        // after the run.
        mrt::Ref<Game::Company> company;
        Unlocks unlocks;
        // Passes the question on to the real manager and copies its typed definitions into the
        // list of plain objects the interface asks for. It also remembers the company, because
        // Unlock is handed no company to read the week from.
        mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>> GetNewlyMet(Game::Company* c) override
        {
            company = mrt::Ref<Game::Company>(c);
            auto out = mrt::New<mrt::List<mrt::Ref<mrt::Object>>>();
            const auto met = manager->GetNewlyMetDefinitions(c);
            for (const auto& a : *met)
                out->Add(a);
            return out;
        }
        void Unlock(const mrt::Ref<mrt::Object>& definition) override
        {
            const auto a = mrt::As<Game::Achievement>(definition);
            // The week is that of the company last asked about: an unlock in its week 53 is noted
            // as the id with 53. An unlock with no GetNewlyMet before it gets -1.
            unlocks.push_back({mrt::ToUtf8(a->id), company ? static_cast<int64_t>(company->week) : -1});
            manager->Unlock(a);
        }
    };

    class AchievementCareerTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            // The registry outlives a single test, so the class is registered only if the assembly
            // is not there yet.
            if (mrt::Registry::Get().FindAssembly("AchievementCareerTests.dll") == nullptr)
                mrt::Registry::Get().AddAssembly("AchievementCareerTests.dll").Register<NotingAchievements>("AchievementCareerTests", "NotingAchievements");
        }
        void TearDown() override
        {
            // The data folder is a static setting. It is cleared before the folders go, so that no
            // later test inherits a path that has been removed.
            Game::FileStore::DataFolder.clear();
            for (const std::string& f : folders)
            {
                // With an error code remove_all reports a failure instead of throwing, so the
                // remaining folders and the base TearDown still get their turn.
                std::error_code ec;
                std::filesystem::remove_all(f, ec);
            }
            EngineFixture::TearDown();
        }
        std::string NewFolder()
        {
            // mkdtemp writes the unique name over the X's, so this has to be a writable array and
            // holds the real path afterwards.
            char pattern[] = "/tmp/vz-achievement-career-XXXXXX";
            EXPECT_NE(mkdtemp(pattern), nullptr);
            folders.push_back(pattern);
            return pattern;
        }
        // Builds a manager with a save manager of its own. The data folder has to be set before
        // the call, as both callers do.
        static mrt::Ref<Game::AchievementManager> Manager()
        {
            auto manager = mrt::New<Game::AchievementManager>();
            manager->saveManager = mrt::New<Game::SaveManager>();
            manager->saveManager->Initialize();
            manager->genres = mrt::New<Game::GameGenres>();
            manager->social = mrt::New<Game::GameCenterService>();
            return manager;
        }
        // A seeded career on the data folder with the manager bound.
        mrt::Ref<NotingAchievements> Play(const std::string& folder)
        {
            // Stays set after the return: the next Play or the restart has to point it at its own
            // folder.
            Game::FileStore::DataFolder = folder;
            auto noting = mrt::New<NotingAchievements>();
            noting->manager = Manager();
            driver::DriverOptions options;
            options.seed = 1;
            options.years = 6;
            DriverTest::PlayCareer(options, nullptr,
                                   [&](DriverTest::CareerWorld& world, driver::HeadlessDriver&) {
                                       // The director exists only once the career runs, so the
                                       // binding happens in this callback. The comparison makes it
                                       // happen once per director, and the manager then takes the
                                       // genres from the career's own container.
                                       if (world.director->Achievements != noting)
                                       {
                                           noting->manager->genres = world.container->Resolve<Game::GameGenres>();
                                           world.director->Achievements = noting;
                                       }
                                       // False lets the career play on to its full six years.
                                       return false;
                                   },
                                   std::string(VZ_SOURCE_DIR) + "/data/game");
            return noting;
        }
        std::vector<std::string> folders;
    };
}

TEST_F(AchievementCareerTest, ASeededCareerUnlocksAlikeAndARestartKeepsTheRecord)
{
    const std::string first = NewFolder();
    const mrt::Ref<NotingAchievements> a = Play(first);
    const mrt::Ref<NotingAchievements> b = Play(NewFolder());
    // Two empty lists would compare equal, so the comparison below means something only if there
    // were unlocks.
    ASSERT_FALSE(a->unlocks.empty()) << "the career unlocks something";
    for (const auto& [id, week] : a->unlocks)
        std::printf("  unlocked %s at week %lld\n", id.c_str(), static_cast<long long>(week));
    // Compares ids, weeks and order together.
    EXPECT_EQ(a->unlocks, b->unlocks);

    // A restart on the first run's folder.
    Game::FileStore::DataFolder = first;
    const mrt::Ref<Game::AchievementManager> restarted = Manager();
    restarted->genres = a->manager->genres;
    std::vector<std::string> recorded;
    const auto unlocks = restarted->saveManager->GetAchievementData()->unlocks;
    for (const auto& u : *unlocks)
        recorded.push_back(mrt::ToUtf8(u->id));
    std::vector<std::string> order;
    for (const auto& [id, week] : a->unlocks)
        order.push_back(id);
    EXPECT_EQ(recorded, order);
    ASSERT_TRUE(a->company);
    // The same company at the end of its career is asked about again, so only the record read from
    // the folder can hold back what it already unlocked. Definitions not unlocked before may still
    // turn up here.
    const auto again = restarted->GetNewlyMetDefinitions(a->company.Get());
    for (const auto& definition : *again)
        for (const std::string& id : order)
            EXPECT_NE(mrt::ToUtf8(definition->id), id);
}

}
