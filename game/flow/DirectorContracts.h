#pragma once

// The director's contracts: accepting an offer, fixing a new game project to
// it, the advance refund, the time limit, the work counters and completion.
// It works on the contracts' record (ContractsState), which the director
// embeds.

#include <functional>

#include "game/flow/DirectorState.h"
#include "game/rules/Contracts.h"

namespace Game
{
    class GameProject;
    class IContractBoard;
    class IReleaseDirector;

    class DirectorContracts final
    {
    public:
        // The director is what the providers and the release link know the
        // game by; the release notice is the director's own.
        DirectorContracts(ContractsState& state, DirectorServices& services, const ClockState& clock, IGameSession& director,
                          const DirectorAreas& areas, std::function<void()> releaseNotice)
            : state(state), services(services), clock(clock), director(director), areas(areas), releaseNotice(std::move(releaseNotice))
        {
        }
        DirectorContracts(const DirectorContracts&) = delete;
        DirectorContracts& operator=(const DirectorContracts&) = delete;

        mrt::Ref<IReleaseDirector> GetReleaseLink();
        // The board the job offer panel reads and starts a job from.
        mrt::Ref<IContractBoard> GetContractBoard();
        mrt::Ref<Contract> GetActiveContract() const;
        // A running work contract on the development display: its title and
        // the design and technology it still asks for.
        void RefreshContractDisplay();
        mrt::Ref<ContractWork> GetContractWork();
        mrt::Ref<Game::ContractProviderRegistry> GetContractProviders();
        mrt::Ref<ContractList> GetJobOffers(int32_t mode);
        void AcceptContract(const mrt::Ref<Contract>& offer);
        void ApplyContractToProject(GameProject* project);
        void CancelContractAdvance();
        void UpdateContractTime();
        void CompleteContract(bool failed);
        mrt::Ref<mrt::String> GetActiveContractCategory() const;
        double GetActiveContractMinimumScore() const;
        // The notice of the last released game, which the release asks for.
        void ScheduleReleaseNotice();
        // The registry of the contract providers, made on first use when none was given.
        mrt::Ref<mrt::Object> ContractProviderRegistry;

    private:
        ContractsState& state;
        DirectorServices& services;
        const ClockState& clock;
        IGameSession& director;
        const DirectorAreas& areas;
        std::function<void()> releaseNotice;
        // The counters of the running work contract and the contract they were made for.
        mrt::Ref<ContractWork> m_ContractWork;
        mrt::Ref<mrt::Object> m_ContractWorkOf;
        mrt::Ref<mrt::Object> m_ReleaseLink;
        mrt::Ref<mrt::Object> m_ContractBoard;
    };
}
