/*
 * Drives the stage panel as the game does: a notification opens it with the stage's areas, sliders
 * and ticked features shape the choice, and Confirm turns that into area ratings, a payment,
 * queued work and the next creation step. Slider values are kept per stage as percentages in the
 * director's StageDefaults, so they outlast the panel and are read again at the next opening. A
 * larger game adds staff: faces seated in the three focus slots, whose members take on workload.
 * Director, company, project and catalog are shared with the panel, and many checks read the
 * results there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <string>
#include <vector>

#include "game/flow/AutoSave.h"
#include "game/flow/DirectorCreation.h"
#include "game/flow/DirectorSaving.h"
#include "game/flow/GameCreation.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/staff/Character.h"
#include "game/ui/panels/DevelopmentStagePanel.h"
#include "game/ui/panels/Tests/DevelopmentPanelSupport.h"

namespace DevelopmentStagePanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::ConfigurationItem;
    using Game::DevelopmentStagePanel;
    using Game::ResearchItem;
    using TallowinCommonCore::LogLevel;

    TEST(DevelopmentStageShares, EachShareIsAtLeastTenAndTheyAddUpToAHundred)
    {
        struct Case
        {
            std::vector<double> values, shares;
        };
        // Where the total is above 0, the expected share is 10 plus 70 times the value's part of
        // the total: 50 of 100 gives 10 + 35 = 45. The row of zeros expects the fixed 33.333334,
        // which the tolerance of 1e-9 tells from 100 / 3.
        const Case cases[] = {
            {{0, 0, 0}, {33.333334, 33.333334, 33.333334}},
            {{100, 0, 0}, {80, 10, 10}},
            {{50, 50, 0}, {45, 45, 10}},
            {{20, 20, 20}, {100.0 / 3, 100.0 / 3, 100.0 / 3}},
        };
        for (const Case& c : cases)
        {
            const std::vector<double> shares = DevelopmentStagePanel::NormalizeShares(c.values);
            ASSERT_EQ(shares.size(), 3u);
            for (size_t i = 0; i < 3; ++i)
                EXPECT_NEAR(shares[i], c.shares[i], 1e-9) << c.values[0] << " " << c.values[1] << " " << c.values[2];
        }
    }

    // Areas, sliders and focus slots go by the same index, 0 to 2, for area_engine, area_story and
    // area_sound. The game starts in the default category, which needs no staff; the staff tests
    // switch it to large before they open the stage.
    class DevelopmentStagePanelTest : public DevelopmentPanelFixture
    {
    protected:
        void SetUp() override
        {
            DevelopmentPanelFixture::SetUp();
            catalog = mrt::New<Game::DevelopmentConfig>();
            catalog->stage1Items = mrt::New<Game::DevelopmentConfig::ItemList>();
            for (const char* id : {"area_engine", "area_story", "area_sound"})
                catalog->stage1Items->Add(Area(id));
            // Director, weekly rules and the panel's stageAreas get the same catalog object, so
            // what a confirm writes to the stage's areas can be read back from it.
            director->ItemCatalog = catalog;
            world->weekly->ItemCatalog = catalog;
            project = mrt::New<Game::GameProject>();
            project->details = mrt::New<Game::GameProjectDetails>();
            project->features = mrt::New<DevelopmentStagePanel::Features>();
            company->currentProject = project;
            project->categoryText = mrt::Str(Game::GameProject::kDefaultCategory);
            // A confirm takes the step from 4 to 5 and a refused one leaves it at 4, so the step
            // tells the two apart.
            director->CreationStep = 4;
            // A confirmed stage writes the autosave two frames on.
            RegisterSlotJournal();
            director->Saves = mrt::New<SlotJournal>();
            // The order matters: tests index company->staff with 0 for founder and 1 for second.
            // Each member needs a condition, because the workload is stored in it.
            for (const char* id : {"founder", "second"})
            {
                auto member = mrt::New<Game::Character>();
                member->id = mrt::Str(id);
                member->condition = mrt::New<Game::CharacterCondition>();
                company->staff->Add(member);
            }

            panel = NewPanel<DevelopmentStagePanel>("DevelopmentStagePanel", false);
            const mrt::Ref<VE::GameObject> go = panel->get_gameObject();
            panel->session = director;
            panel->creation = director->Creation().GetGameCreation(*director);
            panel->autoSave = director->Saving().GetAutoSave();
            panel->stageAreas = catalog;
            panel->featureSource = world->weekly;
            panel->categoryTitles = world->weekly->Registry;
            GiveTickListParts(*panel);
            panel->staffArea = UiObject("StaffArea", go);
            panel->featureArea = UiObject("FeatureArea", go);
            // The focus sliders as the scene has them: three rows under the group.
            const mrt::Ref<VE::GameObject> sliders = UiObject("FocusSliders", go);
            panel->focusSliders = sliders->AddComponent<Game::FocusSliderGroup>();
            // Bars and slots are added to their lists here, the sliders are not: the rows hang
            // under the group, and once a stage is open Slide finds them in its sliders list in
            // this order.
            for (int i = 0; i < 3; ++i)
            {
                const mrt::Ref<VE::GameObject> row = UiObject(("Focus" + std::to_string(i)).c_str(), sliders);
                const mrt::Ref<Game::FocusSlider> slider = row->AddComponent<Game::FocusSlider>();
                slider->slider = UiObject("Slider", row)->AddComponent<VE::UI::Slider>();
                slider->nameText = UiObject("Name", row)->AddComponent<MTX_CanvasText>();
                slider->effectText = UiObject("Effect", row)->AddComponent<MTX_CanvasText>();
                slider->hintObject = UiObject("Hint", row);
                slider->hintText = slider->hintObject->AddComponent<MTX_CanvasText>();
                slider->tint = UiObject("Track", row)->AddComponent<VE::UI::Image>();
                panel->focusSliders->bars->Add(UiObject(("Bar" + std::to_string(i)).c_str(), sliders)->AddComponent<VE::UI::Image>());
                const mrt::Ref<VE::GameObject> slot = UiObject(("Slot" + std::to_string(i)).c_str(), go);
                panel->focusSlots->Add(slot->AddComponent<Game::StaffSlot>());
            }
            // Two colours for three areas: the third slider is white.
            panel->sliderColours->Add(VE::Color(1.0f, 0.0f, 0.0f, 1.0f));
            panel->sliderColours->Add(VE::Color(0.0f, 0.0f, 1.0f, 1.0f));
            go->SetActive(true);
            Machine(panel, Game::UiStateNames::DevelopmentStage);
        }
        void TearDown() override
        {
            // List building runs over several frames, so it is stopped while the panel it fills is
            // still held.
            Game::ItemListBuilderCore::StopAll();
            panel = nullptr;
            DevelopmentPanelFixture::TearDown();
        }
        // Makes a new object per call, so the areas OpenStage passes share the catalog's ids
        // without being its entries.
        static mrt::Ref<ConfigurationItem> Area(const char* id)
        {
            auto area = mrt::New<ConfigurationItem>();
            area->id = mrt::Str(id);
            area->nameKey = mrt::Str(id);
            return area;
        }
        // Opens the panel as a stage notification would, with the areas as Choices and a
        // Completion that counts into done. A stage that has not been answered therefore leaves
        // done at 0.
        void OpenStage()
        {
            auto args = mrt::New<Game::ChoicesArgs>();
            auto areas = mrt::New<Game::GameDirector::AreaList>();
            for (const char* id : {"area_engine", "area_story", "area_sound"})
                areas->Add(Area(id));
            args->Choices = areas;
            args->Completion = [this] { ++done; };
            Open(Game::UiStateNames::DevelopmentStage, args);
        }
        // Sliders run from 0 to 1 while StageDefaults keeps percentages, so Slide(0, 1.0f) is
        // stored as 100.
        void Slide(int i, float v) { (*panel->focusSliders->sliders)[i]->set_Value(v); }
        float SliderValue(int i) const { return (*panel->focusSliders->sliders)[i]->get_Value(); }
        // A face of the member in focus slot i.
        void Seat(int i, const char* id)
        {
            // The face goes straight into the slot without a drag, and the id is not looked up, so
            // a test can seat somebody who is not on the staff. Seating a slot again replaces its
            // face.
            const mrt::Ref<Game::StaffSlot> slot = (*panel->focusSlots)[i];
            const mrt::Ref<VE::GameObject> go = UiObject(("Face" + std::to_string(i)).c_str(), slot->get_gameObject());
            slot->face = go->AddComponent<Game::DraggableFace>();
            slot->face->characterId = mrt::Str(id);
        }
        // Shaking transforms are kept in one list shared by the timed routines, so a slot is
        // looked up there by its transform.
        bool SlotShaking(int i) { return Game::TimedRoutines::ShakingTransforms()->Contains((*panel->focusSlots)[i]->get_transform()); }

        mrt::Ref<Game::DevelopmentConfig> catalog;
        mrt::Ref<Game::GameProject> project;
        mrt::Ref<DevelopmentStagePanel> panel;
    };

    TEST_F(DevelopmentStagePanelTest, ASmallGameNeedsNobodyAndAConfirmWithoutFeaturesPaysNothingAndStartsTheStage)
    {
        project->details->AreaAssignments->Set(mrt::Str("area_story"), mrt::Str("founder"));
        OpenStage();
        EXPECT_TRUE(director->IsPausedBy(true));
        EXPECT_FALSE(panel->staffArea->get_activeSelf());
        EXPECT_EQ(project->details->AreaAssignments->Count(), 0) << "earlier assignments are cleared at the opening";
        Slide(0, 1.0f);
        // Cash and log length are taken before the confirm: a stage without features must not even
        // book a payment of 0.
        const double cash = company->cash;
        const int32_t logged = company->cashLog->Count();
        panel->Confirm();
        EXPECT_DOUBLE_EQ(company->cash, cash);
        EXPECT_EQ(company->cashLog->Count(), logged);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(director->CreationStep, 5);
        EXPECT_EQ(catalog->stage1Items->Count(), 3);
        // One slider at 100 and two at 0 become 80, 10 and 10. The count of 3 shows that rating
        // the areas adds no entries to the catalog's list.
        EXPECT_NEAR((*catalog->stage1Items)[0]->Rating, 80, 1e-9) << "the slider's normalized share is the area's rating";
        EXPECT_NEAR((*catalog->stage1Items)[1]->Rating, 10, 1e-9);
        EXPECT_NEAR((*catalog->stage1Items)[2]->Rating, 10, 1e-9);
        ASSERT_EQ(director->Creation().StageDefaults[0].size(), 3u);
        // The raw 100 is kept here, not the share of 80, so the next opening can put the slider
        // back where the player left it.
        EXPECT_DOUBLE_EQ(director->Creation().StageDefaults[0][0], 100);
        // Step, ratings and completion are there when Confirm returns; the change of state and the
        // lifted pause are read a frame later.
        Frames(1);
        EXPECT_EQ(State(), "InGame");
        EXPECT_FALSE(director->IsPausedBy(true));
    }

    TEST_F(DevelopmentStagePanelTest, ANewFeatureIsPaidUnderTheStagesLabelAndAnOwnedOneCostsNothingAndIsNotAddedTwice)
    {
        DirectorTest::SetText(DevelopmentStagePanel::kCashLabelKey, "Features of stage {0}");
        const mrt::Ref<ResearchItem> owned = TechItem("feature_owned", "graphics", 40000);
        // The list valuedResearch holds what the game already has. An owned feature can be ticked
        // and counts among the chosen ids, but its price stays out of the sum, and the confirm
        // does not list it again: one owned and one new make 2.
        project->valuedResearch = mrt::New<DevelopmentStagePanel::Features>();
        project->valuedResearch->Add(owned);
        OpenStage();
        const mrt::Ref<ResearchItem> added = TechItem("feature_new", "graphics", 25000);
        panel->OnItemAdded(owned);
        EXPECT_DOUBLE_EQ(panel->GetSelectedFeaturesCost(), 0);
        panel->OnItemAdded(added);
        // The price is worked out for the project, so it is asked for instead of being taken as
        // 25000. It must be above 0, or the cash check below would prove nothing.
        const double price = added->PriceForProject(project.Get());
        ASSERT_GT(price, 0);
        EXPECT_DOUBLE_EQ(panel->GetSelectedFeaturesCost(), price);
        ASSERT_EQ(director->Creation().ChosenFeatureIds.size(), 2u);
        const double cash = company->cash;
        const int32_t logged = company->cashLog->Count();
        panel->Confirm();
        EXPECT_DOUBLE_EQ(company->cash, cash - price);
        // The whole confirm makes one booking; logged is the old length and so the index of the
        // new entry.
        ASSERT_EQ(company->cashLog->Count(), logged + 1);
        EXPECT_EQ(mrt::ToUtf8((*company->cashLog)[logged]->label), "Features of stage 1");
        EXPECT_EQ(project->valuedResearch->Count(), 2);
    }

    TEST_F(DevelopmentStagePanelTest, ALargerGameWithAnEmptySlotOrADepartedMemberShakesThoseSlotsAndWaits)
    {
        project->categoryText = mrt::Str("large");
        OpenStage();
        EXPECT_TRUE(panel->staffArea->get_activeSelf());
        // Slot 0 is in order, slot 1 holds an id that nobody on the staff has and slot 2 is empty.
        // The last two must shake, and neither the step nor done may change.
        Seat(0, "founder");
        Seat(1, "gone");
        panel->Confirm();
        EXPECT_FALSE(SlotShaking(0));
        EXPECT_TRUE(SlotShaking(1));
        EXPECT_TRUE(SlotShaking(2));
        EXPECT_EQ(director->CreationStep, 4);
        EXPECT_EQ(done, 0);
        // A second of frames passes between the two tries. The next one succeeds with founder on
        // two areas, so one member may hold several.
        Frames(2, 0.5);
        Seat(1, "second");
        Seat(2, "founder");
        panel->Confirm();
        EXPECT_EQ(director->CreationStep, 5);
        mrt::Ref<mrt::String> who;
        ASSERT_TRUE(project->details->AreaAssignments->TryGetValue(mrt::Str("area_story"), who));
        EXPECT_EQ(mrt::ToUtf8(who), "second");
        // Untouched sliders give shares of 33.333334, so founder in slots 0 and 2 carries
        // 66.666668.
        EXPECT_NEAR((*company->staff)[0]->condition->workload.Value(), 66.666668, 1e-6) << "two thirds of the work";
    }

    // An answered stage is kept in the autosave two frames later, as the
    // game's start is (months of a large game went without one).
    TEST_F(DevelopmentStagePanelTest, AConfirmedStageSavesTheGameIntoTheAutosaveTwoFramesLater)
    {
        const mrt::Ref<SlotJournal> saves = mrt::New<SlotJournal>();
        director->Saves = saves;
        OpenStage();
        panel->Confirm();
        // The counts stay at 0 until the last entry, so the save follows the confirm by some
        // frames and happens once.
        EXPECT_EQ(SavesByFrame(*saves, 4), (std::vector<size_t>{0, 0, 0, 1}));
        ASSERT_EQ(saves->saved.size(), 1u);
        EXPECT_EQ(saves->saved[0], "autosave");
    }

    // The back key answers no stage: the panel stays (nothing would ask for
    // the stage again), keeps the sliders as the stage's defaults and pays
    // nothing.
    TEST_F(DevelopmentStagePanelTest, BackingOutKeepsTheSlidersAsTheStagesDefaultsAndPaysNothing)
    {
        OpenStage();
        panel->OnItemAdded(TechItem("feature_new", "graphics", 25000));
        Slide(2, 0.5f);
        const double cash = company->cash;
        panel->OnBackRequested();
        Frames(1);
        EXPECT_EQ(State(), "DevelopmentStage");
        EXPECT_EQ(done, 0);
        EXPECT_DOUBLE_EQ(company->cash, cash);
        EXPECT_EQ(director->CreationStep, 4);
        // Opened again later, the stage starts where the player left its sliders.
        Open(Game::UiStateNames::InGame, nullptr);
        // This move comes while the stage is closed and must not reach its stored values. It also
        // takes the slider off 0.5, so the reopened value can come from the stored percentage
        // alone. The tick made earlier is not carried over.
        Slide(2, 0);
        OpenStage();
        EXPECT_FLOAT_EQ(SliderValue(2), 0.5f) << "the next opening starts where the player left";
        EXPECT_TRUE(panel->selectedFeatures->Count() == 0);
    }

    // The sliders, in the panel's colours, name the stage's areas and start
    // from its stored values; every move is kept with the stage at once, and
    // the share bar shows the shares the stage will get.
    TEST_F(DevelopmentStagePanelTest, TheFocusSlidersShowTheStagesAreasAndKeepEveryMoveWithTheStage)
    {
        director->Creation().StageDefaults[0] = {50, 25, 25};
        OpenStage();
        const Game::FocusSliderGroup& group = *panel->focusSliders;
        EXPECT_EQ(mrt::ToUtf8((*group.sliders)[1]->nameText->get_Text()), mrt::ToUtf8(Game::StaticHelpers::LocaGet(mrt::Str("area_story"))));
        EXPECT_FLOAT_EQ(SliderValue(0), 0.5f);
        EXPECT_FLOAT_EQ(SliderValue(1), 0.25f);
        // Bar 2 shows the first area's share and bar 1 the first two together. 50 of 100 becomes
        // 10 + 35 = 45, hence 0.45; after the moves below, 80 and 80 + 10 give 0.8 and 0.9.
        EXPECT_NEAR((*group.bars)[2]->get_fillAmount(), 0.45f, 1e-6);
        EXPECT_EQ((*group.sliders)[1]->tint->get_color(), VE::Color(0.0f, 0.0f, 1.0f, 1.0f)) << "the panel's colour of the area";
        EXPECT_EQ((*group.sliders)[2]->tint->get_color(), VE::Color(1.0f, 1.0f, 1.0f, 1.0f));

        Slide(0, 1.0f);
        Slide(1, 0.0f);
        Slide(2, 0.0f);
        EXPECT_EQ(director->Creation().StageDefaults[0], (std::vector<double>{100, 0, 0})) << "kept before any confirm";
        // The stored values stay raw at 100, 0 and 0; the minimum of 10 per area comes in when
        // they are normalized.
        EXPECT_EQ(DevelopmentStagePanel::NormalizeShares(director->Creation().StageDefaults[0]), (std::vector<double>{80, 10, 10}));
        EXPECT_NEAR((*group.bars)[2]->get_fillAmount(), 0.8f, 1e-6);
        EXPECT_NEAR((*group.bars)[1]->get_fillAmount(), 0.9f, 1e-6);
        EXPECT_EQ(director->Creation().StageDefaults[1], std::vector<double>()) << "another stage's values stay as they were";

        // Stage 2 shows its own values.
        director->Creation().StageDefaults[1] = {10, 20, 70};
        // Three items assigned to the stage text, as many as the stage has areas, make
        // CurrentStage answer 2. The assertion below guards that, since the rest of the test
        // relies on it.
        for (int i = 0; i < 3; ++i)
        {
            auto done = mrt::New<ResearchItem>();
            done->Assignee = mrt::Str(Game::GameDirector::kStageItemText);
            project->features->Add(done);
        }
        ASSERT_EQ(director->CurrentStage(), 2);
        // The sliders are loaded when the stage opens, so the panel goes back to the game first
        // and is then opened for stage 2.
        Open(Game::UiStateNames::InGame, nullptr);
        Frames(1);
        OpenStage();
        EXPECT_FLOAT_EQ(SliderValue(2), 0.7f);
        EXPECT_EQ(director->Creation().StageDefaults[0], (std::vector<double>{100, 0, 0}));
    }

    TEST_F(DevelopmentStagePanelTest, AStageOutsideOneToThreeIsLoggedAndLeavesTheSlidersUnset)
    {
        OpenStage();
        // Stage 1 is entry 0 of StageDefaults and stage 3 the last, so 0 and 4 both fall outside.
        // Each gives null and logs one error, two in all.
        EXPECT_EQ(panel->GetStageDefaults(4), nullptr);
        EXPECT_EQ(panel->GetStageDefaults(0), nullptr);
        EXPECT_EQ(CountWith(LogLevel::Error, "no slider defaults for stage"), 2);
        Slide(0, 0.25f);
        // Two values do not fit three sliders: the list is refused whole with a warning, so slider
        // 0 keeps 0.25 and does not take 0.10.
        panel->SetSliderPercentages({10, 20});
        EXPECT_FLOAT_EQ(SliderValue(0), 0.25f);
        EXPECT_EQ(CountWith(LogLevel::Warning, "three percentages"), 1);
    }

    TEST_F(DevelopmentStagePanelTest, TheFeaturesArePagedByCategoryAndTheOwnedOnlyKindOnlyForAGameThatHasIt)
    {
        const mrt::Ref<Game::GameDataRegistry> registry = world->weekly->Registry;
        company->gameData = registry;
        // With this item among the company's researched ones, the registry's AlwaysOfferedItems
        // come up as features.
        registry->AdvancedDevelopmentItem = TechItem("unlock", "graphics", 0);
        company->researched->Add(registry->AdvancedDevelopmentItem);
        const mrt::Ref<ResearchItem> sound = TechItem("sound_chip", "graphics", 10000);
        sound->Category = mrt::Str("Sound");
        const mrt::Ref<ResearchItem> tool = TechItem("design_tool", "graphics", 5000);
        // Features of this kind are held back until the game's valuedResearch contains them: the
        // first opening offers 1 feature, the second, with the tool added there, offers 2.
        tool->Kind = mrt::Str(DevelopmentStagePanel::kOwnedOnlyKind);
        for (const auto& item : {sound, tool})
            registry->AlwaysOfferedItems->Add(item);
        OpenStage();
        ASSERT_EQ(panel->sections.size(), 10u);
        // Sections follow the page order, not the category ids: page 0 is category 5 and page 4 is
        // category 2, where the sound chip must turn up.
        EXPECT_EQ(panel->sections[0]->get_CategoryId(), 5);
        EXPECT_EQ(panel->sections[4]->get_CategoryId(), 2);
        EXPECT_EQ(panel->OfferedFeatures()->Count(), 1) << "the tool waits until the game has it";
        EXPECT_TRUE(panel->featureArea->get_activeSelf());
        Open(Game::UiStateNames::InGame, nullptr);
        project->valuedResearch = mrt::New<DevelopmentStagePanel::Features>();
        project->valuedResearch->Add(tool);
        OpenStage();
        EXPECT_EQ(panel->OfferedFeatures()->Count(), 2);
        // The item views are built over frames, so they are looked up after three of them.
        Frames(3);
        const auto* views = panel->builder->ItemsUnder(panel->sections[4]->get_transform());
        ASSERT_TRUE(views && views->size() == 1u);
        (*views)[0]->OnClick();
        ASSERT_EQ(panel->selectedFeatures->Count(), 1) << "a tap ticks the feature";
        EXPECT_DOUBLE_EQ(panel->GetSelectedFeaturesCost(), sound->PriceForProject(project.Get()));
    }

    // The first stage offers its fixed feature although nobody researched
    // it, once, even when the rules offer it too.
    TEST_F(DevelopmentStagePanelTest, TheFirstStageOffersItsFixedFeatureOnce)
    {
        const mrt::Ref<Game::GameDataRegistry> registry = world->weekly->Registry;
        const mrt::Ref<ResearchItem> fixed = TechItem("design_guided_tutorials", "graphics", 12000);
        // The list is made when the registry has none; replacing an existing one would lose its
        // items.
        if (!registry->researchItems)
            registry->researchItems = mrt::New<DevelopmentStagePanel::Features>();
        registry->researchItems->Add(fixed);
        OpenStage();
        ASSERT_EQ(director->CurrentStage(), 1);
        EXPECT_TRUE(panel->OfferedFeatures()->Contains(fixed)) << "offered without research";
        // From here on the rules offer the feature too: the unlocking item is researched and the
        // feature stands in AlwaysOfferedItems. Two sources then name the same object, and the
        // panel must list it once.
        company->gameData = registry;
        registry->AdvancedDevelopmentItem = TechItem("unlock", "graphics", 0);
        company->researched->Add(registry->AdvancedDevelopmentItem);
        registry->AlwaysOfferedItems->Add(fixed);
        int32_t count = 0;
        // Taken into a local so that the reference lives through the loop; a temporary
        // dereferenced in the range expression could be destroyed before the first pass.
        const auto offered = panel->OfferedFeatures();
        for (const mrt::Ref<ResearchItem>& item : *offered)
            count += item == fixed ? 1 : 0;
        EXPECT_EQ(count, 1) << "offered by the rules as well, it is listed once";
    }

    // A larger game: every member gets a face under the container, copied
    // from the hidden template, the areas' members sit in their slots, and
    // opening again builds the faces anew rather than adding to them.
    TEST_F(DevelopmentStagePanelTest, TheStaffGetOneFaceEachAndTheAreasMembersSitInTheirSlots)
    {
        project->categoryText = mrt::Str("large");
        // A larger game keeps its assignments at the opening, while the small one empties them. In
        // both passes the story slot, index 1, must get second's face.
        project->details->AreaAssignments->Set(mrt::Str("area_story"), mrt::Str("second"));
        const mrt::Ref<VE::GameObject> container = UiObject("StaffContainer", panel->get_gameObject());
        panel->staffContainer = container->get_transform();
        // The template lies in the container as well, so two members make three children; a second
        // pass that added faces to the old ones would make five.
        panel->staffTemplate = UiObject("StaffTemplate", container);
        panel->staffTemplate->AddComponent<Game::DraggableFace>();
        panel->staffTemplate->SetActive(false);
        for (int pass = 0; pass < 2; ++pass)
        {
            OpenStage();
            Frames(1);
            ASSERT_EQ(panel->staffWidgets.size(), 2u);
            EXPECT_EQ(container->get_transform()->get_childCount(), 3) << "two faces and the template, pass " << pass;
            EXPECT_TRUE(panel->staffWidgets.at(u"founder")->get_gameObject()->get_activeSelf());
            const mrt::Ref<Game::StaffSlot> story = (*panel->focusSlots)[1];
            ASSERT_TRUE(story->face) << "pass " << pass;
            EXPECT_EQ(story->face->get_CharacterId()->ToUtf8(), "second");
            EXPECT_FALSE((*panel->focusSlots)[0]->face) << "an area without a member stays empty";
            Open(Game::UiStateNames::InGame, nullptr);
            Frames(1);
        }
    }

    // A larger game's faces show each member's workload: what the member
    // carries plus the share of every area the member sits on, a full bar
    // being 300 over the size's team capacity; a member without a workload
    // starts at 0, and nothing is written until the stage starts.
    TEST_F(DevelopmentStagePanelTest, TheFacesShowTheWorkloadsTheAreasAddAgainstTheTeamCapacity)
    {
        project->categoryText = mrt::Str("large");
        (*company->staff)[0]->condition->workload = 10.0;
        const mrt::Ref<VE::GameObject> container = UiObject("StaffContainer", panel->get_gameObject());
        panel->staffContainer = container->get_transform();
        panel->staffTemplate = UiObject("StaffTemplate", container);
        panel->staffTemplate->AddComponent<Game::DraggableFace>();
        panel->staffTemplate->SetActive(false);
        OpenStage();
        Frames(1);
        std::map<std::string, mrt::Ref<VE::UI::Image>> bars;
        // The faces are copies made at the opening, and their template had no fill image, so the
        // images are added to the faces themselves. The explicit UpdateWorkloads below then draws
        // them.
        for (const auto& [id, face] : panel->staffWidgets)
        {
            face->workloadFill = UiObject("Workload", face->get_gameObject())->AddComponent<VE::UI::Image>();
            bars[mrt::ToUtf8(mrt::Str(id))] = face->workloadFill;
        }
        Seat(0, "founder");
        Seat(1, "second");
        Seat(2, "second");
        panel->UpdateWorkloads(nullptr, false);
        // As an example, a load of 90 at a capacity of 3 fills 90 * 3 / 300 = 0.9, while 110 would
        // give 1.1 and is held at 1. The 33.333334 below is an area's share when no slider has
        // been moved.
        const double capacity = world->weekly->GetSizeRank(project.Get());
        const double third = 33.333334;
        // The bar is full at the most, however far a member is overloaded.
        const auto fill = [&](double load) { return std::min(1.0, load * capacity / 300.0); };
        // Founder carries 10 and sits on one area, 43.333334 together. Second starts from nothing
        // and sits on two areas, 66.666668.
        EXPECT_NEAR(bars["founder"]->get_fillAmount(), fill(10.0 + third), 1e-5);
        EXPECT_NEAR(bars["second"]->get_fillAmount(), fill(2 * third), 1e-5);
        // With false the loads are shown without being stored, so founder keeps 10. Second had no
        // workload and now has one of 0, the starting value and not the 66.666668 on the bar.
        EXPECT_EQ((*company->staff)[0]->condition->workload.Value(), 10.0) << "shown, not written";
        ASSERT_TRUE((*company->staff)[1]->condition->workload.HasValue());
        EXPECT_EQ((*company->staff)[1]->condition->workload.Value(), 0.0);
        // Given shares count instead of the sliders'; a member without a face is logged.
        auto newcomer = mrt::New<Game::Character>();
        newcomer->id = mrt::Str("newcomer");
        newcomer->condition = mrt::New<Game::CharacterCondition>();
        company->staff->Add(newcomer);
        const std::vector<double> shares = {80.0, 10.0, 10.0};
        // With true the sums are stored: founder's 10 + 80 = 90, while second's bar shows 10 + 10
        // = 20. The newcomer joined after the opening and so has no face; that is logged, and the
        // member ends with a workload of 0.
        panel->UpdateWorkloads(&shares, true);
        EXPECT_NEAR(bars["founder"]->get_fillAmount(), fill(90.0), 1e-5);
        EXPECT_NEAR(bars["second"]->get_fillAmount(), fill(20.0), 1e-5);
        EXPECT_EQ((*company->staff)[0]->condition->workload.Value(), 90.0);
        EXPECT_EQ(CountWith(TallowinCommonCore::LogLevel::Error, "no staff widget for newcomer"), 1);
        EXPECT_EQ(newcomer->condition->workload.Value(), 0.0);
    }

    // A stage notification a save brought back carries no areas: the panel
    // takes the stage's own, so the confirm rates them and queues their work.
    TEST_F(DevelopmentStagePanelTest, ARestoredStageWithoutItsAreasTakesTheStagesOwn)
    {
        // Choices is left unset here, unlike in OpenStage. The panel must then hold the catalog's
        // own entries, which the identity check shows, so that ratings written to them arrive in
        // the catalog.
        auto args = mrt::New<Game::ChoicesArgs>();
        args->Completion = [this] { ++done; };
        Open(Game::UiStateNames::DevelopmentStage, args);
        ASSERT_EQ(panel->focusItems->Count(), 3);
        EXPECT_EQ((*panel->focusItems)[1], (*catalog->stage1Items)[1]);
        // The values 0, 100 and 0 give the middle area 10 + 70 = 80.
        Slide(1, 1.0f);
        panel->Confirm();
        EXPECT_DOUBLE_EQ((*catalog->stage1Items)[1]->Rating, 80) << "its slider's share";
        ASSERT_TRUE(director->CurrentDevelopmentItem) << "the stage's work is under way";
        EXPECT_EQ(director->CreationStep, 5);
        EXPECT_EQ(done, 1);
    }

    // An area's page tab names the area; while features of the area are
    // ticked it adds the share of their work the area's slider covers (each
    // feature asks for a third of the stage): a slider change or another
    // tick rewrites it, and an untick brings the plain name back.
    TEST_F(DevelopmentStagePanelTest, AnAreasTabShowsWhatItsShareCoversOfItsTickedFeatures)
    {
        DirectorTest::SetText(DevelopmentStagePanel::kShareLabelKey, "{0}: {1}%");
        DirectorTest::SetText(u"area_sound_name", "Sound");
        // The pages' tabs, one per category page (the panel woke without any).
        std::vector<mrt::Ref<VE::TextMesh::MTX_TextBase>> captions;
        const mrt::Ref<VE::GameObject> tabRoot = UiObject("Tabs", panel->get_gameObject());
        // One tab per entry of kCategoryOrder, in the same order, so that captions[4] below
        // belongs to the fifth page. The captions are the labels whose text the panel rewrites.
        for (size_t i = 0; i < std::size(DevelopmentStagePanel::kCategoryOrder); ++i)
        {
            const mrt::Ref<VE::GameObject> tab = ButtonObject(("Tab" + std::to_string(i)).c_str());
            tab->get_transform()->SetParent(tabRoot->get_transform(), false);
            UiObject("Label", tab)->AddComponent<MTX_CanvasText>();
            const mrt::Ref<Game::ButtonWidget> button = tab->AddComponent<Game::ButtonWidget>();
            const mrt::Ref<Game::ListSectionTab> sectionTab = tab->AddComponent<Game::ListSectionTab>();
            sectionTab->button = button;
            panel->tabs.push_back(sectionTab);
            captions.push_back(button->get_label());
        }
        auto args = mrt::New<Game::ChoicesArgs>();
        const auto areas = mrt::New<Game::GameDirector::AreaList>();
        args->Choices = areas;
        // The id is the experience key of the Sound category, which ties the area to features with
        // the Category "Sound". It is added first, so slider 0 sets its share.
        const mrt::Ref<ConfigurationItem> sound = Area(mrt::ToUtf8(Game::GameDataRegistry::ExperienceKey(Game::ResearchCategory::Sound)).c_str());
        sound->nameKey = mrt::Str("area_sound_name");
        areas->Add(sound);
        areas->Add(Area("area_engine"));
        areas->Add(Area("area_story"));
        Open(Game::UiStateNames::DevelopmentStage, args);
        // Sound (category 2) is the fifth page.
        const mrt::Ref<VE::TextMesh::MTX_TextBase>& soundTab = captions[4];
        ASSERT_TRUE(soundTab);
        EXPECT_EQ(mrt::ToUtf8(soundTab->get_Text()), "Sound") << "no feature: the area's name";

        const mrt::Ref<ResearchItem> chip = TechItem("sound_chip", "graphics", 1000);
        chip->Category = mrt::Str("Sound");
        const mrt::Ref<ResearchItem> synth = TechItem("sound_synth", "graphics", 1000);
        synth->Category = mrt::Str("Sound");
        // With no slider moved the area has a third of the stage, just what one feature asks for,
        // and at 100 percent the tab keeps the plain name without a figure.
        panel->OnItemAdded(chip);
        EXPECT_EQ(mrt::ToUtf8(soundTab->get_Text()), "Sound") << "an even share covers one feature in full";
        // Slider 0 alone at full gives the area a share of 80. Over one feature's third that is 80
        // / 33.33 = 240 percent; the second feature doubles the demand and brings it to 120.
        Slide(0, 1.0f);
        Slide(1, 0.0f);
        Slide(2, 0.0f);
        EXPECT_EQ(mrt::ToUtf8(soundTab->get_Text()), "Sound: 240%") << "80 of the stage for a third's work";
        panel->OnItemAdded(synth);
        EXPECT_EQ(mrt::ToUtf8(soundTab->get_Text()), "Sound: 120%");
        panel->OnItemRemoved(chip);
        panel->OnItemRemoved(synth);
        EXPECT_EQ(mrt::ToUtf8(soundTab->get_Text()), "Sound");
    }

    // The covered share: 100 without features, else the area's share over a
    // third of the stage per feature.
    TEST(DevelopmentStageFocusShare, EachFeatureAsksForAThirdOfTheStage)
    {
        const mrt::Ref<Game::WeeklyProcessor> rules = mrt::New<Game::WeeklyProcessor>();
        auto features = mrt::New<DevelopmentStagePanel::Features>();
        // An empty list and a null one count alike, and the share passed in, 80 or 10, plays no
        // part in the result.
        EXPECT_DOUBLE_EQ(rules->GetFocusShare(nullptr, features, 80), 100);
        EXPECT_DOUBLE_EQ(rules->GetFocusShare(nullptr, nullptr, 10), 100);
        features->Add(mrt::New<ResearchItem>());
        // The null entry is not counted: 10 over a single third gives 30, where two features would
        // give 15. With a second real feature, 80 over two thirds gives 120.
        features->Add(nullptr);
        EXPECT_DOUBLE_EQ(rules->GetFocusShare(nullptr, features, 10), 30);
        features->Add(mrt::New<ResearchItem>());
        EXPECT_DOUBLE_EQ(rules->GetFocusShare(nullptr, features, 80), 120);
    }
}
