/*
 * Feeds the sales board and the platform charts from the model's sales events. Each event first
 * asks ShowsCurrent; when the board is hidden or its cards are out of date, the event is dropped
 * and a refresh is left in the board's whenShown, which later rebuilds everything through
 * ShowCompany. That rebuild takes the same path as a first week, ShowValueEffect for cards and
 * FeedChart for charts. The chartFeeds map remembers for each platform how much of its history was
 * already passed on. The button answers at the end hand a card's clicks to the running game's UI.
 */
#include "game/ui/charts/SalesCards.h"

#include <algorithm>
#include <cmath>

#include "game/flow/AppRootStartup.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ModelRecords.h"
#include "game/flow/PanelServices.h"
#include "game/model/staff/Character.h"
#include "game/ui/GameUiController.h"
#include "game/ui/charts/PlatformChart.h"
#include "game/ui/charts/SalesChartBoard.h"
#include "game/ui/lists/RunningGame.h"
#include "game/model/DirectorSeams.h"
#include "game/model/staff/Character.h"
#include "managed/engine/Object.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/Resources.h"
#include "managed/engine/Scripting/Scene.h"

namespace Game
{
    namespace VE = VezozEngine;

    // The extra value beyond the window tells AddSeries and AddWeek that the oldest column has to
    // go; they then remove it from the list they were given, so it must not be the model's own.
    // With a window of 10, say, 25 values start at index 14 and give 11.
    mrt::Ref<mrt::List<double>> SalesCardsAnswer::LastWeeks(const mrt::Ref<mrt::List<double>>& values)
    {
        if (!values)
            return nullptr;
        auto copy = mrt::New<mrt::List<double>>();
        const int32_t from = std::max(0, values->Count() - (SalesChartBoard::kWeekWindow + 1));
        for (int32_t i = from; i < values->Count(); ++i)
            copy->Add((*values)[i]);
        return copy;
    }

    // Answers false also when it has just arranged a refresh, so the caller simply drops its
    // event: the refresh reads the company afresh and needs no queue of missed weeks.
    bool SalesCardsAnswer::ShowsCurrent()
    {
        if (!VE::Object::op_Implicit(board))
            return false;
        if (!stale && board->get_gameObject()->get_activeInHierarchy())
            return true;
        RefreshWhenShown();
        return false;
    }

    void SalesCardsAnswer::RefreshWhenShown()
    {
        stale = true;
        // One waiting hook is enough, because it looks up the company when it runs and not when it
        // is set.
        if (!VE::Object::op_Implicit(board) || board->whenShown)
            return;
        // The board stores this function and the answer holds the board, so a strong reference
        // here would keep both alive in a ring.
        const mrt::WeakRef<SalesCardsAnswer> self{mrt::Ref<SalesCardsAnswer>(this)};
        board->whenShown = [self] {
            const mrt::Ref<SalesCardsAnswer> answer = self.Lock();
            const mrt::Ref<IGameSession> running = RunningGame::Director();
            const mrt::Ref<Company> company = running ? running->GetCompany() : nullptr;
            if (!answer || !VE::Object::op_Implicit(answer->board))
                return;
            answer->stale = false;
            // Remembered so that ShowCompanyOnScreen leaves the same company alone; without a
            // company it becomes null and the next one counts as new.
            answer->shown = company;
            if (company)
                answer->ShowCompany(*company);
            else
                answer->board->Clear();
        };
    }

    void SalesCardsAnswer::ShowValueEffect(const mrt::Ref<SalesDisplayValues>& values)
    {
        if (!values || !ShowsCurrent())
            return;
        mrt::Ref<mrt::List<double>> weeks = LastWeeks(values->revenueHistory);
        if (!weeks)
            weeks = mrt::New<mrt::List<double>>();
        // Sales booked before any week was kept make the first week.
        if (weeks->Count() == 0 && values->cumulativeSales > 0 && values->cumulativeSales < values->salesPotential)
            weeks->Add(values->cumulativeSales);
        // One week goes through AddSingle, which animates the bar and the total; with none, no
        // card is made.
        if (weeks->Count() == 1)
            board->AddSingle(values->id, values->name, values->weeklyRevenue, values->weeklyRunningCost, values->chartPosition, values->unitsSold,
                             values->unitPrice, values->projectTermValue);
        else if (weeks->Count() > 1)
        {
            // A loaded entry's card counts its computed week as it did
            // before the save, as its detail does.
            double total = values->unitsSold;
            // The week's revenue is turned back into units: 950 with a term of 1.5 and a price of
            // 20 is 31.67, so 31 units join the total. A price of zero adds nothing, and a
            // missing, zero or negative term counts as 1.
            if (values->weeklyRevenue.HasValue() && values->unitPrice > 0)
            {
                const double term = values->projectTermValue.GetValueOrDefault(1.0);
                total += std::floor(values->weeklyRevenue.Value() / (term > 0 ? term : 1.0) / values->unitPrice);
            }
            board->AddSeries(values->id, values->name, weeks, LastWeeks(values->runningCostHistory), values->chartPosition, total, values->unitPrice);
        }
    }

