#pragma once

// The contract board as the job offer panel uses it: the offers of a work
// mode (0 the work provider's, 1 the project provider's, none for another)
// and the start of the one picked. The director's contracts answer it.

#include <cstdint>

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/rules/Contracts.h"

namespace Game
{
    class IContractBoard : public mrt::Object
    {
        MRT_CLASS(IContractBoard, mrt::Object)
    public:
        virtual mrt::Ref<ContractList> GetJobOffers(int32_t mode) = 0;
        virtual void StartJob(const mrt::Ref<Contract>& offer) = 0;
    };
}
