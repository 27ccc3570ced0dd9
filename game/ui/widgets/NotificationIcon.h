#pragma once

// One icon of the notification tray: it flies from a spawn point into its
// slot, can pulse, shows markers for its notification's type, category and
// icon, opens with a sound and a sliding label, and fades out sideways when
// dismissed. Its flights, pulse and fade run on the game clock, so they
// stop while the game is paused.

#include <cstdint>
#include <string>

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/model/DirectorSeams.h"
#include "game/model/messages/Notification.h"
#include "game/model/root/SoundService.h"
#include "game/ui/GameUiController.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Math/AnimationCurve.h"
#include "managed/engine/Math/Vector.h"

namespace VezozEngine
{
    class CanvasGroup;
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
    // The category a tag of the icon stands for.
    class NotificationCategoryTag : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(NotificationCategoryTag, TallowinCommonCore::CommonBehaviour)
    public:
        int32_t category = 0;
        static void Bind(mrt::ClassBuilder<NotificationCategoryTag>& c);
    };

    class NotificationIcon : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(NotificationIcon, TallowinCommonCore::CommonBehaviour)
    public:
        using IconAction = mrt::Action<mrt::Ref<NotificationIcon>>;
        using Tags = mrt::List<mrt::Ref<NotificationCategoryTag>>;
        // The categories a notification can have.
        static constexpr int32_t kFirstCategory = 1;
        static constexpr int32_t kLastCategory = 8;
        static constexpr double kOpenVolume = 0.5;

        NotificationIcon();

        // The root's when not set.
        mrt::Ref<ISpriteLookup> sprites;
        mrt::Ref<ISoundService> sound;
        mrt::Ref<IGameSession> director;
        float moveDuration = 1.2f;
        mrt::Ref<VezozEngine::AnimationCurve> moveCurve;
        float dismissDuration = 0.3f;
        mrt::Ref<VezozEngine::AnimationCurve> dismissCurve;
        mrt::Ref<VezozEngine::GameObject> importantMarker;
        mrt::Ref<VezozEngine::GameObject> newMarker;
        mrt::Ref<VezozEngine::GameObject> typeNineMarker;
        mrt::Ref<VezozEngine::GameObject> customIconFrame;
        mrt::Ref<VezozEngine::UI::Image> customIcon;
        mrt::Ref<VezozEngine::Transform> moving;
        mrt::Ref<VezozEngine::UI::Image> typeIcon;
        mrt::Ref<VezozEngine::CanvasGroup> canvasGroup;
        float reslotDelay = 0.3f;
        mrt::Ref<VezozEngine::AnimationCurve> pulseCurve;
        float pulseDuration = 5.0f;
        mrt::Ref<VezozEngine::GameObject> extra;
        mrt::Ref<VezozEngine::GameObject> label;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> labelTextComponent;
        mrt::Ref<VezozEngine::CanvasGroup> labelGroup;
        float labelShowDuration = 0.2f;
        float labelHideDuration = 0.2f;
        mrt::Ref<Tags> categoryTags;
        VezozEngine::Vector3 startPosition{0, 0, 0};
        mrt::Ref<VezozEngine::Transform> slot;
        mrt::Ref<VezozEngine::Transform> dismissTarget;
        mrt::Ref<VezozEngine::Transform> spawnAnchor;
        mrt::Ref<IconAction> removed;
        bool isNew = false;
        bool opened = false;
        double openedTime = 0;
        bool muted = false;
        mrt::Ref<Notification> notification;
        int32_t slotIndex = -1;
        mrt::Event<void(mrt::Ref<NotificationIcon>)> Clicked;
        bool labelHiding = false;
        mrt::Ref<mrt::String> labelText;
        int32_t pulseLevel = 0;
        bool dismissing = false;

        void Start();
        void OnDestroy();
        // Fills the markers from the notification.
        void Fill(const mrt::Ref<Notification>& n);
        void SetNew(bool value);
        void SetCategory(int32_t category);
        void Reset();
        void PlaceAt(const mrt::Ref<VezozEngine::Transform>& anchor, const mrt::Ref<VezozEngine::Transform>& target, bool instant);
        void MoveTo(const mrt::Ref<VezozEngine::Transform>& target, VezozEngine::Vector3 from, float duration, float delay);
        void MoveStep(float t);
        void MoveToSlot(const mrt::Ref<VezozEngine::Transform>& target, VezozEngine::Vector3 current);
        void Dismiss(const mrt::Ref<VezozEngine::Transform>& target);
        void DismissStep(float t);
        void SetPulse(int32_t level);
        void Open();
        void ShowLabel();
        void HideLabel(const mrt::Ref<mrt::Action<>>& done);
        void RaiseClicked();
        void StopAll();
        // Seconds of game time (the engine's time while presentation is suppressed).
        float GameClock();

        static void Bind(mrt::ClassBuilder<NotificationIcon>& c);

    private:
        std::string Tag(const char* what) const;
        mrt::Ref<IGameSession> Director();
        mrt::Ref<mrt::Action<>> speedHandler;
    };

    void RegisterNotificationIconClasses(mrt::Assembly& assembly);
}
