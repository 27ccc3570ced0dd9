// The headless driver, in this order (what it chooses is DriverStrategy's):
//   summary: the career's released games, yearly lines and its text
//   panels: the dialogs and side panel the driver stands in for, their classes
//   the driver: attach and detach, the week hashes and yearly record, Decide
//     (open screens, a new game, the next project, vacations and staff, the
//     strategy's staff search, research, trainings and contracts applied)
//   choices applied: the next game's creation, closing notifications, the
//     game's states
//   the driver's record of a save: the office figures' playback and the
//     point bubbles in flight, kept beside the slot and restored with it
//   the dialogs and side entries the driver holds: their pages off the queue,
//     the stop moment's screen shown again, the driver's state record
//   run set-up: seeding the random sources, the game clock, the company record's hash

#include "tools/HeadlessDriver/HeadlessDriver.h"
#include "tools/HeadlessDriver/StopMoment.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <nlohmann/json.hpp>

#include "Platform/AppShell/Clock.h"
#include "Platform/AppShell/Sha256.h"
#include "Platform/JsonSerializer/JsonConverter.h"
#include "Platform/ManagedRuntime/GuidSeed.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Runtime/Utilities/Random.h"
#include "game/GameAssembly.h"
#include "game/flow/DirectorClock.h"
#include "game/flow/DirectorRecord.h"
#include "game/flow/DirectorSaving.h"
#include "game/flow/GameFlowStates.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/foundation/core/GameDate.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/CompanySave.h"
#include "game/model/company/GameProject.h"
#include "game/foundation/core/GameTimeScheduler.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/ActivityFigure.h"
#include "game/model/staff/CharacterView.h"
#include "game/model/staff/PointBubbleSprite.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/SaveStore.h"
#include "game/model/data/Topic.h"
#include "game/model/messages/MessageCatalog.h"
#include "game/model/messages/Notification.h"
#include "game/ui/GameUiController.h"
#include "game/ui/panels/GameCreationPanel.h"
#include "game/ui/StaffSearchScreen.h"
#include "game/ui/panels/FinalScorePanel.h"
#include "game/ui/panels/ReleaseAwards.h"
#include "game/ui/panels/ReleaseReportPanel.h"
#include "game/ui/widgets/EndEventScheduler.h"
#include "game/model/company/OfficeTable.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/RulesSettings.h"
#include "game/model/staff/TrainingCatalog.h"
#include "game/flow/SessionParts.h"
#include "game/flow/StaffActionCatalog.h"
#include "game/model/staff/StaffState.h"
#include "game/rules/Contracts.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/YearlyEvent.h"
#include "game/model/data/EngineRandom.h"
#include "game/flow/AppRoot.h"
#include "managed/engine/Application/Application.h"
#include "managed/common-framework/Core/MathHelpers.h"
#include "managed/common-framework/Flow/AppStateMachine.h"

namespace driver
{
    namespace
    {
        bool Is(const mrt::Ref<mrt::String>& name, const char16_t* expected) { return name && mrt::String::Equals(name, mrt::String::New(expected)); }

        void RemoveFromQueue(Game::Company* company, const mrt::Ref<Game::Notification>& n)
        {
            if (!company || !company->notificationQueue || !n)
                return;
            for (int32_t i = 0; i < company->notificationQueue->Count(); ++i)
                if ((*company->notificationQueue)[i].Get() == n.Get())
                {
                    company->notificationQueue->RemoveAt(i);
                    return;
                }
        }

        bool IsQueued(const Game::Company* company, const mrt::Ref<Game::Notification>& n)
        {
            if (company && company->notificationQueue)
                for (const mrt::Ref<Game::Notification>& queued : *company->notificationQueue)
                    if (queued.Get() == n.Get())
                        return true;
            return false;
        }

        std::string Utf8(const mrt::Ref<mrt::String>& s) { return s ? s->ToUtf8() : std::string(); }

        // The game's wall clock in a driven run: a fixed date plus the whole
        // milliseconds the stepped clock has moved since the run began. The
        // stepped clock starts at the machine's boot-time reading: read as it
        // is, two runs of one seed would see other dates, and the fraction of
        // that start would show in the frame times now and then (a delta of
        // 499.9999 ms instead of 500).
        double s_RunStartSeconds = 0;
        constexpr int64_t kRunEpochTicks = mrt::DateTime::kUnixEpochTicks + 1700000000000LL * 10000;

        mrt::DateTime RunNow()
        {
            const double ms = std::round((appshell::GetClockSeconds() - s_RunStartSeconds) * 1000.0);
            return mrt::DateTime(kRunEpochTicks + static_cast<int64_t>(ms) * 10000, mrt::DateTimeKind::Local);
        }

    }

    // ---- summary ----

    namespace
    {
        // A formatted line of any length: a game's name or a damaged
        // save's figures are not cut.
        [[gnu::format(printf, 2, 3)]] void AppendLine(std::string& out, const char* format, ...)
        {
            va_list args;
            va_start(args, format);
            va_list again;
            va_copy(again, args);
            const int length = std::vsnprintf(nullptr, 0, format, args);
            va_end(args);
            if (length > 0)
            {
                const size_t at = out.size();
                out.resize(at + static_cast<size_t>(length) + 1);
                std::vsnprintf(out.data() + at, static_cast<size_t>(length) + 1, format, again);
                out.resize(at + static_cast<size_t>(length));
            }
            va_end(again);
        }
    }

    std::string CareerSummary::ToText() const
    {
        std::string out;
        AppendLine(out, "career summary (seed %u, strategy %s)\n", seed, StrategyName(strategy));
        AppendLine(out, "game years played: %.2f\n", yearsPlayed);
        AppendLine(out, "final cash: %.0f\n", cash);
        AppendLine(out, "games released: %zu\n", games.size());
        for (const ReleasedGame& g : games)
        {
            AppendLine(out, "  week %d: \"%s\", review score %.2f, %s / %s on %s, %.0f units, revenue %.0f\n", g.releaseWeek,
                       g.name.c_str(), g.score, g.genre.c_str(), g.topic.c_str(), g.platform.c_str(), g.unitsSold, g.revenue);
            AppendLine(out, "    size %s, audience %s, cost %.0f, profit %.0f", g.size.c_str(), g.audience.c_str(), g.cost, g.revenue - g.cost);
            out += g.otherPlatforms.empty() ? std::string("\n") : ", also on " + g.otherPlatforms + "\n";
            if (g.service)
            {
                AppendLine(out, "    service game: running costs %.0f over %d weeks", g.runningCosts, g.serviceWeeks);
                if (g.withdrawnWeek >= 0)
                    AppendLine(out, ", withdrawn in week %d\n", g.withdrawnWeek);
                else
                    out += ", still on sale\n";
            }
        }
        AppendLine(out, "years: %zu\n", years.size());
        for (const YearLine& y : years)
        {
            AppendLine(out, "  year %d", y.year);
            if (y.fromWeek >= 0)
                AppendLine(out, " (from week %lld, where the run began)", static_cast<long long>(y.fromWeek));
            AppendLine(out, ": cash %.0f, revenue %.0f, costs %.0f, fans %lld, staff %d, office level %d", y.cash, y.revenue, y.costs,
                       static_cast<long long>(y.fans), y.staff, y.officeLevel);
            AppendLine(out, ", researched %d, topics %d, trainings %d, hires %d, office moves %d, contracts: %d client games, %d work\n", y.researched,
                       y.topicsLearned, y.trainings, y.hires, y.officeMoves, y.projectContracts, y.workContracts);
        }
        const auto list = [&out](const char* label, const std::vector<std::string>& names) {
            out += label + std::string(": ") + std::to_string(names.size());
            for (size_t i = 0; i < names.size(); ++i)
                out += (i == 0 ? " (" : ", ") + names[i];
            out += names.empty() ? "\n" : ")\n";
        };
        list("topics known", topicsKnown);
        list("genres known", genresKnown);
        list("research items researched", researchedItems);
        AppendLine(out, "founder experience: %.0f, level %d\n", founderExperience, founderLevel);
        AppendLine(out, "founder skills: design %.2f, technology %.2f, research %.2f, speed %.2f\n", founderSkills[0], founderSkills[1],
                   founderSkills[2], founderSkills[3]);
        AppendLine(out, "staff: %d\n", staff);
        AppendLine(out, "office level: %d\n", officeLevel);
        list("hints seen", hintsSeen);
        AppendLine(out, "staff leads: %d\n", leads);
        list("facilities bought", facilitiesBought);
        if (careerEndWeek >= 0)
            AppendLine(out, "final score: %.0f, in week %d\n", finalScore, careerEndWeek);
        else
            AppendLine(out, "final score: none\n");
        if (bankrupt)
            AppendLine(out, "bankrupt: yes, in week %d\n", bankruptWeek);
        else
            AppendLine(out, "bankrupt: no\n");
        return out;
    }

    // ---- panels ----

    mrt::Ref<mrt::Object> DriverPanels::FindPanel(mrt::ClassInfo* type)
    {
        if (type == mrt::TypeOf<Game::INotificationDialog>::Get())
            return dialog;
        if (type == mrt::TypeOf<Game::ISideNotificationPanel>::Get())
            return sidePanel;
        if (type == mrt::TypeOf<Game::IDialogPanel>::Get() && driver && driver->AsksQuestion())
            return question;
        return inner ? inner->FindPanel(type) : nullptr;
    }

    void DriverPanels::EnterState(const mrt::Ref<mrt::String>& stateName, const mrt::Ref<mrt::Object>& argument)
    {
        if (driver)
            driver->OnState(stateName, argument);
    }

    void DriverPanels::StartRoutine(const mrt::Ref<mrt::IEnumerator>& routine)
    {
        if (inner)
            inner->StartRoutine(routine);
    }

