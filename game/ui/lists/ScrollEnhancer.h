#pragma once

// The game's scrolling lists: a behaviour beside a scroll rect that speeds up
// chains of quick flicks, takes the list's inertia from the game's scroll
// settings and, when it takes the scrollbars over, fades them in while the
// player scrolls fast and out again afterwards.

#include <cstdint>
#include <string>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/UI/UIModule.h"

namespace VezozEngine
{
    class RectTransform;
    namespace UI
    {
        class ScrollRect;
        class Scrollbar;
    }
}

namespace Game
{
    // One record for every list that follows the game's settings.
    class ScrollSettings final : public mrt::Object
    {
        MRT_CLASS(ScrollSettings, mrt::Object)
    public:
        ScrollSettings();

        bool inertia = true;
        float decelerationRate = 0.15f;
        // The release velocity's factor for the first, second, ... quick flick
        // of a chain; the last one serves every later flick.
        mrt::Ref<mrt::List<float>> flickMultipliers;
        // A list slower than this after a release ends the chain.
        int32_t chainResetSpeed = 30;
        // The longest touch that still counts as a quick flick.
        float maxFlickDuration = 0.5f;
        bool autoShowScrollbars = true;
        float showSpeedThreshold = 20.0f;
        float fadeDuration = 0.3f;
        // The behaviour sizes and moves the scrollbars itself.
        bool detachScrollbars = true;

        // The game's own record: the settings every enhancer without one of
        // its own reads.
        static mrt::Ref<ScrollSettings> get_Game();

        static void Bind(mrt::ClassBuilder<ScrollSettings>& c);
    };

    class ScrollEnhancer final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(ScrollEnhancer, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr const char* kFadeOutTag = "ScrollEnhancer.FadeOut.";
        static constexpr const char* kCycleTag = "ScrollEnhancer.Fade.";

        // Null reads the game's record.
        mrt::Ref<ScrollSettings> settings;
        bool useSettings = true;

        mrt::Ref<VezozEngine::UI::ScrollRect> scrollRect;
        mrt::Ref<VezozEngine::RectTransform> rect;

        mrt::Ref<mrt::List<float>> flickMultipliers;
        int32_t chainResetSpeed = 30;
        float maxFlickDuration = 0.5f;
        bool autoShowScrollbars = true;
        float showSpeedThreshold = 0.0f;
        float fadeDuration = 0.3f;
        bool detachScrollbars = true;

        // Stored only when detached; the canvas groups whenever present.
        mrt::Ref<VezozEngine::UI::Scrollbar> verticalScrollbar;
        mrt::Ref<VezozEngine::UI::Scrollbar> horizontalScrollbar;
        mrt::Ref<VezozEngine::CanvasGroup> verticalGroup;
        mrt::Ref<VezozEngine::CanvasGroup> horizontalGroup;

        bool wasTouching = false;
        int32_t chainCount = 0;
        float touchStartTime = 0.0f;
        bool fading = false;

        void Awake();
        void Start() { ApplySettings(); }
        void OnDisable() { ResetFade(); }
        void Update();

        void ApplySettings();
        void ResetFade();
        void TrackFlicks();
        void SyncScrollbars();
        bool IsActivelyScrolling();
        // One fade cycle per stored canvas group.
        void StartFade();

        // Tags of this behaviour's fades; the axis is 'v' or 'h'.
        std::string FadeOutTag(char axis) const;
        std::string CycleTag() const;

        static void Bind(mrt::ClassBuilder<ScrollEnhancer>& c);

    private:
        void StartCycle(const mrt::Ref<VezozEngine::CanvasGroup>& group, char axis);
    };

    void RegisterScrollEnhancerClasses(mrt::Assembly& assembly);
}
