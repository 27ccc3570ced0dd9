// The director's contract handling: accepting an offer, fixing a new game
// project to it, the advance refund, the time limit and completion.
#include "game/flow/DirectorContracts.h"

#include "game/flow/AreaLink.h"
#include "game/flow/ContractBoard.h"
#include "game/flow/DirectorCreation.h"

#include <algorithm>
#include <cmath>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/flow/UiFacade.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/model/data/SaveConversion.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/Topic.h"
#include "game/rules/Contracts.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/ReleaseSeams.h"

namespace Game
{
    namespace
    {
        // Runs one accepted contract at a time, from offer to completion or refund. AcceptContract
        // stores a copy as the active contract and then splits: a project contract is paid up
        // front and enters the creation steps, which call back to fix the new project to it, while
        // a work contract is measured by counters that UpdateContractTime checks against the time
        // limit. CompleteContract closes either kind through the provider that offered it. The
        // state record holds the active contract, and the work counters are a cache beside it,
        // rebuilt when the contract changes.
        constexpr double kSmallestDouble = 5e-324;
        // A contract without a category counts as a work contract, since the null check comes
        // before the comparison.
        bool IsProjectContract(const Contract& c)
        {
            return c.Category && c.Category->View() == WeeklyProcessor::kProjectContractCategory;
        }
        // The first match wins, null entries are skipped, and a null list or an unknown id gives
        // null. A caller that must not store an empty result has to test for it.
        template <class T> mrt::Ref<T> FirstWithId(const mrt::Ref<mrt::List<mrt::Ref<T>>>& list, const mrt::Ref<mrt::String>& id)
        {
            if (list)
                for (const mrt::Ref<T>& x : *list)
                    if (x && mrt::String::Equals(x->id, id))
                        return x;
            return nullptr;
        }
    }

    // What the release asks of the director: the running contract, its
    // completion and the release notice. The contracts own it; it holds the
    // director weakly, and reaches the contracts only while the director lives.
    class DirectorReleaseLink final : public IReleaseDirector
    {
        MRT_CLASS(DirectorReleaseLink, IReleaseDirector)
    public:
        // Weak, because the director's contracts own this link and a strong reference back would
        // close a cycle.
        mrt::WeakRef<IGameSession> owner;
        // A plain pointer that keeps nothing alive; it is used only after owner has been locked.
        DirectorContracts* area = nullptr;
        mrt::Ref<mrt::String> GetActiveContractCategory() override
        {
            // The strong reference in d lasts to the end of the call, so the director cannot go
            // away between the check and the use of area.
            const mrt::Ref<IGameSession> d = owner.Lock();
            return d ? area->GetActiveContractCategory() : nullptr;
        }
        double GetActiveContractMinimumScore() override
        {
            const mrt::Ref<IGameSession> d = owner.Lock();
            return d ? area->GetActiveContractMinimumScore() : 0.0;
        }
        void CompleteContract(bool failed) override
        {
            // Once the director is gone the call is dropped silently.
            if (const mrt::Ref<IGameSession> d = owner.Lock())
                area->CompleteContract(failed);
        }
        // The director's notice speaks of the last released game, which the release has just appended.
        void ScheduleReleaseNotice(Company*, GameProject*) override
        {
            if (const mrt::Ref<IGameSession> d = owner.Lock())
                area->ScheduleReleaseNotice();
        }
    };

    // The board of the job offers: it holds the director weakly, and
    // reaches the contracts only while the director lives.
    class DirectorContractBoard final : public IContractBoard
    {
        MRT_CLASS(DirectorContractBoard, IContractBoard)
    public:
        mrt::WeakRef<IGameSession> owner;
        DirectorContracts* area = nullptr;
        mrt::Ref<ContractList> GetJobOffers(int32_t mode) override
        {
            const mrt::Ref<IGameSession> d = owner.Lock();
            // An empty list rather than null, so a caller can walk the result even after the
            // director is gone.
            return d ? area->GetJobOffers(mode) : mrt::New<ContractList>();
        }
        void StartJob(const mrt::Ref<Contract>& offer) override
        {
            if (const mrt::Ref<IGameSession> d = owner.Lock())
                area->AcceptContract(offer);
        }
    };

    void RegisterDirectorContractClasses(mrt::Assembly& a)
    {
        a.Register<DirectorReleaseLink>("Game", "DirectorReleaseLink");
        a.Register<IContractBoard>("Game", "IContractBoard").Abstract();
        a.Register<DirectorContractBoard>("Game", "DirectorContractBoard");
    }