    void SalesCardsAnswer::ShowTextEffect(const mrt::Ref<SalesDisplayValues>& values)
    {
        if (!values || !ShowsCurrent())
            return;
        board->AddWeek(values->id, values->weeklyRevenue, LastWeeks(values->revenueHistory), LastWeeks(values->runningCostHistory), values->unitsSold,
                       values->unitPrice, values->chartPosition, values->projectTermValue);
    }

    void SalesCardsAnswer::ShowEffectFor(const mrt::Ref<mrt::String>& id, bool animated)
    {
        if (!ShowsCurrent())
            return;
        DropChart(id);
        board->Remove(id, animated);
    }

    void SalesCardsAnswer::ShowOnStage(Platform* platform)
    {
        if (platform && ShowsCurrent())
            FeedChart(*platform);
    }

    void SalesCardsAnswer::HighlightOnStage(Platform* platform)
    {
        if (platform && ShowsCurrent())
            DropChart(platform->id);
    }

    // The first feed builds a record from the end of the history; later ones append the weeks
    // added since, or refresh the last week when none was added. The record object stays the same
    // between calls, and DropChart hands that same object to the charts for removal.
    void SalesCardsAnswer::FeedChart(const Platform& platform)
    {
        if (!VE::Object::op_Implicit(charts) || !platform.id || !platform.SalesHistoryB || platform.SalesHistoryB->Count() == 0)
            return;
        const mrt::List<double>& history = *platform.SalesHistoryB;
        const double support = platform.SupportScore.HasValue() ? platform.SupportScore.Value() : 0.0;
        ChartFeed& feed = chartFeeds[mrt::ToUtf8(platform.id)];
        if (!feed.record)
        {
            // The weeks before the first feed show what was reached; what
            // was left of them is not kept, only the current week's.
            feed.record = mrt::New<PlatformSalesRecord>();
            feed.record->id = platform.id;
            feed.record->secondValues = mrt::New<mrt::List<double>>();
            for (int32_t i = std::max(0, history.Count() - SalesChartBoard::kWeekWindow); i < history.Count(); ++i)
            {
                feed.record->weeklyValues->Add(history[i]);
                feed.record->secondValues->Add(i + 1 == history.Count() ? support : 0.0);
            }
            // Counts the whole history, not just the weeks copied, because it is the index of the
            // next week to read: after 30 weeks the next call starts at history[30].
            feed.weeksSeen = history.Count();
            feed.record->lifecycleFigure = platform.SupportScore;
            charts->AddWeek(feed.record);
            return;
        }
        PlatformSalesRecord& record = *feed.record;
        record.lifecycleFigure = platform.SupportScore;
        record.runningSecondValue = support;
        if (history.Count() > feed.weeksSeen)
        {
            for (int32_t i = feed.weeksSeen; i < history.Count(); ++i)
                record.weeklyValues->Add(history[i]);
            feed.weeksSeen = history.Count();
            charts->AddWeek(feed.record);
        }
        else
            charts->UpdateLast(feed.record);
    }

    void SalesCardsAnswer::DropChart(const mrt::Ref<mrt::String>& id)
    {
        if (!id)
            return;
        const auto found = chartFeeds.find(mrt::ToUtf8(id));
        if (found == chartFeeds.end())
            return;
        if (VE::Object::op_Implicit(charts))
            charts->Remove(found->second.record);
        chartFeeds.erase(found);
    }

