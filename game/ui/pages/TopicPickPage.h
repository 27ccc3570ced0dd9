#pragma once

// The topic page of two panels: in the game creation panel it picks the
// project's topic; in research mode (set in the prefab) it picks a topic to
// research for the research choice panel, among the fresh topics only.
// Tapping the picked topic again clears the pick.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ItemListBuilder.h"
#include "game/ui/lists/TopicEntryView.h"
#include "game/ui/widgets/ViewSwitcher.h"

namespace VezozEngine
{
    class Transform;
}

namespace Game
{
    class GameProject;
    class IGameSession;
    class ResearchChoicePanel;
    class Topic;
    class TopicEntryContext;
    class WeeklyProcessor;

    class TopicPickPage final : public SwitchableView
    {
        MRT_CLASS(TopicPickPage, SwitchableView)
    public:
        using Filler = ItemListBuilder<TopicEntryView, Topic>;
        using Topics = mrt::List<mrt::Ref<Topic>>;

        static const char16_t* const kPageId;
        static const char16_t* const kResearchPageId;

        mrt::Ref<IGameSession> director;
        mrt::Ref<WeeklyProcessor> weeklyProcessor;
        bool researchMode = false;
        mrt::Ref<VezozEngine::Transform> container;
        mrt::Ref<TopicEntryView> entryPrefab;
        float fillInterval = 0.02f;
        // Research mode: the panel whose topic is picked; the one above the
        // page when not set.
        mrt::Ref<ResearchChoicePanel> researchPanel;

        mrt::Ref<mrt::String> get_PageId() const;

        void OnInit() override;
        void OnSelected() override;
        // The topics listed and what the rows are told (the allowed topics,
        // the picked one, the mode).
        mrt::Ref<Topics> Candidates();
        mrt::Ref<TopicEntryContext> Context();
        void OnTopicChosen(const mrt::Ref<TopicEntryView>& entry);
        void ChooseTopic(const mrt::Ref<Topic>& topic);

        static void Bind(mrt::ClassBuilder<TopicPickPage>& c);

    private:
        mrt::Ref<GameProject> Project() const;

        mrt::Ref<Filler> m_Filler;
    };
}
