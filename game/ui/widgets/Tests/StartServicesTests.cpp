/*
 * Checks small services used around starting a game: a key-to-text table, the start options, a
 * notification trigger, the founder's default name, and the cost and unlock queries of the root
 * and the company. Several of them read the one AppRoot that Get returns, so a change made there
 * would outlast the test. The fixture therefore saves the platform account and puts it back, and
 * the cost test does the same for the selected features. The remaining tests work on objects they
 * create themselves.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/GameAssembly.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/messages/Notification.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/PlatformAccount.h"
#include "game/ui/widgets/StartServices.h"

namespace StartServicesTestsFile
{
    using namespace WidgetTest;
    using TallowinCommonCore::LogLevel;

    // A platform account whose alias the test sets directly. Until then the alias is null, which
    // stands for a player without a name.
    class Alias final : public Game::IPlatformAccount
    {
        MRT_CLASS(Alias, Game::IPlatformAccount)
    public:
        mrt::Ref<mrt::String> alias;
        mrt::Ref<mrt::String> GetPlayerAlias() override { return alias; }
    };

    class StartServicesTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            WidgetFixture::SetUp();
            // SetUp runs for each test, but the initializer of a function-local static runs once
            // per process, so the class is registered a single time.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<Alias>("StartServicesTests", "Alias");
                return true;
            }();
            (void)s_Registered;
            saved = Game::AppRoot::Get()->platformAccount;
        }
        void TearDown() override
        {
            // The account is put back before the base teardown, so a later test does not meet the
            // fake one.
            Game::AppRoot::Get()->platformAccount = saved;
            WidgetFixture::TearDown();
        }
        mrt::Ref<Game::IPlatformAccount> saved;
    };

    // A known key returns its text without an error. An unknown key returns null and logs exactly
    // one error.
    TEST_F(StartServicesTest, TheNameTableGivesTheTextOfAKeyAndLogsAnUnknownOne)
    {
        const mrt::Ref<Game::NameTable> table = UiObject("Names")->AddComponent<Game::NameTable>();
        table->Add(mrt::Str("look_a_3"), mrt::Str("looks/look_a_3.png"));
        EXPECT_EQ(mrt::ToUtf8(table->Lookup(mrt::Str("look_a_3"))), "looks/look_a_3.png");
        EXPECT_FALSE(table->Lookup(mrt::Str("look_c_1")));
        // ASSERT rather than EXPECT, because the next line reads the last log entry and needs one
        // to exist.
        ASSERT_EQ(Count(LogLevel::Error), 1);
        EXPECT_NE(logged.back().text.find("look_c_1"), std::string::npos) << "the error names the key";
    }

    // One set flag is enough for HasAnyChoice. ApplyTo must hand the company its own record, so
    // later edits to the options do not reach a company already set up.
    TEST_F(StartServicesTest, StartOptionsCountAnyChoiceAndTheCompanyTakesACopy)
    {
        const mrt::Ref<Game::StartOptions> options = UiObject("Options")->AddComponent<Game::StartOptions>();
        EXPECT_FALSE(options->HasAnyChoice());
        options->choices->extraFans = true;
        EXPECT_TRUE(options->HasAnyChoice());
        const mrt::Ref<Game::Company> company = mrt::New<Game::Company>();
        options->ApplyTo(*company);
        // Changing the holder after ApplyTo tells a copy from a shared record: a shared one would
        // now read false.
        options->choices->extraFans = false;
        const mrt::Ref<Game::StartChoices> taken = mrt::As<Game::StartChoices>(company->startChoices);
        ASSERT_TRUE(taken);
        EXPECT_TRUE(taken->extraFans) << "a copy, not the holder's record";
    }

    // Two sources can raise the flag: the text passed to Refresh and the company's notification
    // queue. An empty queue with a null text gives false.
    TEST_F(StartServicesTest, TheTriggerSeesQueuedNotificationsOrAPendingOne)
    {
        DirectorTest::DirectorWorld world;
        const mrt::Ref<Game::NotificationTrigger> trigger = UiObject("Trigger")->AddComponent<Game::NotificationTrigger>();
        trigger->gameDirector = world.director;
        trigger->Refresh(nullptr);
        EXPECT_FALSE(trigger->hasPending);
        trigger->Refresh(mrt::Str("pending"));
        EXPECT_TRUE(trigger->hasPending);
        world.company->notificationQueue->Add(mrt::New<Game::Notification>(mrt::Str("header")));
        trigger->Refresh(nullptr);
        EXPECT_TRUE(trigger->hasPending);
    }

    // A null alias and an empty one both fall back to the localized default; a filled one wins.
    // The name is read afresh on each call, since the alias changes between calls on the same
    // account.
    TEST_F(StartServicesTest, TheFounderNameIsTheSignedInAliasElseTheDefault)
    {
        DirectorTest::SetText(Game::NameDefaults::kFounderNameKey, "Founder");
        const mrt::Ref<Alias> account = mrt::New<Alias>();
        Game::AppRoot::Get()->platformAccount = account;
        EXPECT_EQ(mrt::ToUtf8(Game::NameDefaults::GetFounderName()), "Founder");
        account->alias = mrt::String::Empty();
        EXPECT_EQ(mrt::ToUtf8(Game::NameDefaults::GetFounderName()), "Founder") << "an empty alias is no name";
        account->alias = mrt::Str("Ada");
        EXPECT_EQ(mrt::ToUtf8(Game::NameDefaults::GetFounderName()), "Ada");
    }

    // Without a project the prices simply add up: 5000 + 2000 = 7000. With a project that already
    // holds the first item, what remains is the second item's price for that project.
    TEST_F(StartServicesTest, TheSelectedFeaturesCostLeavesOutWhatTheProjectHoldsAndTheUnlocksReadTheResearch)
    {
        const mrt::Ref<Game::AppRoot>& root = Game::AppRoot::Get();
        // This local hides the fixture's member of the same name, which still holds the platform
        // account for TearDown. The EXPECT checks below do not leave the function on failure, so
        // the list is put back at the end.
        const auto saved = root->get_SelectedFeatures();
        root->set_SelectedFeatures(mrt::New<mrt::List<mrt::Ref<Game::ResearchItem>>>());
        const auto priced = [](double price) {
            const auto item = mrt::New<Game::ResearchItem>();
            item->PriceOverride = price;
            return item;
        };
        const auto held = priced(5000);
        root->get_SelectedFeatures()->Add(held);
        root->get_SelectedFeatures()->Add(priced(2000));
        EXPECT_EQ(root->GetSelectedFeaturesCost(nullptr), 7000.0);
        const mrt::Ref<Game::GameProject> project = mrt::New<Game::GameProject>();
        project->valuedResearch = mrt::New<mrt::List<mrt::Ref<Game::ResearchItem>>>();
        project->valuedResearch->Add(held);
        // Index 1 is the item priced 2000, since the held one was added first.
        EXPECT_EQ(root->GetSelectedFeaturesCost(project.Get()), (*root->get_SelectedFeatures())[1]->PriceForProject(project.Get()));
        root->set_SelectedFeatures(saved);

        const mrt::Ref<Game::Company> company = mrt::New<Game::Company>();
        EXPECT_FALSE(company->IsMorePlatformsUnlocked());
        const auto item = mrt::New<Game::ResearchItem>();
        // The unlock is found by item id in the researched list. The other option stays locked, so
        // one researched item does not open both.
        item->Id = mrt::Str(Game::Company::kMorePlatformsItemId);
        company->researched->Add(item);
        EXPECT_TRUE(company->IsMorePlatformsUnlocked());
        EXPECT_FALSE(company->IsProjectOptionUnlocked());
    }
}
