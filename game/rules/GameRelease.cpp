// Game release and discard: the weekly processor closes the game in
// development, either releasing it (reviews, sales, the first-release and
// third-release consequences, the contract's verdict) or shelving it.

#include "game/rules/WeeklyProcessor.h"

#include "Platform/ManagedRuntime/MathLib.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/staff/Character.h"
#include "game/rules/ReviewCalculator.h"
#include "game/rules/SalesSimulator.h"
#include "game/rules/TutorialController.h"
#include "game/model/company/ReleaseSeams.h"

namespace Game
{
    namespace
    {
        mrt::Ref<mrt::String> Fixed(const char16_t* text) { return mrt::String::New(text); }

        // Both callers begin with this, so the exception leaves the company untouched. The
        // returned reference also keeps the project alive after they clear currentProject.
        mrt::Ref<GameProject> RequireProject(Company* company)
        {
            if (!company->currentProject)
                mrt::Throw<mrt::InvalidOperationException>(WeeklyProcessor::kNoCurrentProject);
            return company->currentProject;
        }

        // The company remembers who worked on which area for the next game.
        void RememberAssignments(Company* company, const GameProject& project)
        {
            // A fresh dictionary, so later changes to the project's own assignments do not reach
            // the remembered ones.
            auto copy = mrt::New<TextDictionary>();
            for (const auto& [area, member] : *project.details->AreaAssignments)
                copy->Add(area, member);
            company->progress->LastAreaAssignments = copy;
        }

        // The project carries an event's deal: the event with a release
        // handler settles it (the investor's repayment); without one the
        // director's callback is asked, and an unset callback is skipped with
        // a warning.
        void CloseProjectView(WeeklyProcessor& self, GameProject* project, double weeksAhead)
        {
            // The search runs in registration order and stops at the first event with a release
            // handler, so at most one handler runs per closed project. A null list, source or
            // event is passed over.
            const mrt::Ref<mrt::List<mrt::Ref<IEventSource>>> sources = self.EventRegistrations;
            for (int32_t i = 0; sources && i < sources->Count(); ++i)
            {
                const mrt::Ref<IEventSource> source = (*sources)[i];
                const mrt::Ref<mrt::List<mrt::Ref<GameEvent>>> events = source ? source->GetEvents() : nullptr;
                if (events)
                    for (const mrt::Ref<GameEvent>& e : *events)
                        if (e && e->OnProjectReleased)
                        {
                            e->OnProjectReleased(project, weeksAhead);
                            return;
                        }
            }
            const mrt::Ref<IReleaseDirector> director = self.ReleaseDirector.Lock();
            // False means that no callback took the call; like an expired director, it leads to
            // the warning below.
            if (director && director->InvokeProjectClosed(project, weeksAhead))
                return;
            if (self.Log)
                self.Log->Warning(mrt::Str(WeeklyProcessor::kProjectClosedUnset));
        }
    }

