// The director's clock and week: frame time turned into game time, the
// tickers, the week tick with its weekly steps, the due notifications and
// achievements, pause and resume with the speed listeners, and negative
// cash up to game over.
#include "game/flow/DirectorClock.h"
#include "game/flow/DirectorContracts.h"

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
#include "game/model/root/AppRoot.h"
#include "game/model/root/FollowUpNews.h"
#include "game/model/root/SpecialEvents.h"

namespace Game
{
    namespace
    {
        constexpr double kTiny = std::numeric_limits<double>::denorm_min();
        constexpr const char16_t* kDebtHeaderKey = u"debt_warning_header";
        constexpr const char16_t* kDebtTextKey = u"debt_warning_text";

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
        bool UsesGameTime() override { return true; }
        void Tick(double ms) override { clock->Tick(ms); }
    };

    void RegisterDirectorClockClasses(mrt::Assembly& a) { a.Register<DirectorTicker>("Game", "DirectorTicker").Implements<ITicker>(); }

    void DirectorClock::ReadFrameTimeFromProcessClock(bool on) { s_FrameTimeFromProcessClock.store(on); }

    bool DirectorClock::AddTicker(ITicker* ticker)
    {
        if (!ticker)
            return false;
        const bool director = ticker == static_cast<ITicker*>(&d);
        for (const mrt::Ref<ITicker>& t : *Tickers)
        {
            if (t.Get() == ticker)
                return false;
            if (auto* step = dynamic_cast<DirectorTicker*>(t.Get()); step && director && step->clock == this)
                return false;
        }
        // The director's own entry runs the clock's week step straight.
        if (director)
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
        if (!d.IsClockRunning || !(frameMs > 0))
            return;
        // The frames' time summed is the clock the tickers step on.
        FrameClockMs += frameMs;
        StepFrame(std::min(frameMs, GameDirector::kMaxFrameMs));
    }

    void DirectorClock::UpdateTimeFromProcessClock()
    {
        if (!d.IsClockRunning)
            return;
        FrameClockMs = GameDate::NowMilliseconds();
        const double now = FrameClockMs;
        if (IsZero(d.LastFrameTimeMs))
        {
            d.LastFrameTimeMs = now;
            return;
        }
        const double delta = std::clamp(now - d.LastFrameTimeMs, 0.0, GameDirector::kMaxFrameMs);
        d.LastFrameTimeMs = now;
        StepFrame(delta);
    }

    void DirectorClock::StepFrame(double delta)
    {
        if (delta <= 0)
            return;
        if (d.TimeScheduler)
            d.TimeScheduler->Update(delta * d.GameSpeed);
        ++d.FrameCounter;
        if (IsZero(d.GameSpeed))
            UpdateTickers();
        else if (!(d.Options && d.Options->IsReducedTickerRate()) || d.FrameCounter == 1)
            UpdateTickers();
        if (d.FrameCounter == 2)
            d.FrameCounter = 0;
    }

