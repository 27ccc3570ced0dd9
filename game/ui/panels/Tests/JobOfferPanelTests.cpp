/*
 * Exercises the panel that lists jobs from two providers, lets the player pick one and hands the
 * confirmed one to the running game. The fixture puts countable stub providers on the director's
 * board, and a test tunes them before it opens the panel. The argument given to Open decides which
 * provider's jobs fill the offers; taps change the selection, and Confirm or the back key closes
 * the list. Checks on the state after a close come one frame later. Rows are examined only in the
 * tests that give the panel prefabs and a list parent.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/ManagedRuntime/Box.h"
#include "testing/TestClasses.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/rules/ProjectContractProvider.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/ui/GameUiController.h"
#include "game/ui/lists/OfferEntryView.h"
#include "game/ui/lists/PlatformEntryView.h"
#include "managed/ui/Core/Image.h"
#include "game/ui/panels/JobOfferPanel.h"
#include "game/ui/panels/Tests/DevelopmentPanelSupport.h"

namespace JobOfferPanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::Contract;
    using Game::ContractList;
    using Game::JobOfferPanel;

    // Offers named after the provider, as many as it is given.
    class NamedOffers final : public Game::ContractProvider
    {
        MRT_CLASS(NamedOffers, Game::ContractProvider)
    public:
        // Read anew on every GetOffers call, so a test can change it between two openings. Zero
        // yields an empty list, not a null one.
        int32_t count = 0;
        // Null unless a test sets it; the project contract category is what makes the panel use
        // the detailed row.
        mrt::Ref<mrt::String> category;
        // Ignores both arguments and builds fresh contracts on each call, so offers from two
        // openings are different objects even when their titles match. With Id "work" and count 2
        // it gives work0 paying 1000 and work1 paying 2000.
        mrt::Ref<ContractList> GetOffers(Game::Company*, int32_t) override
        {
            auto list = mrt::New<ContractList>();
            for (int32_t i = 0; i < count; ++i)
            {
                auto offer = mrt::New<Contract>();
                offer->Title = mrt::Str(mrt::ToUtf8(Id) + std::to_string(i));
                offer->Payment = 1000 * (i + 1);
                offer->Category = category;
                list->Add(offer);
            }
            return list;
        }
    };

    // Buys the platform at once: it joins the company's own.
    class BuyingPurchase final : public Game::IPlatformPurchase
    {
        MRT_CLASS(BuyingPurchase, Game::IPlatformPurchase)
    public:
        // Must be set together with the platform before Ask runs, since both are dereferenced
        // there without a check.
        mrt::Ref<Game::Company> company;
        mrt::Ref<Game::Platform> platform;
        // Counts every question, including those answered with no.
        int asked = 0;
        // Answers before it returns, so a test can check the outcome right after the click, with
        // no frames in between.
        void Ask(const mrt::Ref<mrt::String>& name, mrt::Function<void(bool)> answer) override
        {
            ++asked;
            // The match is on the platform's name, not its id; another name is answered with false
            // and adds nothing.
            const bool bought = mrt::String::Equals(name, platform->name);
            if (bought)
                company->ownPlatforms->Add(platform);
            // Comes after the platform has joined the company, so a callback that looks at
            // ownership already finds it there.
            answer(bought);
        }
    };

    // Gives each test an active panel bound to the JobOffer state, with two work jobs and one
    // project job on offer.
    class JobOfferPanelTest : public DevelopmentPanelFixture
    {
    protected:
        void SetUp() override
        {
            // Both stub classes are registered under the test's own assembly name before the base
            // SetUp and before the first mrt::New of either.
            TestClasses::Register("JobOfferPanelTest.dll", [](mrt::Assembly& a) { 
                a.Register<NamedOffers>("JobOfferPanelTest", "NamedOffers");
                a.Register<BuyingPurchase>("JobOfferPanelTest", "BuyingPurchase");
            });
            DevelopmentPanelFixture::SetUp();
            const auto board = director->GetContractProviders();
            // The Id becomes the stem of the job titles, which is how the tests tell from a title
            // which provider a job came from.
            work = mrt::New<NamedOffers>();
            work->Id = mrt::Str("work");
            work->count = 2;
            projects = mrt::New<NamedOffers>();
            projects->Id = mrt::Str("project");
            projects->count = 1;
            board->WorkProvider = work;
            board->ProjectProvider = projects;

            // The panel stays inactive while its game, board and button are filled in;
            // SetActive(true) follows, so whatever runs on activation finds them set.
            panel = NewPanel<JobOfferPanel>("JobOfferPanel", false);
            panel->runningGame = director;
            panel->contractBoard = director->GetContractBoard();
            const mrt::Ref<VE::GameObject> confirm = ButtonObject("ConfirmButton");
            confirm->get_transform()->SetParent(panel->get_transform(), false);
            panel->confirmButton = confirm->AddComponent<Game::ButtonWidget>();
            panel->get_gameObject()->SetActive(true);
            // Ties the panel to the state name that the tests later pass to Open and read back
            // through State.
            Machine(panel, Game::UiStateNames::JobOffer);
        }
        // The panel is let go before the base fixture takes down the world it points into.
        void TearDown() override
        {
            panel = nullptr;
            DevelopmentPanelFixture::TearDown();
        }
        // A row prefab (stored inactive) with every text, the platform block and its buy button.
        mrt::Ref<Game::OfferEntryView> OfferRowPrefab(const char* name, bool detailed)
        {
            const mrt::Ref<VE::GameObject> prefab = ButtonObject(name);
            prefab->AddComponent<Game::ButtonWidget>();
            // Both variants are handled through their common base from here on; a test tells them
            // apart by casting a row to OfferEntryViewVariant2.
            const mrt::Ref<Game::OfferEntryView> row = detailed ? mrt::Ref<Game::OfferEntryView>(prefab->AddComponent<Game::OfferEntryViewVariant2>())
                                                                : mrt::Ref<Game::OfferEntryView>(prefab->AddComponent<Game::OfferEntryViewVariant1>());
            // Walks the addresses of the ten text fields and gives each its own text object. A
            // text field added to the row later stays unset here until it joins this list.
            for (auto* field : {&row->nameText, &row->descriptionText, &row->amountAText, &row->amountBText, &row->figure1Text,
                                &row->figure2Text, &row->countText, &row->topicLineText, &row->detailsText, &row->percentText})
                *field = UiObject("Text", prefab)->AddComponent<MTX_CanvasText>();
            row->platformBlock = UiObject("Platform Block", prefab);
            // Starts hidden, so a test that finds the block active knows that the row itself
            // turned it on.
            row->platformBlock->SetActive(false);
            row->platformIcon = UiObject("Platform Icon", row->platformBlock)->AddComponent<VUI::Image>();
            row->platformLineText = UiObject("Platform Line", row->platformBlock)->AddComponent<MTX_CanvasText>();
            const mrt::Ref<VE::GameObject> buy = ButtonObject("BuyButton");
            // The button hangs inside the platform block but keeps its own active flag, and that
            // flag is what the purchase test reads.
            buy->get_transform()->SetParent(row->platformBlock->get_transform(), false);
            row->buyButton = buy->AddComponent<Game::ButtonWidget>();
            prefab->SetActive(false);
            return row;
        }
        // Joins the titles in list order, each followed by a space, so expected strings end in a
        // space and an empty list gives an empty string. The offers must exist, so the panel has
        // to be opened first.
        std::string Titles() const
        {
            std::string out;
            for (const auto& o : *panel->offers)
                out += mrt::ToUtf8(o->Title) + " ";
            return out;
        }

        // The stubs are kept as members so that a test can still change their count or category
        // after SetUp.
        mrt::Ref<NamedOffers> work;
        mrt::Ref<NamedOffers> projects;
        mrt::Ref<JobOfferPanel> panel;
    };

    // A boxed 0 lists the work jobs and a boxed 1 the projects, while no argument gives both with
    // the work jobs first. With two work jobs and one project that reads "work0 work1 project0 ".
    TEST_F(JobOfferPanelTest, TheModeChoosesTheOffersAndNoArgumentMeansModeTwo)
    {
        struct Case
        {
            mrt::Ref<mrt::Object> argument;
            const char* titles;
        };
        const Case cases[] = {
            {nullptr, "work0 work1 project0 "},
            {mrt::BoxValue<int32_t>(0), "work0 work1 "},
            {mrt::BoxValue<int32_t>(1), "project0 "},
        };
        for (const Case& c : cases)
        {
            Open(Game::UiStateNames::JobOffer, c.argument);
            EXPECT_EQ(Titles(), c.titles);
            // Leaves the list between cases, so each case is a real opening and not a repeat of
            // the current state.
            Open(Game::UiStateNames::InGame, nullptr);
        }
        projects->count = 0;
        Open(Game::UiStateNames::JobOffer, mrt::BoxValue<int32_t>(1));
        EXPECT_EQ(panel->offers->Count(), 0) << "a mode without offers shows an empty list";
        // Nothing is selected in an empty list, so Confirm shakes its button and the panel stays
        // open.
        panel->Confirm();
        EXPECT_TRUE(IsShaking(panel->confirmButton));
        EXPECT_EQ(State(), "JobOffer");
    }

    TEST_F(JobOfferPanelTest, ATapEnablesConfirmASecondReplacesItAndConfirmTakesThatJob)
    {
        // The pause is taken by hand before the opening, as the panel does not take it; closing
        // must release it all the same.
        director->PauseGame(true);
        Open(Game::UiStateNames::JobOffer, mrt::BoxValue<int32_t>(0));
        EXPECT_FALSE(panel->confirmButton->IsInteractable());
        panel->OnOfferClicked((*panel->offers)[0]);
        EXPECT_TRUE(panel->confirmButton->IsInteractable());
        // Only the last tap counts: after work0 and then work1, the job that runs has to be work1.
        panel->OnOfferClicked((*panel->offers)[1]);
        panel->Confirm();
        const auto running = director->GetActiveContract();
        // Asserted, because the next line dereferences the contract.
        ASSERT_TRUE(running);
        EXPECT_EQ(mrt::ToUtf8(running->Title), "work1");
        Frames(1);
        EXPECT_EQ(State(), "InGame");
        EXPECT_FALSE(panel->selectedOffer);
        EXPECT_FALSE(director->IsPausedBy(true)) << "the close gives back the dialog pause";
    }

    TEST_F(JobOfferPanelTest, TheBackKeyClosesWithoutTakingAJobAndAReopeningStartsWithoutASelection)
    {
        Open(Game::UiStateNames::JobOffer, nullptr);
        EXPECT_FALSE(director->IsPausedBy(true)) << "the list does not pause the game itself";
        panel->OnOfferClicked((*panel->offers)[0]);
        PressBack(*panel);
        Frames(1);
        EXPECT_EQ(State(), "InGame");
        EXPECT_FALSE(director->GetActiveContract());
        // The stub hands out new contracts here, so a selection kept from the first opening would
        // point at a job that is no longer in the list.
        Open(Game::UiStateNames::JobOffer, nullptr);
        EXPECT_FALSE(panel->selectedOffer);
        EXPECT_FALSE(panel->confirmButton->IsInteractable());
    }

    // The rows of the list: the simple row for a work contract, the
    // detailed one (with its platform block) for a client's game, numbered
    // through as one list; a tap on a row picks its job.
    TEST_F(JobOfferPanelTest, EachJobComesInTheRowOfItsFormAndATapPicksItsJob)
    {
        // Prefabs and list parent have to be in place before Open, which is when the rows are
        // built.
        panel->itemPrefab = OfferRowPrefab("Job Row", false);
        panel->detailedItemPrefab = OfferRowPrefab("Project Job Row", true);
        panel->listParent = UiObject("List", panel->get_gameObject())->get_transform();
        // Only the project stub gets the category; the work jobs keep none and so come in the
        // simple row.
        projects->category = mrt::Str(Game::WeeklyProcessor::kProjectContractCategory);
        Open(Game::UiStateNames::JobOffer, nullptr);
        ASSERT_EQ(RowsUnder(panel->filler, panel->listParent), 3);
        const auto& rows = *panel->filler->ItemsUnder(panel->listParent);
        for (size_t i = 0; i < rows.size(); ++i)
        {
            // The index runs on across both prefabs: ListItem0 and ListItem1 are work jobs, and
            // ListItem2 is the project.
            EXPECT_EQ(mrt::ToUtf8(rows[i]->get_gameObject()->get_name()), "ListItem" + std::to_string(i));
            EXPECT_EQ(static_cast<bool>(mrt::As<Game::OfferEntryViewVariant2>(rows[i])), i == 2) << i;
        }
        // Hides the fixture's provider of the same name for the rest of this test.
        const mrt::Ref<Game::OfferEntryView> work = mrt::As<Game::OfferEntryView>(rows[1]);
        EXPECT_EQ(mrt::ToUtf8(work->nameText->get_Text()), "work1");
        // The label holds the text key itself here, which shows which pattern the row asked for.
        EXPECT_EQ(mrt::ToUtf8(work->amountAText->get_Text()), "offer_row_amount_a") << "the pattern of the simple form";
        EXPECT_FALSE(work->platformBlock->get_activeSelf());
        const mrt::Ref<Game::OfferEntryView> client = mrt::As<Game::OfferEntryView>(rows[2]);
        EXPECT_TRUE(client->platformBlock->get_activeSelf());
        work->OnClick();
        EXPECT_EQ(panel->selectedOffer, (*panel->offers)[1]);
        EXPECT_TRUE(panel->confirmButton->IsInteractable());
        client->OnClick();
        EXPECT_EQ(panel->selectedOffer, (*panel->offers)[2]) << "a client's game without requirements is picked";
        PressBack(*panel);
        Frames(1);
        // Mode 1 has a single job, so the count falls from three to one; rows left over from the
        // first opening would raise it.
        Open(Game::UiStateNames::JobOffer, mrt::BoxValue<int32_t>(1));
        EXPECT_EQ(RowsUnder(panel->filler, panel->listParent), 1);
    }

    // What the row shows of a job, field by field.
    TEST_F(JobOfferPanelTest, AJobBecomesTheOfferItsRowShows)
    {
        const mrt::Ref<Contract> made = mrt::New<Contract>();
        Contract& client = *made;
        client.Category = mrt::Str(Game::WeeklyProcessor::kProjectContractCategory);
        client.Title = mrt::Str("Pirates / Action");
        client.Description = mrt::Str("Orbit wants this game.");
        client.Payment = 60000;
        client.Penalty = 72000;
        client.MinimumScore = 6;
        client.TopicId = mrt::Str("pirates");
        client.PlatformId = mrt::Str("handheld");
        client.ProjectTextA = mrt::Str("young");
        client.ProjectTextB = mrt::Str("casual");
        client.ProjectTermValue = 0.12;
        // The category alone separates the two forms: this contract carries the project one and
        // becomes "Project", while the second contract below has none and becomes "Work".
        const mrt::Ref<Game::Offer> detailed = JobOfferPanel::OfferOf(client);
        EXPECT_EQ(mrt::ToUtf8(detailed->kind), "Project");
        EXPECT_EQ(mrt::ToUtf8(detailed->nameKey), "Pirates / Action");
        EXPECT_EQ(mrt::ToUtf8(detailed->descriptionKey), "Orbit wants this game.");
        EXPECT_EQ(detailed->amountA, 60000);
        EXPECT_EQ(detailed->amountB, 72000);
        EXPECT_EQ(detailed->threshold, 6);
        EXPECT_EQ(mrt::ToUtf8(detailed->topicId), "pirates");
        EXPECT_EQ(mrt::ToUtf8(detailed->platformId), "handheld");
        // The two texts change places on the way: ProjectTextB lands in furtherTextA and
        // ProjectTextA in furtherTextB.
        EXPECT_EQ(mrt::ToUtf8(detailed->furtherTextA), "casual") << "the size, shown in lower case";
        EXPECT_EQ(mrt::ToUtf8(detailed->furtherTextB), "young") << "the audience";
        EXPECT_EQ(detailed->fraction, 0.12);

        const mrt::Ref<Contract> work = mrt::New<Contract>();
        Contract& job = *work;
        job.Title = mrt::Str("work_small_2");
        job.Description = mrt::Str("work_name_small_2");
        job.OfferAmountA = 14;
        job.OfferAmountB = 6;
        job.Payment = 11000;
        job.Penalty = -3000;
        job.TimeLimitWeeks = 4;
        const mrt::Ref<Game::Offer> simple = JobOfferPanel::OfferOf(job);
        EXPECT_EQ(mrt::ToUtf8(simple->kind), "Work");
        // For a work job the name comes from Description, whereas the client's game above takes
        // its name from Title.
        EXPECT_EQ(mrt::ToUtf8(simple->nameKey), "work_name_small_2");
        EXPECT_EQ(simple->figure1, 14);
        EXPECT_EQ(simple->figure2, 6);
        EXPECT_EQ(simple->count, 4);
        EXPECT_EQ(simple->amountA, 11000);
        // The sign is dropped: a penalty of -3000 becomes 3000, while the client's 72000 above was
        // positive already and stays as it is.
        EXPECT_EQ(simple->amountB, 3000) << "the penalty as the sum it costs";
        EXPECT_TRUE(mrt::String::IsNullOrEmpty(simple->platformId));
        job.Description = nullptr;
        EXPECT_EQ(mrt::ToUtf8(JobOfferPanel::OfferOf(job)->nameKey), "work_small_2") << "a job without a name key shows its title";
    }
}

namespace JobOfferPanelTestsFile
{
    // The side job's notification opens the list of mode 2: closing it, with
    // or without a job, takes the notification off the queue and runs its
    // completion once (left queued, it would open the list again at every
    // later presentation).
    TEST_F(JobOfferPanelTest, TheSideJobsNotificationLeavesTheQueueWhenTheListCloses)
    {
        // The round without a job has to come first. After the other round a contract is running,
        // and the check that none is active would fail.
        for (const bool take : {false, true})
        {
            const auto notice = mrt::New<Game::Notification>(mrt::Str("kind_model_notice"));
            director->Company->get_NotificationQueue()->Add(notice);
            int done = 0;
            // Here the argument is a notice and not a boxed mode, yet the list must hold the jobs
            // of both providers. The completion captures this round's counter by reference, so it
            // has to run within the round.
            Open(Game::UiStateNames::JobOffer, mrt::New<Game::NoticeArgs>(notice, [&done] { ++done; }));
            EXPECT_EQ(Titles(), "work0 work1 project0 ");
            if (take)
            {
                // Index 2 is project0, so the round that takes a job does so with one from the
                // second provider.
                panel->OnOfferClicked((*panel->offers)[2]);
                panel->Confirm();
            }
            else
                PressBack(*panel);
            Frames(1);
            EXPECT_EQ(State(), "InGame");
            EXPECT_FALSE(director->Company->get_NotificationQueue()->Contains(notice)) << take;
            // Exactly one: zero would mean that the close skipped the completion, and two that it
            // ran again.
            EXPECT_EQ(done, 1) << take;
            EXPECT_EQ(static_cast<bool>(director->GetActiveContract()), take);
        }
    }
}

namespace JobOfferPanelTestsFile
{
    // A client's game from the real provider that wants a platform the
    // company lacks: its row refuses the pick and offers the purchase; once
    // the platform is bought from the row, the row is picked.
    TEST_F(JobOfferPanelTest, AClientsGameOnAPlatformTheCompanyLacksIsPickedOnlyOnceItIsBought)
    {
        const mrt::Ref<Game::Platform> handheld = world->AddPlatform("handheld", "1/1/1", "0/0/0", 3000);
        // Available but not among the company's own platforms, which is the state in which a row
        // can offer the purchase.
        company->availablePlatforms->Add(handheld);
        company->cash = 100000;
        company->randomSeed = 11;
        const auto board = director->GetContractProviders();
        auto provider = mrt::New<Game::ProjectContractProvider>();
        provider->Board = board;
        provider->Weekly = world->weekly;
        provider->Platforms = world->catalog;
        provider->TopicSource = world->weekly->Topics;
        // The real provider takes the stub's place only after its board, weekly rules, platforms
        // and topics are set, since GetOffers draws on them.
        board->ProjectProvider = provider;
        // A board whose offers include one on the platform.
        const mrt::Ref<Game::ContractBoardState> state = board->GetBoardState(company.Get(), mrt::Str(Game::ProjectContractProvider::kBoardName));
        // Holds title and payment joined by a bar, as the panel may be given other contract
        // objects than the ones seen here. It stays empty until a match is found, which also ends
        // the seed search.
        std::string wanted;
        for (int32_t seed = 1; seed < 200 && wanted.empty(); ++seed)
        {
            // The search leaves the board at the seed that matched, and the distant expiry keeps
            // that board in force, so the panel later lists the same offers.
            state->Seed = seed;
            state->ExpiresAtMs = 1e12;
            const auto offers = provider->GetOffers(company.Get());
            // Only an offer without a topic counts, so buying the platform is enough to clear its
            // missing requirements.
            for (const mrt::Ref<Contract>& c : *offers)
                if (mrt::String::Equals(c->PlatformId, handheld->id) && mrt::String::IsNullOrEmpty(c->TopicId))
                    wanted = mrt::ToUtf8(c->Title) + "|" + std::to_string(c->Payment);
        }
        ASSERT_FALSE(wanted.empty()) << "no board offers a game on the platform";

        panel->itemPrefab = OfferRowPrefab("Job Row", false);
        panel->detailedItemPrefab = OfferRowPrefab("Project Job Row", true);
        panel->listParent = UiObject("List", panel->get_gameObject())->get_transform();
        Open(Game::UiStateNames::JobOffer, mrt::BoxValue<int32_t>(1));
        // Stays null when no row matches, which the assertion after the loop catches.
        mrt::Ref<Game::OfferEntryView> row;
        const auto items = panel->filler->ItemsUnder(panel->listParent);
        for (const auto& item : *items)
        {
            // JobOf leads from the offer a row shows back to its contract, which carries the
            // payment and ids compared here.
            const mrt::Ref<Contract> shown = panel->JobOf(mrt::As<Game::OfferEntryView>(item)->get_Data());
            if (shown && mrt::String::Equals(shown->PlatformId, handheld->id) && mrt::ToUtf8(shown->Title) + "|" + std::to_string(shown->Payment) == wanted)
                row = mrt::As<Game::OfferEntryView>(item);
        }
        ASSERT_TRUE(row) << "the same board gives the same offers";
        const mrt::Ref<Contract> job = panel->JobOf(row->get_Data());
        EXPECT_EQ(mrt::ToUtf8(row->get_Data()->platformId), "handheld");
        EXPECT_TRUE(row->get_Data()->requirementsMissing);
        EXPECT_TRUE(row->buyButton->get_gameObject()->get_activeSelf()) << "affordable and not owned";

        row->OnClick();
        EXPECT_FALSE(panel->selectedOffer) << "the row refuses the pick while the platform is missing";
        EXPECT_FALSE(panel->confirmButton->IsInteractable());

        auto purchase = mrt::New<BuyingPurchase>();
        purchase->company = company;
        purchase->platform = handheld;
        // Replaces the row's way of buying before the buy button is pressed, so the stub gives the
        // answer.
        row->purchase = purchase;
        // The row's tap locked the buttons for a moment, as a player's would.
        Game::ButtonWidget::set_IsLocked(false);
        // One click runs the whole chain at once: the stub adds the platform and answers yes, the
        // row clears its missing requirement and hides the button, and the panel selects the job.
        row->buyButton->InvokeClick();
        EXPECT_EQ(purchase->asked, 1);
        EXPECT_FALSE(row->get_Data()->requirementsMissing);
        EXPECT_FALSE(row->buyButton->get_gameObject()->get_activeSelf()) << "owned now";
        EXPECT_EQ(panel->selectedOffer, job) << "the bought platform lets the row be picked";
        EXPECT_TRUE(panel->confirmButton->IsInteractable());
        // Provider and board refer to each other; this cuts the board's side of the link.
        board->ProjectProvider = nullptr;
    }
}
