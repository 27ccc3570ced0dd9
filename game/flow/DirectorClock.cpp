// The director's clock and week: frame time turned into game time, the
// tickers, the week tick with its weekly steps, the due notifications and
// achievements, pause and resume with the speed listeners, and negative
// cash up to game over.
#include "game/flow/DirectorClock.h"
#include "game/flow/DirectorContracts.h"
#include "game/flow/DirectorCreation.h"
#include "game/flow/DirectorLabs.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

#include "Platform/Injection/Container.h"
#include "game/rules/CompanyAnnouncements.h"
#include "game/foundation/core/GameConfig.h"
#include "game/model/data/RulesSettings.h"
#include "game/flow/UiFacade.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/foundation/core/GameDate.h"
#include "game/model/data/SaveConversion.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/StepTiming.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/NotificationCollection.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/ResearchRegistry.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/rules/ResourceAssetLoader.h"
#include "game/flow/StaffActionCatalog.h"
#include "game/rules/TutorialController.h"
#include "game/model/data/EngineRandom.h"
#include "game/model/root/FollowUpNews.h"
#include "game/model/root/SpecialEvents.h"

namespace Game
{
    namespace
    {
        constexpr double kTiny = std::numeric_limits<double>::denorm_min();
        constexpr const char16_t* kDebtHeaderKey = u"debt_warning_header";
        constexpr const char16_t* kDebtTextKey = u"debt_warning_text";

        // True for 0 and the smallest denormal of either sign, so this is in effect a test for
        // exactly zero, not a tolerance.
        bool IsZero(double x) { return std::fabs(x) <= kTiny; }

        // Set while the process clock stands for the frames' time.
        std::atomic<bool> s_FrameTimeFromProcessClock{false};
    }

    // The week step's place in the ticker list, taken when the director
    // registers itself: the tickers added before it step ahead of the week.
    class DirectorTicker final : public mrt::Object, public ITicker
    {
        MRT_CLASS(DirectorTicker, mrt::Object)
    public:
        explicit DirectorTicker(DirectorClock* owner) : clock(owner) {}
        // The clock owns the list that holds this entry.
        DirectorClock* clock;
        // As a game-time entry it receives milliseconds already multiplied by GameSpeed and is
        // skipped at speed 0, so no week passes during a pause.
        bool UsesGameTime() override { return true; }
        void Tick(double ms) override { clock->Tick(ms); }
    };

    void RegisterDirectorClockClasses(mrt::Assembly& a) { a.Register<DirectorTicker>("Game", "DirectorTicker").Implements<ITicker>(); }

    void DirectorClock::ReadFrameTimeFromProcessClock(bool on) { s_FrameTimeFromProcessClock.store(on); }

    // Returns false for null and for a ticker already in the list, so repeated registration does
    // not step anything twice.
    bool DirectorClock::AddTicker(ITicker* ticker)
    {
        if (!ticker)
            return false;
        const bool isDirector = ticker == &director;
        for (const mrt::Ref<ITicker>& t : *Tickers)
        {
            if (t.Get() == ticker)
                return false;
            // The director is listed as a DirectorTicker, so comparing pointers would not find it;
            // its entry is recognised by the clock it steps.
            if (auto* step = dynamic_cast<DirectorTicker*>(t.Get()); step && isDirector && step->clock == this)
                return false;
        }
        // The director's own entry runs the clock's week step straight.
        if (isDirector)
            Tickers->Add(mrt::Ref<ITicker>(mrt::New<DirectorTicker>(this)));
        else
            Tickers->Add(mrt::Ref<ITicker>(ticker));
        return true;
    }

    void DirectorClock::UpdateTime(double frameMs)
    {
        if (s_FrameTimeFromProcessClock.load())
        {
            UpdateTimeFromProcessClock();
            return;
        }
        // Written as a negation so that a NaN frame time is turned away along with zero and
        // negative ones.
        if (!state.IsClockRunning || !(frameMs > 0))
            return;
        // The frames' time summed is the clock the tickers step on.
        FrameClockMs += frameMs;
        // FrameClockMs takes the full frame while the step is capped. UpdateTickers measures its
        // own delta on that clock and caps it again.
        StepFrame(std::min(frameMs, ClockState::kMaxFrameMs));
    }

