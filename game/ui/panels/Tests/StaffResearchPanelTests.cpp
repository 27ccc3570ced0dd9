/*
 * Opens the staff research panel in a small screen machine and checks its sections, tabs,
 * selection, confirm and back key. The fixture puts one staff member and four research items into
 * a world, builds the panel inactive, wires it and then wakes it. Each test opens the panel with a
 * queued request and steps frames, because the sections are built over several of them. What
 * follows is read from the panel, from the director's active research, and from what the base
 * fixture tracks, such as the current screen, the notice and the done count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Injection/Container.h"
#include "game/flow/DirectorScreenLinks.h"
#include "game/flow/DirectorState.h"
#include "game/flow/StaffActionCatalog.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/model/company/Company.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/ui/GameUiController.h"
#include "game/ui/panels/StaffResearchPanel.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "game/ui/widgets/ListSections.h"
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"
#include "game/foundation/ui/VectorImage.h"
#include "managed/ui/Controls/ScrollRect.h"

namespace StaffResearchPanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::ButtonWidget;
    using Game::ResearchItem;
    using Game::StaffResearchPanel;

    // After SetUp the panel is awake but not yet open, so a test can still change the director's
    // state or the panel's wiring before it calls Open.
    class StaffResearchPanelTest : public WorldPanelFixture
    {
    protected:
        void SetUp() override
        {
            // The base has to go first: company and director, used right below, are not created in
            // this class.
            WorldPanelFixture::SetUp();
            auto member = mrt::New<Game::Character>();
            member->id = mrt::Str("m7");
            member->name = mrt::Str("Ada Quill");
            company->staff->Add(member);
            // The panel finds its member by this id when it opens, so it must match the id of the
            // character added above.
            director->UiState->SelectedCharacterId = mrt::Str("m7");
            // Enough to pay the items' research points.
            company->researchPoints = 100;

            catalog = VE::ScriptableObject::CreateInstance<Game::StaffActionCatalog>();
            catalog->logger = TallowinCommonCore::Logger::For<Game::StaffActionCatalog>();
            // Slots 1 and 4 share a group, so the four items fill three groups. Two of the five
            // sections are left empty, which the first test relies on.
            Action(1, "basics_a", u"staff_group_Basics");
            Action(2, "research_a", u"staff_group_Research");
            Action(3, "training_a", u"staff_group_Training");
            Action(4, "basics_b", u"staff_group_Basics");

            // Created inactive, so that the director, desk, catalogue, sections and button are in
            // place before SetActive(true) wakes the panel.
            panel = NewPanel<StaffResearchPanel>("StaffResearch", false);
            const mrt::Ref<VE::GameObject> go = panel->get_gameObject();
            panel->runningGame = director;
            panel->researchDesk = Game::ResearchDeskOf(*director);
            panel->researchCatalog = catalog;
            // The 5 is the number of kinds. The loops over sections and tabs in the tests count to
            // the same number and must change with it.
            WireSections<StaffResearchPanel, Game::StaffActionEntryView>(*panel, 5);
            const mrt::Ref<VE::GameObject> confirm = ButtonObject("ConfirmButton");
            confirm->get_transform()->SetParent(go->get_transform(), false);
            panel->confirmButton = confirm->AddComponent<ButtonWidget>();
            go->SetActive(true);
            Frame();
        }
        void TearDown() override
        {
            // The references of this class are dropped before the base takes down the world they
            // belong to.
            panel = nullptr;
            catalog = nullptr;
            WorldPanelFixture::TearDown();
        }
        // Fills one catalogue slot; the id doubles as the name, so a test can recognise an item by
        // either. Each item costs 10 points, so even all four together, 40, stay within the
        // company's 100 and cost never blocks a confirm.
        void Action(int32_t slot, const char* id, const char16_t* group)
        {
            auto a = mrt::New<ResearchItem>();
            a->Id = mrt::Str(id);
            a->Name = mrt::Str(id);
            a->GroupKey = mrt::Str(group);
            a->ResearchPointsOverride = 10.0;
            a->DurationOverride = 1000.0;
            catalog->Slot(slot) = a;
        }
        // Only enters the panel. Rows are not all there yet on return, so a test that needs them
        // calls Frames before Entries.
        void Open()
        {
            OpenInMachine(panel, QueuedRequest("Research"));
        }
        // Each round runs a timed frame of 0.01 s and then steps the root's frame delays once.
        // Frames(8) is therefore eight delay steps, more than the five needed when sections come
        // one per frame.
        void Frames(int n)
        {
            for (int i = 0; i < n; ++i)
            {
                TimedFrame(0.01);
                Game::AppRoot::StepFrameDelays();
            }
        }
        // Gives the rows of the sections as one list. With this catalogue the first is basics_a,
        // which the confirm test depends on.
        std::vector<mrt::Ref<Game::ResearchRowBase>> Entries() { return SectionEntries(*panel); }

        mrt::Ref<Game::StaffActionCatalog> catalog;
        mrt::Ref<StaffResearchPanel> panel;
    };

    TEST_F(StaffResearchPanelTest, ASectionPerKindIsAddedAFrameApartAndEmptyKindsKeepTheirPlace)
    {
        Open();
        ASSERT_TRUE(panel->get_Member());
        EXPECT_EQ(mrt::ToUtf8(panel->get_Member()->id), "m7");
        EXPECT_TRUE(director->IsPausedByInterface);
        // The count is taken after opening and compared by difference, so the check holds however
        // many sections the opening itself has added.
        const int32_t before = panel->get_SectionsAdded();
        Frames(1);
        EXPECT_EQ(panel->get_SectionsAdded(), before + 1);
        // Together with the frame above this makes seven, enough for five sections at one per
        // frame.
        Frames(6);
        ASSERT_EQ(panel->sections.size(), 5u);
        // An empty kind keeps its section, so position and category id stay equal and a tab can be
        // found by the same index.
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(panel->sections[static_cast<size_t>(i)]->get_CategoryId(), i);
        EXPECT_FALSE(panel->sections[1]->get_gameObject()->get_activeSelf()) << "kind 1 has no action";
        EXPECT_FALSE(panel->sections[2]->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(panel->sections[0]->get_gameObject()->get_activeSelf());
        EXPECT_EQ(Entries().size(), 4u);
        // The tabs come with their sections (none was there at opening).
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_TRUE(panel->tabRoot->GetChild(i)->get_gameObject()->get_activeSelf()) << "tab " << i;
    }

    // Each kind's tab wears the settings' glyph of its staff action group,
    // and so does each row.
    TEST_F(StaffResearchPanelTest, EachKindsTabAndRowShowTheSettingsGlyphOfTheirGroup)
    {
        const mrt::Ref<VE::GameObject> holder = NewGameObject("Settings");
        // A factory is passed rather than one shared sprite, so that the glyphs of different ids
        // can differ and the pointer comparisons below mean something.
        const mrt::Ref<Game::GameConfig> settings = GameWidgetTest::AddIdGlyphSettings(holder, [] { return NewSprite(); });
        const auto tabOf = [this](int32_t i) { return panel->tabRoot->GetChild(i)->get_gameObject()->GetComponent<Game::ListSectionTab>(); };
        for (int32_t i = 0; i < 5; ++i)
            tabOf(i)->icon = UiObject("Icon", tabOf(i)->get_gameObject())->AddComponent<VUI::Image>();
        // The icon goes on the prefab before opening, so that the rows made from it have one too.
        panel->entryPrefab->icon = UiObject("Icon", panel->entryPrefab->get_gameObject())->AddComponent<Game::VectorImage>();
        // The rows read their groups from the running director's catalogue.
        director->StaffActions = catalog;
        Open();
        Frames(8);
        for (int32_t i = 0; i < 5; ++i)
        {
            // Checked first because two null sprites would also compare equal in the next line.
            ASSERT_TRUE(tabOf(i)->icon->get_sprite()) << "tab " << i;
            EXPECT_EQ(tabOf(i)->icon->get_sprite().Get(), settings->FindByIdB(i).Get()) << "tab " << i;
        }
        const std::vector<mrt::Ref<Game::ResearchRowBase>> rows = Entries();
        ASSERT_EQ(rows.size(), 4u);
        for (const mrt::Ref<Game::ResearchRowBase>& row : rows)
        {
            SCOPED_TRACE(mrt::ToUtf8(row->get_Data()->Id));
            // GroupOf gives a row's group as a number, and the settings use the same numbers for
            // the tabs' glyphs, so a row and its tab match.
            EXPECT_EQ(row->icon->get_sprite().Get(), settings->FindByIdB(catalog->GroupOf(row->get_Data())).Get());
        }
        // Removes the settings at once instead of at the end of a frame, as no further frame is
        // run here.
        VE::Object::DestroyImmediate(holder);
    }

    TEST_F(StaffResearchPanelTest, ConfirmShakesWithoutASelectionAndDeselectingDisablesIt)
    {
        Open();
        Frames(8);
        EXPECT_FALSE(panel->confirmButton->IsInteractable());
        // The handler is called directly, past the disabled button, to show that it refuses by
        // itself: the panel stays open and done stays 0.
        panel->OnConfirmClicked();
        EXPECT_EQ(CurrentScreen(), "Panel");
        EXPECT_EQ(done, 0);

        const auto entries = Entries();
        ASSERT_FALSE(entries.empty());
        // The lock is shared by all buttons. It is cleared before each click so that one left over
        // from an earlier step cannot swallow the tap.
        ButtonWidget::set_IsLocked(false);
        entries[0]->button->InvokeClick();
        EXPECT_TRUE(panel->confirmButton->IsInteractable());
        ButtonWidget::set_IsLocked(false);
        entries[0]->button->InvokeClick();
        EXPECT_FALSE(panel->confirmButton->IsInteractable()) << "the second tap deselects";
    }

    TEST_F(StaffResearchPanelTest, ConfirmStartsTheSelectionAndCloses)
    {
        Open();
        Frames(8);
        ButtonWidget::set_IsLocked(false);
        Entries()[0]->button->InvokeClick();
        // Counted before the confirm, because a new run is appended: the old count is then the
        // index at which basics_a must appear.
        const int32_t running = director->ActiveResearch->Count();
        ButtonWidget::set_IsLocked(false);
        panel->OnConfirmClicked();
        Frame();
        ASSERT_EQ(director->ActiveResearch->Count(), running + 1) << "the member's research runs";
        EXPECT_EQ(mrt::ToUtf8((*director->ActiveResearch)[running]->Id), std::string("basics_a"));
        EXPECT_EQ(CurrentScreen(), "InGame");
        // The close completes the queued request once; its notice leaves the queue and the pause
        // set at opening ends.
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(company->get_NotificationQueue()->Contains(notice));
        EXPECT_FALSE(director->IsPausedByInterface);
    }

    TEST_F(StaffResearchPanelTest, NoMemberWithThePendingIdLogsAndStillBuildsTheSections)
    {
        director->UiState->SelectedCharacterId = mrt::Str("nobody");
        Open();
        Frames(8);
        EXPECT_FALSE(panel->get_Member());
        // The missing id is appended to the logged text, and the error must come exactly once
        // although several frames run.
        EXPECT_EQ(CountWith(TallowinCommonCore::LogLevel::Error, std::string(StaffResearchPanel::kNoMemberError) + "nobody"), 1);
        EXPECT_EQ(panel->sections.size(), 5u);
    }

    // Handed in when the screens wake, the research desk is asked at each
    // opening: the catalogue wired after the wake and the interface state a
    // load put in place are the ones the panel shows.
    TEST_F(StaffResearchPanelTest, TheCatalogueAndTheSelectionComeFromTheDeskWhenThePanelOpens)
    {
        // Takes back what SetUp wired, so the catalogue found after opening can only have come
        // through the desk from director->StaffActions.
        panel->researchCatalog = nullptr;
        director->StaffActions = catalog;
        director->UiState = mrt::New<Game::UiState>();
        director->UiState->SelectedCharacterId = mrt::Str("m7");
        Open();
        Frames(8);
        ASSERT_TRUE(panel->get_Member());
        EXPECT_EQ(mrt::ToUtf8(panel->get_Member()->id), "m7");
        EXPECT_EQ(panel->researchCatalog.Get(), catalog.Get());
        EXPECT_EQ(Entries().size(), 4u);
    }

    TEST_F(StaffResearchPanelTest, TheBackKeyClosesWithoutStartingAnything)
    {
        Open();
        Frames(8);
        ButtonWidget::set_IsLocked(false);
        // A row is selected before going back, so the unchanged count shows that a selection alone
        // starts no research.
        Entries()[0]->button->InvokeClick();
        const int32_t running = director->ActiveResearch->Count();
        PressBack(*panel);
        Frame();
        EXPECT_EQ(CurrentScreen(), "InGame") << "with nothing modal the back key closes";
        EXPECT_EQ(done, 1);
        EXPECT_EQ(director->ActiveResearch->Count(), running);
    }
}
