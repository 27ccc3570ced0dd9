#pragma once

// The base of the widgets that fade in and out on a canvas group, pulse and
// shake. An invisible widget lets touches through to what lies below it.
// Screens of the game call it FadeGroupWidget (the README's name list).

#include "Platform/Coroutines/CoroutineScheduler.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/TimedRoutines.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/UI/UIModule.h"

namespace Game
{
    class FadingWidget : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(FadingWidget, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr float kDefaultFadeSeconds = 0.2f;

        mrt::Ref<GameConfig> config;
        float fadeDuration = kDefaultFadeSeconds;
        mrt::Ref<VezozEngine::CanvasGroup> canvasGroup;
        mrt::Ref<VezozEngine::RectTransform> rectTransform;

        void Awake();
        void SetAlpha(float alpha);
        void SetBlocksRaycasts(bool blocks);
        // Ends this widget's fades, the ones on the kit included (a kit fade
        // would otherwise overwrite the alpha at its next step).
        void StopAndSetAlpha(float alpha);
        corokit::CoroutineHandle FadeBetween(float from, float to);
        corokit::CoroutineHandle FadeTo(float to);
        void FadeBetweenPaced(const mrt::Ref<PaceProvider>& pace, float from, float to);
        corokit::CoroutineHandle Pulse();
        void PulseStep(float t);
        void ResetScale();
        void Shake();

        static void Bind(mrt::ClassBuilder<FadingWidget>& c);

    protected:
        mrt::Ref<VezozEngine::CanvasGroup> GetGroup();
        mrt::Ref<VezozEngine::RectTransform> GetRect();
        // The kit tag of this widget's fades.
        std::string FadeTag();
    };

    void RegisterFadingWidgetClasses(mrt::Assembly& assembly);
}
