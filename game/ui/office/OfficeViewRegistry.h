#pragma once

// The windowed player's office while the staff views of the office are the
// headless ones: the headless registry's views and hire spot, with the
// office scene shown for the running company (its layout, its desks, its
// camera room) whenever the flow refreshes the office. The drag panel lets
// the office camera follow a finger while no modal panel covers the office.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/flow/CameraHolder.h"
#include "game/ui/headless/HeadlessViewRegistry.h"

namespace Game
{
    class OfficeView;
    class RoomPanel;

    class OfficeViewRegistry final : public HeadlessViewRegistry
    {
        MRT_CLASS(OfficeViewRegistry, HeadlessViewRegistry)
    public:
        // Injected: the scene's office.
        mrt::Ref<OfficeView> office;

        void ShowDesk(Character* character) override;
        void RefreshOfficeViews() override;
        void ResetOfficeView() override;
        void StartOfficeMove() override;
        void EnsureStaffViews() override;
        void PlaceNewView(Character* character) override;
        void RemoveView(Character* character) override;
        // The room panel follows the camera's room and the side rooms' state.
        void OnRoomChanged(mrt::Nullable<int32_t> room) override;
        void RefreshOverlays() override;
        void RefreshRoomPanel();

        // The founder's figure where the office view puts it, and one figure
        // at the desk of every staff member who holds one; a desk nobody
        // holds any more loses its figure.
        void ShowFigures();

        static void Bind(mrt::ClassBuilder<OfficeViewRegistry>& c);

        // The scene's room panel, given the office's services when first found.
        mrt::Ref<RoomPanel> FindRoomPanel();

    private:
        mrt::Ref<RoomPanel> roomPanel;
        bool roomPanelSought = false;
        mrt::Ref<VezozEngine::GameObject> founderFigure;
        int32_t founderLevel = 0;
    };

    class OfficeDragPanel final : public IOfficeDragPanel
    {
        MRT_CLASS(OfficeDragPanel, IOfficeDragPanel)
    public:
        mrt::Ref<GameDirector> director;
        // Weakly: the panel host holds the panel.
        mrt::WeakRef<IPanelHost> panels;
        mrt::Ref<DragBlockChecker> checker;

        // While a game runs and no modal panel is shown.
        bool IsVisible() override;
        mrt::Ref<DragBlockChecker> GetDragBlockChecker() override { return checker; }

        static void Bind(mrt::ClassBuilder<OfficeDragPanel>&) {}
    };

    void RegisterOfficeViewRegistryClasses(mrt::Assembly& assembly);
}
