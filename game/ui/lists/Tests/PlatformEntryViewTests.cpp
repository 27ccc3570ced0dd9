/*
 * Checks how a platform row fills itself from a platform and the current selection, and how price,
 * ownership, fit hints and a purchase change what it shows and allows. The fixture builds a world
 * with one company, puts a platform priced 5000 on that company's market, and wires a row by hand
 * to the world, a recording purchase and a journal that the status panel writes to. A test changes
 * the company, the director or the platform, calls SetModel, and reads the row's widgets, the
 * journal or the questions the purchase recorded. The row has to be wired completely before Init,
 * and the world must exist before the row.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/flow/AppRoot.h"
#include "game/model/company/ReleaseSeams.h"
#include "game/model/data/KnowledgeService.h"
#include "game/rules/Tests/RulesTestSupport.h"
#include "game/ui/lists/GenreViews.h"
#include "game/ui/lists/InteractionWidgets.h"
#include "game/ui/lists/PlatformEntryView.h"
#include "game/ui/lists/Tests/ListRowTestSupport.h"
#include "game/ui/widgets/BlurController.h"
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"
#include "managed/ui/Core/Image.h"

namespace PlatformEntryViewTestsFile
{
    using namespace WidgetTest;
    using namespace GameWidgetTest;

    using ListRowTest::RecordingPurchase;

    // The genres the weekly rules let the company use.
    class GivenGenres final : public Game::IReleaseRules
    {
        MRT_CLASS(GivenGenres, Game::IReleaseRules)
    public:
        // The list is handed out by reference, so genres a test adds after construction are seen
        // by whoever asks later. It starts empty, which means no genre is usable until a test adds
        // one.
        mrt::Ref<GenreList> genres = mrt::New<GenreList>();
        mrt::Ref<GenreList> GetAvailableGenres(Game::Company*) override { return genres; }
    };

    // GoogleTest builds a new fixture object for each test, so the world, the row and the journal
    // start fresh and a count such as one journal entry covers a single test.
    class PlatformEntryViewTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            RegisterTestClasses();
            ListRowTest::RegisterListRowTestClasses();
            // SetUp runs for each test, but a function-local static is initialized once per
            // process, so the class is registered a single time. The cast to void below only keeps
            // the compiler from warning about an unused variable.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<GivenGenres>("PlatformEntryViewTests", "GivenGenres");
                return true;
            }();
            (void)s_Registered;
            WidgetFixture::SetUp();
            world = std::make_unique<FlowTest::RulesWorld>();
            director = mrt::New<OneCompanyDirector>();
            purchase = mrt::New<RecordingPurchase>();
            director->company = world->company;
            world->company->week = 60;
            platform = world->MarketPlatform("console", "1/1/1", "0/0/0", 2, 4);
            // The cash tests sit on both sides of this price: 5000 covers it and 4999 does not.
            platform->Price = 5000;
            // The company may buy the platform but does not own it yet. The test for an owned
            // platform moves it from this list to ownPlatforms.
            world->company->availablePlatforms->Add(platform);
            root = mrt::New<Game::AppRoot>();
            panels = mrt::New<TwoPanels>();
            // Panels, root, director, purchase and platform are all in place before MakeRow, which
            // copies several of them into the row. A refusal can then be counted in the journal.
            panels->status->journal = &journal;
            root->Panels = panels;
            row = MakeRow();
        }
        void TearDown() override
        {
            // The row goes first because it still refers to the world's catalog and genres; the
            // base fixture is torn down last.
            row = nullptr;
            world.reset();
            WidgetFixture::TearDown();
        }
        mrt::Ref<MTX_CanvasText> Text(const char* name, const mrt::Ref<VE::GameObject>& parent)
        {
            return UiObject(name, parent)->AddComponent<MTX_CanvasText>();
        }
        // Builds by hand the parts a prefab would bring: texts, price block, icon, fit indicator,
        // chips and buy button, then the services. Adding a part that SetModel uses means adding
        // it here too, before Init.
        mrt::Ref<Game::PlatformEntryView> MakeRow()
        {
            mrt::Ref<VE::GameObject> go = ButtonObject("Platform");
            go->AddComponent<Game::ButtonWidget>()->Awake();
            auto view = go->AddComponent<Game::PlatformEntryView>();
            // The loop runs over the addresses of the six fields, so each one gets a text object
            // of its own and a wrong assignment in the row cannot hide behind a shared text.
            for (auto* field : {&view->nameText, &view->label1Text, &view->figureText, &view->label2Text, &view->shareText, &view->label3Text})
                *field = Text("Text", go);
            mrt::Ref<VE::GameObject> block = UiObject("PriceBlock", go);
            view->priceBlock = block;
            view->priceText = Text("Price", block);
            view->icon = UiObject("Icon", go)->AddComponent<VUI::Image>();
            mrt::Ref<VE::GameObject> indicator = UiObject("Fit", go);
            view->fitIndicator = indicator->AddComponent<Game::GradeIndicator>();
            view->fitIndicator->first = Text("A", indicator);
            view->fitIndicator->second = Text("B", indicator);
            view->fitIndicator->third = Text("C", indicator);
            view->genreChips = UiObject("Chips", go)->AddComponent<Game::GenreGradeList>();
            view->genreChips->genres = world->model.genres;
            // The buy button is created without a parent, so its own active flag can be read apart
            // from the row's.
            mrt::Ref<VE::GameObject> buy = ButtonObject("BuyButton");
            view->buyButton = buy->AddComponent<Game::ButtonWidget>();
            // Awake is called by hand here. The test of a button that never woke swaps in one for
            // which this step is left out.
            view->buyButton->Awake();
            view->catalog = world->catalog;
            auto sprites = mrt::New<SpritesById>();
            sprites->make = [] { return NewSprite(); };
            view->assets = sprites;
            view->director = director;
            // The service starts without genres and without a weekly processor; the learned genre
            // test fills in both before it teaches a fit.
            view->fitHints = mrt::New<Game::KnowledgeService>();
            view->purchase = purchase;
            view->appRoot = root;
            view->blur = UiObject("Blur")->AddComponent<Game::BlurController>();
            // Init comes after all the fields are assigned, so whatever it reads or hooks up is
            // already there.
            view->Init();
            return view;
        }
        // Converts to UTF-8 so that texts compare with plain literals and print readably when a
        // check fails.
        std::string S(const mrt::Ref<VE::TextMesh::MTX_TextBase>& t) { return mrt::ToUtf8(t->get_Text()); }

        std::unique_ptr<FlowTest::RulesWorld> world;
        mrt::Ref<OneCompanyDirector> director;
        mrt::Ref<Game::Platform> platform;
        mrt::Ref<Game::AppRoot> root;
        mrt::Ref<TwoPanels> panels;
        mrt::Ref<RecordingPurchase> purchase;
        // The status panel holds the address of this member, so its entries land here directly.
        SignalJournal journal;
        mrt::Ref<Game::PlatformEntryView> row;
    };

    // Exactly the price is affordable: buy button, black price, selectable;
    // one unit less hides the button, reddens the price and refuses with the cash hint.
    TEST_F(PlatformEntryViewTest, CashAtThePriceBuysAndOneUnitBelowIsRefusedWithTheCashHint)
    {
        world->company->cash = 5000;
        row->SetModel(platform, nullptr);
        EXPECT_TRUE(row->buyButton->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(row->priceBlock->get_activeSelf());
        EXPECT_EQ(S(row->priceText), mrt::ToUtf8(Game::TextFormat::ShortNumber(5000)));
        // Reading the red channel is enough to tell the two price colours apart: 0 for black, 1
        // for red.
        EXPECT_EQ(row->priceText->get_color().r, 0.0f);
        EXPECT_TRUE(row->CanSelect());
        // Checked after CanSelect, so it also shows that an accepted pick leaves no entry.
        EXPECT_TRUE(journal.entries.empty());
        EXPECT_EQ(S(row->nameText), "console");
        // The expected text comes from the same catalog and formatter, so the test holds whatever
        // share the world's figures give.
        EXPECT_EQ(S(row->shareText), mrt::ToUtf8(Game::TextFormat::Percent(world->catalog->GetMarketShare(platform.Get(), world->company.Get()))));

        world->company->cash = 4999;
        row->SetModel(platform, nullptr);
        EXPECT_FALSE(row->buyButton->get_gameObject()->get_activeSelf());
        EXPECT_EQ(row->priceText->get_color().r, 1.0f);
        EXPECT_FALSE(row->CanSelect());
        // The journal was still empty at 5000, so this entry stems from the steps taken at 4999.
        EXPECT_EQ(journal.entries.size(), 1u) << "the cash display flashes";
    }

    // Ownership follows from the company's lists. Once the platform is among ownPlatforms the cash
    // no longer counts: -100 is below the price and below zero, yet the row can be picked and
    // nothing is journaled.
    TEST_F(PlatformEntryViewTest, AnOwnedPlatformShowsNoPriceAndIsSelectableInDebt)
    {
        world->company->availablePlatforms->Remove(platform);
        world->company->ownPlatforms->Add(platform);
        world->company->cash = -100;
        row->SetModel(platform, platform);
        EXPECT_FALSE(row->buyButton->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(row->priceBlock->get_activeSelf());
        // The text itself is emptied as well, so no old price is left behind in the hidden block.
        EXPECT_EQ(S(row->priceText), "");
        EXPECT_TRUE(row->CanSelect());
        EXPECT_TRUE(row->get_IsSelected());
        EXPECT_TRUE(journal.entries.empty());
    }

    // The selection arrives as a plain object and may be null or of another type. The string has
    // the same text as the row's name and still does not match, so names are not compared. With
    // cash at 0 the platform is not affordable, yet the last fill selects the row, so selection
    // does not depend on the price.
    TEST_F(PlatformEntryViewTest, OnlyTheSamePlatformAsTheSelectionSelectsTheRow)
    {
        world->company->cash = 0;
        const mrt::Ref<mrt::Object> selections[] = {nullptr, mrt::Str("console"), world->MarketPlatform("other", "1/1/1", "0/0/0", 1, 1)};
        for (const mrt::Ref<mrt::Object>& selection : selections)
        {
            row->SetModel(platform, selection);
            EXPECT_FALSE(row->get_IsSelected());
        }
        row->SetModel(platform, platform);
        EXPECT_TRUE(row->get_IsSelected());
    }

    // Both objects are switched on first. Finding them off afterwards proves that SetModel hid
    // them, not that they began hidden.
    TEST_F(PlatformEntryViewTest, WithFitHintsOffTheIndicatorAndTheChipsAreHidden)
    {
        director->hints = false;
        row->fitIndicator->get_gameObject()->SetActive(true);
        row->genreChips->get_gameObject()->SetActive(true);
        row->SetModel(platform, nullptr);
        EXPECT_FALSE(row->fitIndicator->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(row->genreChips->get_gameObject()->get_activeSelf());
    }

    // The buy button asks; a purchase raises the click and the blur comes back either way.
    TEST_F(PlatformEntryViewTest, TheBuyButtonAsksAndAnAnswerRaisesTheClickOnlyWhenBought)
    {
        world->company->cash = 9000;
        row->SetModel(platform, nullptr);
        int clicks = 0;
        row->clickCallback = Game::SelectableListItemBase::ClickCallback::FromCallable([&clicks](mrt::Ref<Game::SelectableListItemBase>) { ++clicks; });
        // The click only asks. The purchase records the platform's name and keeps the answer
        // callback in pending, which the test calls when it wants an answer, so one question
        // serves for both outcomes.
        row->buyButton->InvokeClick();
        ASSERT_EQ(purchase->asked.size(), 1u);
        EXPECT_EQ(purchase->asked[0], "console");
        purchase->pending(false);
        EXPECT_EQ(clicks, 0);
        EXPECT_TRUE(row->blur->get_IsBlurred());
        // The refusal has already set the blur, so it is cleared by hand; otherwise the last check
        // would pass even if a purchase did not bring it back.
        row->blur->SetBlur(false);
        purchase->pending(true);
        EXPECT_EQ(clicks, 1);
        EXPECT_TRUE(row->blur->get_IsBlurred());
    }

    // A row made with its buy button hidden before the button ever woke (a
    // platform the company could not pay when the row was first filled):
    // the row still fills, with the platform's name and price, and once the
    // cash covers the price its button shows and buys.
    TEST_F(PlatformEntryViewTest, ARowWhoseBuyButtonNeverWokeFillsAndBuysLater)
    {
        // This button is inactive before its component is added and never gets Awake. Init has
        // already run with the button MakeRow made, so the click checked at the end has to be
        // hooked up after Init, once the row is filled.
        mrt::Ref<VE::GameObject> buy = ButtonObject("HiddenBuyButton");
        buy->SetActive(false);
        row->buyButton = buy->AddComponent<Game::ButtonWidget>();
        world->company->cash = 10;
        ASSERT_NO_THROW(row->SetModel(platform, nullptr));
        EXPECT_EQ(S(row->nameText), "console");
        EXPECT_EQ(S(row->priceText), mrt::ToUtf8(Game::TextFormat::ShortNumber(5000)));
        EXPECT_FALSE(buy->get_activeSelf());

        world->company->cash = 9000;
        ASSERT_NO_THROW(row->SetModel(platform, nullptr));
        EXPECT_TRUE(buy->get_activeSelf());
        row->buyButton->InvokeClick();
        ASSERT_EQ(purchase->asked.size(), 1u);
        EXPECT_EQ(purchase->asked[0], "console");
    }

    // The share is shown with one decimal, halves going to the even digit.
    TEST_F(PlatformEntryViewTest, TheSharesOneDecimalHalvesToEven)
    {
        // In tenths both values are halves: 122.5 goes to the even 122 and 123.5 to the even 124.
        // Rounding halves up would turn 12.25 into 12.3.
        EXPECT_EQ(Game::StaticHelpers::RoundToDecimals(12.25, 1), 12.2);
        EXPECT_EQ(Game::StaticHelpers::RoundToDecimals(12.35, 1), 12.4);
    }

    // A row copied from the list's prefab has neither the chips' genres nor
    // the genres the company may use: it takes both from the fit hints, so
    // a platform whose genre fit the company has learned fills its row with
    // the chips of the usable genres, the learned one graded.
    TEST_F(PlatformEntryViewTest, ALearnedGenreFitShowsTheUsableGenresChipsOnACopiedRow)
    {
        const mrt::Ref<Game::GameGenres>& genres = world->model.genres;
        // MakeRow gave the chips their genres, so they are taken away to bring the row into the
        // state of a copy.
        row->genreChips->genres = nullptr;
        row->genresSource = nullptr;
        row->genreChips->rows = mrt::New<mrt::List<mrt::Ref<Game::GenreChip>>>();
        // One chip for each of the six genres, in genre order: chip 1 is the one checked for the
        // learned genre 1.
        for (int i = 0; i < 6; ++i)
        {
            mrt::Ref<VE::GameObject> chipObject = UiObject("Chip", row->genreChips->get_gameObject());
            auto chip = chipObject->AddComponent<Game::GenreChip>();
            chip->gradeText = Text("Grade", chipObject);
            chip->marker = UiObject("Marker", chipObject);
            chip->group = chipObject->AddComponent<VE::CanvasGroup>();
            chip->icon = UiObject("Icon", chipObject)->AddComponent<VUI::Image>();
            row->genreChips->rows->Add(chip);
        }
        // Only genres 0 and 1 are usable, so chips 2 to 5 have to be hidden although they exist.
        auto usable = mrt::New<GivenGenres>();
        usable->genres->Add(genres->genre0);
        usable->genres->Add(genres->genre1);
        row->fitHints->genres = genres;
        row->fitHints->weeklyProcessor = usable;
        platform->GenreWeights = mrt::New<Game::GenreWeightTable>(1.0, 0.9, 0.7, 0.6, 0.5, 0.4);
        // The fit is learned before the row is filled, since the grade on chip 1 is read right
        // after that single fill.
        row->fitHints->LearnPlatformGenreFit(world->company.Get(), platform.Get(), genres->genre1.Get());

        row->SetModel(platform, platform);
        EXPECT_TRUE(row->get_IsSelected()) << "the row was filled to its end";
        EXPECT_TRUE(row->genreChips->get_gameObject()->get_activeSelf());
        const auto chip = [&](int i) { return (*row->genreChips->rows)[i]; };
        EXPECT_TRUE(chip(0)->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(chip(1)->get_gameObject()->get_activeSelf());
        EXPECT_NE(S(chip(1)->gradeText), "") << "the learned fit is graded";
        for (int i = 2; i < 6; ++i)
            EXPECT_FALSE(chip(i)->get_gameObject()->get_activeSelf()) << "genre " << i << " is not usable";
    }
}
