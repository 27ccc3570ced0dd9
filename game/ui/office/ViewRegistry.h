#pragma once

// The windowed player's office: one view per staff member, seated at its
// desk of the office scene, the hire spot over the first free desk, the
// office move behind the transition with its two-second minimum, the room
// panel kept in step with the camera, and the founder's and the staff's
// figures. The per-tick update of the views is the headless registry's. The
// drag panel lets the office camera follow a finger while no modal panel
// covers the office.

#include <cstdint>
#include <vector>

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/flow/CameraHolder.h"
#include "game/flow/LabWorker.h"
#include "game/ui/headless/HeadlessViewRegistry.h"

namespace Game
{
    class LabRooms;
    class MessageCatalog;
    class OfficeView;
    class RoomPanel;

    class ViewRegistry : public HeadlessViewRegistry
    {
        MRT_CLASS(ViewRegistry, HeadlessViewRegistry)
    public:
        // The transition of an office move shows at least this long.
        static constexpr double kMinimumMoveMs = 2000;
        // Desks whose figures get the two attachment objects, from level 2 on.
        static constexpr int32_t kAttachmentDesks[3] = {2, 4, 6};
        static constexpr int32_t kRoomActorCount = 13;

        // Injected: the scene's office.
        mrt::Ref<OfficeView> office;
        // Injected: introduces each side room once per company.
        mrt::Ref<MessageCatalog> roomAnnouncer;
        // Injected: the side rooms' workers play their points' sounds through it.
        mrt::Ref<IOfficeSound> officeSound;
        // Injected: the staff's point bubbles, placed again as the camera moves.
        mrt::Ref<IBubbleLayer> pointBubbles;

        // A character's first lookup makes its view and seats it.
        mrt::Ref<CharacterView> MakeView(Character* character) override;
        mrt::Ref<CharacterView> CreateView(Character* character);
        // The figure at the desk's place; desks 2, 4 and 6 of the offices
        // of levels 2 to 4 get the two attachment objects.
        void PlaceView(CharacterView& view, int32_t level, int32_t desk);
        // Every view's status check.
        void RefreshAllViews();
        // Every view made again for the company as it stands.
        void RebuildViews();
        // After the character has left the staff list.
        void RemoveCharacter(Character* character);
        void CheckFreeDesk() override;
        // A move asked for while one runs waits for its rebuild.
        bool moveQueued = false;
        bool moveRunning = false;
        // The ratio of side-room actor index (0..12) for the room's amount
        // and capacity: -4 while the amount is 0; below 1 it empties.
        static double RoomActorRatio(double amount, int64_t capacity, int32_t index);
        static int64_t RoomActorThreshold(int64_t capacity, int32_t index) { return capacity / 12 * (index + 1); }

        // The side rooms' workers as the office lists them: the held-back
        // ones (3 and 7 of the left room, 5 and 7 of the right) after the
        // rest of their room; with each its fill ratio, read at every call.
        struct OfficeActorEntry
        {
            mrt::Ref<LabWorker> actor;
            mrt::Function<double()> ratio;
            // Its figure at the room's workplace and its bubble over it (none
            // where the scene has no worker figures or no bubble template).
            mrt::Ref<VezozEngine::GameObject> figure;
            mrt::Ref<ISymbolBubbleWidget> bubble;
            // What its figure plays: the walk on the way in, the work once there.
            bool walking = false;
            bool animated = false;
        };
        const std::vector<OfficeActorEntry>& GetOfficeActors() const { return officeActors; }
        // The side rooms as their workers see them (made with the first worker listed).
        mrt::Ref<LabRooms> GetLabRooms();
        // The workers of the open side rooms of a level-4 office, made or
        // restored from the company's lists, and the room panel's entries.
        void RebuildOfficeActors();
        // The sign of the headquarters shows the platform the studio is
        // known for: its own, else the one it works on, else the one of its
        // latest released game (the first game never counts); platforms in
        // `OfficeTexts::kSignExcludedPlatforms` are never shown.
        void ShowSignPlatform();
        // A new or loaded game, in twelve steps: the side rooms' workers
        // restored, the office refreshed, the development display closed,
        // every view made again, the side rooms' workers listed, the
        // display's counters and project shown, the sales cards and charts
        // made again, the main screen and the status panels refreshed.
        void InitScene() override;