    void DriverDialog::Show(const mrt::Ref<Game::Notification>& notification, Answer onAnswer, mrt::Function<void()> onDone)
    {
        if (!driver || !notification || driver->HoldsNotificationForStop(notification, true))
            return;
        HeadlessDriver* d = driver;
        // The game's answer comes back with the notification; a follow-up of
        // the close does not.
        const HeadlessDriver::Held held = onDone ? HeadlessDriver::Held::None : HeadlessDriver::Held::Dialog;
        driver->OnDialog(
            [d, notification, onAnswer = std::move(onAnswer), onDone = std::move(onDone)]() mutable {
                const int32_t index = ReplyCount(*notification) > 0 ? d->Strategy().ChooseAnswer(*notification) : 0;
                if (onAnswer)
                    onAnswer(notification, std::move(onDone), index);
                else if (onDone)
                    onDone();
            },
            held, notification);
    }

    void DriverDialog::ShowPlatform(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::String>&, bool, int32_t,
                                    mrt::Function<void()> onClose)
    {
        if (onClose)
            onClose();
    }

    namespace
    {
        // A side entry tapped open: the game pauses for its dialog.
        std::function<void()> OpenSideEntry(HeadlessDriver* d, const mrt::Ref<Game::Notification>& n)
        {
            return [d, n] {
                const mrt::Ref<Game::GameDirector>& director = d->Director();
                auto* ui = director ? dynamic_cast<Game::GameUiController*>(director->GameUiController.Get()) : nullptr;
                if (!ui)
                    return;
                director->PauseGame(true);
                ui->OpenNotificationDialog(n, nullptr);
            };
        }
    }

    void DriverQuestion::ShowWithDefaultButtons(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::String>&,
                                                mrt::Function<void()> onYes, mrt::Function<void()>, bool)
    {
        if (driver && onYes)
            driver->OnDialog([onYes = std::move(onYes)] { onYes(); });
    }

    void DriverSidePanel::Show(const mrt::Ref<mrt::List<mrt::Ref<Game::Notification>>>& notifications)
    {
        if (!driver || !notifications)
            return;
        for (const mrt::Ref<Game::Notification>& n : *notifications)
            if (n)
                driver->OnDialog(OpenSideEntry(driver, n), HeadlessDriver::Held::SideEntry, n);
    }

    void RegisterDriverClasses()
    {
        static const bool s_Registered = [] {
            mrt::Assembly& a = mrt::Registry::Get().AddAssembly("HeadlessDriver.dll");
            a.Register<DriverPanels>("Driver", "DriverPanels");
            a.Register<DriverDialog>("Driver", "DriverDialog");
            a.Register<DriverSidePanel>("Driver", "DriverSidePanel");
            a.Register<DriverQuestion>("Driver", "DriverQuestion");
            return true;
        }();
        (void)s_Registered;
    }

    // ---- the driver ----

    HeadlessDriver::HeadlessDriver(const DriverOptions& options) : m_Options(options), m_Strategy(options) {}

    HeadlessDriver::~HeadlessDriver() { Detach(); }

    void HeadlessDriver::Attach(const mrt::Ref<Game::GameDirector>& director, const mrt::Ref<Game::AppRoot>& root)
    {
        Detach();
        RegisterDriverClasses();
        m_Director = director;
        m_Root = root;
        m_Strategy.SetDirector(director);
        m_Panels = mrt::New<DriverPanels>();
        m_Panels->driver = this;
        auto dialog = mrt::New<DriverDialog>();
        dialog->driver = this;
        m_Panels->dialog = dialog;
        auto side = mrt::New<DriverSidePanel>();
        side->driver = this;
        m_Panels->sidePanel = side;
        auto question = mrt::New<DriverQuestion>();
        question->driver = this;
        m_Panels->question = question;
        m_PreviousHost = director->Ui;
        m_Panels->inner = director->Ui;
        director->Ui = m_Panels;
        if (auto* ui = dynamic_cast<Game::GameUiController*>(director->GameUiController.Get()))
        {
            m_PreviousScreens = ui->Screens;
            m_PreviousStateMachine = ui->StateMachine;
            ui->Screens = m_Panels;
            // The states are the driver's: none is entered through the machine.
            ui->StateMachine = nullptr;
        }
    }

    void HeadlessDriver::Detach()
    {
        m_OpenScreens.clear();
        if (!m_Director)
            return;
        if (m_Director->Ui.Get() == m_Panels.Get())
            m_Director->Ui = m_PreviousHost;
        if (auto* ui = dynamic_cast<Game::GameUiController*>(m_Director->GameUiController.Get()))
            if (ui->Screens.Get() == m_Panels.Get())
            {
                ui->Screens = m_PreviousScreens;
                ui->StateMachine = mrt::Cast<TallowinCommonCore::AppStateMachine>(m_PreviousStateMachine);
            }
        if (!m_Panels)
        {
            m_Director = nullptr;
            m_Root = nullptr;
            m_Strategy.SetDirector(nullptr);
            return;
        }
        m_Panels->driver = nullptr;
        if (auto* dialog = dynamic_cast<DriverDialog*>(m_Panels->dialog.Get()))
            dialog->driver = nullptr;
        if (auto* side = dynamic_cast<DriverSidePanel*>(m_Panels->sidePanel.Get()))
            side->driver = nullptr;
        if (auto* question = dynamic_cast<DriverQuestion*>(m_Panels->question.Get()))
            question->driver = nullptr;
        m_Panels = nullptr;
        m_PreviousHost = nullptr;
        m_PreviousScreens = nullptr;
        m_PreviousStateMachine = nullptr;
        m_Director = nullptr;
        m_Root = nullptr;
        m_Strategy.SetDirector(nullptr);
    }

    int64_t HeadlessDriver::Week() const { return m_Strategy.Week(); }

    bool HeadlessDriver::IsFinished() const
    {
        if (m_Bankrupt || !m_SaveError.empty())
            return true;
        if (!m_Director || !m_Director->Company || m_StartWeek < 0)
            return false;
        const int64_t played = Week() - m_StartWeek;
        const int64_t length = static_cast<int64_t>(m_Options.years) * kWeeksPerYear;
        // A career whose end was announced in its last week plays on to its
        // final score, which comes within the week.
        const bool endPending = m_CareerEndWeek < 0 && m_Director->Company->progress && m_Director->Company->progress->EndOfPeriodAnnounced;
        // The run's save, due in its last week, waits for the screens open
        // then, past the last week if need be (SaveWhenDue bounds the wait).
        if (m_Options.saveAtYears > 0 && !m_Saved)
            return false;
        return played > length || (played == length && !endPending);
    }

    CareerSummary HeadlessDriver::Summary() const
    {
        CareerSummary s;
        s.seed = m_Options.seed;
        s.strategy = m_Options.strategy;
        s.bankrupt = m_Bankrupt;
        s.bankruptWeek = m_BankruptWeek;
        s.careerEndWeek = m_CareerEndWeek;
        s.finalScore = m_FinalScore;
        if (!m_Director || !m_Director->Company)
            return s;
        const Game::Company& c = *m_Director->Company;
        s.yearsPlayed = c.week / kWeeksPerYear;
        s.cash = c.cash;
        s.staff = c.staff ? c.staff->Count() : 0;
        s.officeLevel = c.officeLevel;
        s.years = m_Years;
        if (c.seenHints)
            for (const mrt::Ref<mrt::String>& id : *c.seenHints)
                s.hintsSeen.push_back(Utf8(id));
        if (c.staff)
            for (const mrt::Ref<Game::Character>& member : *c.staff)
                if (member && member->condition && (member->condition->SpecialistFirstFlag || member->condition->SpecialistSecondFlag))
                    ++s.leads;
        // By the names their purchase is booked under.
        if (c.progress && c.progress->FacilityOneBought)
            s.facilitiesBought.push_back(Utf8(Game::StaticHelpers::LocaGet(mrt::Str(u"event_cash_log_facility_one"))));
        if (c.progress && c.progress->FacilityTwoBought)
            s.facilitiesBought.push_back(Utf8(Game::StaticHelpers::LocaGet(mrt::Str(u"event_cash_log_facility_two"))));
        if (c.releasedGames)
            for (const mrt::Ref<Game::GameProject>& g : *c.releasedGames)
                if (g)
                {
                    ReleasedGame r;
                    r.name = Utf8(g->name);
                    r.releaseWeek = g->releaseWeek;
                    r.score = g->score;
                    r.genre = g->genre ? Utf8(g->genre->get_DisplayName()) : "-";
                    r.topic = g->topic ? Utf8(g->topic->get_DisplayName()) : "-";
                    r.platform = g->platforms && g->platforms->Count() > 0 && (*g->platforms)[0] ? Utf8((*g->platforms)[0]->name) : "-";
                    // The figures its detail view and sales card show, the
                    // week computed and not yet booked included.
                    const Game::GameProject::SalesFigures sales = g->GetSalesFigures();
                    r.unitsSold = sales.units;
                    r.revenue = sales.revenue;
                    r.size = g->categoryText ? Utf8(g->categoryText) : "-";
                    r.audience = g->audienceText ? Utf8(g->audienceText) : "-";
                    r.cost = sales.cost;
                    if (g->platforms)
                        for (int32_t i = 1; i < g->platforms->Count(); ++i)
                            if ((*g->platforms)[i])
                                r.otherPlatforms += (r.otherPlatforms.empty() ? "" : ", ") + Utf8((*g->platforms)[i]->name);
                    if (const Game::GameProjectDetails* rec = g->details.Get(); rec && rec->IsServiceGame)
                    {
                        r.service = true;
                        // One entry a week it sold, the week not yet booked
                        // included as in its cost.
                        const int32_t weeks = rec->RunningCostHistory ? rec->RunningCostHistory->Count() : 0;
                        for (int32_t i = 0; i < weeks; ++i)
                            r.runningCosts += std::floor((*rec->RunningCostHistory)[i]);
                        r.serviceWeeks = weeks;
                        // Withdrawn in the week after its last computed one began.
                        if (rec->Withdrawn)
                            r.withdrawnWeek = g->releaseWeek + weeks;
                    }
                    s.games.push_back(r);
                }
        if (c.researched)
            for (const mrt::Ref<Game::ResearchItem>& item : *c.researched)
                if (item)
                    s.researchedItems.push_back(item->Name ? Utf8(Game::StaticHelpers::LocaGet(item->Name)) : Utf8(item->Id));
        if (m_Director->WeeklyProcessor)
        {
            Game::WeeklyProcessor& rules = *m_Director->WeeklyProcessor;
            if (rules.Topics)
                if (const auto order = rules.GetTopicOrder(m_Director->Company.Get()))
                    for (const auto& t : *order)
                        if (t && c.HasKnownItem(t->id))
                            s.topicsKnown.push_back(Utf8(t->get_DisplayName()));
            if (const auto genres = rules.GetAvailableGenres(m_Director->Company.Get()))
                for (const auto& g : *genres)
                    if (g)
                        s.genresKnown.push_back(Utf8(g->get_DisplayName()));
        }
        if (c.staff && c.staff->Count() > 0 && (*c.staff)[0])
        {
            const Game::Character& founder = *(*c.staff)[0];
            s.founderExperience = founder.GetExperience();
            s.founderLevel = founder.experienceLevels ? founder.GetLevel() : 1;
            s.founderSkills[0] = founder.designSkill;
            s.founderSkills[1] = founder.techSkill;
            s.founderSkills[2] = founder.researchSkill;
            s.founderSkills[3] = founder.speedSkill;
        }
        return s;
    }

