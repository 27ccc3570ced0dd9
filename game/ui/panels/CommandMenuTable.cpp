/*
 * Holds the command menu's two tables and the tests that decide which commands are on offer. Each
 * row carries plain function pointers: its offer test reads only the CommandMenuFacts it is given,
 * and its run column names the MainCommandActions method for a tap. Since a row's position doubles
 * as its button and its index, the build checks the order and length of both tables. Callers reach
 * the rows through the two spans at the end.
 */
#include "game/ui/panels/CommandMenuTable.h"

#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/staff/Character.h"
#include "game/ui/UiStates.h"
#include "game/ui/panels/MainCommandActions.h"

namespace Game
{
    // File-local names sit in a namespace of their own: jumbo batches share
    // one unnamed namespace.
    namespace
    {
    namespace CommandMenuTableFile
    {
        using Facts = CommandMenuFacts;
        using Actions = MainCommandActions;
        using States = UiStateNames;

        // Never yields LeftOut; the mode rows that need it return it themselves.
        constexpr CommandOffer Offered(bool shown) { return shown ? CommandOffer::Shown : CommandOffer::Hidden; }

        // Matches by object or by equal Id, so a second object for the same research item still
        // counts as held. A missing list or item counts as not held, which keeps the command
        // hidden.
        bool Holds(const mrt::Ref<Company::ResearchItems>& items, const mrt::Ref<ResearchItem>& item)
        {
            if (!items || !item)
                return false;
            for (const mrt::Ref<ResearchItem>& entry : *items)
                if (entry && (entry == item || mrt::String::Equals(entry->Id, item->Id)))
                    return true;
            return false;
        }

        // Between games, with a free member: where a new piece of work starts.
        bool FreeForWork(const Facts& f) { return f.companyCommands && f.idle; }

        // One suitable game is enough, so the search stops at the first. A missing list of
        // released games gives false.
        bool CanFollowUpAGame(const Company& company)
        {
            if (company.releasedGames)
                for (const mrt::Ref<GameProject>& game : *company.releasedGames)
                    if (game && game->CanGetFollowUpWork(company))
                        return true;
            return false;
        }

        // Gives the offer only while it can still be accepted, otherwise null. The expiry moment
        // itself is already too late: an offer that expires at 5000 is live at 4999 ms and gone at
        // 5000 ms.
        const WorkOffer* LiveOffer(const Facts& f)
        {
            const WorkOffer* offer = f.progress ? f.progress->offer.Get() : nullptr;
            return offer && offer->offerExpiry > f.elapsedMs ? offer : nullptr;
        }

        // The rows follow the order of MainCommand. Their tests check companyCommands or
        // memberAvailable first and then use company or member without a null check, so whoever
        // fills the facts may set those flags only when the pointers are set too. The data and
        // progress pointers may be null and are checked in the rows that read them.
        constexpr CommandRow<MainCommand> kMainRows[] = {
            {MainCommand::Project, u"command_project", u"command_icon_project", States::ProjectBoost,
             [](const Facts& f) {
                 // Asks for a pending project instead of an idle company, unlike the rows that
                 // start new work through FreeForWork.
                 return Offered(f.companyCommands && f.company->IsProjectPending() && f.data &&
                                Holds(f.company->researched, f.data->d(Designated::GameAnalysis)));
             },
             nullptr, &Actions::OnProjectCommand},
            {MainCommand::NewGame, u"command_new_game", u"command_icon_new_game", States::GameCreation,
             [](const Facts& f) { return Offered(FreeForWork(f)); }, nullptr, &Actions::OnNewGameCommand},
            {MainCommand::Sequel, u"command_sequel", u"command_icon_sequel", States::GamePicker,
             [](const Facts& f) {
                 // The research alone is not enough: with no game left to follow up, the picker
                 // would have nothing to list.
                 return Offered(FreeForWork(f) && f.data && Holds(f.company->researched, f.data->f(Feature::Sequels)) &&
                                f.company->GetUnfollowedGames()->Count() > 0);
             },
             nullptr, &Actions::OnSequelCommand},
            {MainCommand::Expansion, u"command_expansion", u"command_icon_expansion", States::GamePicker,
             [](const Facts& f) {
                 // Built like the sequel's test, but it counts the games on sale, so a game taken
                 // off sale no longer keeps this command open.
                 return Offered(FreeForWork(f) && f.data && Holds(f.company->researched, f.data->d(Designated::ExpansionPacks)) &&
                                f.company->GetGamesOnSale()->Count() > 0);
             },
             nullptr, &Actions::OnExpansionCommand},
            {MainCommand::Item, u"command_item", u"command_icon_item", States::DesignBudget,
             [](const Facts& f) { return Offered(FreeForWork(f) && f.company->HasResearchedAdvancedDevelopment()); }, nullptr,
             &Actions::OnItemCommand},
            {MainCommand::ChoiceA, u"command_choice_a", u"command_icon_choice_a", States::ResearchChoice,
             [](const Facts& f) { return Offered(FreeForWork(f) && f.progress && f.progress->extraCommandOn); }, nullptr, &Actions::OnChoiceCommandA},
            {MainCommand::ChoiceB, u"command_choice_b", u"command_icon_choice_b", States::PresetPicker,
             [](const Facts& f) { return Offered(FreeForWork(f) && f.progress && f.progress->extensionBOpen); }, nullptr, &Actions::OnChoiceCommandB},
            {MainCommand::Office, u"command_office", u"command_icon_office", States::Office,
             [](const Facts& f) { return Offered(f.companyCommands && f.company->officeLevel > 1); }, nullptr, &Actions::OnOfficeCommand},
            {MainCommand::ReleasedGames, u"command_released_games", u"command_icon_released_games", States::GamePicker,
             [](const Facts& f) { return Offered(f.companyCommands && f.company->releasedGames && f.company->releasedGames->Count() > 0); }, nullptr,
             &Actions::OnReleasedGamesCommand},
            {MainCommand::AcceptOffer, u"command_accept_offer", u"command_icon_accept_offer", nullptr,
             [](const Facts& f) { return Offered(f.memberAvailable && LiveOffer(f)); },
             [](const Facts& f) {
                 // Reads the offer without LiveOffer's expiry test, because the debug switch can
                 // show this row while it is hidden. The caption may then carry an expired offer's
                 // value, and it gets an empty string when there is no offer at all.
                 const WorkOffer* offer = f.progress ? f.progress->offer.Get() : nullptr;
                 return offer ? TextFormat::ShortNumber(offer->offerValue) : mrt::String::Empty();
             },
             &Actions::OnAcceptOfferCommand},
            {MainCommand::StaffTask, u"command_staff_task", u"command_icon_staff_task", States::StaffResearch,
             [](const Facts& f) { return Offered(f.memberAvailable && f.company->staffCommandsOn && f.member->state == StaffState::Idle); }, nullptr,
             &Actions::OnStaffTaskCommand},
            {MainCommand::ReleasedGameWork, u"command_released_game_work", u"command_icon_released_game_work", States::GamePicker,
             [](const Facts& f) { return Offered(f.memberAvailable && CanFollowUpAGame(*f.company)); }, nullptr, &Actions::OnReleasedGameWorkCommand},
            {MainCommand::StaffDetails, u"command_staff_details", u"command_icon_staff_details", States::StaffList,
             [](const Facts& f) { return Offered(f.memberAvailable && f.company->officeLevel > 1); }, nullptr, &Actions::OnStaffDetailsCommand},
            {MainCommand::SendToRest, u"command_send_to_rest", u"command_icon_send_to_rest", nullptr,
             [](const Facts& f) {
                 // The condition may be missing, so it is tested before needsVacation is read.
                 return Offered(f.memberAvailable && f.company->officeLevel >= 2 && f.member->condition && f.member->condition->needsVacation);
             },
             nullptr, &Actions::OnSendToRestCommand},
            {MainCommand::Dismiss, u"command_dismiss", u"command_icon_dismiss", States::StaffDismissal,
             [](const Facts& f) { return Offered(f.member && !mrt::String::Equals(f.member->id, mrt::Str(Company::kFounderId))); }, nullptr,
             &Actions::OnDismissCommand},
            // Engines are built between games, once the development research
            // has made their parts buildable.
            {MainCommand::BuildEngine, u"command_build_engine", u"command_icon_build_engine", States::FeatureBuild,
             [](const Facts& f) { return Offered(FreeForWork(f) && f.company->HasResearchedAdvancedDevelopment()); }, nullptr,
             &Actions::OnBuildEngineCommand},
        };

