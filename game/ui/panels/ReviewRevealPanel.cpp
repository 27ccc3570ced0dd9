/*
 * Steps the reveal of the last released game's reviews and leads back to the running game. OnShown
 * resets the views, starts the first wait and pauses the game; Update then feeds frame time into
 * StepReveal, which shows one view per finished wait and ends in FinishReveal, where the continue
 * button appears. OnContinueClicked may schedule the enjoyment question and then asks for the
 * in-game screen, and OnHidden removes the notice, reports it done and resumes the game. The
 * animator speed is shared: it scales the waits here and is copied into the views for their cards.
 */
#include "game/ui/panels/ReviewRevealPanel.h"

#include <algorithm>

#include "Platform/Injection/Container.h"
#include "game/events/EventDefinitions.h"
#include "game/model/RunningGame.h"
#include "game/rules/GameEvent.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/messages/Notification.h"
#include "game/ui/widgets/PanelHeader.h"
#include "game/ui/widgets/ReviewWidgets.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/engine/IMGUI/GUILayout.h"

namespace Game
{
    namespace VE = VezozEngine;
    using VezozEngine::TextMesh::RtlTextSetter;

    void ReviewRevealEntry::Reset()
    {
        shown = nullptr;
        for (const auto& text : {sourceText, scoreText, bodyText})
            if (text)
                RtlTextSetter::SetCanvasText(text, mrt::Str(""));
        if (VE::Object::op_Implicit(card))
        {
            // Stopped before it is reset, so that a presentation still running ends before its
            // state is cleared.
            card->Stop();
            card->Reset();
        }
    }

    void ReviewRevealEntry::Show(const mrt::Ref<GameReview>& review)
    {
        // With no review only this field changes; the texts and the card stay as Reset left them.
        shown = review;
        if (!review)
            return;
        if (VE::Object::op_Implicit(card))
        {
            // The panel's speed-up reaches a presentation already running.
            const mrt::WeakRef<ReviewRevealEntry> self(mrt::RefTo(this));
            // The capture is weak, so the card does not hold on to the entry; once the entry is
            // gone the speed reads 1.
            card->Show(review, ReviewCard::Speed::FromCallable([self] {
                           const mrt::Ref<ReviewRevealEntry> entry = self.Lock();
                           return entry ? entry->animatorSpeed : 1.0f;
                       }));
            // The card presents the review in place of the plain texts, which are not filled then.
            return;
        }
        if (sourceText)
            RtlTextSetter::SetCanvasText(sourceText, review->source ? review->source : mrt::Str(""));
        // The fraction is cut off, not rounded: a score of 7.9 would read 7.
        if (scoreText)
            RtlTextSetter::SetCanvasText(scoreText, mrt::Str(std::to_string(static_cast<int>(review->score))));
        if (bodyText)
            RtlTextSetter::SetCanvasText(bodyText, review->text ? review->text : mrt::Str(""));
    }

    void ReviewRevealEntry::Bind(mrt::ClassBuilder<ReviewRevealEntry>& c)
    {
        c.Field("sourceText", &ReviewRevealEntry::sourceText);
        c.Field("scoreText", &ReviewRevealEntry::scoreText);
        c.Field("bodyText", &ReviewRevealEntry::bodyText);
        c.Field("card", &ReviewRevealEntry::card);
    }

    ReviewRevealPanel::ReviewRevealPanel() : reviewViews(mrt::New<mrt::List<mrt::Ref<ReviewRevealEntry>>>()) {}

    // The panel's own value scales the waits in StepReveal, the views' copies are read by their
    // cards. Both are written here, so waits and cards run at the same pace.
    void ReviewRevealPanel::SetAnimatorSpeed(float speed)
    {
        animatorSpeed = speed;
        for (const mrt::Ref<ReviewRevealEntry>& view : *reviewViews)
            if (view)
                view->animatorSpeed = speed;
    }

