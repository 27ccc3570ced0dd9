/*
 * Checks the review card, which rolls its score and lights its stars in a coroutine, and the plain
 * star rating, which shows a score at once. The fixture builds stars and cards by hand and gives
 * each card a recording sound service. Tests start Show, drive the scheduler in frames of 16 ms
 * and then compare star states, sounds, texts and markers. The speed passed to Show is a callable,
 * and an infinite one skips the roll.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Platform/Coroutines/CoroutineScheduler.h"
#include "game/flow/AppRoot.h"
#include "game/ui/widgets/DisplayTexts.h"
#include "game/ui/widgets/ReviewWidgets.h"
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"

namespace ReviewWidgetsTestsFile
{
    using namespace WidgetTest;
    using Game::ReviewCard;
    using Game::StarIcon;
    using Game::StarRating;

    // Keeps names and volumes in two parallel lists, in the order of the calls. Rolls and stars
    // use the same service, so tests tell them apart by name through Count.
    class CountingSound final : public Game::ISoundService
    {
        MRT_CLASS(CountingSound, Game::ISoundService)
    public:
        void Play(const mrt::Ref<mrt::String>& name, double volume, double) override
        {
            played.push_back(mrt::ToUtf8(name));
            volumes.push_back(volume);
        }
        int Count(const char16_t* name) const
        {
            int n = 0;
            for (const std::string& p : played)
                n += p == mrt::ToUtf8(mrt::Str(std::u16string_view(name))) ? 1 : 0;
            return n;
        }
        std::vector<std::string> played;
        std::vector<double> volumes;
    };

    class ReviewWidgetsTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            // The lambda runs at the first SetUp alone, so the class is registered once however
            // many tests use this fixture.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<CountingSound>("ReviewWidgetsTests", "CountingSound");
                return true;
            }();
            (void)s_Registered;
            GameWidgetTest::RegisterTestClasses();
            WidgetFixture::SetUp();
            sound = mrt::New<CountingSound>();
        }
        // A star as the prefab holds it: "Half" and "Full" children.
        mrt::Ref<StarIcon> Star(const mrt::Ref<VE::GameObject>& parent)
        {
            const mrt::Ref<VE::GameObject> go = UiObject("Star", parent);
            // The children are added while the star is inactive, so they are already there when
            // the star's component is switched on.
            go->SetActive(false);
            UiObject("Star_Half", go);
            UiObject("Star_FULL", go);
            const mrt::Ref<StarIcon> star = go->AddComponent<StarIcon>();
            go->SetActive(true);
            return star;
        }
        // Builds a card with the given number of stars, so a test can also ask for a wrong number.
        // The object stays inactive until its fields are filled and is handed over after one frame
        // and a Reset. Whatever the card logs about its set-up is therefore in the log when this
        // returns.
        mrt::Ref<ReviewCard> Card(int stars)
        {
            const mrt::Ref<VE::GameObject> go = UiObject("Review");
            go->SetActive(false);
            const mrt::Ref<ReviewCard> card = go->AddComponent<ReviewCard>();
            card->sound = sound;
            card->scoreText = UiObject("Score", go)->AddComponent<MTX_CanvasText>();
            card->nameText = UiObject("Name", go)->AddComponent<MTX_CanvasText>();
            card->commentText = UiObject("Comment", go)->AddComponent<MTX_CanvasText>();
            card->doneMarker = UiObject("Done", go);
            card->topScore = UiObject("Top", go);
            for (int i = 0; i < stars; ++i)
                card->stars->Add(Star(go));
            go->SetActive(true);
            Frame();
            card->Reset();
            return card;
        }
        // Source and text are fixed, so the tests can compare the name literally and vary nothing
        // but the score.
        static mrt::Ref<Game::GameReview> Review(double score)
        {
            const mrt::Ref<Game::GameReview> r = mrt::New<Game::GameReview>();
            r->source = mrt::Str("Pixel Weekly");
            r->score = score;
            r->text = mrt::Str("A fine game.");
            return r;
        }
        // Turns the stars into numbers from left to right: 0 is dark, 1 is half and 2 is full. A
        // score of 7 therefore reads 2, 2, 2, 1, 0.
        static std::vector<int> States(const mrt::Ref<mrt::List<mrt::Ref<StarIcon>>>& stars)
        {
            std::vector<int> out;
            for (const auto& s : *stars)
                out.push_back(s->GetState());
            return out;
        }
        // Frames of 16 ms until the routine ends; the frames it took.
        int RunToEnd(corokit::CoroutineHandle handle, int limit = 400)
        {
            int frames = 0;
            // The limit stops a routine that does not end: 400 frames of 16 ms are 6.4 seconds of
            // game time. The return value is then the limit itself.
            while (corokit::CoroutineScheduler::IsRunning(handle) && frames < limit)
            {
                TimedFrame(0.016);
                ++frames;
            }
            return frames;
        }
        static mrt::Ref<ReviewCard::Speed> Speed(float factor)
        {
            return ReviewCard::Speed::FromCallable([factor] { return factor; });
        }

        mrt::Ref<CountingSound> sound;
    };

    TEST_F(ReviewWidgetsTest, TheStarsLightOneByOneWithASoundEach)
    {
        struct Case
        {
            int score;
            std::vector<int> stars;
            int sounds;
            bool top;
        };
        // Two points make one full star, so 7 is three full stars and a half. The number of sounds
        // is not simply the number of lit stars: 7 lights four with three sounds, while 1 lights a
        // single half star with one. The top marker appears for the 10 but not for the 7 or the 1.
        for (const Case& c : {Case{10, {2, 2, 2, 2, 2}, 5, true}, Case{7, {2, 2, 2, 1, 0}, 3, false}, Case{1, {1, 0, 0, 0, 0}, 1, false}})
        {
            SCOPED_TRACE(c.score);
            // One recorder serves all cases, so the names are cleared before each card. The
            // volumes are kept, and the check at the end of the loop covers the earlier cards
            // again.
            sound->played.clear();
            const mrt::Ref<ReviewCard> card = Card(5);
            RunToEnd(card->Show(Review(c.score), Speed(4)));
            EXPECT_EQ(States(card->stars), c.stars);
            EXPECT_EQ(sound->Count(Game::DisplayTexts::kStarSound), c.sounds);
            EXPECT_EQ(card->topScore->get_activeSelf(), c.top);
            EXPECT_TRUE(card->doneMarker->get_activeSelf());
            EXPECT_EQ(mrt::ToUtf8(card->scoreText->get_Text()), std::to_string(c.score));
            EXPECT_EQ(mrt::ToUtf8(card->nameText->get_Text()), "Pixel Weekly");
            for (const double v : sound->volumes)
                EXPECT_EQ(v, ReviewCard::kSoundVolume);
        }
    }

    // The score rolls in 45 steps; a step that shows the number already
    // there is silent; the last number is the score.
    TEST_F(ReviewWidgetsTest, TheRollSoundsOnlyWhenTheNumberChanges)
    {
        const mrt::Ref<ReviewCard> card = Card(5);
        std::vector<std::string> shown;
        int rolls = 0;
        const corokit::CoroutineHandle handle = card->Show(Review(10), Speed(1));
        for (int i = 0; i < 400 && corokit::CoroutineScheduler::IsRunning(handle); ++i)
        {
            TimedFrame(0.016);
            const std::string text = card->scoreText->get_Text() ? mrt::ToUtf8(card->scoreText->get_Text()) : "";
            // Stores a text when it differs from the last one stored, so the list holds the
            // changes and not the frames.
            if (shown.empty() || shown.back() != text)
                shown.push_back(text);
            rolls = sound->Count(Game::DisplayTexts::kRollSound);
        }
        // The checks below speak about the finished roll. A routine stopped by the frame limit
        // would make them meaningless, so the test ends here in that case.
        ASSERT_FALSE(corokit::CoroutineScheduler::IsRunning(handle));
        EXPECT_EQ(shown.back(), "10");
        // Every change sounded and nothing else did (the first text follows the empty one).
        EXPECT_EQ(rolls, static_cast<int>(shown.size()) - 1);
        // Going up to 10 passes far fewer different numbers than there are steps, so many steps
        // have to be silent.
        EXPECT_LT(rolls, ReviewCard::kRollSteps);
    }

    // Skipping: no number rolls, every wait takes one frame.
    TEST_F(ReviewWidgetsTest, AnInfiniteSpeedSkipsTheRollAndEndsWithinAFewFrames)
    {
        const mrt::Ref<ReviewCard> card = Card(5);
        // Eight frames are the upper bound for the whole show, far below what the rolling steps
        // would need. The end state must still be complete: score 8, four full stars and the done
        // marker.
        const int frames = RunToEnd(card->Show(Review(8), Speed(std::numeric_limits<float>::infinity())));
        EXPECT_LE(frames, 8);
        EXPECT_EQ(sound->Count(Game::DisplayTexts::kRollSound), 0);
        EXPECT_EQ(mrt::ToUtf8(card->scoreText->get_Text()), "8");
        EXPECT_EQ(States(card->stars), (std::vector<int>{2, 2, 2, 2, 0}));
        EXPECT_TRUE(card->doneMarker->get_activeSelf());
    }

    TEST_F(ReviewWidgetsTest, ACardWithoutFiveStarsSaysSoAndStillRuns)
    {
        // The complaint is looked for before Show is called, so it has to come from the card's
        // set-up. It must appear exactly once and name the expected number.
        const mrt::Ref<ReviewCard> card = Card(4);
        int lines = 0;
        for (const LogLine& l : logged)
        {
            if (l.level == TallowinCommonCore::LogLevel::Error && l.text.rfind("ReviewCard", 0) == 0)
            {
                ++lines;
                EXPECT_NE(l.text.find("expected 5"), std::string::npos) << l.text;
            }
        }
        EXPECT_EQ(lines, 1);
        RunToEnd(card->Show(Review(10), Speed(8)));
        // A full score lights the four stars that exist, and the routine goes on to its end
        // without reaching for a fifth.
        EXPECT_EQ(States(card->stars), (std::vector<int>{2, 2, 2, 2}));
        EXPECT_TRUE(card->doneMarker->get_activeSelf());
    }

    TEST_F(ReviewWidgetsTest, TheRatingShowsAScoreAtOnce)
    {
        const mrt::Ref<VE::GameObject> go = UiObject("Rating");
        go->SetActive(false);
        // The stars are put under the object before the rating is added, and nothing assigns them
        // to its list. The count of five checked below shows that the rating collected them
        // itself.
        for (int i = 0; i < 5; ++i)
            Star(go);
        const mrt::Ref<StarRating> rating = go->AddComponent<StarRating>();
        go->SetActive(true);
        ASSERT_EQ(rating->stars->Count(), 5);
        struct Case
        {
            int score;
            std::vector<int> stars;
        };
        // No frames run between Show and the check, so the states must be right at once. The same
        // stars are used for all cases, and going from 9 to 4 also proves that lit stars go dark
        // again. 11 is above the range and shows as five full stars.
        for (const Case& c : {Case{0, {0, 0, 0, 0, 0}}, Case{9, {2, 2, 2, 2, 1}}, Case{4, {2, 2, 0, 0, 0}}, Case{10, {2, 2, 2, 2, 2}},
                              Case{11, {2, 2, 2, 2, 2}}})
        {
            rating->Show(c.score);
            EXPECT_EQ(States(rating->stars), c.stars) << c.score;
        }
    }
}