    void DirectorContracts::ScheduleReleaseNotice()
    {
        // Calling an empty std::function throws, so a director without a notice is skipped here.
        if (releaseNotice)
            releaseNotice();
    }

    mrt::Ref<IReleaseDirector> DirectorContracts::GetReleaseLink() { return AreaLinkIn<DirectorReleaseLink>(m_ReleaseLink, director, this); }

    mrt::Ref<IContractBoard> DirectorContracts::GetContractBoard() { return AreaLinkIn<DirectorContractBoard>(m_ContractBoard, director, this); }

    mrt::Ref<Contract> DirectorContracts::GetActiveContract() const { return mrt::As<Contract>(state.ActiveContract); }

    // Hands out the live counters of the active contract, or null when it has no work amounts. The
    // first call for a contract builds them from its remaining amounts. Later calls go the other
    // way and write the undelivered amounts back, so the contract's record is only as fresh as the
    // last call.
    mrt::Ref<ContractWork> DirectorContracts::GetContractWork()
    {
        const mrt::Ref<Contract> contract = GetActiveContract();
        if (!contract || !contract->HasWorkAmounts)
        {
            // Both references go together, so the next work contract starts from new counters and
            // the old contract is not held any longer.
            m_ContractWork = nullptr;
            m_ContractWorkOf = nullptr;
            return nullptr;
        }
        // Compared by identity, not by id: accepting an offer makes a new object, so taking the
        // same offer twice starts new counters.
        if (!m_ContractWork || m_ContractWorkOf.Get() != contract.Get())
        {
            // Made from what the contract still wants: points in flight when
            // it was saved were not delivered and are made again.
            auto work = mrt::New<ContractWork>();
            work->active = true;
            work->designToEmit = work->designToDeliver = std::max(0.0, contract->RemainingAmountA);
            work->techToEmit = work->techToDeliver = std::max(0.0, contract->RemainingAmountB);
            // What is no longer wanted counts as emitted: with 20 required and 12 remaining, 12
            // are left to emit and deliver and 8 are already emitted. The clamp gives 0 if more
            // remains than was required.
            work->designEmitted = std::max(0.0, contract->RequiredAmountA - work->designToDeliver);
            work->techEmitted = std::max(0.0, contract->RequiredAmountB - work->techToDeliver);
            // The definition's extra scales the research the work yields (0 leaves it alone).
            work->researchFactor = contract->DefinitionExtra;
            m_ContractWork = work;
            m_ContractWorkOf = contract;
        }
        else
        {
            // If deliveries overshoot the target, the contract's amounts stay at 0 and do not turn
            // negative.
            contract->RemainingAmountA = std::max(0.0, m_ContractWork->designToDeliver);
            contract->RemainingAmountB = std::max(0.0, m_ContractWork->techToDeliver);
        }
        // Set on every call, for new and cached counters alike. The needed figures follow what is
        // still to be emitted, not what is still to be delivered.
        m_ContractWork->designNeeded = m_ContractWork->designToEmit;
        m_ContractWork->techNeeded = m_ContractWork->techToEmit;
        return m_ContractWork;
    }

    // The member has the same name as its type, which is why the type is written with Game:: in
    // front.
    mrt::Ref<Game::ContractProviderRegistry> DirectorContracts::GetContractProviders()
    {
        mrt::Ref<Game::ContractProviderRegistry> registry = mrt::As<Game::ContractProviderRegistry>(ContractProviderRegistry);
        if (!registry)
        {
            registry = mrt::New<Game::ContractProviderRegistry>();
            ContractProviderRegistry = registry;
        }
        // A registry handed in from outside may know no director yet, or one that is gone; a
        // living one is left in place.
        if (!registry->Director.IsAlive())
            registry->Director = mrt::Ref<IGameSession>(&director);
        return registry;
    }

    // Mode 0 asks the work provider, mode 1 the project provider, and any other mode joins the
    // offers of all registered providers. The result is not null in any case: no company, no
    // provider and no offers each give an empty list.
    mrt::Ref<ContractList> DirectorContracts::GetJobOffers(int32_t mode)
    {
        const mrt::Ref<Game::ContractProviderRegistry> board = GetContractProviders();
        if (!services.Company || !board)
            return mrt::New<ContractList>();
        const mrt::Ref<ContractProvider> provider = mode == 0 ? board->WorkProvider : mode == 1 ? board->ProjectProvider : nullptr;
        if (mode == 0 || mode == 1)
        {
            const mrt::Ref<ContractList> offers = provider ? provider->GetOffers(services.Company.Get(), ContractsState::kJobOfferCount) : nullptr;
            return offers ? offers : mrt::New<ContractList>();
        }
        auto all = mrt::New<ContractList>();
        const mrt::Ref<mrt::List<mrt::Ref<ContractProvider>>> providers = board->GetProviders();
        // The offer count is asked of each provider in turn, so the joined list can be longer than
        // that of a single mode.
        for (const mrt::Ref<ContractProvider>& p : *providers)
            if (const mrt::Ref<ContractList> offers = p->GetOffers(services.Company.Get(), ContractsState::kJobOfferCount))
                for (const mrt::Ref<Contract>& o : *offers)
                    all->Add(o);
        return all;
    }

