#include "game/ui/charts/SalesCards.h"

#include <algorithm>

#include "game/flow/AppRootStartup.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ModelRecords.h"
#include "game/flow/AppRoot.h"
#include "game/flow/GameDirector.h"
#include "game/model/staff/Character.h"
#include "game/ui/GameUiController.h"
#include "game/ui/charts/SalesChartBoard.h"
#include "managed/engine/Object.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/Resources.h"
#include "managed/engine/Scripting/Scene.h"

namespace Game
{
    namespace VE = VezozEngine;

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
        if (!VE::Object::op_Implicit(board) || board->whenShown)
            return;
        const mrt::WeakRef<SalesCardsAnswer> self{mrt::Ref<SalesCardsAnswer>(this)};
        board->whenShown = [self] {
            const mrt::Ref<SalesCardsAnswer> answer = self.Lock();
            const mrt::Ref<AppRoot>& root = AppRoot::Get();
            const mrt::Ref<Company> company = root && root->Director ? root->Director->GetCompany() : nullptr;
            if (!answer || !VE::Object::op_Implicit(answer->board))
                return;
            answer->stale = false;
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
        if (weeks->Count() == 1)
            board->AddSingle(values->id, values->name, values->weeklyRevenue, values->weeklyRunningCost, values->chartPosition, values->unitsSold,
                             values->unitPrice, values->projectTermValue);
        else if (weeks->Count() > 1)
            board->AddSeries(values->id, values->name, weeks, LastWeeks(values->runningCostHistory), values->chartPosition, values->unitsSold,
                             values->unitPrice);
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
        if (ShowsCurrent())
            board->Remove(id, animated);
    }

    void SalesCardsAnswer::ShowCompany(const Company& company)
    {
        if (!VE::Object::op_Implicit(board))
            return;
        board->Clear();
        stale = false;
        if (company.ownPlatforms)
            for (const mrt::Ref<Platform>& platform : *company.ownPlatforms)
                if (platform && platform->IsCustom && !platform->Discontinued && platform->SalesTotal > 0)
                    ShowValueEffect(SalesDisplayValues::OfPlatform(*platform, platform->StartSize * 1000000 * SalesChartBoard::kPlatformDivisor));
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
        if (!board || mrt::As<SalesCardsAnswer>(host.FindPanel(mrt::TypeOf<ISalesDisplay>::Get())))
            return;
        if (!host.FindPanel(mrt::TypeOf<SalesChartBoard>::Get()))
            host.Register(board, mrt::TypeOf<SalesChartBoard>::Get());
        if (!board->actions)
            board->actions = mrt::New<SalesCardActionsAnswer>();
        auto answer = mrt::New<SalesCardsAnswer>();
        answer->board = board;
        host.Register(answer, mrt::TypeOf<ISalesDisplay>::Get());
    }

    void SalesCardsAnswer::ShowCompanyOnScreen(const mrt::Ref<Company>& company)
    {
        const mrt::Ref<AppRoot>& root = AppRoot::Get();
        if (!company || !root || !root->Panels)
            return;
        const mrt::Ref<SalesCardsAnswer> answer = mrt::As<SalesCardsAnswer>(root->Panels->FindPanel(mrt::TypeOf<ISalesDisplay>::Get()));
        if (answer && answer->shown.Lock() != company)
            answer->RefreshWhenShown();
    }

    namespace
    {
        // The running game's controller, as the root's director holds it.
        GameUiController* RunningController()
        {
            const mrt::Ref<AppRoot>& root = AppRoot::Get();
            auto* director = root ? dynamic_cast<GameDirector*>(root->Director.Get()) : nullptr;
            return director ? dynamic_cast<GameUiController*>(director->GameUiController.Get()) : nullptr;
        }
    }

    bool SalesCardActionsAnswer::IsFollowUpCandidate(GameProject* game)
    {
        const mrt::Ref<AppRoot>& root = AppRoot::Get();
        const mrt::Ref<Company> company = root && root->Director ? root->Director->GetCompany() : nullptr;
        return game && company && game->CanGetFollowUpWork(*company);
    }

    void SalesCardActionsAnswer::StartFollowUp(const mrt::Ref<mrt::String>& id)
    {
        if (GameUiController* controller = RunningController())
            controller->ConfirmWithdrawal(id);
    }

    void SalesCardActionsAnswer::StartStaffFollowUp(const mrt::Ref<mrt::String>& id, Character* member, bool resume)
    {
        if (GameUiController* controller = RunningController(); controller && member)
            controller->StartGameAnalysis(id, mrt::RefTo(member), resume);
    }

    void RegisterSalesCardsClasses(mrt::Assembly& assembly)
    {
        assembly.Register<SalesCardsAnswer>("Game", "SalesCardsAnswer");
        assembly.Register<SalesCardActionsAnswer>("Game", "SalesCardActionsAnswer");
    }
}
