#pragma once

// The company's staff as cards while the game is paused: the founder first,
// every other member with the action that opens the dismissal for him. The
// list fills a card at a time and starts over empty on every opening.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ItemListBuilder.h"
#include "game/ui/panels/PanelBase.h"

namespace Game
{
    class Character;
    class IRunningGame;
    class NoticeArgs;
    class StaffEntryView;

    class StaffListPanel final : public PanelBase
    {
        MRT_CLASS(StaffListPanel, PanelBase)
    public:
        using StaffFiller = ItemListBuilder<StaffEntryView, Character>;

        static constexpr float kFillInterval = 0.1f;
        static constexpr const char* kNoRequestError = "StaffListPanel: closed without a notification request; no callback runs";

        StaffListPanel();

        mrt::Ref<IRunningGame> runningGame;
        mrt::Ref<StaffFiller> filler;
        mrt::Ref<StaffEntryView> itemPrefab;
        mrt::Ref<VezozEngine::Transform> listParent;

        void OnItemClicked(const mrt::Ref<StaffEntryView>& view);
        // Opens the dismissal of the member (its screen takes him as argument).
        void OnDismissRequested(const mrt::Ref<Character>& member);

        // Makes the list builder when the scene stores none.
        void OnElementAwake() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void OnHidden() override;
        void OnBackRequested() override { RequestClose(); }
        void Update() override;

        static void Bind(mrt::ClassBuilder<StaffListPanel>& c);

    private:
        mrt::Ref<NoticeArgs> request;
    };

    void RegisterStaffListPanelClasses(mrt::Assembly& assembly);
}