    namespace
    {
        double SalesRevenue(const Game::Company& c)
        {
            double sum = 0;
            if (c.releasedGames)
                for (const mrt::Ref<Game::GameProject>& g : *c.releasedGames)
                    if (g)
                        sum += g->totalRevenue;
            return sum;
        }
    }

    void HeadlessDriver::RecordYear(int64_t week)
    {
        const Game::Company& c = *m_Director->Company;
        const int64_t played = week - m_StartWeek;
        const int32_t researched = c.researched ? c.researched->Count() : 0;
        if (played == 0)
        {
            m_YearStartCash = c.cash;
            m_YearStartRevenue = SalesRevenue(c);
            m_YearStartResearched = researched;
            m_YearStartTopics = KnownTopicCount(*m_Director);
            m_LastOfficeLevel = c.officeLevel;
            m_YearCounts.fromWeek = week % kWeeksPerYear != 0 ? week : -1;
            return;
        }
        // Years count from the game's start, also after a load.
        if (played < 0 || week % kWeeksPerYear != 0 || (!m_Years.empty() && m_Years.back().year >= week / kWeeksPerYear))
            return;
        // Counted only at a year's end: it compares every topic's id with the company's known items.
        const int32_t known = KnownTopicCount(*m_Director);
        YearLine y = m_YearCounts;
        m_YearCounts = YearLine();
        y.researched = researched - m_YearStartResearched;
        y.topicsLearned = known - m_YearStartTopics;
        m_YearStartResearched = researched;
        m_YearStartTopics = known;
        y.year = static_cast<int32_t>(week / kWeeksPerYear);
        y.cash = c.cash;
        const double revenue = SalesRevenue(c);
        y.revenue = revenue - m_YearStartRevenue;
        y.costs = y.revenue - (c.cash - m_YearStartCash);
        y.fans = c.audience;
        y.staff = c.staff ? c.staff->Count() : 0;
        y.officeLevel = c.officeLevel;
        m_Years.push_back(y);
        m_YearStartCash = c.cash;
        m_YearStartRevenue = revenue;
    }

    bool HeadlessDriver::AnswerOpenScreens()
    {
        // A dialog is answered once the frames it takes to come up have
        // passed (the game pauses for some of them only a few frames after opening).
        std::vector<OpenScreen> open;
        open.swap(m_OpenScreens);
        std::vector<OpenScreen> later;
        // The notification dialog is modal: a side entry is tapped open only
        // once no dialog shows, so the entries open one after another.
        const auto isDialog = [](const OpenScreen& s) { return !s.state && s.held != Held::SideEntry; };
        for (size_t i = 0; i < open.size(); ++i)
        {
            OpenScreen& screen = open[i];
            if (screen.framesLeft > 0)
            {
                --screen.framesLeft;
                later.push_back(std::move(screen));
                continue;
            }
            if (screen.held == Held::SideEntry &&
                (std::any_of(later.begin(), later.end(), isDialog) || std::any_of(open.begin() + static_cast<std::ptrdiff_t>(i) + 1, open.end(), isDialog) ||
                 std::any_of(m_OpenScreens.begin(), m_OpenScreens.end(), isDialog)))
            {
                later.push_back(std::move(screen));
                continue;
            }
            screen.answer();
            if (!m_Director || m_Bankrupt)
                return false;
        }
        m_OpenScreens.insert(m_OpenScreens.begin(), std::make_move_iterator(later.begin()), std::make_move_iterator(later.end()));
        return true;
    }

    void HeadlessDriver::Decide()
    {
        if (!m_Director || m_Bankrupt)
            return;
        if (m_FrameDecided)
        {
            m_FrameDecided = false;
            Record();
            return;
        }
        // A screen a decision opens is seen from here on (the game's own open
        // between two frames).
        struct Deciding
        {
            bool& flag;
            explicit Deciding(bool& f) : flag(f) { flag = true; }
            ~Deciding() { flag = false; }
        } deciding(m_Deciding);
        // The screens the game opened since the last frame are answered first.
        if (!AnswerOpenScreens())
            return;
        Game::GameDirector& d = *m_Director;
        // The main menu's "new game", with a company name from the seed.
        if (!d.Company)
        {
            d.BeginNewGame();
            if (d.Company)
            {
                d.Company->name = mrt::Str(m_Strategy.CompanyName());
            }
            if (!d.Company)
                return;
        }
        Record();
        Game::Company& company = *d.Company;

        const int64_t week = Week();

        SaveWhenDue(week);

        FinishBugFixingWhenPolished();
        CountOfficeMoves();
        WithdrawServiceGame(week);

        // The next project, once the company is idle and nothing waits on a
        // screen. A player looks round the office for a week first: the
        // office offers only come to an idle company, and the staff search
        // and research are chosen there.
        const bool idle = d.CreationStep <= 1 && !company.currentProject;
        const bool nothingQueued = !company.notificationQueue || company.notificationQueue->Count() == 0;
        if (!idle)
        {
            m_IdleSinceWeek = -1;
            if (m_Strategy.RestsDuringGame() && m_OpenScreens.empty() && !d.IsPausedByInterface)
                SendOnVacation();
            return;
        }
        if (m_IdleSinceWeek < 0)
            m_IdleSinceWeek = week;
        if (!nothingQueued || !m_OpenScreens.empty() || d.IsPausedByInterface)
            return;
        if (SendOnVacation())
            return;
        // The staff and research screens once a game week: what they offer
        // changes with the week, not with the frame.
        if (week != m_LastSpendWeek)
        {
            m_LastSpendWeek = week;
            SearchStaff();
            SpecialiseStaff();
            if (m_Strategy.FounderOverdueForTraining())
                Train();
            Research();
            Train();
            if (TakeContract())
            {
                // A client's game is being created, or a work contract keeps the staff busy.
                if (d.CreationStep >= 2)
                    ++m_GamesStarted;
                return;
            }
        }
        // The staff work a running work contract off before the next game.
        if (d.GetContractWork())
            return;
        bool someoneFree = false;
        for (const mrt::Ref<Game::Character>& member : *company.staff)
            someoneFree = someoneFree || (member && member->state != Game::StaffState::Researching);
        if (week > m_IdleSinceWeek && someoneFree && m_OpenScreens.empty())
        {
            ++m_GamesStarted;
            d.SetCreationStep(2);
        }
    }

    namespace
    {
        // Why a save due in week `due` was still not made in week `week`.
        std::string ScreenStayedOpen(int64_t due, int64_t week, const char* then)
        {
            return "a screen stayed open over the game from week " + std::to_string(due) + ", when the save was due, to week " +
                   std::to_string(week) + then + " (the game is saved from the menu once none is open)";
        }
    }

    void HeadlessDriver::SaveWhenDue(int64_t week)
    {
        if (m_Options.saveAtYears <= 0 || m_Saved || !m_SaveError.empty())
            return;
        const int64_t due = m_StartWeek + static_cast<int64_t>(m_Options.saveAtYears) * kWeeksPerYear;
        if (week < due)
            return;
        Game::GameDirector& d = *m_Director;
        // Saved from the menu as a player saves: once no screen is open over
        // the game (a dialog's pause would not come back with the load). The
        // run plays on past its last week for it, but not for ever.
        if (!m_OpenScreens.empty() || d.IsPausedByInterface)
        {
            if (week > due + kSaveWaitWeeks)
                m_SaveError = ScreenStayedOpen(due, week, "");
            return;
        }
        m_Saved = true;
        if (beforeSave)
            beforeSave();
        // The driver's record holds the state as the game is saved.
        const std::string record = StateRecord();
        d.SaveGame(mrt::Str(m_Options.saveSlot), {}, true, [this](mrt::Ref<mrt::String> message) {
            m_SaveError = message && message->Length() > 0 ? message->ToUtf8() : std::string("the slot was not written");
        });
        if (m_SaveError.empty())
            WriteDriverRecord(m_Options.saveSlot, record, m_SaveError);
    }

    void HeadlessDriver::Record()
    {
        if (!m_Director || !m_Director->Company)
            return;
        if (m_StartWeek < 0)
            m_StartWeek = Week();
        const int64_t week = Week();
        if (week != m_LastHashedWeek)
        {
            m_LastHashedWeek = week;
            RecordYear(week);
            if (weekHashOutput)
                weekHashOutput("week " + std::to_string(week) + " " + HashCompanyRecord(*m_Director));
        }
    }

    void HeadlessDriver::WithdrawServiceGame(int64_t week)
    {
        Game::GameDirector& d = *m_Director;
        // Asked every frame, looked at once a week: the controller is cast only then.
        if (week == m_LastWithdrawalWeek || !m_OpenScreens.empty() || d.IsPausedByInterface)
            return;
        auto* ui = dynamic_cast<Game::GameUiController*>(d.GameUiController.Get());
        if (!ui)
            return;
        m_LastWithdrawalWeek = week;
        if (const mrt::Ref<Game::GameProject> game = m_Strategy.ServiceGameToWithdraw())
        {
            m_AsksQuestion = true;
            ui->ConfirmWithdrawal(game->id);
            m_AsksQuestion = false;
        }
    }

