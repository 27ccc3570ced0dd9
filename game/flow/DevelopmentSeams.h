#pragma once

// The neutral defaults of the creation steps' seams (IDevelopmentRates and
// IDirectorWork, game/services/GameServices.h): the director uses them until
// the weekly processor's formulas and the later work are wired in.

#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/data/ModelRecords.h"
#include "game/services/GameServices.h"

namespace Game
{
    class NoDirectorWork final : public IDirectorWork
    {
        MRT_CLASS(NoDirectorWork, IDirectorWork)
    };

    // Costs nothing, knows no area, factors of 1.
    class NeutralDevelopmentRates final : public IDevelopmentRates
    {
        MRT_CLASS(NeutralDevelopmentRates, IDevelopmentRates)
    public:
        double GetItemCost(GameProject*, ResearchItem*) override { return 0; }
        mrt::Ref<ConfigurationItem> FindAreaDefinition(const mrt::Ref<mrt::String>&) override { return nullptr; }
        double GetFactorForText(const mrt::Ref<mrt::String>&) override { return 1.0; }
        double GetPlatformCountFactor(GameProject*, bool) override { return 1.0; }
    };

    // With the director's creation steps (GameCreation.cpp).
    void RegisterGameCreationClasses(mrt::Assembly& assembly);
}
