#pragma once

// Presents the reviews of the company's last released game: after a short
// wait the reviews appear one by one, taps outside the panel speed every
// animation up (up to three times), and a continue button closes it when all
// show. With a score high enough the first continue asks for a rating
// instead. The game stays paused while it shows.
//
// The reveal is a small state machine stepped by the panel's frame on a
// step sequencer: each wait counts frame time times the animator speed, and
// the time past a wait's end goes to the next.

#include <cstdint>

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/ui/GameUiController.h"
#include "game/ui/StepSequencer.h"
#include "game/ui/panels/PanelBase.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/common-framework/Ui/UiComponents.h"

namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}

namespace Game
{
    class EventDefinitions;
    class IRunningGame;
    class GameProject;
    class GameReview;
    class ReviewCard;

    // One review of the reveal in plain texts; the review cards take its
    // place where they exist. No animator exists in this player, so the
    // speed the panel gives is kept for the card's own reveal.
    class ReviewRevealEntry final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(ReviewRevealEntry, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> sourceText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> scoreText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> bodyText;
        float animatorSpeed = 1.0f;
        mrt::Ref<GameReview> shown;
        // Where it is set, the card presents the review (the rolling score,
        // then its stars) at the panel's speed.
        mrt::Ref<ReviewCard> card;

        void Reset();
        void Show(const mrt::Ref<GameReview>& review);
        static void Bind(mrt::ClassBuilder<ReviewRevealEntry>& c);
    };

    class ReviewRevealPanel : public PanelBase
    {
        MRT_CLASS(ReviewRevealPanel, PanelBase)
    public:
        static constexpr float kStartWait = 1.0f;
        static constexpr const char16_t* kHeadingKey = u"reviews_heading";
        static constexpr const char16_t* kHeadingNote = u"review reveal";

        enum class Phase : int32_t
        {
            Idle,
            StartWait,
            Revealing,
            Done,
        };

        ReviewRevealPanel();

        mrt::Ref<IRunningGame> runningGame;
        // The enjoyment question comes from the game's events, which the
        // screen's installer hands over; without them no question is asked.
        mrt::Ref<EventDefinitions> eventDefinitions;
        mrt::Ref<ButtonWidget> continueButton;
        mrt::Ref<mrt::List<mrt::Ref<ReviewRevealEntry>>> reviewViews;
        float revealInterval = 1.0f;
        // Played backwards while the panel opens, forwards when it closes.
        mrt::Ref<TallowinCommonCore::CanvasGroupFader> fader;
        // A released game's score from which a rating is asked for, the
        // first game year in which it is, and the delay of the request.
        double ratingScoreThreshold = 8;
        double ratingFirstYear = 2;
        double ratingDelayWeeks = 1;
        // The root's rating prompt: available, and scheduling its notice.
        mrt::Function<bool()> canShowRatingPrompt;
        mrt::Function<void(double)> scheduleRatingNotification;
        // The rating notice as the root schedules it when nothing else is
        // set: the events' enjoyment question goes first into the company's
        // scheduled notices, due after the delay in weeks.
        static void ScheduleEnjoymentQuestion(Company& company, EventDefinitions& events, double delayWeeks);
        // The game's events as a container holds them, or null.
        static mrt::Ref<EventDefinitions> EventsOf(const mrt::Ref<injection::Container>& container);
        mrt::Ref<NoticeArgs> request;
        bool firstContinue = true;

        float get_AnimatorSpeed() const { return animatorSpeed; }
        void SetAnimatorSpeed(float speed);
        Phase get_Phase() const { return phase; }
        void ResetViews();
        // One frame of the reveal with this much frame time.
        void StepReveal(float frameSeconds);
        void OnContinueClicked();
        // Back to the running game (the UI state machine closes the panel).
        virtual void CloseToGame();
        // The last released game, or none.
        mrt::Ref<GameProject> GetLastReleased() const;

        void OnElementAwake() override;
        // Hidden until its UI state shows it: the scene stores it shown.
        void OnElementStart() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void OnHidden() override;
        void OnOutsideTap(int32_t count) override;
        void Update() override;
        // The developers' restart of the reveal while the debug GUI is on.
        void OnGUI();

        static void Bind(mrt::ClassBuilder<ReviewRevealPanel>& c);

    private:
        bool shownSinceWake = false;
        // The root's rating prompt: the events' enjoyment question, unless set.
        void BindRatingNotice();
        void StartReveal();
        void FinishReveal();

        float animatorSpeed = 1.0f;
        Phase phase = Phase::Idle;
        mrt::Ref<StepSequencer> sequence = mrt::New<StepSequencer>();
        int32_t next = 0;
    };

    void RegisterReviewRevealClasses(mrt::Assembly& assembly);
}
