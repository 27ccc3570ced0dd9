#pragma once

// The director's creation of a game: the creation steps, the development
// items of the current project and their stages, the staff's work on them,
// bug fixing and the bonus. It works on the creation's record
// (CreationState), which the director embeds.

#include <array>
#include <string>
#include <vector>

#include "game/flow/DevelopmentSeams.h"
#include "game/flow/DirectorState.h"
#include "game/model/DirectorSeams.h"

namespace Game
{
    class DirectorCreation final
    {
    public:
        using AreaList = CreationState::AreaList;
        using ResearchItems = CreationState::ResearchItems;

        // It reads whether an engine is being built and a contract runs, and
        // the run's hint switch; the other areas finish the research, engine
        // and contract work a stage ends.
        DirectorCreation(CreationState& state, DirectorServices& services, const ClockState& clock, const ResearchState& research,
                         const ContractsState& contracts, const DirectorRunState& runState, const DirectorAreas& areas)
            : state(state), services(services), clock(clock), research(research), contracts(contracts), runState(runState), areas(areas)
        {
        }
        DirectorCreation(const DirectorCreation&) = delete;
        DirectorCreation& operator=(const DirectorCreation&) = delete;

        void SetCreationStep(int32_t step);
        void StartFromPreset(const mrt::Ref<PresetEntry>& entry);
        // The preset start as the picker uses it, made on first use; it
        // reaches the creation only while the owner lives.
        mrt::Ref<class IPresetStart> GetPresetStart(IGameSession& owner);
        // The creation as its screens use it, the same way.
        mrt::Ref<class IGameCreation> GetGameCreation(IGameSession& owner);
        // What the creation reads of the other areas.
        const mrt::Ref<mrt::Object>& ActiveContractRecord() const { return contracts.ActiveContract; }
        const mrt::Ref<EngineProject>& EngineUnderConstruction() const { return research.EngineInDevelopment; }
        void AdvanceCreationStep();
        void PrepareDevelopmentItems(const mrt::Ref<AreaList>& answers, const mrt::Ref<ConfigurationItem>& fixedItem);
        void StartStageTasks(const mrt::Ref<AreaList>& areas, const std::vector<mrt::Ref<mrt::String>>& staffIds);
        void AssignStageStaff(const mrt::Ref<AreaList>& areas, const std::vector<mrt::Ref<mrt::String>>& staffIds, const std::vector<double>* given);
        void StartNextDevelopmentItem();
        void ScheduleInterview();
        void ScheduleFinishNotification();
        void OnStaffTaskFinished(Character* character);
        void AbandonProject();
        int32_t CountProjectItems();
        int32_t CurrentStage();
        void UpdateDevelopment();
        bool IsBugFixingStage() const;
        void FinishBugFixing();
        void EndBugFixing();
        void CompleteDevelopmentItem();
        double DevelopmentProgress();
        void UpdateDevelopmentHud();
        void ShowBonus();
        // The same, with the development progress already worked out.
        void ShowBonus(double progress);
        int32_t BonusPoints(double factor);
        void UpdateCharacters();
        int32_t CountStaffOnStage(const mrt::Ref<mrt::String>& stageId);
        void ChangeBubblesInFlight(int32_t delta);
        void RemoveBugs(int32_t count);
        bool IsBugFixingComplete();
        double GetBugFixStartTime();
        void SetBugFixStartTime(double ms);
        int32_t CountStaffOnItem(ResearchItem* item);
        bool IsWorkBelowCompletion(Character* character);

        // The stage panel's slider positions (0 to 100) per stage, and the
        // ids of the features chosen while its stages are open; not saved.
        std::array<std::vector<double>, 3> StageDefaults;
        std::vector<std::u16string> ChosenFeatureIds;
        // The weekly processor's formulas for development items; null: the neutral ones.
        mrt::Ref<IDevelopmentRates> DevelopmentRates;
        // Research, engine, contract, staff and lab work of the tick.
        mrt::Ref<IDirectorWork> Work;
        // The preset the player started from; not saved.
        mrt::Ref<PresetEntry> ActivePreset;
        // Point bubbles still flying to the counters; never below 0.
        int32_t BubblesInFlight = 0;

    private:
        CreationState& state;
        DirectorServices& services;
        const ClockState& clock;
        const ResearchState& research;
        const ContractsState& contracts;
        const DirectorRunState& runState;
        const DirectorAreas& areas;
        mrt::Ref<mrt::Object> m_PresetStart;
        mrt::Ref<mrt::Object> m_GameCreation;
    };

    void RegisterDirectorCreationClasses(mrt::Assembly& assembly);
    // With the creation's screen link (DirectorGameCreation.cpp).
    void RegisterGameCreationLinkClasses(mrt::Assembly& assembly);
}
