#pragma once

// The page of the game creation panel on which the player picks one of the
// company's engines for the project: the engines in the order they were
// built; a pick puts it into the project's engine slot and the page is
// shown again.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ItemListBuilder.h"
#include "game/ui/lists/SimpleRows.h"
#include "game/ui/widgets/ViewSwitcher.h"

namespace VezozEngine
{
    class Transform;
}

namespace Game
{
    class GameProject;
    class IGameSession;
    class ResearchBundle;

    class ProjectItemPickPage final : public SwitchableView
    {
        MRT_CLASS(ProjectItemPickPage, SwitchableView)
    public:
        using Filler = ItemListBuilder<LabelEntryView, mrt::Object>;
        using Items = mrt::List<mrt::Ref<mrt::Object>>;

        static const char16_t* const kPageId;

        mrt::Ref<LabelEntryView> listItemPrefab;
        mrt::Ref<VezozEngine::Transform> listItemParent;
        mrt::Ref<IGameSession> director;
        float staggerDelay = 0.1f;

        mrt::Ref<mrt::String> get_PageId() const;

        void OnSelected() override;
        void OnItemChosen(const mrt::Ref<LabelEntryView>& item);
        // The engine into the project's slot, then the page again.
        void ChooseItem(const mrt::Ref<ResearchBundle>& engine);
        // A copy of the company's engines, by their number.
        static mrt::Ref<Items> SortedItems(const mrt::Ref<IGameSession>& director);

        static void Bind(mrt::ClassBuilder<ProjectItemPickPage>& c);

    private:
        mrt::Ref<GameProject> Project() const;
        void Refresh();

        mrt::Ref<Filler> m_Filler;
    };
}