    void SalesCardsAnswer::ShowCompany(const Company& company)
    {
        if (!VE::Object::op_Implicit(board))
            return;
        // Cards, feeds and charts are emptied together: a feed left over would make FeedChart
        // append to a record the charts no longer show.
        board->Clear();
        chartFeeds.clear();
        if (VE::Object::op_Implicit(charts))
            charts->ClearAll();
        // Must come before the loops: ShowValueEffect asks ShowsCurrent, which would refuse each
        // card and arm another refresh while stale is true.
        stale = false;
        if (company.ownPlatforms)
            for (const mrt::Ref<Platform>& platform : *company.ownPlatforms)
                if (platform && platform->IsCustom && !platform->Discontinued && platform->SalesTotal > 0)
                {
                    ShowValueEffect(SalesDisplayValues::OfPlatform(*platform, platform->StartSize * 1000000 * SalesChartBoard::kPlatformDivisor));
                    FeedChart(*platform);
                }
        // A game that has reached its units limit gets no card even while salesEnded is still
        // false.
        if (company.releasedGames)
            for (const mrt::Ref<GameProject>& game : *company.releasedGames)
                if (game && !game->salesEnded && game->unitsSold < game->unitsLimit)
                    ShowValueEffect(SalesDisplayValues::OfGame(*game));
    }

    namespace
    {
        // The scene's board, also while the screen that holds it is stored
        // inactive (prefabs and other assets left out).
        mrt::Ref<SalesChartBoard> SceneBoard()
        {
            if (const mrt::Ref<SalesChartBoard> board = VE::Object::FindObjectOfType<SalesChartBoard>())
                return board;
            if (const auto all = VE::Resources::FindObjectsOfTypeAll<SalesChartBoard>())
                for (const mrt::Ref<SalesChartBoard>& board : *all)
                    if (VE::Object::op_Implicit(board) && board->get_gameObject()->get_scene().IsValid())
                        return board;
            return nullptr;
        }
    }

    void SalesCardsAnswer::Register(RootPanelHost& host)
    {
        const mrt::Ref<SalesChartBoard> board = SceneBoard();
        // A second call leaves the answer in place; another kind of ISalesDisplay does not count
        // as registered.
        if (!board || mrt::As<SalesCardsAnswer>(host.FindPanel(mrt::TypeOf<ISalesDisplay>::Get())))
            return;
        if (!host.FindPanel(mrt::TypeOf<SalesChartBoard>::Get()))
            host.Register(board, mrt::TypeOf<SalesChartBoard>::Get());
        if (!board->actions)
            board->actions = mrt::New<SalesCardActionsAnswer>();
        auto answer = mrt::New<SalesCardsAnswer>();
        answer->board = board;
        // Without this component on the board's object charts stays null, and the chart calls are
        // skipped.
        answer->charts = board->get_gameObject()->GetComponent<PlatformChartController>();
        if (!board->actions)
            board->actions = mrt::New<SalesCardActionsAnswer>();
        host.Register(answer, mrt::TypeOf<ISalesDisplay>::Get());
    }

    void SalesCardsAnswer::ShowCompanyOnScreen(const mrt::Ref<Company>& company)
    {
        const mrt::Ref<IPanelHost> panels = RunningGame::Panels();
        if (!company || !panels)
            return;
        const mrt::Ref<SalesCardsAnswer> answer = mrt::As<SalesCardsAnswer>(panels->FindPanel(mrt::TypeOf<ISalesDisplay>::Get()));
        // If the company shown last is gone, the weak reference locks to null and so differs too.
        // Nothing is drawn here; the board does it in its next Update.
        if (answer && answer->shown.Lock() != company)
            answer->RefreshWhenShown();
    }

    bool SalesCardActionsAnswer::IsFollowUpCandidate(GameProject* game)
    {
        const mrt::Ref<IGameSession> director = RunningGame::Director();
        const mrt::Ref<Company> company = director ? director->GetCompany() : nullptr;
        return game && company && game->CanGetFollowUpWork(*company);
    }

    // Passes the id on to ConfirmWithdrawal and changes no card itself; without a UI nothing
    // happens.
    void SalesCardActionsAnswer::StartFollowUp(const mrt::Ref<mrt::String>& id)
    {
        if (const mrt::Ref<GameUiController> ui = RunningGame::Ui())
            ui->ConfirmWithdrawal(id);
    }

    void SalesCardActionsAnswer::StartStaffFollowUp(const mrt::Ref<mrt::String>& id, Character* member, bool resume)
    {
        if (const mrt::Ref<GameUiController> ui = RunningGame::Ui(); ui && member)
            ui->StartGameAnalysis(id, mrt::RefTo(member), resume);
    }

    void RegisterSalesCardsClasses(mrt::Assembly& assembly)
    {
        assembly.Register<SalesCardsAnswer>("Game", "SalesCardsAnswer");
        assembly.Register<SalesCardActionsAnswer>("Game", "SalesCardActionsAnswer");
    }
}