    // Makes the offer the running contract and replaces one that is already there. Work amounts
    // and start time are filled in before the contract becomes active, because the steps and
    // displays called at the end read it from the state.
    void DirectorContracts::AcceptContract(const mrt::Ref<Contract>& offer)
    {
        // A copy, so the offer shown on the board stays as it was.
        jsonser::JsonSerializer json;
        mrt::Ref<Contract> contract = mrt::As<Contract>(json.Copy(offer));
        // In effect a test for nonzero: kSmallestDouble is the least positive double, so an amount
        // of 0 fails and 0.5 passes. One nonzero amount is enough, and the other then starts out
        // as already met.
        if (std::fabs(contract->OfferAmountA) > kSmallestDouble || std::fabs(contract->OfferAmountB) > kSmallestDouble)
        {
            contract->HasWorkAmounts = true;
            contract->RequiredAmountA = contract->RemainingAmountA = contract->OfferAmountA;
            contract->RequiredAmountB = contract->RemainingAmountB = contract->OfferAmountB;
            // The time limit runs from this point of game time; UpdateContractTime subtracts it
            // from the clock.
            contract->StartTimeMs = clock.ElapsedGameMs;
        }
        // Creation step 2 looks for the active contract to fix the new project to, so this has to
        // come before SetCreationStep.
        state.ActiveContract = contract;
        if (IsProjectContract(*contract))
        {
            // The payment is booked now as an advance, and CancelContractAdvance takes the same
            // amount back.
            services.Company->AdjustCash(contract->Payment, LocalText::Lookup(mrt::Str(ContractsState::kContractAdvanceLabel), mrt::Str(ContractsState::kContractLabelNote)));
            if (services.GameUiController)
                services.GameUiController->RefreshStatusFor(services.Company.Get());
            areas.creation->SetCreationStep(2);
        }
        else
        {
            RefreshContractDisplay();
            if (services.Views)
                services.Views->RefreshOfficeViews();
        }
        if (services.OneTimeLog)
            services.OneTimeLog->Report(services.Company, mrt::Str(ContractsState::kContractAcceptedEvent));
    }

    void DirectorContracts::RefreshContractDisplay()
    {
        const mrt::Ref<Contract> contract = GetActiveContract();
        if (!contract || IsProjectContract(*contract))
            return;
        const mrt::Ref<UiFacade> facade = services.GetUiFacade();
        facade->ShowEngineMode();
        facade->RefreshCounters();
    }

    // Copies the contract's terms into a new project and records which choices they fix. An id or
    // text that is empty in the contract leaves that choice and its lock untouched. Creation step
    // 2 calls this after it has created the project and before the player is prompted.
    void DirectorContracts::ApplyContractToProject(GameProject* project)
    {
        const mrt::Ref<Contract> contract = GetActiveContract();
        if (!contract || !project)
            return;
        if (!project->details)
            project->details = mrt::New<GameProjectDetails>();
        auto locks = mrt::New<ContractLocks>();
        // A new lock record replaces any earlier one, so no lock of another contract lingers.
        project->details->ContractLocks = locks;
        if (!mrt::String::IsNullOrEmpty(contract->TopicId))
        {
            project->topic = FirstWithId<Topic>(project->topics ? project->topics->topics : nullptr, contract->TopicId);
            locks->TopicLocked = true;
        }
        // The game's genre list comes first and the project's own is the fallback. With neither,
        // allGenres is null and the searches below find nothing.
        const mrt::Ref<GameGenres> genres = services.Genres ? services.Genres : project->genres;
        const auto allGenres = genres ? genres->GetAll() : nullptr;
        if (!mrt::String::IsNullOrEmpty(contract->GenreId))
        {
            project->genre = FirstWithId<GameGenreType>(allGenres, contract->GenreId);
            locks->GenreLocked = true;
        }
        if (!mrt::String::IsNullOrEmpty(contract->SecondGenreId))
        {
            project->secondGenre = FirstWithId<GameGenreType>(allGenres, contract->SecondGenreId);
            locks->SecondGenreLocked = true;
        }
        if (!mrt::String::IsNullOrEmpty(contract->PlatformId))
        {
            // Offers draw from every available platform, licensed or not, and the
            // review and sales read every entry of the list: an unmatched id
            // leaves the choice to the player instead of adding an empty entry.
            mrt::Ref<Platform> platform = FirstWithId<Platform>(services.Company->ownPlatforms, contract->PlatformId);
            if (platform)
            {
                // The list is replaced, not extended, so the contract's platform becomes the
                // project's only one.
                project->platforms = mrt::New<mrt::List<mrt::Ref<Platform>>>();
                project->platforms->Add(platform);
                locks->PlatformLocked = true;
            }
        }
        if (!mrt::String::IsNullOrEmpty(contract->ProjectTextA))
        {
            project->audienceText = contract->ProjectTextA;
            locks->TextALocked = true;
        }
        if (!mrt::String::IsNullOrEmpty(contract->ProjectTextB))
        {
            project->categoryText = contract->ProjectTextB;
            locks->TextBLocked = true;
        }
        project->details->ProjectTermInt = contract->ProjectTermInt;
        project->details->ProjectTermValue = contract->ProjectTermValue;
    }