    // Views are emptied and switched off, so that StepReveal can bring them up one at a time. The
    // speed goes back to 1, which drops a speed-up left from an earlier showing.
    void ReviewRevealPanel::ResetViews()
    {
        if (continueButton)
            TallowinCommonCore::CommonBehaviour::SetActiveIfChanged(continueButton, false);
        for (const mrt::Ref<ReviewRevealEntry>& view : *reviewViews)
            if (view)
            {
                view->Reset();
                view->get_gameObject()->SetActive(false);
            }
        SetAnimatorSpeed(1);
    }

    // No running game, no company and no released game all give null, so callers need one check.
    // The last element of the list counts as the latest release.
    mrt::Ref<GameProject> ReviewRevealPanel::GetLastReleased() const
    {
        const Company* company = runningGame ? runningGame->GetCompany().Get() : nullptr;
        if (!company || !company->releasedGames || company->releasedGames->Count() == 0)
            return nullptr;
        return (*company->releasedGames)[company->releasedGames->Count() - 1];
    }

    void ReviewRevealPanel::BindRatingNotice()
    {
        // Hooks that are already set are kept and only an empty one is filled. Without a running
        // game or the events nothing is filled, and while canShowRatingPrompt is empty
        // OnContinueClicked asks nothing.
        if ((canShowRatingPrompt && scheduleRatingNotification) || !runningGame || !eventDefinitions)
            return;
        // The hooks stay with the panel after this call, so they hold the game and the events
        // weakly and check at each use that both still exist.
        const mrt::WeakRef<EventDefinitions> weakEvents(eventDefinitions);
        const mrt::WeakRef<IRunningGame> game(runningGame);
        if (!canShowRatingPrompt)
            canShowRatingPrompt = [weakEvents] {
                const auto e = weakEvents.Lock();
                return e && e->EnjoymentQuestion && static_cast<bool>(e->EnjoymentQuestion->BuildNotification);
            };
        // The question whether the player enjoys the game goes first into the
        // company's scheduled notices, due after the delay.
        if (!scheduleRatingNotification)
            scheduleRatingNotification = [game, weakEvents](double delayWeeks) {
                const auto g = game.Lock();
                const auto e = weakEvents.Lock();
                if (const mrt::Ref<Company> company = g ? g->GetCompany() : nullptr; company && e)
                    ScheduleEnjoymentQuestion(*company, *e, delayWeeks);
            };
    }

    mrt::Ref<EventDefinitions> ReviewRevealPanel::EventsOf(const mrt::Ref<injection::Container>& container)
    {
        // The binding is tested first, so a container without the events answers null and is not
        // asked to resolve them.
        if (!container || !container->HasBinding(mrt::TypeOf<EventDefinitions>::Get()))
            return nullptr;
        return container->Resolve<EventDefinitions>();
    }

    void ReviewRevealPanel::ScheduleEnjoymentQuestion(Company& company, EventDefinitions& events, double delayWeeks)
    {
        if (!events.EnjoymentQuestion || !events.EnjoymentQuestion->BuildNotification)
            return;
        // The builder may return no notice; the company's list is then left untouched.
        const mrt::Ref<Notification> n = events.EnjoymentQuestion->BuildNotification(&company, nullptr);
        if (!n)
            return;
        n->delay = delayWeeks;
        company.scheduledNotifications->Insert(0, n);
    }

    void ReviewRevealPanel::StartReveal()
    {
        phase = Phase::StartWait;
        // The clock is reset before the wait is set, and next returns to 0, so a restart begins
        // again with the first view.
        sequence->ResetClock();
        sequence->Wait(kStartWait);
        next = 0;
    }

    void ReviewRevealPanel::FinishReveal()
    {
        // Also when the game has more reviews than views: the reveal ends
        // with the button, so the panel can always be left.
        phase = Phase::Done;
        if (continueButton)
            TallowinCommonCore::CommonBehaviour::SetActiveIfChanged(continueButton, true);
        if (appRoot)
            appRoot->SetFrameRateMode(0);
    }