        void ShowDesk(Character* character) override;
        void RefreshOfficeViews() override;
        void ResetOfficeView() override;
        // The office item just bought stands in the office at once, not only
        // after the next rebuild.
        void ShowEventItem() override;
        void StartOfficeMove() override;
        void EnsureStaffViews() override;
        void PlaceNewView(Character* character) override;
        void RemoveView(Character* character) override;
        // The room panel follows the camera's room and the side rooms' state.
        void OnRoomChanged(mrt::Nullable<int32_t> room) override;
        void RefreshOverlays() override;
        // The skill's glyph of the staff card, from the running game's sprites.
        mrt::Ref<mrt::Object> GetSkillGainStyle(const mrt::Ref<mrt::String>& kind) override;
        void UpdateOfficeActors() override;
        void RefreshRoomPanel();
        // Every staff view's bubble sets its level button up again (after a
        // member left or the office moved).
        void RefreshStaffButtons();

        // The founder's figure where the office view puts it, and one figure
        // at the desk of every staff member who holds one; a desk nobody
        // holds any more loses its figure.
        void ShowFigures();

        static void Bind(mrt::ClassBuilder<ViewRegistry>& c);

        // The scene's room panel, given the office's services when first found.
        mrt::Ref<RoomPanel> FindRoomPanel();

    protected:
        // The office's sign shows the sprite of that file name.
        virtual void ApplySignSprite(const mrt::Ref<mrt::String>& fileName);
        // The platform's icon at the week (the platform catalogue's).
        virtual mrt::Ref<mrt::String> SignIconName(Platform* platform, double week);
        // Loads the asset groups of the office level and calls done once
        // they are in (at once where the director has no loader).
        virtual void LoadLevelAssets(int32_t level, mrt::Function<void()> done);
        // The office panel's hire button over the desk's place, bound to
        // hiring for that desk; hidden again.
        virtual void ShowHireSpot(int32_t level, int32_t desk);
        virtual void HideHireSpot();
        // The game clock of the move's minimum, in milliseconds.
        virtual double NowMs();
        // Runs the step after the seconds, on the office's behaviour.
        virtual void RunDelayed(mrt::Function<void()> step, float seconds);
        // The company's sales cards and platform charts cleared and shown again.
        virtual void ShowSalesCards(const mrt::Ref<Company>& company);
        // The main screen's decision button, made again when forced.
        virtual void RefreshMainScreen(bool force);
        // The result controller's status panels (the status HUD's figures).
        virtual void RefreshStatusPanels(Company* company);

    private:
        void RebuildAfterMove();
        // Out of the office's list, its attachments destroyed, its figures gone.
        void RemoveStaffView(const mrt::Ref<CharacterView>& view);
        // Logs once per call and answers false without a company, its staff or the office.
        bool HasScene(const char* operation);
        void BuildRoomActors(int32_t kind);
        // The worker's figure at its workplace of the side room and its bubble.
        void ShowOfficeActor(OfficeActorEntry& entry, int32_t room);
        void RemoveOfficeActor(OfficeActorEntry& entry);
        void UpdateOfficeActor(OfficeActorEntry& entry);
        mrt::Ref<RoomPanel> roomPanel;
        bool roomPanelSought = false;
        std::vector<OfficeActorEntry> officeActors;
        mrt::Ref<LabRooms> labRooms;
        mrt::Ref<VezozEngine::GameObject> founderFigure;
        int32_t founderLevel = 0;
    };

    class OfficeDragPanel final : public IOfficeDragPanel
    {
        MRT_CLASS(OfficeDragPanel, IOfficeDragPanel)
    public:
        mrt::Ref<IGameSession> director;
        // Weakly: the panel host holds the panel.
        mrt::WeakRef<IPanelHost> panels;
        mrt::Ref<DragBlockChecker> checker;

        // While a game runs and no modal panel is shown.
        bool IsVisible() override;
        mrt::Ref<DragBlockChecker> GetDragBlockChecker() override { return checker; }

        static void Bind(mrt::ClassBuilder<OfficeDragPanel>&) {}
    };

    void RegisterViewRegistryClasses(mrt::Assembly& assembly);
}
