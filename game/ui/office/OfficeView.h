#pragma once

// The office behind the game's panels: the layout of the company's office
// level with its desks and rooms, the props moved to the layout's anchors,
// and the room and scroll queries the office camera builds on. It mirrors
// the company into the scene and decides nothing; the one value it writes
// back is the company's current room.

#include <cstdint>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/flow/CameraHolder.h"
#include "game/model/staff/StaffViews.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Math/Vector.h"

namespace TallowinCommonCore
{
    class Logger;
}

namespace Game
{
    class Character;
    class Company;
    class CompanyProgress;
    class IGameSession;
    class IAchievementService;
    class ICharacterView;
    class IViewRegistry;
    class OfficeLayout;

    class OfficeView final : public TallowinCommonCore::CommonBehaviour, public IOfficeScene
    {
        MRT_CLASS(OfficeView, TallowinCommonCore::CommonBehaviour)
    public:
        using ComponentList = mrt::List<mrt::Ref<VezozEngine::Component>>;

        static constexpr float kCelebrationReportSeconds = 5.0f;

        OfficeView();

        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<IGameSession> director;
        // The host of the delayed calls; without it the view hides itself.
        mrt::Ref<VezozEngine::MonoBehaviour> hostBehaviour;
        mrt::Ref<CameraHolder> cameraHolder;
        mrt::Ref<IViewRegistry> viewRegistry;
        mrt::Ref<IAchievementService> achievements;
        mrt::Ref<VezozEngine::GameObject> staffContainer;
        // Four, levels 1 to 4 in this order.
        mrt::Ref<mrt::List<mrt::Ref<OfficeLayout>>> layouts;
        mrt::Ref<VezozEngine::Component> buildingAnimator;
        mrt::Ref<VezozEngine::Component> effectHolder;
        mrt::Ref<VezozEngine::Component> rightRoomIndicator;
        mrt::Ref<VezozEngine::Component> midLevelPropA;
        mrt::Ref<VezozEngine::Component> midLevelPropB;
        // Hides the office while it moves to another level (it follows the camera).
        mrt::Ref<VezozEngine::Component> moveCover;
        mrt::Ref<VezozEngine::Behaviour> leftRoomPropA;
        mrt::Ref<VezozEngine::Behaviour> leftRoomPropB;
        mrt::Ref<VezozEngine::Behaviour> rightRoomPropA;
        mrt::Ref<VezozEngine::Behaviour> rightRoomPropB;
        // The camera anchor of each room: 0 left, 1 main, 2 right.
        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::Transform>>> roomAnchors;
        // The founder's figure, one per office level, index level - 1: he
        // dresses up as the company grows.
        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::GameObject>>> figurePrefabs;
        // The hired staff's looks at their desks, shared by every office level.
        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::GameObject>>> staffFigurePrefabs;
        // The side rooms' workers: two looks for the left room, then two for the right.
        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::GameObject>>> labWorkerPrefabs;
        // The labs' walking paths by the number the workers know them by;
        // a path's waypoints are its children, in order.
        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::Transform>>> waypointPaths;
        mrt::Ref<mrt::List<mrt::Ref<ICharacterView>>> staffViews;
        // The staff's bubble template on the overlay canvas and the layer its copies go under.
        mrt::Ref<VezozEngine::Component> bubbleTemplate;
        mrt::Ref<VezozEngine::Transform> bubbleLayer;

        void Awake();
        void OnEnable();
        // Registers the office's drag panel with the root's panels.
        void Start();
        void Update();
        // The office's registry holds the view: the view lets go of it with the scene.
        void OnDestroy() { viewRegistry = nullptr; }

        void Refresh();
        // The first office without desks, while there is no company yet.
        void ShowEmptyOffice();
        void ShowDesk(Character* staff) { SetDeskVisible(staff, true); }
        void HideDesk(Character* staff) { SetDeskVisible(staff, false); }
        void ShowAllDesks();
        void SetSignSprite(const mrt::Ref<mrt::String>& fileName);
        void SetMidLevelPropsVisible(bool visible);
        void SetMoveCoverVisible(bool visible);
        void SetLeftRoomPropAVisible(bool visible);
        void SetLeftRoomPropBVisible(bool visible);
        void SetRightRoomPropAVisible(bool visible);
        void SetRightRoomPropBVisible(bool visible);
        void SetUnusedFlag(bool) {}
        // The celebration trigger now, the achievement and the director's
        // check 5 seconds later.
        // The effect holder's particles, with their children.
        void PlayEffect();
        void PlayCelebration();
        mrt::Ref<VezozEngine::GameObject> CreateFigure(Company* company);

        mrt::Ref<OfficeLayout> GetLayout(int32_t level);
        mrt::Ref<OfficeLayout> GetCurrentLayout();
        mrt::Ref<VezozEngine::Transform> GetRoomAnchor(int32_t index);
        bool IsRoomOpen(int32_t room);
        VezozEngine::Vector3 GetDeskPosition(int32_t level, int32_t desk);
        mrt::Ref<VezozEngine::GameObject> GetDeskObject(int32_t level, int32_t desk);
        VezozEngine::Vector2 GetSeatPosition(int32_t room, int32_t seat);
        void MoveCameraToRoom(mrt::Nullable<int32_t> room, bool smooth);
        // The staff view whose figure lies under the screen point (the
        // earliest in the list where figures overlap), or null.
        mrt::Ref<ICharacterView> StaffViewAt(float screenX, float screenY, float screenZ);

        // IOfficeScene
        bool TryGetScrollRange(int32_t level, float& a, float& b) override;
        mrt::Ref<VezozEngine::Transform> GetStop(int32_t stop) override { return GetRoomAnchor(stop); }
        void SetRoomFromScroll(float fraction) override;

        static VezozEngine::Vector3 DefaultFigurePosition(int32_t level);
        static void Bind(mrt::ClassBuilder<OfficeView>& c);

    private:
        Company* CurrentCompany() const;
        CompanyProgress* Progress() const;
        void SetDeskVisible(Character* staff, bool visible);
        void AttachProp(const mrt::Ref<VezozEngine::Transform>& anchor, const mrt::Ref<VezozEngine::Component>& prop);
        void ReportCelebration();
        static void SetActive(const mrt::Ref<VezozEngine::Component>& component, bool active);
        static void SetEnabled(const mrt::Ref<VezozEngine::Behaviour>& behaviour, bool enabled);
    };

    void RegisterOfficeSceneClasses(mrt::Assembly& assembly);
}
