/*
 * Checks the final score: which lines a company gets, how many points they bring, how their text
 * is restyled, and how the panel plays them out over time. The first tests call the static
 * functions of FinalScorePanel on small companies built for each case. The sequence tests show a
 * real panel and move its clock by hand, so that the moments at which a line appears, its points
 * land and the total is recorded can be told apart. The total is recorded from the lines
 * themselves, while the visible counter trails behind it, and several tests rest on that
 * difference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/flow/DirectorState.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/foundation/core/Tests/LanguageTableSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/Topic.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/ui/panels/FinalScorePanel.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"

namespace FinalScorePanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::Company;
    using Game::FinalScorePanel;
    using Game::GameProject;
    using Game::ScoreLine;

    // The game is already in the company's released list when it is returned, so callers can go on
    // to set a name, a topic or sales on it. The order of calls is the release order.
    mrt::Ref<GameProject> Game(Company& company, const char16_t* size, double score, double cost = 0, double revenue = 0)
    {
        auto g = mrt::New<GameProject>();
        g->name = mrt::Str("Game");
        g->categoryText = mrt::Str(size);
        g->score = score;
        g->totalCost = cost;
        g->totalRevenue = revenue;
        company.releasedGames->Add(g);
        return g;
    }

    // Returns null when the line is absent, which the tests use to check for missing lines. The
    // pointer leads into the given vector, so look the line up again after that vector is
    // reassigned.
    const ScoreLine* Line(const std::vector<ScoreLine>& lines, int32_t number)
    {
        for (const ScoreLine& l : lines)
            if (l.number == number)
                return &l;
        return nullptr;
    }

    // A fit of 1 for each game keeps genre and topic matching out of tests that are not about it.
    const FinalScorePanel::FitOf kFitOne = [](const GameProject&) { return 1.0; };

    // The texts need the engine's resources for the language table.
    class FinalScoreLineTexts : public PanelFixture
    {
    };

    TEST_F(FinalScoreLineTexts, FactLinesFollowTheReleasedGames)
    {
        LanguageTest::LanguageResources resources;
        resources.LoadEnglish(LanguageTest::ReadShippedLanguage("english"));
        auto none = mrt::New<Company>();
        std::vector<ScoreLine> lines = FinalScorePanel::BuildScoreLines(*none, kFitOne);
        for (int32_t n = 1; n <= 5; ++n)
            EXPECT_FALSE(Line(lines, n)) << n;
        EXPECT_TRUE(Line(lines, 6) && Line(lines, 21)) << "the scored lines are always there";
        EXPECT_FALSE(Line(lines, 18)) << "no best-selling game";

        auto one = mrt::New<Company>();
        Game(*one, Game::WeeklyProcessor::kSize1, 5, 100, 300)->name = mrt::Str("Solo");
        lines = FinalScorePanel::BuildScoreLines(*one, kFitOne);
        ASSERT_TRUE(Line(lines, 1) && Line(lines, 2));
        EXPECT_FALSE(Line(lines, 3));
        EXPECT_NE(Line(lines, 1)->text->ToUtf8().find("Solo"), std::string::npos) << Line(lines, 1)->text->ToUtf8();
        EXPECT_EQ(Line(lines, 1)->points, 0);

        // Most and least profitable come from one stable sort: equals keep the release order.
        auto three = mrt::New<Company>();
        // Revenue less cost gives 50 for First, 50 for Second and -90 for Third, so the tie is at
        // the top and the lowest place is clear.
        Game(*three, Game::WeeklyProcessor::kSize1, 5, 50, 100)->name = mrt::Str("First");
        Game(*three, Game::WeeklyProcessor::kSize1, 5, 10, 60)->name = mrt::Str("Second");
        Game(*three, Game::WeeklyProcessor::kSize1, 5, 90, 0)->name = mrt::Str("Third");
        lines = FinalScorePanel::BuildScoreLines(*three, kFitOne);
        EXPECT_NE(Line(lines, 1)->text->ToUtf8().find("Third"), std::string::npos);
        EXPECT_NE(Line(lines, 2)->text->ToUtf8().find("First"), std::string::npos) << "50 ahead, as Second: the first of equals";
        EXPECT_NE(Line(lines, 3)->text->ToUtf8().find("Third"), std::string::npos);
    }

    TEST_F(FinalScoreLineTexts, MostFrequentKeepsTiesInFirstAppearanceOrder)
    {
        LanguageTest::LanguageResources resources;
        resources.LoadEnglish(LanguageTest::ReadShippedLanguage("english"));
        auto names = [](std::initializer_list<const char*> list) {
            auto n = mrt::New<FinalScorePanel::Names>();
            for (const char* s : list)
                n->Add(mrt::Str(s));
            return n;
        };
        // A and B both occur twice and C once. B comes first in the result because it appears
        // first in the input, not because of its letter.
        mrt::Ref<FinalScorePanel::Names> most = FinalScorePanel::MostFrequent(*names({"B", "A", "B", "A", "C"}));
        ASSERT_TRUE(most);
        ASSERT_EQ(most->Count(), 2);
        EXPECT_EQ((*most)[0]->ToUtf8(), "B");
        EXPECT_EQ((*most)[1]->ToUtf8(), "A");
        // When no name repeats there is no most frequent one, and the result is null instead of a
        // list of all names. Empty input gives null too.
        EXPECT_FALSE(FinalScorePanel::MostFrequent(*names({"A", "B", "C"})));
        EXPECT_FALSE(FinalScorePanel::MostFrequent(*names({})));

        // Through the topics of released games: line 4 lists A and B and counts 2.
        auto company = mrt::New<Company>();
        for (const char* topic : {"A", "B", "A", "B", "C"})
            Game(*company, Game::WeeklyProcessor::kSize1, 5)->topic = mrt::New<Game::Topic>(mrt::Str(topic), mrt::Str(topic));
        std::vector<ScoreLine> lines = FinalScorePanel::BuildScoreLines(*company, kFitOne);
        ASSERT_TRUE(Line(lines, 4));
        const std::string text = Line(lines, 4)->text->ToUtf8();
        // The escape \x2c is a comma. The space behind it also ends the escape, since a B directly
        // after it would be read as another hex digit.
        EXPECT_NE(text.find(std::string("A") + "\x2c B"), std::string::npos) << text;
        EXPECT_NE(text.find("2"), std::string::npos) << text;
    }

    TEST(FinalScoreLines, PointsOfTheScoredLines)
    {
        // Each case fills a fresh company through make and then looks at one line only, so cases
        // cannot influence each other.
        struct Case
        {
            const char* what;
            std::function<void(Company&)> make;
            int32_t line;
            double points;
        };
        const std::vector<Case> cases = {
            {"small game, score 8, fit 1", [](Company& c) { Game(c, Game::WeeklyProcessor::kSize1, 8); }, 10, 800},
            {"medium game, score 8, fit 0.5", [](Company& c) { Game(c, Game::WeeklyProcessor::kSize2, 8)->name = mrt::Str("half"); }, 11, 20000},
            {"review 9 is a masterpiece", [](Company& c) { Game(c, Game::WeeklyProcessor::kSize1, 9); }, 15, 2000000},
            {"review 9 is not merely loved", [](Company& c) { Game(c, Game::WeeklyProcessor::kSize1, 9); }, 14, 0},
            {"review 8 is loved", [](Company& c) { Game(c, Game::WeeklyProcessor::kSize1, 8); }, 14, 100000},
            {"review 7.6 is not loved", [](Company& c) { Game(c, Game::WeeklyProcessor::kSize1, 7.6); }, 14, 0},
            {"review 7.6 is no masterpiece", [](Company& c) { Game(c, Game::WeeklyProcessor::kSize1, 7.6); }, 15, 0},
            {"an unknown size counts nowhere", [](Company& c) { Game(c, u"tiny", 9); }, 15, 0},
            {"cash at the cap", [](Company& c) { c.cash = 1000000000; }, 20, 5555555},
            {"negative cash", [](Company& c) { c.cash = -5000; }, 20, 0},
            {"two platforms of 0.5 and 1.0",
             [](Company& c) {
                 // The ratings are added up: 0.5 + 1.0 = 1.5, which is worth 1500000 points.
                 for (double rating : {0.5, 1.0})
                 {
                     auto p = mrt::New<Game::Platform>();
                     p->Rating = rating;
                     c.ownPlatforms->Add(p);
                 }
             },
             21, 1500000},
            {"a publisher's share", [](Company& c) { Game(c, Game::WeeklyProcessor::kSize3, 5)->details->ProjectTermValue = 0.5; }, 16, 1000},
            {"a game of our own", [](Company& c) { Game(c, Game::WeeklyProcessor::kSize3, 5); }, 17, 5000},
            {"the best seller", [](Company& c) { Game(c, Game::WeeklyProcessor::kSize1, 6.5)->unitsSold = 10; }, 18, 6500000},
            {"fans", [](Company& c) { c.audience = 250; }, 19, 1000},
        };
        for (const Case& c : cases)
        {
            auto company = mrt::New<Company>();
            c.make(*company);
            // The fit is chosen by name. Only the medium game is renamed to "half" and gets 0.5;
            // the others keep the helper's name and get 1.0.
            const std::vector<ScoreLine> lines = FinalScorePanel::BuildScoreLines(
                *company, [](const GameProject& g) { return g.name && g.name->ToUtf8() == "half" ? 0.5 : 1.0; });
            const ScoreLine* line = Line(lines, c.line);
            // The line has to exist even where 0 points are expected. A missing line ends the
            // whole test, as the next check reads through the pointer, whereas a wrong value lets
            // the remaining cases run.
            ASSERT_TRUE(line) << c.what;
            EXPECT_DOUBLE_EQ(line->points, c.points) << c.what;
        }
    }

    TEST(FinalScoreLines, RestyleWrapsTheSecondLineAndAQuotedNameBeforeIt)
    {
        // Text without a break stays as it is. A quoted name is coloured on its own only in the
        // first line; in the last case it lies in the second line, which is coloured as a whole,
        // so no tag is nested in another.
        const std::vector<std::pair<std::u16string, std::u16string>> cases = {
            {u"no break", u"no break"},
            {u"Fans\n12", u"Fans\n<color=#A8B4C4>12</color>"},
            {u"Best: \u201CGo\u201D\nsold", u"Best: <color=#A8B4C4>\u201CGo\u201D</color>\n<color=#A8B4C4>sold</color>"},
            {u"Top\nof \u201CGo\u201D", u"Top\n<color=#A8B4C4>of \u201CGo\u201D</color>"},
        };
        for (const auto& [in, out] : cases)
            EXPECT_EQ(std::u16string(FinalScorePanel::Restyle(mrt::String::New(in))->View()), out) << mrt::ToUtf8(mrt::String::New(in));
    }

    // Keeps the reported ids in order, repeats included, and accepts each one, so a test can
    // compare the full history of reports.
    class ReportedAchievements final : public Game::IAchievementService
    {
        MRT_CLASS(ReportedAchievements, Game::IAchievementService)
    public:
        std::vector<std::string> reported;
        bool Report(const mrt::Ref<mrt::String>& id) override
        {
            reported.push_back(mrt::ToUtf8(id));
            return true;
        }
    };

    class FinalScoreSequenceTest : public WorldPanelFixture
    {
    protected:
        void SetUp() override
        {
            WorldPanelFixture::SetUp();
            // Without released games the lines about games stay out, which makes the number of
            // lines predictable for the timing tests.
            company->releasedGames->Clear();
            company->cash = 100000;  // line 20: 1000 points
            company->audience = 25;  // line 19: 100 points
            panel = NewPanel<FinalScorePanel>("FinalScore", false);
            panel->runningGame = world->director;
            panel->genres = world->director->Genres;
            panel->saveManager = mrt::As<Game::SaveManager>(world->director->Saves);
            const mrt::Ref<VE::GameObject> go = panel->get_gameObject();
            panel->linesParent = UiObject("Lines", go)->get_transform();
            panel->lineTemplate = UiObject("LineTemplate", go);
            UiObject("Text", panel->lineTemplate)->AddComponent<MTX_CanvasText>();
            panel->flyingLine = UiObject("Flying", go);
            UiObject("Text", panel->flyingLine)->AddComponent<MTX_CanvasText>();
            panel->flyingPoints = UiObject("Points", panel->flyingLine)->AddComponent<MTX_CanvasText>();
            go->SetActive(true);
            // Starts the sequence directly instead of through a state machine. Tests that change
            // the panel afterwards call it again to start over with the new setup.
            panel->OnShown(nullptr);
        }
        void TearDown() override
        {
            // The panel refers to the world's director and saves, so it is let go before the world
            // is torn down.
            panel = nullptr;
            WorldPanelFixture::TearDown();
        }
        // Runs engine time in steps of a sixtieth.
        void Run(float seconds)
        {
            const float step = 1.0f / 60.0f;
            // Time is rounded up to whole steps: 0.21 s becomes 13 steps, about 0.217 s. The small
            // margin keeps float error in the running sum from adding a step when the time is an
            // exact multiple, such as 1.2 s in 72 steps.
            for (float t = 0; t < seconds - 1e-6f; t += step)
                panel->Advance(step);
        }
        mrt::Ref<FinalScorePanel> panel;
    };

    TEST_F(FinalScoreSequenceTest, LinesComeOnePerIntervalAndGapAndTheBestIsRecordedAfterTheLast)
    {
        // Just past the first gap of 0.2 s. The later waits are whole intervals, so they keep this
        // small lead and each check falls shortly after a line appears.
        Run(0.21f);
        EXPECT_EQ(panel->get_ShownLines(), 1) << "the first line after the first gap";
        const int32_t count = static_cast<int32_t>(panel->get_Lines().size());
        ASSERT_EQ(count, 15) << "no game: lines 6 to 17 and 19 to 21";
        Run(1.2f);
        EXPECT_EQ(panel->get_ShownLines(), 2) << "one line per 1.2 s at speed 1";
        // Two lines are out already, so 13 more intervals bring all 15.
        Run(1.2f * static_cast<float>(count - 2));
        EXPECT_EQ(panel->get_ShownLines(), count);
        EXPECT_FALSE(panel->get_RecordedTotal().HasValue()) << "the last line is still on its way";
        // The last line needs its own full interval before the total is recorded.
        Run(1.21f);
        ASSERT_TRUE(panel->get_RecordedTotal().HasValue());
        EXPECT_EQ(panel->get_RecordedTotal().Value(), FinalScorePanel::CountedTotal(panel->get_Lines()));
        EXPECT_EQ(panel->get_CountedPoints(), panel->get_RecordedTotal().Value()) << "at speed 1 every addition has landed";
    }

    // The flying line's points count up from 0 over half a second of a line
    // with points; a line without points hides them.
    TEST_F(FinalScoreSequenceTest, TheFlyingLinesPointsCountUpAndALineWithoutPointsHidesThem)
    {
        Run(0.21f);
        // A copy of the lines, so the points compared below stay fixed while the panel runs on.
        const std::vector<Game::ScoreLine> lines = panel->get_Lines();
        bool sawPoints = false, sawNone = false;
        // Stops as soon as one line with points and one without have been seen, instead of playing
        // the whole sequence.
        for (size_t i = 0; i < lines.size() && !(sawPoints && sawNone); ++i)
        {
            SCOPED_TRACE(i);
            // Holds only while each pass uses exactly one line's time. Both branches therefore add
            // up to 1.2 s, the first as 0.25 + 0.3 + 0.65; change one part and the others have to
            // make up for it.
            ASSERT_EQ(panel->get_ShownLines(), static_cast<int32_t>(i + 1));
            const double points = lines[i].points;
            const auto text = [&] { return mrt::ToUtf8(panel->flyingPoints->get_Text()); };
            const auto whole = [](double p) { return "+" + std::to_string(static_cast<int64_t>(std::floor(p))); };
            EXPECT_EQ(panel->flyingPoints->get_gameObject()->get_activeSelf(), points > 0);
            if (points > 0)
            {
                sawPoints = true;
                EXPECT_EQ(text(), "+0");
                // Half of the counting time, so the text must be neither the start nor the final
                // value. The next 0.3 s bring it to 0.55 s, just past the end of the count.
                Run(0.25f);
                EXPECT_NE(text(), "+0");
                EXPECT_NE(text(), whole(points)) << "still counting";
                Run(0.3f);
                EXPECT_EQ(text(), whole(points));
                Run(0.65f);
            }
            else
            {
                sawNone = true;
                Run(1.2f);
            }
        }
        EXPECT_TRUE(sawPoints && sawNone);
    }

    TEST_F(FinalScoreSequenceTest, FastForwardShortensTheWaitsButNotThePointDelayAndTheRecordStillHoldsEveryLine)
    {
        // The tap comes before any time has passed, so already the first gap runs at ten times the
        // speed.
        panel->OnOutsideTap(1);
        EXPECT_EQ(panel->get_SpeedFactor(), 10.0f);
        Run(0.03f);
        EXPECT_EQ(panel->get_ShownLines(), 1) << "a gap of 0.2 s takes 0.02 s";
        // Worked out from the lines before any has landed. Cash brings 1000 points and fans 100,
        // so the total is at least 1100 and the check below shows that both count.
        const double total = FinalScorePanel::CountedTotal(panel->get_Lines());
        ASSERT_GT(total, 1000);
        // Fifteen lines of 0.12 s each: the record comes before the last points land.
        Run(0.12f * 15 + 0.02f);
        ASSERT_TRUE(panel->get_RecordedTotal().HasValue());
        EXPECT_EQ(panel->get_RecordedTotal().Value(), total);
        EXPECT_LT(panel->get_CountedPoints(), total) << "the 0.5 s delay of the last additions keeps its length";
        // The delay of the last additions is not shortened by the speed, so half a second more is
        // enough for the counter to reach the recorded total.
        Run(0.5f);
        EXPECT_EQ(panel->get_CountedPoints(), total) << "the counter catches up";
    }

    // Opening the panel reports the career's end, and with the progress
    // record's special entry also the press's favour; each opening again.
    TEST_F(FinalScoreSequenceTest, OpeningReportsTheFixedAchievements)
    {
        // The static initialiser runs once per process, so repeating the test in the same run does
        // not register the class a second time. It stands before the first New of that class.
        static const bool s_Registered = [] {
            mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<ReportedAchievements>("FinalScorePanelTests", "ReportedAchievements");
            return true;
        }();
        (void)s_Registered;
        auto reports = mrt::New<ReportedAchievements>();
        // Set after the fixture has already shown the panel once, so that first opening is not in
        // the list.
        panel->achievements = reports;
        panel->OnShown(nullptr);
        EXPECT_EQ(reports->reported, (std::vector<std::string>{"hall_of_fame"}));
        // Replaces the check for the special entry with one that is always true, leaving the
        // company itself unchanged.
        panel->specialEntryOn = [](const Company&) { return true; };
        panel->OnShown(nullptr);
        // The list is never cleared, so it holds one report from the first opening and two from
        // the second.
        EXPECT_EQ(reports->reported, (std::vector<std::string>{"hall_of_fame", "hall_of_fame", "press_favourite"}));
    }

    TEST_F(FinalScoreSequenceTest, NeitherTheBackKeyNorATapOutsideCloses)
    {
        // Closing is tried in three ways: by a direct request, through the panel's back handler
        // and with the back key itself. The panel has to stay visible after all of them.
        panel->RequestClose();
        panel->OnBackRequested();
        PressBack(*panel);
        EXPECT_TRUE(panel->get_IsVisible());
    }

    TEST_F(FinalScoreSequenceTest, ARollingScoreCounterRollsEachAdditionAndRestsOnTheFlooredTotal)
    {
        const mrt::Ref<Game::RollingNumber> number = RollingCounter(panel->get_gameObject(), 8);
        panel->scoreCounter = number;
        // The counter was attached after the fixture's opening, so the panel is shown again, and
        // the digits must start from zeros.
        panel->OnShown(nullptr);
        EXPECT_EQ(DigitsOf(number), "00000000");
        panel->OnOutsideTap(1);
        bool rolled = false;
        // 250 frames of 0.02 s make 5 s. At tenfold speed the lines need about 1.8 s and the last
        // points 0.5 s more, which leaves time for the digits to come to rest.
        for (int frame = 0; frame < 250; ++frame)
        {
            // Whole frames are run here instead of Advance alone, because the counter's digits
            // have to move along with the panel.
            TimedFrame(0.02);
            // Rolling is noted at any frame and remembered, since the digits are at rest again by
            // the end.
            rolled = rolled || number->AnyDigitRolling();
        }
        EXPECT_TRUE(rolled) << "the additions roll, they do not jump";
        EXPECT_FALSE(number->AnyDigitRolling());
        const int64_t total = static_cast<int64_t>(std::floor(FinalScorePanel::CountedTotal(panel->get_Lines())));
        std::string expected = std::to_string(total);
        // Pads to the counter's eight digits, so 1100 would read 00001100. This holds for totals
        // of up to eight digits.
        expected.insert(0, 8 - expected.size(), '0');
        EXPECT_EQ(DigitsOf(number), expected);
    }
}
