#include <gtest/gtest.h>

#include <string>

#include "Platform/ManagedRuntime/Box.h"
#include "testing/TestClasses.h"
#include "game/ui/GameUiController.h"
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
        int32_t count = 0;
        mrt::Ref<ContractList> GetOffers(Game::Company*, int32_t) override
        {
            auto list = mrt::New<ContractList>();
            for (int32_t i = 0; i < count; ++i)
            {
                auto offer = mrt::New<Contract>();
                offer->Title = mrt::Str(mrt::ToUtf8(Id) + std::to_string(i));
                offer->Payment = 1000 * (i + 1);
                list->Add(offer);
            }
            return list;
        }
    };

    class JobOfferPanelTest : public DevelopmentPanelFixture
    {
    protected:
        void SetUp() override
        {
            TestClasses::Register("JobOfferPanelTest.dll", [](mrt::Assembly& a) { a.Register<NamedOffers>("JobOfferPanelTest", "NamedOffers"); });
            DevelopmentPanelFixture::SetUp();
            const auto board = director->GetContractProviders();
            work = mrt::New<NamedOffers>();
            work->Id = mrt::Str("work");
            work->count = 2;
            projects = mrt::New<NamedOffers>();
            projects->Id = mrt::Str("project");
            projects->count = 1;
            board->WorkProvider = work;
            board->ProjectProvider = projects;

            panel = NewPanel<JobOfferPanel>("JobOfferPanel", false);
            panel->gameDirector = director;
            const mrt::Ref<VE::GameObject> confirm = ButtonObject("ConfirmButton");
            confirm->get_transform()->SetParent(panel->get_transform(), false);
            panel->confirmButton = confirm->AddComponent<Game::ButtonWidget>();
            panel->get_gameObject()->SetActive(true);
            Machine(panel, Game::UiStateNames::JobOffer);
        }
        void TearDown() override
        {
            panel = nullptr;
            DevelopmentPanelFixture::TearDown();
        }
        std::string Titles() const
        {
            std::string out;
            for (const auto& o : *panel->offers)
                out += mrt::ToUtf8(o->Title) + " ";
            return out;
        }

        mrt::Ref<NamedOffers> work;
        mrt::Ref<NamedOffers> projects;
        mrt::Ref<JobOfferPanel> panel;
    };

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
            Open(Game::UiStateNames::InGame, nullptr);
        }
        projects->count = 0;
        Open(Game::UiStateNames::JobOffer, mrt::BoxValue<int32_t>(1));
        EXPECT_EQ(panel->offers->Count(), 0) << "a mode without offers shows an empty list";
        panel->Confirm();
        EXPECT_TRUE(IsShaking(panel->confirmButton));
        EXPECT_EQ(State(), "JobOffer");
    }

    TEST_F(JobOfferPanelTest, ATapEnablesConfirmASecondReplacesItAndConfirmTakesThatJob)
    {
        director->PauseGame(true);
        Open(Game::UiStateNames::JobOffer, mrt::BoxValue<int32_t>(0));
        EXPECT_FALSE(panel->confirmButton->IsInteractable());
        panel->OnOfferClicked((*panel->offers)[0]);
        EXPECT_TRUE(panel->confirmButton->IsInteractable());
        panel->OnOfferClicked((*panel->offers)[1]);
        panel->Confirm();
        const auto running = director->GetActiveContract();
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
        Open(Game::UiStateNames::JobOffer, nullptr);
        EXPECT_FALSE(panel->selectedOffer);
        EXPECT_FALSE(panel->confirmButton->IsInteractable());
    }

    // The offers' rows come at once, each with the job's title; a tap on the
    // second row picks its job and enables confirm, and a reopening of
    // another mode lists only that mode's rows.
    TEST_F(JobOfferPanelTest, TheRowsComeAtOnceAndATapOnARowPicksItsJob)
    {
        panel->itemPrefab = PickRowPrefab<Game::JobOfferRow>("Job Row");
        panel->listParent = UiObject("List", panel->get_gameObject())->get_transform();
        Open(Game::UiStateNames::JobOffer, mrt::BoxValue<int32_t>(0));
        ASSERT_EQ(RowsUnder(panel->filler, panel->listParent), 2);
        const mrt::Ref<Game::JobOfferRow> row = mrt::As<Game::JobOfferRow>((*panel->filler->ItemsUnder(panel->listParent))[1]);
        ASSERT_TRUE(row);
        EXPECT_EQ(mrt::ToUtf8(row->nameText->get_Text()), "work1");
        row->OnClick();
        EXPECT_EQ(panel->selectedOffer, (*panel->offers)[1]);
        EXPECT_TRUE(panel->confirmButton->IsInteractable());
        PressBack(*panel);
        Frames(1);
        Open(Game::UiStateNames::JobOffer, mrt::BoxValue<int32_t>(1));
        EXPECT_EQ(RowsUnder(panel->filler, panel->listParent), 1);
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
        for (const bool take : {false, true})
        {
            const auto notice = mrt::New<Game::Notification>(mrt::Str("kind_model_notice"));
            director->Company->get_NotificationQueue()->Add(notice);
            int done = 0;
            Open(Game::UiStateNames::JobOffer, mrt::New<Game::NoticeArgs>(notice, [&done] { ++done; }));
            EXPECT_EQ(Titles(), "work0 work1 project0 ");
            if (take)
            {
                panel->OnOfferClicked((*panel->offers)[2]);
                panel->Confirm();
            }
            else
                PressBack(*panel);
            Frames(1);
            EXPECT_EQ(State(), "InGame");
            EXPECT_FALSE(director->Company->get_NotificationQueue()->Contains(notice)) << take;
            EXPECT_EQ(done, 1) << take;
            EXPECT_EQ(static_cast<bool>(director->GetActiveContract()), take);
        }
    }
}