    void HeadlessDriver::CountOfficeMoves()
    {
        const Game::Company& company = *m_Director->Company;
        if (m_LastOfficeLevel != 0 && company.officeLevel != m_LastOfficeLevel)
            ++m_YearCounts.officeMoves;
        m_LastOfficeLevel = company.officeLevel;
    }

    void HeadlessDriver::Watch(const mrt::Ref<Game::GameDirector>& director, const mrt::Ref<Game::AppRoot>& root)
    {
        Detach();
        m_Director = director;
        m_Root = root;
        m_Strategy.SetDirector(director);
    }

    bool HeadlessDriver::SendOnVacation()
    {
        // The worst-fit player never looks after the staff.
        if (!m_Director || !m_Director->Company || m_Strategy.Kind() == Strategy::WorstFit)
            return false;
        bool resting = false;
        for (const mrt::Ref<Game::Character>& member : *m_Director->Company->staff)
        {
            if (!member)
                continue;
            if (DueForRest(*member))
                member->StartVacation();
            resting = resting || member->state == Game::StaffState::Vacation;
        }
        return resting;
    }

    double HeadlessDriver::FrameSeconds() const
    {
        if (m_Director && m_Director->Company)
            for (const mrt::Ref<Game::Character>& member : *m_Director->Company->staff)
                if (member && member->state == Game::StaffState::Vacation)
                    return kRestingFrameSeconds;
        return Game::GameDirector::kMaxFrameMs / 1000.0;
    }

    void HeadlessDriver::SearchStaff()
    {
        Game::GameDirector& d = *m_Director;
        auto* ui = dynamic_cast<Game::GameUiController*>(d.GameUiController.Get());
        if (!ui)
            return;
        const double slider = m_Strategy.StaffSearchSlider();
        if (slider < 0)
            return;
        auto screen = mrt::New<Game::StaffSearchScreen>();
        screen->Director = m_Director;
        screen->Ui = mrt::Ref<Game::GameUiController>(ui);
        screen->Start(slider, mrt::String::Empty(), 0);
    }

    void HeadlessDriver::Research()
    {
        const ResearchChoice choice = m_Strategy.ResearchPick();
        Game::GameDirector& d = *m_Director;
        if (!choice.researcher)
            return;
        d.UiState->SelectedCharacterId = choice.researcher->id;
        if (choice.item)
            d.StartResearch(choice.item, mrt::String::New(Game::GameDirector::kResearchKind));
        else
            d.StartTopicResearch(choice.topicId);
    }

    void HeadlessDriver::Train()
    {
        mrt::Ref<Game::Character> member;
        const mrt::Ref<Game::ResearchItem> chosen = m_Strategy.TrainingPick(member);
        if (!chosen)
            return;
        m_Director->UiState->SelectedCharacterId = member->id;
        m_Director->StartTraining(chosen->Id);
        ++m_YearCounts.trainings;
    }

    bool HeadlessDriver::SpecialiseStaff()
    {
        mrt::Ref<Game::Character> member;
        mrt::Ref<Game::ResearchItem> chosen = m_Strategy.UpgradePick(member);
        if (!chosen)
            chosen = m_Strategy.SpecialtyPick(member);
        if (!chosen)
            return false;
        // As the member's staff research screen books it.
        m_Director->UiState->SelectedCharacterId = member->id;
        m_Director->StartResearch(chosen, mrt::Str(Game::GameDirector::kAreaKind));
        ++m_YearCounts.trainings;
        return true;
    }

    bool HeadlessDriver::TakeContract()
    {
        const ContractChoice chosen = m_Strategy.ContractPick();
        if (!chosen.contract)
            return false;
        ++(chosen.project ? m_YearCounts.projectContracts : m_YearCounts.workContracts);
        m_Director->AcceptContract(chosen.contract);
        return true;
    }

    void HeadlessDriver::AnswerHiring(const mrt::Ref<Game::NoticeArgs>& args)
    {
        Game::GameDirector& d = *m_Director;
        auto* ui = dynamic_cast<Game::GameUiController*>(d.GameUiController.Get());
        if (!ui || !d.Company)
            return;
        const auto candidates = ui->GenerateCandidates();
        const int32_t pick = m_Strategy.CandidateIndex(*candidates);
        const mrt::Ref<Game::Candidate> chosen = pick >= 0 ? (*candidates)[pick] : nullptr;
        if (chosen)
        {
            ui->HireCandidate(chosen);
            ++m_YearCounts.hires;
        }
        auto screen = mrt::New<Game::StaffSearchScreen>();
        screen->Director = m_Director;
        screen->Ui = mrt::Ref<Game::GameUiController>(ui);
        screen->CloseHiring(args->Notification, args->OnDone);
    }

    void HeadlessDriver::FinishBugFixingWhenPolished()
    {
        if (m_Strategy.PolishedEnough())
            m_Director->FinishBugFixing();
    }

    void HeadlessDriver::NoteFinalScore()
    {
        if (!m_Director || !m_Director->Company)
            return;
        if (m_CareerEndWeek < 0)
        {
            m_CareerEndWeek = static_cast<int32_t>(Week());
            m_FinalScore = std::floor(Game::FinalScorePanel::TotalOf(*m_Director->Company, m_Director->Genres.Get()));
        }
        m_EndDialogDue = true;
    }

    void HeadlessDriver::NoteGameOver()
    {
        if (m_EndDialogDue)
        {
            m_EndDialogDue = false;
            return;
        }
        // The career's closing words can come round again once it has
        // ended; only a company in debt goes bankrupt.
        if (m_CareerEndWeek >= 0 && m_Director && m_Director->Company && m_Director->Company->cash >= 0)
            return;
        if (!m_Bankrupt)
        {
            m_Bankrupt = true;
            m_BankruptWeek = static_cast<int32_t>(Week());
            // The run ends here, so a save still to come is never made.
            if (m_Options.saveAtYears > 0 && !m_Saved && m_SaveError.empty())
            {
                const int64_t due = m_StartWeek + static_cast<int64_t>(m_Options.saveAtYears) * kWeeksPerYear;
                // Past its week, the save waited on a screen over the game.
                m_SaveError = m_BankruptWeek >= due ? ScreenStayedOpen(due, m_BankruptWeek, ", when the company went bankrupt")
                                                    : "the company went bankrupt in week " + std::to_string(m_BankruptWeek) +
                                                          ", before the save was due in week " + std::to_string(due);
            }
        }
    }

    // ---- choices applied ----

    void HeadlessDriver::ApplyCreation(const CreationChoice& choice)
    {
        if (!m_Director || !m_Director->Company || !m_Director->Company->currentProject)
            return;
        Game::Company& company = *m_Director->Company;
        Game::GameProject& p = *company.currentProject;
        p.name = mrt::Str(Utf8(company.name) + " Game " + std::to_string((company.releasedGames ? company.releasedGames->Count() : 0) + 1));
        // What a client's contract fixed stays as the creation panels show it.
        const mrt::Ref<Game::ContractLocks> none = mrt::New<Game::ContractLocks>();
        const Game::ContractLocks& locks = p.details && p.details->ContractLocks ? *p.details->ContractLocks : *none;
        if (choice.genre && !locks.GenreLocked)
            p.genre = choice.genre;
        if (choice.topic && !locks.TopicLocked)
            p.topic = choice.topic;
        if (!choice.platforms.empty() && !locks.PlatformLocked)
        {
            // A platform the company does not own is bought first, as its
            // row on the platform page sells it (the tapped driver taps its
            // buy button); one the cash no longer pays is not taken.
            std::vector<mrt::Ref<Game::Platform>> taken;
            for (const auto& platform : choice.platforms)
            {
                if (!platform)
                    continue;
                if (!company.ownPlatforms->Contains(platform))
                {
                    if (company.cash < static_cast<double>(platform->Price))
                        continue;
                    m_Director->BuyPlatform(platform);
                }
                taken.push_back(platform);
            }
            if (!taken.empty())
            {
                if (!p.platforms)
                    p.platforms = mrt::New<mrt::List<mrt::Ref<Game::Platform>>>();
                p.platforms->Clear();
                for (const auto& platform : taken)
                    p.platforms->Add(platform);
            }
        }
        if (!locks.TextBLocked)
            p.categoryText = choice.size;
        if (!locks.TextALocked)
            p.audienceText = choice.audience;
        // What the creation panel's start records: the release report's
        // novelty bonuses and the reviews read it.
        p.MarkNovelty(company);
        // The option makes a service game, at four times the game's price,
        // which the director charges as the game begins.
        if (choice.service && p.creation && p.details)
        {
            p.creation->optionOn = true;
            p.details->IsServiceGame = true;
            double cost = static_cast<double>(Game::GameCreationPanel::GetSizeCost(p.categoryText));
            if (p.platforms)
                for (const mrt::Ref<Game::Platform>& platform : *p.platforms)
                    cost += platform ? static_cast<double>(platform->Price) : 0;
            if (m_Director->WeeklyProcessor)
                cost *= m_Director->WeeklyProcessor->GetMultiPlatformFactor(&p);
            p.totalCost = cost * Game::GameCreationPanel::kOptionCostFactor;
        }
    }

    void HeadlessDriver::CloseNotification(const mrt::Ref<Game::Notification>& notification, mrt::Nullable<int32_t> choice)
    {
        if (!m_Director || !notification)
            return;
        RemoveFromQueue(m_Director->Company.Get(), notification);
        if (m_Director->WeeklyProcessor && m_Director->Company)
            m_Director->WeeklyProcessor->ApplyNotificationAnswer(notification, choice, 0);
    }