    // Frame time is multiplied by the speed before it counts, so at speed 2 a wait of one second
    // lasts half a second. With three reviews, an interval of 1 and speed 1, the views come at 1,
    // 2 and 3 seconds and the button at 4: the end is noticed only when the wait after the last
    // review is over.
    void ReviewRevealPanel::StepReveal(float frameSeconds)
    {
        if (phase != Phase::StartWait && phase != Phase::Revealing)
            return;
        sequence->PassTime(frameSeconds * animatorSpeed);
        // A long frame may cover several waits; the loop then shows a view for each of them in the
        // same call.
        while ((phase == Phase::StartWait || phase == Phase::Revealing) && sequence->TakeDue())
        {
            phase = Phase::Revealing;
            // Looked up anew at each step. A missing game or review list counts as zero reviews,
            // so the reveal ends with the button after the start wait.
            const mrt::Ref<GameProject> game = GetLastReleased();
            const int32_t count = game && game->reviews ? game->reviews->Count() : 0;
            if (next >= count || next >= reviewViews->Count())
            {
                FinishReveal();
                return;
            }
            // An empty place in the view list shows nothing, but its review is passed over and its
            // wait still runs.
            if (const mrt::Ref<ReviewRevealEntry>& view = (*reviewViews)[next])
            {
                // Switched on before it is filled, so that the entry is active when its
                // presentation starts.
                view->get_gameObject()->SetActive(true);
                view->Show((*game->reviews)[next]);
            }
            ++next;
            sequence->Wait(revealInterval);
        }
    }

