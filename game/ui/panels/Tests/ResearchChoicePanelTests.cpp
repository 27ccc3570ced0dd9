/*
 * Drives the research choice panel through opening, tapping rows, choosing a topic, confirming and
 * going back, then checks the director, the company and the status bar. The fixture puts four
 * known items into the company's research list, wires the panel's rows, tabs, pages and buttons by
 * hand, and activates the panel after that. A test first changes the company's or director's lists
 * where it needs to, then calls Open to bring the panel up, and finds rows by item id. The lists
 * live in objects shared by the fixture, so SetUp clears them before it adds its own items.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/flow/DirectorScreenLinks.h"
#include "game/flow/DirectorResearch.h"
#include "game/flow/DirectorState.h"
#include "game/flow/PanelServices.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/model/company/Company.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/Topic.h"
#include "game/model/messages/Notification.h"
#include "game/ui/GameUiController.h"
#include "game/ui/panels/ResearchChoicePanel.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "game/ui/widgets/ListSections.h"
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"
#include "game/ui/widgets/PanelHeader.h"
#include "game/ui/widgets/ViewSwitcher.h"
#include "game/foundation/core/StaticHelpers.h"
#include "managed/text-mesh/components/TextBase.h"

namespace ResearchChoicePanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::ButtonWidget;
    using Game::ResearchChoicePanel;
    using Game::ResearchItem;

    // What the research panels ask of the status bar: docked while they show.
    class ResearchDockingStatus final : public Game::ICompanyStatusDisplay
    {
        MRT_CLASS(ResearchDockingStatus, Game::ICompanyStatusDisplay)
    public:
        void ShowCompany(Game::Company*) override {}
        // The parameter hides the field of the same name, so the assignment needs this-> to reach
        // the field.
        void SetDocked(bool docked) override { this->docked = docked; }
        // Starts undocked, so a true seen by a test comes from a SetDocked call.
        bool docked = false;
    };

    // The research list holds topic_research, shaders, dialogue and sprites, in that order. The
    // two "graphics" items come back as category 0 and the two "none" items as category 5. The
    // order counts: one test removes index 0 to take the topic entry away.
    class ResearchChoicePanelTest : public WorldPanelFixture
    {
    protected:
        void SetUp() override
        {
            // SetUp runs before each test, but the type is to be registered once per process; the
            // static's initialiser runs on the first pass and is skipped on later ones.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<ResearchDockingStatus>("ScreenPanelTest", "ResearchDockingStatus");
                return true;
            }();
            (void)s_Registered;
            WorldPanelFixture::SetUp();
            status = mrt::New<ResearchDockingStatus>();
            // Registered under the interface type rather than its own class, since the panel knows
            // a status bar only as an ICompanyStatusDisplay.
            host->Register(status, mrt::TypeOf<Game::ICompanyStatusDisplay>::Get());
            // Whatever the base fixture put in these two lists is dropped, so the exact lists and
            // counts the tests expect come from the items added below.
            company->availableResearch->Clear();
            director->ActiveResearch->Clear();
            // Enough to pay the items' research points.
            company->researchPoints = 100;
            // Item also appends to the company's list, so the director's topic entry and the
            // list's first element are the same object.
            director->Research().TopicResearchItem = Item("topic_research", "none");
            Item("shaders", "graphics");
            Item("dialogue", "none");
            Item("sprites", "graphics");

            // The panel is made inactive and stays so until its fields are set; the
            // SetActive(true) near the end of SetUp wakes it with the wiring in place.
            panel = NewPanel<ResearchChoicePanel>("ResearchChoice", false);
            const mrt::Ref<VE::GameObject> go = panel->get_gameObject();
            panel->runningGame = director;
            panel->researchDesk = Game::ResearchDeskOf(*director);
            panel->categoryTitles = mrt::New<Game::GameDataRegistry>();
            // The number of sections is taken from the panel's own category list, so the wiring
            // follows if a category is added.
            WireSections<Game::ResearchChoicePanel, Game::ResearchEntryView>(*panel, static_cast<int>(panel->get_Categories().size()));
            const mrt::Ref<Game::SwitchableView> home = panel->scrollView->get_gameObject()->AddComponent<Game::SwitchableView>();
            home->isDefault = true;
            panel->pages = mrt::New<Game::ViewSwitcher::ViewList>();
            // The order of the pages matters: home is index 0 and the topic page index 1, and the
            // tests address them by those indices.
            panel->pages->Add(home);
            panel->pages->Add(UiObject("TopicPage", go)->AddComponent<Game::SwitchableView>());
            // The rows' name and marked look, which the topic entry's row shows the chosen topic by.
            const mrt::Ref<VE::GameObject> row = panel->entryPrefab->get_gameObject();
            panel->entryPrefab->nameText = UiObject("Name", row)->AddComponent<MTX_CanvasText>();
            panel->entryPrefab->marker = UiObject("Marker", row);
            const mrt::Ref<VE::GameObject> h = UiObject("Header", go);
            panel->header = h->AddComponent<Game::PanelHeader>();
            const mrt::Ref<VE::GameObject> back = ButtonObject("Back");
            back->get_transform()->SetParent(h->get_transform(), false);
            panel->header->backButton = back->AddComponent<ButtonWidget>();
            panel->selectionMarker = UiObject("Marker", go);
            const mrt::Ref<VE::GameObject> confirm = ButtonObject("ConfirmButton");
            confirm->get_transform()->SetParent(go->get_transform(), false);
            panel->confirmButton = confirm->AddComponent<ButtonWidget>();
            go->SetActive(true);
            Frame();
        }
        void TearDown() override
        {
            // The fixture's own reference goes first, so it does not keep the panel alive while
            // the base tears the world down.
            panel = nullptr;
            WorldPanelFixture::TearDown();
        }
        // Makes an item whose name equals its id and appends it to the company's list as a side
        // effect. Each item costs 10 research points and no cash, so the company's 100 points
        // cover any one of them.
        mrt::Ref<ResearchItem> Item(const char* id, const char* category)
        {
            auto item = mrt::New<ResearchItem>();
            item->Id = mrt::Str(id);
            item->Name = mrt::Str(id);
            item->Category = mrt::Str(category);
            item->ResearchPointsOverride = 10.0;
            item->PriceOverride = 0.0;
            item->DurationOverride = 1000.0;
            company->availableResearch->Add(item);
            return item;
        }
        // Opens the panel through the state machine, then runs four short frames, each followed by
        // a step of the frame delays. Work the panel puts off by a few frames has therefore run
        // before a test looks at rows or tabs.
        void Open()
        {
            OpenInMachine(panel, QueuedRequest("Research"));
            for (int i = 0; i < 4; ++i)
            {
                TimedFrame(0.01);
                Game::AppRoot::StepFrameDelays();
            }
        }
        // Asks the panel directly for a category's items and keeps their order, so it needs no
        // rows and works before Open.
        std::vector<std::string> Listed(int32_t category)
        {
            std::vector<std::string> out;
            const auto items = panel->ItemsOfCategory(category);
            for (const mrt::Ref<ResearchItem>& item : *items)
                out.push_back(mrt::ToUtf8(item->Id));
            return out;
        }
        // Finds a row by its item's id, skipping rows without data, and returns null when no row
        // matches. A test that taps the result straight away must name an item that is on offer.
        mrt::Ref<Game::ResearchRowBase> EntryOf(const char* id)
        {
            for (const auto& e : SectionEntries(*panel))
                if (e->get_Data() && mrt::ToUtf8(e->get_Data()->Id) == id)
                    return e;
            return nullptr;
        }
        // The button lock is static and so shared by all buttons. It is released before the click,
        // so that an earlier click can't block this one, and again afterwards, so that this one
        // can't block the next.
        void Tap(const mrt::Ref<Game::ResearchRowBase>& e)
        {
            ButtonWidget::set_IsLocked(false);
            e->button->InvokeClick();
            ButtonWidget::set_IsLocked(false);
        }

        mrt::Ref<ResearchChoicePanel> panel;
        mrt::Ref<ResearchDockingStatus> status;
    };

    // The running items are new objects that share only the id with the listed ones, so the panel
    // has to compare ids, not references.
    TEST_F(ResearchChoicePanelTest, CategoryFiveComesFirstAndRunningItemsAreLeftOutButNotTheTopicEntry)
    {
        EXPECT_EQ(panel->get_Categories().front(), 5);
        // The extra one is category 5, which the panel puts in front of the registry's display
        // order.
        EXPECT_EQ(panel->get_Categories().size(), Game::GameDataRegistry::CategoryDisplayOrder()->Count() + 1u);
        auto running = mrt::New<ResearchItem>();
        running->Id = mrt::Str("shaders");
        director->ActiveResearch->Add(running);
        auto topicRun = mrt::New<ResearchItem>();
        topicRun->Id = mrt::Str("topic_research");
        director->ActiveResearch->Add(topicRun);
        // Category 0 holds shaders and sprites; shaders is running, so sprites alone is left.
        EXPECT_EQ(Listed(0), (std::vector<std::string>{"sprites"}));
        // topic_research runs as well, yet stays on offer, because a running topic does not block
        // choosing another.
        EXPECT_EQ(Listed(5), (std::vector<std::string>{"topic_research", "dialogue"}));
        Open();
        EXPECT_EQ(panel->sections.front()->get_CategoryId(), 5);
        EXPECT_FALSE(panel->header->get_gameObject()->get_activeSelf()) << "no header at home";
    }

    // Each category's tab wears the settings' glyph of its category, the
    // topic entry's category (none) first.
    TEST_F(ResearchChoicePanelTest, EachTabShowsTheSettingsGlyphOfItsCategory)
    {
        const mrt::Ref<VE::GameObject> holder = NewGameObject("Settings");
        const mrt::Ref<Game::GameConfig> settings = GameWidgetTest::AddIdGlyphSettings(holder, [] { return NewSprite(); });
        const std::vector<int32_t>& categories = panel->get_Categories();
        // The tabs have no icon from the wiring, so each gets an image before Open; the panel
        // needs somewhere to put the glyph.
        for (size_t i = 0; i < categories.size(); ++i)
            panel->tabRoot->GetChild(static_cast<int32_t>(i))->get_gameObject()->GetComponent<Game::ListSectionTab>()->icon =
                UiObject("Icon", panel->tabRoot->GetChild(static_cast<int32_t>(i))->get_gameObject())->AddComponent<VUI::Image>();
        Open();
        ASSERT_EQ(panel->sections.size(), categories.size());
        for (size_t i = 0; i < categories.size(); ++i)
        {
            // The tab at child index i belongs to categories[i], so one index serves both the tab
            // and the expected glyph.
            const mrt::Ref<Game::ListSectionTab> tab = panel->tabRoot->GetChild(static_cast<int32_t>(i))->get_gameObject()->GetComponent<Game::ListSectionTab>();
            ASSERT_TRUE(tab->icon->get_sprite()) << "tab " << i;
            EXPECT_EQ(tab->icon->get_sprite().Get(), settings->FindById(categories[i]).Get()) << "tab " << i;
        }
        // Destroyed at once rather than at the end of a frame, so these settings are gone before
        // the next test starts.
        VE::Object::DestroyImmediate(holder);
    }

    // A company's research list never holds the topic entry: the panel
    // offers it all the same, first, and only once where a list does hold it.
    TEST_F(ResearchChoicePanelTest, TheTopicEntryIsOfferedFirstWhenTheCompanysListLacksIt)
    {
        // Index 0 is topic_research, the first item SetUp added; the director still holds it, and
        // that is where the panel can get it from.
        company->availableResearch->RemoveAt(0);
        EXPECT_EQ(Listed(5), (std::vector<std::string>{"topic_research", "dialogue"}));
        // Now the list itself holds the entry, at its end. The panel keeps the list's order and
        // adds no second copy, so dialogue comes first.
        company->availableResearch->Add(director->Research().TopicResearchItem);
        EXPECT_EQ(Listed(5), (std::vector<std::string>{"dialogue", "topic_research"}));
        auto topicRun = mrt::New<ResearchItem>();
        topicRun->Id = mrt::Str("topic_research");
        director->ActiveResearch->Add(topicRun);
        EXPECT_EQ(Listed(5), (std::vector<std::string>{"dialogue", "topic_research"})) << "a topic running leaves the entry on offer";
    }

    // Follows one visit to the topic page: the entry's tap leaves home, choosing the same topic
    // twice sets and then clears it, and the selection marker goes on and off with it.
    TEST_F(ResearchChoicePanelTest, TheTopicEntryOpensItsPageKeepsTheSelectionAndASecondTapLetsATopicGo)
    {
        Open();
        Tap(EntryOf("sprites"));
        Tap(EntryOf("topic_research"));
        EXPECT_FALSE(panel->get_IsHomeShown());
        EXPECT_TRUE(panel->header->get_gameObject()->get_activeSelf());

        auto topic = mrt::New<Game::Topic>(mrt::Str("pirates"), mrt::Str("topic_pirates"));
        panel->SelectTopic(topic);
        EXPECT_EQ(panel->GetSelectedTopic(), topic);
        EXPECT_TRUE(panel->selectionMarker->get_activeSelf());
        panel->SelectTopic(topic);
        EXPECT_FALSE(panel->GetSelectedTopic());
        EXPECT_FALSE(panel->selectionMarker->get_activeSelf());

        // The back key goes home from the topic page, and closes at home.
        PressBack(*panel);
        // The first back changes only the page, so the screen is still the panel; the second
        // leaves for the game, calls done once and lifts the interface's pause.
        EXPECT_TRUE(panel->get_IsHomeShown());
        EXPECT_EQ(CurrentScreen(), "Panel");
        PressBack(*panel);
        Frame();
        EXPECT_EQ(CurrentScreen(), "InGame");
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(director->IsPausedByInterface);
    }

    // The topic entry's row names itself to the panel; back home from the
    // topic page it shows the chosen topic, marked, until a research picked
    // at home takes the topic's place; each return home refreshes the tabs'
    // looks two frames later.
    TEST_F(ResearchChoicePanelTest, BackHomeTheTopicEntryShowsTheChosenTopicAndTheTabsAreRefreshed)
    {
        Open();
        const mrt::Ref<Game::ResearchRowBase> entry = EntryOf("topic_research");
        ASSERT_TRUE(entry);
        EXPECT_EQ(panel->get_TopicPreview().Get(), entry.Get());
        const std::string entryName = mrt::ToUtf8(Game::StaticHelpers::LocaGet(mrt::Str("topic_research")));
        // Reads the row's text anew on each call, so the same check serves before and after every
        // step below.
        const auto shown = [&] { return mrt::ToUtf8(entry->nameText->get_Text()); };
        EXPECT_EQ(shown(), entryName);

        Tap(entry);
        ASSERT_FALSE(panel->get_IsHomeShown());
        EXPECT_FALSE((*panel->pages)[0]->get_gameObject()->get_activeSelf()) << "one page at a time";
        EXPECT_TRUE((*panel->pages)[1]->get_gameObject()->get_activeSelf());
        auto topic = mrt::New<Game::Topic>(mrt::Str("pirates"), mrt::Str("topic_pirates"));
        panel->SelectTopic(topic);
        EXPECT_EQ(shown(), entryName) << "away from home the row is left as it is";

        // A tab whose look went astray comes back with the return home.
        const mrt::Ref<ButtonWidget> tab = panel->tabs[0]->get_Button();
        const bool enabled = panel->tabs[0]->get_IsEnabled();
        // Puts the button deliberately at odds with its tab's enabled state, so that a later match
        // can only come from the refresh.
        tab->SetInteractable(!enabled);
        panel->BackToHome();
        EXPECT_TRUE(panel->get_IsHomeShown());
        EXPECT_FALSE(panel->header->get_gameObject()->get_activeSelf());
        EXPECT_EQ(shown(), mrt::ToUtf8(topic->get_DisplayName()));
        EXPECT_TRUE(entry->marker->get_activeSelf());
        EXPECT_EQ(tab->IsInteractable(), !enabled) << "not at once";
        // Three steps are enough to pass the two-frame delay.
        for (int i = 0; i < 3; ++i)
            Game::AppRoot::StepFrameDelays();
        EXPECT_EQ(tab->IsInteractable(), enabled);

        // A research and a topic exclude each other: tapping sprites clears the topic, and the
        // entry's row gets back its own name and loses its marker.
        Tap(EntryOf("sprites"));
        EXPECT_FALSE(panel->GetSelectedTopic());
        EXPECT_EQ(shown(), entryName);
        EXPECT_FALSE(entry->marker->get_activeSelf());

        // A new opening starts at home with nothing chosen.
        panel->ShowTopicPage();
        // The panel is left on the topic page with a topic chosen, so the next Open has a state to
        // reset.
        panel->SelectTopic(topic);
        Open();
        EXPECT_TRUE(panel->get_IsHomeShown());
    }

    // Confirming adds the tapped item to the running research, closes the panel, calls done once
    // and leaves no notice in the company's queue.
    TEST_F(ResearchChoicePanelTest, ConfirmStartsTheChosenResearchAndCloses)
    {
        Open();
        Tap(EntryOf("sprites"));
        const int32_t running = director->ActiveResearch->Count();
        panel->OnConfirmClicked();
        Frame();
        ASSERT_EQ(director->ActiveResearch->Count(), running + 1);
        // New research is appended, so the count taken before the confirm is the index of the new
        // item: with nothing running, 0.
        EXPECT_EQ(mrt::ToUtf8((*director->ActiveResearch)[running]->Id), "sprites");
        EXPECT_EQ(CurrentScreen(), "InGame");
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(company->get_NotificationQueue()->Contains(notice));
    }

    // The cash the rows ask for shows over the panel: the status bar docks
    // while it shows and undocks when it closes.
    TEST_F(ResearchChoicePanelTest, TheStatusBarDocksWhileThePanelShows)
    {
        Open();
        EXPECT_TRUE(status->docked);
        PressBack(*panel);
        Frame();
        EXPECT_EQ(CurrentScreen(), "InGame");
        EXPECT_FALSE(status->docked);
        EXPECT_EQ(director->ActiveResearch->Count(), 0) << "closing without confirm starts nothing";
    }
}