    // Order matters here: the review and the sales set-up come first, then the game moves from
    // currentProject to releasedGames, and last come the steps that depend on its score or its
    // release week.
    void WeeklyProcessor::ReleaseGame(Company* company)
    {
        const mrt::Ref<GameProject> p = RequireProject(company);
        if (Reporter)
            Reporter->Report(Director, Fixed(kReleaseStartedEvent));

        p->state = ProjectState::Released;
        // The release falls on the next whole week: week 12.4 gives 13, and week 12.0 gives 13 as
        // well. It therefore lies more than 0 and at most 1 week ahead.
        p->releaseWeek = static_cast<int32_t>(mrt::Math::Floor(company->week)) + 1;
        // Only members with an id and an entry in the project's contributions gain anything; the
        // id is tested first so that no null key is looked up.
        for (const mrt::Ref<Character>& member : *company->staff)
            if (member->id && p->details->contributions->ContainsKey(member->id))
                member->condition->extraValue += p->GetContributionShare(member);

        if (Tutorial)
            Tutorial->ShowHintNumber(9);
        // The reviewer is handed only the company. At this point currentProject still holds the
        // game and releasedGames does not, which the trend's new-topic test also relies on.
        Reviews.Lock()->ReviewGame(company);
        Sales.Lock()->SetUpRelease(mrt::RefTo(company), p);

        // True only for the first release, because the game joins the list further down. Moving
        // that Add above this test would lose the first-release rewards.
        if (company->releasedGames->Count() == 0)
        {
            company->firstReleaseDone = true;
            for (const mrt::Ref<ResearchItem>& item : {Registry->FirstReleaseItemA, Registry->FirstReleaseItemB})
                if (item)
                    company->availableResearch->Add(item);
            // The first argument is the wait until release plus 1.4 weeks: at week 12.4 it is 0.6
            // + 0.4 + 1 = 2.0. It stays above 1.4 and at most 2.4.
            if (Tutorial)
                Tutorial->ShowHint10((p->releaseWeek - company->week) + 0.4 + 1, company->progress->LevelChainOpen);
        }
        company->releasedGames->Add(p);
        if (Registry)
            Registry->GrantReleaseFeatures(company);
        OpenStaffCommands(*company);

        const mrt::Ref<IReleaseDirector> director = ReleaseDirector.Lock();
        // The count includes the game just added, so the third release is the first to qualify,
        // and later ones do too while ReleaseNoticesOff stays false.
        if (!company->progress->ReleaseNoticesOff && company->releasedGames->Count() >= 3 && director)
            director->ScheduleReleaseNotice(company, p.Get());

        RememberAssignments(company, *p);
        company->currentProject = nullptr;

        if (director)
        {
            const mrt::Ref<mrt::String> category = director->GetActiveContractCategory();
            // The argument is true when the contract was missed: a score of 6 against a minimum of
            // 7 passes true, while a score equal to the minimum passes false.
            if (category && category->View() == kProjectContractCategory)
                director->CompleteContract(p->score < director->GetActiveContractMinimumScore());
        }

        // Only a project with an event amount has a deal to settle. The handler gets the remaining
        // wait, for example 0.6 when week 12.4 leads to release week 13.
        if (p->details->EventAmount.HasValue())
            CloseProjectView(*this, p.Get(), p->releaseWeek - company->week);

        if (p->name && p->name->View() == kSpecialGameNameA)
            company->progress->NamedGameFlagA = true;
        if (p->name && p->name->View() == kSpecialGameNameB)
            company->progress->NamedGameFlagB = true;

        if (Reporter)
            Reporter->Report(Director, Fixed(kReleaseFinishedEvent));
    }

    // Flags are only switched on here, never off, so running this at every release is harmless and
    // picks up a larger office. Level 3 adds the lab actions; level 4 adds both these and the
    // upgrades.
    void WeeklyProcessor::OpenStaffCommands(Company& company)
    {
        company.staffCommandsOn = true;
        if (CompanyProgress* progress = company.progress.Get())
        {
            progress->extraCommandOn = true;
            progress->StaffResearchActionsOpen = true;
            if (company.officeLevel >= 3)
                progress->StaffLabActionsOpen = true;
            // The specialist courses need the top office.
            if (company.officeLevel >= 4)
                progress->StaffUpgradesOpen = true;
        }
    }

    // Shelving shares the closing steps of a release but skips reviews, sales and rewards. The
    // game goes to otherGames, so it does not count towards the first or third release.
    void WeeklyProcessor::DiscardGame(Company* company)
    {
        const mrt::Ref<GameProject> p = RequireProject(company);
        company->otherGames->Add(p);
        RememberAssignments(company, *p);
        company->currentProject = nullptr;
        if (const mrt::Ref<IReleaseDirector> director = ReleaseDirector.Lock())
        {
            const mrt::Ref<mrt::String> category = director->GetActiveContractCategory();
            // A shelved game counts as a missed contract, the same value a release passes for too
            // low a score.
            if (category && category->View() == kProjectContractCategory)
                director->CompleteContract(true);
        }
        // There is no release to wait for, so the deal is settled with zero weeks ahead.
        if (p->details->EventAmount.HasValue())
            CloseProjectView(*this, p.Get(), 0);
    }
}
