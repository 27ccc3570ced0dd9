/*
 * Runs the installer against a complete game world with in-memory saves and no staff views. SetUp
 * builds the world, adds the installer as a component and injects it from the world's container,
 * which CreateCompany needs. The tests then create a company and read the results from it, from
 * the director or from games made by AddGames and CreateGame. Drawn values are checked for
 * identity only where the list has a single element, since the random source decides the rest. The
 * last test calls the debug set-up directly, to pin down what CreateCompany builds on.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "game/flow/GameDirector.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/SaveStore.h"
#include "game/services/ServiceDefaults.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/StaffViews.h"
#include "game/rules/TutorialController.h"
#include "game/services/testing/TestCompanyInstaller.h"
#include "testing/GameWorld.h"

namespace TestCompanyInstallerTestsFile
{
    using Game::Company;
    using Game::GameProject;
    using Game::TestCompanyInstaller;

    // A null string gets its own text, so a comparison can tell it from an empty one.
    std::string T(const mrt::Ref<mrt::String>& s) { return s ? mrt::ToUtf8(s) : "<null>"; }

    class TestCompanyInstallerTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // The engine fixture starts first and, in TearDown, goes down last, after the
            // installer reference and the world that depend on it.
            EngineFixture::SetUp();
            // No office scene: the debug staff go without views.
            world.Substitute<Game::ISaveStore>(mrt::New<Game::MemorySaveStore>())
                .Substitute<Game::IViewRegistry>(mrt::New<Game::NoViews>())
                .Build();
            // AddComponent alone leaves the injected fields empty; without the Inject call after
            // it CreateCompany would throw.
            installer = NewGameObject("TestCompany")->AddComponent<TestCompanyInstaller>();
            world.container->Inject(installer);
        }
        void TearDown() override
        {
            installer = nullptr;
            world.TearDown();
            EngineFixture::TearDown();
        }
        GameTest::GameWorld world;
        mrt::Ref<TestCompanyInstaller> installer;
    };

    TEST_F(TestCompanyInstallerTest, InstallingBindsTheInstallerItself)
    {
        // A second container, apart from the world's, so that the bindings in it come from this
        // test alone.
        auto target = mrt::New<injection::Container>();
        // What the installer is injected with, as the scene's other installers bind it.
        // The session is bound under its seam; the others under their own class.
        const std::pair<mrt::Ref<mrt::Object>, mrt::ClassInfo*> services[] = {
            {installer->appRoot, nullptr},        {installer->session, mrt::TypeOf<Game::IGameSession>::Get()},
            {installer->companyFactory, nullptr}, {installer->projectFactory, nullptr},
            {installer->hintSource, nullptr},     {installer->genreSource, nullptr}};
        for (const auto& [service, contract] : services)
        {
            // Stops the test before GetClass is called on a missing service.
            ASSERT_TRUE(service);
            // Made elsewhere already: handed over as they are, not injected again.
            target->Bind(contract ? contract : service->GetClass())
                .ToMethod([service](const injection::InjectionContext&) { return service; })
                .Single();
        }
        // InstallBindings works on the container set here, so it has to be set first.
        installer->set_TargetContainer(target);
        installer->InstallBindings();
        EXPECT_EQ(target->Resolve<TestCompanyInstaller>(), installer);
        EXPECT_EQ(target->Resolve<TestCompanyInstaller>(), installer) << "one instance for every request";
        EXPECT_FALSE(installer->get_TargetContainer()) << "the target is let go once installed";
    }

    TEST_F(TestCompanyInstallerTest, TheTestCompanyIsRichHasTheDebugSetUpAndHasSeenEveryHint)
    {
        // Kept so that the test can show the running company was replaced and not altered in
        // place.
        const mrt::Ref<Company> before = world.director->Company;
        const mrt::Ref<Company> company = installer->CreateCompany();
        ASSERT_TRUE(company);
        EXPECT_NE(company, before);
        EXPECT_EQ(world.director->Company, company) << "the director plays the new company";
        EXPECT_EQ(T(company->name), "Test Company");
        EXPECT_EQ(company->week, 1.0);
        EXPECT_EQ(company->cash, 10000000.0) << "set after the debug set-up, which would leave 500,000";
        EXPECT_EQ(company->researchPoints, 1000);
        ASSERT_TRUE(company->randomSeed.HasValue());
        EXPECT_EQ(company->randomSeed.Value(), 1);
        EXPECT_TRUE(company->id && company->id->Length() > 0);
        EXPECT_EQ(company->officeLevel, 2) << "the application root's debug set-up ran";
        // A lower bound, because the two debug staff are added to whatever staff the new company
        // starts with.
        EXPECT_GE(company->staff->Count(), 2);

        ASSERT_TRUE(world.director->Tutorial && world.director->Tutorial->Hints);
        const auto hints = world.director->Tutorial->Hints->GetAll();
        ASSERT_GT(hints->Count(), 0);
        std::set<std::string> seen;
        for (const auto& id : *company->seenHints)
            seen.insert(T(id));
        for (const auto& hint : *hints)
            EXPECT_TRUE(seen.count(T(hint->Id))) << T(hint->Id);
        // The set has dropped repeated ids. Given distinct hint ids, equal sizes mean that nothing
        // beyond the hints was marked as seen.
        EXPECT_EQ(static_cast<int32_t>(seen.size()), hints->Count());
    }

    TEST_F(TestCompanyInstallerTest, GeneratedGamesCountTheirScoreAndWeekFromTheirIndex)
    {
        const mrt::Ref<Company> company = installer->CreateCompany();
        // The new company's own count is the base for the indexing below, so the test does not
        // assume an empty history.
        const int32_t released = company->releasedGames->Count();
        installer->AddGames(company, 0);
        EXPECT_EQ(company->releasedGames->Count(), released);

        // Thirteen is the smallest count that reaches index 12, where the score wraps.
        installer->AddGames(company, 13);
        ASSERT_EQ(company->releasedGames->Count(), released + 13);
        struct Case
        {
            int32_t index;
            double score;
        };
        // The first index, the last before the wrap and the wrap itself: 0 % 12 = 0, 11 % 12 = 11
        // and 12 % 12 = 0.
        for (const Case& c : {Case{0, 0.0}, Case{11, 11.0}, Case{12, 0.0}})
        {
            const mrt::Ref<GameProject>& game = (*company->releasedGames)[released + c.index];
            EXPECT_EQ(T(game->id), "test_game_" + std::to_string(c.index));
            EXPECT_EQ(game->releaseWeek, c.index);
            EXPECT_EQ(game->score, c.score);
            ASSERT_EQ(game->reviews->Count(), 5);
            for (const auto& review : *game->reviews)
                EXPECT_EQ(review->score, c.score);
            EXPECT_EQ(game->designPoints, 12);
            EXPECT_EQ(game->techPoints, 5);
            EXPECT_TRUE(game->salesEnded);
            EXPECT_EQ(game->details->contributionTotal, 10000.0);
            // Every member's contribution is the base a thousandfold.
            EXPECT_EQ(game->details->contributions->Count(), company->staff->Count());
            for (const auto& member : *company->staff)
            {
                // Starts at 0, so a failed lookup also fails the comparison below.
                double value = 0;
                EXPECT_TRUE(game->details->contributions->TryGetValue(member->id, value));
                EXPECT_EQ(value, 10000000.0);
            }
        }
    }

    TEST_F(TestCompanyInstallerTest, ACompanyWithoutPlatformsOrTopicsGetsEmptyEntries)
    {
        const mrt::Ref<Company> company = installer->CreateCompany();
        // Emptied after creation because the company may come with platforms and topics of its
        // own.
        company->ownPlatforms->Clear();
        if (company->gameData && company->gameData->topics)
            company->gameData->topics->Clear();
        // Called directly, so the game is not added to the company's released games and no
        // templates are passed.
        const mrt::Ref<GameProject> game = TestCompanyInstaller::CreateGame(installer->projectFactory, installer->genreSource, nullptr, company, 3);
        // The platform list has one null entry, not zero entries: the draw that found nothing is
        // still added.
        ASSERT_EQ(game->platforms->Count(), 1);
        EXPECT_FALSE((*game->platforms)[0]);
        EXPECT_FALSE(game->topic);
        EXPECT_EQ(game->valuedResearch->Count(), 0) << "no templates, no research";

        // With one platform and one topic, those are the ones drawn.
        auto platform = mrt::New<Game::Platform>();
        company->ownPlatforms->Add(platform);
        auto topic = mrt::New<Game::Topic>();
        ASSERT_TRUE(company->gameData);
        if (!company->gameData->topics)
            company->gameData->topics = mrt::New<mrt::List<mrt::Ref<Game::Topic>>>();
        company->gameData->topics->Add(topic);
        // With one element in the list the draw can only return index 0, so the random source does
        // not affect the outcome for platform and topic.
        const mrt::Ref<GameProject> drawn = TestCompanyInstaller::CreateGame(installer->projectFactory, installer->genreSource, nullptr, company, 4);
        EXPECT_EQ((*drawn->platforms)[0], platform);
        EXPECT_EQ(drawn->topic, topic);
        EXPECT_TRUE(drawn->genre) << "a genre of the game's six";
    }

    TEST_F(TestCompanyInstallerTest, ResearchIsCopiedFromTheThreeTemplateListsInOrder)
    {
        auto templates = mrt::New<Game::TestResearchTemplates>();
        // Two ids in the first list and one in each of the others show both the order within a
        // list and the order of the lists.
        const char* ids[] = {"a1", "a2", "b1", "c1"};
        auto item = [](const char* id) {
            auto r = mrt::New<Game::ResearchItem>();
            r->Id = mrt::Str(id);
            // Differs from the kind the copy is given, so a shared or fully copied template would
            // be noticed.
            r->Kind = mrt::Str("original");
            return r;
        };
        templates->first->Add(item(ids[0]));
        templates->first->Add(item(ids[1]));
        templates->second->Add(item(ids[2]));
        templates->third->Add(item(ids[3]));
        // AddGames reads this field when it is called, so it is set beforehand.
        installer->researchTemplates = templates;
        const mrt::Ref<Company> company = installer->CreateCompany();
        installer->AddGames(company, 1);
        const auto& research = (*company->releasedGames)[company->releasedGames->Count() - 1]->valuedResearch;
        ASSERT_EQ(research->Count(), 4);
        for (int32_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(T((*research)[i]->Id), ids[i]);
            EXPECT_EQ(T((*research)[i]->Kind), "researched") << "a new item, not the template";
            EXPECT_EQ(T((*research)[i]->Category), "test");
        }
        EXPECT_NE((*research)[0], (*templates->first)[0]);
    }

    TEST_F(TestCompanyInstallerTest, DisablingSwitchesTheBehaviourOffAndTheTransformIsKept)
    {
        TestCompanyInstaller::DisableBehaviour(installer);
        EXPECT_FALSE(installer->get_enabled());
        TestCompanyInstaller::DisableBehaviour(nullptr);
        const auto transform = installer->GetCachedComponent();
        EXPECT_TRUE(transform);
        EXPECT_EQ(installer->GetCachedComponent(), transform);
    }

    // The application root's debug set-up of the running company.
    TEST_F(TestCompanyInstallerTest, TheDebugSetUpGivesTheCompanyItsCashStaffAndOffice)
    {
        world.director->NewGame();
        const mrt::Ref<Company> company = world.director->Company;
        // The debug staff are appended, so the earlier count is the index of the first of them and
        // the next index holds the second.
        const int32_t staffBefore = company->staff->Count();
        Game::AppRoot::Get()->SetUpDebugCompany();
        // CreateCompany replaces this amount with its own 10,000,000.
        EXPECT_EQ(company->cash, 500000.0);
        EXPECT_EQ(company->officeLevel, 2);
        ASSERT_EQ(company->staff->Count(), staffBefore + 2);
        EXPECT_EQ(T((*company->staff)[staffBefore]->id), "debug_staff_a");
        EXPECT_EQ(T((*company->staff)[staffBefore + 1]->id), "debug_staff_b");
        EXPECT_EQ(T((*company->staff)[0]->name), "Ada Debug");
    }
}