    void DirectorClock::UpdateTickers()
    {
        const double now = FrameClockMs;
        if (!d.AreTickersStarted)
        {
            d.AreTickersStarted = true;
            d.LastTickerTimeMs = now;
            return;
        }
        const double delta = std::clamp(now - d.LastTickerTimeMs, 0.0, GameDirector::kMaxFrameMs);
        d.LastTickerTimeMs = now;
        if (IsZero(delta))
            return;
        if (d.Company)
            d.Company->playTime += delta;
        const double scaled = delta * d.GameSpeed;
        // The count is read anew each step: a ticker added during a tick runs in this pass.
        for (int32_t i = 0; i < Tickers->Count(); ++i)
        {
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
        if (!d.Company->activityListA || !d.Company->ownPlatforms)
            return;
        const auto onSale = [](const mrt::Ref<Platform>& p) {
            return p && p->IsCustom && p->SupportScore.hasValue && p->SupportScore.value > 0 && p->SalesTotal < p->EndSize * 1000000.0 * 50.0;
        };
        // Frame after frame the platforms on sale are the ones listed
        // already (none, mostly): the list is kept rather than made again.
        if (const Platforms* listed = d.FilteredPlatforms.Get())
        {
            int32_t k = 0;
            bool same = true;
            for (const mrt::Ref<Platform>& p : *d.Company->ownPlatforms)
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
            if (same && k == listed->Count())
                return;
        }
        auto selling = mrt::New<Platforms>();
        for (const mrt::Ref<Platform>& p : *d.Company->ownPlatforms)
            if (onSale(p))
                selling->Add(p);
        d.FilteredPlatforms = selling;
    }

    void DirectorClock::Tick(double dt)
    {
        using StepTiming::Scope;
        if (d.Company && !d.IsRestoring)
        {
            {
                Scope step("RefreshFilteredPlatforms");
                RefreshFilteredPlatforms();
            }
            d.ElapsedGameMs += dt;
            const double week = d.ElapsedGameMs / GameDirector::kWeekMs;
            const double previous = d.Company->week;
            d.Company->week = week;

            const double crossed = std::floor(week) - std::floor(previous);
            if (crossed > 0)
            {
                {
                    Scope step("ProcessWeek");
                    for (int32_t k = 1; k <= crossed; ++k)
                        d.WeeklyProcessor->ProcessWeek(d.Company, previous + k);
                }
                if (d.Company->cash < 0)
                {
                    Scope step("CheckBankruptcy");
                    CheckBankruptcy();
                }
            }

            if (std::floor(week * 10) > std::floor(previous * 10))
            {
                {
                    Scope step("RefreshStatusFor");
                    d.GameUiController->RefreshStatusFor(d.Company.Get());
                }
                {
                    Scope step("UnlockNewResearchItems");
                    d.DataRegistry->UnlockNewResearchItems(d.Company.Get());
                }
                {
                    Scope step("CheckAchievements");
                    CheckAchievements();
                }
                if (!IsZero(d.GameSpeed))
                {
                    Scope step("notification delays and due notifications");
                    d.WeeklyProcessor->AdvanceNotificationDelays(d.Company);
                    ShowDueNotifications();
                }
            }

            {
                Scope step("UpdateDevelopment");
                d.UpdateDevelopment();
            }
            {
                Scope step("UpdateCharacters");
                d.UpdateCharacters();
            }
            if (d.ActiveContract)
            {
                Scope step("UpdateContractTime");
                d.UpdateContractTime();
            }
        }
        Scope step("UpdateOfficeLevelFour");
        d.UpdateOfficeLevelFour(dt);
    }

    void DirectorClock::ShowDueNotifications(mrt::Function<void()> onDone)
    {
        if (!d.Company)
            return;
        NotificationCollection::CollectDueNotifications(*d.Company, d.Company->messageCatalog.Get(), d.Company->eventDefinitions.Get());
        // Checked every tenth of a week, and the queue rarely holds a side
        // notification: the list for the side bar is made once one is found.
        mrt::Ref<mrt::List<mrt::Ref<Notification>>> side;
        for (const mrt::Ref<Notification>& n : *d.Company->notificationQueue)
            if (n && n->sideNotification)
            {
                if (!side)
                    side = mrt::New<mrt::List<mrt::Ref<Notification>>>();
                side->Add(n);
            }
        if (side)
        {
            for (const mrt::Ref<Notification>& n : *side)
                d.Company->notificationQueue->Remove(n);
            d.Ui->GetPanel<ISideNotificationPanel>()->Show(side);
        }
        if (d.Company->notificationQueue->Count() == 0)
        {
            if (onDone)
                onDone();
            return;
        }
        d.GameUiController->PresentQueuedNotifications(d.Company.Get(), std::move(onDone));
    }

    void DirectorClock::CheckAchievements()
    {
        const mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>> met = d.Achievements->GetNewlyMet(d.Company.Get());
        if (!met)
            return;
        for (const mrt::Ref<mrt::Object>& definition : *met)
            d.Achievements->Unlock(definition);
        if (met->Count() > 0)
            d.Ui->GetPanel<IAchievementsPanel>()->Show(met);
    }

    void DirectorClock::PauseGame(bool byInterface)
    {
        if (byInterface)
            d.IsPausedByInterface = true;
        else
        {
            d.Log->Error(mrt::Str("GameDirector: paused by the game"));
            d.IsPausedByGame = true;
        }
        if (d.GameSpeed > 0)
        {
            d.SavedGameSpeed = d.GameSpeed;
            d.GameSpeed = 0;
        }
        else
            d.Log->Warning(mrt::Str("GameDirector: pause while already stopped; the saved speed is kept"));
    }

    void DirectorClock::ResumeGame(bool byInterface)
    {
        if (byInterface)
            d.IsPausedByInterface = false;
        else
        {
            d.Log->Error(mrt::Str("GameDirector: resumed by the game"));
            d.IsPausedByGame = false;
        }
        if (!d.IsPausedByInterface && !d.IsPausedByGame)
            d.GameSpeed = d.SavedGameSpeed;
        RaiseSpeedChanged();
    }

    bool DirectorClock::IsStopped() const { return d.GameSpeed == 0; }

    void DirectorClock::add_SpeedChanged(const mrt::Ref<mrt::Action<>>& callback)
    {
        using Callbacks = SpeedListeners::Callbacks;
        Callbacks current = m_SpeedChanged->list.load();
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
            auto rest = std::make_shared<const mrt::Ref<mrt::Action<>>>(mrt::Action<>::Remove(current ? *current : nullptr, callback));
            if (m_SpeedChanged->list.compare_exchange_weak(current, rest))
                return;
        }
    }

