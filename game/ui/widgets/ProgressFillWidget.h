#pragma once

// A fading widget that shows progress in a fill that wraps around at 1: each
// time the fill passes 1 a level is done, the marker and its count appear and
// the completion sound plays.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/FadingWidget.h"
#include "managed/engine/Math/AnimationCurve.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    class ISoundService;

    class ProgressFillWidget : public FadingWidget
    {
        MRT_CLASS(ProgressFillWidget, FadingWidget)
    public:
        static constexpr const char16_t* kCountKey = u"progress_done_count";
        static constexpr const char16_t* kDoneSound = u"level_done";
        static constexpr float kDefaultFillSeconds = 0.1f;

        mrt::Ref<VezozEngine::UI::Image> fillImage;
        mrt::Ref<VezozEngine::UI::Image> startImage;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> labelText;
        mrt::Ref<VezozEngine::GameObject> doneMarker;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> countText;
        float fillDuration = kDefaultFillSeconds;
        mrt::Ref<VezozEngine::AnimationCurve> fillCurve;
        mrt::Ref<ISoundService> sound;
        double count = 0;
        float fillFrom = 0.0f;
        float fillTo = 0.0f;

        void SetFill(float amount);
        void SetLabel(const mrt::Ref<mrt::String>& text);
        void SetDone(bool done);
        void ShowCount(double number);
        void HideDone();
        // Animates from the current fill to the target, which may lie past 1;
        // a target below the fill starts a new level from 0.
        void AnimateFill(const mrt::Ref<PaceProvider>& pace, float target);
        void FillStep(float t);
        virtual void OnFillChanged() {}

        static void Bind(mrt::ClassBuilder<ProgressFillWidget>& c);
    };

    void RegisterProgressFillWidgetClasses(mrt::Assembly& assembly);
}
