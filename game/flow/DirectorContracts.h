#pragma once

// The director's contracts: accepting an offer, fixing a new game project to
// it, the advance refund, the time limit, the work counters and completion.
// The director holds it and forwards its contract methods to it.

#include "game/flow/GameDirector.h"
#include "game/rules/Contracts.h"

namespace Game
{
    class GameProject;
    class IReleaseDirector;

    class DirectorContracts final
    {
    public:
        explicit DirectorContracts(GameDirector& director) : d(director) {}
        DirectorContracts(const DirectorContracts&) = delete;
        DirectorContracts& operator=(const DirectorContracts&) = delete;

        mrt::Ref<IReleaseDirector> GetReleaseLink();
        mrt::Ref<Contract> GetActiveContract() const;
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
        // The registry of the contract providers, made on first use when none was given.
        mrt::Ref<mrt::Object> ContractProviderRegistry;

    private:
        GameDirector& d;
        // The counters of the running work contract and the contract they were made for.
        mrt::Ref<ContractWork> m_ContractWork;
        mrt::Ref<mrt::Object> m_ContractWorkOf;
        mrt::Ref<mrt::Object> m_ReleaseLink;
    };
}