    void HeadlessDriver::OnState(const mrt::Ref<mrt::String>& stateName, const mrt::Ref<mrt::Object>& argument)
    {
        if (!m_Director || !stateName)
            return;
        // The game over is seen at once: nothing is answered after it.
        if (Is(stateName, Game::GameOverState::kName))
        {
            AnswerState(stateName, argument);
            return;
        }
        // The screen a run is to stop at stays open, unanswered, as a person
        // would find it; the run then saves and ends there (runs without the
        // stop, or stopping at a week, answer it as ever).
        if (!m_Options.stopAt.empty() && m_Options.stopAtWeek < 0 && mrt::String::Equals(stateName, mrt::String::FromUtf8(m_Options.stopAt)))
        {
            m_HoldsStopScreen = true;
            m_StopScreenOpenedByDecision = m_Deciding;
            // A screen opened from a side entry holds the only reference to
            // its notification: it waits at the front of the queue for the
            // save, where a game continued from it finds it.
            const auto opened = mrt::As<Game::NoticeArgs>(argument);
            Game::Company* company = m_Director->Company.Get();
            if (opened && opened->Notification && company && !IsQueued(company, opened->Notification))
            {
                if (!company->notificationQueue)
                    company->notificationQueue = mrt::New<Game::Company::Notifications>();
                company->notificationQueue->Insert(0, opened->Notification);
                m_StopScreenFromSideEntry = true;
            }
            return;
        }
        const auto notice = mrt::As<Game::NoticeArgs>(argument);
        if (notice && HoldsNotificationForStop(notice->Notification, false))
            return;
        const mrt::Ref<Game::Notification> shown = notice ? notice->Notification : nullptr;
        std::function<void()> answer = [this, stateName, argument] { AnswerState(stateName, argument); };
        // A screen shown again before it is answered (its notification stays
        // queued until then) is one screen: the window's state machine keeps
        // the last request, and the screen is answered once.
        if (shown)
            for (OpenScreen& open : m_OpenScreens)
                if (open.held == Held::None && open.notification.Get() == shown.Get() && open.state && mrt::String::Equals(open.state, stateName))
                {
                    open.answer = std::move(answer);
                    return;
                }
        m_OpenScreens.push_back({std::move(answer), 0, Held::None, shown, stateName});
    }

    namespace
    {
        // The replies a notification asks for, as the stop moment counts
        // them: a notice with one button asks for that one reply (the
        // strategy's count leaves it out, since there is nothing to choose).
        int32_t AskedReplies(const Game::Notification& n)
        {
            const int32_t choices = ReplyCount(n);
            if (choices > 0)
                return choices;
            return n.buttonText && n.buttonText->Count() == 1 ? 1 : 0;
        }
    }

    bool HeadlessDriver::HoldsNotificationForStop(const mrt::Ref<Game::Notification>& notification, bool dialog)
    {
        const int32_t replies = StopMomentReplies(m_Options);
        if (replies == 0 || m_HoldsStopScreen || !notification || AskedReplies(*notification) != replies)
            return false;
        Game::Company* company = m_Director ? m_Director->Company.Get() : nullptr;
        if (!company)
            return false;
        if (!company->notificationQueue)
            company->notificationQueue = mrt::New<Game::Company::Notifications>();
        RemoveFromQueue(company, notification);
        company->notificationQueue->Insert(0, notification);
        m_HoldsStopScreen = true;
        m_StopScreenOpenedByDecision = m_Deciding;
        // A dialog is open over the game where the saving run stopped: the
        // screens after it wait for it, and a continued run opens it again
        // from the queue's front as the frames it had left run out, not when
        // the game next shows its queue.
        if (dialog)
            m_OpenScreens.push_back({[] {}, kDialogFrames, Held::StopDialog, notification, nullptr});
        return true;
    }

    void HeadlessDriver::OnDialog(std::function<void()> answer, Held held, const mrt::Ref<Game::Notification>& notification)
    {
        m_OpenScreens.push_back({std::move(answer), kDialogFrames, notification ? held : Held::None, notification, nullptr});
    }

    void HeadlessDriver::AnswerState(const mrt::Ref<mrt::String>& stateName, const mrt::Ref<mrt::Object>& argument)
    {
        if (!m_Director || !stateName)
            return;
        Game::GameDirector& d = *m_Director;
        if (Is(stateName, Game::GameOverState::kName))
        {
            // The end dialog after the final score: the player continues
            // and plays on from where the career stands.
            NoteGameOver();
            return;
        }
        if (Is(stateName, Game::NoticeState02::kName))
        {
            // The creation prompt: the choices, then the confirmation.
            const auto args = mrt::Cast<Game::CreationPromptArgs>(argument);
            if (args)
                RemoveFromQueue(d.Company.Get(), args->Notification);
            ApplyCreation(m_Strategy.ChooseCreation());
            if (d.Company && d.Company->currentProject)
                d.AdvanceCreationStep();
            d.ResumeGame(true);
            if (args && args->OnDone)
                args->OnDone();
            return;
        }
        if (Is(stateName, Game::ChoicesState::kName))
        {
            const auto args = mrt::Cast<Game::ChoicesArgs>(argument);
            if (!args)
                return;
            const mrt::Ref<Game::GameDirector::AreaList> answers = m_Strategy.AnswerInterview(args->Choices);
            d.ResumeGame(true);
            if (d.Company && d.Company->currentProject)
            {
                // The stage starts as the stage panel starts it: each area's
                // rating is its normalized share (the three add up to 100),
                // never the raw weight the strategy gave it.
                const std::vector<mrt::Ref<mrt::String>> staff = m_Strategy.StageStaff(answers);
                const std::vector<double> shares = Game::GameDirector::StageShares(*answers);
                for (int32_t i = 0; i < answers->Count() && i < static_cast<int32_t>(shares.size()); ++i)
                    if ((*answers)[i])
                        (*answers)[i]->Rating = shares[static_cast<size_t>(i)];
                d.StartStageTasks(answers, staff);
            }
            if (args->Completion)
                args->Completion();
            return;
        }
        if (Is(stateName, Game::ReleaseState::kName))
        {
            const auto args = mrt::Cast<Game::ReleaseArgs>(argument);
            if (args)
                CloseNotification(args->Notification, {});
            if (d.Company && d.Company->currentProject && d.WeeklyProcessor)
            {
                ApplyReleaseAwards();
                d.WeeklyProcessor->ReleaseGame(d.Company.Get());
                if (d.CreationStep == 6)
                    d.AdvanceCreationStep();
            }
            d.ResumeGame(true);
            if (args && args->OnDone)
                args->OnDone();
            return;
        }
        if (Is(stateName, Game::NoticeState15::kName))
        {
            // The hiring screen of a finished staff search.
            if (const auto args = mrt::As<Game::NoticeArgs>(argument))
                AnswerHiring(args);
            return;
        }
        if (Is(stateName, Game::MidYearEventState::kName))
        {
            BookYearlyEvent(mrt::As<Game::NoticeArgs>(argument));
            return;
        }
        if (Is(stateName, Game::NoticeState01::kName))
        {
            TakeYearlyEventResult(mrt::As<Game::NoticeArgs>(argument));
            return;
        }
        if (Is(stateName, Game::NoticeState07::kName))
        {
            ShowFinalScore(mrt::As<Game::NoticeArgs>(argument));
            return;
        }
        // Every other screen with a notification: read, answered when it asks,
        // closed. A screen opened with another argument (a desk, a progress)
        // is not a notice and is left to whoever opened it.
        if (const auto args = mrt::As<Game::NoticeArgs>(argument))
        {
            if (args->Notification)
            {
                const int32_t options = ReplyCount(*args->Notification);
                CloseNotification(args->Notification, options > 0 ? mrt::Nullable<int32_t>(m_Strategy.ChooseAnswer(*args->Notification)) : mrt::Nullable<int32_t>());
            }
            d.ResumeGame(true);
            if (args->OnDone)
                args->OnDone();
        }
    }

    void HeadlessDriver::CloseNoticeScreen(const mrt::Ref<Game::NoticeArgs>& args)
    {
        if (args && args->Notification)
            RemoveFromQueue(m_Director->Company.Get(), args->Notification);
        m_Director->ResumeGame(true);
        if (args && args->OnDone)
            args->OnDone();
    }

    void HeadlessDriver::BookYearlyEvent(const mrt::Ref<Game::NoticeArgs>& args)
    {
        const mrt::Ref<Game::Company> company = m_Director->Company;
        if (company)
        {
            // The screen clears the year's booking when it opens.
            company->officeOffer = mrt::Nullable<double>();
            const auto offers = Game::YearlyEvent::ListedOffers(company);
            const int32_t pick = m_Strategy.YearlyOfferIndex();
            if (pick >= 0)
                Game::YearlyEvent::Book(*company, (*offers)[pick]);
        }
        CloseNoticeScreen(args);
    }

    void HeadlessDriver::TakeYearlyEventResult(const mrt::Ref<Game::NoticeArgs>& args)
    {
        const mrt::Ref<Game::Company> company = m_Director->Company;
        if (company && args && args->Notification)
        {
            // The stands are not saved: a game loaded since the booking makes them again.
            company->RefreshOfferTexts();
            Game::YearlyEvent::ApplyResult(company, Game::YearlyEvent::ParseFigure(args->Notification->GetFirstButtonText()));
        }
        CloseNoticeScreen(args);
    }

    void HeadlessDriver::ApplyReleaseAwards()
    {
        auto awards = mrt::New<Game::ReleaseAwards>();
        awards->company = m_Director->Company;
        Game::ReleaseReportPanel::ConnectAwards(*awards, m_Director->DataRegistry, m_Director->Tutorial, m_Director->Container);
        if (!awards->levels)
            return;
        awards->Prepare();
        Game::ReleaseReportPanel::ShowReportHint(m_Director->Tutorial.Get());
        Game::ReleaseAwards::ApplyAwards(awards->allAwards);
        Game::ReleaseReportPanel::ScheduleAwardNotices(*m_Director->Company, *awards);
    }

    void HeadlessDriver::ShowFinalScore(const mrt::Ref<Game::NoticeArgs>& args)
    {
        if (const mrt::Ref<Game::Company>& company = m_Director->Company)
        {
            if (m_CareerEndWeek < 0)
            {
                m_CareerEndWeek = static_cast<int32_t>(Week());
                m_FinalScore = std::floor(Game::FinalScorePanel::TotalOf(*company, m_Director->Genres.Get()));
            }
            Game::EndEventScheduler::ScheduleEndEvent(*company);
            m_EndDialogDue = true;
        }
        CloseNoticeScreen(args);
    }

    std::string DriverRecordPath(const std::string& slot)
    {
        return Utf8(VezozEngine::Application::get_persistentDataPath()) + "/driver_" + slot + ".json";
    }