        // A running job can only be cancelled; the offers wait until it ends.
        constexpr CommandRow<ModeCommand> kModeRows[] = {
            {ModeCommand::CancelJob, u"command_cancel_job", u"command_icon_cancel_job", nullptr,
             [](const Facts& f) { return Offered(f.jobRunning); }, nullptr, &Actions::OnCancelJobCommand},
            // The same offers the job list shows: the contract board's.
            {ModeCommand::JobList, u"command_job_list", u"command_icon_job_list", States::JobOffer,
             [](const Facts& f) {
                 // LeftOut rather than Hidden, so that not even the debug switch shows the job
                 // list beside a running job. It also returns before jobsOffered is read, which is
                 // filled only while no job runs.
                 if (f.jobRunning)
                     return CommandOffer::LeftOut;
                 return Offered(f.jobsOffered);
             },
             nullptr, &Actions::OnJobListCommand},
            {ModeCommand::SideJob, u"command_side_job", u"command_icon_side_job", States::JobOffer,
             [](const Facts& f) {
                 if (f.jobRunning)
                     return CommandOffer::LeftOut;
                 // HasValue has to come first, as there may be no work mode. Only mode 0 passes:
                 // with workMode 1 the command stays hidden even when sideJobOpen is true.
                 const bool firstSlot = f.workMode.HasValue() && f.workMode.Value() == 0;
                 return Offered(firstSlot && f.sideJobOpen);
             },
             nullptr, &Actions::OnSideJobCommand},
        };

        // A row's position is its button and the index a tap runs it by.
        template <class Id, size_t N>
        consteval bool InButtonOrder(const CommandRow<Id> (&rows)[N])
        {
            // Compares each id's number with its position. If the NewGame and Sequel rows were
            // swapped, position 1 would hold id 2 and the build would stop, instead of the button
            // running the wrong command.
            for (size_t i = 0; i < N; ++i)
                if (static_cast<size_t>(rows[i].id) != i)
                    return false;
            return true;
        }
        // A new main command needs its enumerator, its row at the same position and a higher
        // kMainCommandCount, all in one change; with 17 rows and a count of 16 this fails to
        // compile.
        static_assert(InButtonOrder(kMainRows) && std::size(kMainRows) == MainCommandActions::kMainCommandCount);
        // The same check for the three mode commands.
        static_assert(InButtonOrder(kModeRows) && std::size(kModeRows) == MainCommandActions::kModeCommandCount);
    }
    }

    // The span points into a constant table that lives as long as the program, so callers can keep
    // it without copying the rows.
    std::span<const CommandRow<MainCommand>> MainCommandRows() { return CommandMenuTableFile::kMainRows; }
    std::span<const CommandRow<ModeCommand>> ModeCommandRows() { return CommandMenuTableFile::kModeRows; }
}