    void DirectorClock::UpdateTimeFromProcessClock()
    {
        if (!state.IsClockRunning)
            return;
        FrameClockMs = GameDate::NowMilliseconds();
        const double now = FrameClockMs;
        // A zero LastFrameTimeMs means no frame has been measured yet. The first call only records
        // the time; otherwise its delta would reach back to the clock's origin.
        if (IsZero(state.LastFrameTimeMs))
        {
            state.LastFrameTimeMs = now;
            return;
        }
        // The lower bound absorbs a process clock set back; the upper one keeps a long gap, such
        // as a spell with the clock not running, from becoming one huge step.
        const double delta = std::clamp(now - state.LastFrameTimeMs, 0.0, ClockState::kMaxFrameMs);
        state.LastFrameTimeMs = now;
        StepFrame(delta);
    }

    void DirectorClock::StepFrame(double delta)
    {
        if (delta <= 0)
            return;
        // The scheduler gets scaled time on every stepped frame, even when the tickers below are
        // left out, and a delta of 0 while the game is paused.
        if (services.TimeScheduler)
            services.TimeScheduler->Update(delta * state.GameSpeed);
        ++state.FrameCounter;
        // At speed 0 the tickers run every frame, which keeps those on real time smooth. Otherwise
        // the reduced rate runs them every second frame: the counter goes to 1 and they run, then
        // to 2 and they are skipped, and it returns to 0.
        if (IsZero(state.GameSpeed))
            UpdateTickers();
        else if (!(services.Options && services.Options->IsReducedTickerRate()) || state.FrameCounter == 1)
            UpdateTickers();
        if (state.FrameCounter == 2)
            state.FrameCounter = 0;
    }

    void DirectorClock::UpdateTickers()
    {
        const double now = FrameClockMs;
        // The first pass only sets the starting time, so time from before the tickers started is
        // not handed to them.
        if (!state.AreTickersStarted)
        {
            state.AreTickersStarted = true;
            state.LastTickerTimeMs = now;
            return;
        }
        // Measured since the last ticker pass, not the last frame: at the reduced rate two 16 ms
        // frames arrive as one delta of 32 ms, as long as that is within the cap.
        const double delta = std::clamp(now - state.LastTickerTimeMs, 0.0, ClockState::kMaxFrameMs);
        state.LastTickerTimeMs = now;
        if (IsZero(delta))
            return;
        // Play time counts unscaled milliseconds and so goes on growing at speed 0.
        if (services.Company)
            services.Company->playTime += delta;
        // Fixed before the loop: a ticker that changes the speed affects the next pass, not the
        // tickers after it in this one.
        const double scaled = delta * state.GameSpeed;
        // The count is read anew each step: a ticker added during a tick runs in this pass.
        for (int32_t i = 0; i < Tickers->Count(); ++i)
        {
            // The local reference keeps the ticker alive through its own Tick even if the list
            // lets go of it meanwhile.
            const mrt::Ref<ITicker> ticker = (*Tickers)[i];
            if (ticker->UsesGameTime())
            {
                if (!IsZero(scaled))
                    ticker->Tick(scaled);
            }
            else
                ticker->Tick(delta);
        }
    }

    void DirectorClock::RefreshFilteredPlatforms()
    {
        // Needs a company; Tick checks for one before calling.
        if (!services.Company->activityListA || !services.Company->ownPlatforms)
            return;
        // A platform counts as on sale while it is custom, has a support score above 0 and has
        // sold fewer than EndSize times 50 million units: with EndSize 2 the limit is 100 million.
        const auto onSale = [](const mrt::Ref<Platform>& p) {
            return p && p->IsCustom && p->SupportScore.hasValue && p->SupportScore.value > 0 && p->SalesTotal < p->EndSize * 1000000.0 * 50.0;
        };
        // Frame after frame the platforms on sale are the ones listed
        // already (none, mostly): the list is kept rather than made again.
        if (const Platforms* listed = state.FilteredPlatforms.Get())
        {
            int32_t k = 0;
            bool same = true;
            for (const mrt::Ref<Platform>& p : *services.Company->ownPlatforms)
            {
                if (!onSale(p))
                    continue;
                if (k >= listed->Count() || (*listed)[k].Get() != p.Get())
                {
                    same = false;
                    break;
                }
                ++k;
            }
            // The count catches platforms that dropped off the end: with A and B listed and only A
            // still on sale, the loop finds no difference but k is 1, not 2, and the list is
            // rebuilt.
            if (same && k == listed->Count())
                return;
        }
        auto selling = mrt::New<Platforms>();
        for (const mrt::Ref<Platform>& p : *services.Company->ownPlatforms)
            if (onSale(p))
                selling->Add(p);
        // A new list replaces the old one instead of changing it, so a holder of the earlier list
        // does not see it shift during a walk.
        state.FilteredPlatforms = selling;
    }

