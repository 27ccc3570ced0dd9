#pragma once

// One entry of the side-notification bar: its notification's header and
// markers, where it stands (moving to its slot, then live and timed from
// the game time it arrived at), its attention and blink effects and its
// fly-out. The bar steps it every frame; a tap hands it to the bar.

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/model/messages/Notification.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    class SideNotificationEntry final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(SideNotificationEntry, TallowinCommonCore::CommonBehaviour)
    public:
        using TapHandler = mrt::Function<bool(const mrt::Ref<SideNotificationEntry>&)>;

        // Set on the prefab; each may be missing.
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> headerText;
        mrt::Ref<VezozEngine::GameObject> decisionMarker;
        mrt::Ref<VezozEngine::GameObject> tutorialMarker;
        mrt::Ref<VezozEngine::GameObject> highlight;
        mrt::Ref<VezozEngine::GameObject> hasIconMarker;
        mrt::Ref<VezozEngine::UI::Image> typeIcon;
        mrt::Ref<VezozEngine::UI::Image> customIcon;
        // Seconds before the end of its life at which it starts to blink.
        float blinkLead = 5.0f;
        // Seconds a move to a slot (or out) takes.
        float moveSeconds = 0.25f;
        float attentionSeconds = 0.5f;

        // ---- state the bar reads and writes ----
        mrt::Ref<Notification> notification;
        double shownAt = 0;
        bool isLive = false;
        bool attentionStarted = false;
        bool isBlinking = false;
        bool isMandatory = false;
        bool wasAutoShown = false;
        bool isLeaving = false;
        int32_t pictureKind = 0;
        TapHandler tapHandler;
        // Runs when the fly-out ends (the bar takes the entry back into its pool).
        mrt::Function<void(const mrt::Ref<SideNotificationEntry>&)> Removed;

        // The entry's own button (on its object) taps it.
        void Awake();
        // Back to a fresh entry: no notification, effects and markers off.
        void ResetEntry();
        // From the start point to the slot; immediate puts it there at once
        // and makes it live at that game time.
        void PlaceAt(const mrt::Ref<VezozEngine::Transform>& start, const mrt::Ref<VezozEngine::Transform>& anchor, bool immediate, double gameTimeMs);
        void MoveTo(const mrt::Ref<VezozEngine::Transform>& anchor);
        void StartAttention(mrt::Function<void()> done);
        void StartBlink();
        void PlayRemoval(const mrt::Ref<VezozEngine::Transform>& exitPoint);
        // The player's tap: the handler decides (false: nothing happened).
        bool Tap();
        // One frame of its moves and effects; arriving at its slot makes it
        // live at this game time.
        void Step(float deltaSeconds, double gameTimeMs);

        static void Bind(mrt::ClassBuilder<SideNotificationEntry>& c);

    private:
        void StartMove(const mrt::Ref<VezozEngine::Transform>& target);

        mrt::Ref<VezozEngine::Transform> moveTarget;
        VezozEngine::Vector3 moveFrom;
        float moveElapsed = 0;
        float moveDuration = 0;
        bool moving = false;
        float attentionElapsed = -1;
        mrt::Function<void()> attentionDone;
    };

    void RegisterSideNotificationEntryClasses(mrt::Assembly& assembly);
}
