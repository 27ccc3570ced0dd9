/*
 * Drives the project boost panel through opening, picking an offer, confirming and backing out,
 * then checks what that leaves on the company, the project and the notification queue. The fixture
 * wires the panel to a calculator with fixed factors and to a status display that records gains,
 * so the expected points follow from the offer alone. A test arranges the company, opens the
 * panel's state with a queued request, acts on the panel and steps a frame before it reads the
 * resulting state. Opening has to come first, because the title and the offers are read from the
 * opened panel.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/model/company/GameProject.h"
#include "game/ui/panels/ProjectBoostPanel.h"
#include "game/ui/panels/Tests/DevelopmentPanelSupport.h"
#include "testing/TestClasses.h"

namespace ProjectBoostPanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::BoostCalculator;
    using Game::BoostOffer;
    using Game::ProjectBoostPanel;

    // The status display as the boost sees it: the gains it counted up.
    class GainJournal final : public Game::ICompanyStatusDisplay
    {
        MRT_CLASS(GainJournal, Game::ICompanyStatusDisplay)
    public:
        // One (design, tech) pair per AnimateGain call, so the length also tells how often a gain
        // was announced.
        std::vector<std::pair<int32_t, int32_t>> gains;
        void ShowCompany(Game::Company*) override {}
        void AnimateGain(int32_t design, int32_t tech) override { gains.emplace_back(design, tech); }
    };

    class TwiceTheSize final : public Game::IPriceFactors
    {
        MRT_CLASS(TwiceTheSize, Game::IPriceFactors)
    public:
        // Any text yields 2.0 while the project factor stays 1.0, so an offer of 10 points is
        // expected to add 10 * 2 = 20.
        double GetFactorForText(const mrt::Ref<mrt::String>&) override { return 2.0; }
        double GetProjectFactor(Game::GameProject*) override { return 1.0; }
    };

    class ProjectBoostPanelTest : public DevelopmentPanelFixture
    {
    protected:
        void SetUp() override
        {
            // The two test classes are registered before the mrt::New calls below create them.
            TestClasses::Register("ProjectBoostPanelTest.dll", [](mrt::Assembly& a) {
                a.Register<GainJournal>("ProjectBoostPanelTest", "GainJournal");
                a.Register<TwiceTheSize>("ProjectBoostPanelTest", "TwiceTheSize");
            });
            DevelopmentPanelFixture::SetUp();
            journal = mrt::New<GainJournal>();
            // Registered under the interface's type, not its own, so a lookup for the status
            // display finds the journal.
            host->Register(journal, mrt::TypeOf<Game::ICompanyStatusDisplay>::Get());
            project = mrt::New<Game::GameProject>();
            project->details = mrt::New<Game::GameProjectDetails>();
            project->name = mrt::Str("Moon Quest");
            company->currentProject = project;
            calculator = mrt::New<BoostCalculator>();
            calculator->factors = mrt::New<TwiceTheSize>();

            panel = NewPanel<ProjectBoostPanel>("ProjectBoostPanel", false);
            panel->runningGame = director;
            panel->boostCalculator = calculator;
            panel->contentRoot = UiObject("List", panel->get_gameObject())->get_transform();
            panel->titleText = UiObject("Title", panel->get_gameObject())->AddComponent<MTX_CanvasText>();
            const mrt::Ref<VE::GameObject> confirm = ButtonObject("ConfirmButton");
            confirm->get_transform()->SetParent(panel->get_transform(), false);
            panel->confirmButton = confirm->AddComponent<Game::ButtonWidget>();
            // Activated last, once the calculator, content root, title and confirm button are in
            // place.
            panel->get_gameObject()->SetActive(true);
            Machine(panel, Game::UiStateNames::ProjectBoost);
            DirectorTest::SetText(ProjectBoostPanel::kTitleKey, "A push for {0}");
            DirectorTest::SetText(ProjectBoostPanel::kTitleNoProjectKey, "A push for your next game");
        }
        void TearDown() override
        {
            // Dropped before the base fixture takes its world down, so the test holds no panel
            // past that point.
            panel = nullptr;
            DevelopmentPanelFixture::TearDown();
        }
        // Valid once the panel is open; the index is not checked here.
        mrt::Ref<BoostOffer> Offer(int i) { return (*panel->offers)[i]; }

        mrt::Ref<GainJournal> journal;
        mrt::Ref<Game::GameProject> project;
        mrt::Ref<BoostCalculator> calculator;
        mrt::Ref<ProjectBoostPanel> panel;
    };

    TEST_F(ProjectBoostPanelTest, CashEqualToThePriceBuysTheGainUnderTheOffersLabelAndOneUnitLessShakes)
    {
        director->PauseGame(true);
        Open(Game::UiStateNames::ProjectBoost, QueuedRequest("boost offer"));
        EXPECT_EQ(mrt::ToUtf8(panel->titleText->get_Text()), "A push for Moon Quest");
        ASSERT_EQ(panel->offers->Count(), 3);
        const mrt::Ref<BoostOffer> offer = Offer(1);
        panel->OnOfferClicked(offer);
        // One unit short of the price: the confirm must shake the button and leave the project's
        // points at 0.
        company->cash = offer->price - 1;
        panel->OnConfirmClicked();
        EXPECT_TRUE(IsShaking(panel->confirmButton));
        EXPECT_EQ(project->designPoints, 0);
        // One second of frames separates the refused confirm from the accepted one.
        Frames(2, 0.5);

        company->cash = offer->price;
        // The count before the purchase is also the index of the entry the purchase appends.
        const int32_t logged = company->cashLog->Count();
        panel->OnConfirmClicked();
        // Cash equal to the price is enough, and the whole amount is taken.
        EXPECT_DOUBLE_EQ(company->cash, 0);
        ASSERT_EQ(company->cashLog->Count(), logged + 1);
        EXPECT_TRUE(mrt::String::Equals((*company->cashLog)[logged]->label, offer->get_Label()));
        EXPECT_EQ(project->designPoints, offer->designPoints * 2) << "scaled by the game's size";
        EXPECT_EQ(project->techPoints, offer->techPoints * 2);
        ASSERT_EQ(journal->gains.size(), 1u);
        EXPECT_EQ(journal->gains[0], std::make_pair(offer->designPoints * 2, offer->techPoints * 2));
        EXPECT_TRUE(project->details->tags->ContainsKey(mrt::String::Concat(mrt::Str(BoostCalculator::kBoughtTagPrefix), offer->id)));
        // The return to the game shows in the state machine after a frame, so the checks on state,
        // queue and pause wait for it.
        Frames(1);
        EXPECT_EQ(State(), "InGame");
        EXPECT_FALSE(company->notificationQueue->Contains(notice));
        // The pause set at the top of the test must be gone once the panel has closed.
        EXPECT_FALSE(director->IsPausedBy(true));
        EXPECT_EQ(done, 1);
    }

    TEST_F(ProjectBoostPanelTest, NoSelectionShakesAndTheBackKeyStillConsumesTheNotification)
    {
        // Plenty of cash, so the missing selection is the one reason left for the shake.
        company->cash = 1e9;
        Open(Game::UiStateNames::ProjectBoost, QueuedRequest("boost offer"));
        panel->OnConfirmClicked();
        EXPECT_TRUE(IsShaking(panel->confirmButton));
        const double cash = company->cash;
        PressBack(*panel);
        Frames(1);
        EXPECT_EQ(State(), "InGame");
        EXPECT_DOUBLE_EQ(company->cash, cash);
        EXPECT_FALSE(company->notificationQueue->Contains(notice));
        EXPECT_EQ(done, 1);
    }

    // Without a game the project's pattern would end on an empty name: the
    // title names the next game instead.
    TEST_F(ProjectBoostPanelTest, WithoutAGameTheTitleNamesTheNextGameAndNothingIsBought)
    {
        company->currentProject = nullptr;
        Open(Game::UiStateNames::ProjectBoost, QueuedRequest("boost offer"));
        EXPECT_EQ(mrt::ToUtf8(panel->titleText->get_Text()), "A push for your next game");
        // The calculator itself refuses without a current project and reports it by returning
        // false.
        EXPECT_FALSE(calculator->ApplyBoost(company.Get(), Offer(0)));
    }

    // The offers' rows fill in one every 0.02 s under the content root; a
    // tap on a row picks its offer, and its detail names price and points.
    TEST_F(ProjectBoostPanelTest, TheOffersRowsFillOneByOneAndATapPicksTheirOffer)
    {
        DirectorTest::SetText(Game::BoostOfferRow::kDetailKey, "{0}: +{1} design, +{2} tech");
        DirectorTest::SetText(u"TextFormat.Thousands", "{0}K");
        // Set before opening, since the rows start to fill in from there.
        panel->itemPrefab = PickRowPrefab<Game::BoostOfferRow>("Boost Row");
        Open(Game::UiStateNames::ProjectBoost, QueuedRequest("boost offer"));
        EXPECT_LT(RowsUnder(panel->filler, panel->contentRoot), 3) << "not all at once";
        // Ten frames of 0.02 s make 0.2 s, well over the 0.06 s that three rows need.
        Frames(10, 0.02);
        ASSERT_EQ(RowsUnder(panel->filler, panel->contentRoot), 3);
        const mrt::Ref<Game::BoostOfferRow> row = mrt::As<Game::BoostOfferRow>((*panel->filler->ItemsUnder(panel->contentRoot))[2]);
        ASSERT_TRUE(row);
        EXPECT_EQ(mrt::ToUtf8(row->detailText->get_Text()), "400K: +60 design, +60 tech");
        // Goes through the row's own click, unlike the first test, which hands the offer to the
        // panel directly.
        row->OnClick();
        EXPECT_EQ(panel->selectedOffer, Offer(2));
    }
}