    void DirectorClock::Tick(double dt)
    {
        using StepTiming::Scope;
        // While a save is being restored the company's time stands still; only the office step at
        // the end runs.
        if (services.Company && !savingState.IsRestoring)
        {
            {
                Scope step("RefreshFilteredPlatforms");
                RefreshFilteredPlatforms();
            }
            state.ElapsedGameMs += dt;
            // The week is derived from the elapsed milliseconds and overwrites the company's
            // value, so the two must agree whenever either is set elsewhere, or the next tick
            // jumps.
            const double week = state.ElapsedGameMs / ClockState::kWeekMs;
            const double previous = services.Company->week;
            services.Company->week = week;

            // Counts the whole weeks entered, so that a long step skips none: from 3.9 to 5.1 it
            // is 2, and ProcessWeek runs for 4.9 and then 5.9, whose whole parts are weeks 4 and
            // 5.
            const double crossed = std::floor(week) - std::floor(previous);
            if (crossed > 0)
            {
                {
                    Scope step("ProcessWeek");
                    for (int32_t k = 1; k <= crossed; ++k)
                        services.WeeklyProcessor->ProcessWeek(services.Company, previous + k);
                }
                // Checked once after all crossed weeks are processed, so income and costs of those
                // weeks are both in the cash that is judged.
                if (services.Company->cash < 0)
                {
                    Scope step("CheckBankruptcy");
                    CheckBankruptcy();
                }
            }

            // Runs when a tenth of a week is crossed: from 3.19 to 3.21 the floors are 31 and 32.
            // A step over several tenths still runs this block once.
            if (std::floor(week * 10) > std::floor(previous * 10))
            {
                {
                    Scope step("RefreshStatusFor");
                    services.GameUiController->RefreshStatusFor(services.Company.Get());
                }
                {
                    Scope step("UnlockNewResearchItems");
                    services.DataRegistry->UnlockNewResearchItems(services.Company.Get());
                }
                {
                    Scope step("CheckAchievements");
                    CheckAchievements();
                }
                // The speed is read again because a step earlier in this pass may have paused the
                // game; notifications then wait.
                if (!IsZero(state.GameSpeed))
                {
                    Scope step("notification delays and due notifications");
                    services.WeeklyProcessor->AdvanceNotificationDelays(services.Company);
                    ShowDueNotifications();
                }
            }

            {
                Scope step("UpdateDevelopment");
                creation.UpdateDevelopment();
            }
            {
                Scope step("UpdateCharacters");
                creation.UpdateCharacters();
            }
            if (contractsState.ActiveContract)
            {
                Scope step("UpdateContractTime");
                contracts.UpdateContractTime();
            }
        }
        // Outside the company check, so the labs' update gets its time without a company too.
        Scope step("UpdateOfficeLevelFour");
        labs.UpdateOfficeLevelFour(dt);
    }

