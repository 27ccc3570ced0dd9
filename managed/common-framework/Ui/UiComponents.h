#pragma once

// A button whose click can be raised from code, and a fader that drives a
// canvas group's alpha along a curve over a duration of real time.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/AnimationCurve.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Controls/Button.h"

namespace TallowinCommonCore
{
    class ClickButton : public VezozEngine::UI::Button
    {
        MRT_CLASS(ClickButton, VezozEngine::UI::Button)
    public:
        // Every click listener runs, as on a tap.
        void Click();
        void Start() override {}
    };

    class CanvasGroupFader : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(CanvasGroupFader, VezozEngine::MonoBehaviour)
    public:
        CanvasGroupFader();

        float duration = 1.0f;
        // Opaque at 0, transparent at 1.
        mrt::Ref<VezozEngine::AnimationCurve> curve;
        bool playOnStart = false;

        void Start();
        // Forward runs the curve from 0 to 1, otherwise from 1 to 0.
        void Play(bool forward);
        void PlayForward() { Play(true); }
        void ShowStart() { ShowAt(0.0f); }
        void ShowEnd() { ShowAt(1.0f); }
        void ShowAt(float t);

        static void Bind(mrt::ClassBuilder<CanvasGroupFader>& c);

    private:
        mrt::Ref<VezozEngine::CanvasGroup> GetCanvasGroup();

        mrt::Ref<VezozEngine::CanvasGroup> canvasGroupCache;
    };
}
