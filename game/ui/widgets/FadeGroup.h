#pragma once

// Small components the panels and the office are assembled from: a canvas
// group whose fades the caller runs, with one object shown only on some
// platforms; the panel's close button; one kept scene reference (the
// office's particle effect holder is in EffectHolder.h).

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Enumerator.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/UI/UIModule.h"

namespace VezozEngine::UI
{
    class Button;
}

namespace Game
{
    // What a fade group listens to for its platform object.
    class VisibilitySource : public mrt::Object
    {
        MRT_CLASS(VisibilitySource, mrt::Object)
    public:
        mrt::Event<void(bool)> VisibilityChanged;
    };

    class FadeGroup : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(FadeGroup, TallowinCommonCore::CommonBehaviour)
    public:
        // The platforms whose players follow the source: two store players
        // and one other.
        static constexpr int32_t kFollowingPlatforms[3] = {19, 20, 23};

        mrt::Ref<VisibilitySource> visibilitySource;
        float visibleAlpha = 1.0f;
        float fadeSeconds = 0.0f;
        mrt::Ref<VezozEngine::CanvasGroup> group;
        mrt::Ref<VezozEngine::GameObject> platformObject;

        // Unstarted: nothing changes until the caller runs them.
        mrt::Ref<mrt::IEnumerator> FadeIn() { return FadeTo(0.0f, visibleAlpha); }
        mrt::Ref<mrt::IEnumerator> FadeOut() { return FadeTo(visibleAlpha, 0.0f); }
        mrt::Ref<mrt::IEnumerator> FadeTo(float from, float to);
        float get_Alpha();
        void set_Alpha(float value);
        void SetPlatformObjectActive(bool active);
        void Start();

        static void Bind(mrt::ClassBuilder<FadeGroup>& c);

    private:
        mrt::Ref<mrt::Action<bool>> visibilityHandler;
    };

    class PanelCloseButton : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(PanelCloseButton, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::UI::Button> closeButton;
        mrt::Ref<VezozEngine::UI::Button> get_Button() const { return closeButton; }
        static void Bind(mrt::ClassBuilder<PanelCloseButton>& c);
    };

    // For prefabs; nothing reads it.
    class ReferenceHolder : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(ReferenceHolder, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::Object> reference;
        mrt::Ref<VezozEngine::Object> get_Reference() const { return reference; }
        static void Bind(mrt::ClassBuilder<ReferenceHolder>& c);
    };

    void RegisterFadeGroupClasses(mrt::Assembly& assembly);
}
