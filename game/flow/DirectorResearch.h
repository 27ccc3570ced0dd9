#pragma once

// The director's research: research runs and their researchers, topic
// research, the staff's trainings and the custom engine under construction.
// It works on the research's record (ResearchState), which the director
// embeds.

#include "game/flow/DirectorState.h"
#include "game/model/DirectorSeams.h"

namespace Game
{
    class IResearchRuns;

    class DirectorResearch final
    {
    public:
        using ResearchItems = ResearchState::ResearchItems;

        // The creation's record tells whether a game is being made; the run
        // state holds the staff member the screens selected.
        DirectorResearch(ResearchState& state, DirectorServices& services, const ClockState& clock, CreationState& creation,
                         const DirectorRunState& runState, const DirectorAreas& areas)
            : state(state), services(services), clock(clock), creation(creation), runState(runState), areas(areas)
        {
        }
        DirectorResearch(const DirectorResearch&) = delete;
        DirectorResearch& operator=(const DirectorResearch&) = delete;

        mrt::Ref<ResearchItem> FindRunOf(Character* character) const;
        void PayResearch(ResearchItem* item);
        void StartResearch(const mrt::Ref<ResearchItem>& item, const mrt::Ref<mrt::String>& kind);
        void StartTopicResearch(const mrt::Ref<mrt::String>& topicId);
        void StartResearchCopy(const mrt::Ref<ResearchItem>& item, const mrt::Ref<mrt::String>& kind);
        // The run joins the running research and goes to the member the
        // screens selected.
        void RunResearch(const mrt::Ref<ResearchItem>& run);
        void AssignResearcher(const mrt::Ref<ResearchItem>& run);
        void ResearchProgress(Character* character, double amount);
        void CompleteResearch(Character* character);
        void CompleteTraining(Character* character, const mrt::Ref<ResearchItem>& run);
        mrt::Ref<ResearchItems> GetOfferedResearchItems(const mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>& extraIds);
        const mrt::Ref<ResearchItem>& GetTopicResearchItem();
        mrt::Ref<Game::TrainingCatalog> GetTrainingCatalog();
        mrt::Ref<ResearchItem> GetTrainingOffer(const mrt::Ref<mrt::String>& trainingId);
        bool StartTraining(const mrt::Ref<mrt::String>& trainingId);
        double GetEnginePointsToProduce();
        double GetEnginePointsToDeliver();
        void StartEngineDevelopment(const mrt::Ref<mrt::String>& name, const mrt::Ref<ResearchItems>& parts);
        void EngineWork(Character* character, int32_t amount);
        void EngineTaskDone();
        void FinishEngineDevelopment();
        // Whether the run is one of the staff action catalogue's actions.
        bool IsStaffActionRun(const ResearchItem& run) const;
        // A member's run leaves the research list (done, or the member left).
        void EndRun(const mrt::Ref<ResearchItem>& run);
        // The development display shows the engine being built (its name and
        // progress) while no game or contract holds it, and idles once it is done.
        void RefreshEngineDisplay();
        // The runs as the screens use them, made on first use; it reaches
        // this research only while the owner lives.
        mrt::Ref<IResearchRuns> GetResearchRuns(IGameSession& owner);

        // The game data's designated topic-research item, once known.
        mrt::Ref<ResearchItem> TopicResearchItem;

    private:
        ResearchState& state;
        DirectorServices& services;
        const ClockState& clock;
        CreationState& creation;
        const DirectorRunState& runState;
        const DirectorAreas& areas;
        mrt::Ref<mrt::Object> m_ResearchRuns;
    };

    void RegisterDirectorResearchClasses(mrt::Assembly& assembly);
}
