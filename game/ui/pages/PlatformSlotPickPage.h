#pragma once

// The page of the game creation panel on which the player fills one of the
// project's three platform slots (the page's index is the slot): the
// platforms available to the company that no other slot holds, the most
// widespread first. Tapping a listed platform puts it into the slot; the
// slot's own platform tapped again leaves the project (later slots move up).

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ItemListBuilder.h"
#include "game/ui/lists/PlatformEntryView.h"
#include "game/ui/widgets/ViewSwitcher.h"

namespace VezozEngine
{
    class Transform;
}

namespace Game
{
    class GameProject;
    class IGameSession;
    class Platform;
    class PlatformCatalog;

    class PlatformSlotPickPage final : public SwitchableView
    {
        MRT_CLASS(PlatformSlotPickPage, SwitchableView)
    public:
        using Filler = ItemListBuilder<PlatformEntryView, Platform>;
        using Platforms = mrt::List<mrt::Ref<Platform>>;

        static constexpr int32_t kSlotCount = 3;
        static const char16_t* const kPageId;
        static constexpr const char* kShowLine = "PlatformSlotPickPage: the candidates of slot ";

        mrt::Ref<IGameSession> director;
        mrt::Ref<PlatformCatalog> catalog;
        mrt::Ref<VezozEngine::Transform> container;
        mrt::Ref<PlatformEntryView> entryPrefab;
        float fillInterval = 0.1f;

        mrt::Ref<mrt::String> get_PageId() const;
        int32_t get_Slot() const { return get_arg(); }

        // The platforms the slot may take, the most widespread first; the
        // slot's own platform among them.
        mrt::Ref<Platforms> Candidates();
        // The page's tutorial hint, by whether the company has a choice.
        static constexpr const char16_t* kChoiceHint = u"hint34";
        static constexpr const char16_t* kLicenceHint = u"hint35";
        void ShowPlatformHint();
        void OnSelected() override;
        void OnPlatformChosen(const mrt::Ref<PlatformEntryView>& entry);
        void ChoosePlatform(const mrt::Ref<Platform>& platform);

        static void Bind(mrt::ClassBuilder<PlatformSlotPickPage>& c);

    private:
        mrt::Ref<GameProject> Project() const;
        mrt::Ref<Platform> SlotPlatform() const;

        mrt::Ref<Filler> m_Filler;
    };
}
