/*
 * Checks the rows that offer research items, staff actions, project features and feature kinds:
 * their price, requirement grades, icon, button state, and whether they may be picked. The fixture
 * publishes an application root with a director, a one-company world and glyph settings, and
 * MakeRow builds rows of different types from the same parts. A test binds an item with an
 * optional context and then asks the row or reads its widgets. Button state arrives through frame
 * delays that the tests step themselves, so a check on the button has to come after enough frames.
 * Flashes of the status and hud panels end up in one shared journal.
 */
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "game/flow/GameDirector.h"
#include "game/flow/StaffActionCatalog.h"
#include "game/foundation/core/SpriteIds.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/TextFormat.h"
#include "game/foundation/ui/VectorImage.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ResearchItem.h"
#include "game/flow/AppRoot.h"
#include "game/model/staff/Character.h"
#include "game/rules/Tests/RulesTestSupport.h"
#include "game/ui/lists/ResearchRows.h"
#include "game/ui/widgets/PriceTag.h"
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"

namespace ResearchRowsTestsFile
{
    using namespace WidgetTest;
    using namespace GameWidgetTest;

    class ResearchRowsTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            RegisterTestClasses();
            WidgetFixture::SetUp();
            world = std::make_unique<FlowTest::RulesWorld>();
            director = mrt::New<OneCompanyDirector>();
            director->company = world->company;
            root = mrt::New<Game::AppRoot>();
            root->Config = mrt::New<Game::GameConfig>();
            root->Director = director;
            auto panels = mrt::New<TwoPanels>();
            // Both panels write to the same journal, so a count of one entry also means that the
            // other panel stayed quiet.
            panels->status->journal = &journal;
            panels->hud->journal = &journal;
            root->Panels = panels;
            // The root becomes global here, after its config, director and panels are set.
            // TearDown sets it back to null so that the next test does not find this one.
            Game::AppRoot::Set(root);
            settingsHolder = NewGameObject("Settings");
            // The settings are the source of the glyphs the icon tests compare with. They live on
            // their own object, which TearDown destroys itself.
            settings = AddIdGlyphSettings(settingsHolder, [] { return NewSprite(); });
            member = mrt::New<Game::Character>();
            member->id = mrt::Str("m1");
            member->designSkill = 0.1;
            member->techSkill = 0.2;
            // Rows get a member's id and not the member, so the member has to be on the staff to
            // be found.
            world->company->staff->Add(member);
        }
        void TearDown() override
        {
            // A fill leaves a button update waiting for later frames, and several tests end
            // without stepping them. Four frames run such waits out while the root and the world
            // still exist.
            for (int i = 0; i < 4; ++i)
                Game::AppRoot::StepFrameDelays();
            Game::AppRoot::Set(nullptr);
            world.reset();
            VE::Object::DestroyImmediate(settingsHolder);
            WidgetFixture::TearDown();
        }
        // Sets up the parts the row types have in common. Fields that a single type needs, such as
        // requirement rows or a price text, are added by the caller after Init.
        template <class Row> mrt::Ref<Row> MakeRow()
        {
            mrt::Ref<VE::GameObject> go = ButtonObject("Row");
            go->AddComponent<Game::ButtonWidget>()->Awake();
            auto row = go->AddComponent<Row>();
            row->nameText = UiObject("Name", go)->AddComponent<MTX_CanvasText>();
            row->icon = UiObject("Icon", go)->AddComponent<Game::VectorImage>();
            row->marker = UiObject("Marker", go);
            row->price = UiObject("Price", go)->AddComponent<Game::PriceTag>();
            row->price->director = director;
            row->price->appRoot = root;
            // Cash and points each get an object of their own, because a zero cost hides its label
            // alone. The text is assigned before CacheColour runs.
            for (auto* line : {&row->price->cashLabel, &row->price->pointsLabel})
            {
                mrt::Ref<VE::GameObject> lineObject = UiObject("Line", go);
                *line = lineObject->AddComponent<Game::PriceLabel>();
                (*line)->text = lineObject->AddComponent<MTX_CanvasText>();
                (*line)->CacheColour();
            }
            row->registry = world->model.data;
            row->director = director;
            row->Init();
            return row;
        }
        // The requirement lines follow the order of kGroupKeys. The grade test relies on it and
        // reads index 0 as design, 1 as tech, 2 as research and 3 as speed.
        mrt::Ref<Game::StaffActionEntryView> ActionRow()
        {
            auto row = MakeRow<Game::StaffActionEntryView>();
            row->requirementRows = mrt::New<mrt::List<mrt::Ref<Game::RequirementRow>>>();
            for (const char16_t* key : Game::ResearchItem::kGroupKeys)
            {
                mrt::Ref<VE::GameObject> go = UiObject("Requirement", row->get_gameObject());
                auto line = go->AddComponent<Game::RequirementRow>();
                line->key = mrt::Str(key);
                line->labelText = UiObject("Label", go)->AddComponent<MTX_CanvasText>();
                line->gradeText = UiObject("Grade", go)->AddComponent<MTX_CanvasText>();
                row->requirementRows->Add(line);
            }
            return row;
        }
        // Carries the id alone; the row looks the member up among the company's staff.
        mrt::Ref<Game::ResearchRowContext> ForMember()
        {
            auto context = mrt::New<Game::ResearchRowContext>();
            context->staffKey = member->id;
            return context;
        }
        // The flag adds a condition that always fails; with false the item has no condition at
        // all. Passing true therefore means that the pick is refused, however high the skills are.
        static mrt::Ref<Game::ResearchItem> Action(double skill1, double skill2, bool predicate)
        {
            auto item = mrt::New<Game::ResearchItem>();
            item->Id = mrt::Str("action");
            item->Name = mrt::Str("staff_action");
            item->Category = mrt::Str("general");
            // A zero override is a real price of nothing. It differs from an override that is not
            // set, where the cost follows from the item's level.
            item->PriceOverride = 0.0;
            item->ResearchPointsOverride = 0.0;
            item->RequiredSkill1 = skill1;
            item->RequiredSkill2 = skill2;
            if (predicate)
                item->AvailabilityCondition = [](Game::Character*, Game::Company*) { return false; };
            return item;
        }
        // Stepping is done by hand, so a test can stop between a fill and the button's update.
        void Frames(int n)
        {
            for (int i = 0; i < n; ++i)
                Game::AppRoot::StepFrameDelays();
        }

        std::unique_ptr<FlowTest::RulesWorld> world;
        mrt::Ref<OneCompanyDirector> director;
        mrt::Ref<Game::AppRoot> root;
        mrt::Ref<VE::GameObject> settingsHolder;
        mrt::Ref<Game::GameConfig> settings;
        mrt::Ref<Game::Character> member;
        SignalJournal journal;
    };

    // floor(0.1 x 500) = 50 and floor(0.2 x 500) = 100: exactly the thresholds
    // meet them; one point more does not; the button follows two frames later.
    TEST_F(ResearchRowsTest, ASkillExactlyAtItsThresholdIsMetAndTheButtonFollowsTwoFramesLater)
    {
        struct Case
        {
            double skill1, skill2;
            bool met;
        };
        // Each failing case raises one threshold by a single point and leaves the other met, so
        // neither skill can cover for the other.
        for (const Case& c : {Case{50, 100, true}, Case{51, 100, false}, Case{50, 101, false}})
        {
            // Both thresholds are packed into one number: 51 and 100 show up as 51100.
            SCOPED_TRACE(c.skill1 * 1000 + c.skill2);
            auto row = ActionRow();
            // The button starts in the opposite state. That way the check after one frame proves
            // that the fill has not touched it yet, and the last check proves that it did.
            row->SetButtonInteractable(!c.met);
            // The item's condition fails in all three cases, and still the first expects an
            // enabled button: the button follows the skills alone.
            row->BindObject(Action(c.skill1, c.skill2, true), ForMember());
            Frames(1);
            EXPECT_EQ(row->button->IsInteractable(), !c.met) << "not yet";
            // Three frames have passed by now, one more than the delay needs.
            Frames(2);
            EXPECT_EQ(row->button->IsInteractable(), c.met);
        }
    }

    // The skills are high enough but the action's own condition fails: the
    // button looks enabled, the pick is refused, and no skill blinks.
    TEST_F(ResearchRowsTest, AFailingConditionWithTheSkillsMetEnablesTheButtonButRefusesThePick)
    {
        auto row = ActionRow();
        // Thresholds of 10 lie well below the member's 50 and 100, so only the condition can
        // refuse the pick.
        row->BindObject(Action(10, 10, true), ForMember());
        Frames(3);
        EXPECT_TRUE(row->button->IsInteractable());
        EXPECT_FALSE(row->CanSelect());
        // This refusal is silent, unlike one for lack of cash, which leaves an entry.
        EXPECT_TRUE(journal.entries.empty());

        // CanSelect is asked without stepping a frame, so its answer does not wait for the
        // button's update.
        row->BindObject(Action(10, 10, false), ForMember());
        EXPECT_TRUE(row->CanSelect()) << "no condition, nothing to pay";
    }

    // The first fill asks for 500 and 500, which the member's 50 and 100 do not meet, and would
    // disable the button. The second asks for nothing and comes one frame later, while the first
    // update is still waiting. Four more frames let both run out, and the button must show the
    // second fill's result.
    TEST_F(ResearchRowsTest, ASecondFillWithinTwoFramesLeavesTheLastOnesState)
    {
        auto row = ActionRow();
        row->BindObject(Action(500, 500, true), ForMember());
        Frames(1);
        row->BindObject(Action(0, 0, true), ForMember());
        Frames(4);
        EXPECT_TRUE(row->button->IsInteractable());
    }

    // 1 and up the first grade, 0.5 the second, 0.49 the third, 0 no line.
    TEST_F(ResearchRowsTest, RequirementValuesGiveTheirGradesAndZeroLeavesTheLineHidden)
    {
        auto row = ActionRow();
        mrt::Ref<Game::ResearchItem> item = Action(0, 0, false);
        // 0.5 is the lowest value of the middle grade and 0.49 lies just under it, so the two
        // lines pin down the boundary.
        item->GroupWeightDesign = 0.5;
        item->GroupWeightTech = 0.49;
        item->GroupWeightResearch = 0;
        item->GroupWeightSpeed = 1.0;
        row->BindObject(item, ForMember());
        // A null entry stands for a line that has to stay hidden.
        const char* const grades[] = {"requirement_grade_medium", "requirement_grade_low", nullptr, "requirement_grade_high"};
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            const mrt::Ref<Game::RequirementRow>& line = (*row->requirementRows)[i];
            EXPECT_EQ(line->get_gameObject()->get_activeSelf(), grades[i] != nullptr);
            if (grades[i])
            {
                EXPECT_EQ(mrt::ToUtf8(line->gradeText->get_Text()), grades[i]);
            }
        }
        // The same item is bound again, so lines that were visible a moment ago have to be hidden
        // by the new fill.
        director->hints = false;
        row->BindObject(item, ForMember());
        for (const auto& line : *row->requirementRows)
            EXPECT_FALSE(line->get_gameObject()->get_activeSelf()) << "fit hints off";

        // A grade without its line is logged and the others go on.
        director->hints = true;
        // This removes the design line while the item still has a design grade. The tech line
        // moves to index 0, and finding it shown proves that the fill went on after the missing
        // line.
        row->requirementRows->RemoveAt(0);
        row->BindObject(item, ForMember());
        EXPECT_EQ(Count(TallowinCommonCore::LogLevel::Error), 1);
        EXPECT_TRUE((*row->requirementRows)[0]->get_gameObject()->get_activeSelf());
        // The item has no weight in any of the four groups, so there is nothing to build and the
        // result is empty.
        EXPECT_FALSE(Game::RequirementGrades::Build(Action(0, 0, false))) << "an item asking for none of the four";
    }

    // With no cash and no points a free item can still be picked, because a cost of 0 is covered
    // by 0. The row is bound without a context, which this kind of row accepts.
    TEST_F(ResearchRowsTest, AZeroCostHidesItsLabelAndBothZeroIsAffordable)
    {
        world->company->cash = 0;
        world->company->researchPoints = 0;
        auto row = MakeRow<Game::ResearchCostEntryView>();
        row->BindObject(Action(0, 0, false), nullptr);
        EXPECT_FALSE(row->price->cashLabel->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(row->price->pointsLabel->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(row->CanSelect());

        // Only the cash cost changes, to 2000 against a cash of 0. The single journal entry shows
        // that the free points cause no second flash.
        mrt::Ref<Game::ResearchItem> paid = Action(0, 0, false);
        paid->PriceOverride = 2000.0;
        row->BindObject(paid, nullptr);
        EXPECT_TRUE(row->price->cashLabel->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(row->CanSelect());
        EXPECT_EQ(journal.entries.size(), 1u) << "the cash display flashes";
    }

    // The same item is bound before and after it joins the current project. Its override stays at
    // 40000 throughout, so the hidden price and the zero in the text come from the project's
    // feature list and not from the item.
    TEST_F(ResearchRowsTest, AFeatureAlreadyInTheProjectShowsNoPrice)
    {
        root->weeklyProcessor = world->rules;
        world->company->currentProject = world->project;
        auto row = MakeRow<Game::ProjectFeatureEntryView>();
        row->priceObject = UiObject("PriceObject", row->get_gameObject());
        row->priceText = row->priceObject->AddComponent<MTX_CanvasText>();
        mrt::Ref<Game::ResearchItem> item = Action(0, 0, false);
        item->PriceOverride = 40000.0;
        auto context = mrt::New<Game::ResearchRowContext>();
        // The list of preselected ids is empty, so the row is expected to stay unselected.
        context->preselectedC = mrt::New<Game::ResearchRowContext::Ids>();
        row->BindObject(item, context);
        EXPECT_TRUE(row->priceObject->get_activeSelf());
        EXPECT_FALSE(row->get_IsSelected());
        world->project->features->Add(item);
        row->BindObject(item, context);
        EXPECT_FALSE(row->priceObject->get_activeSelf());
        EXPECT_EQ(mrt::ToUtf8(row->priceText->get_Text()), mrt::ToUtf8(Game::TextFormat::ShortNumber(0)));
    }

    // An unknown category is logged by the registry and gives icon 5; a
    // preselected id, or a lead-category choice still missing, picks the row.
    TEST_F(ResearchRowsTest, AnUnknownCategoryGivesIconFiveAndPreselectedIdsPickTheirRows)
    {
        auto row = MakeRow<Game::ResearchEntryView>();
        int clicks = 0;
        row->clickCallback = Game::SelectableListItemBase::ClickCallback::FromCallable([&clicks](mrt::Ref<Game::SelectableListItemBase>) { ++clicks; });
        mrt::Ref<Game::ResearchItem> item = Action(0, 0, false);
        item->Category = mrt::Str("no_such_category");
        auto context = mrt::New<Game::ResearchRowContext>();
        auto lead = Action(0, 0, false);
        lead->Category = mrt::Str("graphics");
        // A graphics item is already chosen, so the rule for a missing lead choice does not apply
        // and the first bind raises no click.
        context->chosen = mrt::New<mrt::List<mrt::Ref<Game::ResearchItem>>>();
        context->chosen->Add(lead);
        row->BindObject(item, context);
        EXPECT_EQ(row->icon->get_sprite().Get(), settings->FindById(5).Get()) << "the settings' glyph of no category";
        // Counted straight after the first bind, because the later binds of the same item could
        // log again.
        EXPECT_EQ(Count(TallowinCommonCore::LogLevel::Error), 1);
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(row->get_StyleIndex(), 0);
        EXPECT_EQ(mrt::ToUtf8(row->get_IconKey()), "no_such_category");

        context->preselectedA = mrt::New<Game::ResearchRowContext::Ids>();
        // This is the id that Action gives to its items, so the row's item matches it.
        context->preselectedA->Add(mrt::Str("action"));
        row->BindObject(item, context);
        EXPECT_EQ(clicks, 1);
        // With both lists emptied, the next click can come only from the missing lead choice. The
        // counter is not reset, so it goes from 1 to 2.
        context->preselectedA->Clear();
        context->chosen->Clear();
        row->BindObject(lead, context);
        EXPECT_EQ(clicks, 2) << "nothing of the lead category chosen yet";
        EXPECT_EQ(row->get_StyleIndex(), 2);
    }

    // A row copied from a scene's template has neither a director nor a data
    // registry of its own: it takes the running game's director and that
    // company's registry, and names its category's icon by it.
    TEST_F(ResearchRowsTest, ARowCopiedFromTheSceneTakesTheRunningCompanysRegistry)
    {
        auto row = MakeRow<Game::ResearchEntryView>();
        // MakeRow set both fields and has already called Init, so the row has to find them when it
        // is bound.
        row->registry = nullptr;
        row->director = nullptr;
        // The way to the registry leads through the published root, its director and that
        // director's company, so the company needs it here.
        world->company->gameData = world->model.data;
        mrt::Ref<Game::ResearchItem> item = Action(0, 0, false);
        item->Category = mrt::Str("graphics");
        row->BindObject(item, nullptr);
        // The registry that was found is kept in the row's own field.
        EXPECT_EQ(row->registry.Get(), world->model.data.Get());
        EXPECT_EQ(row->icon->get_sprite().Get(), settings->FindById(0).Get()) << "the settings' glyph of the graphics category";
    }

    // The research choice's row asks what starting the research charges: a
    // level-2 item costs 4 x 10,000 and 15 points (its value a hundredfold,
    // 3,000,000, is no price). Cash one short refuses the pick and flashes
    // the cash; the row's selected look is its marker.
    TEST_F(ResearchRowsTest, AResearchRowAsksWhatStartingTheResearchCharges)
    {
        mrt::Ref<Game::ResearchItem> item = Action(0, 0, false);
        // Clearing both overrides makes the cost follow from the level. A zero would make the item
        // free instead.
        item->PriceOverride.Reset();
        item->ResearchPointsOverride.Reset();
        item->Level = 2;
        world->company->researchPoints = 15;
        // Cash and points match the cost exactly, so the first pick shows that equality is enough.
        world->company->cash = 40000;
        auto row = MakeRow<Game::ResearchEntryView>();
        row->BindObject(item, nullptr);
        EXPECT_EQ(mrt::ToUtf8(row->price->cashLabel->text->get_Text()), mrt::ToUtf8(Game::TextFormat::ShortNumber(40000)));
        EXPECT_EQ(mrt::ToUtf8(row->price->pointsLabel->text->get_Text()), mrt::ToUtf8(Game::TextFormat::ShortNumber(15)));
        EXPECT_FALSE(row->marker->get_activeSelf()) << "not selected";
        EXPECT_TRUE(row->CanSelect());
        EXPECT_TRUE(journal.entries.empty());
        // Selection is set directly here, without another bind, and the marker has to follow at
        // once.
        row->SetSelected(true);
        EXPECT_TRUE(row->marker->get_activeSelf());

        // The row is not bound again, so CanSelect has to read the company's cash at the moment it
        // is asked.
        world->company->cash = 39999;
        EXPECT_FALSE(row->CanSelect());
        EXPECT_EQ(journal.entries.size(), 1u) << "the cash display flashes";
    }

    // A staff action's row wears its group's glyph from the settings: the
    // group its key names, the basics' for a key that names none.
    TEST_F(ResearchRowsTest, AStaffActionRowShowsTheSettingsGlyphOfItsGroup)
    {
        auto row = ActionRow();
        // The catalog is created by hand, so its logger is assigned by hand as well, before a row
        // uses it.
        row->catalog = VE::ScriptableObject::CreateInstance<Game::StaffActionCatalog>();
        row->catalog->logger = TallowinCommonCore::Logger::For<Game::StaffActionCatalog>();
        struct Case
        {
            const char16_t* key;
            Game::StaffActionGroup group;
        };
        // The part of the key after the last underscore is the group's name: Research and Training
        // match a group, while Unheard matches none and falls back to Basics.
        for (const Case& c : {Case{u"staff_group_Research", Game::StaffActionGroup::Research}, Case{u"staff_group_Training", Game::StaffActionGroup::Training},
                              Case{u"staff_group_Unheard", Game::StaffActionGroup::Basics}})
        {
            SCOPED_TRACE(mrt::ToUtf8(mrt::Str(c.key)));
            mrt::Ref<Game::ResearchItem> item = Action(0, 0, false);
            item->GroupKey = mrt::Str(c.key);
            row->BindObject(item, ForMember());
            // Without this check, two empty sprites would compare as equal and a row without a
            // glyph would pass.
            ASSERT_TRUE(row->icon->get_sprite());
            // The group's numeric value is the id of its glyph, looked up through FindByIdB and
            // not through the FindById used for categories.
            EXPECT_EQ(row->icon->get_sprite().Get(), settings->FindByIdB(static_cast<int32_t>(c.group)).Get());
        }
    }

    // A feature kind's row wears the settings' glyph its id names: graphics,
    // sound, or the others' (whatever the id's case).
    TEST_F(ResearchRowsTest, AFeatureKindsRowShowsTheSettingsGlyphItsIdNames)
    {
        std::map<std::string, mrt::Ref<VE::Sprite>> glyphs;
        for (const char* key : Game::FeatureTypeEntryView::kIconKeys)
        {
            mrt::Ref<VE::Sprite> sprite = NewSprite();
            // The sprite's name is the key by which its glyph is found.
            sprite->set_name(mrt::Str(key));
            settings->NamedSpritesA->Add(sprite);
            glyphs[key] = sprite;
        }
        // Awake runs after the named sprites are in the list, so it can take them in.
        settings->Awake();
        auto row = MakeRow<Game::FeatureTypeEntryView>();
        row->priceText = UiObject("PriceText", row->get_gameObject())->AddComponent<MTX_CanvasText>();
        // The ids mix upper and lower case and hold the word at the start or in the middle. The
        // third one contains neither graphics nor sound and gets the glyph for the others.
        for (const auto& [id, key] : std::vector<std::pair<const char*, const char*>>{
                 {"feature_Graphics_2d", "feature_icon_graphics"}, {"SOUND_stereo", "feature_icon_sound"}, {"feature_dialogues", "feature_icon_other"}})
        {
            SCOPED_TRACE(id);
            mrt::Ref<Game::ResearchItem> item = Action(0, 0, false);
            item->Id = mrt::Str(id);
            row->BindObject(item, nullptr);
            EXPECT_EQ(row->icon->get_sprite().Get(), glyphs[key].Get());
        }
    }

    // The staff research hands its rows no member: the member is the one the
    // director's pending choice names.
    TEST_F(ResearchRowsTest, AStaffActionRowWithoutAMemberInItsContextTakesTheDirectorsPendingChoice)
    {
        // A real director takes the place of the fixture's one-company director here, because the
        // pending choice is read from its UiState.
        auto running = mrt::New<Game::GameDirector>();
        running->Company = world->company;
        running->UiState = mrt::New<Game::UiState>();
        running->UiState->SelectedCharacterId = member->id;
        auto row = ActionRow();
        row->director = running;
        // The row has not been bound, so it has no context, and the id in UiState is the only lead
        // to the member.
        EXPECT_EQ(row->FindStaff().Get(), member.Get());
        // An id that nobody on the staff has gives an empty result, so callers of FindStaff must
        // be ready for one.
        running->UiState->SelectedCharacterId = mrt::Str("nobody");
        EXPECT_FALSE(row->FindStaff());
    }
}
