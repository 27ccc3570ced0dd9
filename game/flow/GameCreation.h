#pragma once

// The making of a game as its screens use it: the creation panel hands the
// set-up project on (or drops it), the stage panel keeps its choices and
// starts the stage's tasks, the progress display reads what is in the
// making and the player ends the bug fixing, and the release report moves
// the creation on. The director's game creation answers it; it reads the
// running contract and the engine under construction as the creation does.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class ConfigurationItem;
    class Contract;
    class EngineProject;
    class IAutoSave;
    class IGameSession;
    class PresetEntry;

    class IGameCreation : public mrt::Object
    {
        MRT_CLASS(IGameCreation, mrt::Object)
    public:
        using AreaList = mrt::List<mrt::Ref<ConfigurationItem>>;

        virtual void AdvanceCreationStep() = 0;
        virtual void UpdateDevelopmentHud() = 0;
        virtual void AbandonProject() = 0;
        // 1 to 3 while a stage is open.
        virtual int32_t CurrentStage() = 0;
        // The stage panel's slider positions of stage 1 to 3 (null for
        // another stage), and the features chosen while its stages are open.
        virtual std::vector<double>* StageDefaults(int32_t stage) = 0;
        virtual std::vector<std::u16string>& ChosenFeatureIds() = 0;
        virtual void StartStageTasks(const mrt::Ref<AreaList>& areas, const std::vector<mrt::Ref<mrt::String>>& staffIds) = 0;
        // The preset the player started from, or null.
        virtual mrt::Ref<PresetEntry> ActivePreset() = 0;
        // The point bubbles in flight are forgotten.
        virtual void ClearBubblesInFlight() = 0;
        virtual bool IsBugFixingStage() = 0;
        virtual bool IsBugFixingComplete() = 0;
        virtual void FinishBugFixing() = 0;
        // Whether a contract runs (a record of any type), and the running
        // contract (null also for a record of another type).
        virtual bool HasActiveContract() = 0;
        virtual mrt::Ref<Contract> GetActiveContract() = 0;
        virtual mrt::Ref<EngineProject> EngineInDevelopment() = 0;
    };

    // The game creation of a session; null without one or for a session
    // that is not the game's.
    mrt::Ref<IGameCreation> GameCreationOf(IGameSession* session);
    // The game creation and the autosave of a session, each where the
    // holder has none yet.
    void FillMakingLinks(IGameSession* session, mrt::Ref<IGameCreation>& creation, mrt::Ref<IAutoSave>& autoSave);
}
