/*
 * Runs the staff list panel inside the state machine and checks how its cards appear over time,
 * which of them offer dismissal, and what closing does to the pause, the status bar and the
 * request. The fixture builds a card prefab by hand, starts the company with a single founder and
 * gives the panel a filler that copies the prefab under a list parent. Tests hire more members,
 * open the panel through the machine and advance time in small fixed frames, then count the active
 * cards. Screen changes show up only after a further frame, so a Frame call precedes each check of
 * the current screen.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Injection/Container.h"
#include "game/flow/DirectorState.h"
#include "game/flow/PanelServices.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/model/company/Company.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/ui/GameUiController.h"
#include "game/ui/UiStates.h"
#include "game/ui/lists/SimpleRows.h"
#include "game/ui/panels/StaffListPanel.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "game/ui/widgets/StaffCard.h"
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"
#include "game/foundation/ui/VectorImage.h"

namespace StaffListPanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::ButtonWidget;
    using Game::Character;
    using Game::StaffEntryView;
    using Game::StaffListPanel;

    // Remembers only the last docked flag; the company passed to ShowCompany is ignored.
    class DockingStatus final : public Game::ICompanyStatusDisplay
    {
        MRT_CLASS(DockingStatus, Game::ICompanyStatusDisplay)
    public:
        void ShowCompany(Game::Company*) override {}
        void SetDocked(bool docked) override { this->docked = docked; }
        bool docked = false;
    };

    class StaffListPanelTest : public WorldPanelFixture
    {
    protected:
        void SetUp() override
        {
            // Registration runs once per process and ahead of the base SetUp, so the test classes
            // are known before any object of theirs is created.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<DockingStatus>("ScreenPanelTest", "DockingStatus");
                GameWidgetTest::RegisterTestClasses();
                return true;
            }();
            (void)s_Registered;
            WorldPanelFixture::SetUp();
            if (!root->Config)
                root->Config = mrt::New<Game::GameConfig>();
            status = mrt::New<DockingStatus>();
            // Registered under the interface type, so a lookup of ICompanyStatusDisplay yields
            // this fake.
            host->Register(status, mrt::TypeOf<Game::ICompanyStatusDisplay>::Get());
            // Cards copied from the prefab find their faces through the game's sprites.
            auto sprites = mrt::New<GameWidgetTest::SpritesById>();
            sprites->make = [] { return NewSprite(); };
            auto ui = mrt::New<Game::GameUiController>();
            ui->Assets = sprites;
            world->director->GameUiController = ui;
            root->Director = world->director;
            // Clearing first makes the card counts exact: each test begins with one member, and
            // the founder tests rely on "Founder" being the first entry.
            company->staff->Clear();
            Hire("Founder");

            panel = NewPanel<StaffListPanel>("StaffList", false);
            const mrt::Ref<VE::GameObject> go = panel->get_gameObject();
            panel->runningGame = world->director;
            panel->listParent = UiObject("Cards", go)->get_transform();
            panel->filler = mrt::New<StaffListPanel::StaffFiller>();
            panel->filler->container = mrt::New<injection::Container>();
            panel->itemPrefab = StaffRow();
            // The template itself stays inactive. Cards counts active objects only, so a copy is
            // counted once it has been switched on.
            panel->itemPrefab->get_gameObject()->SetActive(false);
            go->SetActive(true);
            Frame();
        }
        void TearDown() override
        {
            panel = nullptr;
            WorldPanelFixture::TearDown();
        }
        mrt::Ref<Game::StaffCard> Card(const mrt::Ref<VE::GameObject>& parent)
        {
            mrt::Ref<VE::GameObject> go = UiObject("Card", parent);
            auto card = go->AddComponent<Game::StaffCard>();
            card->assets = root->Config;
            card->contentRoot = UiObject("Content", go);
            // The loop runs over the addresses of the card's fields, so assigning through the
            // pointer fills each field with a text object of its own.
            for (auto* text : {&card->nameText, &card->levelText, &card->skillOneText, &card->skillTwoText, &card->skillThreeText,
                               &card->skillFourText, &card->salaryCaptionText, &card->salaryAmountText})
                *text = UiObject("Text", go)->AddComponent<MTX_CanvasText>();
            card->portraitImage = UiObject("Portrait", go)->AddComponent<VUI::Image>();
            card->silhouetteImage = UiObject("Silhouette", go)->AddComponent<Game::VectorImage>();
            const mrt::Ref<VE::GameObject> fire = ButtonObject("Fire");
            fire->get_transform()->SetParent(go->get_transform(), false);
            card->fireButton = fire->AddComponent<ButtonWidget>();
            // Called last, when the texts, images and fire button have all been assigned.
            card->CacheColours();
            return card;
        }
        mrt::Ref<StaffEntryView> StaffRow()
        {
            mrt::Ref<VE::GameObject> go = ButtonObject("StaffCard");
            go->AddComponent<ButtonWidget>()->Awake();
            auto row = go->AddComponent<StaffEntryView>();
            row->card = Card(go);
            row->director = world->director;
            return row;
        }
        // The name doubles as the id, so two members hired under the same name in one test would
        // share an id.
        mrt::Ref<Character> Hire(const char* name)
        {
            auto c = mrt::New<Character>();
            c->name = mrt::Str(name);
            c->id = mrt::Str(name);
            company->staff->Add(c);
            return c;
        }
        // Gives the active rows in the filler's order. The filler may have no list for this parent
        // yet, in which case the result is empty. The static_cast relies on the filler holding
        // StaffEntryView rows only.
        std::vector<mrt::Ref<StaffEntryView>> Cards()
        {
            std::vector<mrt::Ref<StaffEntryView>> out;
            if (const auto* views = panel->filler->ItemsUnder(panel->listParent))
                for (const auto& v : *views)
                    if (v->get_gameObject()->get_activeSelf())
                        out.push_back(mrt::Ref<StaffEntryView>(static_cast<StaffEntryView*>(v.Get())));
            return out;
        }
        // Advances in frames of 0.01 s. The small margin stops rounding in the summed t from
        // adding a frame: Wait(0.05) steps at 0, 0.01, 0.02, 0.03 and 0.04, which is five frames.
        void Wait(double seconds)
        {
            for (double t = 0; t < seconds - 1e-6; t += 0.01)
                TimedFrame(0.01);
        }
        mrt::Ref<Game::NoticeArgs> Request()
        {
            return QueuedRequest("Staff");
        }
        // Reads the button object's own active flag, so the answer does not depend on whether its
        // parents are active.
        static bool HasAction(const mrt::Ref<StaffEntryView>& card) { return card->card->fireButton->get_gameObject()->get_activeSelf(); }

        mrt::Ref<StaffListPanel> panel;
        mrt::Ref<DockingStatus> status;
    };

    TEST_F(StaffListPanelTest, OneCardPerTenthInStaffOrderTheFounderWithoutAction)
    {
        Hire("Bo Lind");
        Hire("Cy Moss");
        OpenInMachine(panel, Request());
        EXPECT_TRUE(world->director->IsPausedByInterface);
        EXPECT_TRUE(status->docked);
        // The first card comes at once and the others a tenth of a second apart. At 0.05 s there
        // is one card; by 0.30 s in total the cards due at about 0, 0.1 and 0.2 s are all there.
        Wait(0.05);
        EXPECT_EQ(Cards().size(), 1u);
        Wait(0.25);
        const std::vector<mrt::Ref<StaffEntryView>> cards = Cards();
        ASSERT_EQ(cards.size(), 3u);
        EXPECT_EQ(cards[0]->get_Data(), company->get_Founder());
        EXPECT_FALSE(HasAction(cards[0]));
        EXPECT_TRUE(HasAction(cards[1]));
        EXPECT_TRUE(HasAction(cards[2]));

        cards[1]->button->InvokeClick();
        EXPECT_FALSE(cards[1]->get_IsSelected()) << "a tapped card never stays selected";

        // The dismissal action opens the dismissal screen for that member.
        ButtonWidget::set_IsLocked(false);
        cards[2]->card->fireButton->InvokeClick();
        Frame();
        EXPECT_EQ(CurrentScreen(), "StaffDismissal");
        EXPECT_EQ(done, 1) << "switching away closes the list";
    }

    // The running game has no face sprites for the cards yet: every member
    // still gets a card, and the founder's card shows no action even though
    // the card's prefab shows its fire button.
    TEST_F(StaffListPanelTest, WithoutFaceSpritesEveryMemberGetsACardAndTheFounderNoAction)
    {
        // This is the controller made in SetUp, reached through the director. Its sprites are
        // removed before opening because cards are built while the list fills.
        mrt::As<Game::GameUiController>(world->director->GameUiController)->Assets = nullptr;
        panel->itemPrefab->card->fireButton->get_gameObject()->SetActive(true);
        Hire("Bo Lind");
        Hire("Cy Moss");
        OpenInMachine(panel, Request());
        // Long enough for three cards, the last of which is due at about 0.2 s.
        Wait(0.35);
        const std::vector<mrt::Ref<StaffEntryView>> cards = Cards();
        ASSERT_EQ(cards.size(), 3u);
        EXPECT_FALSE(HasAction(cards[0]));
        EXPECT_TRUE(HasAction(cards[1]));
        EXPECT_TRUE(HasAction(cards[2]));
    }

    TEST_F(StaffListPanelTest, TheFounderAloneGivesOneCardAndReopeningStartsOver)
    {
        OpenInMachine(panel, Request());
        Wait(0.3);
        ASSERT_EQ(Cards().size(), 1u);
        EXPECT_FALSE(HasAction(Cards()[0]));

        // The four hires bring the staff to five while the first opening is still on screen; the
        // list is checked again only after it has been reopened.
        for (const char* name : {"A", "B", "C", "D"})
            Hire(name);
        machine->ChangeState(mrt::Str(Game::UiStates::kInGame));
        Frame();
        OpenInMachine(panel, Request());
        // After 0.15 s the cards due at about 0 and 0.1 s exist. A card left over from the first
        // opening would make the count 3.
        Wait(0.15);
        EXPECT_EQ(Cards().size(), 2u) << "the fill starts over, empty";
        // Leaves the panel with two of five cards shown, so the next opening meets a fill that was
        // cut short.
        machine->ChangeState(mrt::Str(Game::UiStates::kInGame));
        Frame();
        OpenInMachine(panel, Request());
        Wait(0.05);
        EXPECT_EQ(Cards().size(), 1u) << "a running fill is stopped";
        // The last of five cards is due at about 0.4 s, well inside the 0.55 s waited since
        // reopening. A second fill still running would push the count above five.
        Wait(0.5);
        EXPECT_EQ(Cards().size(), 5u);
    }

    TEST_F(StaffListPanelTest, CloseAndBackGoToTheGameAndFinishTheRequest)
    {
        OpenInMachine(panel, Request());
        // The back key takes the same way out as a normal close: the request is finished exactly
        // once and the interface pause is lifted, while the docked flag set at opening is left
        // alone.
        PressBack(*panel);
        Frame();
        EXPECT_EQ(CurrentScreen(), "InGame");
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(world->director->IsPausedByInterface);
        EXPECT_TRUE(status->docked) << "the status bar stays docked";
    }

    TEST_F(StaffListPanelTest, WithoutARequestTheListWorksAndTheCloseLogsButReleasesThePause)
    {
        OpenInMachine(panel, nullptr);
        Wait(0.15);
        EXPECT_EQ(Cards().size(), 1u);
        // With no request there is nothing to finish, so done stays at 0 and the close writes one
        // error instead. The change to InGame and the release of the pause must still happen, or
        // the game would stay paused behind a closed list.
        panel->RequestClose();
        Frame();
        EXPECT_EQ(CurrentScreen(), "InGame");
        EXPECT_EQ(done, 0);
        EXPECT_EQ(CountWith(TallowinCommonCore::LogLevel::Error, StaffListPanel::kNoRequestError), 1);
        EXPECT_FALSE(world->director->IsPausedByInterface) << "the pause taken at opening is given back";
    }
}
