/*
 * Tests a group of three focus sliders inside a small running game. Positions run from 0 to 1, are
 * kept as percentages with the current stage, and are shown as normalized shares on three stacked
 * bar images; each slider also shows its area's level and, where there is one, a fit hint. The
 * fixture builds the director's world, the app root and the stage panel before the group, because
 * the sliders and the group read their values and services from there. A separate fixture at the
 * end checks how the hints grade an area for a project.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/flow/DirectorCreation.h"
#include "game/flow/GameCreation.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/data/ExperienceLevels.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/GenreWeightTable.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/Topic.h"
#include "game/flow/AppRoot.h"
#include "game/ui/panels/DevelopmentStagePanel.h"
#include "game/ui/widgets/DisplayTexts.h"
#include "game/ui/widgets/FocusSliders.h"
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"
#include "managed/ui/Controls/Slider.h"

namespace FocusSlidersTestsFile
{
    using namespace WidgetTest;
    using Game::FocusSlider;
    using Game::FocusSliderGroup;

    // A grade for every area but "none", certain only for "known".
    class TableHints final : public Game::FitHints
    {
        MRT_CLASS(TableHints, Game::FitHints)
    public:
        mrt::Ref<Game::FitGrade> GetGrade(const mrt::Ref<Game::ConfigurationItem>& area, Game::GameProject*) override
        {
            if (mrt::ToUtf8(area->id) == "none")
                return nullptr;
            const mrt::Ref<Game::FitGrade> grade = mrt::New<Game::FitGrade>();
            grade->text = mrt::Str("Good");
            grade->fullInformation = mrt::ToUtf8(area->id) == "known";
            return grade;
        }
    };

    class FocusSlidersTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            // Registers the class once per process, before any test creates it with New.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<TableHints>("FocusSlidersTests", "TableHints");
                return true;
            }();
            (void)s_Registered;
            GameWidgetTest::RegisterTestClasses();
            WidgetFixture::SetUp();
            // The clock goes in before the world is built and comes out only after the world is
            // gone, so nothing in the world runs without it.
            DirectorTest::ManualClock::Install();
            world = std::make_unique<DirectorTest::DirectorWorld>();
            world->company->currentProject = mrt::New<Game::GameProject>();
            root = mrt::New<Game::AppRoot>();
            Game::AppRoot::Set(root);
            root->Director = world->director;
            world->panels->panels.push_back(MakePanel());
            root->Panels = world->panels;
            // Comes last because MakeGroup writes the group into the panel made above, and waking
            // it may already look at the root.
            group = MakeGroup();
        }
        void TearDown() override
        {
            // Undone in reverse: the static root first, so nothing reaches the world through it
            // while that is taken apart.
            Game::AppRoot::Set(nullptr);
            world->weekly->Director = nullptr;
            world.reset();
            DirectorTest::ManualClock::Uninstall();
            WidgetFixture::TearDown();
        }
        mrt::Ref<Game::DevelopmentStagePanel> MakePanel()
        {
            const mrt::Ref<VE::GameObject> go = UiObject("Stage");
            // Adding a component to an inactive object does not wake it. The panel stays inactive,
            // and session and creation are set by hand.
            go->SetActive(false);
            panel = go->AddComponent<Game::DevelopmentStagePanel>();
            panel->session = world->director;
            panel->creation = world->director->Creation().GetGameCreation(*world->director);
            return panel;
        }
        // The group as the stage panel holds it: three rows, three bars.
        mrt::Ref<FocusSliderGroup> MakeGroup()
        {
            const mrt::Ref<VE::GameObject> go = UiObject("Focus");
            // Kept inactive while rows and bars are wired, so the group doesn't wake half built.
            go->SetActive(false);
            const mrt::Ref<FocusSliderGroup> g = go->AddComponent<FocusSliderGroup>();
            for (int i = 0; i < 3; ++i)
            {
                const mrt::Ref<VE::GameObject> row = UiObject(("Focus" + std::to_string(i)).c_str(), go);
                const mrt::Ref<FocusSlider> s = row->AddComponent<FocusSlider>();
                s->slider = UiObject("Slider", row)->AddComponent<VUI::Slider>();
                s->nameText = UiObject("Name", row)->AddComponent<MTX_CanvasText>();
                s->effectText = UiObject("Effect", row)->AddComponent<MTX_CanvasText>();
                s->hintObject = UiObject("Hint", row);
                s->hintText = s->hintObject->AddComponent<MTX_CanvasText>();
                // Null unless a test has set hints before the group is made. A test that sets them
                // later has to assign them to each slider itself.
                s->fitHints = hints;
                g->bars->Add(UiObject(("Bar" + std::to_string(i)).c_str(), go)->AddComponent<VUI::Image>());
            }
            panel->focusSliders = g;
            // Only the bars were added by hand. Waking and the frame that follows leave the group
            // with its three sliders in its own list.
            go->SetActive(true);
            Frame();
            return g;
        }
        std::vector<float> Fills() const
        {
            std::vector<float> out;
            for (const auto& bar : *group->bars)
                out.push_back(bar->get_fillAmount());
            return out;
        }
        // Takes positions from 0 to 1, where SetValues takes percentages: 0.5 here is 50 there.
        void SetSliders(float a, float b, float c)
        {
            const float v[3] = {a, b, c};
            for (int i = 0; i < 3; ++i)
                (*group->sliders)[i]->set_Value(v[i]);
        }
        mrt::Ref<Game::ConfigurationItem> Area(const char* id)
        {
            const mrt::Ref<Game::ConfigurationItem> area = mrt::New<Game::ConfigurationItem>();
            area->id = mrt::Str(id);
            area->nameKey = mrt::Str(id);
            return area;
        }
        // The group's own lines of a level (a program's first test also hears the engine's start).
        int Lines(TallowinCommonCore::LogLevel level) const
        {
            int n = 0;
            // Searching backwards from position 0 can only match at the very start, so this tests
            // for the prefix.
            for (const LogLine& l : logged)
                n += l.level == level && l.text.rfind("FocusSliderGroup", 0) == 0 ? 1 : 0;
            return n;
        }
        mrt::Ref<FocusSliderGroup::Areas> Areas(std::initializer_list<const char*> ids)
        {
            const mrt::Ref<FocusSliderGroup::Areas> list = mrt::New<FocusSliderGroup::Areas>();
            for (const char* id : ids)
                list->Add(Area(id));
            return list;
        }

        std::unique_ptr<DirectorTest::DirectorWorld> world;
        mrt::Ref<Game::AppRoot> root;
        mrt::Ref<Game::DevelopmentStagePanel> panel;
        mrt::Ref<TableHints> hints = nullptr;
        mrt::Ref<FocusSliderGroup> group;
    };

    // The bar's images stack from the back: image 0 always full, image 2
    // the first share.
    TEST_F(FocusSlidersTest, TheBarShowsTheNormalizedShares)
    {
        ASSERT_EQ(group->sliders->Count(), 3);
        // First is the fill expected of image 2, the first share alone; second is that of image 1,
        // the first two shares added up.
        struct Case
        {
            float a, b, c;
            float first, second;
        };
        // Each share is 10 percent plus its part of the remaining 70. For 1, 0, 0 that makes 80,
        // 10 and 10, so the fills are 0.8 and 0.9. All zeros have no proportion to follow and fall
        // back to thirds, the same picture as three equal sliders.
        for (const Case& c : {Case{0, 0, 0, 1 / 3.0f, 2 / 3.0f}, Case{1, 0, 0, 0.8f, 0.9f}, Case{0.5f, 0.5f, 0.5f, (10 + 70 / 3.0f) / 100, 2 * (10 + 70 / 3.0f) / 100}})
        {
            SetSliders(c.a, c.b, c.c);
            const std::vector<float> fills = Fills();
            EXPECT_NEAR(fills[2], c.first, 1e-5) << c.a;
            EXPECT_NEAR(fills[1], c.second, 1e-5) << c.a;
            EXPECT_NEAR(fills[0], 1.0f, 1e-5) << c.a;
        }
    }

    TEST_F(FocusSlidersTest, SetValuesTakesThreePercentagesAndOnlyWarnsOtherwise)
    {
        const std::vector<float> values{50, 25, 25};
        group->SetValues(&values);
        const mrt::Ref<mrt::List<float>> got = group->GetValues();
        EXPECT_FLOAT_EQ((*got)[0], 0.5f);
        EXPECT_FLOAT_EQ((*got)[1], 0.25f);
        EXPECT_FLOAT_EQ((*got)[2], 0.25f);
        const std::vector<float> fills = Fills();
        // The first share is 10 + 70 * 0.5 = 45. The second is 10 + 70 * 0.25 = 27.5, which brings
        // image 1 to 72.5 percent.
        EXPECT_NEAR(fills[2], 0.45f, 1e-6);
        EXPECT_NEAR(fills[1], 0.725f, 1e-6);

        const std::vector<float> two{10, 90};
        // A wrong count and a null pointer each give one warning and leave the sliders as they
        // were, so the first still reads 0.5.
        group->SetValues(&two);
        group->SetValues(nullptr);
        EXPECT_EQ(Lines(TallowinCommonCore::LogLevel::Warning), 2);
        EXPECT_FLOAT_EQ((*group->GetValues())[0], 0.5f);
    }

    // A stage with its values shows them; one without, or with too few,
    // shows a third where they lack, with one warning.
    TEST_F(FocusSlidersTest, SetupShowsTheStagesStoredValues)
    {
        group->Setup(Areas({"a", "b", "c"}));
        // The list is named in the loop's initialiser to keep it alive. Looping straight over the
        // dereferenced result would let the temporary go before the first step.
        for (const auto values = group->GetValues(); const float v : *values)
            EXPECT_FLOAT_EQ(v, 0.33333332f);
        EXPECT_EQ(Lines(TallowinCommonCore::LogLevel::Warning), 1);
        // Only the first of three percentages is stored: slider 0 takes 60 and the other two fall
        // back to a third. That gives one warning for the Setup, not one for each missing value.
        world->director->Creation().StageDefaults[0] = {60};
        group->Setup(Areas({"a", "b", "c"}));
        EXPECT_FLOAT_EQ((*group->GetValues())[0], 0.6f);
        EXPECT_FLOAT_EQ((*group->GetValues())[2], 0.33333332f);
        // A full set brings no warning, so the count below stays at the two from the incomplete
        // ones.
        world->director->Creation().StageDefaults[0] = {50, 25, 25};
        group->Setup(Areas({"a", "b", "c"}));
        EXPECT_FLOAT_EQ((*group->GetValues())[1], 0.25f);
        EXPECT_EQ(Lines(TallowinCommonCore::LogLevel::Warning), 2);
    }

    // A slider the scene gives no level scale reads the running game's, so
    // its row shows the area's level, not 0; without a catalog of the
    // interface controller it shows no fit grade.
    TEST_F(FocusSlidersTest, WithoutServicesOfItsOwnASliderReadsTheRunningGamesLevels)
    {
        root->DataRegistry = mrt::New<Game::GameDataRegistry>();
        const mrt::Ref<Game::ExperienceLevels> levels = mrt::New<Game::ExperienceLevels>();
        levels->thresholds = mrt::New<mrt::List<double>>();
        // The area's experience of 250 lies between the thresholds 200 and 400, clear of both ends
        // of the scale.
        for (const double t : {0.0, 100.0, 200.0, 400.0})
            levels->thresholds->Add(t);
        root->DataRegistry->experience = levels;
        const mrt::Ref<Game::ConfigurationItem> area = Area("graphics");
        area->experience = 250.0;
        const mrt::Ref<FocusSlider> slider = (*group->sliders)[0];
        // The fixture gives the slider no levels, so Setup has to fetch them from the root's
        // registry.
        slider->Setup(area, 40.0f);
        EXPECT_EQ(slider->levels, levels);
        const double level = levels->GetLevel(250.0);
        ASSERT_GT(level, 0.0) << "the scale gives the area a level";
        // The text is the localised label followed by the level as a whole number; the cast cuts
        // off any fraction.
        EXPECT_EQ(mrt::ToUtf8(slider->effectText->get_Text()),
                  mrt::ToUtf8(Game::StaticHelpers::LocaGet(mrt::Str(Game::DisplayTexts::kFocusEffectKey))) + std::to_string(static_cast<int>(level)));
        EXPECT_FALSE(slider->fitHints) << "the test world's controller has no catalog";
        EXPECT_FALSE(slider->hintObject->get_activeSelf());
    }

    // Moving the sliders keeps their positions with the stage.
    TEST_F(FocusSlidersTest, AChangeIsKeptWithTheStage)
    {
        // The raw positions are stored as percentages, 100, 0 and 0. The shares of 80, 10 and 10
        // appear only when NormalizeShares is applied, so normalized values must not be written
        // back here.
        SetSliders(1, 0, 0);
        const std::vector<double>& stored = world->director->Creation().StageDefaults[0];
        ASSERT_EQ(stored.size(), 3u);
        EXPECT_EQ(stored[0], 100.0);
        EXPECT_EQ(stored[1], 0.0);
        EXPECT_EQ(Game::GameDirector::NormalizeShares(stored), (std::vector<double>{80, 10, 10}));
    }

    TEST_F(FocusSlidersTest, TheFitHintShowsOnlyWithAGradeAndWhileHintsAreOn)
    {
        hints = mrt::New<TableHints>();
        // The rows were built while hints was still null, so setting the field alone would not
        // reach them.
        for (const auto& s : *group->sliders)
            s->fitHints = hints;
        // One area for each outcome: a certain grade at full opacity, an uncertain one with a
        // suffix at half opacity, and no grade, which hides the hint.
        group->Setup(Areas({"known", "guess", "none"}));
        const auto slider = [this](int i) { return (*group->sliders)[i]; };
        EXPECT_TRUE(slider(0)->hintObject->get_activeSelf());
        EXPECT_EQ(mrt::ToUtf8(slider(0)->hintText->get_Text()), "Good");
        EXPECT_FLOAT_EQ(slider(0)->hintText->get_Color().a, 1.0f);
        EXPECT_EQ(mrt::ToUtf8(slider(1)->hintText->get_Text()), "Good" + mrt::ToUtf8(mrt::Str(std::u16string_view(Game::DisplayTexts::kUncertainFitSuffix))));
        EXPECT_FLOAT_EQ(slider(1)->hintText->get_Color().a, 0.5f);
        EXPECT_FALSE(slider(2)->hintObject->get_activeSelf());

        // The sliders keep their hints and get the same areas again, so only this switch can
        // account for all three being hidden.
        world->director->PlayerSwitchCache = false;
        group->Setup(Areas({"known", "guess", "none"}));
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(slider(i)->hintObject->get_activeSelf()) << i;
    }

    TEST_F(FocusSlidersTest, ACountOtherThanThreeIsLoggedAndTheGroupGoesOn)
    {
        // One area short: the group logs a single error and carries on, and the slider without an
        // area still shows a third.
        group->Setup(Areas({"a", "b"}));
        EXPECT_EQ(Lines(TallowinCommonCore::LogLevel::Error), 1);
        for (const LogLine& l : logged)
        {
            // The log may hold errors from elsewhere, so only the group's own line is checked for
            // the counts.
            if (l.level == TallowinCommonCore::LogLevel::Error && l.text.rfind("FocusSliderGroup", 0) == 0)
            {
                EXPECT_NE(l.text.find("2 areas where 3"), std::string::npos) << l.text;
            }
        }
        EXPECT_FLOAT_EQ((*group->GetValues())[2], 0.33333332f);
    }

    TEST_F(FocusSlidersTest, TheCheckBehaviourSetsUpItsGroupAndWritesTheValues)
    {
        const mrt::Ref<VE::GameObject> go = UiObject("Check");
        // Nothing assigns the check's group. It is put below the check's object, and the behaviour
        // has to find it there during the frame.
        group->get_transform()->SetParent(go->get_transform(), false);
        const mrt::Ref<Game::FocusSliderTest> check = go->AddComponent<Game::FocusSliderTest>();
        Frame();
        ASSERT_EQ(check->group.Get(), group.Get());
        // With no values stored for the stage each slider shows a third, written with seven
        // digits.
        EXPECT_EQ(mrt::ToUtf8(check->ValuesLine()), std::string(Game::DisplayTexts::kFocusTestPrefix) + "0.3333333, 0.3333333, 0.3333333");
    }
}

namespace FitHintsTestsFile
{
    // The grade of an area comes from its genre fit for the project; a fit
    // of 0, or a project without its topic, has none.
    class FitHintsTest : public EngineTest::EngineFixture
    {
    };

    TEST_F(FitHintsTest, AnAreasGradeIsItsGenreFitForTheProject)
    {
        ModelTest::World world;
        const mrt::Ref<Game::Company> company = world.NewCompany();
        // A fixed seed, so that anything the company draws at random is the same on each run.
        company->random = mrt::New<Game::MersenneTwister>(int32_t{3});
        const mrt::Ref<Game::GameProject> project = company->CreateGameProject();
        project->topic = mrt::New<Game::Topic>(mrt::Str("space"), mrt::Str("topic_space"));
        // The same weight for each genre, here and in the areas below, so the outcome does not
        // depend on which genre the project has.
        project->topic->GenreFit = mrt::New<Game::GenreWeightTable>(1, 1, 1, 1, 1, 1);
        project->genre = world.genres->genre0;
        const mrt::Ref<Game::FitHints> hints = mrt::New<Game::FitHints>();
        hints->configuration = mrt::New<Game::DevelopmentConfig>();
        hints->configuration->genres = world.genres;
        const auto area = [](double weight) {
            const mrt::Ref<Game::ConfigurationItem> a = mrt::New<Game::ConfigurationItem>();
            a->id = mrt::Str("area");
            a->genreWeights = mrt::New<Game::GenreWeightTable>(weight, weight, weight, weight, weight, weight);
            return a;
        };
        // With the topic's weights all 1, the area's own 0.8 is the fit that decides the label.
        const mrt::Ref<Game::FitGrade> grade = hints->GetGrade(area(0.8), project.Get());
        ASSERT_TRUE(grade);
        EXPECT_EQ(mrt::ToUtf8(grade->text), mrt::ToUtf8(Game::KnowledgeService::GetGradeLabel(true, 0.8)));
        EXPECT_FALSE(grade->fullInformation);
        EXPECT_FALSE(hints->GetGrade(area(0), project.Get()));
        // The same area got a grade above, so the missing topic alone is why there is none now.
        project->topic = nullptr;
        EXPECT_FALSE(hints->GetGrade(area(0.8), project.Get()));
    }
}
