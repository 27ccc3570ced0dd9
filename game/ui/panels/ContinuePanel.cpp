/*
 * Drives the start screen as a chain of steps, from the sign-in wait to the running game. OnShown
 * arms the wait, Update polls it, and Proceed, FetchAndInitialize, FinishFetch and Initialize
 * follow until OnReady opens the button. A press goes through OnContinuePressed and
 * LoadNewestOrStartNew to EnterGame or the new-game state, and back to OnReady when a load fails.
 * The steps share flags: ready gates the button and the back key, setUp lets a later showing skip
 * the chain, and fetchRound with fetchTimerArmed lets one completion through per fetch.
 */
#include "game/foundation/ui/LiveObjects.h"
#include "game/ui/panels/ContinuePanel.h"

#include <string>

#include "game/flow/DirectorRecord.h"
#include "game/flow/MenuClock.h"
#include "game/flow/MenuSaving.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TimedRoutines.h"
#include "game/model/RunningGame.h"
#include "game/model/company/Company.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/model/data/SaveStore.h"
#include "game/model/root/PlatformAccount.h"
#include "game/ui/UiStateHost.h"
#include "game/ui/UiStates.h"
#include "game/ui/panels/DialogPanel.h"
#include "game/ui/panels/OverlayPanel.h"
#include "game/ui/panels/UiStateSwitch.h"
#include "game/ui/widgets/AnimatedText.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/IMGUI/GUILayout.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;
    using TallowinCommonCore::CommonBehaviour;
    using VezozEngine::TextMesh::RtlTextSetter;

    namespace
    {
        // Both time-outs subtract two readings of this real-time clock, so they do not depend on
        // game time.
        float Now() { return VE::Time::get_realtimeSinceStartup(); }

        void SetEnabled(const mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText>& text, bool enabled)
        {
            if (IsLive(text))
                text->set_enabled(enabled);
        }
    }

    ContinuePanel::ContinuePanel() = default;

    mrt::Ref<mrt::String> ContinuePanel::get_ServiceName() { return mrt::Str("Game Services"); }

    // A game handed in by the installer wins over the root's. A null answer from the root is asked
    // for again at the next call, so callers check the result.
    mrt::Ref<IRunningGame> ContinuePanel::RunningGame()
    {
        if (!runningGame)
            runningGame = RootRunningGame();
        return runningGame;
    }

    // The account is looked up on first need and kept. Without one the player counts as signed
    // out, and both places that would fetch from the cloud go on without it.
    bool ContinuePanel::IsSignedIn()
    {
        if (!gameServices && appRoot)
            gameServices = appRoot->platformAccount;
        return gameServices && gameServices->IsSignedIn();
    }

    void ContinuePanel::OnElementAwake()
    {
        PanelBase::OnElementAwake();
        overlayPanel = mrt::As<OverlayPanel>(FindPanel(mrt::TypeOf<OverlayPanel>::Get()));
        dialogPanel = mrt::As<DialogPanel>(FindPanel(mrt::TypeOf<DialogPanel>::Get()));
        if (IsLive(continueButton))
        {
            // The button keeps its handler, so the handler holds the panel weakly; a strong
            // reference would let the panel's own button keep it alive.
            const mrt::WeakRef<ContinuePanel> self(mrt::RefTo(this));
            continueButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<ContinuePanel> panel = self.Lock())
                    panel->OnContinuePressed();
            }));
        }
        // The start-up waits for this screen, which loads the data itself.
        if (appRoot && !AppRoot::StartScreenBypassed)
            appRoot->continueStartupItself = false;
    }

    void ContinuePanel::OnElementStart()
    {
        PanelBase::OnElementStart();
        // The first thing the player sees: a screen that no state host has
        // bound opens itself (a bound one opens with its state).
        if (!get_StateMachine())
        {
            if (AppRoot::StartScreenBypassed)
                SetVisible(false);
            else
                OnShown(nullptr);
        }
    }

    void ContinuePanel::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        // Nobody is at the screen: the root runs the start-up itself.
        if (AppRoot::StartScreenBypassed)
        {
            SetVisible(false);
            return;
        }
        PanelBase::OnShown(argument);
        // Shown again (the new company panel left without a start): the
        // game is set up already, and the button is offered at once.
        if (setUp)
        {
            // setUp stays true from the first OnReady on, so neither the sign-in wait nor
            // Initialize runs again. OnReady looks the newest save up afresh, so the label fits
            // what was saved meanwhile.
            OnReady();
            return;
        }
        CommonBehaviour::SetActiveIfChanged(closeButton, false);
        ready = false;
        SetEnabled(continueLabel, false);
        waitingForSignIn = true;
        fetchPending = false;
        // Moves past a fetch still out from an earlier opening. If that fetch carries 2, the count
        // is now 3 and its answer fails the comparison in FinishFetch.
        ++fetchRound;
        if (IsLive(loadingText))
        {
            CommonBehaviour::SetActiveIfChanged(mrt::Ref<VE::Component>(loadingText), true);
            loadingText->Restart();
        }
        signInWaitStart = Now();
        signInTimerArmed = true;
    }

    // The wait counts from the player's answer, not from the opening: asked at 10 s and answered
    // at 14 s, the player is asked again at 24 s if the sign-in is still open.
    void ContinuePanel::RestartSignInTimer()
    {
        signInWaitStart = Now();
        signInTimerArmed = true;
    }

    void ContinuePanel::Update()
    {
        PanelBase::Update();
        if (waitingForSignIn)
        {
            if (signInTimerArmed && Now() - signInWaitStart >= signInTimeout)
            {
                // Disarmed before the dialog opens, or every later frame would open it again.
                // waitingForSignIn stays set, so a sign-in that finishes behind the open dialog
                // still goes on, and Proceed closes the question.
                signInTimerArmed = false;
                get_logger()->Warning(kSignInTimeoutWarning);
                if (IsLive(dialogPanel))
                {
                    const mrt::Ref<mrt::String> service = get_ServiceName();
                    const mrt::WeakRef<ContinuePanel> self(mrt::RefTo(this));
                    dialogPanel->Show(StaticHelpers::FormatArgs(StaticHelpers::LocaGet(mrt::Str(kTimeoutTitleKey)), {service}),
                                      StaticHelpers::FormatArgs(StaticHelpers::LocaGet(mrt::Str(kTimeoutTextKey)), {service}), nullptr,
                                      StaticHelpers::LocaGet(mrt::Str(kKeepWaitingKey)), StaticHelpers::LocaGet(mrt::Str(kGoOnKey)),
                                      [self] {
                                          if (const mrt::Ref<ContinuePanel> panel = self.Lock())
                                              panel->RestartSignInTimer();
                                      },
                                      [self] {
                                          if (const mrt::Ref<ContinuePanel> panel = self.Lock())
                                              panel->Proceed();
                                      },
                                      false);
                }
            }
            // Any non-zero state ends the wait, whatever the outcome; FetchAndInitialize asks
            // IsSignedIn afterwards.
            if (waitingForSignIn && appRoot && appRoot->SignInState != 0)
            {
                waitingForSignIn = false;
                Proceed();
            }
        }
        // A fetch that never answers would hold the screen for good.
        if (fetchPending && fetchTimerArmed && Now() - fetchStart >= fetchTimeout)
        {
            get_logger()->Warning(kFetchTimeoutWarning);
            // The current round passes the check in FinishFetch, which disarms the timer, so this
            // branch runs once per fetch.
            FinishFetch(fetchRound);
        }
        // ready is false during the waits, the set-up and the load after a press, so the back key
        // cannot leave the screen half way through them.
        if (ready && InputHelpers::IsBackPressed())
            OnBackRequested();
    }

    void ContinuePanel::HideDialog()
    {
        if (IsLive(dialogPanel))
            dialogPanel->Hide();
    }

    // Reached from the end of the sign-in, the dialog's go-on answer and the debug button.
    // Clearing the flag keeps Update from starting this step again when the sign-in finishes after
    // the player chose to go on.
    void ContinuePanel::Proceed()
    {
        waitingForSignIn = false;
        HideDialog();
        const mrt::WeakRef<ContinuePanel> self(mrt::RefTo(this));
        TimedRoutines::RunWithDelay(nullptr, DoneAction::FromCallable([self] {
                                        if (const mrt::Ref<ContinuePanel> panel = self.Lock())
                                            panel->FetchAndInitialize();
                                    }),
                                    proceedDelay);
    }

    void ContinuePanel::FetchAndInitialize()
    {
        fetchStart = Now();
        fetchPending = true;
        // Armed before the fetch is asked for, because FinishFetch ignores a completion while the
        // timer is off. An answer given inside FetchCloud, and the direct call below when there is
        // no fetch, both depend on this.
        fetchTimerArmed = true;
        const uint32_t round = ++fetchRound;
        const mrt::Ref<ISaveStore> saves = saveManager;
        if (IsSignedIn() && saves)
        {
            const mrt::WeakRef<ContinuePanel> self(mrt::RefTo(this));
            saves->FetchCloud([self, round] {
                if (const mrt::Ref<ContinuePanel> panel = self.Lock())
                    panel->FinishFetch(round);
            });
        }
        else
            FinishFetch(round);
    }

    void ContinuePanel::FinishFetch(uint32_t round)
    {
        // A late answer after the time-out, or of an earlier opening, does nothing.
        if (round != fetchRound || !fetchTimerArmed)
            return;
        // Cleared first, so whichever comes second, the store's answer or the time-out, returns
        // above; otherwise the game would be set up twice.
        fetchTimerArmed = false;
        Initialize();
    }

    // Uses the installer's setUpGame when there is one, else the root in two calls: LoadGameData,
    // then ContinueStartup with the same completion. Without a root nothing starts and the button
    // stays closed.
    void ContinuePanel::Initialize()
    {
        HideDialog();
        if (!appRoot)
            return;
        const mrt::WeakRef<ContinuePanel> self(mrt::RefTo(this));
        const mrt::Function<void()> done = [self] {
            if (const mrt::Ref<ContinuePanel> panel = self.Lock())
                panel->OnReady();
        };
        const bool loaded = setUpGame ? setUpGame(done) : appRoot->LoadGameData();
        if (!loaded)
        {
            // ready stays false on this path, so presses go on being refused, and the splash is
            // not taken down.
            get_logger()->Error(kDataLoadError);
            return;
        }
        // setUpGame has been given the completion already; running this too would start the game
        // up twice.
        if (!setUpGame)
            appRoot->ContinueStartup(done);
        if (IsLive(appRoot->SplashObject))
            CommonBehaviour::SetActiveIfChanged(mrt::Ref<VE::Component>(appRoot->SplashObject), false);
    }

    // Runs after the set-up, on a later showing and after a failed load, so it has to bear
    // repeated calls. It closes the dialog, so a message for the player must be shown after it.
    void ContinuePanel::OnReady()
    {
        HideDialog();
        fetchPending = false;
        ready = true;
        setUp = true;
        SetEnabled(continueLabel, true);
        CommonBehaviour::SetActiveIfChanged(closeButton, true);
        // The button takes the waiting text's place.
        if (IsLive(loadingText))
            CommonBehaviour::SetActiveIfChanged(mrt::Ref<VE::Component>(loadingText), false);
        // One lookup decides both texts: a save gives its company name and the continue text, none
        // gives an empty name and the new-game text. A save without a company name leaves the line
        // empty but still offers to continue.
        const mrt::Ref<SlotSummary> newest = NewestSlot();
        if (IsLive(newestSlotText))
            RtlTextSetter::SetCanvasText(newestSlotText, newest && newest->companyName ? newest->companyName : mrt::String::Empty());
        if (IsLive(continueLabel))
            RtlTextSetter::SetCanvasText(continueLabel, StaticHelpers::LocaGet(mrt::Str(newest ? kContinueKey : kNewGameKey)));
        if (menuClock)
            menuClock->MarkStartScreenReady();
    }

    // The label in OnReady and the action in LoadNewestOrStartNew both ask here, so what the
    // button says and what it does follow one rule.
    mrt::Ref<SlotSummary> ContinuePanel::NewestSlot()
    {
        // Back at the title after the career's end, the newest save is that
        // career, whose end would only play again: the way on is a new
        // company (the career's saves stay in the load list).
        if (!menuSaving || menuSaving->CareerOver())
            return nullptr;
        return menuSaving->FindLatestSaveSlot();
    }

    void ContinuePanel::OnContinuePressed()
    {
        if (!ready)
        {
            get_logger()->Warning(kNotReadyWarning);
            return;
        }
        // Cleared before the fetch, so a second press during the fetch or the load is refused by
        // the check above.
        ready = false;
        const mrt::Ref<ISaveStore> saves = saveManager;
        if (IsSignedIn() && saves)
        {
            const mrt::WeakRef<ContinuePanel> self(mrt::RefTo(this));
            saves->FetchCloud([self] {
                if (const mrt::Ref<ContinuePanel> panel = self.Lock())
                    panel->LoadNewestOrStartNew();
            });
        }
        else
            LoadNewestOrStartNew();
    }

    void ContinuePanel::LoadNewestOrStartNew()
    {
        // Looked up again rather than carried over from OnReady, since the fetch at the press may
        // have changed which save is newest.
        const mrt::Ref<SlotSummary> newest = NewestSlot();
        const mrt::Ref<IRunningGame> game = RunningGame();
        // The new company is made behind the overlay, which its office's
        // load lowers; the one made before, still waiting for its start,
        // loads nothing.
        if (IsLive(overlayPanel) && (newest || !game || !game->GetCompany()))
            overlayPanel->SetShown(true);
        // NewestSlot gives null without menuSaving, so past this branch a slot proves that
        // menuSaving is set and the load can use it unchecked.
        if (!newest)
        {
            SwitchUiState(*this, UiStateNames::NewGame);
            return;
        }
        // Dropped before the load, because EnterGame reads the followed state afterwards to learn
        // what the loaded game opened.
        if (const mrt::Ref<UiStateHost> host = UiStateHost::Current())
            host->ForgetFollowedState();
        const mrt::WeakRef<ContinuePanel> self(mrt::RefTo(this));
        menuSaving->LoadSlotThen(
            newest->slot,
            [self] {
                if (const mrt::Ref<ContinuePanel> panel = self.Lock())
                    panel->EnterGame();
            },
            [self](mrt::Ref<mrt::String> message) {
                // The screen stays, ready for another try.
                if (const mrt::Ref<ContinuePanel> panel = self.Lock())
                {
                    panel->get_logger()->Error(mrt::Str(kContinueFailedError) + (message ? message : mrt::String::Empty()));
                    if (IsLive(panel->overlayPanel))
                        panel->overlayPanel->SetShown(false);
                    // OnReady must come before the refusal is shown, since it closes the dialog.
                    // It also sets ready again, without which the next press would be ignored.
                    panel->OnReady();
                    if (IsLive(panel->dialogPanel))
                        panel->dialogPanel->ShowLoadRefused(message);
                }
            });
    }

    // The game resumes before the followed state is read, so a notification raised by resuming is
    // taken into account. The overlay is lowered last and covers the switch of panels until then.
    void ContinuePanel::EnterGame()
    {
        if (sound)
            sound->Activate();
        if (const mrt::Ref<IRunningGame> game = RunningGame())
            game->ResumeGame(true);
        // A notification the loaded game showed at once (a stage waiting for
        // its choices) keeps the panel it opened; a state that shows none
        // would leave an empty screen, so the game comes then.
        const mrt::Ref<UiStateHost> host = UiStateHost::Current();
        const mrt::Ref<mrt::String> opened = host ? host->get_FollowedState() : nullptr;
        const std::u16string openedName = opened ? std::u16string(opened->View()) : std::u16string();
        // The game screen comes in three cases: no followed state, the in-game state itself, or a
        // state without a panel. A followed state with a panel is left as it is.
        if (!opened || mrt::String::Equals(opened, mrt::Str(UiStateNames::InGame)) || !UiStateShowsPanel(openedName.c_str()))
            SwitchUiState(*this, UiStateNames::InGame);
        if (IsLive(overlayPanel))
            overlayPanel->SetShown(false);
    }

    void ContinuePanel::ReturnToTitle()
    {
        if (menuSaving)
            menuSaving->LoadTitle();
    }

    void ContinuePanel::OnGUI()
    {
        if (!appRoot || !appRoot->get_ShowDebugGui())
            return;
        if (VE::GUILayout::Button(mrt::Str("Skip the sign-in wait")))
            Proceed();
    }

    // The strings are the names the runtime knows these members by. The services are not among
    // them; they come from the installer or the root.
    void ContinuePanel::Bind(mrt::ClassBuilder<ContinuePanel>& c)
    {
        c.Field("continueLabel", &ContinuePanel::continueLabel);
        c.Field("newestSlotText", &ContinuePanel::newestSlotText);
        c.Field("continueButton", &ContinuePanel::continueButton);
        c.Field("loadingText", &ContinuePanel::loadingText);
        c.Field("proceedDelay", &ContinuePanel::proceedDelay);
        c.Field("signInTimeout", &ContinuePanel::signInTimeout);
        c.Field("fetchTimeout", &ContinuePanel::fetchTimeout);
        c.Method("Update", &ContinuePanel::Update);
        c.Method("OnGUI", &ContinuePanel::OnGUI);
        c.Method("OnContinuePressed", &ContinuePanel::OnContinuePressed);
        c.Method("Proceed", &ContinuePanel::Proceed);
    }
}
