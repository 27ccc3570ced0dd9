#pragma once

// The staff trainings: one settings object listing every training with the
// amounts a training step grants and what its completion does. The
// definitions themselves are game content.


#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace Game
{
    class Character;

    class TrainingDefinition final : public mrt::Object
    {
        MRT_CLASS(TrainingDefinition, mrt::Object)
    public:
        mrt::Ref<mrt::String> id;
        // Replaces the usual skill gains of a step when set (member, time step).
        mrt::Function<void(Character*, double)> customAction;
        int64_t baseAmount = 0;
        double techFactor = 0;
        double designFactor = 0;
        double researchFactor = 0;
        double speedFactor = 0;
        // In display points (skill x 500).
        double skillCap = 0;
        bool debugFlag = false;
        mrt::Ref<mrt::String> labelKey;
        // Run by the director when the training is finished.
        mrt::Function<void(Character*)> completionAction;
        // The rating service records this training.
        bool recorded = false;
        static void Bind(mrt::ClassBuilder<TrainingDefinition>& c);
    };

    class TrainingCatalog final : public VezozEngine::ScriptableObject
    {
        MRT_CLASS(TrainingCatalog, VezozEngine::ScriptableObject)
    public:
        TrainingCatalog();
        mrt::Ref<mrt::List<mrt::Ref<TrainingDefinition>>> definitions;
        // The first definition with the id (ordinal), or null.
        mrt::Ref<TrainingDefinition> FindById(const mrt::Ref<mrt::String>& trainingId) const;
        static void Bind(mrt::ClassBuilder<TrainingCatalog>& c);
    };

    void RegisterTrainingCatalogClasses(mrt::Assembly& assembly);
}