    void DirectorClock::ShowDueNotifications(mrt::Function<void()> onDone)
    {
        if (!services.Company)
            return;
        // Due messages are moved into the queue first, so that the side split and the empty test
        // below see them.
        NotificationCollection::CollectDueNotifications(*services.Company, services.Company->messageCatalog.Get(), services.Company->eventDefinitions.Get());
        // Checked every tenth of a week, and the queue rarely holds a side
        // notification: the list for the side bar is made once one is found.
        mrt::Ref<mrt::List<mrt::Ref<Notification>>> side;
        for (const mrt::Ref<Notification>& n : *services.Company->notificationQueue)
            if (n && n->sideNotification)
            {
                if (!side)
                    side = mrt::New<mrt::List<mrt::Ref<Notification>>>();
                side->Add(n);
            }
        if (side)
        {
            // Removal waits for a second loop, since taking entries out during the walk over the
            // queue would disturb it.
            for (const mrt::Ref<Notification>& n : *side)
                services.Company->notificationQueue->Remove(n);
            services.Ui->GetPanel<ISideNotificationPanel>()->Show(side);
        }
        // With nothing left to present onDone runs at once; otherwise it is handed on with the
        // queue.
        if (services.Company->notificationQueue->Count() == 0)
        {
            if (onDone)
                onDone();
            return;
        }
        services.GameUiController->PresentQueuedNotifications(services.Company.Get(), std::move(onDone));
    }

    void DirectorClock::CheckAchievements()
    {
        const mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>> met = services.Achievements->GetNewlyMet(services.Company.Get());
        if (!met)
            return;
        // All are unlocked before the panel opens, and an empty result opens no panel.
        for (const mrt::Ref<mrt::Object>& definition : *met)
            services.Achievements->Unlock(definition);
        if (met->Count() > 0)
            services.Ui->GetPanel<IAchievementsPanel>()->Show(met);
    }

    void DirectorClock::PauseGame(bool byInterface)
    {
        if (byInterface)
            state.IsPausedByInterface = true;
        else
        {
            services.Log->Error(mrt::Str("GameDirector: paused by the game"));
            state.IsPausedByGame = true;
        }
        // Only a running speed is saved. At speed 2, an interface pause saves 2; a game pause on
        // top finds speed 0 and leaves the 2, where saving again would make the later resume
        // restore 0.
        if (state.GameSpeed > 0)
        {
            state.SavedGameSpeed = state.GameSpeed;
            state.GameSpeed = 0;
        }
        else
            services.Log->Warning(mrt::Str("GameDirector: pause while already stopped; the saved speed is kept"));
    }

    void DirectorClock::ResumeGame(bool byInterface)
    {
        if (byInterface)
            state.IsPausedByInterface = false;
        else
        {
            services.Log->Error(mrt::Str("GameDirector: resumed by the game"));
            state.IsPausedByGame = false;
        }
        // Each kind of pause clears only its own flag, and the speed returns when both are clear.
        // Listeners are told either way, so they should read the state and not assume that the
        // game runs.
        if (!state.IsPausedByInterface && !state.IsPausedByGame)
            state.GameSpeed = state.SavedGameSpeed;
        RaiseSpeedChanged();
    }

    bool DirectorClock::IsStopped() const { return state.GameSpeed == 0; }

    void DirectorClock::add_SpeedChanged(const mrt::Ref<mrt::Action<>>& callback)
    {
        using Callbacks = SpeedListeners::Callbacks;
        Callbacks current = m_SpeedChanged->list.load();
        // Lock-free update: the combined delegate is published only if the list is still the one
        // it was built from. A failed exchange reloads current, so the next round builds on the
        // other thread's change and loses neither.
        for (;;)
        {
            auto combined = std::make_shared<const mrt::Ref<mrt::Action<>>>(mrt::Action<>::Combine(current ? *current : nullptr, callback));
            if (m_SpeedChanged->list.compare_exchange_weak(current, combined))
                return;
        }
    }

    void DirectorClock::remove_SpeedChanged(const mrt::Ref<mrt::Action<>>& callback)
    {
        using Callbacks = SpeedListeners::Callbacks;
        Callbacks current = m_SpeedChanged->list.load();
        for (;;)
        {
            // Builds a fresh list like add_SpeedChanged, leaving the published one untouched for a
            // thread that is invoking it.
            auto rest = std::make_shared<const mrt::Ref<mrt::Action<>>>(mrt::Action<>::Remove(current ? *current : nullptr, callback));
            if (m_SpeedChanged->list.compare_exchange_weak(current, rest))
                return;
        }
    }

