#pragma once

// The page of the game creation panel on which the player picks the
// project's genres: index 0 picks the primary genre, any other the second.
// Tapping the picked genre again clears it, and a second genre never stays
// without a primary one (it moves up instead).

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ItemListBuilder.h"
#include "game/ui/lists/GenreViews.h"
#include "game/ui/widgets/ViewSwitcher.h"

namespace VezozEngine
{
    class Behaviour;
    class Transform;
}

namespace Game
{
    class GameGenreType;
    class GameProject;
    class IGameSession;
    class WeeklyProcessor;

    class GenrePickPage final : public SwitchableView
    {
        MRT_CLASS(GenrePickPage, SwitchableView)
    public:
        using Filler = ItemListBuilder<GenreEntryView, GameGenreType>;

        static const char16_t* const kPageId;

        mrt::Ref<GenreEntryView> itemPrefab;
        mrt::Ref<VezozEngine::Transform> listParent;
        mrt::Ref<IGameSession> director;
        mrt::Ref<WeeklyProcessor> weeklyProcessor;
        float staggerDelay = 0.1f;
        // Restarted after each fill (the list's layout).
        mrt::Ref<VezozEngine::Behaviour> listBehaviour;

        mrt::Ref<mrt::String> get_PageId() const;
        bool get_SecondMode() const { return get_arg() != 0; }

        void OnSelected() override;
        void OnGenreChosen(const mrt::Ref<GenreEntryView>& item);
        // The three rules of a pick, then the page again.
        void ChooseGenre(const mrt::Ref<GameGenreType>& genre);

        static void Bind(mrt::ClassBuilder<GenrePickPage>& c);

    private:
        mrt::Ref<GameProject> Project() const;
        // The page shown again with its index.
        void Refresh();

        mrt::Ref<Filler> m_Filler;
    };

}
