#pragma once

// One office level's part of the office scene: its building, the anchors of
// the desks, seats and props, the sign with the company's name, and the
// rooms the camera scrolls between. A room's closed cover shows while the
// room is closed.

#include <cstdint>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Math/Vector.h"

namespace TallowinCommonCore
{
    class Logger;
}

namespace VezozEngine
{
    class GameObject;
    class SpriteRenderer;
    class Transform;
    namespace TextMesh
    {
        class MTX_TextBase;
    }
}

namespace Game
{
    class CameraHolder;
    class IGameSession;
    class ISpriteLookup;

    class OfficeRoom final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(OfficeRoom, TallowinCommonCore::CommonBehaviour)
    public:
        OfficeRoom();

        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::Transform>>> seatAnchors;
        // By workplace: the lamp or screen that lights while its worker is
        // at work (null where the workplace has none).
        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::GameObject>>> slotElements;
        mrt::Ref<VezozEngine::GameObject> closedCover;

        bool get_IsOpen() const { return isOpen; }
        void SetOpen(bool open);
        // The workplace's element lit or dark; nothing where it has none.
        void SetSlotElement(int32_t slot, bool on);
        // Empties the seats of what an earlier run placed there.
        void Init();
        VezozEngine::Vector3 get_LocalPosition();

        static void Bind(mrt::ClassBuilder<OfficeRoom>& c);

    private:
        bool isOpen = false;
    };

    // The camera sizes of phones and tablets; a listed device is a phone and
    // any other one a tablet when its screen diagonal exceeds 6.5 inches. A
    // display that reports no density counts as a phone.
    struct ScreenInfo
    {
        static bool IsTablet();
    };

    class OfficeLayout final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(OfficeLayout, TallowinCommonCore::CommonBehaviour)
    public:
        using TransformList = mrt::List<mrt::Ref<VezozEngine::Transform>>;

        OfficeLayout();

        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<IGameSession> director;
        mrt::Ref<ISpriteLookup> assetLookup;
        mrt::Ref<CameraHolder> cameraHolder;
        int32_t level = 1;
        float phoneCameraSize = 6.0f;
        float tabletCameraSize = 6.0f;
        // Indexed by desk number; entry 0 is never a staff member's desk.
        mrt::Ref<TransformList> deskAnchors;
        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::GameObject>>> deskObjects;
        // Left to right.
        mrt::Ref<mrt::List<mrt::Ref<OfficeRoom>>> rooms;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> signText;
        mrt::Ref<VezozEngine::SpriteRenderer> signRenderer;
        mrt::Ref<VezozEngine::Transform> propAnchor1;
        mrt::Ref<VezozEngine::Transform> propAnchor2;
        mrt::Ref<VezozEngine::Transform> propAnchor3;
        mrt::Ref<VezozEngine::Transform> propAnchor4;
        mrt::Ref<VezozEngine::Transform> propAnchor5;

        int32_t get_Level() const { return level; }
        void SetVisible(bool visible);
        void Init();
        void HideAllDesks();
        void SetCompanyName(const mrt::Ref<mrt::String>& text);
        void ShowCompanyName();
        void SetSignSprite(const mrt::Ref<mrt::String>& fileName);
        // Zero with an error for a desk the layout lacks.
        VezozEngine::Vector3 GetDeskPosition(int32_t desk);
        // Null with an error for a desk the layout lacks.
        mrt::Ref<VezozEngine::GameObject> GetDeskObject(int32_t desk);
        bool TryGetRoom(int32_t index, mrt::Ref<OfficeRoom>& room);
        void SetRoomOpen(int32_t index, bool open);
        VezozEngine::Vector2 GetSeatPosition(int32_t room, int32_t seat);
        void ApplyCameraSize();
        // The first open room's position less 2 in x; (0, 0) with no room open.
        VezozEngine::Vector2 GetScrollMin();
        // The last open room's position plus 2 in x; (0, 0) with no room open.
        VezozEngine::Vector2 GetScrollMax();
        int32_t CountOpenRooms();
        const mrt::Ref<VezozEngine::Transform>& get_PropAnchor1() const { return propAnchor1; }
        const mrt::Ref<VezozEngine::Transform>& get_PropAnchor2() const { return propAnchor2; }
        const mrt::Ref<VezozEngine::Transform>& get_PropAnchor3() const { return propAnchor3; }
        const mrt::Ref<VezozEngine::Transform>& get_PropAnchor4() const { return propAnchor4; }
        const mrt::Ref<VezozEngine::Transform>& get_PropAnchor5() const { return propAnchor5; }

        static void Bind(mrt::ClassBuilder<OfficeLayout>& c);

    private:
        bool IsDesk(int32_t desk);
        void LogNoDesk(int32_t desk);
    };

    void DestroyChildren(const mrt::Ref<VezozEngine::Transform>& parent);
}