    bool WriteDriverRecord(const std::string& slot, const std::string& record, std::string& error)
    {
        const std::string path = DriverRecordPath(slot);
        const std::string written = path + ".new";
        FILE* file = std::fopen(written.c_str(), "wb");
        bool ok = file != nullptr && std::fwrite(record.data(), 1, record.size(), file) == record.size();
        if (file != nullptr)
            ok = std::fclose(file) == 0 && ok;
        ok = ok && std::rename(written.c_str(), path.c_str()) == 0;
        if (!ok)
        {
            error = "the driver's record " + path + " was not written: " + std::strerror(errno);
            std::remove(written.c_str());
        }
        return ok;
    }

    bool ReadDriverRecord(const std::string& slot, std::string& record)
    {
        FILE* file = std::fopen(DriverRecordPath(slot).c_str(), "rb");
        if (file == nullptr)
            return false;
        record.clear();
        char buffer[4096];
        for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            record.append(buffer, read);
        std::fclose(file);
        return true;
    }

    // ---- the driver's record of a save ----

    namespace
    {
        // The office figures' playback as it stands: the time a member's
        // break or work has run lives in the figures' clips, and the game's
        // own restore starts them one frame on from their saved clip
        // position with no time accumulated. The driver's record keeps them
        // exactly, so the break goes on as long as it would have.
        nlohmann::json FigurePlayback(Game::GameDirector& d)
        {
            nlohmann::json staff = nlohmann::json::object();
            if (!d.Company || !d.Views)
                return staff;
            for (const mrt::Ref<Game::Character>& member : *d.Company->staff)
            {
                if (!member || !member->id)
                    continue;
                nlohmann::json entry;
                entry["lastUpdateTime"] = member->lastUpdateTime.HasValue() ? nlohmann::json(member->lastUpdateTime.Value()) : nlohmann::json();
                nlohmann::json figures = nlohmann::json::array();
                const mrt::Ref<Game::CharacterView> view = mrt::As<Game::CharacterView>(d.Views->FindOrCreateView(member.Get(), true));
                if (view && view->ownedFigures)
                    for (const mrt::Ref<Game::CharacterViewBase>& base : *view->ownedFigures)
                    {
                        const mrt::Ref<Game::ActivityFigure> f = mrt::As<Game::ActivityFigure>(base);
                        if (!f)
                        {
                            figures.push_back(nullptr);
                            continue;
                        }
                        nlohmann::json queue = nlohmann::json::array();
                        if (f->queue)
                            for (const mrt::Ref<mrt::String>& name : *f->queue)
                                queue.push_back(Utf8(name));
                        figures.push_back({{"clip", f->currentClipName ? nlohmann::json(Utf8(f->currentClipName)) : nlohmann::json()},
                                           {"clipFrame", f->clipFrame},
                                           {"frame", f->frame},
                                           {"stepCount", f->stepCount},
                                           {"stopped", f->stopped},
                                           {"viewSpeed", f->viewSpeed},
                                           {"rateFactor", f->rateFactor},
                                           {"doubleRate", f->doubleRate},
                                           {"lastTime", f->lastTime.HasValue() ? nlohmann::json(f->lastTime.Value()) : nlohmann::json()},
                                           {"queue", queue}});
                    }
                entry["figures"] = figures;
                // How far each skill gain on its way has flown: the load shows
                // them from their start, and they land when they would have.
                nlohmann::json gains = nlohmann::json::array();
                if (view && view->pointTweens)
                    for (const mrt::Ref<Game::GameTimeScheduler>& sequence : *view->pointTweens)
                        if (sequence && !sequence->Stopped)
                            gains.push_back(sequence->Elapsed);
                entry["gainFlights"] = gains;
                staff[Utf8(member->id)] = entry;
            }
            return staff;
        }

        void RestoreFigurePlayback(Game::GameDirector& d, const nlohmann::json& staff)
        {
            if (!d.Company || !d.Views || !staff.is_object())
                return;
            for (const mrt::Ref<Game::Character>& member : *d.Company->staff)
            {
                if (!member || !member->id || !staff.contains(Utf8(member->id)))
                    continue;
                const nlohmann::json& entry = staff.at(Utf8(member->id));
                member->lastUpdateTime = entry.at("lastUpdateTime").is_number() ? mrt::Nullable<double>(entry.at("lastUpdateTime").get<double>())
                                                                               : mrt::Nullable<double>();
                const mrt::Ref<Game::CharacterView> view = mrt::As<Game::CharacterView>(d.Views->FindOrCreateView(member.Get(), false));
                if (view && view->pointTweens && entry.contains("gainFlights"))
                {
                    // A copy: a gain that lands leaves the list.
                    std::vector<mrt::Ref<Game::GameTimeScheduler>> shown(view->pointTweens->begin(), view->pointTweens->end());
                    const std::vector<double> elapsed = entry.at("gainFlights").get<std::vector<double>>();
                    for (size_t i = 0; i < shown.size() && i < elapsed.size(); ++i)
                        if (shown[i])
                            shown[i]->Advance(elapsed[i]);
                }
                const nlohmann::json& figures = entry.at("figures");
                if (!view || !view->ownedFigures || static_cast<size_t>(view->ownedFigures->Count()) != figures.size())
                    continue;
                for (int32_t i = 0; i < view->ownedFigures->Count(); ++i)
                {
                    const mrt::Ref<Game::ActivityFigure> f = mrt::As<Game::ActivityFigure>((*view->ownedFigures)[i]);
                    const nlohmann::json& saved = figures.at(static_cast<size_t>(i));
                    if (!f || !saved.is_object())
                        continue;
                    f->currentClipName = saved.at("clip").is_string() ? mrt::String::FromUtf8(saved.at("clip").get<std::string>()) : nullptr;
                    f->currentClip = mrt::Ref<Game::SpriteViewClip>(f->view ? f->view->FindClip(f->currentClipName) : nullptr);
                    f->clipFrame = saved.at("clipFrame").get<int32_t>();
                    f->frame = saved.at("frame").get<int32_t>();
                    f->stepCount = saved.at("stepCount").get<int32_t>();
                    f->stopped = saved.at("stopped").get<bool>();
                    f->viewSpeed = saved.at("viewSpeed").get<double>();
                    f->rateFactor = saved.at("rateFactor").get<double>();
                    f->doubleRate = saved.at("doubleRate").get<bool>();
                    f->lastTime = saved.at("lastTime").is_number() ? mrt::Nullable<double>(saved.at("lastTime").get<double>()) : mrt::Nullable<double>();
                    f->queue = mrt::New<Game::ClipNameList>();
                    for (const nlohmann::json& name : saved.at("queue"))
                        f->queue->Add(mrt::String::FromUtf8(name.get<std::string>()));
                }
            }
        }
    }

    namespace
    {
        // The bubble a running sequence moves, or times where nothing draws it.
        mrt::Ref<Game::PointBubbleSprite> FlownSprite(const Game::GameTimeScheduler* sequence)
        {
            if (!sequence)
                return nullptr;
            return mrt::As<Game::PointBubbleSprite>(mrt::RefTo(sequence->Owner()));
        }

        // The point bubbles in flight, as the running sequences move them:
        // a load shows every pending point's bubble from its start again (and
        // merges them afresh), so its points would land later. The record
        // keeps each bubble's points and how far each of its sequences ran.
        nlohmann::json BubbleFlights()
        {
            nlohmann::json flights = nlohmann::json::array();
            std::vector<const Game::PointBubbleSprite*> seen;
            const mrt::Ref<mrt::List<mrt::Ref<Game::GameTimeScheduler>>>& running = Game::GameTimeScheduler::Running();
            for (const mrt::Ref<Game::GameTimeScheduler>& sequence : *running)
            {
                const mrt::Ref<Game::PointBubbleSprite> sprite = FlownSprite(sequence.Get());
                if (!sprite || !sprite->ids || sprite->ids->Count() == 0 || sequence->Stopped)
                    continue;
                const auto at = std::find(seen.begin(), seen.end(), sprite.Get());
                if (at == seen.end())
                {
                    seen.push_back(sprite.Get());
                    nlohmann::json ids = nlohmann::json::array();
                    for (const int32_t id : *sprite->ids)
                        ids.push_back(id);
                    flights.push_back({{"ids", ids}, {"elapsed", nlohmann::json::array()}});
                }
                flights[static_cast<size_t>(std::find(seen.begin(), seen.end(), sprite.Get()) - seen.begin())]["elapsed"].push_back(sequence->Elapsed);
            }
            return flights;
        }

