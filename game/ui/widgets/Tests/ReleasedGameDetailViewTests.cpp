/*
 * Checks what ReleasedGameDetailView writes into its rows, score texts, star bar, badge and icons
 * for hand-built games. The fixture wires the view by hand with a stub director that holds one
 * company, a row template under the rows container and a star bar. Tests set fields on a project,
 * pass it to Show, SetModel or BindObject, and then read the widgets back, mostly through Value,
 * Header and StarWidth. The director's company supplies the current week and the research state,
 * so some tests change the company or the director and not the project. Captions and some
 * placeholders are compared with their text keys, such as detail_row_loss.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/Topic.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/flow/AppRoot.h"
#include "game/ui/widgets/DisplayTexts.h"
#include "game/ui/widgets/ReleasedGameDetailView.h"
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"
#include "managed/engine/Scripting/RectTransform.h"

namespace ReleasedGameDetailViewTestsFile
{
    using namespace WidgetTest;
    using Game::DetailRowKind;
    using Game::ReleasedGameDetailView;

    // Holds a fully wired view, but without badge, row button, genre icon or topic icon. Tests
    // that need one of these attach it themselves before they call the view.
    class ReleasedGameDetailViewTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            GameWidgetTest::RegisterTestClasses();
            WidgetFixture::SetUp();
            director = mrt::New<GameWidgetTest::OneCompanyDirector>();
            sprites = mrt::New<GameWidgetTest::SpritesById>();
            sprites->make = [] { return NewSprite(); };
            const mrt::Ref<VE::GameObject> go = UiObject("Detail");
            view = go->AddComponent<ReleasedGameDetailView>();
            view->director = director;
            view->sprites = sprites;
            view->catalog = mrt::New<Game::PlatformCatalog>();
            view->scoreText = UiObject("Score", go)->AddComponent<MTX_CanvasText>();
            view->fractionText = UiObject("Fraction", go)->AddComponent<MTX_CanvasText>();
            const mrt::Ref<VE::GameObject> bar = UiObject("Stars", go);
            view->stars = bar->AddComponent<Game::StarBar>();
            view->stars->bar = UiObject("Bar", bar)->AddComponent<VUI::Image>();
            // With a width of 10 per star the bar can be read as a score: 7 stars give 7 * 10 =
            // 70, and the tests expect 0.01 on top of that.
            view->stars->starWidth = 10;
            const mrt::Ref<VE::GameObject> container = UiObject("Rows", go);
            view->rowsContainer = container->get_transform();
            // This is the template the view copies. It has to be an active child of the container,
            // because with the child switched off the view builds no rows and logs an error
            // instead.
            const mrt::Ref<VE::GameObject> rowObject = UiObject("Row", container);
            const mrt::Ref<Game::KindRow> row = rowObject->AddComponent<Game::KindRow>();
            row->sprites = sprites;
            row->headerText = UiObject("Header", rowObject)->AddComponent<MTX_CanvasText>();
            row->valueText = UiObject("Value", rowObject)->AddComponent<MTX_CanvasText>();
            row->icon = UiObject("Icon", rowObject)->AddComponent<VUI::Image>();
            // Project uses the same week as its release week, so a game counts as released by
            // default. A test that wants an unreleased game moves the project to week 41.
            director->company->week = 40;
        }
        // Makes a game released in the company's current week. The review value, the review list
        // and the figures of the running week are left alone, so a test that needs them sets them
        // itself. The details object is created here because several tests write into it.
        mrt::Ref<Game::GameProject> Project(double revenue, double cost)
        {
            const mrt::Ref<Game::GameProject> p = mrt::New<Game::GameProject>();
            p->name = mrt::Str("Pixel Quest");
            p->totalRevenue = revenue;
            p->totalCost = cost;
            p->releaseWeek = 40;
            p->details = mrt::New<Game::GameProjectDetails>();
            return p;
        }
        // Reads through the row of that kind, so it needs an earlier Show that built the rows. The
        // same holds for Header. Because a new Show rebuilds the rows, the text is fetched afresh
        // on each call and no row is kept.
        std::string Value(int32_t kind) const { return mrt::ToUtf8(view->Row(kind)->valueText->get_Text()); }
        std::string Header(int32_t kind) const { return mrt::ToUtf8(view->Row(kind)->headerText->get_Text()); }
        // The star bar expresses its value as the width of one image, so the width is the thing to
        // compare.
        float StarWidth() const { return view->stars->bar->get_rectTransform()->get_sizeDelta().x; }

        mrt::Ref<GameWidgetTest::OneCompanyDirector> director;
        mrt::Ref<GameWidgetTest::SpritesById> sprites;
        mrt::Ref<ReleasedGameDetailView> view;
    };

    // The rows are built anew from the one template on every show.
    TEST_F(ReleasedGameDetailViewTest, SevenRowsAreMadeFromTheTemplate)
    {
        // The second call shows that the new rows replace the old ones. If they were added to
        // them, the container would end up with twice as many children.
        view->Show(Project(100, 50), 0);
        view->Show(Project(100, 50), 0);
        // Destroyed rows go at the frame's end.
        Frame();
        // An exact match means that neither the first set of rows nor a spare template is left
        // over as an additional child.
        EXPECT_EQ(view->rowsContainer->get_childCount(), DetailRowKind::kCount);
        for (int32_t kind = 0; kind < DetailRowKind::kCount; ++kind)
            EXPECT_TRUE(view->Row(kind)->get_gameObject()->get_activeSelf()) << kind;
        EXPECT_EQ(Value(DetailRowKind::Cost), mrt::ToUtf8(Game::TextFormat::ShortNumber(50)));
    }

    TEST_F(ReleasedGameDetailViewTest, WithoutActiveRowsNothingIsBuilt)
    {
        // Child 0 is the template, the container's sole child before the first Show.
        view->rowsContainer->GetChild(0)->get_gameObject()->SetActive(false);
        view->Show(Project(100, 50), 0);
        EXPECT_EQ(view->rows->Count(), 0);
        // Counts the error lines that begin with the view's name; rfind with position 0 is a
        // prefix test. Exactly one is expected, so the view reports the problem once and not once
        // per missing row.
        int lines = 0;
        for (const LogLine& l : logged)
            lines += l.level == TallowinCommonCore::LogLevel::Error && l.text.rfind("ReleasedGameDetailView", 0) == 0 ? 1 : 0;
        EXPECT_EQ(lines, 1);
    }

    TEST_F(ReleasedGameDetailViewTest, NoRevenueShowsPlaceholders)
    {
        // The cost of 50 would make a loss of 50, yet the profit row has to show the placeholder
        // too: with no revenue the five sales rows do not calculate anything.
        view->Show(Project(0, 50), 0);
        for (const int32_t kind : {DetailRowKind::Figure, DetailRowKind::Revenue, DetailRowKind::Profit, DetailRowKind::Units, DetailRowKind::Count})
            EXPECT_EQ(Value(kind), mrt::ToUtf8(mrt::Str(std::u16string_view(Game::DisplayTexts::kNoSalesPlaceholder)))) << kind;
        // Same figures, but the record's flag is set. The revenue row then explains the missing
        // sales with a different placeholder.
        const mrt::Ref<Game::GameProject> contributed = Project(0, 50);
        contributed->details->milestoneRecord = mrt::New<Game::MilestoneRecord>();
        contributed->details->milestoneRecord->flag = true;
        view->Show(contributed, 0);
        EXPECT_EQ(Value(DetailRowKind::Revenue), mrt::ToUtf8(mrt::Str(std::u16string_view(Game::DisplayTexts::kContributedPlaceholder))));
    }

    TEST_F(ReleasedGameDetailViewTest, ALossIsRedWithItsCaption)
    {
        // Revenue 30 less cost 80 gives -50, which the profit row shows with its sign. The
        // negative unit count of -3.5 must come out as 0.
        const mrt::Ref<Game::GameProject> p = Project(30, 80);
        p->salesScore = -3.5;
        view->Show(p, 0);
        EXPECT_EQ(Value(DetailRowKind::Profit), mrt::ToUtf8(Game::TextFormat::ShortNumber(-50)));
        EXPECT_EQ(view->Row(DetailRowKind::Profit)->valueText->get_Color(), view->lossColor);
        EXPECT_EQ(Header(DetailRowKind::Profit), "detail_row_loss");
        EXPECT_EQ(Value(DetailRowKind::Units), "0");
        // A profit of 90 - 80 = 10 after a loss must bring the normal colour back, so the red may
        // not stick to the view between two games.
        view->Show(Project(90, 80), 0);
        EXPECT_EQ(view->Row(DetailRowKind::Profit)->valueText->get_Color(), view->normalColor);
    }

    // The units sold are the sales card's total and the new fans those the
    // game's weeks gained (the units row showed the fans, the fans row a
    // counter nothing counts: always "None").
    TEST_F(ReleasedGameDetailViewTest, TheUnitsAndFansRowsShowTheGamesSalesAndFansGained)
    {
        // Units and fans are stored as fractions and shown as whole numbers. 50812.6 units read
        // 50,812, so the fraction is cut off and not rounded up, and 0.4 fans is less than one fan
        // and reads as none.
        struct Case
        {
            double units, fans;
            const char* unitsText;
            const char* fansText;
        };
        for (const Case& c : {Case{50812.6, 388.0, "50,812", "388"}, Case{1200.0, 0.4, "1,200", "detail_no_fans"}})
        {
            const mrt::Ref<Game::GameProject> p = Project(100, 50);
            // salesScore carries the units sold and figureB the fans gained. The field names do
            // not say so, and the rows depend on this reading.
            p->salesScore = c.units;
            p->figureB = c.fans;
            view->Show(p, 0);
            EXPECT_EQ(Value(DetailRowKind::Units), c.unitsText) << c.units;
            EXPECT_EQ(Value(DetailRowKind::Count), c.fansText) << c.fans;
        }
    }

    // The sales card counts a week as soon as it is computed; the detail
    // shows the same figures, from the first sales week (nothing booked yet)
    // on, and its units are units, not the sales in money.
    TEST_F(ReleasedGameDetailViewTest, TheFiguresCountTheComputedWeekAsTheSalesCardDoes)
    {
        // One game with its booked totals, the figures of the week just computed, and the texts
        // expected from both together. Revenue and profit are numbers here and go through
        // ShortNumber before the comparison, while units and fans are literal texts.
        struct Case
        {
            const char* name;
            double units, booked, cost, pending, runningCost, term, fans, pendingFans;
            const char* unitsText;
            double revenue, profit;
            const char* fansText;
        };
        // Marks a figure the case leaves unset. The checks below test for >= 0, so a 0 in the
        // table is a real value that gets assigned.
        const double none = -1;
        // At 11 a unit, the first case has 174000 / 11 = 15818.18 units and 174000 - 90000 = 84000
        // profit. The second adds 43000 / 11 = 3909.09 to 33321 and reaches 37,230. The contract's
        // 2500 is a quarter share, so its units are 2500 / 11 / 0.25 = 909.09. The service week
        // lowers 22000 by 5000 and by 2200.5 to 14799.5, which must format like 14800. The last
        // case has no computed week and shows the booked totals alone.
        for (const Case& c : {
                 Case{"first sales week", 0, 0, 90000, 174000, none, none, 0, 800, "15,818", 174000, 84000, "800"},
                 Case{"three weeks on", 33321, 366537, 90000, 43000, none, none, 2400, 300, "37,230", 409537, 319537, "2,700"},
                 Case{"a contract's share", 0, 0, 1000, 2500, none, 0.25, 0, 0, "909", 2500, 1500, "detail_no_fans"},
                 Case{"a service week's cost", 1000, 11000, 5000, 11000, 2200.5, none, 0, 0, "2,000", 22000, 14800, "detail_no_fans"},
                 Case{"sales over", 2000, 22000, 5000, none, none, none, 10, 0, "2,000", 22000, 17000, "10"},
             })
        {
            const mrt::Ref<Game::GameProject> p = Project(c.booked, c.cost);
            p->salesScoreUnit = 11;
            p->salesScore = c.units;
            // unitsSold is given the booked money, the same amount as totalRevenue. The units
            // themselves are in salesScore, so showing this field in the units row would show
            // money.
            p->unitsSold = c.booked;
            p->figureB = c.fans;
            // A game whose sales are over has no computed week, so both week fields stay unset
            // together. In the contract case the pending fans are 0 but still assigned.
            if (c.pending >= 0)
            {
                p->weekRevenue = c.pending;
                p->weekExtra = c.pendingFans;
            }
            if (c.runningCost >= 0)
                p->weekCost = c.runningCost;
            if (c.term >= 0)
                p->details->ProjectTermValue = c.term;
            view->Show(p, 0);
            EXPECT_EQ(Value(DetailRowKind::Units), c.unitsText) << c.name;
            EXPECT_EQ(Value(DetailRowKind::Revenue), mrt::ToUtf8(Game::TextFormat::ShortNumber(c.revenue))) << c.name;
            EXPECT_EQ(Value(DetailRowKind::Profit), mrt::ToUtf8(Game::TextFormat::ShortNumber(c.profit))) << c.name;
            EXPECT_EQ(Value(DetailRowKind::Count), c.fansText) << c.name;
        }
    }

    TEST_F(ReleasedGameDetailViewTest, AGameReleasedThisWeekShowsItsDate)
    {
        // Release week 40 equals the company's week 40, which already counts as released. One week
        // later, at 41, it does not, so the boundary includes the current week.
        view->Show(Project(1, 1), 0);
        EXPECT_NE(Value(DetailRowKind::ReleaseDate), "detail_not_released");
        const mrt::Ref<Game::GameProject> later = Project(1, 1);
        later->releaseWeek = 41;
        view->Show(later, 0);
        EXPECT_EQ(Value(DetailRowKind::ReleaseDate), "detail_not_released");
    }

    TEST_F(ReleasedGameDetailViewTest, TheScoreSplitsAndTheStarsClampAtTen)
    {
        struct Case
        {
            double review;
            float width;
        };
        // The stars follow the game's review value and the two texts follow the score passed to
        // Show. 10.9 and 11.0 both stop at ten stars, 10 * 10 + 0.01 = 100.01, while 7.25 is split
        // into 7 and .25 whatever the review value is.
        for (const Case& c : {Case{10.9, 100.01f}, Case{11.0, 100.01f}, Case{7.0, 70.01f}})
        {
            const mrt::Ref<Game::GameProject> p = Project(1, 1);
            p->reviewValue = c.review;
            view->Show(p, 7.25);
            EXPECT_FLOAT_EQ(StarWidth(), c.width) << c.review;
            EXPECT_EQ(mrt::ToUtf8(view->scoreText->get_Text()), "7");
            EXPECT_EQ(mrt::ToUtf8(view->fractionText->get_Text()), ".25");
        }
        // Without a review value the bar shrinks to its 0.01 remainder and the fraction is blank,
        // even though a score of 7.25 was passed.
        view->Show(Project(1, 1), 7.25);
        EXPECT_FLOAT_EQ(StarWidth(), 0.01f);
        EXPECT_EQ(mrt::ToUtf8(view->fractionText->get_Text()), "");
    }

    TEST_F(ReleasedGameDetailViewTest, TheModelsScoreIsTheReviewsMean)
    {
        // SetModel takes no score, so the view has to work it out: (7 + 8 + 8 + 9) / 4 = 8, shown
        // as 8 and .00.
        const mrt::Ref<Game::GameProject> p = Project(1, 1);
        p->reviewValue = 8.0;
        p->reviews = mrt::New<mrt::List<mrt::Ref<Game::GameReview>>>();
        for (const double s : {7.0, 8.0, 8.0, 9.0})
        {
            const mrt::Ref<Game::GameReview> r = mrt::New<Game::GameReview>();
            r->score = s;
            p->reviews->Add(r);
        }
        view->SetModel(p);
        EXPECT_EQ(mrt::ToUtf8(view->scoreText->get_Text()), "8");
        EXPECT_EQ(mrt::ToUtf8(view->fractionText->get_Text()), ".00");

        // A game of a save written before the review kept its value: its
        // reviews and score still show, the stars from the score.
        p->reviewValue = mrt::Nullable<double>();
        // With the review value gone, the stars fall back to this field and count whole stars: 6.5
        // gives 6 * 10 + 0.01 = 60.01. The text still shows the mean of the reviews, 8.
        p->score = 6.5;
        view->SetModel(p);
        EXPECT_EQ(mrt::ToUtf8(view->scoreText->get_Text()), "8");
        EXPECT_FLOAT_EQ(StarWidth(), 60.01f);
    }

    // The row's button takes taps exactly while the director's options flag
    // holds, and a new model leaves the row unselected.
    TEST_F(ReleasedGameDetailViewTest, TheRowsButtonFollowsTheDirectorsOptionsFlag)
    {
        view->button = ButtonObject("RowButton")->AddComponent<Game::ButtonWidget>();
        // Selected beforehand, so that the check after SetModel proves the model step clears the
        // selection.
        view->SetSelected(true);
        view->SetModel(Project(10, 5));
        EXPECT_FALSE(view->button->IsInteractable()) << "off unless the options switch it on";
        EXPECT_FALSE(view->get_IsSelected());
        director->rowTaps = true;
        view->SetModel(Project(10, 5));
        EXPECT_TRUE(view->button->IsInteractable());
        director->rowTaps = false;
        // The flag is switched off between two binds and read again by this one. BindObject must
        // therefore go through the same step as SetModel and not keep the earlier button state.
        view->BindObject(Project(10, 5), nullptr);
        EXPECT_FALSE(view->button->IsInteractable()) << "the list's bind is the same model step";
    }
}

namespace ReleasedGameDetailViewTestsFile
{
    // The badge shows once the company has researched the audience item:
    // the game's audience in its colour (white for an unknown audience);
    // before that it stays hidden.
    TEST_F(ReleasedGameDetailViewTest, TheBadgeShowsTheAudienceOnceItIsResearched)
    {
        const mrt::Ref<VE::GameObject> badgeObject = UiObject("Badge", view->get_gameObject());
        view->badge = badgeObject->AddComponent<Game::TagBadge>();
        view->badge->label = UiObject("Label", badgeObject)->AddComponent<MTX_CanvasText>();
        view->badge->graphic = badgeObject->AddComponent<VUI::Image>();
        const mrt::Ref<Game::Company>& company = director->company;
        company->gameData = mrt::New<Game::GameDataRegistry>();
        // The badge depends on this one item being in the company's researched list. The registry
        // has to hold the same object that is added to the list below.
        company->gameData->ExpoPavilionItem = mrt::New<Game::ResearchItem>();
        const mrt::Ref<Game::GameProject> project = Project(100, 50);

        // A known audience is used on purpose before the research is done, so a hidden badge can
        // be due to nothing but the missing item.
        project->audienceText = mrt::Str("mature");
        view->Show(project, 0);
        EXPECT_FALSE(badgeObject->get_activeSelf());

        company->researched->Add(company->gameData->ExpoPavilionItem);
        struct Case
        {
            const char16_t* audience;
            VE::Color colour;
        };
        // Young and the unknown audience are both white, so the colour cannot tell them apart. The
        // label check separates them.
        for (const Case& c : {Case{u"young", VE::Color(1, 1, 1, 1)}, Case{u"everyone", VE::Color(1, 0.92f, 0.016f, 1)},
                              Case{u"mature", VE::Color(1, 0, 0, 1)}, Case{u"robots", VE::Color(1, 1, 1, 1)}})
        {
            project->audienceText = mrt::Str(c.audience);
            view->Show(project, 0);
            EXPECT_TRUE(badgeObject->get_activeSelf());
            EXPECT_EQ(view->badge->graphic->get_color(), c.colour) << mrt::ToUtf8(mrt::Str(c.audience));
            EXPECT_EQ(mrt::ToUtf8(view->badge->label->get_Text()), mrt::ToUtf8(Game::WeeklyProcessor::GetAudienceLabel(project->audienceText)));
        }
    }

    // The game's genres and topic wear the settings' glyphs, found by the
    // records' ids.
    TEST_F(ReleasedGameDetailViewTest, TheGenreAndTopicIconsAreTheSettingsGlyphs)
    {
        view->genreIcon = UiObject("Genre", view->get_gameObject())->AddComponent<VUI::Image>();
        view->topicIcon = UiObject("Topic", view->get_gameObject())->AddComponent<VUI::Image>();
        const mrt::Ref<VE::GameObject> holder = NewGameObject("Settings");
        // Kept inactive while the sprite list is filled, so both glyphs are in place when the
        // settings are switched on.
        holder->SetActive(false);
        const mrt::Ref<Game::GameConfig> settings = holder->AddComponent<Game::GameConfig>();
        std::map<std::string, mrt::Ref<VE::Sprite>> glyphs;
        // The topic glyph's name is topic_icon_ followed by the whole id topic_pirates, which is
        // why topic appears twice in it.
        for (const char* name : {"genre_icon_action", "topic_icon_topic_pirates"})
        {
            glyphs[name] = NewSprite();
            glyphs[name]->set_name(mrt::Str(name));
            settings->NamedSpritesA->Add(glyphs[name]);
        }
        holder->SetActive(true);
        const mrt::Ref<Game::GameProject> project = Project(100, 50);
        project->genre = mrt::New<Game::GameGenreType>(mrt::Str("Action"), mrt::Str("genre_action"));
        project->topic = mrt::New<Game::Topic>(mrt::Str("topic_pirates"), mrt::Str("topic_pirates"));
        view->Show(project, 0);
        // Compares the objects themselves, so a different sprite with the same name would not
        // pass.
        EXPECT_EQ(view->genreIcon->get_sprite().Get(), glyphs["genre_icon_action"].Get());
        EXPECT_EQ(view->topicIcon->get_sprite().Get(), glyphs["topic_icon_topic_pirates"].Get());
        // The view was not handed these settings but found them itself. Destroying them here keeps
        // a later test from finding them as well.
        VE::Object::DestroyImmediate(holder);
    }
}
