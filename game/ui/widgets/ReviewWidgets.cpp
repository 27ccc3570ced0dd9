/*
 * Shows review scores as stars, with two points to a star. StarIcon switches between empty, half
 * and full, StarRating sets a row of them at once, and ReviewCard plays a timed presentation. The
 * card's Show starts a ReviewShowRoutine, which writes the texts, rolls the number, settles on the
 * score, pauses and then lights the stars one by one. Stop ends that routine by the card's tag,
 * and Reset puts the stars and marks back to their hidden state for the next show.
 */
#include "game/ui/widgets/ReviewWidgets.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "Platform/Coroutines/CoroutineScheduler.h"
#include "game/ui/widgets/DisplayTexts.h"
#include "game/ui/widgets/ScreenHelpers.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/common-framework/Core/MathHelpers.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "game/ui/lists/RunningGame.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {
        bool EndsWith(const std::string& name, const char* suffix)
        {
            // Only the name is lowered, so the suffix must be given in lower case. The unsigned
            // char parameter matters because tolower is undefined for negative values.
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            const std::string s(suffix);
            return lower.size() >= s.size() && lower.compare(lower.size() - s.size(), s.size(), s) == 0;
        }
        double Draw()
        {
            // Seeds only when there is no shared source yet, so a sequence already under way is
            // not restarted.
            if (!TallowinCommonCore::RandomSource::get_Shared())
                TallowinCommonCore::RandomSource::Seed();
            return TallowinCommonCore::RandomSource::get_Shared()->NextDouble();
        }

        // The card's presentation: the roll, the pause, the stars one by one.
        class ReviewShowRoutine final : public corokit::ICoroutine
        {
        public:
            enum Step : int32_t
            {
                // The steps run in this order. Finished has no case of its own in MoveNext and
                // falls to the default, which ends the routine.
                Begin,
                RollFrame,
                RollWait,
                ScorePause,
                StarWait,
                Finished
            };

            ReviewShowRoutine(mrt::Ref<ReviewCard> card, mrt::Ref<GameReview> review, mrt::Ref<ReviewCard::Speed> speed)
                : card(std::move(card)), review(std::move(review)), speed(std::move(speed))
            {
            }

            bool MoveNext() override
            {
                // Checked on each call because the card's engine object can be destroyed between
                // frames while this reference is still held.
                if (!card || !VE::Object::op_Implicit(mrt::Ref<VE::Object>(card)))
                    return false;
                switch (step)
                {
                case Begin:
                {
                    // The fraction is cut off, so 8.9 is presented as 8; without a review the
                    // score is 0.
                    score = review ? static_cast<int32_t>(review->score) : 0;
                    const auto text = [](const mrt::Ref<mrt::String>& t, const char16_t* placeholder) {
                        return mrt::String::IsNullOrEmpty(t) ? mrt::Str(std::u16string_view(placeholder)) : t;
                    };
                    VE::TextMesh::RtlTextSetter::SetCanvasText(card->nameText, text(review ? review->source : nullptr, DisplayTexts::kReviewerPlaceholder));
                    VE::TextMesh::RtlTextSetter::SetCanvasText(card->commentText, text(review ? review->text : nullptr, DisplayTexts::kCommentPlaceholder));
                    step = RollFrame;
                    return Yield();
                }
                // Falls through with step still at RollFrame, so the first pass skips the roll
                // below and only starts the first interval.
                case RollFrame:
                    k = 0;
                    [[fallthrough]];
                case RollWait:
                    if (step == RollWait)
                    {
                        if (wait.Step())
                            return Yield();
                        RollOnce();
                        // k counts finished rolls; after the last of kRollSteps the routine goes
                        // straight on to the score.
                        if (++k >= ReviewCard::kRollSteps)
                            return StartScore();
                    }
                    step = RollWait;
                    // An infinite speed drops the remaining rolls. It is tested before each
                    // interval, so skipping also works in the middle of the roll.
                    if (std::isinf(Factor()))
                        return StartScore();
                    StartWait(ReviewCard::kRollInterval);
                    if (wait.Step())
                        return Yield();
                    // An interval that is over at once goes on to its roll within the same frame.
                    // Each such pass raises k, so the nesting ends after kRollSteps at the latest.
                    return MoveNext();
                case ScorePause:
                    if (wait.Step())
                        return Yield();
                    // Reset hid the stars; they appear together, still empty, once the pause is
                    // over.
                    for (const mrt::Ref<StarIcon>& star : *card->stars)
                        if (star)
                            star->get_gameObject()->SetActive(true);
                    lit = 0;
                    return NextStar();
                case StarWait:
                    if (wait.Step())
                        return Yield();
                    // NextStar filled this star before the wait, so its sound comes at the end of
                    // its interval, just before the next star is filled.
                    card->PlayStarSound();
                    ++lit;
                    return NextStar();
                default:
                    return false;
                }
            }
            // The scheduler is only asked to wait a frame; the longer pauses are counted by the
            // wait member.
            float get_Current() override { return corokit::CoroutineScheduler::WaitForOneFrame; }
            // Any later MoveNext then takes the default case and returns false.
            void Dispose() override { step = Finished; }
            void Reset() override {}

        private:
            static bool Yield() { return true; }
            float Factor() const { return speed ? speed->Invoke() : 1.0f; }
            void StartWait(float seconds)
            {
                // A new state drops the progress of the last wait. It gets the same speed delegate
                // that Factor reads.
                wait = TweenValueState();
                wait.pace = speed;
                wait.duration = seconds;
            }
            void RollOnce()
            {
                // The cast keeps this from being an integer division, which would give 0 until the
                // last roll. p climbs to 1 on that last roll, where the exact score is shown.
                const float p = static_cast<float>(k + 1) / ReviewCard::kRollSteps;
                int32_t shown = score;
                if (!VE::Mathf::Approximately(p, 1.0f))
                {
                    const double r1 = Draw();
                    const double r2 = Draw();
                    const double s = r2 < 0.5 ? 1.0 : -1.0;
                    // The spread shrinks as p grows. With score 6, p 0.5 and r1 0.8 the offset is
                    // 0.8 * 9 * 0.5 = 3.6, which shows 9 when added and 2 when subtracted. The
                    // clamp keeps rolled numbers within 1 to 10.
                    shown = static_cast<int32_t>(std::floor(std::clamp(r1 * 9 * (1 - p) * s + score, 1.0, 10.0)));
                }
                const mrt::Ref<mrt::String> text = mrt::Str(std::to_string(shown));
                // A roll that lands on the number already shown is silent.
                if (!card->scoreText || !mrt::String::Equals(card->scoreText->get_Text(), text))
                    card->PlayRollSound();
                VE::TextMesh::RtlTextSetter::SetCanvasText(card->scoreText, text);
            }
            bool StartScore()
            {
                // Written again here because an infinite speed arrives without having rolled the
                // final number.
                VE::TextMesh::RtlTextSetter::SetCanvasText(card->scoreText, mrt::Str(std::to_string(score)));
                SetShownIfChanged(card->topScore, score > 9);
                step = ScorePause;
                StartWait(card->scorePause);
                // Goes on directly, so a pause that ends at once costs no extra frame.
                return MoveNext();
            }
            bool NextStar()
            {
                // A score of 7 gives 3 full stars and a half one at index 3; a score of 8 gives 4
                // full ones.
                const int32_t full = score / 2;
                if (lit < full)
                {
                    // With fewer stars than the score asks for, the remaining turns still wait and
                    // sound but light nothing.
                    if (lit < card->stars->Count())
                        (*card->stars)[lit]->SetState(StarIcon::kFull);
                    step = StarWait;
                    StartWait(card->starInterval);
                    return MoveNext();
                }
                // A score of 1 has no full star and so passes no StarWait; its half star gets the
                // sound here. Other odd scores add the half star silently.
                if (score == 1)
                    card->PlayStarSound();
                if (score % 2 == 1 && score <= 10 && full < card->stars->Count())
                    (*card->stars)[full]->SetState(StarIcon::kHalf);
                // Shown last, so the marker means the whole presentation has run through; a
                // stopped routine does not reach it.
                SetShownIfChanged(card->doneMarker, true);
                step = Finished;
                return false;
            }

            mrt::Ref<ReviewCard> card;
            mrt::Ref<GameReview> review;
            mrt::Ref<ReviewCard::Speed> speed;
            TweenValueState wait;
            int32_t step = Begin;
            int32_t score = 0;
            int32_t k = 0;
            int32_t lit = 0;
        };
    }

    void StarIcon::Awake()
    {
        const mrt::Ref<VE::Transform> t = get_transform();
        for (int32_t i = 0; i < t->get_childCount(); ++i)
        {
            const mrt::Ref<VE::GameObject> child = t->GetChild(i)->get_gameObject();
            const std::string name = mrt::ToUtf8(child->get_name());
            // Only direct children are searched. A part that is already set is kept, and otherwise
            // the first child with a matching name ending is taken.
            if (!half && EndsWith(name, DisplayTexts::kStarHalfSuffix))
                half = child;
            else if (!full && EndsWith(name, DisplayTexts::kStarFullSuffix))
                full = child;
        }
    }

    void StarIcon::SetState(int32_t state)
    {
        // At most one part is on at a time; kEmpty matches neither test and hides both.
        SetShownIfChanged(half, state == kHalf);
        SetShownIfChanged(full, state == kFull);
    }

    int32_t StarIcon::GetState() const
    {
        // The state is read back from the objects themselves, with full winning if both are on.
        if (full && full->get_activeSelf())
            return kFull;
        return half && half->get_activeSelf() ? kHalf : kEmpty;
    }

    void StarIcon::Bind(mrt::ClassBuilder<StarIcon>& c)
    {
        c.Field("half", &StarIcon::half);
        c.Field("full", &StarIcon::full);
        c.Method("Awake", &StarIcon::Awake);
        c.Method("SetState", &StarIcon::SetState);
    }

    StarRating::StarRating() : stars(mrt::New<mrt::List<mrt::Ref<StarIcon>>>()) {}

    void StarRating::Awake()
    {
        stars = mrt::New<mrt::List<mrt::Ref<StarIcon>>>();
        // True takes in inactive stars too. Their order in this list is the order in which they
        // fill.
        get_gameObject()->GetComponentsInChildren<StarIcon>(true, stars);
    }

    void StarRating::Show(int32_t score)
    {
        // The code below touches only the stars the score reaches, so those left from a higher
        // score must be emptied first.
        Clear();
        for (int32_t i = 0; i < score / 2 && i < stars->Count(); ++i)
            (*stars)[i]->SetState(StarIcon::kFull);
        // A score of 5 fills stars 0 and 1 and makes star 2 a half. Odd scores above 10 get no
        // half star.
        if (score % 2 == 1 && score <= 10 && score / 2 < stars->Count())
            (*stars)[score / 2]->SetState(StarIcon::kHalf);
    }

    void StarRating::Clear()
    {
        for (const mrt::Ref<StarIcon>& star : *stars)
            star->SetState(StarIcon::kEmpty);
    }

    void StarRating::StopAll()
    {
        for (const mrt::Ref<StarIcon>& star : *stars)
            star->StopAnimations();
    }

    void StarRating::Bind(mrt::ClassBuilder<StarRating>& c)
    {
        c.Method("Awake", &StarRating::Awake);
        c.Method("Show", &StarRating::Show);
    }

    ReviewCard::ReviewCard() : logger(TallowinCommonCore::Logger::For<ReviewCard>()), stars(mrt::New<mrt::List<mrt::Ref<StarIcon>>>()) {}

    std::shared_ptr<corokit::ICoroutine> ReviewCard::ShowRoutine(const mrt::Ref<GameReview>& review, const mrt::Ref<Speed>& speed)
    {
        // Each call makes a new routine, as a finished one cannot be rewound. The routine holds a
        // reference to the card.
        return std::make_shared<ReviewShowRoutine>(mrt::Ref<ReviewCard>(this), review, speed);
    }

    corokit::CoroutineHandle ReviewCard::Show(const mrt::Ref<GameReview>& review, const mrt::Ref<Speed>& speed)
    {
        // An earlier show is neither stopped nor cleared here; that is left to Stop and Reset.
        return corokit::CoroutineScheduler::Run(ShowRoutine(review, speed), RoutineTag());
    }

    // The address sets apart cards that exist at the same time, so Stop ends this card's routine
    // and leaves the others running.
    std::string ReviewCard::RoutineTag() const { return "review_card_" + std::to_string(reinterpret_cast<uintptr_t>(this)); }

    void ReviewCard::Stop() { corokit::CoroutineScheduler::StopByTag(RoutineTag()); }

    void ReviewCard::Reset()
    {
        for (const mrt::Ref<StarIcon>& star : *stars)
            if (star)
            {
                star->SetState(StarIcon::kEmpty);
                // ReviewShowRoutine switches the stars on again after its score pause.
                star->get_gameObject()->SetActive(false);
            }
        SetShownIfChanged(doneMarker, false);
        SetShownIfChanged(topScore, false);
    }

    void ReviewCard::CheckStars()
    {
        // A wrong count is only logged; the stars that are there are still emptied, and the
        // routine checks the count before it lights one.
        if (stars->Count() != kStarCount)
            logger->Error(mrt::Str(std::string(DisplayTexts::kStarCountError) + std::to_string(stars->Count()) + DisplayTexts::kStarCountErrorEnd +
                                   std::to_string(kStarCount)));
        for (const mrt::Ref<StarIcon>& star : *stars)
            if (star)
                star->SetState(StarIcon::kEmpty);
    }

    void ReviewCard::PlayStarSound()
    {
        // The card's own sound comes first, then the running game's; with neither the card stays
        // silent.
        if (const mrt::Ref<ISoundService> s = sound ? sound : RunningGame::Sound())
            s->Play(mrt::Str(std::u16string_view(DisplayTexts::kStarSound)), kSoundVolume, 0);
    }

    void ReviewCard::PlayRollSound()
    {
        if (const mrt::Ref<ISoundService> s = sound ? sound : RunningGame::Sound())
            s->Play(mrt::Str(std::u16string_view(DisplayTexts::kRollSound)), kSoundVolume, 0);
    }

    void ReviewCard::Bind(mrt::ClassBuilder<ReviewCard>& c)
    {
        c.Field("sound", &ReviewCard::sound);
        c.Field("scoreText", &ReviewCard::scoreText);
        c.Field("doneMarker", &ReviewCard::doneMarker);
        c.Field("commentText", &ReviewCard::commentText);
        c.Field("nameText", &ReviewCard::nameText);
        c.Field("topScore", &ReviewCard::topScore);
        c.Field("starInterval", &ReviewCard::starInterval);
        c.Field("scorePause", &ReviewCard::scorePause);
        c.Field("stars", &ReviewCard::stars);
        c.Method("Start", &ReviewCard::Start);
        c.Method("Reset", &ReviewCard::Reset);
    }

    void RegisterReviewWidgetClasses(mrt::Assembly& a)
    {
        a.Register<StarIcon>("Game", "StarIcon");
        a.Register<StarRating>("Game", "StarRating");
        a.Register<ReviewCard>("Game", "ReviewCard");
    }
}
