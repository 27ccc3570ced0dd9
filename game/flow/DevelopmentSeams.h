#pragma once

// The neutral defaults of the creation steps' seams (IDevelopmentRates and
// IDirectorWork, game/services/GameServices.h): the director uses them until
// the weekly processor's formulas and the later work are wired in.

#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/DirectorSeams.h"
#include "game/model/data/ResearchItem.h"

namespace Game
{
    class Character;
    class ConfigurationItem;
    class GameProject;
    class ResearchItem;

    // The weekly processor's formulas for development items, as the director's
    // creation steps use them.
    class IDevelopmentRates : public mrt::Object
    {
        MRT_CLASS(IDevelopmentRates, mrt::Object)
    public:
        virtual double GetItemCost(GameProject* project, ResearchItem* item) = 0;
        // Null when no area has the id.
        virtual mrt::Ref<ConfigurationItem> FindAreaDefinition(const mrt::Ref<mrt::String>& id) = 0;
        // The size cost factor; 1.0 for any other text.
        virtual double GetFactorForText(const mrt::Ref<mrt::String>& sizeText) = 0;
        virtual double GetPlatformCountFactor(GameProject* project, bool ignoreEngineDiscount) = 0;
    };

    // The director's work that the creation steps and the tick hand over to.
    class IDirectorWork : public mrt::Object
    {
        MRT_CLASS(IDirectorWork, mrt::Object)
    public:
        // A staff member's research run has ended.
        virtual void CompleteResearch(Character*) {}
        virtual void FinishEngineDevelopment() {}
        // The progress of the engine under construction, when there is one.
        virtual mrt::Nullable<double> GetEngineProgress() { return {}; }
        virtual void ApplyContractToProject(GameProject*) {}
        virtual void CancelContractAdvance() {}
        // A staff member's own per-tick update.
        virtual void UpdateCharacter(Character*) {}
        // One lab worker's per-tick update.
        virtual void UpdateLabWorker(mrt::Object*) {}
    };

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

    // With the director's creation steps (DirectorCreation.cpp).
    void RegisterGameCreationClasses(mrt::Assembly& assembly);
}
