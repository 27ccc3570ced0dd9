/*
 * Checks the panel that lets the player pick a released game: its paging, its confirm rule, its
 * sources and the action run at its close. Tests fill the company's released games, set the
 * director's pick state and call OnShown and OnHidden themselves, because the root's panels are
 * replaced by a journal that only notes the states asked for. The pick travels through the shared
 * GamePick object: a tap writes it, and the action handed over at the opening reads it when the
 * panel hides. Rows appear over time, so an opening is followed by a run of timed frames.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/model/company/GameProject.h"
#include "game/ui/panels/GamePickerPanel.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "game/ui/panels/Tests/StateJournal.h"

namespace GamePickerPanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::ButtonWidget;
    using Game::GamePickerArgs;
    using Game::GamePickerItem;
    using Game::GamePickerPanel;
    using Game::GameProject;

    class GamePickerPanelTest : public PanelFixture
    {
    protected:
        void SetUp() override
        {
            PanelFixture::SetUp();
            // Made after the base fixture is up and released before it goes down, with the panel
            // let go before the world it points into.
            world = std::make_unique<DirectorTest::DirectorWorld>();
            states = StateJournal::Make();
            // State changes end up as names in the journal and no screen really changes, which is
            // why the tests call OnHidden by hand.
            root->Panels = states;
            panel = NewPanel<GamePickerPanel>("Picker", false);
            const mrt::Ref<VE::GameObject> go = panel->get_gameObject();
            panel->runningGame = world->director;
            panel->pickState = world->director->GamePick;
            panel->listParent = UiObject("List", go)->get_transform();
            panel->confirmButton = ButtonIn(go, "ConfirmButton");
            const mrt::Ref<VE::GameObject> itemObject = ButtonObject("Item");
            itemObject->get_transform()->SetParent(go->get_transform(), false);
            // The row prefab is only a template; inactive, it stays off the screen while its
            // copies are shown.
            itemObject->SetActive(false);
            itemObject->AddComponent<ButtonWidget>();
            panel->itemPrefab = itemObject->AddComponent<GamePickerItem>();
            // The next and previous buttons are not wired here; the panel is given only this one
            // template for paging.
            panel->pageButtonPrefab = ButtonIn(go, "PageButton");
            panel->pageButtonPrefab->get_gameObject()->SetActive(false);
            go->SetActive(true);
            Frame();
        }
        void TearDown() override
        {
            panel = nullptr;
            world.reset();
            PanelFixture::TearDown();
        }
        // Released games g1 .. gn, g1 the first released.
        void Release(int n)
        {
            for (int i = 1; i <= n; ++i)
            {
                const mrt::Ref<GameProject> g = mrt::New<GameProject>();
                g->id = mrt::Str(("g" + std::to_string(i)).c_str());
                g->name = g->id;
                // The release week rises with the number, so gn is the latest game and should head
                // the list.
                g->releaseWeek = i;
                world->company->releasedGames->Add(g);
            }
        }
        void Open(mrt::Function<void()> onPicked, bool first = false, bool second = false)
        {
            panel->OnShown(mrt::New<GamePickerArgs>(std::move(onPicked), first, second));
            Fill();
        }
        void Fill()
        {
            // Forty frames of 0.02 s give the filler 0.8 s, in which a full page of 15 rows has to
            // be complete.
            for (int i = 0; i < 40; ++i)
                TimedFrame(0.02);
        }
        std::vector<mrt::Ref<GamePickerItem>> Views() const
        {
            std::vector<mrt::Ref<GamePickerItem>> out;
            // The filler may have nothing for this list yet and then returns null, which leaves
            // the result empty. Inactive rows are skipped, so the count is of what the player
            // sees. The cast relies on the item prefab being a GamePickerItem.
            if (const auto* items = panel->filler->ItemsUnder(panel->listParent))
                for (const auto& item : *items)
                    if (item->get_gameObject()->get_activeSelf())
                        out.push_back(mrt::Ref<GamePickerItem>(static_cast<GamePickerItem*>(item.Get())));
            return out;
        }
        bool Shown(const mrt::Ref<ButtonWidget>& b) const { return b->get_gameObject()->get_activeSelf(); }
        Game::GamePickState& Pick() { return *world->director->GamePick; }

        std::unique_ptr<DirectorTest::DirectorWorld> world;
        mrt::Ref<StateJournal> states;
        mrt::Ref<GamePickerPanel> panel;
    };

    TEST_F(GamePickerPanelTest, FifteenGamesMakeOnePageSixteenTwoThirtyOneThreeWithTheLatestFirst)
    {
        struct Case
        {
            int games;
            int pages;
        };
        // A page holds 15: 15 games fill one exactly, the 16th opens a second, and 31 split into
        // 15, 15 and 1.
        for (const Case c : {Case{15, 1}, Case{16, 2}, Case{31, 3}})
        {
            // Release counts from g1 each time, so the earlier case's games must go first or their
            // ids would appear twice.
            world->company->releasedGames->Clear();
            Release(c.games);
            Open({});
            EXPECT_EQ(panel->get_PageCount(), c.pages) << c.games << " games";
            const auto views = Views();
            ASSERT_EQ(views.size(), static_cast<size_t>(std::min(c.games, 15)));
            EXPECT_EQ(mrt::ToUtf8(views[0]->get_Data()->id), "g" + std::to_string(c.games)) << "latest release first";
            EXPECT_EQ(Shown(panel->nextButton), c.pages > 1) << c.games << " games";
            EXPECT_FALSE(Shown(panel->previousButton)) << "on the first page";
            EXPECT_TRUE(world->director->IsPausedBy(true));
            // Gives the pause back, so that in the next case the check above shows that this
            // opening paused the game.
            world->director->ResumeGame(true);
        }
    }

    TEST_F(GamePickerPanelTest, ChangingPastTheLastOrBeforeTheFirstPageDoesNothing)
    {
        // Pages run from 0 to 2, with 15, 15 and 1 games. As the latest come first, g1 is alone on
        // page 2.
        Release(31);
        Open({});
        panel->ChangePage(-1);
        EXPECT_EQ(panel->page, 0);
        panel->ChangePage(1);
        panel->ChangePage(1);
        Fill();
        EXPECT_EQ(panel->page, 2);
        const auto lastPage = Views();
        ASSERT_EQ(lastPage.size(), 1u) << "the 31st game alone";
        EXPECT_EQ(mrt::ToUtf8(lastPage[0]->get_Data()->id), "g1");
        EXPECT_TRUE(Shown(panel->previousButton));
        EXPECT_FALSE(Shown(panel->nextButton));
        // The two real page changes may have left sounds, so the list is emptied before the
        // refused one.
        sound->played.clear();
        panel->ChangePage(1);
        EXPECT_EQ(panel->page, 2);
        EXPECT_TRUE(sound->played.empty()) << "no change, no cleared selection";
    }

    TEST_F(GamePickerPanelTest, ARequiredPickHoldsTheConfirmUntilAGameIsTappedAndIsKeptByTheConfirm)
    {
        Release(3);
        Pick().pickRequired = true;
        // Left over from an earlier pick; if the opening kept it, the confirm would be free
        // without a tap.
        Pick().pickedGameId = mrt::Str("stale");
        std::vector<std::string> heard;
        // The lambda reads the pick when it runs and not when it is handed over, so it hears
        // whatever stands at the close.
        Open([&] { heard.push_back(mrt::ToUtf8(Pick().pickedGameId)); });
        EXPECT_FALSE(Pick().pickedGameId) << "a required pick starts empty";
        EXPECT_FALSE(panel->confirmButton->IsInteractable());
        // The lock is static and shared by the buttons. It is lifted before each click, so that a
        // refused click can only come from the panel's own rule.
        ButtonWidget::set_IsLocked(false);
        panel->confirmButton->InvokeClick();
        EXPECT_TRUE(states->states.empty()) << "refused with a shake";

        const auto views = Views();
        ASSERT_EQ(views.size(), 3u);
        ButtonWidget::set_IsLocked(false);
        // The rows run g3, g2, g1, so index 1 is g2.
        views[1]->button->InvokeClick();
        EXPECT_EQ(mrt::ToUtf8(Pick().pickedGameId), "g2");
        EXPECT_TRUE(panel->confirmButton->IsInteractable());
        ButtonWidget::set_IsLocked(false);
        panel->confirmButton->InvokeClick();
        EXPECT_EQ(states->states, (std::vector<std::string>{"InGame"}));
        // The pause is already given back at the confirm, before the panel is hidden.
        EXPECT_FALSE(world->director->IsPausedBy(true));
        panel->OnHidden();
        EXPECT_EQ(heard, (std::vector<std::string>{"g2"})) << "the action runs at the close and reads the pick";
    }

    TEST_F(GamePickerPanelTest, TheBackKeyClearsThePickAndTheActionStillRuns)
    {
        Release(2);
        Pick().pickRequired = true;
        std::vector<bool> heardEmpty;
        Open([&] { heardEmpty.push_back(mrt::String::IsNullOrEmpty(Pick().pickedGameId)); });
        // Goes straight to the panel's handler, so the shared button lock plays no part.
        panel->OnItemClicked(Views()[0]);
        ASSERT_TRUE(Pick().pickedGameId);
        PressBack(*panel);
        EXPECT_FALSE(Pick().pickedGameId);
        EXPECT_EQ(states->states, (std::vector<std::string>{"InGame"}));
        panel->OnHidden();
        EXPECT_EQ(heardEmpty, (std::vector<bool>{true}));
    }

    TEST_F(GamePickerPanelTest, AnEmptySourceGoesBackToTheGameWithoutPausingAndNoArgumentsIsAnError)
    {
        // With no releases and the first flag set, the source has nothing to offer. The panel asks
        // for the game's state at once and takes no pause.
        Open({}, true, false);
        EXPECT_EQ(states->states, (std::vector<std::string>{"InGame"}));
        EXPECT_FALSE(world->director->IsPausedBy(true));

        panel->OnShown(nullptr);
        EXPECT_EQ(CountWith(TallowinCommonCore::LogLevel::Error, "without its arguments"), 1);
    }

    TEST_F(GamePickerPanelTest, ASequelPickOffersTheUnfollowedGamesAndAnExpansionPickTheGamesOnSale)
    {
        Release(3);
        const auto& games = *world->company->releasedGames;
        // The list is in release order, so index 1 is g2 and index 0 is g1. Making g2 the
        // successor of g1 takes g1 out of the sequel offer and leaves g3 and g2; only g1 is on
        // sale for the expansion offer.
        games[1]->predecessorId = mrt::Str("g1");
        games[0]->details->onSale = true;
        struct Case
        {
            bool secondList;
            std::vector<std::string> offered;
        };
        for (const Case& c : {Case{false, {"g3", "g2"}}, Case{true, {"g1"}}})
        {
            // Set before the opening, where it decides which of the two sources is listed.
            Pick().useSecondList = c.secondList;
            Open({}, true, false);
            std::vector<std::string> ids;
            for (const auto& view : Views())
                ids.push_back(mrt::ToUtf8(view->get_Data()->id));
            EXPECT_EQ(ids, c.offered) << (c.secondList ? "expansion" : "sequel");
        }
    }
}