    void DirectorClock::RaiseSpeedChanged()
    {
        const SpeedListeners::Callbacks callbacks = m_SpeedChanged->list.load();
        if (callbacks && *callbacks)
            (*callbacks)->Invoke();
    }

    // ---- negative cash and game over ----

    void DirectorClock::CheckBankruptcy()
    {
        const double cash = d.Company->cash;
        if (cash > -5000)
            return;
        const LocalText body = LocalText::Lookup(mrt::Str(kDebtTextKey));
        CompanyProgress& progress = *d.Company->progress;
        bool* warned;
        double limit;
        if (d.Company->officeLevel == 1)
        {
            warned = &progress.DebtWarnedSmallOffice;
            limit = -50000;
        }
        else if (d.Company->officeLevel == 2 || d.Company->officeLevel == 3)
        {
            warned = &progress.DebtWarnedMidOffice;
            limit = -200000;
        }
        else
        {
            warned = &progress.DebtWarnedLargeOffice;
            limit = -2000000;
        }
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
        d.Company->scheduledNotifications->Add(warning);
        *warned = true;
    }

    void DirectorClock::GameOverCheck()
    {
        if ((d.RulesSettings && d.RulesSettings->NoGameOver) || d.Company->progress->GameOverBlocked)
            return;
        Game::Company* company = d.Company.Get();
        mrt::Ref<RescueEvent> rescue;
        const bool recentRelease = company->releasedGames->Count() > 0 &&
                                   company->week - 2 < (*company->releasedGames)[company->releasedGames->Count() - 1]->releaseWeek;
        if (recentRelease && d.Events && d.Events->RecentReleaseRescue && d.Events->RecentReleaseRescue->Holds(company))
            rescue = d.Events->RecentReleaseRescue;
        else if (d.Events && d.Events->GeneralRescue && d.Events->GeneralRescue->Holds(company))
            rescue = d.Events->GeneralRescue;
        else if (company->currentProject && d.DevelopmentProgress() > 0.6 && d.Events && d.Events->LateDevelopmentRescue &&
                 d.Events->LateDevelopmentRescue->Holds(company))
            rescue = d.Events->LateDevelopmentRescue;
        if (!rescue)
        {
            d.Ui->EnterState(mrt::Str(GameDirector::kGameOverState), nullptr);
            return;
        }
        if (mrt::Ref<Notification> n = rescue->Builder ? rescue->Builder(company) : nullptr)
            company->scheduledNotifications->Add(n);
        ShowDueNotifications();
    }
}
