#pragma once

// The director's labs, the two of the largest office: their projects, their
// monthly budgets and spending, and the launch of the own platform a lab
// builds. It works on the labs' record (LabsState), which the director
// embeds.

#include <array>

#include "game/flow/DirectorState.h"

namespace Game
{
    class DirectorLabs final
    {
    public:
        // The director gives the new platform its id and the game its time scale.
        DirectorLabs(LabsState& state, DirectorServices& services, const ClockState& clock, IGameSession& director)
            : state(state), services(services), clock(clock), director(director)
        {
        }
        DirectorLabs(const DirectorLabs&) = delete;
        DirectorLabs& operator=(const DirectorLabs&) = delete;

        mrt::Ref<ResearchItem> GetCurrentResearch() const;
        bool CanStartLabProjectA() const;
        void StartLabProject(const mrt::Ref<ResearchItem>& labTemplate);
        void CompleteLabProject(const mrt::Ref<ResearchItem>& running);
        void CancelLabProject(const mrt::Ref<ResearchItem>& running);
        void UpdateOfficeLevelFour(double gameMs);
        std::array<double, 6> ComputeGenreWeights() const;
        std::array<double, 3> ComputeAudienceWeights() const;
        void LaunchOwnPlatform(const mrt::Ref<ResearchItem>& project);
        int64_t GetLabMonthlyBudget(int32_t kind) const;
        void AccrueLabSpending(double gameMs);
        int64_t GetLabBudgetCapA() const;
        int64_t GetLabBudgetCapB() const;
    private:
        LabsState& state;
        DirectorServices& services;
        const ClockState& clock;
        IGameSession& director;
    };
}