        void RestoreBubbleFlights(Game::GameDirector& d, const nlohmann::json& flights)
        {
            if (!d.Company || !d.Company->staff || !d.Views || !flights.is_array())
                return;
            // The point bubbles the load showed go; the saved ones fly on.
            // Skill gains (sprites that carry no points) keep their flights.
            std::vector<mrt::Ref<Game::PointBubbleSprite>> shown;
            const mrt::Ref<mrt::List<mrt::Ref<Game::GameTimeScheduler>>> loaded = Game::GameTimeScheduler::Running();
            for (const mrt::Ref<Game::GameTimeScheduler>& sequence : *loaded)
                if (const mrt::Ref<Game::PointBubbleSprite> sprite = FlownSprite(sequence.Get()))
                    if (sprite->ids && sprite->ids->Count() > 0 && std::find(shown.begin(), shown.end(), sprite) == shown.end())
                        shown.push_back(sprite);
            for (const mrt::Ref<Game::PointBubbleSprite>& sprite : shown)
            {
                // Also the clocks of bubbles nothing draws: their sprite is their subject.
                Game::GameTimeScheduler::CancelAll(sprite.Get());
                d.ChangeBubblesInFlight(-(sprite->ids ? sprite->ids->Count() : 0));
                sprite->ApplyState(nullptr);
            }
            const auto pending = [&](int32_t id, mrt::Ref<Game::Character>& owner) -> mrt::Ref<Game::PendingPoint> {
                for (const mrt::Ref<Game::Character>& member : *d.Company->staff)
                    if (member && member->pendingPoints)
                        for (const mrt::Ref<Game::PendingPoint>& point : *member->pendingPoints)
                            if (point && point->pointId == id)
                            {
                                owner = member;
                                return point;
                            }
                return nullptr;
            };
            for (const mrt::Ref<Game::Character>& member : *d.Company->staff)
                if (const mrt::Ref<Game::CharacterView> view = member ? mrt::As<Game::CharacterView>(d.Views->FindOrCreateView(member.Get(), false)) : nullptr)
                    if (view->activeBubbles)
                        view->activeBubbles->Clear();
            const std::u16string bugFixed(Game::Character::kBugFixedPoint);
            for (const nlohmann::json& flight : flights)
            {
                const std::vector<int32_t> ids = flight.at("ids").get<std::vector<int32_t>>();
                const std::vector<double> elapsed = flight.at("elapsed").get<std::vector<double>>();
                mrt::Ref<Game::Character> owner;
                const mrt::Ref<Game::PendingPoint> first = ids.empty() ? nullptr : pending(ids[0], owner);
                const mrt::Ref<Game::CharacterView> view = first ? mrt::As<Game::CharacterView>(d.Views->FindOrCreateView(owner.Get(), false)) : nullptr;
                if (!view)
                    continue;
                const int32_t before = Game::GameTimeScheduler::Running()->Count();
                // Its first point starts a bubble of its own; the rest merge into it.
                if (first->kind && view->activeBubbles)
                    view->activeBubbles->Remove(first->kind);
                if (first->kind && first->kind->View() == bugFixed)
                    view->ShowBugFixedBubble(first->pointId, first->lifetime, first->delay);
                else
                    for (const int32_t id : ids)
                    {
                        mrt::Ref<Game::Character> same;
                        if (const mrt::Ref<Game::PendingPoint> point = pending(id, same))
                            view->ShowPointBubble(point->pointId, point->kind, point->lifetime, point->delay);
                    }
                const mrt::Ref<mrt::List<mrt::Ref<Game::GameTimeScheduler>>>& running = Game::GameTimeScheduler::Running();
                std::vector<mrt::Ref<Game::GameTimeScheduler>> made;
                for (int32_t i = before; i < running->Count(); ++i)
                    made.push_back((*running)[i]);
                for (size_t i = 0; i < made.size() && i < elapsed.size(); ++i)
                    if (made[i])
                        made[i]->Advance(elapsed[i]);
            }
        }
    }

    // ---- the dialogs and side entries the driver holds ----

    namespace
    {
        // More pages than any notification has: a chain that loops stops here.
        constexpr int32_t kMaxHeldPages = 64;
    }

    // Each with its notification's pages (the following ones hang on the
    // first, off the queue too) as the game writes its queue, in the order
    // they are answered.
    nlohmann::json HeadlessDriver::HeldScreens() const
    {
        nlohmann::json held = nlohmann::json::array();
        if (!m_Director)
            return held;
        const std::vector<mrt::Ref<jsonser::JsonConverter>> converters = m_Director->RecordConverters(false);
        for (const OpenScreen& screen : m_OpenScreens)
        {
            if (screen.held == Held::None || !screen.notification)
                continue;
            if (screen.held == Held::StopDialog)
            {
                // Its notification is the one at the front of the game's queue.
                held.push_back({{"kind", "queued dialog"}, {"framesLeft", screen.framesLeft}});
                continue;
            }
            auto pages = mrt::New<Game::Company::Notifications>();
            for (mrt::Ref<Game::Notification> page = screen.notification; page && pages->Count() < kMaxHeldPages; page = page->next)
                pages->Add(page);
            held.push_back({{"kind", screen.held == Held::SideEntry ? "side entry" : "dialog"},
                            {"framesLeft", screen.framesLeft},
                            {"pages", nlohmann::json::parse(jsonser::JsonConvert::SerializeObjectText(pages, converters))}});
        }
        return held;
    }

    bool HeadlessDriver::OpenDialogAgain(Game::GameUiController& ui, const mrt::Ref<Game::Notification>& n, int32_t framesLeft,
                                         std::vector<OpenScreen>& restored)
    {
        // Opened again as the game opened it; the dialog then waits the
        // frames it had left.
        const size_t before = m_OpenScreens.size();
        ui.OpenNotificationDialog(n, nullptr);
        if (m_OpenScreens.size() != before + 1)
            return false;
        restored.push_back(std::move(m_OpenScreens.back()));
        m_OpenScreens.pop_back();
        restored.back().framesLeft = framesLeft;
        return true;
    }

    void HeadlessDriver::RestoreHeldScreens(const nlohmann::json& held, bool pausedByInterface)
    {
        if (!held.is_array() || held.empty() || !m_Director)
            return;
        Game::GameDirector& d = *m_Director;
        auto* ui = dynamic_cast<Game::GameUiController*>(d.GameUiController.Get());
        const std::vector<mrt::Ref<jsonser::JsonConverter>> converters = d.RecordConverters(false);
        std::vector<OpenScreen> restored;
        bool dialog = false;
        for (const nlohmann::json& entry : held)
        {
            const std::string kind = entry.at("kind").get<std::string>();
            if (kind != "side entry" && kind != "dialog" && kind != "queued dialog")
                throw std::runtime_error("a held screen of an unknown kind: " + kind);
            const int32_t framesLeft = entry.at("framesLeft").get<int32_t>();
            if (framesLeft < 0 || framesLeft > kDialogFrames)
                throw std::runtime_error("a held screen's frames are out of range: " + std::to_string(framesLeft));
            if (kind == "queued dialog")
            {
                // The question the save left at the front of the queue, open
                // again as it was when the game was saved.
                Game::Company* company = d.Company.Get();
                if (!company || !company->notificationQueue || company->notificationQueue->Count() == 0 || !(*company->notificationQueue)[0])
                    throw std::runtime_error("a held dialog's notification is not at the front of the game's queue");
                const mrt::Ref<Game::Notification> n = (*company->notificationQueue)[0];
                if (ui && OpenDialogAgain(*ui, n, framesLeft, restored))
                {
                    RemoveFromQueue(company, n);
                    dialog = true;
                }
                continue;
            }
            const mrt::Ref<Game::Company::Notifications> pages =
                jsonser::JsonConvert::DeserializeObject<Game::Company::Notifications>(mrt::String::FromUtf8(entry.at("pages").dump()), converters);
            if (!pages || pages->Count() == 0 || !(*pages)[0])
                throw std::runtime_error("a held screen has no notification");
            for (int32_t i = 0; i < pages->Count(); ++i)
            {
                if (!(*pages)[i])
                    throw std::runtime_error("a held screen's page is empty");
                (*pages)[i]->EnsureButton();
                (*pages)[i]->next = i + 1 < pages->Count() ? (*pages)[i + 1] : nullptr;
            }
            const mrt::Ref<Game::Notification>& n = (*pages)[0];
            if (kind == "side entry")
                restored.push_back({OpenSideEntry(this, n), framesLeft, Held::SideEntry, n, nullptr});
            else if (ui && OpenDialogAgain(*ui, n, framesLeft, restored))
                dialog = true;
        }
        // A dialog that held the game paused: the load does not bring the
        // pause back (a record of an older driver says nothing, and every
        // dialog of its kind paused).
        if (dialog && pausedByInterface && !d.IsPausedByInterface)
            d.PauseGame(true);
        // Ahead of the screens the load brought back: they opened later.
        m_OpenScreens.insert(m_OpenScreens.begin(), std::make_move_iterator(restored.begin()), std::make_move_iterator(restored.end()));
    }

    void HeadlessDriver::ShowStopScreenAgain(const mrt::Ref<mrt::String>& state, bool fromSideEntry)
    {
        for (const OpenScreen& screen : m_OpenScreens)
            if (screen.state && mrt::String::Equals(screen.state, state))
                return;
        auto* ui = dynamic_cast<Game::GameUiController*>(m_Director->GameUiController.Get());
        Game::Company* company = m_Director->Company.Get();
        if (fromSideEntry)
        {
            // Opened again from the queue's front as its side entry opened it.
            if (!ui || !company || !company->notificationQueue || company->notificationQueue->Count() == 0 || !(*company->notificationQueue)[0])
                throw std::runtime_error("the notification of the screen the save stopped at is not at the front of the game's queue");
            const mrt::Ref<Game::Notification> n = (*company->notificationQueue)[0];
            RemoveFromQueue(company, n);
            m_Director->PauseGame(true);
            ui->OpenNotificationDialog(n, nullptr);
            return;
        }
        // The load comes back to a screen of the creation steps by itself;
        // one between games waits in the queue until the game next shows
        // it, where the saving run had it open.
        if (ui)
            ui->PresentQueuedNotifications(nullptr);
    }