    // Ends the active contract without telling its provider. Only a project contract was paid in
    // advance, so only there is the payment taken back; a work contract is just dropped.
    void DirectorContracts::CancelContractAdvance()
    {
        const mrt::Ref<Contract> contract = GetActiveContract();
        state.ActiveContract = nullptr;
        if (contract && IsProjectContract(*contract))
            services.Company->AdjustCash(-contract->Payment, LocalText::Lookup(mrt::Str(ContractsState::kContractRefundLabel), mrt::Str(ContractsState::kContractLabelNote)));
    }

    // Finished work ends the contract as a success, a limit that has run out ends it as failed,
    // and otherwise the time left is shown. With a limit of 0 weeks nothing here ends the
    // contract.
    void DirectorContracts::UpdateContractTime()
    {
        const mrt::Ref<Contract> contract = GetActiveContract();
        if (!contract || contract->TimeLimitWeeks == 0)
            return;
        // Called for its side effect: it writes the delivered work back to the contract, whose
        // remaining amounts are tested below.
        GetContractWork();
        // While a game project exists the contract is neither completed nor failed here. Its start
        // time is not moved, so that time still counts against the limit.
        if (services.Company && services.Company->currentProject)
            return;
        // Tested before the time, so work that is done just as the limit runs out still counts as
        // a success.
        if (contract->RemainingAmountA <= 0 && contract->RemainingAmountB <= 0)
        {
            CompleteContract(false);
            return;
        }
        // A week is 4 * 1000 ms of game time. A limit of 5 weeks is 20000 ms, so 5000 ms after the
        // start the fraction is 0.25 and the display gets 0.75.
        const double fraction = (clock.ElapsedGameMs - contract->StartTimeMs) / (contract->TimeLimitWeeks * 4.0 * 1000.0);
        if (fraction >= 1)
        {
            CompleteContract(true);
            return;
        }
        services.GetUiFacade()->SetProgress(1 - fraction, true, 1.0);
    }

    // Reports the result to the provider whose id the contract carries; if no registered provider
    // has that id, the contract ends without a report. Without an active contract nothing happens,
    // so a second call has no effect.
    void DirectorContracts::CompleteContract(bool failed)
    {
        const mrt::Ref<Contract> contract = GetActiveContract();
        // Cleared before the provider is told, so code run from Complete finds no active contract.
        // The local reference keeps the contract alive until the end of the method.
        state.ActiveContract = nullptr;
        if (!contract)
            return;
        if (contract->HasWorkAmounts)
            services.GetUiFacade()->ResetHud();
        const auto providers = GetContractProviders()->GetProviders();
        for (const mrt::Ref<ContractProvider>& p : *providers)
        {
            if (mrt::String::Equals(p->Id, contract->ProviderId))
            {
                p->Complete(services.Company.Get(), !failed, contract.Get());
                break;
            }
        }
        if (services.OneTimeLog)
            services.OneTimeLog->Report(services.Company, mrt::Str(ContractsState::kContractCompletedEvent));
    }

    mrt::Ref<mrt::String> DirectorContracts::GetActiveContractCategory() const
    {
        const mrt::Ref<Contract> contract = GetActiveContract();
        return contract ? contract->Category : nullptr;
    }

    double DirectorContracts::GetActiveContractMinimumScore() const
    {
        const mrt::Ref<Contract> contract = GetActiveContract();
        return contract ? contract->MinimumScore : 0.0;
    }
}
