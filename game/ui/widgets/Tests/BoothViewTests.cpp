/*
 * Checks what a BoothView shows for a company and where it places visitors. The fixture sets up a
 * global AppRoot with a seeded random source, a director with one company, and sprites looked up
 * by id. Tests add released games to the company and then either call Show and read the texts and
 * images, or ask the view directly for names, icons and spawn points. Spawn points are random, so
 * the tests check the ranges and formulas that each draw must satisfy, not fixed positions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/model/company/GameProject.h"
#include "game/model/data/EngineRandom.h"
#include "game/flow/AppRoot.h"
#include "game/ui/widgets/BoothView.h"
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"
#include "managed/engine/Scripting/RectTransform.h"

namespace BoothViewTestsFile
{
    using namespace WidgetTest;
    using Game::BoothView;

    // Holds a fully wired booth. Released games are stored in the order of the calls to Released,
    // so the last call gives the newest game.
    class BoothViewTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            GameWidgetTest::RegisterTestClasses();
            WidgetFixture::SetUp();
            root = mrt::New<Game::AppRoot>();
            // The root is global state: it has to be set before the booth draws from its random
            // source, and TearDown clears it again so that no later test finds it.
            Game::AppRoot::Set(root);
            root->engineRandom = mrt::New<Game::EngineRandom>();
            // A fixed seed makes each run of the placement tests draw the same sequence.
            root->engineRandom->Seed(7);
            director = mrt::New<GameWidgetTest::OneCompanyDirector>();
            director->company->name = mrt::Str("Tiny Forge");
            sprites = mrt::New<GameWidgetTest::SpritesById>();
            sprites->make = [] { return NewSprite(); };
            const mrt::Ref<VE::GameObject> go = UiObject("Booth");
            booth = go->AddComponent<BoothView>();
            booth->director = director;
            booth->sprites = sprites;
            booth->catalog = mrt::New<Game::PlatformCatalog>();
            booth->companyText = UiObject("Company", go)->AddComponent<MTX_CanvasText>();
            booth->kindThreeCompanyText = UiObject("Company3", go)->AddComponent<MTX_CanvasText>();
            booth->mainGameText = UiObject("Main", go)->AddComponent<MTX_CanvasText>();
            booth->secondGameText = UiObject("Second", go)->AddComponent<MTX_CanvasText>();
            booth->mainIcon = UiObject("MainIcon", go)->AddComponent<VUI::Image>();
            booth->secondIcon = UiObject("SecondIcon", go)->AddComponent<VUI::Image>();
            booth->visitorArea = mrt::Cast<VE::RectTransform>(UiObject("Visitors", go)->get_transform());
            // Around a centred origin this area spans x from -100 to 100 and y from -50 to 50. The
            // limits and formulas in the placement tests rest on these numbers.
            booth->visitorArea->set_sizeDelta(VE::Vector2(200, 100));
        }
        void TearDown() override
        {
            Game::AppRoot::Set(nullptr);
            WidgetFixture::TearDown();
        }
        // Gives the game a single platform whose id and icon name are the same string, so a test
        // can look up the expected sprite by that string.
        mrt::Ref<Game::GameProject> Released(const char* name, const char* icon)
        {
            const mrt::Ref<Game::GameProject> game = mrt::New<Game::GameProject>();
            game->name = mrt::Str(name);
            game->platforms = mrt::New<mrt::List<mrt::Ref<Game::Platform>>>();
            const mrt::Ref<Game::Platform> p = mrt::New<Game::Platform>();
            p->id = mrt::Str(icon);
            p->IconName = mrt::Str(icon);
            game->platforms->Add(p);
            director->company->releasedGames->Add(game);
            return game;
        }
        // A text that was never set reads as empty, so a comparison with "" accepts null as well.
        static std::string Text(const mrt::Ref<MTX_CanvasText>& t) { return t->get_Text() ? mrt::ToUtf8(t->get_Text()) : ""; }

        mrt::Ref<Game::AppRoot> root;
        mrt::Ref<GameWidgetTest::OneCompanyDirector> director;
        mrt::Ref<GameWidgetTest::SpritesById> sprites;
        mrt::Ref<BoothView> booth;
    };

    TEST_F(BoothViewTest, TheGamesAreTheProjectAndTheLastReleasedOnes)
    {
        Released("First", "pc");
        Released("Second", "pc");
        Released("Third", "pc");
        // The kind must be set before Show.
        booth->boothKind = 2;
        booth->Show(mrt::New<Game::BoothRecord>());
        EXPECT_EQ(Text(mrt::Cast<MTX_CanvasText>(booth->companyText)), "Tiny Forge");
        EXPECT_EQ(Text(mrt::Cast<MTX_CanvasText>(booth->mainGameText)), "Third");
        EXPECT_EQ(Text(mrt::Cast<MTX_CanvasText>(booth->secondGameText)), "Second");
        // All share the main icon: both show the same sprite.
        EXPECT_TRUE(booth->mainIcon->get_sprite());
        EXPECT_EQ(booth->mainIcon->get_sprite().Get(), booth->secondIcon->get_sprite().Get());

        // A project in progress takes the first place and moves the newest released game from
        // first to second. "Second" then drops out.
        director->company->currentProject = mrt::New<Game::GameProject>();
        director->company->currentProject->name = mrt::Str("Next");
        EXPECT_EQ(mrt::ToUtf8(booth->GetGameName(false)), "Next");
        EXPECT_EQ(mrt::ToUtf8(booth->GetGameName(true)), "Third");
    }

    // The second icon is the newest other platform, never the first game's.
    TEST_F(BoothViewTest, TheSecondIconIsTheNewestOtherPlatform)
    {
        Released("First", "handheld");
        Released("Second", "console");
        Released("Third", "pc");
        // Third is the newest, so its "pc" is the main icon. Going back from there, Second has
        // "console", the first different one, and becomes the second icon. Once Second is changed
        // to "pc" below, the second icon falls back to the main one, although First still has
        // "handheld".
        EXPECT_EQ(booth->GetIcon(false).Get(), mrt::As<VE::Sprite>(sprites->FindById(mrt::Str("pc"))).Get());
        EXPECT_EQ(booth->GetIcon(true).Get(), mrt::As<VE::Sprite>(sprites->FindById(mrt::Str("console"))).Get());
        (*(*director->company->releasedGames)[1]->platforms)[0]->IconName = mrt::Str("pc");
        // Only the first game differs, and it is never looked at.
        EXPECT_EQ(booth->GetIcon(true).Get(), booth->GetIcon(false).Get());
    }

    TEST_F(BoothViewTest, WithoutAGameTheSecondNameIsEmptyAndTheIconsHide)
    {
        booth->boothKind = 4;
        booth->Show(mrt::New<Game::BoothRecord>());
        EXPECT_EQ(Text(mrt::Cast<MTX_CanvasText>(booth->secondGameText)), "");
        // With no game there is no platform to take an icon from, so the images are disabled.
        EXPECT_FALSE(booth->mainIcon->get_enabled());
        EXPECT_FALSE(booth->secondIcon->get_enabled());
    }

    // Kind 3 stands just above the middle line, smallest near 46 % of the
    // width; kind 4 grows from 0.15 at the top to 0.75 at the bottom.
    TEST_F(BoothViewTest, VisitorsStandWhereTheirLayoutPutsThem)
    {
        booth->boothKind = 3;
        // Starts above any scale the formula can give, which is at most about 0.24 for kind 3, so
        // the first draw replaces it.
        float smallestX = 0, smallest = 10;
        for (int i = 0; i < 400; ++i)
        {
            VE::Vector2 p;
            float scale = 0, side = 0;
            booth->GetVisitorSpawn(p, scale, side);
            EXPECT_EQ(side, 50.0f);
            EXPECT_GE(p.y, 0.0f);
            EXPECT_LE(p.y, 0.25f);
            EXPECT_GE(p.x, -100.0f);
            EXPECT_LE(p.x, 100.0f);
            // Turns x into a share of the width and repeats the formula. At x = -8 the share is
            // 0.46 and the scale 0.075; at the left edge it is 0.075 * (0.46 * 4 + 1) = 0.213.
            EXPECT_NEAR(scale, 0.075f * (std::fabs(0.46f - (p.x + 100) / 200) * 4 + 1), 1e-5);
            if (scale < smallest)
                smallest = scale, smallestX = p.x;
        }
        // The smallest scale seen must lie near the low point. The tolerance of 0.03 is 6 units of
        // the 200 wide area, as random draws rarely hit the point itself.
        EXPECT_NEAR((smallestX + 100) / 200, 0.46, 0.03);

        booth->boothKind = 4;
        for (int i = 0; i < 400; ++i)
        {
            VE::Vector2 p;
            float scale = 0, side = 0;
            booth->GetVisitorSpawn(p, scale, side);
            // The share of the height measured from the top: y = 50 gives 0, y = 0 gives 0.5 and y
            // = -50 gives 1. The middle one yields a scale of 0.15 * 3 = 0.45.
            const float u = (50 - p.y) / 100;
            EXPECT_NEAR(scale, 0.15f * (u * 4 + 1), 1e-5);
            EXPECT_GE(scale, 0.15f - 1e-6f);
            EXPECT_LE(scale, 0.75f + 1e-6f);
        }
        // Top edge (y = 50) smallest, bottom edge largest.
        VE::Vector2 p;
        float scale = 0, side = 0;
        // Kinds 1 and 2 have a fixed scale, so a single draw of each is enough and the position is
        // not checked.
        booth->boothKind = 1;
        booth->GetVisitorSpawn(p, scale, side);
        EXPECT_EQ(scale, 1.0f);
        booth->boothKind = 2;
        booth->GetVisitorSpawn(p, scale, side);
        EXPECT_EQ(scale, 0.625f);
    }

    TEST_F(BoothViewTest, SeededDrawsPlaceTheSameFigures)
    {
        booth->boothKind = 4;
        const auto draws = [this] {
            // Seeding again inside the lambda puts both runs at the same start. Without it the
            // second run would go on with later numbers and differ.
            root->engineRandom->Seed(11);
            std::vector<float> out;
            for (int i = 0; i < 5; ++i)
            {
                VE::Vector2 p;
                float scale = 0, side = 0;
                booth->GetVisitorSpawn(p, scale, side);
                out.insert(out.end(), {p.x, p.y, scale});
            }
            return out;
        };
        // Compares the floats exactly, since equal draws pass through the same arithmetic.
        EXPECT_EQ(draws(), draws());
    }
}
