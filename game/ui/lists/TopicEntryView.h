#pragma once

// One row of the topic picker. Choosing a new game's topic, only the topics
// the company knows can be picked; choosing one to research, only the
// allowed topics that are neither known nor already being researched. A
// topic the player may not see is locked behind a placeholder name.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/SelectableListItem.h"

namespace VezozEngine
{
    class GameObject;
}
namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}
namespace VezozEngine::UI
{
    class Image;
}

namespace Game
{
    class GradeIndicator;
    class IGameSession;
    class ISpriteLookup;
    class KnowledgeService;
    class Topic;

    class TopicEntryView final : public SelectableListItem<Topic>
    {
        MRT_CLASS(TopicEntryView, SelectableListItem<Topic>)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> nameText;
        mrt::Ref<VezozEngine::UI::Image> icon;
        mrt::Ref<GradeIndicator> gradeIndicator;
        mrt::Ref<VezozEngine::GameObject> lockObject;
        // Services.
        mrt::Ref<ISpriteLookup> assets;
        mrt::Ref<IGameSession> director;
        mrt::Ref<KnowledgeService> fitHints;

        // The context is the picker's TopicEntryContext.
        void SetModel(const mrt::Ref<Topic>& topic, const mrt::Ref<mrt::Object>& context);
        void SetLocked(bool locked);
        bool CanSelect() override;
        mrt::Ref<mrt::String> GetNameKey();
        // The next fill writes one warning.
        static void ArmWarning();

        static void Bind(mrt::ClassBuilder<TopicEntryView>& c);

    protected:
        void OnBind(const mrt::Ref<Topic>& topic, const mrt::Ref<mrt::Object>& context) override { SetModel(topic, context); }

    private:
        mrt::Ref<mrt::List<mrt::Ref<Topic>>> allowedTopics;
    };

    void RegisterTopicEntryViewClasses(mrt::Assembly& assembly);
}