    void ReviewRevealPanel::OnContinueClicked()
    {
        if (sound)
            sound->PlayClick();
        const mrt::Ref<GameProject> game = GetLastReleased();
        const Company* company = runningGame ? runningGame->GetCompany().Get() : nullptr;
        // The threshold itself counts: with the default of 8 a score of 8 is high and 7.9 is not.
        const bool high = game && game->score >= ratingScoreThreshold;
        // The rating's question is only scheduled (it comes weeks later),
        // so the same press goes on to the game: kept open, the panel took
        // the player's first press for nothing he could see.
        if (firstContinue && high && canShowRatingPrompt && canShowRatingPrompt() && company &&
            ratingFirstYear <= company->get_CurrentDate()->year)
        {
            if (scheduleRatingNotification)
                scheduleRatingNotification(ratingDelayWeeks);
        }
        const mrt::WeakRef<ReviewRevealPanel> self(mrt::RefTo(this));
        ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable([self] {
            if (const auto panel = self.Lock())
                panel->CloseToGame();
        }));
        // Cleared once the test above is done, so another press before the panel closes does not
        // schedule the question a second time.
        firstContinue = false;
    }

    void ReviewRevealPanel::CloseToGame()
    {
        // This only asks for the in-game screen; the notice, the pause and the companion panels
        // are dealt with in OnHidden.
        RunScreenTransition(mrt::Str(UiStates::kInGame));
        if (fader)
            fader->PlayForward();
    }

    void ReviewRevealPanel::OnElementAwake()
    {
        PanelBase::OnElementAwake();
        if (!continueButton)
            return;
        const mrt::WeakRef<ReviewRevealPanel> self(mrt::RefTo(this));
        continueButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
            if (const auto panel = self.Lock())
                panel->OnContinueClicked();
        }));
    }

    void ReviewRevealPanel::OnElementStart()
    {
        PanelBase::OnElementStart();
        // If OnShown has already run, hiding here would undo it.
        if (!shownSinceWake)
            SetVisible(false);
    }

    void ReviewRevealPanel::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        PanelBase::OnShown(argument);
        shownSinceWake = true;
        // A game set beforehand is kept, the root's is the fallback. It has to be known before
        // BindRatingNotice, which gives up without one.
        if (!runningGame)
            runningGame = RootRunningGame();
        BindRatingNotice();
        // An argument of another type leaves request null, and OnHidden then has no notice to
        // remove or report.
        request = mrt::As<NoticeArgs>(argument);
        ResetViews();
        StartReveal();
        if (fader)
            fader->Play(false);
        firstContinue = true;
        const mrt::Ref<GameProject> game = GetLastReleased();
        WidgetExtensions::SetChildText(mrt::RefTo(this),
                                       game ? StaticHelpers::FormatArgs(StaticHelpers::LocaGetWithNote(mrt::Str(kHeadingKey), mrt::Str(kHeadingNote)),
                                                                        {game->name})
                                            : mrt::Str(""));
        if (runningGame)
            runningGame->PauseGame(true);
        const mrt::WeakRef<ReviewRevealPanel> self(mrt::RefTo(this));
        // The panel may be gone when this runs, hence the weak reference. OnHidden brings the
        // companion panels back.
        AppRoot::RunAfterFrames([self] {
            if (const auto panel = self.Lock())
                panel->SetCompanionPanelsVisible(false);
        });
    }

    void ReviewRevealPanel::OnHidden()
    {
        PanelBase::OnHidden();
        phase = Phase::Idle;
        // The notice leaves the queue before OnDone runs, so code called from there no longer
        // finds it waiting.
        if (runningGame && runningGame->GetCompany() && request && request->Notification)
            runningGame->GetCompany()->get_NotificationQueue()->Remove(request->Notification);
        if (request && request->OnDone)
            request->OnDone();
        if (runningGame)
            runningGame->ResumeGame(true);
        SetCompanionPanelsVisible(true);
    }

    // A count of 1 gives speed 1.5, 2 gives 2, and from 4 on it stays at 3; a count of 0 gives the
    // normal speed.
    void ReviewRevealPanel::OnOutsideTap(int32_t count) { SetAnimatorSpeed(std::clamp(count * 0.5f + 1.0f, 1.0f, 3.0f)); }

    void ReviewRevealPanel::Update()
    {
        PanelBase::Update();
        StepReveal(VE::Time::get_deltaTime());
        // The back key stands in for the continue button only while that button is visible and no
        // modal is open, so it does not cut a running reveal short.
        if (InputHelpers::IsBackPressed() && appRoot && appRoot->NoModalOpen() && continueButton &&
            continueButton->get_gameObject()->get_activeInHierarchy())
            OnContinueClicked();
    }

    void ReviewRevealPanel::OnGUI()
    {
        if (!appRoot || !appRoot->get_ShowDebugGui())
            return;
        if (VezozEngine::GUILayout::Button(mrt::Str("Restart the reveal")))
        {
            // The views are reset before the clock, as on a normal showing. firstContinue is left
            // alone, so a restart does not allow the question again.
            ResetViews();
            StartReveal();
        }
    }

    void ReviewRevealPanel::Bind(mrt::ClassBuilder<ReviewRevealPanel>& c)
    {
        // Values stored in the scene reach the fields through these names. The events and the two
        // rating hooks are not among them and are set in code.
        c.Field("runningGame", &ReviewRevealPanel::runningGame);
        c.Field("continueButton", &ReviewRevealPanel::continueButton);
        c.Field("reviewViews", &ReviewRevealPanel::reviewViews);
        c.Field("revealInterval", &ReviewRevealPanel::revealInterval);
        c.Field("fader", &ReviewRevealPanel::fader);
        c.Field("ratingScoreThreshold", &ReviewRevealPanel::ratingScoreThreshold);
        c.Field("ratingFirstYear", &ReviewRevealPanel::ratingFirstYear);
        c.Field("ratingDelayWeeks", &ReviewRevealPanel::ratingDelayWeeks);
        c.Method("Update", &ReviewRevealPanel::Update);
        c.Method("OnGUI", &ReviewRevealPanel::OnGUI);
    }

    void RegisterReviewRevealClasses(mrt::Assembly& assembly)
    {
        assembly.Register<ReviewRevealEntry>("Game", "ReviewRevealEntry");
        assembly.Register<ReviewRevealPanel>("Game", "ReviewRevealPanel");
    }
}
