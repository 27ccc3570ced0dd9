/*
 * Drives genre rows and genre chips through their public calls and checks what their child widgets
 * show afterwards. The fixture builds one project, one director and one sprite table; Row() and
 * Chip() then assemble a fresh view wired to them, and a test clears single fields to see where
 * the view finds a replacement. A row gets its state from SetModel with a genre and a selection,
 * and CanSelect then answers from it. Shakes go into a list shared by the whole program, so a test
 * that starts one has to run frames until it is over.
 */
#include <gtest/gtest.h>

#include "game/foundation/core/TimedRoutines.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameGenres.h"
#include "game/flow/AppRoot.h"
#include "game/ui/lists/GenreViews.h"
#include "game/ui/widgets/GameAssetLookup.h"
#include "game/ui/widgets/IconWidget.h"
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Core/Image.h"

namespace GenreViewsTestsFile
{
    using namespace WidgetTest;
    using namespace GameWidgetTest;

    // Holds the shared objects for each test: the director leads to a company, the company to its
    // current project, and the project to genre0 as its first genre. A test changes the project or
    // the sprite factory before it shows a view.
    class GenreViewsTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            RegisterTestClasses();
            WidgetFixture::SetUp();
            genres = mrt::New<Game::GameGenres>();
            director = mrt::New<OneCompanyDirector>();
            project = mrt::New<Game::GameProject>();
            director->company->currentProject = project;
            sprites = mrt::New<SpritesById>();
            // The table makes its sprites through this function, so a test can replace it to act
            // out a missing glyph.
            sprites->make = [] { return NewSprite(); };
            project->genre = genres->genre0;
        }
        // Builds a row by hand in the order it needs: the button widget is added and awake before
        // the row joins the same object, and Init comes last, when texts, icon, assets and
        // director are set. The tests read row->button, which is not assigned here.
        mrt::Ref<Game::GenreEntryView> Row()
        {
            mrt::Ref<VE::GameObject> go = ButtonObject("Genre");
            go->AddComponent<Game::ButtonWidget>()->Awake();
            auto row = go->AddComponent<Game::GenreEntryView>();
            row->nameText = UiObject("Name", go)->AddComponent<MTX_CanvasText>();
            mrt::Ref<VE::GameObject> icon = UiObject("Icon", go);
            row->icon = icon->AddComponent<Game::IconWidget>();
            row->icon->image = icon->AddComponent<VUI::Image>();
            row->assets = sprites;
            row->director = director;
            row->Init();
            return row;
        }
        // Unlike a row, a chip gets no Init call; it can be shown as soon as its fields are set.
        mrt::Ref<Game::GenreChip> Chip()
        {
            mrt::Ref<VE::GameObject> go = UiObject("Chip");
            auto chip = go->AddComponent<Game::GenreChip>();
            chip->assets = sprites;
            chip->gradeText = UiObject("Grade", go)->AddComponent<MTX_CanvasText>();
            chip->marker = UiObject("Marker", go);
            chip->group = go->AddComponent<VE::CanvasGroup>();
            chip->icon = UiObject("Icon", go)->AddComponent<VUI::Image>();
            return chip;
        }

        mrt::Ref<OneCompanyDirector> director;
        mrt::Ref<Game::GameProject> project;
        mrt::Ref<SpritesById> sprites;
        mrt::Ref<Game::GameGenres> genres;
    };

    // The project's genres are blocked unless they are the selection; a
    // blocked row shakes and refuses the pick; the others stay open.
    TEST_F(GenreViewsTest, TheProjectsGenresAreBlockedUnlessSelectedAndABlockedPickShakes)
    {
        // One line of the table: second says whether the project also has genre1 as its second
        // genre, and enabled stands for both the button's state and the answer of CanSelect.
        struct Case
        {
            const char* what;
            bool second;
            mrt::Ref<Game::GameGenreType> genre;
            mrt::Ref<Game::GameGenreType> selection;
            bool enabled;
            bool selected;
        };
        const Case cases[] = {
            {"first genre, not selected", false, genres->genre0, nullptr, false, false},
            {"first genre, selected", false, genres->genre0, genres->genre0, true, true},
            {"another genre without a second", false, genres->genre1, genres->genre0, true, false},
            {"the second genre", true, genres->genre1, nullptr, false, false},
            {"a third genre beside two", true, genres->genre2, nullptr, true, false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            // Written in every pass, null included, because the project is shared by all cases and
            // would otherwise keep the second genre of an earlier one.
            project->secondGenre = c.second ? genres->genre1 : nullptr;
            mrt::Ref<Game::GenreEntryView> row = Row();
            row->SetModel(c.genre, c.selection);
            EXPECT_EQ(row->button->IsInteractable(), c.enabled);
            EXPECT_EQ(row->get_IsSelected(), c.selected);
            EXPECT_EQ(row->CanSelect(), c.enabled);
            // The refusal by CanSelect just above is what starts the shake, so the count has to be
            // read after it: one transform for a blocked row, none for an open one.
            EXPECT_EQ(Game::TimedRoutines::ShakingTransforms()->Count(), c.enabled ? 0 : 1);
            // 60 frames of 0.01 s make 0.6 s, enough for the shake to end. A shake still running
            // would be counted in the next case.
            for (int i = 0; i < 60; ++i)
                TimedFrame(0.01);
        }
    }

    // A row copied from a prefab has no director of its own: it blocks the
    // running game's project genres, and one it was given stays its own.
    TEST_F(GenreViewsTest, ARowWithoutADirectorTakesTheRunningGames)
    {
        // The running game's root is reached through a static call and outlives this test, so its
        // director is kept here and put back at the end. The checks between are EXPECTs, which
        // carry on after a failure, so the last line is still reached.
        const mrt::Ref<Game::IGameSession> before = Game::AppRoot::Get()->Director;
        Game::AppRoot::Get()->Director = director;
        mrt::Ref<Game::GenreEntryView> row = Row();
        row->director = nullptr;
        row->SetModel(genres->genre0, nullptr);
        EXPECT_EQ(row->director.Get(), director.Get());
        EXPECT_FALSE(row->button->IsInteractable());
        auto other = mrt::New<OneCompanyDirector>();
        // This company is given no project, so genre0 is open for it while the running game's
        // director would block it. The button's state therefore tells which director the row
        // asked.
        other->company = mrt::New<Game::Company>();
        row->director = other;
        row->SetModel(genres->genre0, nullptr);
        EXPECT_EQ(row->director.Get(), other.Get());
        EXPECT_TRUE(row->button->IsInteractable());
        Game::AppRoot::Get()->Director = before;
    }

    // A row or chip copied from a prefab has no sprite table of its own:
    // both show the glyph of the scene's lookup.
    TEST_F(GenreViewsTest, ARowAndAChipWithoutSpritesTakeTheScenesLookup)
    {
        mrt::Ref<VE::GameObject> go = NewGameObject("Lookup");
        // The object is inactive while the component is added and filled, so the lookup first
        // becomes active with its entry in place. Ids and sprites are two parallel lists: the id
        // at index 0 belongs to the sprite at index 0.
        go->SetActive(false);
        mrt::Ref<Game::GameAssetLookup> lookup = go->AddComponent<Game::GameAssetLookup>();
        const mrt::Ref<VE::Sprite> glyph = NewSprite();
        glyph->set_name(mrt::Str("genre_icon_action"));
        lookup->ids->Add(mrt::Str("genre_icon_action"));
        lookup->sprites->Add(glyph);
        go->SetActive(true);

        mrt::Ref<Game::GenreEntryView> row = Row();
        row->assets = nullptr;
        row->SetModel(genres->genre0, genres->genre0);
        EXPECT_EQ(row->icon->image->get_sprite().Get(), glyph.Get());
        mrt::Ref<Game::GenreChip> chip = Chip();
        chip->assets = nullptr;
        chip->Show(genres->genre0, nullptr);
        EXPECT_EQ(chip->icon->get_sprite().Get(), glyph.Get());
        EXPECT_TRUE(chip->icon->get_enabled());
        // Destroyed at once, so that no later test finds this lookup in the scene.
        VE::Object::DestroyImmediate(go);
    }

    // The selection here is a string, not a genre object. Its text matches the end of the genre's
    // icon id, and still the row must not count as selected.
    TEST_F(GenreViewsTest, TheRowShowsTheGenresNameAndIconAndASelectionOfAnotherTypeIsNone)
    {
        mrt::Ref<Game::GenreEntryView> row = Row();
        row->SetModel(genres->genre3, mrt::Str("simulation"));
        EXPECT_FALSE(row->get_IsSelected());
        EXPECT_EQ(mrt::ToUtf8(row->nameText->get_Text()), mrt::ToUtf8(genres->genre3->get_DisplayName()));
        EXPECT_EQ(row->icon->image->get_sprite().Get(), sprites->sprites["genre_icon_simulation"].Get());
        EXPECT_TRUE(row->icon->image->get_enabled());
        EXPECT_EQ(mrt::ToUtf8(row->GetNameKey()), mrt::ToUtf8(genres->genre3->nameKey));
        row->Clear();
        EXPECT_EQ(mrt::ToUtf8(row->nameText->get_Text()), "");
    }

    // A present grade (even empty) is full and marked; none is dimmed; a
    // genre without a glyph hides the icon.
    TEST_F(GenreViewsTest, AChipIsFullAndMarkedWithAGradeAndDimmedWithout)
    {
        mrt::Ref<Game::GenreChip> chip = Chip();
        chip->Show(genres->genre1, mrt::Str(""));
        EXPECT_EQ(chip->group->get_alpha(), 1.0f);
        EXPECT_TRUE(chip->marker->get_activeSelf());
        EXPECT_EQ(mrt::ToUtf8(chip->gradeText->get_Text()), "");
        EXPECT_TRUE(chip->icon->get_enabled());

        chip->Show(genres->genre1, mrt::Str("A"));
        EXPECT_EQ(mrt::ToUtf8(chip->gradeText->get_Text()), "A");

        // From here on the factory returns a null sprite. The next call uses genre2, which this
        // test has not shown before, and passes null for the grade, so one Show covers both the
        // dimmed chip at alpha 0.5 and the hidden icon.
        sprites->make = [] { return mrt::Ref<VE::Sprite>(); };
        chip->Show(genres->genre2, nullptr);
        EXPECT_EQ(chip->group->get_alpha(), 0.5f);
        EXPECT_FALSE(chip->marker->get_activeSelf());
        EXPECT_EQ(mrt::ToUtf8(chip->gradeText->get_Text()), "");
        EXPECT_FALSE(chip->icon->get_enabled());
    }
}