    std::string HeadlessDriver::StateRecord(bool frameDecided) const
    {
        nlohmann::json r;
        r["kind"] = "vezoz driver record";
        r["seed"] = m_Options.seed;
        r["strategy"] = StrategyName(m_Options.strategy);
        if (const RandomState* state = GetGlobalRandom())
            r["engineRandom"] = {state->x, state->y, state->z, state->w};
        if (m_Root && m_Root->engineRandom && m_Root->engineRandom->IsSeeded())
            r["gameRandom"] = {{"seed", m_Root->engineRandom->seed}, {"draws", m_Root->engineRandom->draws}};
        r["guids"] = mrt::SeededGuidState();
        r["decisions"] = {{"week", m_Strategy.Draws().DrawWeek()}, {"draws", m_Strategy.Draws().DrawsInWeek()}};
        const std::optional<double> polishing = m_Strategy.PolishingSinceMs();
        r["polishingSinceMs"] = polishing ? nlohmann::json(*polishing) : nlohmann::json();
        r["idleSinceWeek"] = m_IdleSinceWeek;
        r["lastSpendWeek"] = m_LastSpendWeek;
        r["gamesStarted"] = m_GamesStarted;
        r["careerEndWeek"] = m_CareerEndWeek;
        r["finalScore"] = m_FinalScore;
        r["endDialogDue"] = m_EndDialogDue;
        r["frameDecided"] = frameDecided;
        if (m_LabelledByStop)
            r["labelBeforeStop"] = m_LabelBeforeStop ? nlohmann::json(Utf8(m_LabelBeforeStop)) : nlohmann::json();
        // The game's wall clock as it stood, and where its tickers last read
        // it: the frames after the load then bring the same steps of time.
        r["runSeconds"] = appshell::GetClockSeconds() - s_RunStartSeconds;
        if (m_Director)
            r["tickers"] = {{"lastMs", m_Director->LastTickerTimeMs},
                            {"started", m_Director->AreTickersStarted},
                            {"frameCounter", m_Director->FrameCounter},
                            {"lastFrameMs", m_Director->LastFrameTimeMs}};
        if (m_Director)
            r["figures"] = FigurePlayback(*m_Director);
        r["bubbles"] = BubbleFlights();
        r["heldScreens"] = HeldScreens();
        // Whether the open screens held the game paused: not every dialog
        // pauses it, and the load brings no pause back.
        if (m_Director)
            r["pausedByInterface"] = m_Director->IsPausedByInterface;
        // The hints seen in this data folder, kept across games: a folder
        // that played on after the save has seen more of them, and the
        // continued career would skip hints the saved one went on to show.
        if (m_Director && m_Director->Saves)
            if (const mrt::Ref<Game::TutorialRecord> seen = m_Director->Saves->GetTutorialRecord(); seen && seen->SeenHintIds)
            {
                nlohmann::json ids = nlohmann::json::array();
                for (const mrt::Ref<mrt::String>& id : *seen->SeenHintIds)
                    ids.push_back(id ? nlohmann::json(Utf8(id)) : nlohmann::json());
                r["seenHints"] = std::move(ids);
            }
        // The founder's letter comes once for every game of the data folder:
        // whether it had come by the save, as the seen hints.
        if (m_Director && m_Director->Saves)
            r["founderLetterShown"] = !mrt::String::IsNullOrEmpty(m_Director->Saves->Read(mrt::Str(Game::MessageCatalog::kFounderSwitchKey)));
        // The flow state held open for the stop: its notification waits at
        // the front of the queue.
        if (m_HoldsStopScreen && m_Options.stopAtWeek < 0 && StopMomentReplies(m_Options) == 0)
        {
            r["stopScreen"] = m_Options.stopAt;
            if (m_StopScreenFromSideEntry)
                r["stopScreenFromSideEntry"] = true;
        }
        return r.dump(1) + "\n";
    }

    bool HeadlessDriver::RestoreStateRecord(const std::string& text, std::string& error)
    {
        try
        {
            const nlohmann::json r = nlohmann::json::parse(text);
            if (r.value("kind", std::string()) != "vezoz driver record")
            {
                error = "it is not a driver record";
                return false;
            }
            const std::vector<uint32_t> engine = r.at("engineRandom").get<std::vector<uint32_t>>();
            if (engine.size() != 4)
            {
                error = "its engineRandom is not four words";
                return false;
            }
            const std::string guids = r.at("guids").get<std::string>();
            if (!guids.empty() && !mrt::RestoreSeededGuidState(guids))
            {
                error = "its guids are not a generator's state";
                return false;
            }
            if (RandomState* state = GetGlobalRandom())
                *state = RandomState{engine[0], engine[1], engine[2], engine[3]};
            if (r.contains("gameRandom"))
            {
                const int64_t draws = r.at("gameRandom").at("draws").get<int64_t>();
                if (draws < 0 || draws > Game::Company::kMaxReplayedDraws)
                {
                    error = "its gameRandom draws are out of range: " + std::to_string(draws);
                    return false;
                }
                if (m_Root && m_Root->engineRandom)
                    m_Root->engineRandom->Restore(r.at("gameRandom").at("seed").get<uint32_t>(), draws);
            }
            m_Strategy.Draws().RestoreDraws(r.at("decisions").at("week").get<int64_t>(), r.at("decisions").at("draws").get<uint64_t>());
            if (r.at("polishingSinceMs").is_number())
                m_Strategy.RestorePolishing(r.at("polishingSinceMs").get<double>());
            m_IdleSinceWeek = r.at("idleSinceWeek").get<int64_t>();
            m_LastSpendWeek = r.at("lastSpendWeek").get<int64_t>();
            m_GamesStarted = r.at("gamesStarted").get<int32_t>();
            m_CareerEndWeek = r.at("careerEndWeek").get<int32_t>();
            m_FinalScore = r.at("finalScore").get<double>();
            m_EndDialogDue = r.at("endDialogDue").get<bool>();
            m_FrameDecided = r.at("frameDecided").get<bool>();
            if (r.contains("labelBeforeStop") && m_Director && m_Director->Company)
            {
                const nlohmann::json& label = r.at("labelBeforeStop");
                m_Director->Company->label = label.is_string() ? mrt::String::FromUtf8(label.get<std::string>()) : nullptr;
            }
            if (m_Director && r.contains("figures"))
                RestoreFigurePlayback(*m_Director, r.at("figures"));
            if (m_Director && r.contains("bubbles"))
                RestoreBubbleFlights(*m_Director, r.at("bubbles"));
            if (r.contains("heldScreens"))
                RestoreHeldScreens(r.at("heldScreens"), r.value("pausedByInterface", true));
            if (r.contains("seenHints") && m_Director && m_Director->Saves)
                if (const mrt::Ref<Game::TutorialRecord> seen = m_Director->Saves->GetTutorialRecord(); seen && seen->SeenHintIds)
                {
                    const nlohmann::json& ids = r.at("seenHints");
                    if (!ids.is_array())
                    {
                        error = "its seenHints are not a list";
                        return false;
                    }
                    seen->SeenHintIds->Clear();
                    for (const nlohmann::json& id : ids)
                        seen->SeenHintIds->Add(id.is_string() ? mrt::String::FromUtf8(id.get<std::string>()) : nullptr);
                    m_Director->Saves->SavePersistentData();
                }
            if (r.contains("founderLetterShown") && m_Director && m_Director->Saves)
            {
                if (!r.at("founderLetterShown").is_boolean())
                {
                    error = "its founderLetterShown is not true or false";
                    return false;
                }
                const mrt::Ref<mrt::String> key = mrt::Str(Game::MessageCatalog::kFounderSwitchKey);
                if (r.at("founderLetterShown").get<bool>())
                    m_Director->Saves->SetBool(key, true);
                else if (!mrt::String::IsNullOrEmpty(m_Director->Saves->Read(key)))
                    m_Director->Saves->Write(key, mrt::Str(""), false);
            }
            if (r.contains("stopScreen") && m_Director)
                ShowStopScreenAgain(mrt::String::FromUtf8(r.at("stopScreen").get<std::string>()), r.value("stopScreenFromSideEntry", false));
            s_RunStartSeconds = appshell::GetClockSeconds() - r.at("runSeconds").get<double>();
            if (m_Director && r.contains("tickers"))
            {
                m_Director->LastTickerTimeMs = r.at("tickers").at("lastMs").get<double>();
                m_Director->AreTickersStarted = r.at("tickers").at("started").get<bool>();
                m_Director->FrameCounter = r.at("tickers").at("frameCounter").get<int32_t>();
                m_Director->LastFrameTimeMs = r.at("tickers").at("lastFrameMs").get<double>();
            }
            return true;
        }
        catch (const std::exception& e)
        {
            error = e.what();
            return false;
        }
    }

    // ---- run set-up ----

    bool ContinueGuidsOfRecord(const std::string& record)
    {
        const nlohmann::json r = nlohmann::json::parse(record, nullptr, false);
        if (!r.is_object() || !r.contains("guids") || !r["guids"].is_string())
            return false;
        return mrt::RestoreSeededGuidState(r["guids"].get<std::string>());
    }

    void SeedRandomSources(uint32_t seed, const mrt::Ref<Game::AppRoot>& root)
    {
        if (RandomState* state = GetGlobalRandom())
        {
            state->x = seed;
            state->y = state->x * 1812433253u + 1u;
            state->z = state->y * 1812433253u + 1u;
            state->w = state->z * 1812433253u + 1u;
        }
        if (root && root->engineRandom)
            root->engineRandom->Seed(seed);
        TallowinCommonCore::RandomSource::Seed(static_cast<int32_t>(seed & 0x7FFFFFFF));
        mrt::SeedNewGuids(seed);
    }

    void ReadGameTimeFromProcessClock(bool on)
    {
        s_RunStartSeconds = appshell::GetClockSeconds();
        Game::GameDate::SetLocalClock(on ? &RunNow : nullptr);
        Game::DirectorClock::ReadFrameTimeFromProcessClock(on);
    }

    namespace
    {
        std::string HashRecordText(const mrt::Ref<mrt::String>& text)
        {
            const std::string bytes = Utf8(text);
            uint8_t digest[32];
            appshell::Sha256(bytes.data(), bytes.size(), digest);
            static const char* const kHex = "0123456789abcdef";
            std::string hex;
            for (uint8_t b : digest)
            {
                hex += kHex[b >> 4];
                hex += kHex[b & 15];
            }
            return hex;
        }
    }

    namespace
    {
        // The converters the session's saving writes its record with (none for a session that is not the game's).
        std::vector<mrt::Ref<jsonser::JsonConverter>> RecordConvertersOf(Game::IGameSession& session)
        {
            Game::DirectorSaving* saving = Game::SessionParts::AreasOf(&session).saving;
            return saving ? saving->RecordConverters(false) : std::vector<mrt::Ref<jsonser::JsonConverter>>{};
        }
    }

    std::string HashCompanyRecord(Game::IGameSession& session)
    {
        const mrt::Ref<Game::Company> company = session.GetCompany();
        if (!company)
            return std::string(64, '0');
        return HashRecordText(jsonser::JsonConvert::SerializeObject(company->ToSaveData(), RecordConvertersOf(session)));
    }

    std::string HashSavedCompanyRecord(Game::IGameSession& session, const mrt::Ref<mrt::String>& saved)
    {
        if (mrt::String::IsNullOrEmpty(saved))
            return {};
        try
        {
            const std::vector<mrt::Ref<jsonser::JsonConverter>> converters = RecordConvertersOf(session);
            const mrt::Ref<Game::DirectorRecord> record = jsonser::JsonConvert::DeserializeObject<Game::DirectorRecord>(saved, converters);
            if (!record || !record->company)
                return {};
            return HashRecordText(jsonser::JsonConvert::SerializeObject(record->company, converters));
        }
        catch (...)
        {
            return {};
        }
    }
}