    void DirectorClock::RaiseSpeedChanged()
    {
        // Invokes a snapshot: a listener added or removed during the call counts from the next
        // raise, and the loaded pointer keeps the delegates alive until then.
        const SpeedListeners::Callbacks callbacks = m_SpeedChanged->list.load();
        // Both the shared pointer and the delegate inside it can be empty.
        if (callbacks && *callbacks)
            (*callbacks)->Invoke();
    }

    // ---- negative cash and game over ----

    void DirectorClock::CheckBankruptcy()
    {
        const double cash = services.Company->cash;
        // Debts smaller than 5000 are ignored; at exactly -5000 the warning is already due.
        if (cash > -5000)
            return;
        const LocalText body = LocalText::Lookup(mrt::Str(kDebtTextKey));
        CompanyProgress& progress = *services.Company->progress;
        // Points at the flag for the current office size. Each size has its own flag, so a company
        // that moves to a larger office is warned again before its new limit can end the game.
        bool* warned;
        double limit;
        if (services.Company->officeLevel == 1)
        {
            warned = &progress.DebtWarnedSmallOffice;
            limit = -50000;
        }
        else if (services.Company->officeLevel == 2 || services.Company->officeLevel == 3)
        {
            warned = &progress.DebtWarnedMidOffice;
            limit = -200000;
        }
        else
        {
            warned = &progress.DebtWarnedLargeOffice;
            limit = -2000000;
        }
        // The warning always comes first: a level 1 company falling straight to -60000 is only
        // warned, and if it is still below -50000 at a later check, GameOverCheck runs. Exactly
        // -50000 does not count as below.
        if (*warned)
        {
            if (cash < limit)
                GameOverCheck();
            return;
        }
        // The limit in the short form every amount takes.
        auto warning = mrt::New<Notification>(LocalText::Lookup(mrt::Str(kDebtHeaderKey), mrt::Str(StaticHelpers::kDefaultNote)),
                                              LocalText::Format(body, {LocalText::ShortNumber(-limit)}));
        warning->type = NotificationType::Warning;
        warning->highlight = true;
        services.Company->scheduledNotifications->Add(warning);
        *warned = true;
    }

    void DirectorClock::GameOverCheck()
    {
        // Either the rules or the company's own progress can rule out a game over; no rescue is
        // tried then.
        if ((services.RulesSettings && services.RulesSettings->NoGameOver) || services.Company->progress->GameOverBlocked)
            return;
        Game::Company* company = services.Company.Get();
        mrt::Ref<RescueEvent> rescue;
        // The last entry is taken as the latest release, and the count test guards the index. In
        // week 10.5 a game released in week 9 is recent (8.5 < 9), one from week 8 is not.
        const bool recentRelease = company->releasedGames->Count() > 0 &&
                                   company->week - 2 < (*company->releasedGames)[company->releasedGames->Count() - 1]->releaseWeek;
        // The first rescue that holds wins, in this order: recent release, general, late
        // development. A recent release whose own rescue does not hold still falls through to the
        // other two, and the last also needs a project past 60%.
        if (recentRelease && services.Events && services.Events->RecentReleaseRescue && services.Events->RecentReleaseRescue->Holds(company))
            rescue = services.Events->RecentReleaseRescue;
        else if (services.Events && services.Events->GeneralRescue && services.Events->GeneralRescue->Holds(company))
            rescue = services.Events->GeneralRescue;
        else if (company->currentProject && creation.DevelopmentProgress() > 0.6 && services.Events && services.Events->LateDevelopmentRescue &&
                 services.Events->LateDevelopmentRescue->Holds(company))
            rescue = services.Events->LateDevelopmentRescue;
        if (!rescue)
        {
            services.Ui->EnterState(mrt::Str(ClockState::kGameOverState), nullptr);
            return;
        }
        // A rescue without a builder, or whose builder returns null, still averts the game over
        // but adds no message.
        if (mrt::Ref<Notification> n = rescue->Builder ? rescue->Builder(company) : nullptr)
            company->scheduledNotifications->Add(n);
        // Called at once, so a rescue message that is due need not wait for the next tenth of a
        // week.
        ShowDueNotifications();
    }
}
