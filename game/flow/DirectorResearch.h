#pragma once

// The director's research: research runs and their researchers, topic
// research, the staff's trainings and the custom engine under construction.
// The director holds it and forwards its research methods to it.

#include "game/flow/GameDirector.h"

namespace Game
{
    class DirectorResearch final
    {
    public:
        using ResearchItems = GameDirector::ResearchItems;

        explicit DirectorResearch(GameDirector& director) : d(director) {}
        DirectorResearch(const DirectorResearch&) = delete;
        DirectorResearch& operator=(const DirectorResearch&) = delete;

        mrt::Ref<ResearchItem> FindRunOf(Character* character) const;
        void PayResearch(ResearchItem* item);
        void StartResearch(const mrt::Ref<ResearchItem>& item, const mrt::Ref<mrt::String>& kind);
        void StartTopicResearch(const mrt::Ref<mrt::String>& topicId);
        void StartResearchCopy(const mrt::Ref<ResearchItem>& item, const mrt::Ref<mrt::String>& kind);
        void AssignResearcher(const mrt::Ref<ResearchItem>& run);
        void ResearchProgress(Character* character, double amount);
        void CompleteResearch(Character* character);
        void CompleteTraining(Character* character, const mrt::Ref<ResearchItem>& run);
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

        // The game data's designated topic-research item, once known.
        mrt::Ref<ResearchItem> TopicResearchItem;

    private:
        GameDirector& d;
    };
}
