/*
 * Runs the game's achievement service against the engine-backed platform and the local kit, from
 * sign-in through reporting to loading. The fixture builds a chain of backend, platform and
 * service over one temporary folder, and a test can call Stop and Start midway to act as a second
 * launch that finds what the first one wrote. Answers arrive through the platform's queue, so a
 * test makes a request, drains the queue and then reads what its callback stored.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <unistd.h>

#include "game/services/save/Tests/PlatformServiceTestSupport.h"
#include "game/services/social/SocialService.h"
#include "game/services/social/Tests/SocialBackends.h"

namespace EngineSocialSeamTestsFile
{
    using Game::AchievementIdTable;
    using Game::GameCenterService;
    using Game::PlatformAchievement;
    using PlatformServiceTest::S;
    namespace fs = std::filesystem;

    // The game's service over the engine's social platform over the local
    // kit, whose store is the data folder's achievements file.
    class EngineSocialSeamTest : public PlatformServiceTest::Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            // The process id keeps test processes that run side by side out of one another's
            // folder; the removal below clears leftovers from an earlier process with the same id.
            folder = fs::temp_directory_path() / ("vz-social-seam-" + std::to_string(::getpid()));
            fs::remove_all(folder);
            fs::create_directories(folder);
            Start();
        }
        void TearDown() override
        {
            // The backend's destructor waits for the kit to go idle, so the folder is deleted
            // after the kit has finished with it.
            Stop();
            fs::remove_all(folder);
            Fixture::TearDown();
        }

        // A run of the game: a fresh engine state over the same data folder.
        void Start()
        {
            // Stop has to come before a second Start. This assignment builds the new backend
            // before it destroys the old one, whose destructor would then uninstall the new kit.
            engine = std::make_unique<SocialBackendsForTests::EngineBackend>(
                folder.string(), std::vector<socialkit::AchievementDescription>{{"native.first_hit", "First hit", "", "", false, 10},
                                                                                {"native.retired", "Retired", "", "", false, 10}});
            kit = engine->kit;
            platform = engine->platform;
            service = mrt::New<GameCenterService>();
            service->idMap = mrt::New<AchievementIdTable>();
            service->idMap->SetPlatformId(S("first_hit"), S("native.first_hit"));
            service->idMap->SetPlatformId(S("retired"), S("native.retired"));
            // The service gets a bare pointer; the shared_ptr in the fixture keeps the platform
            // alive, which is why Stop lets go of the service first.
            service->platform = platform.get();
        }
        void Stop()
        {
            service = nullptr;
            platform.reset();
            kit.reset();
            engine.reset();
        }

        // The callback writes to a local variable, so the queue is drained before returning. An
        // answer that has not come by then counts as false.
        bool SignIn()
        {
            bool signedIn = false;
            service->Authenticate([&](bool ok) { signedIn = ok; });
            platform->Queue().Drain();
            return signedIn;
        }

        fs::path folder;
        std::unique_ptr<SocialBackendsForTests::EngineBackend> engine;
        std::shared_ptr<socialkit::Kit> kit;
        std::shared_ptr<Game::EngineSocialPlatform> platform;
        mrt::Ref<GameCenterService> service;
    };

    TEST_F(EngineSocialSeamTest, ReportsUnlockInTheKitsFileAndTheNextRunLoadsThem)
    {
        ASSERT_TRUE(SignIn());
        EXPECT_TRUE(platform->IsAuthenticated());
        std::vector<bool> answers;
        service->ReportAchievement(S("first_hit"), [&](bool ok) { answers.push_back(ok); });
        EXPECT_TRUE(answers.empty()) << "the answer comes in a later frame";
        platform->Queue().Drain();
        EXPECT_EQ(answers, std::vector<bool>{true});
        EXPECT_EQ(kit->Completed(), std::set<std::string>{"native.first_hit"});
        const std::vector<std::string> requests = kit->Requests();
        EXPECT_NE(std::find(requests.begin(), requests.end(), "reportAchievements native.first_hit=100 banner"), requests.end())
            << "signing in turned the banner on";

        // The next run: the same file, read by a new kit.
        Stop();
        Start();
        ASSERT_TRUE(SignIn());
        std::vector<std::pair<std::string, bool>> loaded;
        service->LoadAchievements([&](mrt::Ref<mrt::List<mrt::Ref<PlatformAchievement>>> list) {
            for (const mrt::Ref<PlatformAchievement>& a : *list)
                loaded.push_back({mrt::ToUtf8(a->get_id()), a->completed});
        });
        platform->Queue().Drain();
        // The kit also has a description for native.retired, but nothing was reported for it, so
        // the list holds one entry.
        EXPECT_EQ(loaded, (std::vector<std::pair<std::string, bool>>{{"first_hit", true}}));

        // Reporting it again asks the kit nothing: the platform's cache has it at 100.
        answers.clear();
        const size_t before = kit->Requests().size();
        service->ReportAchievement(S("first_hit"), [&](bool ok) { answers.push_back(ok); });
        platform->Queue().Drain();
        // False here means that no new report was made, not that the achievement is still locked.
        EXPECT_EQ(answers, std::vector<bool>{false});
        EXPECT_EQ(kit->Requests().size(), before);
    }

    TEST_F(EngineSocialSeamTest, BeforeSignInReportsFailAndResetsAreRefused)
    {
        std::vector<bool> answers;
        service->ReportAchievement(S("first_hit"), [&](bool ok) { answers.push_back(ok); });
        EXPECT_TRUE(answers.empty());
        platform->Queue().Drain();
        EXPECT_EQ(answers, std::vector<bool>{false});
        service->ResetAchievements([&](bool ok) { answers.push_back(ok); });
        platform->Queue().Drain();
        EXPECT_EQ(answers, (std::vector<bool>{false, false}));
        // The absent file shows that neither call wrote to the kit's store.
        EXPECT_FALSE(fs::exists(folder / "achievements.json"));
    }
}
